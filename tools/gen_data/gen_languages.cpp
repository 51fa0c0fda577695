// The language files "russian.lng" and "english.lng", made from the UTF-8 table of the source
// tree and written in code page 1251 with CR LF line ends. Both files are read back with the
// game's own loader before the step succeeds, so a text that the file grammar would change
// fails the build instead of showing up wrong in the game.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"
#include "tools/gen_data/generator.h"
#include "tools/gen_data/language_table.h"

namespace {

struct LanguageSpec {
    const char* file;
    const char* name;
    const char* install_name;  // UTF-8
    const char* label;
    std::string LANGUAGE_TABLE_ROW::*text;
};

const LanguageSpec kLanguages[] = {
    {"english.lng", "ENGLISH", "English", "en", &LANGUAGE_TABLE_ROW::english},
    {"russian.lng", "RUSSIAN", "Русский", "ru", &LANGUAGE_TABLE_ROW::russian},
};

std::string BuildLanguageFile(const LanguageSpec& language, const std::vector<LANGUAGE_TABLE_ROW>& rows) {
    std::string out;
    const auto line = [&](const std::string& utf8) { out += kl::Utf8ToCp1251(utf8) + "\r\n"; };
    line("; Karvonia interface texts. Made by gen_data from the table in the source tree; edit the table.");
    line("LANG_DEFAULT=" + std::string(kDefaultLanguageName));
    line("");
    // NAME stands before INSTALL_NAME: the key search would find "NAME=" inside "INSTALL_NAME=".
    line("[LANGUAGE]");
    line("NAME=" + std::string(language.name));
    line("INSTALL_NAME=" + std::string(language.install_name));
    line("FONT=DejaVu Sans");
    line("WIDTH=7");
    line("HEIGHT=14");
    line("WEIGHT=400");
    line("ITALIC=NO");
    line("COLOR=16777215");
    line("LABEL=" + std::string(language.label));
    for (const LANGUAGE_TABLE_ROW& row : rows) {
        line("");
        line("[" + row.label + "]");
        line(std::string(language.label) + ": " + row.*language.text);
    }
    return out;
}

// Loads the files as the game does and compares every text with the table.
bool CheckLanguageFiles(const std::vector<std::string>& files, const std::vector<LANGUAGE_TABLE_ROW>& rows) {
    LNG_FILES lng;
    for (const std::string& file : files) lng.AddFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    bool ok = true;
    for (const LanguageSpec& language : kLanguages) {
        const LANGUAGE_RESOURCE resource(lng, String(language.name));
        if (resource.LanguageCount() != 2 || resource.Current().NAME.view() != language.name) {
            std::fprintf(stderr, "gen_data: the language section of %s does not load\n", language.file);
            return false;
        }
        for (const LANGUAGE_TABLE_ROW& row : rows) {
            const TEXT_ENTRY* entry = resource.Find(kl::Utf8ToCp1251(row.label));
            if (!entry || entry->text.view() != kl::Utf8ToCp1251(row.*language.text)) {
                std::fprintf(stderr,
                             "gen_data: %s line %d: the %s text of \"%s\" does not read back as written "
                             "(does a text hold another language's key, \"ru:\" or \"en:\"?)\n",
                             kLanguageTablePath, row.line, language.name, row.label.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

bool GenerateLanguages(const GEN_CONTEXT& ctx) {
    std::vector<LANGUAGE_TABLE_ROW> rows;
    std::vector<std::string> errors;
    if (!ReadLanguageTable(ctx.source_folder / kLanguageTablePath, rows, errors)) {
        for (const std::string& error : errors) std::fprintf(stderr, "gen_data: %s %s\n", kLanguageTablePath, error.c_str());
        return false;
    }
    std::vector<std::string> files;
    for (const LanguageSpec& language : kLanguages) files.push_back(BuildLanguageFile(language, rows));
    if (!CheckLanguageFiles(files, rows)) return false;
    for (size_t i = 0; i < files.size(); ++i)
        if (!WriteGeneratedFile(ctx, kLanguages[i].file, files[i])) return false;
    return true;
}
