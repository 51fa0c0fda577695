/*
 * Feeds small texts to the language table parser and checks the rows and error lines it returns,
 * then runs the reader over the real table. A row is a label, a Russian and an English text
 * separated by tabs, and errors name the line they belong to.
 */
#include "tools/gen_data/language_table.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageTable, ReadsRowsAndSkipsComments) {
    const std::string text =
        "# comment\n"
        "\n"
        "Menu Exit\tВыход\tExit\r\n"
        "Магия -  Минирование\tМинирование\tMines\n"
        "Свойство жизнь\tЖизнь:\u00a0\tLife:\u00a0";  // no line end after the last row
    std::vector<LANGUAGE_TABLE_ROW> rows;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseLanguageTable(text, rows, errors));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(rows[0].label, "Menu Exit");
    EXPECT_EQ(rows[0].russian, "Выход");
    EXPECT_EQ(rows[0].english, "Exit");
    EXPECT_EQ(rows[1].label, "Магия -  Минирование");
    // The no-break space survives at the end of a text, whereas a plain blank there is refused in
    // the next test.
    EXPECT_EQ(rows[2].english, "Life:\u00a0");
}

TEST(LanguageTable, RefusesRowsTheLanguageFilesCannotHold) {
    struct Case {
        const char* what;
        const char* row;
    };
    const Case cases[] = {
        {"two fields", "Label\tТекст"},
        {"four fields", "Label\tТекст\tText\tmore"},
        {"empty label", "\tТекст\tText"},
        {"bracket in label", "La[bel\tТекст\tText"},
        {"closing bracket in label", "La]bel\tТекст\tText"},
        {"comment sign in label", "La;bel\tТекст\tText"},
        {"language section", "LANGUAGE\tТекст\tText"},
        {"empty text", "Label\t\tText"},
        {"comment sign in text", "Label\tТекст\tText; more"},
        {"bracket in text", "Label\tТекст\t[Text]"},
        {"blank at the start", "Label\t Текст\tText"},
        {"blank at the end", "Label\tТекст\tText "},
        {"outside code page 1251", "Label\tТекст\tText \u2603"},
        {"Chinese", "Label\t\u4e2d\u6587\tText"},
        {"control byte", "Label\tТе\x01кст\tText"},
        {"malformed UTF-8", "Label\tТекст\tT\xC3"},
    };
    for (const Case& c : cases) {
        std::vector<LANGUAGE_TABLE_ROW> rows;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseLanguageTable(std::string("# head\n") + c.row + "\n", rows, errors)) << c.what;
        EXPECT_TRUE(rows.empty()) << c.what;
        // Exactly one error is expected, so a row that breaks a rule is not reported twice.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].rfind("line 2: ", 0), 0u) << c.what << ": " << errors[0];
    }
}

TEST(LanguageTable, RefusesADuplicateLabel) {
    std::vector<LANGUAGE_TABLE_ROW> rows;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseLanguageTable("A\tа\ta\nB\tб\tb\nA\tа2\ta2\n", rows, errors));
    // The first A and the B stay in the list; only the repeated label is left out, though the
    // parse as a whole fails.
    EXPECT_EQ(rows.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("line 3"), std::string::npos);
}

TEST(LanguageTable, TheTableOfTheSourceTreeIsValid) {
    std::vector<LANGUAGE_TABLE_ROW> rows;
    std::vector<std::string> errors;
    EXPECT_TRUE(ReadLanguageTable(std::filesystem::path(KL_SOURCE_DIR) / kLanguageTablePath, rows, errors));
    for (const std::string& error : errors) ADD_FAILURE() << error;
    // A lower bound catches a table that parses but has lost most of its rows.
    EXPECT_GT(rows.size(), 300u);
}

}  // namespace
