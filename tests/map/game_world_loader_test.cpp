/*
 * Writes world records into a byte buffer and their map files into a test folder, then reads the
 * records back through LoadGameWorld and checks the worlds and the list of loaded maps. The loader
 * works through global hooks, setup and cache, so the fixture resets these, installs the loader
 * and undoes it all after each test.
 */
#include "map/game_world_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/sprite_binding.h"
#include "engine/base/error_sink.h"
#include "map/map_grid.h"
#include "map/world_file.h"
#include "tests/harness/test_folder.h"

namespace {

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

constexpr int kGrassGround = 1000;

// Answers no for every sprite number, so the landscape is stamped without object sprites.
bool NoObjectSprites(int32_t, LANDSCAPE_SPRITE&) { return false; }

class GameWorldLoader : public ::testing::Test {
protected:
    void SetUp() override {
        Lines().clear();
        kl::SetErrorLineSink([](const char* line) { Lines().emplace_back(line); });
        ResetWorldFileSetup();
        ResetMapObjectCreation();
        ClearMapCache();
        InstallGameWorldLoader();
        // Terrain 2 is the one AddWorld gives every cell. Its texture family is global, so the old
        // value is kept for TearDown.
        saved_ground_ = GroundTextureFamilies[2];
        GroundTextureFamilies[2].groups[0] = {kGrassGround, 4};
        GetWorldFileSetup().landscape.sprites = NoObjectSprites;
        CurrentMapFolder = folder_.Path();
    }
    void TearDown() override {
        // The mission and its worlds go first, while the map cache and the loader setup are still
        // in place.
        mission_.reset();
        SetRunningMission(nullptr);
        GetGameWorldSeam().loadMap = nullptr;
        ResetWorldMapSeam();
        ClearMapCache();
        ResetWorldFileSetup();
        CurrentMapFolder.clear();
        GroundTextureFamilies[2] = saved_ground_;
        kl::SetErrorLineSink(nullptr);
    }

    // A world record of a 16 x 16 map, with its world file written unless `file` is false.
    void AddWorld(kl::ByteWriter& out, const char* name, int32_t map_id, bool file = true) {
        World w;
        w.name = name;
        w.rows = w.columns = 16;
        w.mapId = map_id;
        w.Write(out, false);
        if (!file) return;
        // Grass everywhere, as the stamp of a landscape body would leave it.
        WORLD_MAP map;
        LANDSCAPE_RECORD grass;
        grass.flags = kCellWalkable;
        grass.cell_class = 2 << kTerrainShift;
        map.layer = std::make_unique<MapGrid>(16, 16, MAP_VIEW_SETUP{});
        // 256 records cover the 16 x 16 cells, one for each.
        StampLandscape(*map.layer, std::vector<LANDSCAPE_RECORD>(256, grass), GetWorldFileSetup().landscape);
        ASSERT_TRUE(WriteMapFile(GetWorldMapPath(w, false), map));
    }

    kl::TestFolder folder_{"game_world_loader"};
    std::unique_ptr<GameMission> mission_ = std::make_unique<GameMission>();
    GROUND_TEXTURE_FAMILY saved_ground_;
};

TEST_F(GameWorldLoader, ThreeWorldsInFileOrderTheLastIsCurrent) {
    kl::ByteWriter out;
    AddWorld(out, "West", 11);
    AddWorld(out, "Middle", 12);
    AddWorld(out, "East", 13);
    // One reader serves all three calls: each takes one record and leaves the reader at the next.
    kl::ByteReader in(out.bytes().data(), out.bytes().size());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(LoadGameWorld(*mission_, in));
    for (const std::string& l : Lines()) ADD_FAILURE() << l;
    const char* names[] = {"West", "Middle", "East"};
    for (int i = 0; i < 3; ++i) {
        const GameWorld* w = mission_->WorldAt(i);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->name.view(), names[i]);
        ASSERT_NE(w->map, nullptr);
        EXPECT_EQ(LoadedMaps[i], w->map->layer.get());
    }
    EXPECT_EQ(LoadedMapCount, 3);
    EXPECT_EQ(CurrentMapIndex, 2);
}

// A world that gets no map still counts as loaded: the call returns true, so the records after it
// can be read. The lines are cleared for each world to show that each reports exactly one error.
TEST_F(GameWorldLoader, AMissingFileOrABadNameLeavesTheWorldWithoutAMap) {
    kl::ByteWriter out;
    AddWorld(out, "Lost", 5, false);
    AddWorld(out, "../Up", 6, false);
    kl::ByteReader in(out.bytes().data(), out.bytes().size());
    for (int i = 0; i < 2; ++i) {
        Lines().clear();
        EXPECT_TRUE(LoadGameWorld(*mission_, in));
        EXPECT_EQ(mission_->WorldAt(i)->map, nullptr);
        EXPECT_EQ(Lines().size(), 1u);
    }
    EXPECT_EQ(LoadedMapCount, 0);
}

}  // namespace
