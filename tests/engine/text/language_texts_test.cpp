/*
 * Writes .lng files into a temporary folder, reads them through ReadLanguageFiles into a
 * LANGUAGE_TEXTS table and checks which text a label gets. A file declares languages in [LANGUAGE]
 * sections, whose LABEL value (such as ru) then starts the text lines under the other sections.
 * FindText returns null for a label without a text where GetText returns a default text, so
 * several tests ask both. Load makes a new table and LoadInto fills an existing one; a filled
 * table must be released before it takes other files. The last tests read a language name from the
 * bytes of a control file.
 */
#include "engine/text/language_texts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/platform/language_files.h"

namespace {

namespace fs = std::filesystem;

// Tests put this in front of their own sections, since a table without a usable [LANGUAGE] section
// does not load. RUSSIAN is the default language, so a text missing in English falls back to the
// ru: line.
const char kLanguages[] =
    "LANG_DEFAULT=RUSSIAN\r\n"
    "[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\n"
    "[LANGUAGE]\r\nNAME=ENGLISH\r\nLABEL=en\r\n";

// Each test writes its files into a folder of its own (test programs run in parallel).
class LanguageTextsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kl_lng_XXXXXX").string();
        // mkdtemp writes the real name over the XXXXXX in the string's own buffer, so pattern
        // holds the created folder afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(folder_, ec);
    }

    void Write(const std::string& name, std::string_view content) {
        // Binary mode keeps the \r\n and \n of the contents exactly as the test gives them.
        // Opening also empties an old file of the same name, which the loops over cases rely on.
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // A fresh table for the asked language from the folder's files.
    LANGUAGE_TEXTS& Load(const char* language) {
        // This destroys the table of the previous Load, so a reference returned earlier must not
        // be used after the next call.
        texts_ = std::make_unique<LANGUAGE_TEXTS>();
        LoadInto(*texts_, language);
        return *texts_;
    }
    // The folder's files read through the platform into the table.
    void LoadInto(LANGUAGE_TEXTS& texts, const char* language) {
        // The files live only for this call, while the tests read the texts afterwards; what the
        // table returns must not depend on them.
        LNG_FILES files;
        ReadLanguageFiles(folder_.c_str(), files);
        texts.Load(files, String(language));
    }

    fs::path folder_;
    std::unique_ptr<LANGUAGE_TEXTS> texts_;
};

TEST_F(LanguageTextsTest, TextsOfTheAskedLanguage) {
    Write("texts.lng", std::string(kLanguages) +
                           "[Menu Single game]\r\nru: " + "Одиночная игра"_cp.text +
                           "\r\nen: Single game\r\n"
                           "[Tasks mission]\r\nru:Задачи\r\nen:\tTasks\t \r\n");
    LANGUAGE_TEXTS& ru = Load("RUSSIAN");
    ASSERT_TRUE(ru.IsLoaded());
    EXPECT_STREQ(ru.GetText("Menu Single game"), "Одиночная игра"_cp.text);
    EXPECT_STREQ(ru.GetLanguageName(), "RUSSIAN");
    // From here on ru is dangling, as Load has replaced the table behind it.
    LANGUAGE_TEXTS& en = Load("ENGLISH");
    EXPECT_STREQ(en.GetText("Menu Single game"), "Single game");
    // The tabs and the blank around the word in the file are cut off.
    EXPECT_STREQ(en.GetText("Tasks mission"), "Tasks");
    EXPECT_STREQ(en.FindText("Tasks mission"), "Tasks");
    EXPECT_STREQ(en.GetLanguageName(), "ENGLISH");
}

// The grammar of one file: each case's texts are read for "RUSSIAN" ("ru"); a null text means
// the label has none.
TEST_F(LanguageTextsTest, TextsReadFromOneFile) {
    struct Expect {
        std::string label;
        const char* text;
    };
    struct Case {
        const char* what;
        std::string body;  // after the language sections
        std::vector<Expect> expect;
    };
    // The label has two blanks after the dash. The same label with one blank must not be found,
    // which shows that blanks inside a label are not merged.
    const std::string mines = "Магия -  Минирование"_cp.text;
    // A semicolon cuts off the rest of its line, even in the middle of a text. In the last case a
    // name without its closing bracket opens no section, so the text under it is lost, and a
    // second opening bracket starts the name anew: "[Nested [Inner]" gives the label Inner. The
    // file there also ends in the middle of a name.
    const Case cases[] = {
        {"blanks around a text",
         "[A]\r\nru:   the text   \r\n[B]\r\nru: \t two  words\t\r\n",
         {{"A", "the text"}, {"B", "two  words"}}},
        {"comments",
         "; [Commented] ru: nothing\r\n[Label]   ; the label's comment\r\nru: cut here; not this\r\n"
         "[Other];\r\n;ru: not this either\r\nru: other\r\n",
         {{"Label", "cut here"}, {"Other", "other"}, {"Commented", nullptr}}},
        {"exact, case-sensitive labels",
         "[]\r\nru: empty label\r\n[x]\r\nru: one byte\r\n[Menu Exit]\r\nru: exit\r\n"
         "[Menu Edit]\r\nru: edit\r\n[" + mines + "]\r\nru: mines\r\n",  // Exit/Edit: same first, middle, last byte
         {{"", "empty label"}, {"x", "one byte"}, {"Menu Exit", "exit"}, {"Menu Edit", "edit"},
          {"menu exit", nullptr}, {"Menu Exit ", nullptr}, {mines, "mines"},
          {"Магия - Минирование"_cp.text, nullptr}}},
        {"line feeds alone end lines", "[Label]\nru: text\n[Next]\nru: next\n",
         {{"Label", "text"}, {"Next", "next"}}},
        {"broken section names",
         "[Unclosed\r\nru: lost\r\n[Good]\r\nru: good\r\n[Nested [Inner]\r\nru: inner\r\n[Last",
         {{"Good", "good"}, {"Inner", "inner"}, {"Unclosed", nullptr}, {"Nested [Inner", nullptr}, {"Last", nullptr}}},
    };
    for (const Case& c : cases) {
        Write("texts.lng", std::string(kLanguages) + c.body);
        LANGUAGE_TEXTS& texts = Load("RUSSIAN");
        for (const Expect& e : c.expect) {
            const char* found = texts.FindText(e.label);
            // Asking both methods tells a label without a text apart from one whose text happens
            // to be "?".
            if (!e.text) {
                EXPECT_EQ(found, nullptr) << c.what << ": " << e.label;
                EXPECT_STREQ(texts.GetText(e.label), "?") << c.what << ": " << e.label;
            } else {
                EXPECT_STREQ(found, e.text) << c.what << ": " << e.label;
                EXPECT_STREQ(texts.GetText(e.label), e.text) << c.what << ": " << e.label;
            }
        }
    }
}

TEST_F(LanguageTextsTest, FallsBackToTheDefaultLanguageThenTheDefaultText) {
    // An English line with only blanks counts as no text, so "Empty english" falls back to Russian
    // just like a label with no en: line. "Nothing" has neither and ends at the default text.
    Write("texts.lng", std::string(kLanguages) +
                           "[Only russian]\r\nru: russian\r\n"
                           "[Both]\r\nru: russian\r\nen: english\r\n"
                           "[Empty english]\r\nen:   \r\nru: russian\r\n"
                           "[Nothing]\r\n");
    LANGUAGE_TEXTS& en = Load("ENGLISH");
    EXPECT_STREQ(en.GetText("Only russian"), "russian");
    EXPECT_STREQ(en.GetText("Both"), "english");
    EXPECT_STREQ(en.GetText("Empty english"), "russian");
    EXPECT_STREQ(en.GetText("Nothing"), "?");
    EXPECT_STREQ(en.GetText("No such label"), "?");
    EXPECT_STREQ(en.GetText("zzz"), "?");  // no bucket for "z"
    EXPECT_EQ(en.FindText("Nothing"), nullptr);
    EXPECT_EQ(en.FindText("No such label"), nullptr);
    EXPECT_STREQ(en.TextOrDefault(nullptr), "?");
    EXPECT_STREQ(en.TextOrDefault(en.FindText("Both")), "english");
}

TEST_F(LanguageTextsTest, DefaultTextFromTheFiles) {
    // The blank TEXT_DEFAULT in a.lng does not count as a setting, so the one in b.lng is used,
    // with the blanks around it cut off.
    Write("a.lng", std::string(kLanguages) + "TEXT_DEFAULT=   \r\n");
    Write("b.lng", "TEXT_DEFAULT= (no text) \r\n");
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    EXPECT_STREQ(texts.GetText("Missing"), "(no text)");
}

TEST_F(LanguageTextsTest, UnknownLanguageUsesTheDefaultLanguageAndBuiltInSettings) {
    Write("texts.lng", std::string(kLanguages) + "[Both]\r\nru: russian\r\nen: english\r\n");
    LANGUAGE_TEXTS& texts = Load("GERMAN");
    ASSERT_TRUE(texts.IsLoaded());
    EXPECT_STREQ(texts.GetText("Both"), "russian");
    const LANGUAGE_INFO& current = texts.GetResource()->Current();
    // GERMAN has no section, so the current language is a built-in record and not one from the
    // file. Its name is ENGLISH, yet its label is ru, and the texts come out in Russian, the
    // LANG_DEFAULT of the file.
    EXPECT_STREQ(texts.GetLanguageName(), "ENGLISH");
    EXPECT_STREQ(current.FONT.c_str(), "Times New Roman");
    EXPECT_EQ(current.WEIGHT, 300);
    EXPECT_EQ(current.HEIGHT, 14);
    EXPECT_STREQ(current.LABEL.c_str(), "ru");
}

TEST_F(LanguageTextsTest, EmptyAskedNameTakesTheDefaultLanguage) {
    // The empty LANG_DEFAULT here leaves the choice to b.lng, whose ENGLISH then stands in for the
    // empty asked name. The two languages come from different files and still form one list.
    Write("a.lng", "LANG_DEFAULT=\r\n[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\n");
    Write("b.lng", "LANG_DEFAULT=ENGLISH\r\n[LANGUAGE]\r\nNAME=ENGLISH\r\nLABEL=en\r\n[X]\r\nru: r\r\nen: e\r\n");
    LANGUAGE_TEXTS& texts = Load("");
    EXPECT_STREQ(texts.GetText("X"), "e");
    EXPECT_STREQ(texts.GetLanguageName(), "ENGLISH");
}

TEST_F(LanguageTextsTest, NothingLoadedWithoutAUsableLanguageSection) {
    struct Case {
        const char* what;
        const char* content;
    };
    // A language needs both a NAME and a LABEL that are not blank, and both within its own
    // section: in the last case the LABEL stands under [X] and does not complete the language
    // above it.
    const Case cases[] = {
        {"no file", nullptr},
        {"no language section", "[Both]\r\nru: russian\r\n"},
        {"NAME without LABEL", "[LANGUAGE]\r\nNAME=RUSSIAN\r\n[Both]\r\nru: russian\r\n"},
        {"LABEL without NAME", "[LANGUAGE]\r\nLABEL=ru\r\n[Both]\r\nru: russian\r\n"},
        {"empty values", "[LANGUAGE]\r\nNAME=  \r\nLABEL=\t\r\n[Both]\r\nru: russian\r\n"},
        {"LABEL of the next section", "[LANGUAGE]\r\nNAME=RUSSIAN\r\n[X]\r\nLABEL=ru\r\n"},
    };
    for (const Case& c : cases) {
        // Takes away the file that the previous case wrote, so that a null content really means no
        // file. When there is nothing to remove, as in the first round, this just returns false.
        fs::remove(folder_ / "texts.lng");
        if (c.content) Write("texts.lng", c.content);
        LANGUAGE_TEXTS& texts = Load("RUSSIAN");
        EXPECT_FALSE(texts.IsLoaded()) << c.what;
        EXPECT_STREQ(texts.GetText("Both"), "Error of the resource file.") << c.what;
        EXPECT_EQ(texts.FindText("Both"), nullptr) << c.what;
        EXPECT_STREQ(texts.TextOrDefault(nullptr), "Error of the resource file.") << c.what;
        EXPECT_STREQ(texts.GetLanguageName(), "") << c.what;
        // A failed load leaves the table loadable.
        Write("texts.lng", std::string(kLanguages) + "[Both]\r\nru: russian\r\n");
        LoadInto(texts, "RUSSIAN");
        EXPECT_STREQ(texts.GetText("Both"), "russian") << c.what;
    }
}

TEST_F(LanguageTextsTest, FirstFileAndFirstSectionWin) {
    // Written in the opposite order: the folder's order must not matter, only the names.
    Write("b.lng", "[Label]\r\nru: from b\r\n[Only b]\r\nru: b\r\n");
    // Two rules show here: a.lng comes before b.lng by name, and within a.lng the first [Label]
    // section wins over the second. A label found only in the later file is still added.
    Write("a.lng", std::string(kLanguages) + "[Label]\r\nru: from a\r\n[Label]\r\nru: second section\r\n");
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    EXPECT_STREQ(texts.GetText("Label"), "from a");
    EXPECT_STREQ(texts.GetText("Only b"), "b");
}

// The fallback to the default language is settled file by file. a.lng has no en: line for the
// label, so its Russian text is taken, and the English text in b.lng no longer replaces it,
// although ENGLISH was asked for.
TEST_F(LanguageTextsTest, AskedLanguageFromALaterFileBeatsTheDefaultOfAnEarlierOne) {
    Write("a.lng", std::string(kLanguages) + "[Label]\r\nru: russian\r\n");
    Write("b.lng", "[Label]\r\nen: english\r\n");
    // The first file already gives the label its default-language text.
    EXPECT_STREQ(Load("ENGLISH").GetText("Label"), "russian");
}

TEST_F(LanguageTextsTest, LanguageSectionKeys) {
    Write("texts.lng",
          "[LANGUAGE]\r\nINSTALL_NAME=Deutsch\r\nNAME=GERMAN\r\nLABEL=de\r\n"  // INSTALL_NAME first
          "[LANGUAGE]\r\nNAME=RUSSIAN\r\nINSTALL_NAME=Russian\r\nFONT=  DejaVu Sans \r\nWIDTH=7\r\nHEIGHT=15\r\n"
          "ITALIC=YES\r\nWEIGHT=450\r\nCOLOR=255\r\nLABEL=ru\r\n"
          "[LANGUAGE]\r\nNAME=ENGLISH\r\nITALIC=yes\r\nCOLOR=0\r\nLABEL=en\r\n");
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    const LANGUAGE_RESOURCE& r = *texts.GetResource();
    ASSERT_EQ(r.LanguageCount(), 3);
    // With INSTALL_NAME written first, its value serves as NAME too, and the GERMAN on the next
    // line is not used. The Russian section has NAME first and keeps the two apart, so the order
    // of these keys matters.
    EXPECT_STREQ(r.Language(0).NAME.c_str(), "Deutsch");
    EXPECT_STREQ(r.Language(0).INSTALL_NAME.c_str(), "Deutsch");
    const LANGUAGE_INFO& ru = r.Language(1);
    EXPECT_STREQ(ru.NAME.c_str(), "RUSSIAN");
    EXPECT_STREQ(ru.INSTALL_NAME.c_str(), "Russian");
    EXPECT_STREQ(ru.FONT.c_str(), "DejaVu Sans");
    EXPECT_EQ(ru.WIDTH, 7);
    EXPECT_EQ(ru.HEIGHT, 15);
    EXPECT_TRUE(ru.ITALIC);
    // The 450 in the file is not kept as it stands but comes out as 400.
    EXPECT_EQ(ru.WEIGHT, 400);
    EXPECT_EQ(ru.COLOR, 255);
    // The label is kept with a colon added, the form in which it starts a text line. The built-in
    // record for an unknown language has a plain ru instead.
    EXPECT_STREQ(ru.LABEL.c_str(), "ru:");
    // This section shows what absent keys give: INSTALL_NAME repeats NAME, and font, size and
    // weight get fixed values, which differ from those of the built-in record for an unknown
    // language. ITALIC is true for YES but not for yes, and a COLOR of 0 counts as not set and
    // gives 0xFFFFFF.
    const LANGUAGE_INFO& en = r.Language(2);
    EXPECT_STREQ(en.INSTALL_NAME.c_str(), "ENGLISH");
    EXPECT_STREQ(en.FONT.c_str(), "Times New Roman Cyr");
    EXPECT_EQ(en.WIDTH, 6);
    EXPECT_EQ(en.HEIGHT, 16);
    EXPECT_FALSE(en.ITALIC);
    EXPECT_EQ(en.WEIGHT, 0);
    EXPECT_EQ(en.COLOR, 0xFFFFFF);
    EXPECT_STREQ(r.Current().NAME.c_str(), "RUSSIAN");
}

TEST_F(LanguageTextsTest, LastMatchingLanguageSectionIsTheCurrentOne) {
    // Settings and texts follow different sections when a name occurs twice: Current is the last
    // match, with font Second, while texts are looked up by the ru of the first. The rx: line is
    // passed over although it comes first under [Label].
    Write("texts.lng",
          "[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\nFONT=First\r\n"
          "[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=rx\r\nFONT=Second\r\n"
          "[Label]\r\nrx: second\r\nru: first\r\n");
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    EXPECT_STREQ(texts.GetResource()->Current().FONT.c_str(), "Second");
    EXPECT_STREQ(texts.GetText("Label"), "first");  // the label comes from the first section
}

TEST_F(LanguageTextsTest, SecondLoadChangesNothingUntilReleased) {
    Write("texts.lng", std::string(kLanguages) + "[Both]\r\nru: russian\r\nen: english\r\n");
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    // A load into a table that is already loaded is ignored, so both the texts and the language
    // name stay Russian.
    LoadInto(texts, "ENGLISH");
    EXPECT_STREQ(texts.GetText("Both"), "russian");
    EXPECT_STREQ(texts.GetLanguageName(), "RUSSIAN");
    // Released, the table loads again (a program started twice in one process).
    texts.Release();
    EXPECT_FALSE(texts.IsLoaded());
    EXPECT_STREQ(texts.GetText("Both"), kNoResourceText);
    LoadInto(texts, "ENGLISH");
    EXPECT_STREQ(texts.GetText("Both"), "english");
}

TEST_F(LanguageTextsTest, FilesAreFoundByExtensionOnly) {
    // The upper-case extension is accepted, while in c.lng.bak only the last extension counts. The
    // folder named d.lng must not disturb the load.
    Write("a.LNG", std::string(kLanguages) + "[Upper]\r\nru: upper\r\n");
    Write("b.txt", "[Text]\r\nru: text\r\n");
    Write("c.lng.bak", "[Backup]\r\nru: backup\r\n");
    fs::create_directory(folder_ / "d.lng");
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    EXPECT_STREQ(texts.GetText("Upper"), "upper");
    EXPECT_EQ(texts.FindText("Text"), nullptr);
    EXPECT_EQ(texts.FindText("Backup"), nullptr);
}

TEST_F(LanguageTextsTest, AtMostTwentyFiveFilesInNameOrder) {
    for (int i = 0; i < 26; ++i) {
        char name[32];
        // The two digits make name order equal number order (f02 before f10), so f25 is the one
        // file past the limit. Only f00 declares the languages, and the other files rely on it.
        snprintf(name, sizeof name, "f%02d.lng", i);
        Write(name, (i == 0 ? std::string(kLanguages) : std::string()) + "[File " + std::to_string(i) +
                        "]\r\nru: " + std::to_string(i) + "\r\n");
    }
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    EXPECT_STREQ(texts.GetText("File 0"), "0");
    EXPECT_STREQ(texts.GetText("File 24"), "24");
    EXPECT_EQ(texts.FindText("File 25"), nullptr);
}

TEST_F(LanguageTextsTest, AtMostTwentyFiveLanguages) {
    std::string content = "LANG_DEFAULT=L0\r\n";
    for (int i = 0; i < 26; ++i)
        content += "[LANGUAGE]\r\nNAME=L" + std::to_string(i) + "\r\nLABEL=l" + std::to_string(i) + "\r\n";
    content += "[Label]\r\nl0: zero\r\nl24: last\r\nl25: beyond\r\n";
    Write("texts.lng", content);
    // Of the 26 sections L0 to L24 are kept. L24 therefore finds its own text, while L25 is
    // treated as undeclared and gets the text of L0, the LANG_DEFAULT.
    EXPECT_EQ(Load("L24").GetResource()->LanguageCount(), 25);
    EXPECT_STREQ(texts_->GetText("Label"), "last");
    EXPECT_STREQ(Load("L25").GetText("Label"), "zero");  // not kept: an unknown language
    EXPECT_STREQ(texts_->GetLanguageName(), "ENGLISH");
}

TEST_F(LanguageTextsTest, ValueAndSectionNameLimits) {
    // A value holds at most kLngValueBufferSize - 1 bytes. The first text fits exactly, and the
    // second is cut to that length instead of being dropped.
    const std::string longest(kLngValueBufferSize - 1, 'v');
    const std::string longer(kLngValueBufferSize + 500, 'w');
    const std::string name_ok(kLngMaxSectionName, 'n');
    // One byte over the limit loses the whole section, unlike a long value, which is only cut. The
    // [After] section shows that reading goes on normally behind both.
    const std::string name_long(kLngMaxSectionName + 1, 'n');
    Write("texts.lng", std::string(kLanguages) + "[Longest]\r\nru: " + longest + "\r\n[Longer]\r\nru: " + longer +
                           "   \r\n[" + name_ok + "]\r\nru: fits\r\n[" + name_long + "]\r\nru: too long\r\n[After]\r\nru: after\r\n");
    LANGUAGE_TEXTS& texts = Load("RUSSIAN");
    EXPECT_EQ(std::string(texts.GetText("Longest")), longest);
    EXPECT_EQ(std::string(texts.GetText("Longer")), longer.substr(0, kLngValueBufferSize - 1));
    EXPECT_STREQ(texts.GetText(name_ok.c_str()), "fits");
    EXPECT_EQ(texts.FindText(name_long.c_str()), nullptr);
    EXPECT_STREQ(texts.GetText("After"), "after");
}

TEST_F(LanguageTextsTest, TextsFromMemory) {
    const std::string content = std::string(kLanguages) + "[Label]\r\nen: memory\r\n";
    // Fills LNG_FILES by hand, without ReadLanguageFiles or a file on disk. The label has only an
    // en: line, so the text proves that the asked language was used and not the Russian default.
    LNG_FILES files;
    ASSERT_TRUE(files.AddFile({reinterpret_cast<const uint8_t*>(content.data()), content.size()}));
    LANGUAGE_TEXTS texts;
    texts.Load(files, String("ENGLISH"));
    EXPECT_STREQ(texts.GetText("Label"), "memory");
}

TEST(LanguageTexts, OneTableForTheProgram) {
    // Compares the two pointers: both calls must return the same table.
    EXPECT_EQ(GetLanguageTexts(), GetLanguageTexts());
}

TEST(LanguageControl, NameFromTheControlFile) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* name;
    };
    // The file is a two-byte length, low byte first, and then the text: 07 00 announces the seven
    // bytes of ENGLISH. Bytes after the text are ignored, and a length of zero is a valid empty
    // name. A missing length byte, a text shorter than announced or a negative length (FF FF is
    // -1) gives RUSSIAN. The prefix is built with an explicit size because a plain literal would
    // end at its zero byte, and apart from the text because \x00 would take a following E as one
    // more hex digit.
    const Case cases[] = {
        {"name", std::string("\x07\x00", 2) + "ENGLISH", "ENGLISH"},
        {"empty name", std::string("\x00\x00", 2), ""},
        {"trailing bytes", std::string("\x02\x00", 2) + "DEx", "DE"},
        {"empty file", "", "RUSSIAN"},
        {"one byte", "\x05", "RUSSIAN"},
        {"truncated text", std::string("\x07\x00", 2) + "ENG", "RUSSIAN"},
        {"negative length", std::string("\xFF\xFF", 2) + "ENGLISH", "RUSSIAN"},
    };
    for (const Case& c : cases) {
        const String name = ParseLanguageControl({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
        EXPECT_STREQ(name.c_str(), c.name) << c.what;
    }
}

TEST(LanguageControl, MissingFileMeansRussian) {
    EXPECT_STREQ(ReadLanguageControl((fs::temp_directory_path() / "kl_no_such_folder_for_language").c_str()).c_str(), "RUSSIAN");
}

}  // namespace
