/*
 * Runs the capacity check, boarding and leaving on real object pools, with small hand-filled type
 * tables and with every outside effect replaced by a recorder. The fixture puts one carrier at
 * (10, 10), and the tests add passengers and move them on and off it. Effects such as leaving the
 * map or refunding append a word to one shared list, so a test can check which of them ran and in
 * what order. Pools, type tables, services and the random state are globals, so setup and teardown
 * have to mirror each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/object_type.h"
#include "engine/base/random.h"
#include "sim/carrying.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"

namespace {

// The values double as indexes into both types_.types and TypeParts(), so the two tables must be
// sized together.
enum CarryType : uint16_t { kCarrier, kPassenger, kStranger, kCarryTypeCount };
constexpr uint8_t kLocal = 0;

class Carrying : public ::testing::Test {
protected:
    // Services are reset before the recorders go in, so anything not set here keeps its default.
    // The pools must exist before Add makes the carrier.
    Carrying() {
        types_.types.resize(kCarryTypeCount);
        types_.typeCount = kCarryTypeCount;
        for (OBJECT_TYPE& t : types_.types) t.kind = kObjectUnit;
        OBJECT_TYPE& carrier = types_.types[kCarrier];
        carrier.optB6.Fill(4);
        // The types the carrier accepts. kStranger is absent, which is why it is refused even with
        // an empty carrier.
        carrier.unitNames.indexes = {-1, kPassenger};
        // Also sets how far an exit search reaches: 2 + 4 = 6 rings.
        carrier.footprintWidth = 2;
        types_.types[kPassenger].actionSlots[kSlotMove] = 1;
        GetObjectCreationHooks().types = &types_;
        TypeParts().assign(kCarryTypeCount, TYPE_PARTS{});
        // The carrier's link and the passenger's slot share the name "seat". The slot's offset (1,
        // 2) shows up later as the boarded unit's cell.
        TypeParts()[kCarrier].links.push_back({String("seat"), 0, 1, {}});
        TypeParts()[kPassenger].slots.push_back({String("seat"), 1, 2});
        ResetCarryingServices();
        CARRYING_SERVICES& s = GetCarryingServices();
        s.localPlayer = kLocal;
        s.leaveMap = [this](GAME_OBJECT&) { calls_.push_back("leave map"); };
        s.enterMap = [this](GAME_OBJECT& o) {
            calls_.push_back("enter map " + std::to_string(o.cellX) + "," + std::to_string(o.cellY));
        };
        s.visibilityChanged = [this](GAME_OBJECT&) { calls_.push_back("visibility"); };
        s.playCaptureSound = [this](GAME_OBJECT&) { calls_.push_back("capture"); };
        s.refundCost = [this](GAME_OBJECT&) { calls_.push_back("refund"); };
        s.removeObject = [this](GAME_OBJECT&) { calls_.push_back("remove"); };
        RANDOM_STATE = 4242;
        RANDOM_DRAW_SUM = 0;
        CreateObjectPools(true);
        carrier_ = Add(kCarrier, 1, 10, 10);
    }
    // The creation hook points at types_, a member of this fixture, so it is cleared before that
    // member goes away.
    ~Carrying() override {
        FreeObjectPools();
        ResetCarryingServices();
        TypeParts().clear();
        GetObjectCreationHooks().types = nullptr;
    }

    // Makes a unit that stands alone: it is its own root until it boards, and it has a queue
    // because boarding puts a command there.
    GAME_OBJECT* Add(uint16_t type, uint8_t owner, int16_t x, int16_t y) {
        GAME_OBJECT* o = AddObjectToPool(*GetPool(kPoolMain), types_, x, y, type, owner, 0, false);
        o->cellX = x;
        o->cellY = y;
        o->root = o;
        o->queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        return o;
    }

    OBJECT_TYPE_LIST types_;
    std::vector<std::string> calls_;
    GAME_OBJECT* carrier_ = nullptr;
};

TEST_F(Carrying, CanCarryWeighsSizeAgainstTheOwnersCapacityAndTheAcceptedTypes) {
    struct Case {
        uint16_t type;
        uint8_t size;      // the passenger type's size value, 0 for the living default of 2
        uint8_t load;      // already on board
        uint8_t carrier_owner;
        bool carries;
    };
    // The load plus the size may equal the capacity of 4 but not pass it: 2 + 2 fits, 3 + 2 does
    // not; 1 + 3 fits, 2 + 3 does not.
    const Case cases[] = {
        {kPassenger, 0, 0, 1, true},  {kPassenger, 0, 2, 1, true},   {kPassenger, 0, 3, 1, false},
        {kPassenger, 3, 1, 1, true},  {kPassenger, 3, 2, 1, false},  {kStranger, 0, 0, 1, false},
        {kPassenger, 0, 0, 5, false},  // player 5's copy of the capacity is smaller
    };
    // Only this player's copy drops to 1, so the same empty carrier refuses a size of 2 once
    // player 5 owns it.
    types_.types[kCarrier].optB6.player[5] = 1;
    for (const Case& c : cases) {
        types_.types[c.type].optA5.Fill(c.size);
        GAME_OBJECT* passenger = Add(c.type, 1, 3, 3);
        carrier_->carriedLoad = c.load;
        carrier_->owner = c.carrier_owner;
        EXPECT_EQ(CanCarry(*carrier_, *passenger), c.carries)
            << "type " << c.type << " size " << int(c.size) << " load " << int(c.load);
        FreeObjectSlot(*passenger);
    }
    types_.types[kPassenger].active = 0;  // not living: size 0 fits anywhere
    types_.types[kPassenger].optA5.Fill(0);
    carrier_->owner = 1;
    // A full carrier: 4 + 0 still fits, where the living default would give 6.
    carrier_->carriedLoad = 4;
    EXPECT_TRUE(CanCarry(*carrier_, *Add(kPassenger, 1, 3, 3)));
}

TEST_F(Carrying, AUnitBoardsAndLeavesThroughTheExit) {
    GAME_OBJECT* unit = Add(kPassenger, 1, 3, 3);
    // Set so that the check after leaving can show it was cleared.
    unit->hasOrders = 1;
    BoardCarrier(*unit, *carrier_);
    EXPECT_EQ(unit->parent, carrier_);
    EXPECT_EQ(unit->root, carrier_);
    EXPECT_EQ(unit->cellX, 11);  // the carrier's cell and the slot's offset
    EXPECT_EQ(unit->cellY, 12);
    EXPECT_EQ(unit->pixelX, 11);
    // The record points into the type's vector of links, so adding links while a unit is aboard
    // could leave it dangling.
    EXPECT_EQ(unit->linkRecord, &TypeParts()[kCarrier].links[0]);
    EXPECT_EQ(carrier_->carriedLoad, 2);
    ASSERT_EQ(unit->queueCount, 1);
    EXPECT_EQ(unit->queue[0].code, 3);
    EXPECT_EQ(calls_, (std::vector<std::string>{"leave map", "visibility"})) << "no capture by another player";

    // One cell on the side of the third ring is free.
    GetCarryingServices().canStandAt = [](const GAME_OBJECT&, int32_t, int32_t x, int32_t y) {
        return x == 13 && y == 10;
    };
    calls_.clear();
    ASSERT_TRUE(LeaveCarrier(*unit, false));
    EXPECT_EQ(unit->parent, nullptr);
    EXPECT_EQ(unit->root, unit);
    EXPECT_EQ(unit->cellX, 13);
    EXPECT_EQ(unit->cellY, 10);
    EXPECT_EQ(unit->linkRecord, &EmptyLinkEntry);
    EXPECT_EQ(carrier_->carriedLoad, 0);
    EXPECT_EQ(unit->hasOrders, 0);
    EXPECT_EQ(calls_, (std::vector<std::string>{"enter map 13,10"}));
    EXPECT_TRUE(LeaveCarrier(*unit, false)) << "no parent: nothing to leave";

    // With (13, 10) free as well, the nearest ring wins.
    struct Case {
        int32_t free_x, free_y, left_x, left_y;
    };
    // Ring 0 and ring 1 beat the free cell on ring 3, while (16, 4) on ring 6 loses to it.
    const Case cases[] = {{10, 10, 10, 10}, {11, 9, 11, 9}, {16, 4, 13, 10}};
    for (const Case& c : cases) {
        BoardCarrier(*unit, *carrier_);
        GetCarryingServices().canStandAt = [&](const GAME_OBJECT&, int32_t, int32_t x, int32_t y) {
            return (x == c.free_x && y == c.free_y) || (x == 13 && y == 10);
        };
        ASSERT_TRUE(LeaveCarrier(*unit, false));
        EXPECT_EQ(unit->cellX, c.left_x) << c.free_x << "," << c.free_y;
        EXPECT_EQ(unit->cellY, c.left_y) << c.free_x << "," << c.free_y;
    }
    // The rings end at the exit's footprint width + 4.
    BoardCarrier(*unit, *carrier_);
    // Column 16 is six cells from the carrier and 17 is seven, so the cells from 17 on must not be
    // used.
    GetCarryingServices().canStandAt = [](const GAME_OBJECT&, int32_t, int32_t x, int32_t y) {
        return (x == 16 && y == 4) || x > 16;
    };
    ASSERT_TRUE(LeaveCarrier(*unit, false)) << "ring 6 is the last";
    EXPECT_EQ(unit->cellX, 16);
    BoardCarrier(*unit, *carrier_);
    GetCarryingServices().canStandAt = [](const GAME_OBJECT&, int32_t, int32_t x, int32_t) { return x > 16; };
    EXPECT_FALSE(LeaveCarrier(*unit, false)) << "ring 7 is beyond the exit's reach";
}

TEST_F(Carrying, StayingTakesTheCarriersOwnCell) {
    GAME_OBJECT* unit = Add(kPassenger, 1, 3, 3);
    BoardCarrier(*unit, *carrier_);
    GetCarryingServices().grantsPopulation = [](const OBJECT_TYPE&) { return true; };
    // canStandAt keeps its default, under which an ordinary exit is blocked, so staying does not
    // depend on a free cell.
    ASSERT_TRUE(LeaveCarrier(*unit, true));
    EXPECT_EQ(unit->cellX, 10);
    EXPECT_EQ(unit->cellY, 10);
    EXPECT_EQ(carrier_->carriedLoad, 0);
    EXPECT_EQ(unit->populationShare, 2) << "the carrier grants the passenger's size";
}

TEST_F(Carrying, ABlockedExitKeepsThePassengerOrRefundsIt) {
    GAME_OBJECT* unit = Add(kPassenger, 1, 3, 3);
    BoardCarrier(*unit, *carrier_);
    calls_.clear();
    // A plain failure must change nothing: the unit is still aboard, its load still counts and no
    // effect ran.
    EXPECT_FALSE(LeaveCarrier(*unit, false));
    EXPECT_EQ(unit->parent, carrier_);
    EXPECT_EQ(carrier_->carriedLoad, 2);
    EXPECT_TRUE(calls_.empty());

    GetCarryingServices().refunds = [](const OBJECT_TYPE&) { return true; };
    // Still false, yet the unit is refunded, then removed, and its load is released. The result
    // alone does not tell a caller that the passenger is still there.
    EXPECT_FALSE(LeaveCarrier(*unit, false));
    EXPECT_EQ(calls_, (std::vector<std::string>{"refund", "remove"}));
    EXPECT_EQ(carrier_->carriedLoad, 0);
}

TEST_F(Carrying, ALocalUnitCapturesANeutralCarrierOnce) {
    carrier_->owner = kNeutralOwner;
    BoardCarrier(*Add(kPassenger, kLocal, 3, 3), *carrier_);
    // The second local unit fits (2 + 2 = 4) but must not sound the capture again.
    BoardCarrier(*Add(kPassenger, kLocal, 4, 3), *carrier_);
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "capture"), 1);
}

TEST_F(Carrying, ATeleportExitGivesUpWhenNoPlaceAllowsIt) {
    CARRYING_SERVICES& s = GetCarryingServices();
    s.exitMode = [](const OBJECT_TYPE&) { return kTeleportExit; };
    s.layerCount = 2;
    // With two layers and an 8 x 8 map, the draws run up to 1 for the layer and up to 7 for each
    // coordinate.
    s.mapSize = [](int32_t, int32_t& w, int32_t& h) { w = h = 8; };
    int32_t tries = 0;
    s.placementAllows = [&](const GAME_OBJECT&, int32_t, int32_t, int32_t) {
        ++tries;
        return false;
    };
    GAME_OBJECT* unit = Add(kPassenger, 1, 3, 3);
    BoardCarrier(*unit, *carrier_);
    EXPECT_FALSE(LeaveCarrier(*unit, false)) << "a world with no room must not hold the game";
    EXPECT_EQ(tries, kTeleportTries);
    EXPECT_EQ(unit->parent, carrier_);

    // The first allowed draw places it: three draws per try, all in the sum.
    tries = 0;
    int32_t placed_layer = -1, placed_x = -1, placed_y = -1;
    s.placementAllows = [&](const GAME_OBJECT&, int32_t layer, int32_t x, int32_t y) {
        // Two refusals and one success make three tries, so nine draws in all.
        if (++tries < 3) return false;
        placed_layer = layer;
        placed_x = x;
        placed_y = y;
        return true;
    };
    const uint32_t state = RANDOM_STATE, sum = RANDOM_DRAW_SUM;
    ASSERT_TRUE(LeaveCarrier(*unit, false));
    EXPECT_EQ(unit->layer, placed_layer);
    EXPECT_EQ(unit->cellX, placed_x);
    EXPECT_EQ(unit->cellY, placed_y);
    EXPECT_EQ(unit->parent, nullptr);
    uint32_t expected = sum;
    RANDOM_STATE = state;
    // Replays the draws from the saved state in the order layer, x, y. Every third draw, starting
    // with the first, has the layer's bound of 1. Changing the order or number of draws breaks the
    // sum.
    for (int draw = 0; draw < 9; ++draw) expected += static_cast<uint32_t>(RandomInt(draw % 3 == 0 ? 1 : 7, 0));
    EXPECT_EQ(RANDOM_DRAW_SUM, expected);
}

}  // namespace
