/*
 * Checks how game.cfg becomes the global GAME_CONFIG. Texts go into a CONFIG_STORE; FindConfigKey
 * searches them for a key as a run of bytes, GetConfigValue takes the rest of the line, and
 * ParseConfigValue strips the equals sign and blanks before the typed parsers run. A semicolon
 * starts a comment, and a carriage return ends both comments and values. Each read starts from the
 * defaults and records for each key where its value came from. GAME_CONFIG is shared, so the tests
 * that fill it put the defaults back.
 */
#include "data/game_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"

namespace {

namespace fs = std::filesystem;

// The test source is UTF-8, while keys and values are compared as CP1251 bytes, one per letter.
std::string Cp(std::string_view utf8) { return kl::Utf8ToCp1251(utf8); }

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

CONFIG_STORE StoreOf(std::string_view text) {
    CONFIG_STORE store;
    InitConfigStore(store);
    AddConfigText(store, Bytes(text));
    return store;
}

// Fills the global GAME_CONFIG as a file would, without touching the disk.
void ReadConfigText(std::string_view text) {
    CONFIG_STORE store = StoreOf(text);
    ReadGameConfigFrom(store);
}

// Gives the position GetGameConfigSource expects. An unknown key fails the test without stopping
// it and returns the table size, which is no valid position.
size_t KeyIndex(std::string_view utf8_key) {
    const std::string key = Cp(utf8_key);
    const auto keys = GetGameConfigKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].key == key) return i;
    ADD_FAILURE() << "no key " << utf8_key;
    return keys.size();
}

class GameConfigFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kl_cfg_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        // Done here so that a test that stops early does not leave its values behind.
        GAME_CONFIG = GAME_CONFIG_VALUES{};
    }
    void Write(const std::string& name, std::string_view content) {
        std::ofstream out(folder_ / name, std::ios::binary);
        // Writing by size lets content hold zero bytes, and binary mode keeps its line ends as
        // given.
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    fs::path folder_;
};

TEST(GameConfigKeys, SixtyKeysNoneInsideAnother) {
    const auto keys = GetGameConfigKeys();
    EXPECT_EQ(keys.size(), 60u);
    for (size_t i = 0; i < keys.size(); ++i) {
        const GAME_CONFIG_KEY& key = keys[i];
        // A key has exactly one target, and which pointer is set decides how its value is parsed.
        const int pointers = (key.flag != nullptr) + (key.number != nullptr) + (key.real != nullptr) + (key.text != nullptr);
        EXPECT_EQ(pointers, 1) << i;
        for (size_t j = 0; j < keys.size(); ++j) {
            if (i != j) {
                // The search also matches inside longer words, so a key contained in another could
                // be found at the wrong place and take the wrong value.
                EXPECT_EQ(keys[j].key.find(key.key), std::string_view::npos) << i << " in " << j;
            }
        }
    }
}

TEST(ConfigStore, KeySearch) {
    const struct {
        const char* text;
        const char* key;
        // Offset just behind the key, where its value starts, or -1. In ";abc\rabc" the comment
        // and its carriage return take 5 bytes, so the key ends at 8.
        int64_t position;
    } cases[] = {
        {"abc", "abc", 3},
        {"aabc", "abc", 4},             // found inside a broken partial match
        {"ababac", "abac", 6},
        {"xx abc abc", "abc", 6},       // the first occurrence
        {";abc\rabc", "abc", 8},        // not inside a comment
        {"a;x\rbc", "abc", -1},         // a comment reads as the carriage return ending it
        {";abc", "abc", -1},
        {"ab", "abc", -1},
        {"", "abc", -1},
        {"abc", "", -1},
        {"wordabcword", "abc", 7},      // inside another word
    };
    for (const auto& c : cases) {
        CONFIG_STORE store = StoreOf(c.text);
        EXPECT_EQ(FindConfigKey(store, c.key), c.position) << c.text << " / " << c.key;
    }
    CONFIG_STORE empty;
    InitConfigStore(empty);
    // A store without files is searched like an empty text.
    EXPECT_EQ(FindConfigKey(empty, "abc"), -1);
}

// The search as described for the file: start again behind the first character of every
// broken partial match, reading through the comments each time.
int64_t RestartingSearch(const std::string& text, const std::string& key) {
    // Delivers one character. At a semicolon it skips to the carriage return and delivers that
    // instead, so a comment still separates what stands on both sides. A comment running to the
    // end of the text counts as the end.
    const auto read = [&](size_t& pos, char& c) {
        if (pos >= text.size()) return false;
        c = text[pos++];
        if (c != ';') return true;
        while (pos < text.size() && text[pos] != '\r') ++pos;
        if (pos >= text.size()) return false;
        c = text[pos++];
        return true;
    };
    size_t start = 0;
    for (;;) {
        size_t pos = start;
        size_t count = 0;
        char c;
        size_t after_first = 0;
        for (;;) {
            if (!read(pos, c)) return -1;
            if (c != key[count]) break;
            // Remembers where a restart has to begin, just behind the first matched character.
            if (count == 0) after_first = pos;
            if (++count == key.size()) return static_cast<int64_t>(pos);
        }
        // Without a match the search moves past the character just read. After a partial match it
        // goes back: in "aabc" the second a breaks the match begun at 0, the search restarts at 1
        // and finds "abc" ending at 4. The start moves forward each round, so the loop ends.
        start = count == 0 ? pos : after_first;
    }
}

TEST(ConfigStore, KeySearchMatchesRestartingSearch) {
    // The repeated a and b make broken partial matches frequent, and the semicolon and carriage
    // return produce comments in the middle of them.
    const char alphabet[] = {'a', 'b', 'a', 'b', ';', '\r', '\n', 'c'};
    // A fixed seed gives the same 3000 cases on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    uint32_t x = 99;
    const auto next = [&] {
        x = x * 1664525u + 1013904223u;
        return x >> 16;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t length = next() % 40;
        for (size_t i = 0; i < length; ++i) text += alphabet[next() % sizeof alphabet];
        std::string key;
        const size_t key_length = 1 + next() % 4;
        // A key may contain a carriage return, which can then match the one that closes a comment.
        for (size_t i = 0; i < key_length; ++i) key += "abc\r"[next() % 4];
        CONFIG_STORE store = StoreOf(text);
        ASSERT_EQ(FindConfigKey(store, key), RestartingSearch(text, key)) << text << " / " << key;
    }
}

TEST(ConfigStore, ValueReading) {
    const struct {
        const char* text;
        const char* value;  // raw, before ParseConfigValue
        const char* parsed;
    } cases[] = {
        {"key = 5\r\nnext", "= 5", "5"},
        {"key \t=\t 5 \t\r\n", "=\t 5", "5"},
        {"key 5 ; comment\r\n", "5", "5"},
        {"key ; only a comment\r\nnext 1", "", ""},
        {"key", "", ""},
        {"key   ", "", ""},
        {"key=", "=", ""},
        {"key a b  c\r", "a b  c", "a b  c"},
        {"key 1\nother 2\r\n", "1\nother 2", "1\nother 2"},  // a line feed alone does not end a line
        {"key = 1", "= 1", "1"},                           // no line end at all
    };
    for (const auto& c : cases) {
        CONFIG_STORE store = StoreOf(c.text);
        // The raw value starts at the first character that is not a blank and ends before a
        // comment or carriage return, without trailing blanks. It still has the equals sign: "key
        // \t=\t 5 \t" gives "=\t 5", and parsing leaves "5". A key with nothing behind it gives an
        // empty value and does not run on into the next line.
        const String raw = GetConfigValue(store, "key");
        EXPECT_EQ(raw.view(), c.value) << c.text;
        EXPECT_EQ(ParseConfigValue(raw).view(), c.parsed) << c.text;
    }
}

TEST(ConfigStore, ValuesKeepTheirFirst255Bytes) {
    const std::string long_value(300, 'x');
    CONFIG_STORE store = StoreOf("key " + long_value + "\r\nnext 4\r\n");
    const String value = GetConfigValue(store, "key");
    EXPECT_EQ(value.length, 255);
    // The buffer has room for the closing zero behind the 255 kept bytes.
    EXPECT_EQ(store.value[255], '\0');
    // The cut value does not disturb the search for keys behind it.
    EXPECT_EQ(GetConfigValue(store, "next").view(), "4");
}

TEST(ConfigStore, StoreHoldsTwentyFiveFiles) {
    CONFIG_STORE store;
    InitConfigStore(store);
    for (int i = 0; i < CONFIG_STORE::kMaxFiles; ++i) EXPECT_TRUE(AddConfigText(store, Bytes("a 1")));
    // A text beyond the limit is refused and leaves the file count as it was.
    EXPECT_FALSE(AddConfigText(store, Bytes("a 2")));
    EXPECT_EQ(store.fileCount, CONFIG_STORE::kMaxFiles);
    EXPECT_FALSE(LoadConfigFile(store, "/nonexistent/game.cfg"));
    FreeConfigStore(store);
    EXPECT_EQ(store.fileCount, 0);
    // After freeing, the store can still be searched and finds nothing.
    EXPECT_EQ(FindConfigKey(store, "a"), -1);
}

TEST(ConfigValues, Booleans) {
    const struct {
        const char* utf8;
        bool value;
    } cases[] = {
        {"1", true}, {"ДА", true}, {"YES", true}, {"yes", true}, {"Yes", true}, {"Да", true},
        {"да", true}, {"дА", false}, {"0", false}, {"НЕТ", false}, {"11", false}, {"YES!", false},
        {"", false}, {"true", false},
    };
    // The whole value has to match, so "11" and "YES!" are false. Case is not simply ignored
    // either: "дА" is false although "ДА", "Да" and "да" are true.
    for (const auto& c : cases) EXPECT_EQ(ParseConfigBool(String(Cp(c.utf8))), c.value) << c.utf8;
}

TEST(ConfigValues, IntegersAndTerrains) {
    const struct {
        const char* text;
        int32_t value;
    } numbers[] = {
        {"12", 12}, {"-3", -3}, {"+7x", 7}, {"abc", 0}, {"", 0}, {"\n 5", 5},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"2147483647", INT32_MAX},
    };
    // Leading white space and a sign are accepted, reading stops at the first character that is no
    // digit, text without a number gives 0, and values out of range saturate.
    for (const auto& c : numbers) EXPECT_EQ(ParseConfigInt(String(c.text)), c.value) << c.text;
    const char* terrains[] = {"Земля", "Песок", "Трава", "Гравий", "КГлина", "Вода"};
    for (int i = 0; i < 6; ++i) {
        // The position in this list is the terrain number that the shore settings store.
        EXPECT_EQ(FindTerrainByName(String(Cp(terrains[i]))), i);
        EXPECT_EQ(GetTerrainName(i), Cp(terrains[i]));
    }
    EXPECT_EQ(FindTerrainByName(String(Cp("вода"))), -1);
    // Names must match exactly; another case or a trailing blank gives -1.
    EXPECT_EQ(FindTerrainByName(String(Cp("Вода "))), -1);
    EXPECT_TRUE(GetTerrainName(6).empty());
}

// One table of whole files read as the game reads them, each with its check.
TEST(ReadGameConfig, Files) {
    const struct {
        const char* name;
        std::string text;
        std::function<void()> check;
    } cases[] = {
        {"latency after = and blanks", Cp("Латентность сети=   12\r\n"),
         [] { EXPECT_EQ(GAME_CONFIG.networkLatency, 12); }},
        {"first occurrence wins", Cp("Латентность сети 3\r\nЛатентность сети 8\r\n"),
         [] { EXPECT_EQ(GAME_CONFIG.networkLatency, 3); }},
        {"key inside a comment", Cp("; Латентность сети 9\r\nПоказать FPS ; Латентность сети 9\r\n"),
         [] {
             // Both mentions of the key stand in comments, so the default 5 remains. The FPS key
             // is real, but with nothing before its comment it counts as not given.
             EXPECT_EQ(GAME_CONFIG.networkLatency, 5);
             EXPECT_FALSE(GAME_CONFIG.showFps);
             EXPECT_EQ(GetGameConfigSource(KeyIndex("Показать FPS")), ConfigSource::kDefault);
         }},
        {"comment after the value", Cp("Открыть карту = ДА ; комментарий\r\n"),
         [] { EXPECT_TRUE(GAME_CONFIG.openMap); }},
        {"small yes", Cp("Отключить game.log yes\r\n"), [] { EXPECT_TRUE(GAME_CONFIG.disableErrorLog); }},
        {"small д capital А", Cp("Отключить game.log дА\r\n"),
         [] {
             EXPECT_FALSE(GAME_CONFIG.disableErrorLog);
             // A value that is present but not understood is marked as ignored, unlike a missing
             // or empty one, which is marked as default.
             EXPECT_EQ(GetGameConfigSource(KeyIndex("Отключить game.log")), ConfigSource::kIgnored);
         }},
        {"game commands off", Cp("Игровые команды = 0\r\n"), [] { EXPECT_FALSE(GAME_CONFIG.gameCommands); }},
        {"game commands on", Cp("Игровые команды = да\r\n"), [] { EXPECT_TRUE(GAME_CONFIG.gameCommands); }},
        {"set-only stays off", Cp("Выключить оплату = 0\r\n"), [] { EXPECT_FALSE(GAME_CONFIG.freePayment); }},
        {"line feeds alone",
         Cp("Латентность сети = 9\nПоказать FPS = 1\nФайл = a.klm\n"),
         [] {
             EXPECT_EQ(GAME_CONFIG.networkLatency, 9);  // the number ends at the line feed
             EXPECT_FALSE(GAME_CONFIG.showFps);         // "1\nФайл = a.klm\n"
             // Without a carriage return the value runs to the end of the text, and a trailing
             // line feed is not trimmed as a blank.
             EXPECT_EQ(GAME_CONFIG.mapFile.view(), "a.klm\n");
         }},
        {"no line ends", Cp("Латентность сети 6 Показать FPS 1"),
         [] {
             // Keys need not start a line. The latency's value is the whole rest of the text, but
             // its number ends behind the 6, and the second key is found inside that rest.
             EXPECT_EQ(GAME_CONFIG.networkLatency, 6);
             EXPECT_TRUE(GAME_CONFIG.showFps);
         }},
        {"value over 255 bytes", Cp("Файл = ") + std::string(300, 'm') + Cp("\r\nМиссия = Первая\r\n"),
         [] {
             // the value buffer keeps 255 bytes of "= mmm...", so 253 letters
             EXPECT_EQ(GAME_CONFIG.mapFile.view(), std::string(253, 'm'));
             // The search continues in the text itself, so the part cut from the long value does
             // no harm.
             EXPECT_EQ(GAME_CONFIG.missionName.view(), Cp("Первая"));
         }},
        {"water sizes", Cp("Длина анимации воды 130\r\nВысота анимации воды = 50\r\n"),
         [] {
             // The wrap and work sizes are derived from the given ones: 130 is lowered to 128 and
             // 50 to 48, then the work sizes add 160 and 32, giving 288 and 80.
             EXPECT_EQ(GAME_CONFIG.waterAnimationWidth, 130);
             EXPECT_EQ(GAME_CONFIG.waterWrapWidth, 128);
             EXPECT_EQ(GAME_CONFIG.waterWorkWidth, 288);
             EXPECT_EQ(GAME_CONFIG.waterAnimationHeight, 50);
             EXPECT_EQ(GAME_CONFIG.waterWrapHeight, 48);
             EXPECT_EQ(GAME_CONFIG.waterWorkHeight, 80);
         }},
        {"tenths", Cp("Коеффициент хранилища 25\r\nКоеффициент летания = 15\r\nКоеффициент летания 99\r\n"
                      "Коеффициент возможности невидимости = abc\r\n"),
         [] {
             // The file gives tenths, so 25 means 2.5. The flying factor takes the first of its
             // two lines, 15, and not 99.
             EXPECT_DOUBLE_EQ(GAME_CONFIG.storeFactor, 2.5);
             EXPECT_DOUBLE_EQ(GAME_CONFIG.flyingFactor, 1.5);
             EXPECT_DOUBLE_EQ(GAME_CONFIG.invisibilityFactor, 0.0);
             // Text without a number reads as 0 and still counts as coming from the file; it is
             // not marked as ignored the way an unknown word for a switch is.
             EXPECT_EQ(GetGameConfigSource(KeyIndex("Коеффициент возможности невидимости")), ConfigSource::kFile);
         }},
        {"shores", Cp("Берег для песка = Вода\r\nБерег для травы = вода\r\nБерег для кглины = Земля\r\n"),
         [] {
             // Вода is terrain 5 and Земля terrain 0. The lower-case вода names no terrain, so
             // entry 2 keeps its default, its own number.
             EXPECT_EQ(GAME_CONFIG.shoreTerrain[1], 5);
             EXPECT_EQ(GAME_CONFIG.shoreTerrain[2], 2);  // no such terrain: unchanged
             EXPECT_EQ(GAME_CONFIG.shoreTerrain[4], 0);
             EXPECT_EQ(GetGameConfigSource(KeyIndex("Берег для травы")), ConfigSource::kIgnored);
         }},
        {"command history", Cp("Журнал команд = исполнить+запись\r\n"),
         [] { EXPECT_EQ(GAME_CONFIG.commandLogMode, COMMAND_LOG_REPLAY_AND_RECORD); }},
        {"command history case", Cp("Журнал команд = Create\r\n"),
         [] { EXPECT_EQ(GAME_CONFIG.commandLogMode, COMMAND_LOG_NONE); }},
        {"split threads alone", Cp("Разделить потоки = 1\r\n"), [] { EXPECT_FALSE(GAME_CONFIG.splitThreads); }},
        {"split threads", Cp("Разделить потоки = 1\r\nОтдельный графический поток = 1\r\n"),
         [] {
             // Splitting takes effect just when the separate graphics thread is on too, as the
             // case above shows. Here it stands first in the text and still counts, so the order
             // of the lines does not matter.
             EXPECT_TRUE(GAME_CONFIG.separateGraphicsThread);
             EXPECT_TRUE(GAME_CONFIG.splitThreads);
         }},
        {"numbers", Cp("Цвет цифр на кнопках свойств 99999999999\r\nПроцент градации тени 8 = 40\r\n"
                       "Процент невидимости 3 = -2\r\nВремя производства самого дорогого здания = 45 секунд\r\n"),
         [] {
             EXPECT_EQ(GAME_CONFIG.propertyDigitColour, INT32_MAX);
             // The keys count from 1 and the arrays from 0, so key 8 fills element 7 and key 3
             // fills element 2.
             EXPECT_EQ(GAME_CONFIG.shadeGradationPercent[7], 40);
             EXPECT_EQ(GAME_CONFIG.shadeGradationPercent[0], 100);
             // A negative percentage is stored as given, without being brought into a range.
             EXPECT_EQ(GAME_CONFIG.invisibilityPercent[2], -2);
             // The number ends at the blank, so the word behind it is harmless.
             EXPECT_EQ(GAME_CONFIG.dearestBuildingTime, 45);
         }},
        {"empty values keep defaults", Cp("Файл =\r\nЛатентность сети = \r\nИгровые команды\r\n"),
         [] {
             EXPECT_TRUE(GAME_CONFIG.mapFile.IsEmpty());
             EXPECT_EQ(GAME_CONFIG.networkLatency, 5);
             // An empty value leaves a switch that is on by default alone, while an explicit 0
             // turns it off.
             EXPECT_TRUE(GAME_CONFIG.gameCommands);
             EXPECT_EQ(GetGameConfigSource(KeyIndex("Файл")), ConfigSource::kDefault);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run without a reset in between and rely on each read starting from the
        // defaults: one expects latency 5 right after another has set 3.
        ReadConfigText(c.text);
        c.check();
    }
    // This test has no fixture to put the defaults back.
    GAME_CONFIG = GAME_CONFIG_VALUES{};
}

// Expects the state after a read that found no key, so the recorded sources have to be the
// defaults as well.
void ExpectDefaults() {
    const GAME_CONFIG_VALUES& c = GAME_CONFIG;
    // By default each of these terrains is its own shore.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.shoreTerrain[i], i);
    EXPECT_TRUE(c.gameCommands);
    EXPECT_EQ(c.waterAnimationWidth, 100);
    // Derived from the default width 100 like the sizes read from a file: 96 to wrap and 96 + 160
    // = 256 to work in.
    EXPECT_EQ(c.waterWrapWidth, 96);
    EXPECT_EQ(c.waterWorkWidth, 256);
    EXPECT_EQ(c.waterWrapHeight, 96);
    EXPECT_EQ(c.waterWorkHeight, 128);
    EXPECT_EQ(c.openShadePercent, 100);
    EXPECT_EQ(c.invisibilityPercent[4], 100);
    EXPECT_EQ(c.propertyDigitColour, 0xFFFF00);
    EXPECT_EQ(c.commandLogMode, COMMAND_LOG_NONE);
    EXPECT_EQ(c.networkLatency, 5);
    EXPECT_EQ(c.minNetworkTurnFrames, 1);
    EXPECT_EQ(c.minLocalTurnFrames, 1);
    EXPECT_FALSE(c.disableErrorLog);
    EXPECT_FALSE(c.menusInstalled);
    EXPECT_DOUBLE_EQ(c.storeFactor, 0.0);
    EXPECT_TRUE(c.mapFile.IsEmpty());
    for (size_t i = 0; i < GetGameConfigKeys().size(); ++i) EXPECT_EQ(GetGameConfigSource(i), ConfigSource::kDefault);
}

TEST_F(GameConfigFiles, NoFileGivesTheDefaults) {
    // Planted so that the test fails if a read without a file leaves old values standing.
    GAME_CONFIG.networkLatency = 17;
    ReadGameConfig(folder_.c_str());
    ExpectDefaults();
    EXPECT_FALSE(ReadGameConfigFile(folder_ / "game.cfg"));
}

TEST_F(GameConfigFiles, ReadsFromTheProgramFolder) {
    Write("game.cfg", Cp("Латентность сети 7\r\n"));
    ReadGameConfig((folder_.string() + "/").c_str());
    EXPECT_EQ(GAME_CONFIG.networkLatency, 7);
    EXPECT_EQ(GetGameConfigSource(KeyIndex("Латентность сети")), ConfigSource::kFile);
    // The read goes back to the default 5 first, so a 7 afterwards shows that the file was found
    // again.
    ReadGameConfig(folder_.c_str());  // without the closing separator
    EXPECT_EQ(GAME_CONFIG.networkLatency, 7);
}

TEST_F(GameConfigFiles, FindsTheNameInAnotherCase) {
    // The game asks for game.cfg, and a file system that tells case apart would not find this name
    // by itself.
    Write("GAME.CFG", Cp("Латентность сети 8\r\n"));
    ReadGameConfig(folder_.c_str());
    EXPECT_EQ(GAME_CONFIG.networkLatency, 8);
}

TEST_F(GameConfigFiles, BinaryJunkReadsWithoutHarm) {
    std::string junk;
    // A fixed seed makes the same 65536 bytes on each run; the top byte of the state is used.
    uint32_t x = 12345;
    for (int i = 0; i < 1 << 16; ++i) {
        x = x * 1103515245u + 12345u;
        junk += static_cast<char>(x >> 24);
    }
    Write("junk.cfg", junk + Cp("\rЛатентность сети 4\r\n"));
    EXPECT_TRUE(ReadGameConfigFile(folder_ / "junk.cfg"));
    EXPECT_EQ(GAME_CONFIG.networkLatency, 4);  // the carriage return ends any comment in the junk
    // The junk may happen to set the water sizes, so this checks the margin between them and not
    // their values.
    EXPECT_GE(GAME_CONFIG.waterWorkWidth - GAME_CONFIG.waterWrapWidth, 160);
    Write("zeros.cfg", std::string(4096, '\0'));
    EXPECT_TRUE(ReadGameConfigFile(folder_ / "zeros.cfg"));
    // Zero bytes contain no key, and nothing from the junk file read before may remain.
    ExpectDefaults();
}

// Ten megabytes of broken partial matches of a key, then the key: one pass per key still.
TEST_F(GameConfigFiles, HugeFileWithoutLineEnds) {
    // The key without its last letter: 15 of 16 bytes match before each break, the worst case for
    // a search that starts over.
    const std::string partial = Cp("Латентность сет");
    std::string text;
    text.reserve(10u << 20);
    while (text.size() < (10u << 20)) text += partial;
    text += Cp("Латентность сети 11");
    Write("game.cfg", text);
    // With no carriage return or semicolon the file is one single line, and the key stands at its
    // very end.
    ReadGameConfig(folder_.c_str());
    EXPECT_EQ(GAME_CONFIG.networkLatency, 11);
    EXPECT_TRUE(GAME_CONFIG.gameCommands);
}

TEST_F(GameConfigFiles, TooLargeCountsAsUnreadable) {
    {
        std::ofstream out(folder_ / "game.cfg", std::ios::binary);
        out << Cp("Латентность сети 3\r\n");
        // Writing one byte at offset kMaxFileSize makes the file one byte too large without
        // filling the gap by hand. The inner block closes the stream, so the size is final before
        // the read.
        out.seekp(static_cast<std::streamoff>(CONFIG_STORE::kMaxFileSize));
        out << 'x';
    }
    EXPECT_FALSE(ReadGameConfigFile(folder_ / "game.cfg"));
    // The file is refused as a whole: the valid line at its start, which sets 3, is not used and
    // the default 5 stays.
    EXPECT_EQ(GAME_CONFIG.networkLatency, 5);
}

}  // namespace
