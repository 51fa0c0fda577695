#pragma once
// INTELLECT_BASE: a cluster of a computer player's buildings on one layer with its four
// standing commands (0 Wait, 1 Building, 2 Guard, 3 Wait for the main object's task offers). A
// base counts every round what it owns, what is coming and what it can produce, raises the
// alarm, refills its guards, balances workers and fighters with the other bases and asks for
// units and towers. Each store of a base heads an INTELLECT_GROUP: the workers that deliver to
// it and the resources found around it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ai_links.h"
#include "ai/intellect_command.h"

struct GAME_OBJECT;
struct QUEUED_COMMAND;

namespace kl::ai {

class Intellect;
class IntellectCommandWait;

constexpr int kStandingCommandCount = 4;
constexpr int32_t kBaseStaticCapacity = 100;
constexpr int32_t kBaseListStep = 10;
// Bounds the reader puts on a list's capacity: far beyond any game, small enough to allocate.
constexpr int32_t kMaxListCapacity = 4096;

// The standing commands by number.
enum StandingCommand : int32_t { kStandingWait = 0, kStandingBuilding = 1, kStandingGuard = 2, kStandingOffer = 3 };

struct BASE_OBJECT_LIST {
    int32_t count = 0;
    std::array<OBJECT_LINK, kBaseStaticCapacity> items{};
    // Further objects than the capacity are not listed.
    void Append(GAME_OBJECT* object) {
        if (count < kBaseStaticCapacity) items[static_cast<size_t>(count++)].Set(object);
    }
    // Entry i, none when its object is gone.
    GAME_OBJECT* At(int32_t i) const {
        return i >= 0 && i < count && i < kBaseStaticCapacity ? items[static_cast<size_t>(i)].Get() : nullptr;
    }
};

// A growable list whose entries may be empty; its capacity grows by the step.
template <typename T>
struct GROWING_LIST {
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t step = kBaseListStep;
    std::vector<std::unique_ptr<T>> items;  // capacity entries

    T* At(int32_t index) const {
        return index >= 0 && index < count && index < static_cast<int32_t>(items.size())
                   ? items[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    // The first empty entry, or a new one at the end; the capacity grows to hold it.
    int32_t FreeIndex() {
        int32_t index = count;
        for (int32_t i = 0; i < count; ++i)
            if (!items[static_cast<size_t>(i)]) {
                index = i;
                break;
            }
        if (index >= capacity) {
            const int32_t by = step > 0 ? step : 1;
            capacity = by * (index / by + 1);
        }
        if (static_cast<int32_t>(items.size()) < capacity) items.resize(static_cast<size_t>(capacity));
        return index;
    }
    int32_t Put(std::unique_ptr<T> item) {
        const int32_t index = FreeIndex();
        items[static_cast<size_t>(index)] = std::move(item);
        if (index == count) ++count;
        return index;
    }
};

// The workers that deliver to one store and what was found around it. A group whose store is
// gone keeps its cell as the site of a store to rebuild.
constexpr int32_t kSurveyRadius = 28;
constexpr int32_t kMaxSurveyRadius = 50;
struct INTELLECT_GROUP {
    OBJECT_LINK leader;
    int32_t x = 0, y = 0, layer = 0;
    int32_t wood = 0, stone = 0, minerals = 0;
    int32_t workers = 0;
    int32_t wantedWorkers = 0;
    int32_t maximumWorkers = 0;
    uint8_t resurvey = 1;
    int32_t surveyRadius = kSurveyRadius;
    uint8_t rich = 1;
};
using GROUP_LIST = GROWING_LIST<INTELLECT_GROUP>;

struct INTELLECT_BASE {
    explicit INTELLECT_BASE(int player);

    IntellectCommand& Standing(int32_t which) const { return *standing[static_cast<size_t>(which)]; }
    IntellectCommandWait& WaitCommand() const;

    uint8_t present = 1;
    uint8_t reservedFlag = 0;
    int32_t index = 0;
    int32_t player = 0;
    int32_t layer = 0;
    int32_t enemyDistance = 0;
    int32_t scanCounter = 0;
    int32_t roundCounter = 0;
    // This round: the alarm ran at the round start, or a building of the base is being made.
    uint8_t underAttack = 0;
    // Base rounds the base counts as under attack after one of its objects was hit.
    int32_t alarmCountdown = 0;
    int32_t reservedD = 0;
    uint8_t reservedE = 1;
    GROUP_LIST groups;
    std::array<std::unique_ptr<IntellectCommand>, kStandingCommandCount> standing;
    // One entry per object type, rebuilt each round: complete uncarried objects by type (the
    // requirement counters), what the base can make, what it has and what is coming.
    std::vector<uint16_t> requirements;
    std::vector<uint8_t> available;
    std::vector<uint16_t> owned;
    std::vector<uint16_t> coming;
    BASE_OBJECT_LIST staticObjects;
    BASE_OBJECT_LIST previousStaticObjects;
    int32_t boxMinX = -1000, boxMaxX = 1000, boxMinY = -1000, boxMaxY = 1000;
    // A building the site search could not place for want of an outpost, and where it was to go.
    int32_t linkedBuildingType = -1;
    int32_t linkedBuildingX = 0, linkedBuildingY = 0;
    int32_t alarmCooldown = 0;
    int32_t alarmWait = 0;
    int32_t referenceBuildings = 0;
    int32_t referenceWorkers = 0;
    uint8_t freeWorkers = 0;
};
using BASE_LIST = GROWING_LIST<INTELLECT_BASE>;

// A new base of the player on the layer in the first empty entry (or at the end); its index.
int32_t AddIntellectBase(BASE_LIST& list, int player, int layer);
// Deletes the base; its objects go to the receiving base (-1: they lose their base and their
// standing commands, dynamic commands keep their units).
void RemoveIntellectBase(BASE_LIST& list, int32_t index, int player, int32_t receiving);

// The base's operations over one think round, in the order the round calls them.
void BaseRoundStart(INTELLECT_BASE& base);
void BaseMainObjectOffer(INTELLECT_BASE& base, GAME_OBJECT& main_object);
void BaseAvailability(INTELLECT_BASE& base);
// False: the base has no buildings left and is to be removed.
bool BaseUpdate(INTELLECT_BASE& base);
void BaseProductionPlanner(INTELLECT_BASE& base);

// What the standing commands ask of their base for each unit and order.
void BaseAccounting(INTELLECT_BASE& base, GAME_OBJECT& unit);
void BaseCallBack(GAME_OBJECT& unit, INTELLECT_BASE& base);
// variant 0 the Wait's idle units, 1 the Guard's.
void BaseStandingOrder(INTELLECT_BASE& base, int variant, QUEUED_COMMAND& order, GAME_OBJECT& unit);
// Base `base` sends help to base b of player k (k may be the base's own player).
void BaseDefence(INTELLECT_BASE& base, int k, int32_t b);
// One of the attackers the base's buildings saw, drawn; none without any.
GAME_OBJECT* BaseAttacker(const INTELLECT_BASE& base);
// The kinds of building the base owns among stores, houses, other and production buildings;
// doubled and at least 5, the guards it wants.
int32_t BuildingKinds(const INTELLECT_BASE& base);
int32_t WantedGuards(const INTELLECT_BASE& base);

// The bases of the list not under attack that can make the type; the n-th of them (-1 when
// there are fewer).
int32_t CountBasesForType(const BASE_LIST& list, int32_t type);
int32_t NthBaseForType(const BASE_LIST& list, int32_t type, int32_t n);

// Groups: a new group for the store in the base, its update and the sums of the groups with a
// store (the answer is how many of them are rich).
int32_t CreateGroup(INTELLECT_BASE& base, GAME_OBJECT& store);
void DrawDeliveryCountdown(GAME_OBJECT& store);
void UpdateGroup(INTELLECT_BASE& base, int32_t group);
void SurveyGroup(INTELLECT_BASE& base, INTELLECT_GROUP& group);
int32_t SumGroups(const GROUP_LIST& groups, int32_t& wood, int32_t& stone, int32_t& minerals);

}  // namespace kl::ai
