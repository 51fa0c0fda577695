#pragma once
// The object types as the programs load them from the generated "Object" folder (with the
// generated "game.cfg"), for the steps that come after the object types: a mission made on
// them lists every type of its race tables, exactly as the editor writes it, so that a sample
// campaign opened and saved in the editor stays the same file.
#include <memory>

#include "data/object_type.h"
#include "data/object_type_link.h"
#include "engine/sprite/sprite_manager.h"
#include "tools/gen_data/generator.h"

class SampleTypes {
public:
    // Loads the types (the files are only read); the settings stay as they were before.
    explicit SampleTypes(const GEN_CONTEXT& ctx);
    ~SampleTypes();
    SampleTypes(const SampleTypes&) = delete;
    SampleTypes& operator=(const SampleTypes&) = delete;

    // None when no type could be loaded.
    const OBJECT_TYPE_LIST* List() const { return types_.typeCount > 0 ? &types_ : nullptr; }

private:
    std::unique_ptr<SpriteManager> sprites_;
    OBJECT_TYPE_LIST types_;
    OBJECT_TYPE_LINKS links_;
};
