/*
 * Creates objects from a small made-up type list and checks the outcome through LastCreatedObject,
 * the pools and the error log. The fixture puts its own types, a fixed placement answer and a
 * short initialisation into the global creation hooks, and gives each type an empty parts list for
 * the tests to fill. Creation expands those lists into a top object and its parts, whose order and
 * slot numbers are then compared. Hooks, pools and parts lists are global, so TearDown puts them
 * back before the types are destroyed. The last test needs no fixture and swaps whole type lists
 * instead.
 */
#include "sim/object_create.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/error_log.h"
#include "data/object_type.h"
#include "map/fog.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/sight_mask.h"
#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

// The values index types_.types, the kinds array and TypeParts, so their order matters. The log
// checks depend on it too: "type0" is kUnit and "type4" is kSelfLinking.
enum : int32_t { kUnit, kBuilding, kPart, kPartWithParts, kSelfLinking, kEffectPart, kTypeCount };

class ObjectCreate : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's error log.
        folder_ = std::filesystem::temp_directory_path() / ("object_create_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SetErrorLogFolder(folder_.string().c_str());
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectBuilding, kObjectUnit,
                                           kObjectUnit, kObjectUnit, kObjectEffect};
        kl::test::FillTestTypes(types_, kinds);
        // Any count other than 1 makes the building staged for the initialisation below, so it
        // starts at 1 hit point.
        types_.types[kBuilding].constructionFrames = 3;
        CreateObjectPools();
        // This must be a copy taken before the changes, because the reference on the next line
        // names the same global record.
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        hooks.gameBuild = true;
        // The fixed answer ignores cell and type, so tests may stack objects on one cell and need
        // no map.
        hooks.testPlacement = [](int32_t&, int32_t&, const GAME_OBJECT*, int32_t, int32_t, int32_t) { return 10; };
        // The lambda keeps a pointer to the fixture, so it must be out of the global hooks before
        // the fixture is destroyed.
        hooks.setTypeState = [this](int32_t player, int32_t type, int32_t state) {
            owned_.push_back({player, type, state});
        };
        // The part of the initialisation these tests rely on: a building of several stages
        // starts at 1 of its hit points, everything else complete.
        SetInitObjectFromType([](GAME_OBJECT& o) {
            const bool staged = o.type->kind == kObjectBuilding && o.type->constructionFrames != 1;
            o.hitPoints = o.builtPoints = staged ? 1 : o.maxHitPoints;
            o.childOrder = 0;
            o.childCount = 0;
        });
        // One empty entry per type makes TypeParts()[type] valid for the whole enum and drops
        // links left from an earlier test.
        TypeParts().assign(kTypeCount, TYPE_PARTS{});
    }
    void TearDown() override {
        SetInitObjectFromType(nullptr);
        RestorePartTypeFlags();
        GetObjectCreationHooks() = saved_hooks_;
        GetObjectSightHooks() = OBJECT_SIGHT_HOOKS{};
        TypeParts().clear();
        FreeObjectPools();
        SetErrorLogFolder("");
        std::filesystem::remove_all(folder_);
    }
    // Returns the whole log as one string. If nothing has been logged and the file does not exist,
    // the result is empty and a search in it finds nothing.
    std::string ErrorLog() const {
        std::ifstream in(folder_ / "error.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Builds one link of a composite type. A self entry marks the place of the composite itself
    // among its parts, so the tests give it no alternatives.
    static TYPE_LINK_RECORD Link(const char* name, std::vector<int16_t> alternatives, bool self = false) {
        TYPE_LINK_RECORD link;
        link.name = String(name);
        link.alternatives = std::move(alternatives);
        link.selfEntry = self ? 1 : 0;
        return link;
    }
    // Sums the inUse flags, which works as a count because a live object holds 1 there.
    int32_t LiveCount(int pool) const {
        int32_t n = 0;
        const OBJECT_POOL& p = *GetPool(pool);
        for (int32_t i = 0; i < p.count; ++i) n += p[i].inUse;
        return n;
    }
    // The live objects of pools 0 and 3 (a part's type turns passive once made, so later
    // parts of that type go to pool 3), as (slot number, order number) per parent.
    static std::vector<std::pair<int, int32_t>> ChildrenOf(const GAME_OBJECT* parent) {
        std::vector<std::pair<int, int32_t>> out;
        for (int id : {kPoolMain, kPoolPassive}) {
            const OBJECT_POOL& p = *GetPool(id);
            for (int32_t i = 0; i < p.count; ++i)
                if (p[i].inUse && p[i].parent == parent) out.emplace_back(p[i].parentSlotNumber, p[i].childOrder);
        }
        // Sorting by slot and then order number makes the result independent of which pool or
        // position a part landed in, so tests can compare it with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Returns the first live object of the type, searching the main pool before the passive one,
    // or null if there is none.
    static const GAME_OBJECT* FindType(int32_t type) {
        for (int id : {kPoolMain, kPoolPassive}) {
            const OBJECT_POOL& p = *GetPool(id);
            for (int32_t i = 0; i < p.count; ++i)
                if (p[i].inUse && p[i].typeIndex == type) return &p[i];
        }
        return nullptr;
    }

    // One call of the setTypeState hook, kept in call order in owned_.
    struct OWNED {
        int32_t player, type, state;
    };
    std::filesystem::path folder_;
    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
    std::vector<OWNED> owned_;
};

// Runs the self entry through all four positions. With k = 2 the parts at links 0, 1 and 3 take
// those numbers and the top object takes 2.
TEST_F(ObjectCreate, ASelfEntryAtLinkKTakesOrderNumberK) {
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        TYPE_PARTS& parts = TypeParts()[kUnit];
        // The same type is used in each round, so the links of the last round must go first.
        parts.links.clear();
        for (size_t i = 0; i < 4; ++i) parts.links.push_back(i == k ? Link("self", {}, true) : Link("a", {kPart}));
        ASSERT_TRUE(CreateObject(10, 12, kUnit, 0, 0, nullptr));
        GAME_OBJECT* top = LastCreatedObject();
        EXPECT_EQ(top->typeIndex, kUnit);
        EXPECT_EQ(top->childOrder, static_cast<int32_t>(k));
        EXPECT_EQ(top->parentSlotNumber, k);
        // The parts carry the other numbers in link order.
        std::vector<std::pair<int, int32_t>> expected;
        for (int32_t i = 0; i < 4; ++i)
            if (i != static_cast<int32_t>(k)) expected.emplace_back(i, i);
        EXPECT_EQ(ChildrenOf(top), expected);
        // Parts take no part in play for the rest of the session; a new one restores them.
        EXPECT_EQ(types_.types[kPart].active, 0);
        EXPECT_EQ(types_.types[kPart].playable, 0);
        // Restoring in each round means the next check for 0 sees a fresh change and not the flag
        // left by this round.
        RestorePartTypeFlags();
        EXPECT_EQ(types_.types[kPart].active, 1);
        EXPECT_EQ(types_.types[kPart].playable, 1);
    }
}

TEST_F(ObjectCreate, NestedPartsAreExpandedDepthFirst) {
    TypeParts()[kUnit].links = {Link("a", {kPartWithParts}), Link("self", {}, true)};
    TypeParts()[kPartWithParts].links = {Link("b", {kPart}), Link("self", {}, true), Link("b", {kPart})};
    ASSERT_TRUE(CreateObject(5, 5, kUnit, 1, 0, nullptr));
    GAME_OBJECT* top = LastCreatedObject();
    // Order: inner part 0, the nested composite 1 (its own self entry, link 1, gives its
    // number and slot), inner part 2, the top object 3.
    const GAME_OBJECT* nested = FindType(kPartWithParts);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->root, top);
    EXPECT_EQ(ChildrenOf(top), (std::vector<std::pair<int, int32_t>>{{1, 1}}));
    EXPECT_EQ(ChildrenOf(nested), (std::vector<std::pair<int, int32_t>>{{0, 0}, {2, 2}}));
    // Order numbers run on through the whole tree, so the three objects made from link 0 come
    // first, although the top's own entry is link 1.
    EXPECT_EQ(top->childOrder, 3);
}

TEST_F(ObjectCreate, BuildingsStartAtOneOrComplete) {
    ASSERT_TRUE(CreateObject(3, 3, kBuilding, 2, 0, nullptr));
    EXPECT_EQ(LastCreatedObject()->builtPoints, 1);
    EXPECT_EQ(LastCreatedObject()->hitPoints, 1);
    // An unfinished building does not report a type state; the finished one below reports exactly
    // one.
    EXPECT_TRUE(owned_.empty());

    // The initialisation gives this three-stage type 1 point, so reaching 100 shows that the
    // finished path gets past the stages.
    ASSERT_TRUE(CreateFinishedObject(kBuilding, 6, 6, 2, 0, false));
    GAME_OBJECT* done = LastCreatedObject();
    EXPECT_EQ(done->builtPoints, done->maxHitPoints);
    EXPECT_EQ(done->builtPoints, 100);
    ASSERT_EQ(owned_.size(), 1u);
    EXPECT_EQ(owned_[0].player, 2);
    EXPECT_EQ(owned_[0].type, kBuilding);
    EXPECT_EQ(owned_[0].state, 2);
    // The stage count is the type's own again.
    EXPECT_EQ(types_.types[kBuilding].constructionFrames, 3);

    // A type of one stage starts complete without help.
    types_.types[kBuilding].constructionFrames = 1;
    ASSERT_TRUE(CreateObject(9, 9, kBuilding, 2, 0, nullptr));
    EXPECT_EQ(LastCreatedObject()->builtPoints, 100);

    // Only units and buildings are made finished.
    EXPECT_FALSE(CreateFinishedObject(kEffectPart, 1, 1, 0, 0, false));
    // The creation just before succeeded, so null here shows that a refused call also clears the
    // last created object.
    EXPECT_EQ(LastCreatedObject(), nullptr);
}

// kUnit has no links here, so each call takes exactly one slot and the pool is full after capacity
// calls. Both ways of creating must then return false, clear the last object and leave the count
// at capacity.
TEST_F(ObjectCreate, AFullPoolFailsCleanly) {
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    for (int32_t i = 0; i < pool.capacity; ++i) ASSERT_TRUE(CreateObject(1, 1, kUnit, 0, 0, nullptr));
    EXPECT_FALSE(CreateObject(1, 1, kUnit, 0, 0, nullptr));
    EXPECT_EQ(LastCreatedObject(), nullptr);
    EXPECT_FALSE(PlaceNewObject(1, 1, kUnit, 0, 0, nullptr));
    EXPECT_EQ(LastCreatedObject(), nullptr);
    EXPECT_EQ(pool.count, pool.capacity);
}

TEST_F(ObjectCreate, APartThatCannotBeMadeIsSkippedWithALine) {
    OBJECT_POOL& effects = *GetPool(kPoolProjectiles);
    // Effects live in the projectile pool, so filling it makes the "fire" part impossible while
    // units can still be made.
    for (int32_t i = 0; i < effects.capacity; ++i) ASSERT_TRUE(PlaceNewObject(1, 1, kEffectPart, 0, 0, nullptr));
    TypeParts()[kUnit].links = {Link("fire", {kEffectPart}), Link("self", {}, true), Link("a", {kPart})};
    ASSERT_TRUE(CreateObject(4, 4, kUnit, 0, 0, nullptr));
    GAME_OBJECT* top = LastCreatedObject();
    EXPECT_EQ(top->typeIndex, kUnit);
    EXPECT_EQ(top->childOrder, 0);
    // The failed part at link 0 uses up no order number: the top at link 1 gets 0 and the part at
    // link 2 gets 1. The slot number stays the link index, hence {2, 1}.
    EXPECT_EQ(ChildrenOf(top), (std::vector<std::pair<int, int32_t>>{{2, 1}}));
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("fire"), std::string::npos) << log;
    // The second search starts one character after the first hit, so finding nothing means the
    // name occurs once.
    EXPECT_EQ(log.find("fire", log.find("fire") + 1), std::string::npos) << "one line for the part";
}

// The first creation logs the empty link and clears its active flag, so the second passes over it
// silently. The object itself is made both times, even without a self entry.
TEST_F(ObjectCreate, ALinkWithoutAlternativesIsReportedOnce) {
    TypeParts()[kUnit].links = {Link("none", {})};
    ASSERT_TRUE(CreateObject(4, 4, kUnit, 0, 0, nullptr));
    ASSERT_TRUE(CreateObject(4, 4, kUnit, 0, 0, nullptr));
    const std::string log = ErrorLog();
    const std::string line = std::string("type0") ;
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
    EXPECT_EQ(TypeParts()[kUnit].links[0].active, 0);
}

TEST_F(ObjectCreate, ATypeLinkingToItselfStopsAtTheStackDepth) {
    TypeParts()[kSelfLinking].links = {Link("me", {kSelfLinking})};
    ASSERT_TRUE(CreateObject(2, 2, kSelfLinking, 0, 0, nullptr));
    // The top object was made first and sits in slot 0; it is reported as the last created
    // although its parts were made after it.
    EXPECT_EQ(LastCreatedObject(), &(*GetPool(kPoolMain))[0]);
    // The stack's objects and the last part, made but not expanded.
    EXPECT_EQ(LiveCount(kPoolMain) + LiveCount(kPoolPassive), kPartStackDepth + 1);
    EXPECT_NE(ErrorLog().find("type4"), std::string::npos);
}

TEST_F(ObjectCreate, SightIsAppliedOnceAndTakenExactly) {
    // Who gets sight on placement: units; buildings only complete; never the neutral side or a
    // masked owner.
    GetObjectSightHooks().noSightOwners = [](const OBJECT_TYPE&) -> uint8_t { return 1u << 3; };
    struct CASE {
        int32_t type;
        int32_t owner;
        bool finished;
        bool sees;
    } cases[] = {
        {kUnit, 0, false, true},      {kUnit, 8, false, false},    {kUnit, 3, false, false},
        {kBuilding, 0, false, false}, {kBuilding, 0, true, true},  {kEffectPart, 0, false, false},
    };
    for (const CASE& c : cases) {
        // The trace number is type times 100 plus owner, so both building cases show as 100.
        SCOPED_TRACE(c.type * 100 + c.owner);
        ASSERT_TRUE(c.finished ? CreateFinishedObject(c.type, 5, 7, c.owner, 0, false)
                               : CreateObject(5, 7, c.type, c.owner, 0, nullptr));
        EXPECT_EQ(LastCreatedObject()->sight.applied, c.sees ? 1 : 0);
    }

    // What was added is what is taken, wherever the object stands by then.
    MapGrid map(40, 40);
    MapGrid* saved = LoadedMaps[0];
    LoadedMaps[0] = &map;
    // A fixed mask for any object leaves the cell and the owner as the only things that can differ
    // between adding and removing.
    GetObjectSightHooks().maskFor = [](const GAME_OBJECT&) { return GetSightMask(1, 2, 1); };
    GAME_OBJECT object;
    object.type = &types_.types[kUnit];
    object.owner = 1;
    object.cellX = 10;
    object.cellY = 14;
    // The counts start above zero, so a removal that cleared the cells instead of subtracting
    // would show up.
    AddViewer(map, 1, 5, 7, false);  // earlier viewers there
    AddViewer(map, 1, 6, 7, false);
    const uint16_t before = map.Visibility(1, 5, 7);
    const uint16_t beside = map.Visibility(1, 6, 7);
    EXPECT_TRUE(AddObjectSight(object));
    EXPECT_FALSE(AddObjectSight(object));
    EXPECT_EQ(map.Visibility(1, 5, 7), before + 1);
    // Sight is kept at half the cell resolution: cell (10, 14) gives (5, 7). These stored values,
    // with the owner, are what removal works from.
    EXPECT_EQ(object.sight.halfRow, 5);
    EXPECT_EQ(object.sight.halfColumn, 7);
    EXPECT_EQ(object.sight.owner, 1);
    // Cell and owner change while the sight is applied. Removal must still hit (5, 7) of player 1,
    // not the position and owner held now.
    object.cellX = 30;
    object.owner = 2;
    EXPECT_TRUE(RemoveObjectSight(object));
    EXPECT_FALSE(RemoveObjectSight(object));
    EXPECT_EQ(map.Visibility(1, 5, 7), before);
    EXPECT_EQ(map.Visibility(1, 6, 7), beside);
    // The map is a local object, so the global pointer has to be put back before the test returns.
    LoadedMaps[0] = saved;
}

TEST_F(ObjectCreate, AGhostCopiesTheBuildingButOwnsNothing) {
    ASSERT_TRUE(CreateFinishedObject(kBuilding, 6, 8, 1, 0, false));
    GAME_OBJECT& building = *LastCreatedObject();
    building.name = String("store");
    // The building gets a real queue and a count of 2, so the ghost's empty queue below is a
    // result and not just a default.
    building.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
    building.queueCount = 2;
    building.strength = 7;
    CreateFogGhost(building);
    // Making a ghost must not disturb the last created object, which still names the building.
    EXPECT_EQ(LastCreatedObject(), &building);
    const GAME_OBJECT& ghost = (*GetPool(kPoolGhosts))[0];
    EXPECT_TRUE(ghost.inUse);
    EXPECT_EQ(ghost.type, building.type);
    EXPECT_EQ(ghost.strength, 7);
    EXPECT_EQ(ghost.name.view(), building.name.view());
    EXPECT_EQ(ghost.queue, nullptr);
    EXPECT_EQ(ghost.queueCount, 0);
    EXPECT_EQ(ghost.sourceObject, &building);
    // The link holds the source's tick beside the pointer, and both are needed to tell whether it
    // still aims at the same object.
    EXPECT_TRUE(LinkStillAims(ghost.sourceObject, ghost.sourceTick));
    EXPECT_EQ(ghost.root, &ghost);
    EXPECT_EQ(ghost.screenX, kOffScreen);
    EXPECT_EQ(ghost.sight.applied, 0);
}

}  // namespace
}  // namespace kl::test

// Figures are taken from the loaded types; the creation's own only while nothing is loaded or
// they are the loaded ones (a finished session leaves the creation naming its freed types).
TEST(CurrentTypeList, PrefersTheLoadedTypesOverAStaleCreationList) {
    OBJECT_TYPE_LIST own;
    const OBJECT_TYPE_LIST* saved_creation = GetObjectCreationHooks().types;
    // Moving the pointer out leaves the resources empty, which is the "nothing loaded" state the
    // first check needs.
    std::unique_ptr<OBJECT_TYPE_LIST> saved_loaded = std::move(GetGameResources().types);

    GetObjectCreationHooks().types = &own;
    EXPECT_EQ(CurrentTypeList(), &own) << "nothing loaded: the creation's list";
    GetGameResources().types = std::make_unique<OBJECT_TYPE_LIST>();
    const OBJECT_TYPE_LIST* loaded = GetGameResources().types.get();
    EXPECT_EQ(CurrentTypeList(), loaded) << "a stale creation list is not read";
    GetObjectCreationHooks().types = loaded;
    EXPECT_EQ(CurrentTypeList(), loaded);

    // This frees the list made above, whose address the creation hooks still hold until the next
    // line replaces it.
    GetGameResources().types = std::move(saved_loaded);
    GetObjectCreationHooks().types = saved_creation;
}
