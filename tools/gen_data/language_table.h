#pragma once
// The table of interface texts kept in the source tree (tools/gen_data/language_table.txt), from
// which the language files are made. It is UTF-8, one row a line:
//
//     label <TAB> Russian text <TAB> English text
//
// Lines starting with "#" and empty lines are skipped. Labels are unique. Because the language
// files cannot hold them, a label may not contain "[", "]", ";" or control bytes, nor be
// "LANGUAGE"; a text may not be empty, start or end with a blank, or contain ";", "[" or
// control bytes; every character of both must exist in code page 1251. The generator also reads
// the written files back and refuses a text that then reads differently (an English text holding
// "ru:", the key of the Russian texts).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct LANGUAGE_TABLE_ROW {
    int line = 0;          // in the table, from 1
    std::string label;     // UTF-8, as in the table
    std::string russian;   // UTF-8
    std::string english;   // UTF-8
};

// Parses the table; every refused row adds one message "line N: ..." to errors. True when
// there was none.
bool ParseLanguageTable(std::string_view text, std::vector<LANGUAGE_TABLE_ROW>& rows,
                        std::vector<std::string>& errors);
bool ReadLanguageTable(const std::filesystem::path& path, std::vector<LANGUAGE_TABLE_ROW>& rows,
                       std::vector<std::string>& errors);

// Why a label or a text cannot be written into a language file; empty when it can.
std::string CheckLanguageLabel(std::string_view utf8);
std::string CheckLanguageText(std::string_view utf8);

// The table's place below the source folder.
inline constexpr const char* kLanguageTablePath = "tools/gen_data/language_table.txt";
