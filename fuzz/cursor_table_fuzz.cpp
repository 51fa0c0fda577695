// The cursor table: the input is one .gia file. Its sprites are registered, the cursor families
// looked up behind their prefixes, and every frame of every cursor stepped to, loaded and drawn.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "view/mouse_cursors.h"
#include "fuzz/fuzz_folder.h"

namespace {

const std::string& Folder() { return FuzzFolder("cursor"); }

constexpr int kSide = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "a.gia";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    SpriteManager manager;
    manager.SetArchiveFolder(Folder());
    manager.AllocateSpriteTables();
    manager.LoadSpriteArchives();
    LoadCursorFamilies(manager);

    std::vector<uint16_t> screen(kSide * kSide);
    CSetVideoAdr(screen.data());
    CSetWidthHeight(kSide * 2, kSide);
    CSetWindow(0, 0, kSide, kSide);
    const int sprites = manager.GetSpriteCount();
    for (int id = 0; id < kCursorCount; ++id) {
        const SPRITE_FAMILY& family = CURSOR_TABLE[id];
        // Every run lies inside the sprite table.
        if (family.count < 0 || family.count > sprites) __builtin_trap();
        if (family.count > 0 && (family.first < 0 || family.first + family.count > sprites)) __builtin_trap();
        CURSOR_STEP = 0;
        CURSOR_STEP_TIME = 0;
        for (int k = 0; k < family.count; ++k) {
            const int32_t n = StepCursorAnimation(id, static_cast<uint32_t>(101 * k));
            if (n < family.first || n >= family.first + family.count) __builtin_trap();
            Sprite* sprite = manager.GetSprite(n);
            if (sprite == nullptr) __builtin_trap();
            sprite->Draw(0, kSide / 2, kSide / 2, 0);
        }
    }
    CSetVideoAdr(nullptr);
    CSetWidthHeight(0, 0);
    return 0;
}
