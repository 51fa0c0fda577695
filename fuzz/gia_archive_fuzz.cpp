// Sprite archives: the input is one .gia file. It is counted, registered, and every sprite's
// pixels are loaded and team-coloured.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sprite/sprite_manager.h"
#include "fuzz/fuzz_folder.h"

namespace {

// Writes the input to disk, since the manager reads archives by name from a folder, and takes it
// through counting, table allocation, registration, pixel loading, recolouring and stage linking.
// Each input overwrites the same file and gets a new manager.
const std::string& Folder() { return FuzzFolder("gia"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "a.gia";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    // Closing flushes the bytes, so the manager then reads the complete file.
    std::fclose(file);

    SpriteManager manager;
    manager.SetArchiveFolder(Folder());
    int sprites = 0, palettes = 0;
    const int counted = manager.CountArchiveSprites("a.gia", sprites, palettes);
    // Allocation must succeed even when counting refused the archive and there is nothing to hold.
    if (manager.AllocateSpriteTables() != 1) __builtin_trap();
    const int first = manager.RegisterSpriteArchive("a.gia");
    // Counting and registering agree on what the archive holds.
    if ((first == 0) != (counted == 1)) __builtin_trap();
    // A refused archive must leave both tables empty, whatever the counters hold.
    if (manager.GetSpriteCount() != (counted ? sprites : 0)) __builtin_trap();
    if (manager.GetPaletteCount() != (counted ? palettes : 0)) __builtin_trap();
    for (int i = 0; i < manager.GetSpriteCount(); ++i) {
        Sprite* s = manager.GetSprite(i);
        if (!s->LoadPixels()) __builtin_trap();
        for (uint16_t ref : s->palette_refs)
            if (ref >= manager.GetPaletteCount() || !manager.GetPalette(ref)) __builtin_trap();
        s->SetTeamColour(0x7C00, false, false);
        s->SetTeamColour(0x03E0, true, true);
        // Odd-numbered sprites are unloaded, so linking meets both loaded and unloaded ones.
        if (i % 2) s->Unload();
    }
    manager.LinkSpriteStages();
    return 0;
}
