// The lookup cache: the input is "listgia.lig" and the answer file (a 16-bit length of the
// list, the list, then the answers) beside one fixed archive. The cache is opened, the tables
// made, the archive registered and a fixed sequence of lookups made.
#include <sys/stat.h>
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"

namespace {

// The fixed archive: "a0", "a1", "b0", each 2 x 2 in palette 0; one palette. Its last-write
// time is fixed (2020-01-01) so that a list can describe it.
const std::string& Folder() {
    // Never destroyed: the exit handler that removes the folder still reads it.
    static const std::string& folder = *new std::string([] {
        std::string pattern = "/dev/shm/kl-sprite-cache-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            pattern = "/tmp/kl-sprite-cache-fuzz-XXXXXX";
            if (!mkdtemp(pattern.data())) std::abort();
        }
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Folder(), error);
        });
        const std::string dir = pattern + "/";
        kl::GiaArchiveWriter writer;
        for (const char* name : {"a0", "a1", "b0"}) {
            kl::CODE_IMAGE image;
            image.width = image.height = 2;
            image.palette.assign(4, 0);
            image.index.assign(4, 1);
            kl::GIA_SPRITE_HEADER h;
            h.name = name;
            writer.AddImage(h, image);
        }
        writer.AddPalette({0, 0x1234, 0x7FFF});
        if (!writer.WriteFile(dir + "a.gia")) std::abort();
        const struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
        if (utimensat(AT_FDCWD, (dir + "a.gia").c_str(), times, 0) != 0) std::abort();
        return dir;
    }());
    return folder;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void CheckSprite(int n, const SpriteManager& manager) {
    if (n < -1 || n >= manager.GetSpriteCount()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = Folder();
    size_t list_size = size >= 2 ? size_t(data[0] | data[1] << 8) : 0;
    const uint8_t* rest = data + (size >= 2 ? 2 : size);
    size_t rest_size = size >= 2 ? size - 2 : 0;
    if (list_size > rest_size) list_size = rest_size;
    WriteBytes(dir + "listgia.lig", rest, list_size);
    WriteBytes(dir + "rizud_game.aac", rest + list_size, rest_size - list_size);

    SpriteManager manager;
    manager.SetArchiveFolder(dir);
    manager.OpenLookupCache(dir.c_str(), false);
    manager.AllocateSpriteTables();
    manager.LoadSpriteArchives();
    if (manager.GetSpriteCount() > 3) __builtin_trap();
    SPRITE_FAMILY family;
    CheckSprite(manager.GetSpriteIndex("a1"), manager);
    CheckSprite(manager.GetSpriteIndex("zz"), manager);
    const int count = manager.CountSpritesWithPrefix("a");
    if (count < 0 || count > manager.GetSpriteCount()) __builtin_trap();
    CheckSprite(manager.FindFirstSpriteWithPrefix("a", 1), manager);
    manager.FindSpriteFamily("b", family);
    CheckSprite(family.first, manager);
    if (manager.GetSpriteIndex("b0", true) != (manager.GetSpriteCount() == 3 ? 2 : -1)) __builtin_trap();
    CheckSprite(manager.GetSpriteIndex("a0"), manager);
    manager.CloseLookupCache();
    if (manager.GetSpriteCount() == 3 && manager.GetSpriteIndex("a1") != 1) __builtin_trap();
    return 0;
}
