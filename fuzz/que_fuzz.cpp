// One ".que" file in a temporary folder, read without sprite archives: the loader must never
// read past the file, and every pool position it hands out must lie inside the pool.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/object_type_reader.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("que_fuzz_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f);
        return f + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "t.que";
    // A plain write: the loader reads files by name, and a synced replacement per input would
    // spend the run on the disk.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    OBJECT_TYPE_LIST list;
    AllocateObjectTypes(list, 64);
    QUE_LOAD_OPTIONS options;
    options.allowFixUps = false;
    LoadQueFile(list, path.c_str(), options);
    if (list.typeCount > 64) __builtin_trap();
    for (int i = 0; i < list.typeCount; ++i)
        for (const auto& set : list.types[static_cast<size_t>(i)].actionSets) {
            if (!set) continue;
            for (const ACTION_LIST& actions : *set)
                for (const ACTION_ANIMATION& a : actions.animations)
                    if (a.sequences > list.PoolCount()) __builtin_trap();
        }
    return 0;
}
