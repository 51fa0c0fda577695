// The generated maps and campaigns: the catalogue lists them, and every world of every campaign
// file loads over the generated sprites and object types without a line in "error.log".
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_file.h"
#include "data/catalogue.h"
#include "data/object_type_link.h"
#include "data/object_type_reader.h"
#include "data/sound_samples.h"
#include "data/sprite_binding.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/sprite/sprite_manager.h"
#include "map/world_file.h"
#include "tests/harness/test_folder.h"
#include "tools/gen_data/gen_landscape.h"
#include "tools/gen_data/generator.h"

// Checks the generated map data in three ways: what a catalogue scan of the folder finds, what the
// campaign and world files hold once loaded, and whether two generator runs agree byte for byte.
// The fixture redirects the error sink into one static list, which most of its tests expect to be
// empty after a load. Tests that read world files call LoadSampleTypes first, because those files
// name object types; the catalogue scan needs none. The map folder, world file setup and map cache
// lie outside the fixture, so they are reset around each of its tests.
bool GenerateMaps(const GEN_CONTEXT& ctx);

namespace {

// The list is a function-level static so that the sink, a lambda without captures, can reach it.
// It outlives each test, which is why SetUp and several tests clear it.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

const std::filesystem::path kProgram(KL_PROGRAM_DIR);

class SampleWorlds : public ::testing::Test {
protected:
    void SetUp() override {
        // The old sink has to be read before the new one is installed, or TearDown would have
        // nothing to put back.
        saved_sink_ = kl::GetErrorLineSink();
        Lines().clear();
        kl::SetErrorLineSink([](const char* line) { Lines().emplace_back(line); });
        ResetWorldFileSetup();
        ResetMapObjectCreation();
        ClearMapCache();
    }
    void TearDown() override {
        ClearMapCache();
        ResetWorldFileSetup();
        CurrentMapFolder.clear();
        // The sprite manager goes while the collecting sink is still in place; the previous sink
        // returns as the last step.
        manager_.reset();
        kl::SetErrorLineSink(saved_sink_);
    }

    // The generated sprites and object types, which the world files name.
    void LoadSampleTypes() {
        // The order matters: folder, tables, archives, sprite binding, then the object types that
        // build on them. The function returns void because the ASSERT macros leave with a plain
        // return, so a failure here ends this helper and not the test that called it.
        const std::filesystem::path objects = kProgram / "Object";
        ASSERT_TRUE(std::filesystem::exists(objects / "karvon.que")) << objects;
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(objects.string());
        ASSERT_GT(manager_->AllocateSpriteTables(), 0);
        manager_->LoadSpriteArchives();
        BindGameSprites();
        SoundManager silent;
        LoadGameObjectTypes(types_, links_, objects.string().c_str(), QUE_LOAD_OPTIONS(), silent);
        // The setup keeps the address of a fixture member, so it must not be used once the fixture
        // is gone; TearDown resets it.
        GetWorldFileSetup().types = &types_;
    }

    // Stays null in tests that do not call LoadSampleTypes.
    std::unique_ptr<SpriteManager> manager_;
    OBJECT_TYPE_LIST types_;
    OBJECT_TYPE_LINKS links_;

private:
    kl::ErrorLineSink saved_sink_ = nullptr;
};

TEST_F(SampleWorlds, TheCatalogueListsTheCampaignsAndMaps) {
    CEditKLDoc doc;
    doc.ScanCatalogueIn((kProgram / "Maps").string().c_str());
    // The streamed part of a gtest assertion is evaluated only on failure, so front() is not
    // called on an empty list.
    EXPECT_TRUE(Lines().empty()) << Lines().front();
    ASSERT_EQ(doc.campaignCount, 3);
    // Campaigns are looked up by name, so their order in the catalogue does not matter. The
    // pointers refer into doc and hold only while it lives; the ASSERT_NE checks must come before
    // the mission counts are read through them.
    const CAMPAIGN_ENTRY* karvon = nullptr;
    const CAMPAIGN_ENTRY* rovivadi = nullptr;
    const CAMPAIGN_ENTRY* trials = nullptr;
    for (const CAMPAIGN_ENTRY& c : doc.campaigns) {
        if (c.name.view() == "Karvon Frontier") karvon = &c;
        if (c.name.view() == "Rovivadi Awakening") rovivadi = &c;
        if (c.name.view() == "Law Trials") trials = &c;
    }
    ASSERT_NE(karvon, nullptr);
    ASSERT_NE(rovivadi, nullptr);
    ASSERT_NE(trials, nullptr);
    EXPECT_EQ(karvon->missionCount, 3);
    EXPECT_EQ(rovivadi->missionCount, 1);
    EXPECT_EQ(trials->missionCount, 4);
    ASSERT_EQ(doc.mapCount, 5);
    // The checks on a map sit inside its name test and would be skipped silently if the map were
    // absent. The flags, checked after the loop, turn an absent map into a failure.
    bool duel = false, four = false, bench = false, bench4 = false, battle = false;
    for (const MAP_ENTRY& m : doc.maps) {
        if (m.name.view() == "Duel") {
            duel = true;
            EXPECT_EQ(m.rows, 64);
            EXPECT_EQ(m.columns, 64);
            EXPECT_EQ(m.playerCount, 2);
        }
        if (m.name.view() == "Bench256") {
            bench = true;
            EXPECT_EQ(m.rows, 256);
            EXPECT_EQ(m.columns, 256);
            EXPECT_EQ(m.playerCount, 2);
            EXPECT_NE(m.players[0].alliance, m.players[1].alliance);
        }
        if (m.name.view() == "Bench256x4") {
            bench4 = true;
            EXPECT_EQ(m.rows, 256);
            EXPECT_EQ(m.playerCount, 4);
            // Three comparisons fix the sides as 0 and 1 against 2 and 3: each pair is equal
            // inside, and one member of each differs.
            EXPECT_EQ(m.players[0].alliance, m.players[1].alliance);
            EXPECT_EQ(m.players[2].alliance, m.players[3].alliance);
            EXPECT_NE(m.players[0].alliance, m.players[2].alliance);
        }
        if (m.name.view() == "Battle") {
            battle = true;
            EXPECT_EQ(m.rows, 128);
            EXPECT_EQ(m.columns, 128);
            EXPECT_EQ(m.playerCount, 2);
            EXPECT_NE(m.players[0].alliance, m.players[1].alliance);
        }
        if (m.name.view() == "Four Corners") {
            four = true;
            EXPECT_EQ(m.playerCount, 4);
            EXPECT_EQ(m.players[0].alliance, m.players[1].alliance);
            EXPECT_NE(m.players[2].alliance, m.players[0].alliance);
        }
    }
    EXPECT_TRUE(duel);
    EXPECT_TRUE(battle);
    EXPECT_TRUE(four);
    EXPECT_TRUE(bench);
    EXPECT_TRUE(bench4);
}

// Walks five campaign files and, at each world node, reads that world's map, resolves its object
// types, caches it and unloads it. The error list is examined once at the end, so a line from one
// of the worlds fails the whole test.
TEST_F(SampleWorlds, EveryWorldLoadsWithoutALine) {
    LoadSampleTypes();
    const int start_type = StartPointType(types_);
    ASSERT_GE(start_type, 0);
    // Drops whatever loading the types reported, so that the final check covers the worlds alone.
    Lines().clear();

    const char* const files[] = {"Duel/Duel.klc", "FourCorners/FourCorners.klc", "Campaign/Campaign.klc",
                                 "Bench256/Bench256.klc", "Bench256x4/Bench256x4.klc"};
    int worlds = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = kProgram / "Maps" / file;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(kl::ReadWholeFile(path, bytes));
        // Set for each file before its walk, since the callback reads the world maps while the
        // walk is running.
        CurrentMapFolder = path.parent_path().string();
        CAMPAIGN_WALK walk;
        walk.fileName = file;
        // Called during WalkCampaignFile for the nodes it meets. It returns bool, so the checks
        // inside are EXPECT ones: an ASSERT needs a function returning void.
        walk.visit = [&](const CAMPAIGN_NODE& node, std::unique_ptr<CMW>&) {
            if (node.header.kind != kCampaignNodeWorld) return true;
            // The cast relies on the kind test just above; other nodes have already returned.
            World& world = static_cast<World&>(node.record);
            ++worlds;
            EXPECT_NE(world.mapId, 0);
            WORLD_MAP map;
            // The layer takes its size from the world record and must exist before ReadMapFile
            // fills it.
            CreateWorldMapLayer(map, world.rows, world.columns);
            EXPECT_TRUE(ReadMapFile(GetWorldMapPath(world, false), map)) << world.name.c_str();
            int units = 0, start_points = 0;
            for (int i = 0; i < map.objects.count; ++i) {
                const MAP_OBJECT& r = map.objects.records[i];
                const int type = FindObjectType(types_, r.typeName.view());
                EXPECT_GE(type, 0) << r.typeName.c_str();
                // start_type was asserted to be non-negative, so an unresolved type of -1 cannot
                // pass for a start point. What the other branch counts as units is any other
                // object with an owner below kNeutralOwner, buildings included.
                if (type == start_type) ++start_points;
                else if (r.owner < kNeutralOwner) ++units;
            }
            EXPECT_GT(units + start_points, 0) << world.name.c_str();
            EXPECT_EQ(CacheWorldMap(map), 0);
            UnloadWorldMap(map);
            return true;
        };
        kl::ByteReader in(bytes.data(), bytes.size());
        // Only an ending at the end byte passes; a walk that ends for another reason fails even if
        // its worlds so far were good.
        EXPECT_EQ(WalkCampaignFile(in, walk).end, CampaignWalkEnd::kEndByte);
    }
    // The exact number keeps the test from passing when a walk meets no worlds.
    EXPECT_EQ(worlds, 8);
    EXPECT_TRUE(Lines().empty()) << Lines().front();
}

// Objects of a generated world by type name and owner.
using ObjectCounts = std::map<std::pair<std::string, int>, int>;

// Reads a world file directly, without its campaign, so the caller must supply the map size that a
// world record would otherwise give. A failed read is recorded as a failure, but the function
// still returns its counts.
ObjectCounts CountWorldObjects(const char* file, int rows, int columns) {
    ObjectCounts counts;
    WORLD_MAP map;
    CreateWorldMapLayer(map, rows, columns);
    CurrentMapFolder = (kProgram / "Maps" / file).parent_path().string();
    EXPECT_TRUE(ReadMapFile((kProgram / "Maps" / file).string(), map)) << file;
    for (int i = 0; i < map.objects.count; ++i) {
        const MAP_OBJECT& r = map.objects.records[i];
        // The name is copied into a std::string, so the counts remain valid after the map is
        // unloaded. A new key starts at zero.
        ++counts[{std::string(r.typeName.view()), r.owner}];
    }
    UnloadWorldMap(map);
    return counts;
}

// "Bench256": each of the two hostile players has a main building, a barracks and 500 units, and
// the landscape holds the large map's trees.
TEST_F(SampleWorlds, TheBenchmarkMapHoldsTwoCrowdedBases) {
    LoadSampleTypes();
    Lines().clear();
    const ObjectCounts counts = CountWorldObjects("Bench256/Bench256256.klm", 256, 256);
    EXPECT_TRUE(Lines().empty()) << Lines().front();
    struct BASE {
        int owner;
        const char *store, *barracks, *worker, *melee, *ranged;
    };
    // The counts are keyed by the names as the world file holds them, so the expected names need
    // the _cp conversion to match.
    const BASE bases[] = {{0, "Цитадель"_cp, "Казарма"_cp, "Работник"_cp, "Мечник"_cp, "Лучник"_cp},
                          {1, "Святилище"_cp, "Логово"_cp, "Собиратель"_cp, "Страж"_cp, "Пращник"_cp}};
    int total = 0;
    for (const auto& [key, n] : counts) total += n;
    // Each base accounts for 1 + 1 + 100 + 400 = 502 objects. Together with the checks by name
    // below, the total of 1004 leaves no room for other objects, neutral ones included.
    EXPECT_EQ(total, 2 * 502);
    for (const BASE& b : bases) {
        SCOPED_TRACE(b.owner);
        // Uses find because counts is const and has no operator[]; a missing name gives 0.
        auto at = [&](const char* name) {
            const auto it = counts.find({name, b.owner});
            return it == counts.end() ? 0 : it->second;
        };
        EXPECT_EQ(at(b.store), 1);
        EXPECT_EQ(at(b.barracks), 1);
        EXPECT_EQ(at(b.worker), 100);
        // Only the sum of the two fighter types is fixed, not how it is split.
        EXPECT_EQ(at(b.melee) + at(b.ranged), 400);
    }
    // The landscape is generated anew in memory; these counts do not come from the world file read
    // above.
    const GENERATED_LANDSCAPE land = GenerateLargeLandscape();
    int trees = 0, stones = 0, minerals = 0;
    for (const LANDSCAPE_RECORD& r : land.records) {
        // Records without an object are dropped before the range tests. The chain then relies on
        // ascending limits, so the first limit above a code decides its kind; codes from
        // kMountainCode up are not counted.
        if (r.object_code == kNoFamily) continue;
        if (r.object_code < kStoneCode) ++trees;
        else if (r.object_code < kMineralCode) ++stones;
        else if (r.object_code < kMountainCode) ++minerals;
    }
    EXPECT_EQ(trees, kLargeLandscapeTrees);
    EXPECT_GT(stones, 0);
    EXPECT_GT(minerals, 0);
}

// "Bench256x4": two allied pairs, each player with a store, a house, a barracks, a tower and
// 296 units, 60 of them workers (the world holds its 1200 objects).
TEST_F(SampleWorlds, TheFourPlayerBenchmarkMapHoldsFourFullBases) {
    LoadSampleTypes();
    Lines().clear();
    const ObjectCounts counts = CountWorldObjects("Bench256x4/Bench256x4257.klm", 256, 256);
    EXPECT_TRUE(Lines().empty()) << Lines().front();
    struct BASE {
        const char *store, *house, *barracks, *tower, *worker, *melee, *ranged;
    };
    const BASE karvon{"Цитадель"_cp, "Жилище"_cp, "Казарма"_cp, "Сторожевая башня"_cp, "Работник"_cp, "Мечник"_cp,
                      "Лучник"_cp};
    const BASE rovivadi{"Святилище"_cp, "Хижина"_cp, "Логово"_cp, "Дозорный шпиль"_cp, "Собиратель"_cp, "Страж"_cp,
                        "Пращник"_cp};
    int total = 0;
    for (const auto& [key, n] : counts) total += n;
    // Each player has 4 buildings, 60 workers and 236 fighters, 300 in all, and four players make
    // 1200.
    EXPECT_EQ(total, 1200);
    for (int owner = 0; owner < 4; ++owner) {
        SCOPED_TRACE(owner);
        // Owners 0 and 2 get the first set of names, 1 and 3 the second, so each allied pair (0
        // with 1, 2 with 3) mixes the two.
        const BASE& b = owner % 2 == 0 ? karvon : rovivadi;
        auto at = [&](const char* name) {
            const auto it = counts.find({name, owner});
            return it == counts.end() ? 0 : it->second;
        };
        for (const char* building : {b.store, b.house, b.barracks, b.tower}) EXPECT_EQ(at(building), 1);
        EXPECT_EQ(at(b.worker), 60);
        EXPECT_EQ(at(b.melee) + at(b.ranged), 236);
    }
}

// "Duel": the west's base has a tower beside its store and workers.
TEST_F(SampleWorlds, TheDuelWestHasATower) {
    LoadSampleTypes();
    const ObjectCounts counts = CountWorldObjects("Duel/Duel101.klm", 64, 64);
    // count on a map gives 1 for a key that exists, so these lines prove presence and not the
    // number of such buildings.
    EXPECT_EQ(counts.count({"Сторожевая башня"_cp.text, 0}), 1u);
    EXPECT_EQ(counts.count({"Цитадель"_cp.text, 0}), 1u);
    EXPECT_EQ(counts.count({"Святилище"_cp.text, 1}), 1u);
}

// The maps step writes the same files with the same bytes on every run.
TEST(MapGeneration, WritesTheSameBytesEveryRun) {
    // Both runs share one process but write to separate folders, so state carried over from the
    // first run would also show up as a difference.
    kl::TestFolder first("maps_first"), second("maps_second");
    ASSERT_TRUE(GenerateMaps({first.Path(), KL_SOURCE_DIR}));
    ASSERT_TRUE(GenerateMaps({second.Path(), KL_SOURCE_DIR}));
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(first.Path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // The path relative to the first folder finds the counterpart in the second; a missing
        // counterpart stops the test, while differing bytes are reported and the loop goes on.
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), first.Path());
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(kl::ReadWholeFile(entry.path(), a));
        ASSERT_TRUE(kl::ReadWholeFile(std::filesystem::path(second.Path()) / relative, b)) << relative;
        EXPECT_EQ(a, b) << relative;
    }
    // Without this count an empty first folder would pass, as the loop would compare nothing.
    EXPECT_EQ(files, 20);  // seven campaign files and thirteen world files
}

}  // namespace
