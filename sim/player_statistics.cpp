/*
 * Rebuilds the per-player figures and object lists from the objects of the main pool, one whole
 * pass at a time. UpdatePlayerStatistics resizes and empties the lists, clears the counters, then
 * visits each live object: first the handlers its type names run, and only if the object survives
 * them is it counted for its owner. The handlers fill the lists and also change the object itself,
 * such as its grown population, magic or idle timer. Type-dependent questions go through one
 * shared set of replaceable hooks. ApplyResearchObjects adds levels, owned marks and side choices
 * from the research pool, and must follow a pass, because the pass sets every level back to 0.
 */
#include "sim/player_statistics.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "data/game_config.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "data/players.h"
#include "sim/animation.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/session_mission.h"
#include "sim/session_players.h"
#include "sim/turning.h"
#include "sim/type_flags.h"

// Runs 0 to 3 and round again, one step per pass; the flag is 1 only during passes that bring it
// to 0. From a fresh install the passes give 1, 2, 3, 0, so the fourth is the first to raise the
// flag.
int32_t STATS_CYCLE_COUNTER = 0;
uint8_t STATS_CYCLE_FLAG = 0;

namespace {

// Used twice: list capacities are rounded up to a multiple of it, and a list that fills up during
// a pass grows by it.
constexpr int32_t kListStep = 5;
constexpr int kGroundAttackList = 11;
constexpr int kAirAttackList = 12;
constexpr int kStateOwned = 2;
constexpr int kStateUnderConstruction = 1;
constexpr int32_t kProduceCommand = 1;
constexpr int32_t kPlayerCommandMode = 2;
constexpr int32_t kAttackCellState = 5;
// A research of the second side gives a computer player the side value 1.
constexpr int32_t kSecondSideValue = 2;
constexpr int32_t kComputerSideValue = 1;

// A function-local static is built on first use, so the hooks are ready even for a caller that
// runs during static initialisation.
PROPERTY_HANDLER_HOOKS& Hooks() {
    static PROPERTY_HANDLER_HOOKS hooks;
    return hooks;
}

// Types already reported for naming a slot without a handler.
std::vector<const OBJECT_TYPE*>& ReportedTypes() {
    static std::vector<const OBJECT_TYPE*> reported;
    return reported;
}

// Index 8, the neutral side, has a record too; a higher index gives null, and callers then skip
// the object.
PLAYER_STATE* OwnerOf(const GAME_OBJECT& object) {
    return object.owner < kPlayerRecordCount ? &PLAYERS[object.owner] : nullptr;
}

bool IsComplete(const GAME_OBJECT& object) { return object.builtPoints >= object.maxHitPoints; }

// An object on a layer beyond the eight slots, or without an owner record, is left out silently.
void AddToObjectList(GAME_OBJECT* object, int category) {
    if (object == nullptr || object->layer >= kLayerSlots) return;
    PLAYER_STATE* owner = OwnerOf(*object);
    if (owner == nullptr) return;
    owner->objectLists[object->layer][static_cast<size_t>(category)].AppendObject(object);
}

template <int Category>
void AddToListN(GAME_OBJECT* object) {
    AddToObjectList(object, Category);
}

// Owned outranks under construction: with one finished copy (2), starting a second one (1) leaves
// the byte at 2, whichever object comes first in the pool. A record without research bytes, or a
// type outside them, is ignored.
void MarkState(PLAYER_STATE& record, int32_t type, uint8_t state) {
    if (!record.research || type < 0 || type >= record.researchCount) return;
    uint8_t& mark = record.research[type];
    if (state == kStateOwned || mark != kStateOwned) mark = state;
}

// The type and every base type down its chain owned; the chain is cut at the type count so a
// looping chain ends too.
void MarkOwnedChain(PLAYER_STATE& record, int32_t type_index, const OBJECT_TYPE& type) {
    MarkState(record, type_index, kStateOwned);
    const OBJECT_TYPE* at = &type;
    for (int32_t steps = 0; steps < record.researchCount && at != nullptr; ++steps) {
        const int32_t base = Hooks().baseType(*at);
        if (base < 0 || base == kNoTypeIndex) break;
        MarkState(record, base, kStateOwned);
        at = Hooks().typeAt(base);
    }
}

// Keeps the highest value met, so the order of the objects does not matter.
void RaiseLevel(PLAYER_STATE& record, const OBJECT_TYPE& type) {
    record.level = std::max(record.level, Hooks().levelValue(type));
}

// Lists of every record and layer sized for the count of the last pass, then emptied.
void ResizeObjectLists() {
    for (PLAYER_STATE& record : PLAYERS) {
        for (auto& layer : record.objectLists) {
            for (OBJECT_LIST& list : layer) {
                const int32_t count = std::max(list.count, 0);
                // Rounds up to whole steps: a last count of 7 gives (7 + 4) / 5 * 5 = 10, and a
                // count of 10 stays 10. A count of 0 gives 0, which frees the array.
                const int32_t capacity = (count + kListStep - 1) / kListStep * kListStep;
                // An array of the right size is kept, so a steady game allocates nothing here. Its
                // old pointers stay in memory but lie beyond the count of 0.
                if (capacity != list.capacity || (capacity > 0 && !list.items)) {
                    list.items = capacity > 0 ? std::make_unique<GAME_OBJECT*[]>(size_t(capacity)) : nullptr;
                    list.capacity = capacity;
                }
                list.growStep = kListStep;
                list.count = 0;
            }
        }
    }
}

void ClearStatistics() {
    for (int p = 0; p < kPlayerRecordCount; ++p) {
        PLAYER_STATE& r = PLAYERS[p];
        if (p < kPlayerCount) {
            r.unitCount = 0;
            r.populationUsed = 0;
            r.populationExtra = 0;
            r.housing = 0;
            r.housed = 0;
            // Starting value for the minimum search in CountObject; it stays, with a null
            // building, when no growing dwelling has less room.
            r.leastRoom = kNoGrowthLeft;
            r.leastRoomBuilding = nullptr;
            r.lastPopulationObject = nullptr;
        }
        // The neutral side too: what the pass rebuilds from its objects.
        r.level = 0;
        r.sideFlags = 0;
        // Only under-construction marks are dropped; CountObject sets them again for what is still
        // being built or queued. Owned marks stay, so a type once completed remains marked after
        // its last object is gone.
        if (r.research)
            for (int32_t t = 0; t < r.researchCount; ++t)
                if (r.research[t] == kStateUnderConstruction) r.research[t] = 0;
    }
}

void RunTypeHandlers(GAME_OBJECT& object) {
    const OBJECT_TYPE& type = *object.type;
    for (uint8_t slot : type.tickHandlers) {
        if (slot >= kPropertyHandlerCount) {
            auto& reported = ReportedTypes();
            // One line per type, not per slot: a type naming two bad slots logs only the first.
            // The list compares types by address, and the remaining slots of the type still run.
            if (std::find(reported.begin(), reported.end(), &type) == reported.end()) {
                reported.push_back(&type);
                const std::string line = " names a property handler slot without a handler: " + std::to_string(slot);
                WriteErrorLog(String("The type ") + type.name + String(line.c_str()));
            }
            continue;
        }
        ObjectTickHandler handler = ObjectTickHandlerAt(slot);
        if (handler == nullptr) continue;
        handler(&object);
        // A handler may have killed it: the rest are for live objects.
        if (!object.inUse || object.hidden) return;
    }
}

// Adds one living object to its owner's figures. Unfinished objects count for population share and
// unit number too, but only finished ones raise the level, mark types as owned or provide housing.
void CountObject(GAME_OBJECT& object, PLAYER_STATE& r) {
    const OBJECT_TYPE& type = *object.type;
    const bool complete = IsComplete(object);
    if (complete) {
        MarkOwnedChain(r, object.typeIndex, type);
        RaiseLevel(r, type);
    } else {
        MarkState(r, object.typeIndex, kStateUnderConstruction);
        r.sideFlags |= Hooks().constructionSideBits(type);
    }
    if (object.populationShare != 0) {
        r.populationUsed += object.populationShare;
        r.lastPopulationObject = &object;
    }
    if (complete && type.kind == kObjectBuilding) {
        const int32_t value = Hooks().populationValue(type);
        // A growing dwelling gives only the places grown so far; any other gives its full value at
        // once. With a value of 10 and 4 grown, housed rises by 4 and 6 are left. The strict
        // comparison keeps the first building in pool order when two have equally little room.
        if (Hooks().growthInterval(type) > 0) {
            r.housed += object.populationGrown;
            const int32_t left = value - object.populationGrown;
            if (left < r.leastRoom) {
                r.leastRoom = left;
                r.leastRoomBuilding = &object;
            }
        } else {
            r.housing += value;
        }
        if (object.queue) {
            // The clamp keeps the loop inside the queue array whatever the stored count says.
            const int32_t queued = std::clamp(object.queueCount, 0, kObjectQueueCapacity);
            for (int32_t i = 0; i < queued; ++i) {
                const QUEUED_COMMAND& c = object.queue[i];
                // Several queued entries for one type set the same mark, but each adds its own
                // amount to populationExtra.
                if (c.code != kProduceCommand) continue;
                MarkState(r, c.type_index, kStateUnderConstruction);
                r.populationExtra += c.y;
            }
        }
    }
    if (type.kind == kObjectUnit) ++r.unitCount;
}

}  // namespace

// Sets the defaults, each of which can be replaced through GetPropertyHandlerHooks. The level and
// research side defaults return 0, which leaves a level at 0 and a side choice untouched.
PROPERTY_HANDLER_HOOKS::PROPERTY_HANDLER_HOOKS() {
    // The per-player 16-bit rows the link pass gives handlers 14 and 15 for.
    magicRate = [](const OBJECT_TYPE& t, int owner) { return int32_t{static_cast<int16_t>(t.optB5.At(owner))}; };
    invisibilityInterval = [](const OBJECT_TYPE& t, int owner) { return int32_t{t.optB6.At(owner)}; };
    populationValue = [](const OBJECT_TYPE& t) { return DwellingHousingValue(t); };
    growthInterval = [](const OBJECT_TYPE& t) { return DwellingGrowthInterval(t); };
    levelValue = [](const OBJECT_TYPE&) { return 0; };
    constructionSideBits = [](const OBJECT_TYPE& t) { return static_cast<int32_t>(TypeSideMask(t)); };
    researchSideValue = [](const OBJECT_TYPE&) { return 0; };
    baseType = [](const OBJECT_TYPE& t) { return BaseTypeIndex(t); };
    // The type list is looked up at each call, so a list set later is picked up; without one the
    // null result ends the base chain walk.
    typeAt = [](int32_t index) -> const OBJECT_TYPE* {
        OBJECT_TYPE_LIST* types = GetSessionMissionHooks().types;
        return types != nullptr ? types->Type(index) : nullptr;
    };
    passesTargetTest = [](const GAME_OBJECT& o) {
        return IsLivingType(o.type) && o.hidden == 0 && o.dyingTicks == 0 && o.invisibleMode == 0;
    };
    leadingType = IsLeadingType;
    commandMode = [](const GAME_OBJECT& o) { return o.GetCurrentCommand().origin; };
    stateWord = [](const GAME_OBJECT& o) { return int32_t{o.commandCodeByte}; };
    passiveAnimationStep = [](GAME_OBJECT& o) { StepAnimation(o); };
    idleAnimationStep = [](GAME_OBJECT& o) { SetIdleAnimation(o); };
    effectStep = [](GAME_OBJECT&) {};
    fullStock = [](GAME_OBJECT& o) { SetFullStockAnimation(o); };
    isComputerPlayer = [](int player) {
        return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
    };
}

PROPERTY_HANDLER_HOOKS& GetPropertyHandlerHooks() { return Hooks(); }
// Assigns into the same object, so references handed out earlier remain valid and see the defaults
// again.
void ResetPropertyHandlerHooks() { Hooks() = PROPERTY_HANDLER_HOOKS(); }

namespace kl {

void AddToList0(GAME_OBJECT* object) { AddToListN<0>(object); }
void AddToList1(GAME_OBJECT* object) { AddToListN<1>(object); }
void AddToList2(GAME_OBJECT* object) { AddToListN<2>(object); }
void AddToList3(GAME_OBJECT* object) { AddToListN<3>(object); }
void AddToList4(GAME_OBJECT* object) { AddToListN<4>(object); }
void AddToList5(GAME_OBJECT* object) { AddToListN<5>(object); }
void AddToList6(GAME_OBJECT* object) { AddToListN<6>(object); }
void AddToList7(GAME_OBJECT* object) { AddToListN<7>(object); }
void AddToList8(GAME_OBJECT* object) { AddToListN<8>(object); }
void AddToList9(GAME_OBJECT* object) { AddToListN<9>(object); }
void AddToList10(GAME_OBJECT* object) { AddToListN<10>(object); }
void AddToList13(GAME_OBJECT* object) { AddToListN<13>(object); }
void AddToList14(GAME_OBJECT* object) { AddToListN<14>(object); }

// Adds one inhabitant each time the countdown runs out. With an interval of 3 and a countdown of
// 0, the first call grows at once and sets 3, the next two leave 2 and 1, and the fourth grows
// again. An interval of 0 grows on every call. A full dwelling returns before its countdown is
// touched.
void GrowPopulation(GAME_OBJECT* object) {
    if (object == nullptr || object->type == nullptr || !IsComplete(*object)) return;
    // The grown count is a byte: a larger housing value stops at 255.
    const int32_t value = std::min(Hooks().populationValue(*object->type), 255);
    if (object->populationGrown >= value) return;
    if (object->growthCountdown > 0) --object->growthCountdown;
    if (object->growthCountdown == 0) {
        object->growthCountdown = static_cast<uint16_t>(std::clamp(Hooks().growthInterval(*object->type), 0, 0xFFFF));
        ++object->populationGrown;
    }
}

void StepPassiveAnimation(GAME_OBJECT* object) {
    if (object != nullptr) Hooks().passiveAnimationStep(*object);
}

void StepIdleTimer(GAME_OBJECT* object) {
    // Away from its settled height the timer pauses; it is not restarted.
    if (object == nullptr || object->height != object->settledHeight) return;
    // 0 is a timer that does not run (a type without an idle delay, or one already used up).
    if (object->idleCountdown == 0) return;
    if (--object->idleCountdown == 0) Hooks().idleAnimationStep(*object);
}

// A positive rate gains one point every that many calls, and a negative rate loses one. With a
// rate of 4 the call that adds a point stores 3, the next three count down to 0, and the fifth
// adds again. A rate of 0 takes the losing branch without a wait, one point per call.
void RegenerateMagic(GAME_OBJECT* object) {
    if (object == nullptr || object->type == nullptr || !IsComplete(*object)) return;
    GAME_OBJECT& o = *object;
    const int32_t rate = Hooks().magicRate(*o.type, o.owner);
    int32_t countdown = o.magicCountdown;
    if (rate > 0) {
        const int32_t maximum = o.type->maxMagic.At(o.owner);
        if (o.magic >= maximum) return;
        if (countdown == 0) {
            countdown = rate;
            if (++o.magic >= maximum) Hooks().fullStock(o);
        }
    } else {
        if (o.magic == 0) return;
        if (countdown == 0) {
            countdown = -rate;  // -(-32768) still fits the 16-bit countdown
            if (--o.magic == 0) {
                // The countdown is stored before the kill, so that nothing is written to the
                // object afterwards. RunTypeHandlers then sees the object gone and stops its
                // remaining handlers.
                o.magicCountdown = static_cast<uint16_t>(std::max(countdown - 1, 0));
                GetObjectUpdateHooks().killGameObject(o);
                return;
            }
        }
    }
    o.magicCountdown = static_cast<uint16_t>(std::max(countdown - 1, 0));
}

// Same countdown scheme as RegenerateMagic, but it only ever gains. It stands still while the
// object is in invisible mode or already at its maximum.
void RegenerateInvisibility(GAME_OBJECT* object) {
    if (object == nullptr || object->type == nullptr || !IsComplete(*object)) return;
    GAME_OBJECT& o = *object;
    if (o.invisibleMode != 0 || o.invisibility >= o.type->maxInvisibility.At(o.owner)) return;
    int32_t countdown = o.invisibilityCountdown;
    if (countdown == 0) {
        countdown = std::clamp(Hooks().invisibilityInterval(*o.type, o.owner), 0, 0xFFFF);
        ++o.invisibility;
    }
    o.invisibilityCountdown = static_cast<uint16_t>(std::max(countdown - 1, 0));
}

namespace {
// The ground and air lists share these conditions and differ only in the category. A leading type
// is listed unless its current command has the player mode; an object in the attack cell state is
// listed in either case.
void AddToAttackList(GAME_OBJECT* object, int category) {
    if (object == nullptr || object->type == nullptr) return;
    const GAME_OBJECT& o = *object;
    if (o.parent != nullptr || o.hidden != 0 || !Hooks().passesTargetTest(o)) return;
    const bool leads = Hooks().leadingType(*o.type) && Hooks().commandMode(o) != kPlayerCommandMode;
    if (leads || Hooks().stateWord(o) == kAttackCellState) AddToObjectList(object, category);
}
}  // namespace

void AddToGroundAttackList(GAME_OBJECT* object) { AddToAttackList(object, kGroundAttackList); }
void AddToAirAttackList(GAME_OBJECT* object) { AddToAttackList(object, kAirAttackList); }

// Trades one wood and one stone for one mineral, up to the limit per call. With 3 wood and 1 stone
// it stops after one trade, leaving 2 wood and no stone.
void ConvertResources(GAME_OBJECT* object) {
    if (object == nullptr) return;
    PLAYER_STATE* owner = OwnerOf(*object);
    if (owner == nullptr) return;
    for (int i = 0; i < kConversionsPerPass && owner->wood >= 1 && owner->stone >= 1; ++i) {
        --owner->wood;
        --owner->stone;
        ++owner->minerals;
        ++owner->results[2];  // minerals obtained
        ++owner->results[4];  // wood spent
        ++owner->results[5];  // stone spent
    }
}

void StepEffect(GAME_OBJECT* object) {
    if (object != nullptr) Hooks().effectStep(*object);
}

// The position in the table is the slot number that types store, so entries must not be reordered.
// Slot and category agree only for 0 to 10: slot 16 fills category 11, slot 17 category 12, slot
// 18 category 13 and slot 21 category 14.
PropertyHandler PropertyHandlerAt(int slot) {
    static constexpr PropertyHandler kHandlers[kPropertyHandlerCount] = {
        AddToList0,  AddToList1,           AddToList2,
        AddToList3,  AddToList4,           AddToList5,
        AddToList6,  AddToList7,           AddToList8,
        AddToList9,  AddToList10,          GrowPopulation,
        StepPassiveAnimation,              StepIdleTimer,
        RegenerateMagic,                   RegenerateInvisibility,
        AddToGroundAttackList,             AddToAirAttackList,
        AddToList13, ConvertResources,     StepEffect,
        AddToList14,
    };
    return slot >= 0 && slot < kPropertyHandlerCount ? kHandlers[slot] : nullptr;
}

}  // namespace kl

// Both tables must receive the same handlers; the assertion makes the build fail if the tick table
// is too short for them.
void InstallPropertyHandlers() {
    static_assert(kObjectTickHandlerCount >= kPropertyHandlerCount);
    for (int slot = 0; slot < kPropertyHandlerCount; ++slot) {
        GameHandlerSet.object_tick[slot] = kl::PropertyHandlerAt(slot);
        ObjectTickHandlers[slot] = kl::PropertyHandlerAt(slot);
    }
}

void UpdatePlayerStatistics() {
    // Must come before the handlers run: it reads the counts of the previous pass and then empties
    // the lists they append to.
    ResizeObjectLists();
    STATS_CYCLE_COUNTER = (STATS_CYCLE_COUNTER + 1) % 4;
    STATS_CYCLE_FLAG = STATS_CYCLE_COUNTER == 0 ? 1 : 0;
    ClearStatistics();
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) {
        // Taken once, so objects a handler places beyond this end wait for the next pass.
        const int32_t end = std::min(pool->count, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            GAME_OBJECT& object = (*pool)[slot];
            if (!object.inUse || object.hidden || object.type == nullptr) continue;
            RunTypeHandlers(object);
            // Tested again because a handler may have just killed or hidden the object, which then
            // must not be counted.
            if (!object.inUse || object.hidden) continue;
            // With freePayment set the handlers still run and the lists still fill, but nothing is
            // counted and the cleared figures stand.
            if (!IsLivingType(object.type) || GAME_CONFIG.freePayment) continue;
            if (PLAYER_STATE* owner = OwnerOf(object)) CountObject(object, *owner);
        }
    }
    // Needs the finished totals of all objects, so it cannot move into the loop.
    BalancePopulation();
}

void ApplyResearchObjects() {
    OBJECT_POOL* pool = GetPool(kPoolResearch);
    if (pool == nullptr) return;
    const int32_t end = std::min(pool->count, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& object = (*pool)[slot];
        if (!object.inUse || object.type == nullptr) continue;
        PLAYER_STATE* owner = OwnerOf(object);
        if (owner == nullptr) continue;
        MarkOwnedChain(*owner, object.typeIndex, *object.type);
        const int32_t side = Hooks().researchSideValue(*object.type);
        // A value of 0 leaves the choice alone. A value of 2 becomes 1 for a computer player and
        // stays 2 for anyone else; among several research objects of one owner, the last in pool
        // order decides.
        if (side != 0)
            owner->sideChoice = side == kSecondSideValue && Hooks().isComputerPlayer(object.owner) ? kComputerSideValue : side;
        RaiseLevel(*owner, *object.type);
    }
}

// Restarts the cycle and the error reports, so a type already logged may be logged again. The
// handler tables are filled separately by InstallPropertyHandlers.
void InstallPlayerStatistics() {
    STATS_CYCLE_COUNTER = 0;
    STATS_CYCLE_FLAG = 0;
    ReportedTypes().clear();
    GetSessionServices().updatePlayerStatistics = [] { UpdatePlayerStatistics(); };
    GetSessionServices().applyResearchObjects = [] { ApplyResearchObjects(); };
}
