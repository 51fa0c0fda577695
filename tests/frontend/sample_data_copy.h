#pragma once
// The generated program folder copied for a test of its own, without what a run of the game
// leaves there (control files, logs, the players' folders, caches, the programs), and with or
// without the demo (with it, a first start plays the demo instead of showing the main menu).
#include <filesystem>
#include <string>

#include "tests/harness/test_folder.h"

namespace kl::test {

inline void CopySampleData(const std::filesystem::path& to, bool with_demo = false) {
    static const char* const kRunFiles[] = {"nofirst.ctl", "menu.ctl",  "demo.ctl",  "listgia.lig", "rizud_game.aac",
                                            "error.log",   "debug.log", "input.log", "keyboard.log", "net.log",
                                            "move.log",    "language.ctl", "GameKL", "EditKL", "Users", "autosave"};
    for (const auto& entry : std::filesystem::directory_iterator(KL_PROGRAM_DIR)) {
        const std::string name = entry.path().filename().string();
        bool skip = !with_demo && name == "Demo";
        for (const char* run : kRunFiles) skip = skip || name == run;
        if (!skip) std::filesystem::copy(entry.path(), to / name, std::filesystem::copy_options::recursive);
    }
}

// A whole file as text; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) { return kl::ReadTextFile(path.string()); }

}  // namespace kl::test
