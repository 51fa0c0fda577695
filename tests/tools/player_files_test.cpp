// The files a player changes survive a rebuild: the generator keeps "game.cfg" and the Init
// folder's "language.ctl" when they are there, writes a "game.cfg" that lacks keys of this build
// anew with the values it had, replaces a control file that holds no name, and writes every one
// of them anew with --defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "tests/harness/test_folder.h"
#include "tools/gen_data/generator.h"

bool GenerateGameConfig(const GEN_CONTEXT& ctx);
bool GenerateLanguageControl(const GEN_CONTEXT& ctx);

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) { return kl::ReadTextFile(path.string()); }

void WriteText(const fs::path& path, const std::string& text) {
    ASSERT_TRUE(kl::WriteTextFile(path.string(), text)) << path;
}

// The value the game reads for a key (UTF-8) from the text.
std::string ValueOf(const std::string& text, const char* key) {
    CONFIG_STORE store;
    InitConfigStore(store);
    AddConfigText(store, std::vector<uint8_t>(text.begin(), text.end()));
    return kl::Cp1251ToUtf8(ParseConfigValue(GetConfigValue(store, kl::Utf8ToCp1251(key))).view());
}

void Replace(std::string& text, const char* from, const char* to) {
    const std::string a = kl::Utf8ToCp1251(from);
    const size_t at = text.find(a);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, a.size(), kl::Utf8ToCp1251(to));
}

class PlayerFiles : public ::testing::Test {
protected:
    kl::TestFolder folder_{"player-files"};
    GEN_CONTEXT ctx_{folder_.Path(), KL_SOURCE_DIR};
    fs::path config_ = fs::path(folder_.Path()) / "game.cfg";
};

TEST_F(PlayerFiles, TheSettingsAPlayerChangedSurviveTheNextGeneration) {
    ASSERT_TRUE(GenerateGameConfig(ctx_));
    const std::string generated = ReadText(config_);
    ASSERT_EQ(ValueOf(generated, "Показать FPS"), "Нет");
    std::string changed = generated;
    Replace(changed, "Показать FPS = Нет", "Показать FPS = Да");
    WriteText(config_, changed);

    ASSERT_TRUE(GenerateGameConfig(ctx_));
    EXPECT_EQ(ReadText(config_), changed);

    GEN_CONTEXT defaults = ctx_;
    defaults.defaults = true;
    ASSERT_TRUE(GenerateGameConfig(defaults));
    EXPECT_EQ(ReadText(config_), generated);
}

// A file from a build before a key existed: the key comes with its generated value, the
// values the file had stay, and its own comments go with the old layout.
TEST_F(PlayerFiles, ASettingsFileWithoutAKeyOfThisBuildIsWrittenAnewWithItsValues) {
    ASSERT_TRUE(GenerateGameConfig(ctx_));
    const std::string generated = ReadText(config_);
    std::string old = generated;
    Replace(old, "Латентность сети = 5", "Латентность сети = 9");
    Replace(old, "Файл = ", "Файл = Maps/Duel/Duel.klc");
    Replace(old, "Использовать заставку = Нет\r\n", "");
    old += "; my note\r\n";
    WriteText(config_, old);

    ASSERT_TRUE(GenerateGameConfig(ctx_));
    const std::string now = ReadText(config_);
    EXPECT_EQ(ValueOf(now, "Латентность сети"), "9");
    EXPECT_EQ(ValueOf(now, "Файл"), "Maps/Duel/Duel.klc");
    EXPECT_EQ(ValueOf(now, "Использовать заставку"), "Нет");
    EXPECT_EQ(now.find("my note"), std::string::npos);
    std::string expected = generated;
    Replace(expected, "Латентность сети = 5", "Латентность сети = 9");
    Replace(expected, "Файл = ", "Файл = Maps/Duel/Duel.klc");
    EXPECT_EQ(now, expected);
}

TEST_F(PlayerFiles, TheLanguageControlFileIsKeptWhileItHoldsAName) {
    const fs::path control = fs::path(folder_.Path()) / "Init" / "language.ctl";
    ASSERT_TRUE(GenerateLanguageControl(ctx_));
    EXPECT_EQ(ReadText(control), std::string("\x07\x00RUSSIAN", 9));
    const std::string english("\x07\x00" "ENGLISH", 9);
    WriteText(control, english);
    ASSERT_TRUE(GenerateLanguageControl(ctx_));
    EXPECT_EQ(ReadText(control), english);
    // Not a whole name (a text typed into it, a cut file): the generated one again.
    for (const std::string& broken : {std::string("ENGLISH\n"), std::string("\x07\x00" "ENG", 5), std::string()}) {
        WriteText(control, broken);
        ASSERT_TRUE(GenerateLanguageControl(ctx_));
        EXPECT_EQ(ReadText(control), std::string("\x07\x00RUSSIAN", 9)) << broken.size();
    }
}

}  // namespace
