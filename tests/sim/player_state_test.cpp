/*
 * Checks the player record and the tables and maps around it. One fixture fills a record with
 * object references, writes it to bytes, reads it back, and then feeds the reader cut or damaged
 * copies. Further tests cover the links between visible lists and objects, the rate patterns, the
 * diplomacy lists and the choice of a sound. The last fixture puts a small map into the global map
 * table and follows its display counters through revealing and hiding. Records, pools, maps, hooks
 * and the game tick are globals, so fixtures and tests put them back or reset them for the next
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/rate_patterns.h"
#include "data/sound_samples.h"
#include "engine/base/byte_io.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/game_step.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"

namespace {

// Two records count as equal when their written bytes are equal, so a field the writer leaves out
// is not compared.
std::vector<uint8_t> Bytes(const PLAYER_STATE& record, const PLAYER_FILE_SHAPE& shape) {
    kl::ByteWriter out;
    WritePlayerState(out, record, shape);
    return out.bytes();
}

// Pools for the object references; the records back at their start values afterwards.
class PlayerRecords : public testing::Test {
protected:
    PlayerRecords() { CreateObjectPools(); }
    ~PlayerRecords() override {
        FreeObjectPools();
        for (PLAYER_STATE& p : PLAYERS) p = PLAYER_STATE();
    }
    // Gives the address of a pool slot without claiming it; the pool's own count stays as it was.
    // The pools must exist, which the constructor sees to.
    GAME_OBJECT* Object(int slot) { return &(*GetPool(kPoolMain))[slot]; }

    // A record with every kind of field in use, on two layers.
    void Fill(PLAYER_STATE& r, int race) {
        // The length of this name moves the fields behind it, so the byte offsets in the
        // damaged-record test depend on it.
        r.name = "Player3";
        r.race = race;
        r.wood = 120;
        r.minerals = -5;
        r.resourceRequests = {1, 2, 3, 4};
        r.chatTo[8] = 1;
        r.allied = {1, 0, 0, 1, 0, 0, 0, 0, 1};
        r.jointVictory = 1;
        // Race 0 leaves the record without visible lists, which is the second shape the round trip
        // has to cover.
        if (race != 0) {
            // Viewer 3 on 2 layers: objects added below get their back link in playerLinks[3], and
            // the layer count must agree with shape_.
            CreatePlayerRelations(r, 3, 2);
            r.visibleLists[0][1].AddVisibleObject(Object(4));
            r.visibleLists[1][2].AddVisibleObject(Object(7));
        }
        r.mainObject = Object(1);
        r.landingTypeCount = 2;
        r.landingTypes[0] = 11;
        r.landingStock[5] = {11, 9};
        r.landingOrder[5] = {11, 4};
        r.colour16 = 0xF800;
        // Taken from another pool than the rest, so a reference has to carry its pool as well as
        // its slot.
        r.leastRoomBuilding = &(*GetPool(kPoolPassive))[3];
        // Sizing comes first, as research[4] is the last entry of 5; the 5 must match typeCount in
        // shape_.
        SizePlayerResearch(r, 5);
        r.research[4] = 2;
        // Slot 9 goes in before slot 2, so a reader that sorted or reversed the list would be
        // noticed.
        r.objectLists[7][14].AppendObject(Object(9));
        r.objectLists[7][14].AppendObject(Object(2));
        r.state = kPlayerWon;
        r.results[19] = 400;
    }
    // Writer and reader get the same shape; it has to describe what Fill puts into the record.
    const PLAYER_FILE_SHAPE shape_{.layerCount = 2, .typeCount = 5};
};

TEST_F(PlayerRecords, RoundTripGivesTheSameBytes) {
    for (int race : {2, 0}) {
        PLAYER_STATE written;
        Fill(written, race);
        const std::vector<uint8_t> bytes = Bytes(written, shape_);
        PLAYER_STATE read;
        kl::ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(ReadPlayerState(in, read, shape_)) << "race " << race;
        // The reader must use up exactly what the writer produced, not merely succeed on a part of
        // it.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(Bytes(read, shape_), bytes) << "race " << race;
        EXPECT_EQ(read.mainObject, Object(1));
        EXPECT_EQ(read.objectLists[7][14].items[1], Object(2));
        if (race == 0) {
            EXPECT_FALSE(read.visibleLists) << "a race-0 record carries no visible lists";
            // Nothing of the lists is written: 2 layers x 8 owners of count, capacity, viewer.
            PLAYER_STATE with_lists;
            Fill(with_lists, 2);
            // The difference is 16 lists of 12 bytes, 192, plus two 8-byte references, 16: 208
            // bytes in total.
            EXPECT_EQ(Bytes(with_lists, shape_).size(), bytes.size() + 16 * 12 + 2 * 8);
        } else {
            EXPECT_EQ(read.visibleLists[1][2].items[0], Object(7));
            // Fill linked the object to the list in the written record. Reading must move that
            // link to the new record's own item, or a later removal would work on the wrong array.
            EXPECT_EQ(Object(7)->playerLinks[3], &read.visibleLists[1][2].items[0]);
        }
    }
}

TEST_F(PlayerRecords, ReaderRefusesTruncatedAndInconsistentRecords) {
    PLAYER_STATE written;
    Fill(written, 2);
    const std::vector<uint8_t> good = Bytes(written, shape_);
    // Starts at 0, the empty input, and stops one byte short of the full record, so no prefix may
    // pass as a record.
    for (size_t size = 0; size < good.size(); ++size) {
        PLAYER_STATE read;
        kl::ByteReader in(good.data(), size);
        EXPECT_FALSE(ReadPlayerState(in, read, shape_)) << "cut at " << size;
    }
    // Offsets in the record of Fill: the name is 7 bytes, the lists start at 128.
    const size_t lists = 128;
    // Comes to 128 + 192 + 16 = 336. The main object's pool number is then at 338, its slot at
    // 342, and the landing type count at 347.
    const size_t after_lists = lists + 16 * 12 + 2 * 8;  // two lists hold one reference each
    // Each case breaks one field. The first list is empty with a capacity of 10, so a count of 11
    // is the smallest that exceeds it; likewise the pool's capacity is the first slot out of
    // range, and 31 the first landing count too large.
    const struct {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"visible count above its capacity", lists, 11},
        {"visible capacity beyond any pool", lists + 4, 1 << 30},
        {"negative visible count", lists, -1},
        {"main object in no pool", after_lists + 2, 7},
        {"main object beyond the pool", after_lists + 6, kPoolCapacity[kPoolMain]},
        {"landing types beyond 30", after_lists + 11, 31},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps the damage of one from hiding the result of the next.
        std::vector<uint8_t> bad = good;
        // Copied bytewise because the offsets need not be aligned for an int32_t, as with 347.
        std::memcpy(&bad[c.offset], &c.value, 4);
        PLAYER_STATE read;
        kl::ByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(ReadPlayerState(in, read, shape_)) << c.what;
    }
}

TEST_F(PlayerRecords, RemovingFromAVisibleListRepointsTheMovedObject) {
    VISIBLE_LIST list;
    list.viewer = 2;
    // The list starts with room for 10, so the eleventh object makes it grow to 60 while ten links
    // already exist.
    for (int i = 0; i < 12; ++i) list.AddVisibleObject(Object(i));
    EXPECT_EQ(list.capacity, 60) << "a full list grows by 50";
    // Growing can move the items, so links set before it must lead into the present array too.
    for (int i = 0; i < 12; ++i) ASSERT_EQ(Object(i)->playerLinks[2], &list.items[i]) << i;
    // The last item fills the gap: object 11 goes from index 11 to index 3, and its back link has
    // to follow.
    list.RemoveVisibleObject(Object(3));
    EXPECT_EQ(list.count, 11);
    EXPECT_EQ(list.items[3], Object(11));
    EXPECT_EQ(Object(11)->playerLinks[2], &list.items[3]);
    EXPECT_EQ(Object(3)->playerLinks[2], nullptr);
    list.RemoveVisibleObject(Object(3));  // not there any more
    EXPECT_EQ(list.count, 11);
}

TEST_F(PlayerRecords, RelationsAreMadePerLayerOnce) {
    PLAYER_STATE r;
    CreatePlayerRelations(r, 5, 2);
    ASSERT_EQ(r.visibleLayerCount, 2);
    for (int layer = 0; layer < 2; ++layer)
        for (const VISIBLE_LIST& list : r.visibleLists[layer]) {
            EXPECT_EQ(list.viewer, 5);
            EXPECT_EQ(list.capacity, 10);
            EXPECT_EQ(list.count, 0);
        }
    r.visibleLists[1][0].AddVisibleObject(Object(6));
    // The second call finds the lists in place; making them anew would drop object 6.
    CreatePlayerRelations(r, 5, 2);
    EXPECT_EQ(r.visibleLists[1][0].count, 1) << "lists already made are kept";
    ClearPlayerState(r);
    EXPECT_FALSE(r.visibleLists);
    // Without a count: one set for every loaded layer.
    const int32_t loaded = LoadedMapCount;
    // Set for one call and put back at once, since other code reads this global. The lists were
    // cleared above, so the call has to build them again.
    LoadedMapCount = 3;
    CreatePlayerRelations(r, 1);
    LoadedMapCount = loaded;
    EXPECT_EQ(r.visibleLayerCount, 3);
    EXPECT_EQ(r.visibleLists[2][7].viewer, 1);
}

TEST(RatePatterns, RatesOutsideTheRangeCountAsFullAndHalfSetsTheEvenSteps) {
    const uint8_t* full = GetRatePattern(100);
    // Compares addresses, not contents: 0 and 250 must lead to the very pattern that 100 has.
    EXPECT_EQ(GetRatePattern(0), full);
    EXPECT_EQ(GetRatePattern(250), full);
    const uint8_t* half = GetRatePattern(50);
    for (int i = 0; i < kRatePatternLength; ++i) {
        EXPECT_EQ(full[i], 1) << i;
        EXPECT_EQ(half[i], i % 2 == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(kl::RatePatternIndex(full), 0);
}

TEST(Diplomacy, ListsFollowAlliancesOfPlayersStillPlaying) {
    for (PLAYER_STATE& p : PLAYERS) p = PLAYER_STATE();
    for (int i = 0; i < kPlayerCount; ++i) PLAYERS[i].state = i < 3 ? kPlayerPlaying : kPlayerAbsent;
    // Player 0 is its own ally as well as player 2's, so its ally list is 0, 2. Player 1 is left
    // as the one enemy, and the absent players from 3 on are in neither list.
    PLAYERS[0].allied[0] = PLAYERS[0].allied[2] = 1;
    // This flag and the idle count below are given values so that the rebuild can be seen to clear
    // them.
    PLAYERS[0].hasBuildingThisTick = 1;
    IDLE_GATHERERS[1] = 4;
    RebuildDiplomacyLists();
    EXPECT_EQ(ALLY_LIST[0].count, 2);
    EXPECT_EQ(ALLY_LIST[0].players[1], 2);
    EXPECT_EQ(ENEMY_LIST[0].count, 1);
    EXPECT_EQ(ENEMY_LIST[0].players[0], 1);
    EXPECT_EQ(ACTIVE_PLAYER_LIST.count, 3);
    EXPECT_EQ(PLAYERS[0].hasBuildingThisTick, 0);
    EXPECT_EQ(IDLE_GATHERERS[1], 0);
    for (PLAYER_STATE& p : PLAYERS) p = PLAYER_STATE();
}

// Stands in for the real output and keeps the sample and object of each call for the test to look
// at.
class RecordingSound : public SoundManager {
public:
    int Play(int sample, GAME_OBJECT* object) override {
        played.push_back({sample, object});
        return 1;
    }
    std::vector<std::pair<int, GAME_OBJECT*>> played;
};

TEST(Sounds, EntryOfTheTickWithoutPosition) {
    RecordingSound sound;
    SetSoundManager(&sound);
    const uint16_t ids[] = {7, 8, 9};
    const SOUND_LIST list{3, ids};
    const SOUND_LIST empty{0, ids};
    const int32_t tick = GAME_TICK;
    // The entry is the tick modulo the list length: 10 % 3 = 1, which picks id 8. An empty list
    // has no such remainder, so it must be turned away first, as must a null list.
    GAME_TICK = 10;
    PlaySoundFromList(&list);
    PlaySoundFromList(&empty);
    PlaySoundFromList(nullptr);
    GAME_TICK = tick;
    // Taken out before the ASSERT, which leaves the test on failure; the global would otherwise
    // still point at this local object.
    SetSoundManager(nullptr);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].first, 8);
    EXPECT_EQ(sound.played[0].second, nullptr);
}

// A loaded 8 x 8 map (4 x 4 half-cells) whose display counters start with the local player's.
class ShownSight : public testing::Test {
protected:
    ShownSight() : map_(8, 8, MAP_VIEW_SETUP{}) {
        saved_map_ = LoadedMaps[0];
        saved_count_ = LoadedMapCount;
        saved_players_ = FogViewingPlayers;
        saved_hooks_ = FogHooks;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        FogViewingPlayers = 0x01;
        FogHooks = FOG_HOOKS{};
        // Counts repaints by the value they are painted with: 1 for remembered, 2 for seen. The
        // lambda captures nothing, so the counters are static and have to be zeroed for each test.
        FogHooks.minimap_half_cell = [](MapGrid&, int, int, int value) { ++Repaints()[value]; };
        Repaints()[1] = Repaints()[2] = 0;
        for (PLAYER_STATE& p : PLAYERS) p.viewShown = p.revealed = 0;
    }
    ~ShownSight() override {
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
        FogViewingPlayers = saved_players_;
        FogHooks = saved_hooks_;
        for (PLAYER_STATE& p : PLAYERS) p = PLAYER_STATE();
    }
    static int* Repaints() {
        static int counts[3];
        return counts;
    }
    // Row by row, so entry i is half-cell (i / 4, i % 4), the same order in which the tests fill
    // the map.
    std::vector<uint16_t> Display() const {
        std::vector<uint16_t> out;
        for (int r = 0; r < map_.half_rows(); ++r)
            for (int c = 0; c < map_.half_cols(); ++c) out.push_back(map_.Fog(r, c));
        return out;
    }

    MapGrid map_;
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    uint8_t saved_players_ = 0;
    FOG_HOOKS saved_hooks_;
};

// A counter of 0 is never seen, 1 remembered, and n above that stands for n - 1 sights. Revealing
// raises the display to at least 1 where the player's counter is not 0, then adds those sights:
// {3, 0} gives 1 + 2 = 3, {3, 2} gives 2 + 2 = 4, {2, 5} gives 5 + 1 = 6.
TEST_F(ShownSight, RevealAddsTheSightOnceAndUnrevealTakesItBack) {
    // {player 2's counter, display counter before, after RevealMap}
    const struct {
        uint16_t seen, shown, revealed;
    } cells[] = {{0, 0, 0}, {1, 0, 1}, {1, 3, 3}, {3, 0, 3}, {3, 1, 3}, {3, 2, 4}, {2, 5, 6}};
    for (int i = 0; i < int(std::size(cells)); ++i) {
        map_.Visibility(2, i / 4, i % 4) = cells[i].seen;
        map_.Fog(i / 4, i % 4) = cells[i].shown;
    }
    const std::vector<uint16_t> before = Display();
    RevealMap(2);
    EXPECT_EQ(PLAYERS[2].viewShown, 1);
    // Player 2's bit, 0x04, joins the local player's 0x01.
    EXPECT_EQ(FogViewingPlayers, 0x05);
    EXPECT_EQ(map_.redraw_pending, 1);
    for (int i = 0; i < int(std::size(cells)); ++i) EXPECT_EQ(map_.Fog(i / 4, i % 4), cells[i].revealed) << i;
    // Cell 1 becomes remembered, while cells 3 and 4 go from below 2 to 3. Cells 5 and 6 were seen
    // before, so a higher count needs no repaint.
    EXPECT_EQ(Repaints()[1], 1);
    EXPECT_EQ(Repaints()[2], 2);
    const std::vector<uint16_t> once = Display();
    // Adding the sight again would raise cell 5 from 4 to 6.
    RevealMap(2);
    EXPECT_EQ(Display(), once) << "a second reveal changes nothing";
    EXPECT_EQ(Repaints()[2], 2);
    UnrevealMap(2);
    EXPECT_EQ(PLAYERS[2].viewShown, 0);
    EXPECT_EQ(FogViewingPlayers, 0x01);
    // The half-cells that were at 0 or 1 with a counter of 3 keep what the reveal left at 1.
    const std::vector<uint16_t> after = Display();
    // Taking back subtracts the player's counter less one: cell 5 goes 4 - 2 = 2, cell 6 goes 6 -
    // 1 = 5. Cell 1 had no sight to lose and stays remembered.
    const uint16_t expected[] = {0, 1, 3, 1, 1, 2, 5};
    for (int i = 0; i < int(std::size(cells)); ++i) EXPECT_EQ(after[size_t(i)], expected[i]) << i;
    UnrevealMap(2);
    EXPECT_EQ(Display(), after);
    (void)before;
}

TEST_F(ShownSight, UnrevealNeverTakesADisplayCounterBelowZero) {
    map_.Visibility(4, 1, 1) = 5;
    PLAYERS[4].viewShown = 1;  // shown, but the display never received the sight
    map_.Fog(1, 1) = 2;
    // The sight to remove is 5 - 1 = 4 from a display of 2. In a uint16_t the result would wrap to
    // 65534, a cell seen almost for ever, so it has to stop at 0.
    UnrevealMap(4);
    EXPECT_EQ(map_.Fog(1, 1), 0);
}

// "open map" raises every half-cell to at least seen and repaints those that become seen;
// "close map" lowers each by one and repaints those that fall back to remembered.
TEST_F(ShownSight, TheWholeMapIsShownOnceAndTakenBackOnce) {
    const uint16_t before[] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) map_.Fog(0, i) = before[i];
    ShowWholeMap(0);
    EXPECT_EQ(PLAYERS[0].revealed, 1);
    // The larger of 2 and the old value plus one, so 0 and 1 both end at 2 while 5 becomes 6.
    const uint16_t shown[] = {2, 2, 3, 6};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map_.Fog(0, i), shown[i]) << i;
    EXPECT_EQ(map_.Fog(3, 3), 2) << "a half-cell never seen";
    EXPECT_EQ(Repaints()[2], 2 + 12) << "the two of row 0 that became seen, and the twelve untouched";
    EXPECT_EQ(map_.redraw_pending, 1);
    ShowWholeMap(0);
    EXPECT_EQ(map_.Fog(0, 3), 6) << "a second open changes nothing";
    HideWholeMap(0);
    EXPECT_EQ(PLAYERS[0].revealed, 0);
    // Not a full undo: the half-cell that began at 0 stays at 1, because the map has been shown.
    const uint16_t hidden[] = {1, 1, 2, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map_.Fog(0, i), hidden[i]) << i;
    // The same fourteen half-cells drop from 2 to 1; those at 3 and 6 remain seen and are not
    // painted again.
    EXPECT_EQ(Repaints()[1], 2 + 12);
    HideWholeMap(0);
    EXPECT_EQ(map_.Fog(0, 0), 1) << "a second close changes nothing";
}

}  // namespace
