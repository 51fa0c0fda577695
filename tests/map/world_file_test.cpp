/*
 * Checks how a map is stored and brought to life: object records and landscape go to bytes and
 * back, files get their names and ids, and loaded maps take slots in a small cache. Caching a map
 * also places its records through the creation hooks; a fake simulation behind them keeps a
 * transcript, and without it nothing is created. Trees are kept in the landscape and become
 * records again on reading, so the stored list leaves them out. Random state, texture families and
 * error sink are global, so the fixture saves and restores them.
 */
#include "map/world_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/sprite_binding.h"
#include "data/trigger.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/base/random.h"
#include "tests/harness/test_folder.h"

namespace {

// Static because the sink set in SetUp is a lambda without captures. Each entry is one reported
// line, and the tests count them.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

constexpr int kTreeSprite = 100;  // grass trees: 2 sprites, 1 x 1
constexpr int kTreeCode = 22;     // terrain 2 (grass), tree kind 2
constexpr int kGrassGround = 1000;

bool Lookup(int32_t sprite, LANDSCAPE_SPRITE& out) {
    if (sprite == kTreeSprite || sprite == kTreeSprite + 1) {
        out = {0x10, 1, 1, -1};
        return true;
    }
    return false;
}

// Types: 0 worker (unit), 1 soldier (unit), 2 store (building, 2 x 3), 3 tree (resource),
// 4 start point (the neutral side's main building).
enum : int32_t { kWorker = 0, kSoldier = 1, kStore = 2, kTree = 3, kStartPoint = 4, kTypeCount = 5 };

// The arrays follow the order of the enum, so a type added there needs its name and kind at the
// same place here. Kind 3 is a unit, 4 a building, 0 a resource.
OBJECT_TYPE_LIST MakeTypes() {
    OBJECT_TYPE_LIST list;
    list.types.resize(kTypeCount);
    const char* names[kTypeCount] = {"Worker", "Soldier", "Store", "Tree", "Start"};
    const uint8_t kinds[kTypeCount] = {3, 3, 4, 0, 4};
    for (int i = 0; i < kTypeCount; ++i) {
        list.types[i].name = names[i];
        list.types[i].kind = kinds[i];
    }
    list.types[kStore].footprintWidth = 2;
    list.types[kStore].footprintHeight = 3;
    list.types[kStore].selectPicture = 77;
    list.typeCount = kTypeCount;
    list.sides.resize(1);
    // Start has the same kind as Store; being the side's main building is what makes it a start
    // point, which placing and counting treat apart.
    list.sides[0].mainBuilding = kStartPoint;
    return list;
}

// Index and name are separate arguments, so a test can make them disagree. Unless changed, the
// facing 3 shows up in the transcript as "facing 3 0".
MAP_OBJECT Record(int32_t type, const char* type_name, int32_t row, int32_t column, int32_t owner) {
    MAP_OBJECT r;
    r.type = type;
    r.typeName = type_name;
    r.row = row;
    r.column = column;
    r.owner = owner;
    r.facing = 3;
    r.hitPoints = 40;
    r.maxHitPoints = 50;
    return r;
}

bool SameRecord(const MAP_OBJECT& a, const MAP_OBJECT& b) {
    return a.type == b.type && a.row == b.row && a.column == b.column && a.facing == b.facing &&
           a.owner == b.owner && a.mirrored == b.mirrored && a.hitPoints == b.hitPoints &&
           a.maxHitPoints == b.maxHitPoints && a.strength == b.strength && a.defence == b.defence &&
           a.teleportNumber == b.teleportNumber && a.teleportTarget == b.teleportTarget && a.hero == b.hero &&
           a.objectName == b.objectName && a.typeName == b.typeName;
}

// The live objects and creations a fake simulation records.
struct FakeSimulation {
    std::vector<LIVE_MAP_OBJECT> objects;
    std::vector<std::string> calls;
    std::vector<MAP_OBJECT> applied;
    std::vector<std::vector<int32_t>> startPoints;
};
FakeSimulation& Sim() {
    static FakeSimulation sim;
    return sim;
}

// Until a test calls this the creation hooks are in their reset state, which stands for a program
// without a simulation.
void InstallFakeSimulation() {
    MAP_OBJECT_CREATION& c = GetMapObjectCreation();
    c.objectsExist = [] { return true; };
    c.objectCount = [] { return static_cast<int32_t>(Sim().objects.size()); };
    c.objectAt = [](int32_t i, LIVE_MAP_OBJECT& out) {
        out = Sim().objects[static_cast<size_t>(i)];
        return true;
    };
    c.setCreationFacing = [](int32_t facing, uint8_t mirrored) {
        Sim().calls.push_back("facing " + std::to_string(facing) + " " + std::to_string(mirrored));
    };
    // Both creation hooks end here. The new object goes to the back of the list, so lastCreated
    // finds it at size - 1. The line "finished 1 1,2 p0 m0" means type 1 on row 1, column 2, for
    // owner 0 on map 0.
    const auto make = [](const char* how, int32_t type, int32_t row, int32_t column, int32_t owner, int32_t map) {
        Sim().calls.push_back(std::string(how) + " " + std::to_string(type) + " " + std::to_string(row) + "," +
                              std::to_string(column) + " p" + std::to_string(owner) + " m" + std::to_string(map));
        LIVE_MAP_OBJECT o;
        o.alive = true;
        o.mapNumber = map;
        o.type = type;
        o.row = row;
        o.column = column;
        o.owner = owner;
        Sim().objects.push_back(o);
        return true;
    };
    c.createFinished = [make](int32_t type, int32_t row, int32_t column, int32_t owner, int32_t map) {
        return make("finished", type, row, column, owner, map);
    };
    // This hook takes row and column before the type, while createFinished takes the type first;
    // both are put into the order make expects.
    c.create = [make](int32_t row, int32_t column, int32_t type, int32_t owner, int32_t map) {
        return make("object", type, row, column, owner, map);
    };
    c.lastCreated = [] { return static_cast<int32_t>(Sim().objects.size()) - 1; };
    c.applyRecord = [](int32_t, const MAP_OBJECT& r, bool) { Sim().applied.push_back(r); };
    c.setName = [](int32_t object, const String& name) { Sim().objects[static_cast<size_t>(object)].name = name; };
    c.clearStartPoints = [] { Sim().startPoints.clear(); };
    c.addStartPoint = [](int32_t row, int32_t column, int32_t owner) { Sim().startPoints.push_back({row, column, owner}); };
}

class WorldFile : public ::testing::Test {
protected:
    // Globals are saved before they are changed. The fixed random state makes the drawn ids the
    // same in each run, and the draw sum starts at 0 so that a test can read the draws from it.
    void SetUp() override {
        saved_state_ = RANDOM_STATE;
        saved_sum_ = RANDOM_DRAW_SUM;
        RANDOM_STATE = 4242u;
        RANDOM_DRAW_SUM = 0;
        saved_sink_ = kl::GetErrorLineSink();
        Lines().clear();
        kl::SetErrorLineSink([](const char* line) { Lines().emplace_back(line); });
        saved_trees_ = TreeFamilies[2];
        saved_ground_ = GroundTextureFamilies[2];
        // Family 2, kind 2 is what kTreeCode 22 refers to, so a stamped tree finds its two sprites
        // here.
        TreeFamilies[2].kinds[2] = {kTreeSprite, 2};
        GroundTextureFamilies[2].groups[0] = {kGrassGround, 4};
        ResetWorldFileSetup();
        ResetMapObjectCreation();
        ClearMapCache();
        Sim() = FakeSimulation();
        WORLD_FILE_SETUP& s = GetWorldFileSetup();
        s.types = &types_;
        s.landscape.sprites = Lookup;
        s.landscape.game = true;
        s.spriteType = [](int32_t sprite) { return sprite == kTreeSprite || sprite == kTreeSprite + 1 ? kTree : -1; };
        CurrentMapFolder.clear();
        SourceMapPath.clear();
    }
    void TearDown() override {
        // The slots point at layers that the tests own, so they must not be carried into the next
        // test.
        ClearMapCache();
        ResetWorldFileSetup();
        ResetMapObjectCreation();
        ResetWorldMapSeam();
        TreeFamilies[2] = saved_trees_;
        GroundTextureFamilies[2] = saved_ground_;
        CurrentMapFolder.clear();
        SourceMapPath.clear();
        RANDOM_STATE = saved_state_;
        RANDOM_DRAW_SUM = saved_sum_;
        kl::SetErrorLineSink(saved_sink_);
    }

    // A rows x columns grass map with trees at the cells given.
    static std::unique_ptr<MapGrid> GrassMap(int32_t rows, int32_t columns,
                                             const std::vector<std::pair<int, int>>& trees = {}) {
        LANDSCAPE_RECORD grass;
        grass.flags = kCellWalkable;
        grass.cell_class = 2 << kTerrainShift;
        std::vector<LANDSCAPE_RECORD> records(size_t(rows) * columns, grass);
        for (const auto& [r, c] : trees) {
            LANDSCAPE_RECORD& t = records[size_t(r) * columns + c];
            t.object_code = kTreeCode;
            // Alternates like a chessboard: (2, 10) gives 0 and (2, 11) gives 1, so a group of
            // trees uses both variants.
            t.object_variant = static_cast<uint8_t>((r + c) % 2);
            t.footprint_rows = t.footprint_columns = 1;
        }
        auto map = std::make_unique<MapGrid>(rows, columns, MAP_VIEW_SETUP{});
        StampLandscape(*map, records, GetWorldFileSetup().landscape);
        return map;
    }

    static std::unique_ptr<WORLD_MAP> MakeWorldMap(int32_t rows = 24, int32_t columns = 24) {
        auto map = std::make_unique<WORLD_MAP>();
        map->layer = GrassMap(rows, columns);
        return map;
    }

    // The count in the header is independent of the records that follow, so a test can write a
    // list that is wrong about its own length.
    static std::vector<uint8_t> ObjectListBytes(int32_t count, const std::vector<MAP_OBJECT>& records) {
        kl::ByteWriter out;
        out.I32(0);
        out.I32(count);
        for (const MAP_OBJECT& r : records) WriteMapObject(out, r);
        return out.bytes();
    }

    OBJECT_TYPE_LIST types_ = MakeTypes();

private:
    uint32_t saved_state_ = 0;
    uint32_t saved_sum_ = 0;
    kl::ErrorLineSink saved_sink_ = nullptr;
    TREE_FAMILY saved_trees_;
    GROUND_TEXTURE_FAMILY saved_ground_;
};

TEST_F(WorldFile, RecordRoundTripsInFieldOrder) {
    MAP_OBJECT r = Record(7, "Knight", 11, 12, 5);
    r.facing = kDrawnFacing;
    r.mirrored = 1;
    r.strength = 3;
    r.defence = 4;
    r.teleportNumber = 200;
    r.teleportTarget = 201;
    r.hero = 1;
    r.objectName = "Arthur";
    kl::ByteWriter out;
    ASSERT_TRUE(WriteMapObject(out, r));
    // Each name is stored as a 2-byte length and its characters. "Knight" and "Arthur" have 6
    // each, and the fixed part accounts for the rest.
    ASSERT_EQ(out.size(), kMinMapObjectBytes + 6 + 6);
    // Checks the layout on its own, since a writer and a reader that swapped the same two fields
    // would still pass the round trip below.
    kl::ByteReader peek(out.bytes().data(), out.size());
    EXPECT_EQ(peek.U16(), 6);
    peek.Skip(6);
    EXPECT_EQ(peek.I32(), 7);   // type index
    EXPECT_EQ(peek.I32(), 11);  // row
    EXPECT_EQ(peek.I32(), 12);  // column
    EXPECT_EQ(peek.I32(), -1);  // facing
    EXPECT_EQ(peek.I32(), 5);   // owner
    EXPECT_EQ(peek.U8(), 1);    // mirrored
    MAP_OBJECT back;
    kl::ByteReader in(out.bytes().data(), out.size());
    ASSERT_TRUE(ReadMapObject(in, back));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(SameRecord(back, r));
}

TEST_F(WorldFile, ThreeUnitsTwoBuildingsAndFortyTreesStoreFiveRecords) {
    std::vector<std::pair<int, int>> trees;
    // Eight trees to a row: tree 0 is at (2, 10) and tree 39 at (6, 17), as 39 / 8 is 4 and 39 % 8
    // is 7. This is also the order in which reading adds them.
    for (int i = 0; i < 40; ++i) trees.push_back({2 + i / 8, 10 + i % 8});
    WORLD_MAP map;
    map.layer = GrassMap(24, 24, trees);
    const std::vector<MAP_OBJECT> placed = {Record(kWorker, "Worker", 15, 1, 0), Record(kStore, "Store", 18, 3, 0),
                                            Record(kSoldier, "Soldier", 15, 2, 1), Record(kWorker, "Worker", 16, 4, 1),
                                            Record(kStore, "Store", 20, 20, 1)};
    for (const MAP_OBJECT& r : placed) ASSERT_TRUE(map.objects.Append(r));
    PlaceMapSpriteObjects(map.objects, *map.layer);  // the trees as records, as after a read
    ASSERT_EQ(map.objects.count, 45);

    kl::ByteWriter out;
    // The 40 tree records are left out because the landscape already holds the trees; stored as
    // well, they would come back twice.
    WriteMapFileBytes(map, out);
    const size_t body = 24 * 24 * kLandscapeRecordBytes;
    kl::ByteReader count(out.bytes().data() + body, out.size() - body);
    EXPECT_EQ(count.I32(), 0);
    EXPECT_EQ(count.I32(), 5);

    WORLD_MAP back;
    // The landscape records start at the first byte with no size in front of them, so the layer
    // has to exist with the right rows and columns before the read.
    back.layer = std::make_unique<MapGrid>(24, 24, MAP_VIEW_SETUP{});
    kl::ByteReader in(out.bytes().data(), out.size());
    ASSERT_TRUE(ReadMapFileBytes(in, back, "test"));
    EXPECT_TRUE(Lines().empty()) << Lines().front();
    ASSERT_EQ(back.objects.count, 45);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(SameRecord(back.objects.records[i], placed[i])) << i;
    for (int i = 0; i < 40; ++i) {
        const MAP_OBJECT& t = back.objects.records[5 + i];
        EXPECT_EQ(t.type, kTree);
        EXPECT_EQ(t.typeName, String("Tree"));
        EXPECT_EQ(t.row, trees[i].first);
        EXPECT_EQ(t.column, trees[i].second);
        EXPECT_EQ(t.owner, kNeutralOwner);
        EXPECT_EQ(t.facing, 0);
    }
    // Written again, the same bytes.
    kl::ByteWriter again;
    WriteMapFileBytes(back, again);
    EXPECT_EQ(again.bytes(), out.bytes());
}

TEST_F(WorldFile, FileRoundTripAndPaths) {
    kl::TestFolder folder("world_file");
    std::string base = folder.Path();
    // Begins without a trailing slash even if the harness adds one, so that the joining of folder
    // and name is really tried.
    if (base.back() == '/') base.pop_back();
    CurrentMapFolder = base;  // a separator is added
    GetWorldFileSetup().workFolder = [&base] { return base + "/"; };
    World world;
    world.name = "North";
    world.mapId = 12;
    // With true the name gets a ~ in front and the folder is the work folder; with false it is
    // CurrentMapFolder. Name and id run together, so North and 12 give North12.klm.
    EXPECT_EQ(GetWorldMapPath(world, true), base + "/~North12.klm");
    EXPECT_EQ(GetWorldMapPath(world, false), base + "/North12.klm");
    CurrentMapFolder = base + "/";  // none is doubled
    EXPECT_EQ(GetWorldMapPath(world, false), base + "/North12.klm");

    WORLD_MAP map;
    map.layer = GrassMap(16, 16, {{3, 3}});
    map.objects.Append(Record(kWorker, "Worker", 5, 6, 2));
    ASSERT_TRUE(WriteMapFile(GetWorldMapPath(world, false), map));
    WORLD_MAP back;
    CreateWorldMapLayer(back, 16, 16);
    ASSERT_TRUE(ReadMapFile(GetWorldMapPath(world, false), back));
    ASSERT_EQ(back.objects.count, 2);
    EXPECT_TRUE(SameRecord(back.objects.records[0], map.objects.records[0]));
    EXPECT_EQ(back.objects.records[1].type, kTree);
    EXPECT_TRUE(Lines().empty()) << Lines().front();

    // A missing file: a line, an empty list, false.
    world.mapId = 13;
    // back still holds the two records of the good read, so a count of 0 shows that a failed read
    // empties the list.
    EXPECT_FALSE(ReadMapFile(GetWorldMapPath(world, false), back));
    EXPECT_EQ(back.objects.count, 0);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(WorldFile, NamesThatCannotNameAFileAreRefused) {
    const char* const names[] = {"a/b", "a\\b", "..", "up..", "tab\tname", "\x7f"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Lines().clear();
        World world;
        world.name = name;
        world.mapId = 5;
        EXPECT_EQ(GetWorldMapPath(world, false), "");
        EXPECT_EQ(GetWorldMapPath(world, true), "");
        EXPECT_EQ(Lines().size(), 2u);
    }
    World cyrillic;
    cyrillic.name = "\xD1\xE5\xE2\xE5\xF0";  // CP1251 letters are fine
    cyrillic.mapId = 1;
    // The literal is in two pieces because a hex escape takes in the hex digits that follow, and
    // the 1 would become part of it. These bytes are negative where char is signed, yet they pass,
    // unlike the tab and 0x7F above.
    EXPECT_EQ(GetWorldMapPath(cyrillic, false), "\xD1\xE5\xE2\xE5\xF0" "1.klm");
    // A world without a name (a map added under a mission without one) is named by its id.
    Lines().clear();
    World unnamed;
    unnamed.mapId = 7;
    EXPECT_EQ(GetWorldMapPath(unnamed, false), "7.klm");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(WorldFile, DrawnIdsAreNeverNoneAndAvoidTakenOnes) {
    // Every id but 500 taken: the draws give up and the free one is found.
    const uint32_t sum = RANDOM_DRAW_SUM;
    EXPECT_EQ(DrawMapId([](int32_t id) { return id != 500; }), 500);
    EXPECT_NE(RANDOM_DRAW_SUM, sum) << "the draws count";
    // 0 stands for no id, and is the answer when each id is taken.
    EXPECT_EQ(DrawMapId([](int32_t) { return true; }), 0);
    for (int i = 0; i < 200; ++i) {
        const int32_t id = DrawMapId(nullptr);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, kMaxMapId);
    }
    // The editor's write steps over the ids of files of the same name.
    kl::TestFolder folder("world_file_taken");
    CurrentMapFolder = folder.Path();
    GetWorldFileSetup().editor = true;
    // Draws an id and puts the random state back. The write below then starts from the state that
    // gave this id, and meets a file that already has it.
    const uint32_t state = RANDOM_STATE;
    const int32_t first = DrawMapId(nullptr);
    RANDOM_STATE = state;
    const std::string taken = folder.Path() + "/East" + std::to_string(first) + ".klm";
    ASSERT_TRUE(kl::WriteFileReplacing(taken, "x", 1));
    World world;
    world.name = "East";
    world.rows = world.columns = 8;
    // No map is loaded for this world, so the write copies this file instead; a single byte is
    // enough for that.
    SourceMapPath = taken;
    ASSERT_TRUE(WriteWorldMap(world, false));
    EXPECT_NE(world.mapId, first);
    EXPECT_GE(world.mapId, 1);
}

TEST_F(WorldFile, OnlyTheEditorDrawsAMapId) {
    kl::TestFolder folder("world_file_id");
    CurrentMapFolder = folder.Path();
    GetWorldFileSetup().workFolder = [&folder] { return folder.Path(); };
    World world;
    world.name = "South";
    world.rows = world.columns = 8;
    world.map = new WORLD_MAP;
    world.map->layer = GrassMap(8, 8);

    // The game keeps id 0 and draws nothing.
    const uint32_t state = RANDOM_STATE;
    ASSERT_TRUE(WriteWorldMap(world, true));
    EXPECT_EQ(world.mapId, 0);
    EXPECT_EQ(RANDOM_STATE, state);
    EXPECT_EQ(RANDOM_DRAW_SUM, 0u);

    GetWorldFileSetup().editor = true;
    ASSERT_TRUE(WriteWorldMap(world, false));
    const int32_t id = world.mapId;
    EXPECT_GE(id, 0);
    EXPECT_LE(id, kMaxMapId);
    // The sum was 0 before the write, so being equal to the id means that no other value was added
    // by a draw.
    EXPECT_EQ(RANDOM_DRAW_SUM, static_cast<uint32_t>(id));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.Path()) / ("South" + std::to_string(id) + ".klm")));
    if (id != 0) {
        // A world that has an id keeps it, so writing again goes to the same file and leaves the
        // random state alone.
        const uint32_t after = RANDOM_STATE;
        ASSERT_TRUE(WriteWorldMap(world, false));
        EXPECT_EQ(world.mapId, id);
        EXPECT_EQ(RANDOM_STATE, after);
    }
    InstallWorldMapSeam();
    // Sets the pointer to null as well, so the world holds no freed map when it is destroyed at
    // the end of the test.
    GetWorldMapSeam().freeMap(world);
    EXPECT_EQ(world.map, nullptr);
}

TEST_F(WorldFile, CopyWithoutLoadClearsTheFirstByte) {
    kl::TestFolder folder("world_file_copy");
    const std::string source = folder.Path() + "/source.klm";
    const std::vector<uint8_t> bytes = {9, 1, 2, 3, 4};
    ASSERT_TRUE(kl::WriteFileReplacing(source, bytes.data(), bytes.size()));
    CurrentMapFolder = folder.Path();
    SourceMapPath = source;
    World world;
    world.name = "West";
    world.mapId = 3;
    // world.map is null, so the bytes come from SourceMapPath and not from memory. With the editor
    // flag off the first byte turns from 9 to 0 and the others stay as they are.
    ASSERT_TRUE(WriteWorldMap(world, false));
    std::vector<uint8_t> copied;
    ASSERT_TRUE(kl::ReadWholeFile(folder.Path() + "/West3.klm", copied));
    EXPECT_EQ(copied, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    // The editor's copy keeps every byte.
    ASSERT_TRUE(CopyWorldMapFile(source, folder.Path() + "/exact.klm", true));
    ASSERT_TRUE(kl::ReadWholeFile(folder.Path() + "/exact.klm", copied));
    EXPECT_EQ(copied, bytes);

    // Without a source, or with a missing or empty one: a line and false.
    const std::string empty = folder.Path() + "/empty.klm";
    ASSERT_TRUE(kl::WriteFileReplacing(empty, nullptr, 0));
    for (const std::string& from : {std::string(), folder.Path() + "/none.klm", empty}) {
        Lines().clear();
        SourceMapPath = from;
        EXPECT_FALSE(WriteWorldMap(world, false)) << from;
        EXPECT_EQ(Lines().size(), 1u) << from;
    }
}

TEST_F(WorldFile, BadObjectListsAreCutWithALine) {
    const MAP_OBJECT good = Record(kWorker, "Worker", 1, 1, 0);
    // count is what the header claims, stored how many records follow it, kept how many the list
    // should end up with, and whole the expected return value.
    struct CASE {
        const char* what;
        int32_t count;
        int32_t stored;
        int32_t kept;
        bool whole;
    };
    // The list is bounded by both the capacity and the data. A count of 0x7FFFFFFF with 2 records
    // behind it keeps 2; a count of -1 keeps none, although 2 follow.
    const CASE cases[] = {
        {"exact", 3, 3, 3, true},
        {"more than the capacity", kMapObjectCapacity + 1, kMapObjectCapacity + 1, kMapObjectCapacity, false},
        {"huge count", 0x7FFFFFFF, 2, 2, false},
        {"negative count", -1, 2, 0, false},
        {"cut short", 3, 2, 2, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Lines().clear();
        std::vector<uint8_t> bytes = ObjectListBytes(c.count, std::vector<MAP_OBJECT>(c.stored, good));
        MAP_OBJECT_LIST list;
        kl::ByteReader in(bytes.data(), bytes.size());
        EXPECT_EQ(ReadMapObjects(list, in, "test"), c.whole);
        EXPECT_EQ(list.count, c.kept);
        EXPECT_EQ(Lines().size(), c.whole ? 0u : 1u);
        EXPECT_LE(in.position(), bytes.size());
    }
    // Cut inside a record.
    std::vector<uint8_t> bytes = ObjectListBytes(2, {good, good});
    // Three bytes off the end damage the second record, which is then left out altogether while
    // the first stays.
    bytes.resize(bytes.size() - 3);
    MAP_OBJECT_LIST list;
    kl::ByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(ReadMapObjects(list, in, "test"));
    EXPECT_EQ(list.count, 1);
}

TEST_F(WorldFile, RecordsOutOfRangeAreSkippedAndDrawnFacingsKept) {
    struct CASE {
        int32_t row, column, owner, facing;
        bool kept;
    };
    // On 10 rows and 8 columns the valid rows are 0 to 9 and the columns 0 to 7; owners go from 0
    // to kNeutralOwner, facings from 0 to 7 or kDrawnFacing. The first two cases sit at the ends
    // of these ranges, the third has the drawn facing, and the other seven break one rule each.
    const CASE cases[] = {
        {0, 0, 0, 0, true},     {9, 7, kNeutralOwner, 7, true}, {3, 3, 2, kDrawnFacing, true},
        {3, 3, 9, 0, false},    {3, 3, -1, 0, false},           {-1, 3, 0, 0, false},
        {10, 3, 0, 0, false},   {3, 8, 0, 0, false},            {3, 3, 0, 8, false},
        {3, 3, 0, -2, false},
    };
    MAP_OBJECT_LIST list;
    int expected = 0;
    for (const CASE& c : cases) {
        MAP_OBJECT r = Record(kWorker, "Worker", c.row, c.column, c.owner);
        r.facing = c.facing;
        list.Append(r);
        expected += c.kept;
    }
    EXPECT_EQ(DropBadMapObjects(list, 10, 8, "test"), static_cast<int32_t>(std::size(cases)) - expected);
    ASSERT_EQ(list.count, expected);
    // Seven records are dropped, but together they make one line. The three that stay close up in
    // their old order.
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(list.records[2].facing, kDrawnFacing);
    EXPECT_EQ(list.records[1].owner, kNeutralOwner);
}

TEST_F(WorldFile, ANinthMapEvictsSlotZeroUnlessItsObjectsLive) {
    std::vector<std::unique_ptr<WORLD_MAP>> maps;
    for (int i = 0; i < kMaxLoadedMaps; ++i) {
        maps.push_back(MakeWorldMap(8, 8));
        EXPECT_EQ(CacheWorldMap(*maps.back()), i);
    }
    EXPECT_EQ(LoadedMapCount, kMaxLoadedMaps);
    EXPECT_EQ(CacheWorldMap(*maps[3]), 3);  // cached already: nothing changes

    maps.push_back(MakeWorldMap(8, 8));
    // Slot 0 gives way, the others move down by one and the new map takes the last slot. Slot i
    // then holds maps[i + 1], which the loop checks for layers and object lists alike.
    EXPECT_EQ(CacheWorldMap(*maps.back()), kMaxLoadedMaps - 1);
    EXPECT_EQ(LoadedMapCount, kMaxLoadedMaps);
    for (int i = 0; i < kMaxLoadedMaps; ++i) {
        EXPECT_EQ(LoadedMaps[i], maps[i + 1]->layer.get()) << i;
        EXPECT_EQ(CachedMapLists[i], &maps[i + 1]->objects) << i;
        // The number has to follow the slot, because live objects name their map by it.
        EXPECT_EQ(LoadedMaps[i]->map_number, i);
    }
    EXPECT_EQ(CurrentMapIndex, kMaxLoadedMaps - 1);
    EXPECT_EQ(FindCachedMap(maps[0]->layer.get()), -1);

    // With a live object on map 0 a tenth map is refused and nothing moves.
    InstallFakeSimulation();
    LIVE_MAP_OBJECT o;
    o.alive = true;
    // Slot 0 is the next to be evicted. An object alive there would be left without its map, so
    // the newcomer gets -1 instead.
    o.mapNumber = 0;
    Sim().objects.push_back(o);
    maps.push_back(MakeWorldMap(8, 8));
    Lines().clear();
    EXPECT_EQ(CacheWorldMap(*maps.back()), -1);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(LoadedMaps[0], maps[1]->layer.get());
    EXPECT_EQ(LoadedMapCount, kMaxLoadedMaps);

    // Unloading a cached map takes it out of the cache; the later slots move down.
    UnloadWorldMap(*maps[4]);
    EXPECT_EQ(LoadedMapCount, kMaxLoadedMaps - 1);
    EXPECT_EQ(LoadedMaps[3], maps[5]->layer.get());
    EXPECT_EQ(LoadedMaps[3]->map_number, 3);
    EXPECT_EQ(LoadedMaps[kMaxLoadedMaps - 1], nullptr);
    EXPECT_EQ(CurrentMapIndex, kMaxLoadedMaps - 2);
}

// Having nowhere to create objects is not an error: the map still gets its slot, its records stay
// and no line is reported.
TEST_F(WorldFile, PlacingWithoutASimulationCreatesNothingQuietly) {
    WORLD_MAP map;
    map.layer = GrassMap(8, 8);
    map.objects.Append(Record(kWorker, "Worker", 1, 1, 0));
    map.objects.Append(Record(kStore, "Store", 2, 2, 1));
    EXPECT_EQ(CacheWorldMap(map), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(map.layer->Cell(2, 2).Terrain(), 2);  // no building, no owner in the class byte
    // Written while cached, the records stay: no live objects replace them.
    kl::ByteWriter out;
    WriteMapFileBytes(map, out);
    EXPECT_EQ(map.objects.count, 2);
}

TEST_F(WorldFile, PlacingFindsTypesByNameAndKeepsStartPoints) {
    InstallFakeSimulation();
    Mission mission;
    GetWorldFileSetup().mission = &mission;
    WORLD_MAP map;
    map.layer = GrassMap(8, 8);
    // The type name decides, and the index in the record is corrected from it: kTree becomes
    // kSoldier. A map therefore keeps its objects when the order of the types changes.
    MAP_OBJECT moved = Record(kTree, "Soldier", 1, 1, 0);  // the index names another type
    moved.facing = kDrawnFacing;
    moved.mirrored = 1;
    MAP_OBJECT gone = Record(99, "Soldier", 1, 2, 0);  // an index out of range
    // The index says worker but the name makes it type 2. From (6, 6) on an 8 x 8 map its 2 x 3
    // cells reach index 8 in one direction, which leaves four of them on the map.
    MAP_OBJECT store = Record(kWorker, "Store", 6, 6, 3);  // its footprint leaves the map
    store.objectName = "Keep";
    map.objects.Append(moved);
    map.objects.Append(gone);
    map.objects.Append(Record(kWorker, "Nothing", 1, 3, 0));  // no such type: skipped
    map.objects.Append(Record(kWorker, "Start", 4, 4, 2));    // a start point
    map.objects.Append(store);
    map.objects.Append(Record(kTree, "Tree", 0, 7, kNeutralOwner));
    EXPECT_EQ(CacheWorldMap(map), 0);

    // Three lines for each object: facing and mirroring are set, the object is created, and the
    // facing goes back to "-1 0" so that the next creation does not inherit it. Units and
    // buildings go through createFinished, the tree through create. The unknown type and the start
    // point leave no trace here.
    const std::vector<std::string> calls = {"facing -1 1", "finished 1 1,1 p0 m0", "facing -1 0",
                                            "facing 3 0",  "finished 1 1,2 p0 m0", "facing -1 0",
                                            "facing 3 0",  "finished 2 6,6 p3 m0", "facing -1 0",
                                            "facing 3 0",  "object 3 0,7 p8 m0",   "facing -1 0"};
    EXPECT_EQ(Sim().calls, calls);
    EXPECT_EQ(map.objects.records[0].type, kSoldier);
    EXPECT_EQ(map.objects.records[1].type, kSoldier);
    ASSERT_EQ(Sim().startPoints.size(), 1u);
    // A start point is passed on as row, column and owner, and no object is made of it.
    EXPECT_EQ(Sim().startPoints[0], (std::vector<int32_t>{4, 4, 2}));
    EXPECT_EQ(Sim().applied.size(), 4u);
    // The named store has its trigger and its name; its footprint cells on the map carry owner 3.
    const int trigger = FindTriggerByName(mission, "Keep");
    EXPECT_GE(trigger, 0);
    EXPECT_EQ(Sim().objects[2].name, String("Keep"));
    for (int r = 6; r < 8; ++r)
        for (int c = 6; c < 8; ++c) {
            // For a building the terrain bits hold its owner: 3 has replaced the grass value 2 on
            // these four cells, while (5, 6) next to them still reads 2.
            EXPECT_EQ(map.layer->Cell(r, c).Terrain(), 3) << r << "," << c;
            EXPECT_EQ(map.layer->Cell(r, c).cell_class & kPlacementClassMask, 0);
        }
    EXPECT_EQ(map.layer->Cell(5, 6).Terrain(), 2);
    EXPECT_TRUE(Lines().empty()) << Lines().front();
}

TEST_F(WorldFile, CollectingLeavesOutRemovedHeldDeadAndOtherMaps) {
    InstallFakeSimulation();
    auto live = [](int32_t type, int32_t map, bool alive, bool removed, bool held) {
        LIVE_MAP_OBJECT o;
        o.type = type;
        o.mapNumber = map;
        o.alive = alive;
        o.removed = removed;
        o.heldByUndo = held;
        o.row = 2;
        o.column = 3;
        o.owner = 1;
        o.hitPoints = 9;
        o.name = "n";
        return o;
    };
    // Only the first and the last qualify for map 1. The four soldiers between them are removed,
    // held by undo, dead, and on map 0.
    Sim().objects = {live(kWorker, 1, true, false, false), live(kSoldier, 1, true, true, false),
                     live(kSoldier, 1, true, false, true), live(kSoldier, 1, false, false, false),
                     live(kSoldier, 0, true, false, false), live(kStore, 1, true, false, false)};
    MAP_OBJECT_LIST list;
    list.Append(Record(kTree, "Tree", 0, 0, 8));
    // A stray record and a reserved value are there beforehand, to show that collecting starts the
    // list over and does not append to it.
    list.reserved = 5;
    CollectMapObjects(list, 1);
    EXPECT_EQ(list.reserved, 0);
    ASSERT_EQ(list.count, 2);
    // The live objects were given only a type index, so the name must have come from the type
    // list. Placing finds types by that name later.
    EXPECT_EQ(list.records[0].typeName, String("Worker"));
    EXPECT_EQ(list.records[0].hitPoints, 9);
    EXPECT_EQ(list.records[0].objectName, String("n"));
    EXPECT_EQ(list.records[1].typeName, String("Store"));
}

TEST_F(WorldFile, CountsSplitStartPointsFromObjects) {
    World world;
    // A leftover count for an owner who has no records in the list; counting has to bring it back
    // to 0.
    world.objects[5] = 9;
    MAP_OBJECT_LIST list;
    list.Append(Record(kStartPoint, "Start", 1, 1, 0));
    list.Append(Record(kStartPoint, "Start", 1, 2, 0));
    list.Append(Record(kWorker, "Worker", 1, 3, 0));
    list.Append(Record(kStore, "Soldier", 1, 4, 7));  // found by name
    list.Append(Record(kTree, "Tree", 1, 5, kNeutralOwner));
    list.Append(Record(kWorker, "Nothing", 1, 6, 1));
    CountMapObjects(list, world);
    EXPECT_EQ(world.startPoints[0], 2);
    // Owner 0 has three records, two start points and a worker. They are counted apart, so this is
    // 1 and not 3.
    EXPECT_EQ(world.objects[0], 1);
    EXPECT_EQ(world.objects[7], 1);
    EXPECT_EQ(world.objects[1], 0);
    EXPECT_EQ(world.objects[5], 0);
}

TEST_F(WorldFile, TheSeamFreesAWorldsMap) {
    InstallWorldMapSeam();
    auto world = std::make_unique<World>();
    // release hands the map over to the world, which frees it through the seam, so the seam is
    // installed first.
    world->map = MakeWorldMap(8, 8).release();
    EXPECT_EQ(CacheWorldMap(*world->map), 0);
    world.reset();  // frees the map through the seam and leaves the cache
    EXPECT_EQ(LoadedMapCount, 0);
    EXPECT_EQ(LoadedMaps[0], nullptr);
}

}  // namespace
