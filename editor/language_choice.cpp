/*
 * Lists the loaded languages and keeps the user's choice for the next start, both in memory and in
 * the settings folder. The remembered choice takes precedence over the loaded language, so a
 * dialog opened again in the same run shows what was picked last.
 */
#include "editor/language_choice.h"

#include <optional>

#include "engine/base/byte_io.h"
#include "engine/base/file_io.h"
#include "engine/platform/os_path.h"
#include "engine/text/language_texts.h"

namespace {

// Unset differs from an empty name: an empty choice still hides the loaded language's name.
std::optional<std::string> chosen;

}  // namespace

std::vector<std::string> InstalledLanguages() {
    std::vector<std::string> names;
    const LANGUAGE_RESOURCE* resource = GetLanguageTexts()->GetResource();
    // Without a language resource the list is empty, and ChosenLanguageIndex then gives -1.
    if (!resource) return names;
    for (int i = 0; i < resource->LanguageCount(); ++i) names.emplace_back(resource->Language(i).NAME.c_str());
    return names;
}

int ChosenLanguageIndex(const std::vector<std::string>& names) {
    const std::string current = chosen ? *chosen : std::string(GetLanguageTexts()->GetLanguageName());
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == current) return static_cast<int>(i);
    return -1;
}

bool StoreLanguageChoice(const std::string& settings_os_folder, const std::string& name) {
    // Set before any writing, so a failed write does not lose it.
    chosen = name;
    kl::ByteWriter out;
    if (!WriteString(out, String(name.c_str()))) return false;
    const std::vector<uint8_t>& bytes = out.bytes();
    return kl::WriteFileReplacing(kl::AbsoluteOsPath("language.ctl", settings_os_folder), bytes.data(), bytes.size());
}

void ResetLanguageChoice() { chosen.reset(); }
