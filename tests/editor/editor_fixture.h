#pragma once
// A fresh copy of the generated program folder for one editor test, without what a run leaves
// there, and small file helpers.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/file_io.h"
#include "tests/harness/test_folder.h"

namespace kl::test {

inline void CopyEditorSampleData(const std::filesystem::path& to, bool with_programs = false) {
    static const char* const kRunFiles[] = {"nofirst.ctl", "menu.ctl",    "demo.ctl",     "listgia.lig",
                                            "rizud.aac",   "rizud_game.aac", "error.log", "input.log",
                                            "keyboard.log", "language.ctl", "Users",     "autosave",
                                            "EditKL.ini",  "starter.ctl", "starter2.ctl", "net.log",
                                            "move.log",    "Demo",         "EditorWork"};
    for (const auto& entry : std::filesystem::directory_iterator(KL_PROGRAM_DIR)) {
        const std::string name = entry.path().filename().string();
        bool skip = !with_programs && (name == "GameKL" || name == "EditKL");
        for (const char* run : kRunFiles) skip = skip || name == run;
        if (!skip) std::filesystem::copy(entry.path(), to / name, std::filesystem::copy_options::recursive);
    }
}

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!kl::ReadWholeFile(path, bytes)) return {};
    return {bytes.begin(), bytes.end()};
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    kl::WriteFileReplacing(path, text.data(), text.size());
}

// Replaces the first occurrence of `from` in the file (code page 1251 bytes); false when absent.
inline bool ReplaceInFile(const std::filesystem::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadFileText(path);
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    WriteFileText(path, text);
    return true;
}

}  // namespace kl::test
