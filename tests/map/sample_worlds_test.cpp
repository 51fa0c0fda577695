// The generated maps and campaigns: the catalogue lists them, and every world of every campaign
// file loads over the generated sprites and object types without a line in "error.log".
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_file.h"
#include "data/catalogue.h"
#include "data/object_type_link.h"
#include "data/object_type_reader.h"
#include "data/sound_samples.h"
#include "data/sprite_binding.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/sprite/sprite_manager.h"
#include "map/world_file.h"

namespace {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

const std::filesystem::path kProgram(KL_PROGRAM_DIR);

class SampleWorlds : public ::testing::Test {
protected:
    void SetUp() override {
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
        manager_.reset();
        kl::SetErrorLineSink(saved_sink_);
    }

    std::unique_ptr<SpriteManager> manager_;
    OBJECT_TYPE_LIST types_;
    OBJECT_TYPE_LINKS links_;

private:
    kl::ErrorLineSink saved_sink_ = nullptr;
};

TEST_F(SampleWorlds, TheCatalogueListsTheCampaignsAndMaps) {
    CEditKLDoc doc;
    doc.ScanCatalogueIn((kProgram / "Maps").string().c_str());
    EXPECT_TRUE(Lines().empty()) << Lines().front();
    ASSERT_EQ(doc.campaignCount, 2);
    const CAMPAIGN_ENTRY* karvon = nullptr;
    const CAMPAIGN_ENTRY* rovivadi = nullptr;
    for (const CAMPAIGN_ENTRY& c : doc.campaigns) {
        if (c.name.view() == "Karvon Frontier") karvon = &c;
        if (c.name.view() == "Rovivadi Awakening") rovivadi = &c;
    }
    ASSERT_NE(karvon, nullptr);
    ASSERT_NE(rovivadi, nullptr);
    EXPECT_EQ(karvon->missionCount, 3);
    EXPECT_EQ(rovivadi->missionCount, 1);
    ASSERT_EQ(doc.mapCount, 2);
    bool duel = false, four = false;
    for (const MAP_ENTRY& m : doc.maps) {
        if (m.name.view() == "Duel") {
            duel = true;
            EXPECT_EQ(m.rows, 64);
            EXPECT_EQ(m.columns, 64);
            EXPECT_EQ(m.playerCount, 2);
        }
        if (m.name.view() == "Four Corners") {
            four = true;
            EXPECT_EQ(m.playerCount, 4);
            EXPECT_EQ(m.players[0].alliance, m.players[1].alliance);
            EXPECT_NE(m.players[2].alliance, m.players[0].alliance);
        }
    }
    EXPECT_TRUE(duel);
    EXPECT_TRUE(four);
}

TEST_F(SampleWorlds, EveryWorldLoadsWithoutALine) {
    const std::filesystem::path objects = kProgram / "Object";
    ASSERT_TRUE(std::filesystem::exists(objects / "karvon.que")) << objects;
    manager_ = std::make_unique<SpriteManager>();
    manager_->SetArchiveFolder(objects.string());
    ASSERT_GT(manager_->AllocateSpriteTables(), 0);
    manager_->LoadSpriteArchives();
    BindGameSprites();
    SoundManager silent;
    LoadGameObjectTypes(types_, links_, objects.string().c_str(), QUE_LOAD_OPTIONS(), silent);
    GetWorldFileSetup().types = &types_;
    const int start_type = StartPointType(types_);
    ASSERT_GE(start_type, 0);
    Lines().clear();

    const char* const files[] = {"Duel/Duel.klc", "FourCorners/FourCorners.klc", "Campaign/Campaign.klc"};
    int worlds = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::filesystem::path path = kProgram / "Maps" / file;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(kl::ReadWholeFile(path, bytes));
        CurrentMapFolder = path.parent_path().string();
        CAMPAIGN_WALK walk;
        walk.fileName = file;
        walk.visit = [&](const CAMPAIGN_NODE& node, std::unique_ptr<CMW>&) {
            if (node.header.kind != kCampaignNodeWorld) return true;
            World& world = static_cast<World&>(node.record);
            ++worlds;
            EXPECT_NE(world.mapId, 0);
            WORLD_MAP map;
            CreateWorldMapLayer(map, world.rows, world.columns);
            EXPECT_TRUE(ReadMapFile(GetWorldMapPath(world, false), map)) << world.name.c_str();
            int units = 0, start_points = 0;
            for (int i = 0; i < map.objects.count; ++i) {
                const MAP_OBJECT& r = map.objects.records[i];
                const int type = FindObjectType(types_, r.typeName.view());
                EXPECT_GE(type, 0) << r.typeName.c_str();
                if (type == start_type) ++start_points;
                else if (r.owner < kNeutralOwner) ++units;
            }
            EXPECT_GT(units + start_points, 0) << world.name.c_str();
            EXPECT_EQ(CacheWorldMap(map), 0);
            UnloadWorldMap(map);
            return true;
        };
        kl::ByteReader in(bytes.data(), bytes.size());
        EXPECT_EQ(WalkCampaignFile(in, walk).end, CampaignWalkEnd::kEndByte);
    }
    EXPECT_EQ(worlds, 6);
    EXPECT_TRUE(Lines().empty()) << Lines().front();
}

}  // namespace
