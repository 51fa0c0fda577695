#include "engine/platform/language_files.h"

#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace {

// A language file larger than this is not a language file; it is skipped like an unreadable one.
constexpr size_t kMaxLngFileSize = size_t(16) << 20;
// A String takes at most 2 + 32767 bytes; a far larger file is not a language control file.
constexpr size_t kMaxControlFileSize = size_t(1) << 20;

}  // namespace

void ReadLanguageFiles(const char* folder, LNG_FILES& files) {
    for (const std::string& name : ListNamedFiles(folder, "lng")) {
        if (files.Count() >= kLngMaxFiles) break;
        std::vector<uint8_t> bytes;
        if (!ReadNamedFile(NameInFolder(folder, name.c_str()).c_str(), bytes, kMaxLngFileSize)) continue;
        files.AddFile(bytes);
    }
}

String ReadLanguageControl(const char* settings_folder) {
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(NameInFolder(settings_folder, "language.ctl").c_str(), bytes, kMaxControlFileSize))
        return String(kDefaultLanguageName);
    return ParseLanguageControl(bytes);
}
