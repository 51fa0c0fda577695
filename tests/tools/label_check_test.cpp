// Every label that the code looks up must have a row in the language table. A lookup is found
// where a string literal is the only argument of GetText, FindText, FindTextByLastChar or
// LngLabel (engine/text/language_texts.h); Russian labels carry _cp.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/base/file_io.h"
#include "tools/gen_data/language_table.h"

namespace {

namespace fs = std::filesystem;

// One lookup found in a source text, with what the table test needs to report it or to search for
// its label.
struct LabelUse {
    std::string label;  // UTF-8, as written in the source
    int line = 0;
    std::string problem;  // why the lookup cannot be checked or cannot work; empty when fine
};

// Plain ASCII ranges keep the answer independent of the locale; bytes of a UTF-8 letter count as a
// boundary.
bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Line ends are skipped too, so a call split over two lines is still recognised. The result may
// equal s.size(), which callers test before reading.
size_t SkipSpaces(std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    return i;
}

// Reads the literal starting at the quote s[i]; false when it does not end on its line.
bool ReadLiteral(std::string_view s, size_t& i, std::string& out) {
    // Appends the text with its escapes resolved and leaves i just after the closing quote, where
    // a _cp suffix would stand.
    for (++i; i < s.size() && s[i] != '"' && s[i] != '\n'; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // The character after a backslash is taken here, so an escaped quote does not end the
        // literal.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            default: out += s[i]; break;  // \" \\ \'
        }
    }
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    return true;
}

// Scans the text for a lookup name, an opening bracket and a quote, then judges what follows the
// literal. Calls without a literal are passed over, while a literal that cannot be checked is
// returned with a problem.
std::vector<LabelUse> FindLabelUses(std::string_view source) {
    static const std::string_view kNames[] = {"GetText", "FindText", "FindTextByLastChar", "LngLabel"};
    std::vector<LabelUse> uses;
    for (size_t at = 0; at < source.size(); ++at) {
        std::string_view name;
        // A name must be a whole identifier: MyGetText fails on the character before it, and
        // FindText does not match inside FindTextByLastChar because more letters follow. The order
        // of kNames therefore does not matter.
        for (std::string_view n : kNames)
            if (source.substr(at, n.size()) == n && (at == 0 || !IsIdentifierChar(source[at - 1])) &&
                (at + n.size() >= source.size() || !IsIdentifierChar(source[at + n.size()])))
                name = n;
        if (name.empty()) continue;
        size_t i = SkipSpaces(source, at + name.size());
        if (i >= source.size() || source[i] != '(') continue;
        i = SkipSpaces(source, i + 1);
        if (i >= source.size() || source[i] != '"') continue;  // not a literal: a run-time label
        LabelUse use;
        // The line number is one more than the line breaks before the name, so the first line is
        // 1.
        for (size_t k = 0; k < at; ++k)
            if (source[k] == '\n') ++use.line;
        ++use.line;
        if (!ReadLiteral(source, i, use.label)) {
            use.problem = "unterminated literal";
            uses.push_back(use);
            continue;
        }
        bool cp = false;
        // The suffix must touch the literal. Here i is at most source.size(), a start that substr
        // accepts.
        if (source.substr(i, 3) == "_cp") {
            cp = true;
            i += 3;
        }
        i = SkipSpaces(source, i);
        // In "Help_" + page the scan stops at the plus sign, so the full label is not known and
        // the lookup is reported.
        if (i >= source.size() || source[i] != ')') {
            use.problem = "the label is not a single literal";
        } else if (!cp) {
            // The cast is needed because char may be signed, and then bytes from 0x80 up would
            // compare as negative.
            for (char c : use.label)
                if (static_cast<unsigned char>(c) >= 0x80) use.problem = "a non-ASCII label without _cp";
        }
        uses.push_back(use);
        // Scanning goes on behind the literal, so a lookup name inside a label is not taken for a
        // call.
        at = i;
    }
    return uses;
}

TEST(LabelScan, FindsTheLookupSpellings) {
    const std::string source =
        "a = texts->GetText(\"Menu Exit\");\n"
        "b = GetLanguageTexts()->FindText( \"Отмена\"_cp );\n"
        "Create(this, LngLabel(\"Menu \\\"Quoted\\\"\"), 4);\n"
        "c = item->GetText();\n"
        "d = texts->GetText(label);\n"
        "e = MyGetText(\"not a lookup\");\n"
        "f = texts->GetText(\"Help_\" + page);\n"
        "g = texts->GetText(\"Отмена\");\n"
        "h = texts->FindTextByLastChar(\"KL\");\n";
    const std::vector<LabelUse> uses = FindLabelUses(source);
    // Nine calls give six uses: the empty call, the variable label and MyGetText yield none.
    ASSERT_EQ(uses.size(), 6u);
    EXPECT_EQ(uses[0].label, "Menu Exit");
    EXPECT_EQ(uses[0].line, 1);
    EXPECT_EQ(uses[0].problem, "");
    EXPECT_EQ(uses[1].label, "Отмена");
    EXPECT_EQ(uses[1].problem, "");
    EXPECT_EQ(uses[2].label, "Menu \"Quoted\"");
    EXPECT_EQ(uses[3].problem, "the label is not a single literal");
    EXPECT_EQ(uses[4].problem, "a non-ASCII label without _cp");
    EXPECT_EQ(uses[5].label, "KL");
    EXPECT_EQ(uses[5].line, 9);
}

TEST(LabelCheck, EveryLabelOfTheCodeIsInTheTable) {
    const fs::path root = KL_SOURCE_DIR;
    std::vector<LANGUAGE_TABLE_ROW> rows;
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadLanguageTable(root / kLanguageTablePath, rows, errors)) << (errors.empty() ? "" : errors[0]);
    // Table and sources are both UTF-8, so labels are compared without converting those marked
    // _cp.
    std::set<std::string> labels;
    for (const LANGUAGE_TABLE_ROW& row : rows) labels.insert(row.label);

    int files = 0;
    // Problems are gathered first, so one run reports them all instead of stopping at the first.
    std::vector<std::string> failures;
    for (const char* folder : {"engine", "data", "map", "sim", "view", "ai", "frontend", "editor"}) {
        std::error_code ec;
        if (!fs::is_directory(root / folder, ec)) continue;
        // The error code form of increment ends this folder's walk on an error instead of
        // throwing.
        for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            std::error_code type_ec;
            if (!it->is_regular_file(type_ec) || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".cc")) continue;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(kl::ReadWholeFile(it->path(), bytes)) << it->path();
            ++files;
            const std::string source(bytes.begin(), bytes.end());
            for (const LabelUse& use : FindLabelUses(source)) {
                const std::string where = fs::relative(it->path(), root).string() + ":" + std::to_string(use.line) + ": ";
                if (!use.problem.empty())
                    failures.push_back(where + use.problem);
                else if (!labels.count(use.label))
                    failures.push_back(where + "\"" + use.label + "\" has no row in " + kLanguageTablePath);
            }
        }
    }
    // Without this a wrong source root would find no files and the test would pass.
    EXPECT_GT(files, 0);
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
