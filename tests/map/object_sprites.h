#pragma once
// A sprite manager holding a few landscape-object sprites with chosen kinds and footprints,
// for the route-area and fog tests (sprite i is the i-th entry).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/harness/test_folder.h"

namespace kl::test {

struct OBJECT_SPRITE {
    int kind = 0;  // LandscapeKind: 0x10 tree, 0x20 stone, 0x50 mountain, ...
    int rows = 1;
    int columns = 1;
};

class ObjectSprites {
public:
    explicit ObjectSprites(const std::vector<OBJECT_SPRITE>& sprites) {
        GiaArchiveWriter writer;
        for (size_t i = 0; i < sprites.size(); ++i) {
            GIA_SPRITE_HEADER h;
            h.name = "object" + std::to_string(i);
            writer.AddImage(h, SolidImage(2, 2, 0, 1));
        }
        writer.AddPalette({0, 1, 2});
        writer.WriteFile(std::filesystem::path(folder_.Path()) / "objects.gia");
        manager_ = StartManager(folder_.Path(), folder_.Path(), false);
        for (size_t i = 0; i < sprites.size(); ++i) {
            Sprite* s = manager_->GetSprite(static_cast<int>(i));
            if (s == nullptr) continue;
            s->landscape_kind = sprites[i].kind;
            s->footprint_rows = sprites[i].rows;
            s->footprint_columns = sprites[i].columns;
        }
    }
    SpriteManager& Manager() { return *manager_; }

private:
    TestFolder folder_{"object_sprites"};
    std::unique_ptr<SpriteManager> manager_;
};

}  // namespace kl::test
