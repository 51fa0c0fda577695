/*
 * Parses the table of interface texts and refuses what a language file cannot hold.
 * ReadLanguageTable loads the bytes and passes them to ParseLanguageTable, which splits each line
 * at its tabs, checks the label and both texts, and then adds either a row or an error. Parsing
 * goes on after a refused row, so one run reports every bad line; rows holds the good ones even
 * when the result is false.
 */
#include "tools/gen_data/language_table.h"

#include <set>

#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"

namespace {

// The characters that the code page cannot hold or that are control bytes.
std::string CheckCharacters(std::string_view utf8) {
    // DecodeUtf8 moves i past the character it read, so the loop has no step of its own.
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = kl::DecodeUtf8(utf8, i);
        if (cp == 0xFFFFFFFF) return "malformed UTF-8";
        if (cp < 32 || cp == 127) return "a control character";
        if (kl::Cp1251FromCodePoint(cp) < 0) return "a character outside code page 1251";
    }
    return {};
}

// Keeps empty fields, so n tabs give n + 1 fields: a line with two tabs in a row still has three,
// and the empty text is then refused by its own check, not by the field count.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

std::string CheckLanguageLabel(std::string_view utf8) {
    if (utf8.empty()) return "an empty label";
    if (utf8 == "LANGUAGE") return "the label LANGUAGE names a language section";
    if (utf8.find_first_of("[];") != std::string_view::npos) return "\"[\", \"]\" or \";\" in a label";
    return CheckCharacters(utf8);
}

std::string CheckLanguageText(std::string_view utf8) {
    if (utf8.empty()) return "an empty text";
    if (utf8.front() == ' ' || utf8.back() == ' ') return "a blank at the start or end of a text";
    // "]" is allowed here, though not in a label.
    if (utf8.find_first_of("[;") != std::string_view::npos) return "\"[\" or \";\" in a text";
    return CheckCharacters(utf8);
}

bool ParseLanguageTable(std::string_view text, std::vector<LANGUAGE_TABLE_ROW>& rows,
                        std::vector<std::string>& errors) {
    // Messages already in errors from an earlier call do not make this one fail.
    const size_t errors_before = errors.size();
    std::set<std::string> labels;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before empty lines and "#" lines are skipped, so the numbers match a text
        // editor's.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        const std::string where = "line " + std::to_string(number) + ": ";
        const std::vector<std::string_view> fields = SplitTabs(line);
        if (fields.size() != 3) {
            errors.push_back(where + "expected label, Russian text and English text separated by tabs");
            continue;
        }
        std::string problem = CheckLanguageLabel(fields[0]);
        if (problem.empty()) problem = CheckLanguageText(fields[1]);
        if (problem.empty()) problem = CheckLanguageText(fields[2]);
        // Comes last, so a row refused for its text does not claim its label and a later good row
        // may use it.
        if (problem.empty() && !labels.insert(std::string(fields[0])).second) problem = "the label appears twice";
        if (!problem.empty()) {
            errors.push_back(where + problem + " (" + std::string(fields[0]) + ")");
            continue;
        }
        rows.push_back({number, std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
    }
    return errors.size() == errors_before;
}

bool ReadLanguageTable(const std::filesystem::path& path, std::vector<LANGUAGE_TABLE_ROW>& rows,
                       std::vector<std::string>& errors) {
    std::vector<uint8_t> bytes;
    if (!kl::ReadWholeFile(path, bytes)) {
        errors.push_back("cannot read " + path.string());
        return false;
    }
    return ParseLanguageTable({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, rows, errors);
}
