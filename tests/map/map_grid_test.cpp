/*
 * Exercises the map grid from its size check to its saved form, with the global state it touches
 * swapped out for the length of a test. The fixture's hooks turn error lines, status messages and
 * minimap pings into entries of three static lists, so a test acts on a MapGrid and then reads
 * both the grid and those lists. Fill and Saved give a map repeatable content and a byte image,
 * which the save tests compare. LoadedMapCount is 0 when a test starts, so a test that needs a
 * current map enters its own pointers in LoadedMaps and sets the count; TearDown puts the old
 * table back.
 */
#include "map/map_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"

namespace {

// The hooks installed in SetUp capture nothing, so what they record goes into function-local
// statics like this one and not into the fixture. The lists outlive a test, which is why SetUp has
// to empty them.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}
std::vector<std::pair<int, int>>& Pings() {
    static std::vector<std::pair<int, int>> pings;
    return pings;
}

// Keeps the map table, the hooks and the error sink as they were.
class MapGridTest : public ::testing::Test {
protected:
    // Everything is saved before the first replacement, because TearDown writes these copies back
    // without conditions; a value saved after its change would leak the test's setting into later
    // tests.
    void SetUp() override {
        for (int i = 0; i < kMaxLoadedMaps; ++i) saved_maps_[i] = LoadedMaps[i];
        saved_count_ = LoadedMapCount;
        saved_current_ = CurrentMapIndex;
        saved_hooks_ = MapHooks;
        saved_generation_ = FogCacheGeneration;
        saved_sink_ = kl::GetErrorLineSink();
        Lines().clear();
        Messages().clear();
        Pings().clear();
        kl::SetErrorLineSink([](const char* line) { Lines().emplace_back(line); });
        // Resetting the whole struct first leaves any hook not set below at its default, so no
        // hook from outside the test can run during it.
        MapHooks = {};
        MapHooks.status_message = [](const char* text) { Messages().emplace_back(text); };
        // Packs a position into the object number: 305 gives row 305 / 100 = 3 and column 305 %
        // 100 = 5. The alert tests can then read the expected ping straight from the number they
        // record.
        MapHooks.object_centre = [](int32_t object, int32_t& row, int32_t& column) {
            row = object / 100;
            column = object % 100;
            return true;
        };
        MapHooks.ping_minimap = [](int32_t row, int32_t column) { Pings().emplace_back(row, column); };
        LoadedMapCount = 0;
        CurrentMapIndex = 0;
    }
    // The tests put pointers to local MapGrid objects into LoadedMaps. Those maps are gone when
    // the test body returns, so the table must get its old pointers back here.
    void TearDown() override {
        for (int i = 0; i < kMaxLoadedMaps; ++i) LoadedMaps[i] = saved_maps_[i];
        LoadedMapCount = saved_count_;
        CurrentMapIndex = saved_current_;
        MapHooks = saved_hooks_;
        FogCacheGeneration = saved_generation_;
        kl::SetErrorLineSink(saved_sink_);
    }

private:
    MapGrid* saved_maps_[kMaxLoadedMaps] = {};
    int32_t saved_count_ = 0;
    int32_t saved_current_ = 0;
    MAP_HOOKS saved_hooks_;
    uint16_t saved_generation_ = 0;
    kl::ErrorLineSink saved_sink_ = nullptr;
};

// The view tests subtract 10 and 20 as margins and half of 101 by 51 as the window. Both sizes are
// odd, so the halves 50 and 25 also pin down that the division drops the remainder.
constexpr MAP_VIEW_SETUP kSetup{10, 20, 101, 51, false};

TEST_F(MapGridTest, CellIsFourteenBytesInFieldOrder) {
    // The fourteen bytes all differ, so a swapped field or a wrong byte order shows up in the
    // comparison: 0x0102 must come out as 2, 1. Six 16-bit fields and two single bytes make 6 * 2
    // + 2 = 14.
    const MAP_CELL cell{0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 0x0D, 0x0E};
    kl::ByteWriter out;
    WriteMapCell(cell, out);
    static_assert(kMapCellBytes == 14);
    const std::vector<uint8_t> expected = {2, 1, 4, 3, 6, 5, 8, 7, 0x0A, 9, 0x0C, 0x0B, 0x0D, 0x0E};
    EXPECT_EQ(out.bytes(), expected);
    kl::ByteReader in(out.bytes().data(), out.size());
    MAP_CELL back;
    ReadMapCell(back, in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(back, cell);
}

TEST_F(MapGridTest, ViewStateMaskLeavesTheSimulationsPart) {
    // The values are chosen so that the mask has something to remove: 0x8123 loses its top bit and
    // becomes 0x0123, and 0xFF loses bits 0, 6 and 7 and becomes 0x3E. 0x4005 and 0x45 must come
    // through unchanged.
    const MAP_CELL cell{7, 8, 9, 10, 0x8123, 0x4005, 0xFF, 0x45};
    const MAP_CELL masked = MaskViewState(cell);
    EXPECT_EQ(masked, (MAP_CELL{kNoSprite, 8, 9, 10, 0x0123, 0x4005, 0x3E, 0x45}));
    // Cells that differ only in what the view owns mask alike.
    MAP_CELL seen_other = cell;
    seen_other.seen_sprite = 99;
    seen_other.flags &= ~(kCellUnseen | kCellObjectQueued);
    seen_other.ground &= kGroundSpriteMask;
    EXPECT_EQ(MaskViewState(seen_other), masked);
}

TEST_F(MapGridTest, NewMapHasClosedFogAndEmptyCells) {
    // Runs for a closed and an open map, since the two differ in fog and visibility alone; cells,
    // detection, route areas and alert counters start the same in both.
    for (bool open : {false, true}) {
        MAP_VIEW_SETUP setup = kSetup;
        setup.open_map = open;
        MapGrid map(6, 4, setup);
        EXPECT_EQ(map.half_rows(), 3);
        EXPECT_EQ(map.half_cols(), 2);
        // The range goes one half cell beyond the map on each side. That border belongs to the fog
        // grid and must stay 0 even on an open map, where the half cells inside start at 2.
        for (int r = -1; r <= map.half_rows(); ++r)
            for (int c = -1; c <= map.half_cols(); ++c)
                EXPECT_EQ(map.Fog(r, c), map.InHalfMap(r, c) && open ? 2 : 0) << r << "," << c;
        for (int p = 0; p < kMapPlayerSlots; ++p)
            for (int r = 0; r < map.half_rows(); ++r)
                for (int c = 0; c < map.half_cols(); ++c) {
                    EXPECT_EQ(map.Visibility(p, r, c), open ? 1 : 0);
                    EXPECT_EQ(map.Detection(p, r, c), 0);
                }
        // The cell grid carries a frame of kMapFrame cells on each side, reachable with negative
        // indices. The frame must be initialised like the map itself, because code that looks past
        // the edge reads it.
        for (int r = -kMapFrame; r < map.rows() + kMapFrame; ++r)
            for (int c = -kMapFrame; c < map.cols() + kMapFrame; ++c) {
                EXPECT_EQ(map.Cell(r, c).seen_sprite, kNoSprite);
                EXPECT_EQ(map.Cell(r, c).object_sprite, kNoSprite);
                EXPECT_EQ(map.Cell(r, c).flags, 0);
            }
        // Cell (0, 0) is not at the start of the storage: kMapFrame whole rows and then kMapFrame
        // columns come first. The next two checks do the same for a row pointer indexed backwards
        // and for the fog, whose border is one half cell wide.
        EXPECT_EQ(&map.Cell(0, 0), map.GridCells() + kMapFrame * map.grid_cols() + kMapFrame);
        EXPECT_EQ(&map.CellRow(2)[-kMapFrame], map.GridCells() + (2 + kMapFrame) * map.grid_cols());
        EXPECT_EQ(&map.FogRow(0)[-1], map.FogGrid() + map.fog_cols());
        EXPECT_EQ(map.RouteArea(5, 3), 0);
        EXPECT_EQ(map.alert_check, kAlertCheckTicks);
        EXPECT_EQ(map.alert_quiet, 0);
    }
}

TEST_F(MapGridTest, SizesOutsideTheLimitsAreRefused) {
    // Sides must be even, at least 2 and at most kMaxMapSide. The last two cases are even but
    // extreme: 4 x 2^30 is 2^32 cells, which a 32-bit product would wrap to 0, and INT32_MIN is a
    // negative even number.
    struct Case {
        int rows, cols;
        bool ok;
    } cases[] = {{2, 2, true},          {64, 256, true},     {kMaxMapSide, kMaxMapSide, true},
                 {0, 64, false},        {64, 0, false},      {-2, 4, false},
                 {3, 4, false},         {4, 5, false},       {kMaxMapSide + 2, 4, false},
                 {4, 1 << 30, false},   {INT32_MIN, 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rows) + " x " + std::to_string(k.cols));
        Lines().clear();
        EXPECT_EQ(CheckMapSize(k.rows, k.cols, "test.klm"), k.ok);
        EXPECT_EQ(Lines().size(), k.ok ? 0u : 1u);
        if (!k.ok) {
            EXPECT_NE(Lines()[0].find("test.klm"), std::string::npos);
        }
        // The product is taken in 64 bits so that 4 x 2^30 stays large and is skipped here. Zero
        // and negative products pass the test on purpose: a grid built with a refused size has to
        // come out empty.
        if (k.rows * int64_t(k.cols) <= 64 * 256) {
            MapGrid map(k.rows, k.cols, kSetup);
            EXPECT_EQ(map.IsEmpty(), !k.ok);
        }
    }
}

// The table fits row = floor((x / 2 - y) / 16) and column = floor((x / 2 + y) / 16), with x / 2
// cut toward zero. So x = -1 halves to 0 and stays in cell (0, 0), while x = -2 halves to -1 and
// floors to (-1, -1).
TEST_F(MapGridTest, ScreenToCellFloorsAfterHalvingTowardZero) {
    struct Case {
        int x, y;
        CELL_POINT cell;
    } cases[] = {
        {0, 0, {0, 0, 0, 8}},
        {-2, 0, {-1, -1, 30, 8}},
        {-1, 0, {0, 0, -1, 8}},
        {16, -8, {1, 0, 0, 7}},  // row 1's tile height -8 is raised to -7
        {15, 0, {0, 0, 15, 8}},
        {31, 7, {0, 1, 15, 7}},
        {32, 0, {1, 1, 0, 8}},
    };
    for (const Case& k : cases) EXPECT_EQ(ScreenToCell(k.x, k.y), k.cell) << k.x << "," << k.y;
    // Extreme coordinates do not overflow.
    const CELL_POINT far = ScreenToCell(INT32_MIN, INT32_MAX);
    EXPECT_LT(far.row, 0);
}

TEST_F(MapGridTest, ViewIsCentredOnTheMap) {
    MapGrid wide(4, 8, kSetup);  // Y = 8 x 4
    // The middle of the map minus half the window minus the margin: 96 - 50 - 10 = 36 across, and
    // 16 - 25 - 20 = -29 down.
    EXPECT_EQ(wide.view_x, 8 * 12 - 50 - 10);
    EXPECT_EQ(wide.view_y, 16 - 25 - 20);
    MapGrid tall(4, 2, kSetup);  // Y = 8 x -2 = -16, raised to -15; -15 / 2 = -7
    EXPECT_EQ(tall.view_x, 8 * 6 - 50 - 10);
    EXPECT_EQ(tall.view_y, -7 - 25 - 20);
    EXPECT_EQ(tall.view_origin_cell, ScreenToCell(tall.view_x, tall.view_y));
    tall.CentreViewOn(100, -40);
    EXPECT_EQ(tall.view_x, 100 - 50 - 10);
    EXPECT_EQ(tall.view_y, -40 - 25 - 20);
    // The origin cell is derived from view_x and view_y, so a move of the view has to refresh it.
    // The new corner is (100 - 60, -40 - 45) = (40, -85).
    EXPECT_EQ(tall.view_origin_cell, ScreenToCell(40, -85));
}

// A map with every layer filled from a seeded generator.
void Fill(MapGrid& map, uint32_t seed, int slopes) {
    std::mt19937 random(seed);
    auto u16 = [&] { return static_cast<uint16_t>(random()); };
    map.map_number = 3;
    map.view_x = -1234;
    map.view_y = 567;
    map.scroll_x = 9;
    map.scroll_y = -4;
    for (int r = 0; r < map.half_rows(); ++r)
        for (int c = 0; c < map.half_cols(); ++c) {
            map.Fog(r, c) = u16();
            for (int p = 0; p < kMapPlayerSlots; ++p) {
                map.Visibility(p, r, c) = u16();
                map.Detection(p, r, c) = static_cast<uint8_t>(random());
            }
        }
    for (int r = 0; r < map.rows(); ++r)
        for (int c = 0; c < map.cols(); ++c) {
            map.Cell(r, c) = MAP_CELL{u16(), u16(), u16(), u16(), u16(), u16(),
                                      static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
            map.RouteArea(r, c) = static_cast<uint8_t>(random());
        }
    map.SlopeCells().clear();
    // Positions are drawn independently, so two entries may name the same cell. The round-trip
    // test allows for that by letting the later entry win.
    for (int i = 0; i < slopes; ++i)
        map.SlopeCells().push_back({static_cast<uint16_t>(random() % map.rows()),
                                    static_cast<uint16_t>(random() % map.cols()), u16()});
    // Neither value is a starting value, so a load that carried the alert state over from the
    // saved map would be noticed.
    map.alert_quiet = 77;
    map.alert_waiting_object = 5;
}

std::vector<uint8_t> Saved(const MapGrid& map) {
    kl::ByteWriter out;
    map.Save(out);
    return out.bytes();
}

TEST_F(MapGridTest, SavedStateRoundTrips) {
    MapGrid map(6, 8, kSetup);
    Fill(map, 20240611u, 5);
    const std::vector<uint8_t> bytes = Saved(map);
    // For 6 x 8 cells there are 3 x 4 = 12 half cells. After 20 leading bytes come 2 bytes of fog
    // per half cell, 3 bytes per half cell for the 8 players (visibility 2, detection 1), 15 per
    // cell (14 plus the route area), a 4-byte count and 6 per slope entry: 20 + 24 + 288 + 720 + 4
    // + 30 = 1086.
    EXPECT_EQ(bytes.size(), 20 + 12 * 2 + 8 * 12 * 3 + 48 * 15 + 4 + 5 * 6);

    MapGrid back(6, 8, kSetup);
    kl::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Load(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(back.map_number, 3);
    EXPECT_EQ(back.view_x, -1234);
    EXPECT_EQ(back.view_y, 567);
    EXPECT_EQ(back.scroll_x, 9);
    EXPECT_EQ(back.scroll_y, -4);
    // The origin cell has to match the loaded view position, while the alert fields checked next
    // must have their starting values and not the 77 and 5 set by Fill.
    EXPECT_EQ(back.view_origin_cell, ScreenToCell(-1234, 567));
    EXPECT_EQ(back.alert_quiet, 0);
    EXPECT_EQ(back.alert_check, kAlertCheckTicks);
    EXPECT_EQ(back.alert_waiting_object, -1);
    for (int r = 0; r < map.half_rows(); ++r)
        for (int c = 0; c < map.half_cols(); ++c) {
            EXPECT_EQ(back.Fog(r, c), map.Fog(r, c));
            for (int p = 0; p < kMapPlayerSlots; ++p) {
                EXPECT_EQ(back.Visibility(p, r, c), map.Visibility(p, r, c));
                EXPECT_EQ(back.Detection(p, r, c), map.Detection(p, r, c));
            }
        }
    EXPECT_EQ(back.SlopeCells(), map.SlopeCells());
    for (int r = 0; r < map.rows(); ++r)
        for (int c = 0; c < map.cols(); ++c) {
            // A load does not return a cell exactly as it was in memory. The slope comes from the
            // slope list and not from the cell's own field, a cell without an entry gets kNoSlope,
            // and the view's ground bit and redraw flags are dropped.
            MAP_CELL expected = map.Cell(r, c);
            expected.slope = kNoSlope;
            for (const SLOPE_CELL& s : map.SlopeCells())
                if (s.row == r && s.column == c) expected.slope = s.slope;
            expected.ground &= kGroundSpriteMask;
            expected.flags &= ~kCellRedrawFlags;
            EXPECT_EQ(back.Cell(r, c), expected) << r << "," << c;
            EXPECT_EQ(back.RouteArea(r, c), map.RouteArea(r, c));
        }
    // The queue marks are neither written nor read.
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(bytes[20 + 24 + 288 + i * 15 + 12] & 0xC0, 0);
    // A second save of what was read gives what the first save would give after a load.
    const std::vector<uint8_t> again = Saved(back);
    MapGrid third(6, 8, kSetup);
    kl::ByteReader in2(again.data(), again.size());
    ASSERT_TRUE(third.Load(in2));
    EXPECT_EQ(Saved(third), again);
}

TEST_F(MapGridTest, BadSavedStatesAreRefusedAndLeaveTheMap) {
    MapGrid source(4, 4, kSetup);
    Fill(source, 7u, 2);
    const std::vector<uint8_t> good = Saved(source);
    // Offset of the slope count: everything before the 4-byte count and the two 6-byte entries.
    // The edits below are placed relative to it.
    const size_t fixed = good.size() - 4 - 2 * 6;
    // Replaces the count and keeps the two real entries behind it, so count and data disagree. 3
    // is possible for 16 cells but needs more bytes than there are; 17 exceeds the cells
    // themselves.
    auto with_count = [&](int32_t count) {
        std::vector<uint8_t> b(good.begin(), good.begin() + fixed);
        kl::ByteWriter w;
        w.I32(count);
        b.insert(b.end(), w.bytes().begin(), w.bytes().end());
        b.insert(b.end(), good.begin() + fixed + 4, good.end());
        return b;
    };
    // Changes the second entry, low byte first, and leaves the first one valid. A loader that
    // stored entries while still checking them would have altered the map before it met the bad
    // one.
    auto with_entry = [&](uint16_t row, uint16_t column) {
        std::vector<uint8_t> b = good;
        b[fixed + 4 + 6] = uint8_t(row);
        b[fixed + 4 + 7] = uint8_t(row >> 8);
        b[fixed + 4 + 8] = uint8_t(column);
        b[fixed + 4 + 9] = uint8_t(column >> 8);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", {good.begin(), good.begin() + 1}},
        {"cut in the cells", {good.begin(), good.begin() + fixed - 7}},
        {"no slope count", {good.begin(), good.begin() + fixed}},
        {"cut in the slope entries", {good.begin(), good.end() - 1}},
        {"negative count", with_count(-1)},
        {"count above the cells", with_count(17)},
        {"count above the bytes", with_count(3)},
        {"row outside", with_entry(4, 0)},
        {"column outside", with_entry(0, 4)},
        {"far outside", with_entry(0xFFFF, 0xFFFF)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Lines().clear();
        MapGrid map(4, 4, kSetup);
        // The target holds other contents than the source, so any part taken over from a refused
        // state makes the two byte images differ.
        Fill(map, 99u, 1);
        const std::vector<uint8_t> before = Saved(map);
        kl::ByteReader in(k.bytes.data(), k.bytes.size());
        EXPECT_FALSE(map.Load(in));
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_EQ(Saved(map), before);
    }
    // The control case: the unchanged bytes load into the same size of map, so the refusals above
    // come from the edits.
    MapGrid map(4, 4, kSetup);
    kl::ByteReader in(good.data(), good.size());
    EXPECT_TRUE(map.Load(in));
}

TEST_F(MapGridTest, SwitchMapChangesOnlyToAnotherLoadedMap) {
    MapGrid a(2, 2, kSetup), b(2, 2, kSetup);
    LoadedMaps[0] = &a;
    LoadedMaps[1] = &b;
    LoadedMapCount = 2;
    CurrentMapIndex = 0;
    FogCacheGeneration = 0x0400;
    // The steps build on each other: the current map left by one is the starting point of the
    // next, so their order matters.
    struct Step {
        int n;
        bool reset_fog;
        bool changed;
        int current;
        const char* message_end;  // null: no message
    } steps[] = {
        {0, false, false, 0, nullptr},  // already current: silent
        {2, false, false, 0, " 2"},     // not loaded
        {-1, true, false, 0, " -1"},
        {1, false, true, 1, " 1"},
        {0, true, true, 0, " 0"},
        {0, true, false, 0, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.n);
        Messages().clear();
        const uint16_t generation = FogCacheGeneration;
        const bool changed = s.reset_fog ? SwitchMapAndResetFog(s.n) : SwitchMap(s.n);
        EXPECT_EQ(changed, s.changed);
        EXPECT_EQ(CurrentMapIndex, s.current);
        EXPECT_EQ(CurrentMap(), s.current == 0 ? &a : &b);
        // The fog generation moves when a reset was asked for and the map really changed. A
        // refused switch to -1 with a reset, or one to the map already shown, must leave it alone.
        EXPECT_EQ(FogCacheGeneration, s.reset_fog && s.changed ? kFogGenerationWrap : generation);
        if (!s.message_end) {
            EXPECT_TRUE(Messages().empty());
        } else {
            ASSERT_EQ(Messages().size(), 1u);
            const std::string& m = Messages()[0];
            // Compares the end of the text alone, so the wording is free. The leading space in the
            // expected end keeps " 2" from matching a number such as 12.
            EXPECT_EQ(m.substr(m.size() - std::string(s.message_end).size()), s.message_end);
        }
    }
}

TEST_F(MapGridTest, AttackAlertWaitsThenStaysQuiet) {
    MapGrid map(4, 4, kSetup);
    // The map has to be the current entry of the table, since a map that is not current counts
    // down without pinging.
    LoadedMaps[0] = &map;
    LoadedMapCount = 1;
    map.RecordAttack(305, false);  // centre (3, 5) through the hook
    for (int t = 0; t < kAlertCheckTicks; ++t) map.TickAlert();
    EXPECT_TRUE(Pings().empty());
    // The check counter starts at kAlertCheckTicks and needs that many ticks to reach 0; the ping
    // comes on the tick after that.
    map.TickAlert();
    ASSERT_EQ(Pings().size(), 1u);
    EXPECT_EQ(Pings()[0], std::make_pair(3, 5));
    EXPECT_EQ(map.alert_waiting_object, -1);
    // Hits during the quiet time are not remembered; none pings before 600 + 48 ticks.
    for (int t = 0; t < kAlertQuietTicks; ++t) {
        // The hit comes before the tick, so in the last pass one tick of quiet time is still left
        // and that hit is dropped too.
        map.RecordAttack(101, false);
        map.TickAlert();
    }
    EXPECT_EQ(map.alert_waiting_object, -1);
    for (int t = 0; t < kAlertCheckTicks; ++t) map.TickAlert();
    EXPECT_EQ(Pings().size(), 1u);
    EXPECT_EQ(map.alert_quiet, 0);
    EXPECT_EQ(map.alert_check, 0);
    // Both counters are now 0, so a new hit pings on the very next tick instead of waiting for
    // another check period.
    map.RecordAttack(202, false);
    map.TickAlert();
    EXPECT_EQ(Pings().size(), 2u);
}

TEST_F(MapGridTest, AttackSeenOnScreenCancelsTheAlert) {
    MapGrid map(4, 4, kSetup), other(4, 4, kSetup);
    LoadedMaps[0] = &map;
    LoadedMaps[1] = &other;
    LoadedMapCount = 2;
    map.RecordAttack(101, true);
    map.RecordAttack(202, false);  // ignored: an object seen on screen is recorded
    EXPECT_EQ(map.alert_waiting_object, -1);
    for (int t = 0; t <= kAlertCheckTicks; ++t) map.TickAlert();
    EXPECT_TRUE(Pings().empty());
    // An attack the player saw starts a quiet time of the short check length. The other map below
    // gets the full kAlertQuietTicks although its ping is suppressed.
    EXPECT_EQ(map.alert_quiet, kAlertCheckTicks);
    EXPECT_EQ(map.alert_check, kAlertCheckTicks);
    // A map that is not current counts down but pings nothing.
    other.RecordAttack(303, false);
    for (int t = 0; t <= kAlertCheckTicks; ++t) other.TickAlert();
    EXPECT_TRUE(Pings().empty());
    EXPECT_EQ(other.alert_quiet, kAlertQuietTicks);
}

}  // namespace
