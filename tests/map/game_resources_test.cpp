// The start-up loading without a view, as the headless driver and the editor run it, on a copy
// of the generated data: the archives, the binding, the object types and the values the
// cursor table sets; later starts over the same folder replay the lookup answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/sprite_binding.h"
#include "data/trigger.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/platform/tick_clock.h"
#include "engine/text/language_texts.h"
#include "map/game_resources.h"
#include "tests/harness/test_folder.h"
#include "tests/harness/test_platform.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> error_lines;
void CollectErrorLine(const char* line) { error_lines.emplace_back(line); }

class GameResources : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path from = KL_PROGRAM_DIR;
        ASSERT_TRUE(fs::exists(from / "Object")) << "no sample data (the sample_data test writes it)";
        fs::copy(from / "Object", root_ / "Object", fs::copy_options::recursive);
        fs::copy_file(from / "game.cfg", root_ / "game.cfg");
        error_lines.clear();
        previous_sink_ = kl::GetErrorLineSink();
        kl::SetErrorLineSink(CollectErrorLine);
    }
    void TearDown() override {
        FreeGameResources();
        kl::SetErrorLineSink(previous_sink_);
    }
    void Load() {
        GAME_RESOURCE_OPTIONS options;
        options.platform = &platform_;
        options.progress = [this](const char* text) { progress_.emplace_back(text); };
        ASSERT_TRUE(LoadGameResourceData(options));
    }
    uint16_t FirstCapacity(const SPRITE_FAMILY& family) {
        Sprite* s = GetGameResources().sprites->GetSprite(family.first);
        return family.count > 0 && s ? s->capacity : 0;
    }

    kl::TestFolder folder_{"resources"};
    fs::path root_ = folder_.Path();
    GManualTickClock clock_{1000};
    GTestPlatform platform_{nullptr, "GameKL", folder_.Path().c_str(), &clock_};
    kl::ErrorLineSink previous_sink_ = nullptr;
    std::vector<std::string> progress_;
};

TEST_F(GameResources, LoadsTheSampleDataWithoutAComplaint) {
    Load();
    const GAME_RESOURCES& r = GetGameResources();
    ASSERT_NE(r.sprites, nullptr);
    EXPECT_GT(r.sprites->GetSpriteCount(), 0);
    ASSERT_NE(r.types, nullptr);
    EXPECT_GT(r.types->typeCount, 0);
    EXPECT_EQ(r.research.size(), 8u);
    EXPECT_EQ(r.dayAndNight, 0);
    EXPECT_TRUE(progress_.empty());  // the splash setting is off in the sample settings
    EXPECT_TRUE(fs::exists(root_ / "listgia.lig"));
    EXPECT_TRUE(fs::exists(root_ / "rizud_game.aac"));
    EXPECT_TRUE(error_lines.empty()) << error_lines.front();

    // Resource sprites get their capacities; the largest stones keep their own.
    const uint16_t stones[] = {600, 800, 1000};
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(RockFamilies.stones[i].count, 0) << i;
        EXPECT_EQ(FirstCapacity(RockFamilies.stones[i]), stones[i]) << i;
    }
    const uint16_t minerals[] = {500, 800, 1200, 1500};
    for (int i = 0; i < kRockSizeCount; ++i) {
        ASSERT_GT(RockFamilies.minerals[i].count, 0) << i;
        EXPECT_EQ(FirstCapacity(RockFamilies.minerals[i]), minerals[i]) << i;
    }

    LANGUAGE_TEXTS* texts = GetLanguageTexts();
    EXPECT_STREQ(r.racePlayerNames[0].c_str(), texts->GetText("Карвон Название игрока0"_cp.c_str()));
    EXPECT_STREQ(r.racePlayerNames[13].c_str(), texts->GetText("Ботсвана Название игрока6"_cp.c_str()));

    // The fixed triggers: captions from their labels, icons by sprite name.
    for (int i = 0; i < 14; ++i) {
        const FIXED_TRIGGER_INFO& info = GetFixedTriggerInfo(i);
        const Trigger* trigger = GetFixedTrigger(i);
        ASSERT_NE(trigger, nullptr) << i;
        EXPECT_STREQ(trigger->caption.c_str(), texts->GetText(info.captionLabel)) << i;
        EXPECT_EQ(trigger->icon, r.sprites->GetSpriteIndex(info.iconSprite, true)) << i;
        EXPECT_GE(trigger->icon, 0) << i;
    }
    // Every other sprite the start-up looks up is in the sample archives.
    std::vector<int32_t> found = {r.checkBoxSprite, r.checkBoxFixedSprite, r.productionFrameSprite, r.offMapSprite,
                                  r.idlerSprites[0], r.idlerSprites[1]};
    found.insert(found.end(), std::begin(r.placementGridSprites), std::end(r.placementGridSprites));
    found.insert(found.end(), std::begin(r.comparisonIcons), std::end(r.comparisonIcons));
    for (size_t i = 0; i < found.size(); ++i) EXPECT_GE(found[i], 0) << i;
}

// The first start over fresh data also rewrites the cached sprite numbers of the type files,
// so it asks more lookups than later starts; from the start after it the answers replay.
TEST_F(GameResources, LaterStartsReplayTheLookupAnswers) {
    Load();
    FreeGameResources();
    Load();
    FreeGameResources();
    error_lines.clear();
    Load();
    EXPECT_TRUE(GetGameResources().sprites->IsCacheValid());
    for (const std::string& line : error_lines) ADD_FAILURE() << line;
}

}  // namespace

// The view's cursor families are looked up once a start, after the map's part of the cursor
// table set the resource capacities, and their answers replay with the others.
TEST_F(GameResources, TheCursorFamiliesAreLookedUpRightAfterTheCursorTable) {
    int calls = 0;
    uint16_t capacity = 0;
    GAME_RESOURCE_OPTIONS options;
    options.platform = &platform_;
    options.cursorFamilies = [&](SpriteManager& sprites) {
        ++calls;
        capacity = FirstCapacity(RockFamilies.stones[0]);
        SPRITE_FAMILY family;
        sprites.FindSpriteFamily("1_DefaultCur", family);
    };
    for (int start = 0; start < 3; ++start) {
        error_lines.clear();
        ASSERT_TRUE(LoadGameResourceData(options));
        EXPECT_EQ(calls, start + 1);
        EXPECT_EQ(capacity, 600);
        if (start < 2) FreeGameResources();
    }
    EXPECT_TRUE(GetGameResources().sprites->IsCacheValid());
    for (const std::string& line : error_lines) ADD_FAILURE() << line;
}
