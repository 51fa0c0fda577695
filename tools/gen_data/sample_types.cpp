/*
 * Loads the generated object types through the programs' own loading code, borrowing the global
 * GAME_CONFIG and the error line sink until the constructor ends.
 */
#include "tools/gen_data/sample_types.h"

#include <cstdio>

#include "data/game_config.h"
#include "data/object_type_reader.h"
#include "data/sound_samples.h"
#include "data/sprite_binding.h"
#include "engine/base/error_sink.h"

namespace {

void PrintLine(const char* line) { std::fprintf(stderr, "gen_data: %s\n", line); }

}  // namespace

SampleTypes::SampleTypes(const GEN_CONTEXT& ctx) {
    // Kept to be put back at the end, as reading game.cfg changes the global settings.
    const GAME_CONFIG_VALUES settings = GAME_CONFIG;
    const kl::ErrorLineSink sink = kl::GetErrorLineSink();
    kl::SetErrorLineSink(PrintLine);
    ReadGameConfigFile(ctx.program_folder / "game.cfg");
    const std::string objects = (ctx.program_folder / "Object").string();
    sprites_ = std::make_unique<SpriteManager>();
    sprites_->SetArchiveFolder(objects);
    sprites_->AllocateSpriteTables();
    sprites_->LoadSpriteArchives();
    // Must come before the types are read: a building type takes its footprint from its sprite.
    BindGameSprites();
    QUE_LOAD_OPTIONS options = QueOptionsFromConfig(true);
    options.allowFixUps = false;
    SoundManager silent;
    if (GAME_CONFIG.gameCommands) LoadGameObjectTypes(types_, links_, objects.c_str(), options, silent);
    GAME_CONFIG = settings;
    kl::SetErrorLineSink(sink);
}

SampleTypes::~SampleTypes() = default;
