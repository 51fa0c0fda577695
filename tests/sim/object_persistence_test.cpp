/*
 * Writes the object pools of a small session to bytes, reads them back and compares the two.
 * Section writes the pools in the saved order, and Load runs ObjectFileReader over the bytes,
 * accepting them if nothing is left over. References between objects, pointers into the type
 * database and table entries are stored as numbers, so the tests check that they come back as the
 * right pointers. Damaged or cut input must be refused with one log line and empty pools. A
 * refused load destroys the session, so Build has to run again before the next attempt.
 */
#include "sim/object_persistence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "data/game_config.h"
#include "data/game_mission.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "data/rate_patterns.h"
#include "data/trigger.h"
#include "engine/base/byte_io.h"
#include "map/map_grid.h"
#include "map/unit_route.h"
#include "sim/action_table.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "tests/map/sample_route.h"
#include "tests/harness/test_folder.h"

namespace {

enum FixtureType : uint16_t { kUnitType, kBuildingType, kShotType, kResearchType, kTreeType, kTypeCount };
// Size of the script pool: 63 is the last valid script position, which Build uses, and 64 is the
// first one refused.
constexpr int32_t kScriptWords = 64;
// Row 35 (the stored object reference) of the first record of the section: the pool-3 tree's.
constexpr size_t kTreeStoreRef = 4 + 59;

using kl::test::SampleRoute;

// A small session built in code: a named unit with a queue, a route and tools, a free slot
// below the used count, a building with an empty queue carrying a unit, a projectile, a tree
// of pool 3 that points at pool 0, and a research object.
class ObjectPersistence : public ::testing::Test {
protected:
    // The order matters: the types exist before the pools are filled, and CreatePlayerRelations
    // makes the visible lists that Build writes to. The handler tables are copied before
    // InstallActionTable overwrites them, so the destructor can restore them.
    ObjectPersistence() : map_(24, 24, MAP_VIEW_SETUP{}) {
        // The pools free routes through this function, and the tests allocate theirs with new.
        SetRouteDeleter([](UnitRoute* route) { delete route; });
        for (int k = 0; k < kHandlerKindCount; ++k)
            std::copy_n(ActionHandlerTable(static_cast<HandlerKind>(k)), kActionCodeCount, saved_handlers_[k]);
        InstallActionTable();
        CreateRatePatternList();
        pattern_ = GetRatePattern(40);
        BuildTypes();
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        CreateObjectPools();
        PLAYERS[1].visibleLists.reset();
        PLAYERS[1].visibleLayerCount = 0;
        CreatePlayerRelations(PLAYERS[1], 1, 1);
        context_.types = &types_;
        context_.maps[0] = &map_;
        context_.mission = &mission_;
        context_.layerCount = 1;
        Build();
    }
    // The pools go first because their objects point into types_ and TypeParts. What follows are
    // globals that would otherwise carry this session into the next test.
    ~ObjectPersistence() override {
        FreeObjectPools();
        PLAYERS[1].visibleLists.reset();
        PLAYERS[1].visibleLayerCount = 0;
        TypeParts().clear();
        GetObjectCreationHooks().types = saved_types_;
        for (int k = 0; k < kHandlerKindCount; ++k)
            std::copy_n(saved_handlers_[k], kActionCodeCount, ActionHandlerTable(static_cast<HandlerKind>(k)));
        SetErrorLogFolder("");
        GAME_CONFIG.disableErrorLog = false;
    }

    void BuildTypes() {
        types_.types.resize(kTypeCount);
        types_.typeCount = kTypeCount;
        types_.picturePool.assign(kScriptWords, 0);
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectBuilding, kObjectProjectile, kObjectResearch, kObjectResource};
        for (int i = 0; i < kTypeCount; ++i) types_.types[i].kind = kinds[i];
        OBJECT_TYPE& unit = types_.types[kUnitType];
        // Facing 3 is the direction of the unit in Build; its animation pointers lead into this
        // set.
        for (int facing : {0, 3}) {
            unit.actionSets[facing] = std::make_unique<ACTION_SET>();
            (*unit.actionSets[facing])[2].animations.resize(2);
        }
        unit.effects[0] = std::make_unique<EFFECT_RECORD>();
        // The lists differ in length, two entries and one, so an index valid in the first can lie
        // past the end of the second; the refusal cases use this.
        unit.effects[0]->firstWeapons.resize(2);
        unit.effects[0]->secondWeapons.resize(1);
        unit.selectPicture = 17;
        TypeParts().assign(kTypeCount, TYPE_PARTS{});
        TypeParts()[kBuildingType].links.resize(2);
        TypeParts()[kUnitType].slots.resize(2);
    }

    // Frees what the slot owns first, then rebuilds the object in place, so its fields have their
    // defaults and its address stays the same. References to a slot therefore survive repeated
    // calls of Build.
    static void Blank(GAME_OBJECT& o) {
        o.ReleaseOwned();
        o.~GAME_OBJECT();
        new (&o) GAME_OBJECT();
    }
    GAME_OBJECT& Slot(int pool, int32_t slot) { return (*OBJECT_POOLS[pool])[slot]; }
    // Fills a slot directly, without the pool's creation, so that slot, type and tick are known.
    // Links start at the object itself or at the shared empty entries; the caller sets the pool's
    // count.
    GAME_OBJECT& Put(int pool, int32_t slot, uint16_t type, int32_t tick) {
        GAME_OBJECT& o = Slot(pool, slot);
        Blank(o);
        o.type = &types_.types[type];
        o.typeIndex = type;
        o.inUse = 1;
        o.creationTick = tick;
        o.root = o.partner = &o;
        o.linkSlot = &EmptySlotEntry;
        o.linkRecord = &EmptyLinkEntry;
        return o;
    }

    // Safe to repeat is not a given for a changed session, so this starts from blank slots, used
    // counts and free lists on each call. Slots above the used counts are not touched.
    void Build() {
        OBJECT_TYPE& unit_type = types_.types[kUnitType];
        GAME_OBJECT& a = Put(kPoolMain, 0, kUnitType, 5);
        GAME_OBJECT& b = Put(kPoolMain, 2, kBuildingType, 6);
        GAME_OBJECT& c = Put(kPoolMain, 3, kUnitType, 7);
        GAME_OBJECT& free_slot = Put(kPoolMain, 1, kUnitType, 3);
        // Slot 1 keeps its type but is free, and the used count of 4 still covers it, so it is
        // written like the others and listed as free.
        free_slot.inUse = 0;
        OBJECT_POOLS[kPoolMain]->count = 4;
        OBJECT_POOLS[kPoolMain]->freeNext.Clear();
        OBJECT_POOLS[kPoolMain]->freeNext.Append(1);
        OBJECT_POOLS[kPoolMain]->freeCurrent.Clear();

        a.hitPoints = 77;
        a.pixelX = 120;
        a.cellY = 9;
        a.direction = 3;
        a.flightDX = 0.25;
        a.stateValue133 = -2.5;
        a.groups = 0x0102;
        a.name = "Scout";
        a.speedPattern = pattern_;
        // The last picks of their kind: entry 1 of 2, the last script word, the second weapon
        // list. An index stored one too high would be refused or miss.
        a.animSequence = &(*unit_type.actionSets[3])[2];
        a.animFrame = &(*unit_type.actionSets[3])[2].animations[1];
        a.scriptPosition = kScriptWords - 1;
        a.toolSlot = 0;
        a.useRecord = &unit_type.effects[0]->secondWeapons[0];
        a.pendingTool = &unit_type.effects[0]->firstWeapons[1];
        a.retargetHandler = 8;
        a.checkHandler = 7;
        a.storeObject = &b;
        a.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        a.queue[0].code = 2;
        a.queue[0].x = 5;
        a.queue[0].y = 6;
        a.queue[1].code = 4;
        a.queue[1].target = &b;
        a.queueCount = 2;
        // The current command is a copy and not a pointer into the queue, so its target has to be
        // stored and restored separately.
        a.command = a.queue[1];
        RestoreTickHandler(a, 11);
        a.route = new UnitRoute(SampleRoute());
        a.playerLinks[0] = &a;  // the owner's mark, whatever it points to
        // What the route step and combat go on from: the last wait, the blocker, the engaged
        // enemy, the record the use chain last aimed with, and the unit it follows.
        a.lastWait = 3;
        a.blockingObject = 2;
        a.lastHostile = &c;
        a.lastUseRecord = &unit_type.effects[0]->firstWeapons[0];
        a.sourceObject = &c;
        a.sourceTick = c.creationTick;
        // Player 1 sees the unit through this list. The list is not part of the section, so it
        // stays in place across a load and the stored link is resolved against it.
        VISIBLE_LIST& seen = PLAYERS[1].visibleLists[0][0];
        seen.Clear();
        seen.AddVisibleObject(&a);

        b.owner = 1;
        // An allocated queue with no commands differs from no queue at all, and the load has to
        // keep the two apart.
        b.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        b.rallyX = 5;
        b.rallyY = 6;
        b.childCount = 1;
        b.carriedLoad = 1;

        c.owner = 1;
        c.parent = c.root = &b;
        // The link holds while this equals the parent's creation tick, 6 here.
        c.parentTick = b.creationTick;
        c.linkSlot = &TypeParts()[kUnitType].slots[1];
        c.linkRecord = &TypeParts()[kBuildingType].links[1];
        c.parentTypeIndex = kBuildingType;
        c.parentSlotNumber = 0;
        c.hidden = 1;

        GAME_OBJECT& shot = Put(kPoolProjectiles, 0, kShotType, 8);
        shot.hitPoints = kFlightFlying;
        shot.speedX = 7;
        shot.speedY = 9;
        shot.sourceObject = &a;
        shot.flightX = 100;
        shot.flightDY = -1.5;
        OBJECT_POOLS[kPoolProjectiles]->count = 1;
        OBJECT_POOLS[kPoolGhosts]->count = 0;

        GAME_OBJECT& tree = Put(kPoolPassive, 0, kTreeType, 1);
        tree.owner = 8;
        // Pool 3 is written before pool 0, so this reference names an object that has not been
        // read when the reader meets it.
        tree.storeObject = &a;
        OBJECT_POOLS[kPoolPassive]->count = 1;

        GAME_OBJECT& research = Put(kPoolResearch, 0, kResearchType, 12);
        // Research progress: built points follow the hit points; the maximum is not stored.
        research.hitPoints = research.builtPoints = 40;
        research.maxHitPoints = 900;
        OBJECT_POOLS[kPoolResearch]->count = 1;
    }

    static std::vector<uint8_t> Section() {
        kl::ByteWriter out;
        for (int pool : kSavedPoolOrder) WriteObjectPool(out, *OBJECT_POOLS[pool]);
        return out.bytes();
    }
    // The size may be less than the buffer to simulate a cut. Leftover bytes count as failure too,
    // so a reader that stops early does not pass.
    bool Load(const std::vector<uint8_t>& bytes, size_t size) {
        ObjectFileReader reader(context_);
        kl::ByteReader in(bytes.data(), size);
        return reader.ReadAllPools(in) && in.AtEnd();
    }
    // Where two sections part, for a readable failure.
    static std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        if (at == a.size() && at == b.size()) return "equal";
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
               std::to_string(at);
    }
    static std::vector<uint8_t> Record(const GAME_OBJECT& o) {
        kl::ByteWriter out;
        WriteGameObject(out, o);
        return out.bytes();
    }

    // The lines of "error.log" written from here on.
    void StartLog() {
        std::filesystem::remove(folder_.Path() + "error.log");
        SetErrorLogFolder(folder_.Path().c_str());
    }
    std::string Logged() const {
        // Binary mode keeps the \r\n pairs as written, which is what LoggedLines counts.
        std::ifstream file(folder_.Path() + "error.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    int LoggedLines() const {
        const std::string text = Logged();
        int lines = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
        return lines;
    }
    static bool PoolsEmpty() {
        for (auto& pool : OBJECT_POOLS)
            if (pool->count != 0) return false;
        return true;
    }

    kl::TestFolder folder_{"object_persistence"};
    MapGrid map_;
    GameMission mission_;
    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    ActionHandler saved_handlers_[kHandlerKindCount][kActionCodeCount] = {};
    const uint8_t* pattern_ = nullptr;
    OBJECT_FILE_CONTEXT context_;
};

TEST_F(ObjectPersistence, WriteReadWriteGivesEqualBytes) {
    const std::vector<uint8_t> bytes = Section();
    // A slot above the used count holds an object of the game before the load.
    GAME_OBJECT& stale = Put(kPoolMain, 10, kUnitType, 99);
    stale.name = "Stale";
    ASSERT_TRUE(Load(bytes, bytes.size()));
    EXPECT_EQ(FirstDifference(Section(), bytes), "equal");
    GAME_OBJECT& a = Slot(kPoolMain, 0);
    GAME_OBJECT& b = Slot(kPoolMain, 2);
    GAME_OBJECT& c = Slot(kPoolMain, 3);
    EXPECT_EQ(stale.inUse, 0);
    EXPECT_EQ(stale.type, nullptr);
    EXPECT_EQ(stale.name.view(), "");
    EXPECT_EQ(Slot(kPoolMain, 1).inUse, 0);
    // A free slot below the used count is stored as a full record, so its type comes back although
    // it is not in use.
    EXPECT_EQ(Slot(kPoolMain, 1).type, &types_.types[kUnitType]);
    EXPECT_EQ(OBJECT_POOLS[kPoolMain]->freeNext.count, 1);

    // References, those of pool 3 into pool 0 too, with the ticks their staleness checks use.
    EXPECT_EQ(Slot(kPoolPassive, 0).storeObject, &a);
    EXPECT_EQ(Slot(kPoolProjectiles, 0).sourceObject, &a);
    EXPECT_TRUE(LinkStillAims(c.parent, c.parentTick));
    EXPECT_EQ(c.root, &b);
    EXPECT_EQ(c.partner, &c);
    ASSERT_NE(a.queue, nullptr);
    EXPECT_EQ(a.queueCount, 2);
    EXPECT_EQ(a.queue[1].target, &b);
    // The target's tick is filled in from the object itself, 6 here, so the staleness check holds
    // after the load.
    EXPECT_EQ(a.queue[1].targetTick, b.creationTick);
    EXPECT_EQ(a.command.target, &b);
    // The section stores two commands; the entries after them must read as the default command and
    // not as old memory.
    EXPECT_EQ(a.queue[2].code, DefaultCommand.code);
    ASSERT_NE(b.queue, nullptr);
    EXPECT_EQ(b.queueCount, 0);
    EXPECT_EQ(c.queue, nullptr);
    ASSERT_NE(a.route, nullptr);
    EXPECT_TRUE(*a.route == SampleRoute());
    EXPECT_EQ(c.route, nullptr);

    // Pointers into the type database and the tables.
    const OBJECT_TYPE& unit_type = types_.types[kUnitType];
    EXPECT_EQ(a.animFrame, &(*unit_type.actionSets[3])[2].animations[1]);
    EXPECT_EQ(a.useRecord, &unit_type.effects[0]->secondWeapons[0]);
    EXPECT_EQ(a.pendingTool, &unit_type.effects[0]->firstWeapons[1]);
    EXPECT_EQ(a.speedPattern, pattern_);
    EXPECT_EQ(CurrentTickHandler(a), TickHandlerFromListIndex(11));
    EXPECT_EQ(c.linkRecord, &TypeParts()[kBuildingType].links[1]);
    EXPECT_EQ(b.linkRecord, &EmptyLinkEntry);
    // Three outcomes: player 1 sees the unit through entry 0 of the list, the owner has a mark
    // that merely has to be non-null, and player 2 has no link.
    EXPECT_EQ(a.playerLinks[1], &PLAYERS[1].visibleLists[0][0].items[0]);
    EXPECT_NE(a.playerLinks[0], nullptr);
    EXPECT_EQ(a.playerLinks[2], nullptr);
    EXPECT_EQ(a.lastWait, 3);
    EXPECT_EQ(a.blockingObject, 2);
    EXPECT_EQ(a.lastHostile, &c);
    EXPECT_EQ(a.lastUseRecord, &unit_type.effects[0]->firstWeapons[0]);
    EXPECT_EQ(a.sourceObject, &c);
    EXPECT_TRUE(LinkStillAims(a.sourceObject, a.sourceTick));

    EXPECT_EQ(Slot(kPoolProjectiles, 0).speedX, 7);
    EXPECT_EQ(Slot(kPoolProjectiles, 0).speedY, 9);
    const GAME_OBJECT& research = Slot(kPoolResearch, 0);
    EXPECT_EQ(research.builtPoints, 40);
    // The maximum of 900 is not stored for research, so it comes back as the 40 points reached.
    EXPECT_EQ(research.maxHitPoints, 40);

    // A named object gets a trigger holding its slot number. The name of the object that was
    // cleared must not get one.
    const int named = FindTriggerByName(mission_, "Scout");
    ASSERT_GE(named, 0);
    EXPECT_EQ(static_cast<TriggerObjectUser*>(mission_.triggers[named])->objectIndex, 0);
    EXPECT_LT(FindTriggerByName(mission_, "Stale"), 0);
}

TEST_F(ObjectPersistence, StoredSizes) {
    GAME_OBJECT outside;
    struct Case {
        const char* what;
        const GAME_OBJECT* object;
        size_t bytes;
    };
    // A reference takes 4 bytes for none and 8 for pool and slot. Slots below the used count can
    // be named even when free; anything the loaded pools could not hold is written as none.
    const Case refs[] = {
        {"none", nullptr, 4},
        {"live", &Slot(kPoolMain, 2), 8},
        {"free slot below the used count", &Slot(kPoolMain, 1), 8},
        {"slot above the used count", &Slot(kPoolMain, 10), 4},
        {"outside the pools", &outside, 4},
    };
    for (const Case& c : refs) {
        kl::ByteWriter out;
        WriteObjectRef(out, c.object);
        EXPECT_EQ(out.size(), c.bytes) << c.what;
    }
    EXPECT_EQ(Record(Slot(kPoolResearch, 0)).size(), 24u);

    // A queue stores exactly queueCount commands; the owner's link is 0, 0 whatever it names.
    GAME_OBJECT& b = Slot(kPoolMain, 2);
    const size_t empty_queue = Record(b).size();
    b.queueCount = 1;
    // One command takes 23 bytes. The rest of the queue's capacity is not written, and a missing
    // queue has the same size as an empty one.
    EXPECT_EQ(Record(b).size(), empty_queue + 23);
    b.queue.reset();
    b.queueCount = 0;
    EXPECT_EQ(Record(b).size(), empty_queue);
    GAME_OBJECT& a = Slot(kPoolMain, 0);
    const std::vector<uint8_t> before = Record(a);
    a.playerLinks[0] = &b;
    EXPECT_EQ(Record(a), before);
    // An owner that does not see its object (a fog ghost) keeps it so: -1.
    a.playerLinks[0] = nullptr;
    // The link shrinks from the 8 bytes of the pair 0, 0 to the 4 bytes of -1.
    EXPECT_EQ(Record(a).size(), before.size() - 4);
}

TEST_F(ObjectPersistence, AStaleFollowLinkAndTheRowsOfAnOlderBuildReadAsNone) {
    GAME_OBJECT& a = Slot(kPoolMain, 0);
    GAME_OBJECT& c = Slot(kPoolMain, 3);
    // The followed unit died and a newcomer took its slot: the unit's next step drops the link.
    c.creationTick = 40;
    // A record of another type's tool is none to this type, as for the current use record.
    OBJECT_TYPE& building_type = types_.types[kBuildingType];
    building_type.effects[0] = std::make_unique<EFFECT_RECORD>();
    building_type.effects[0]->firstWeapons.resize(1);
    a.lastUseRecord = &building_type.effects[0]->firstWeapons[0];
    std::vector<uint8_t> bytes = Section();
    ASSERT_TRUE(Load(bytes, bytes.size()));
    EXPECT_EQ(a.sourceObject, nullptr);
    EXPECT_EQ(a.lastUseRecord, nullptr);
    // The shot's source link is no follow link: it stays as it stands.
    EXPECT_EQ(Slot(kPoolProjectiles, 0).sourceObject, &a);

    // An older build wrote 0 in rows 52, 73 and 98 and no reference in row 139.
    Build();
    a.lastWait = a.blockingObject = 0;
    a.lastUseRecord = nullptr;
    a.lastHostile = nullptr;
    bytes = Section();
    // Puts the filled values back after the zeros were written, so the zeros seen after the load
    // must come from the bytes.
    Build();
    ASSERT_TRUE(Load(bytes, bytes.size()));
    EXPECT_EQ(a.lastWait, 0);
    EXPECT_EQ(a.blockingObject, 0);
    EXPECT_EQ(a.lastUseRecord, nullptr);
    EXPECT_EQ(a.lastHostile, nullptr);
}

TEST_F(ObjectPersistence, HostileSectionsAreRefused) {
    struct Case {
        const char* what;  // and what the line names
        std::function<void()> before;                       // on the session, before writing
        std::function<void(std::vector<uint8_t>&)> patch;   // on the bytes
    };
    GAME_OBJECT& unit = Slot(kPoolMain, 0);
    // Writes the four bytes lowest first, the order in which the section stores its numbers.
    auto put_i32 = [](std::vector<uint8_t>& bytes, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    // Row 98 of the unit's record within the section: where two records differing only there part.
    auto last_use_row = [&]() {
        const std::vector<uint8_t> with = Record(unit);
        const void* kept = unit.lastUseRecord;
        unit.lastUseRecord = nullptr;
        const std::vector<uint8_t> without = Record(unit);
        unit.lastUseRecord = kept;
        size_t row = 0;
        while (with[row] == without[row]) ++row;
        const std::vector<uint8_t> section = Section();
        const auto record = std::search(section.begin(), section.end(), with.begin(), with.end());
        return static_cast<size_t>(record - section.begin()) + row;
    };
    // A value the session can hold is spoiled before writing, the others in the bytes. The limits
    // are mostly the first value past the valid range, such as script word 64 or a used count one
    // above the capacity. A weapon record is stored as slot * 2 + list in the upper half, the
    // entry in the lower, plus 1, so that 0 can mean none.
    const Case cases[] = {
        {"type index", [&] { unit.typeIndex = 99; }, {}},
        {"owner", [&] { unit.owner = 9; }, {}},
        {"layer", [&] { unit.layer = 1; }, {}},
        {"queue count", [&] { unit.queueCount = 11; }, {}},
        {"retarget handler", [&] { unit.retargetHandler = kActionCodeCount; }, {}},
        {"tool slot", [&] { unit.toolSlot = kEffectKindCount; }, {}},
        {"script position", [&] { unit.scriptPosition = kScriptWords; }, {}},
        {"player link",
         [&] { PLAYERS[1].visibleLists[0][0].items[0] = nullptr; }, {}},
        {"object reference", {}, [&](std::vector<uint8_t>& b) { put_i32(b, kTreeStoreRef, 5); }},
        {"blocking object", [&] { unit.blockingObject = kPoolCapacity[kPoolMain]; }, {}},
        {"blocking object", [&] { unit.blockingObject = -1; }, {}},
        {"last use record", {}, [&](std::vector<uint8_t>& b) { put_i32(b, last_use_row(), -5); }},
        // Tool slot 0, list 1, entry 1: the type's second list holds one entry.
        {"last use record", {}, [&](std::vector<uint8_t>& b) { put_i32(b, last_use_row(), ((0 * 2 + 1) << 16 | 1) + 1); }},
        {"last use record", {}, [&](std::vector<uint8_t>& b) { put_i32(b, last_use_row(), (kEffectKindCount * 2) << 16 | 1); }},
        {"object reference", {}, [&](std::vector<uint8_t>& b) { put_i32(b, kTreeStoreRef + 4, 4000); }},
        {"beyond the pool's used count", {}, [&](std::vector<uint8_t>& b) { put_i32(b, kTreeStoreRef + 4, 9); }},
        {"used count beyond the pool", {}, [&](std::vector<uint8_t>& b) { put_i32(b, 0, kPoolCapacity[kPoolPassive] + 1); }},
        {"free-index list",
         {},
         [&](std::vector<uint8_t>& b) { put_i32(b, 4 + Record(Slot(kPoolPassive, 0)).size() + 4, kFreeIndexEntries + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The refused load before this emptied the pools, and the case before it may have spoiled
        // the session.
        Build();
        if (c.before) c.before();
        std::vector<uint8_t> bytes = Section();
        if (c.patch) c.patch(bytes);
        StartLog();
        EXPECT_FALSE(Load(bytes, bytes.size()));
        // One line per refusal: the first error ends the reading, and the pools read up to then
        // are emptied too.
        EXPECT_EQ(LoggedLines(), 1);
        EXPECT_NE(Logged().find(c.what), std::string::npos) << Logged();
        EXPECT_TRUE(PoolsEmpty());
    }
}

TEST_F(ObjectPersistence, ARouteIsCheckedAgainstTheMapOfItsLayer) {
    MapGrid small(4, 4, MAP_VIEW_SETUP{});
    struct Case {
        const char* what;
        const MapGrid* layer_map;
        bool loads;
    };
    const Case cases[] = {
        {"its own layer's map", &map_, true},
        {"a map the route does not fit", &small, false},
        {"no map for the layer", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        GAME_OBJECT& carried = Slot(kPoolMain, 3);
        // The carried unit moves to layer 1, which is valid once the context has two layers. The
        // first unit's route stays on layer 0 with the fixture's map, so the outcome depends on
        // this one.
        carried.layer = 1;
        carried.route = new UnitRoute(SampleRoute());
        context_.layerCount = 2;
        context_.maps[1] = c.layer_map;
        const std::vector<uint8_t> bytes = Section();
        StartLog();
        EXPECT_EQ(Load(bytes, bytes.size()), c.loads);
        EXPECT_EQ(LoggedLines(), c.loads ? 0 : 1);
    }
}

TEST_F(ObjectPersistence, CutAtEveryByteFailsCleanly) {
    const std::vector<uint8_t> bytes = Section();
    // Switched off for the loop, which would otherwise write a line for each byte of the section.
    GAME_CONFIG.disableErrorLog = true;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Build();
        // The bytes are the same throughout; the cut makes the reader see a shorter file. Stopping
        // at the first failure keeps a broken reader from reporting thousands of times.
        ASSERT_FALSE(Load(bytes, cut)) << cut;
        ASSERT_TRUE(PoolsEmpty()) << cut;
    }
    GAME_CONFIG.disableErrorLog = false;
    Build();
    // One line, naming the pool (the route's reader names the route itself).
    const size_t tree = Record(Slot(kPoolPassive, 0)).size();
    // A pool takes 4 bytes for its used count, then its records, then 16 bytes for the free lists
    // when these are empty. Pool 4 holds one research record of 24 bytes, so it takes 44.
    const size_t pool3 = 4 + tree + 16, pool4 = 4 + 24 + 16;
    struct Cut {
        size_t at;
        const char* names;
    };
    // A cut at a pool's first byte is blamed on that pool, one inside a record on its slot too.
    // kTreeStoreRef + 6 falls into the slot number of the 8-byte reference, and the last byte
    // belongs to pool 2, written last.
    const Cut cuts[] = {
        {0, "pool 3:"},
        {2, "pool 3:"},
        {kTreeStoreRef + 6, "pool 3, slot 0:"},
        {pool3, "pool 4:"},
        {pool3 + pool4, "pool 0:"},
        {pool3 + pool4 + 4 + 600, ""},  // inside the unit's route
        {bytes.size() - 1, "pool 2:"},
    };
    for (const Cut& cut : cuts) {
        Build();
        StartLog();
        EXPECT_FALSE(Load(bytes, cut.at)) << cut.at;
        EXPECT_EQ(LoggedLines(), 1) << cut.at;
        EXPECT_NE(Logged().find(cut.names), std::string::npos) << cut.at << " " << Logged();
    }
    Build();
    // The uncut bytes still load, so the failures above come from the cuts and not from the
    // section.
    EXPECT_TRUE(Load(bytes, bytes.size()));
}

}  // namespace
