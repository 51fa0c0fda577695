/*
 * Runs the rounds of a computer player. BeginRound copies the stocks and clears the tallies,
 * AddUnit then counts units into their commands or lists those without one, and Think places the
 * listed units, runs commands and bases, and works through the requests they leave. Between rounds
 * GetUnitOrder answers idle units from the command their aiCommand names. The request list is one
 * for all players, emptied in BeginRound and read at the end of Think, so the rounds of two
 * players must not overlap.
 */
#include "ai/intellect.h"

#include <algorithm>

#include "ai/ai_objects.h"
#include "ai/ai_geometry.h"
#include "ai/ai_timing.h"
#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/combat.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/targeting.h"

namespace kl::ai {

REQUEST_LIST INTELLECT_REQUEST_LIST;
AI_OBJECT_LIST AI_UNIT_LIST;
AI_OBJECT_LIST AI_ENEMY_MARK_LIST;
bool StagedKindsMade = false;
AI_TIMING AiTiming;
ROUND_OBSERVER IntellectRoundObserver = nullptr;

namespace {

constexpr int32_t kStandCode = 3;
constexpr int32_t kGuardCommandIndex = 2;
constexpr int32_t kCampaignGameMode = 0;
constexpr int32_t kNeutralPlayer = 8;
constexpr int32_t kSiteWindow = 20;  // the store-site check looks 20 cells each way, every second cell
// Upper bound of the nearest-base search: a base measuring this much or more is not chosen.
constexpr int32_t kNoBaseMeasure = 10000;

// The tick the store-site cooldown runs out: it falls by one a tick without anyone counting.
int32_t store_site_cooldown_end = 0;

// NewCommand refuses these kinds until StagedKindsMade is set.
bool IsStagedKind(int32_t type_id) {
    return type_id == kIntellectAttach || type_id == kIntellectAttack || type_id == kIntellectSiege ||
           (type_id >= kIntellectDiversionTarget && type_id <= kIntellectStore);
}

// The shortages of a cost against the copied stocks: wood, stone, mineral 1, mineral 2 and
// population.
struct SHORTAGE {
    bool flag[5] = {};
    bool Any() const { return flag[0] || flag[1] || flag[2] || flag[3] || flag[4]; }
};

SHORTAGE ShortageOf(const COST& c, const Intellect& a) {
    SHORTAGE s;
    s.flag[0] = c.wood > a.wood;
    s.flag[1] = c.stone > a.stone;
    s.flag[2] = c.mineral1 > a.mineral1;
    s.flag[3] = c.mineral2 > a.mineral2;
    // A type that needs no population is never short of it, even when freePopulation is below
    // zero.
    s.flag[4] = c.population != 0 && c.population > a.freePopulation;
    return s;
}

// The pending request's cost and shortages, weighed against by the requests granted after it.
COST pending_reservation;
// Both values are cleared and worked out again in ConsiderPendingRequest, then read and replaced
// by GrantRequests within the same Think, so they need not outlive a round.
SHORTAGE pending_shortage;

// Steps between two of eight directions the short way round, 0 to 4: for 1 and 7 the difference is
// 6, which becomes 2.
int32_t AngleSteps(int32_t a, int32_t b) {
    const int32_t d = std::abs(a - b) % 8;
    return d > 4 ? 8 - d : d;
}

}  // namespace

// With the end at tick 500, tick 480 gives 20 and ticks past 500 give 0. The end is one value for
// all players.
int32_t StoreSiteCooldown() { return std::max(0, store_site_cooldown_end - GAME_TICK); }
void SetStoreSiteCooldown(int32_t ticks) { store_site_cooldown_end = ticks > 0 ? GAME_TICK + ticks : 0; }

// The two types can differ: the cost is taken from wantedType, while the counters of coming and
// owned objects go by producedType.
INTELLECT_REQUEST MakeRequest(int32_t priority, int32_t type, int32_t base) {
    INTELLECT_REQUEST request;
    request.priority = priority;
    request.producedType = ProducedTypeOf(type);
    request.wantedType = type;
    request.base = request.secondBase = base;
    return request;
}

namespace {
// The last Intellect made for each player; IntellectOf answers it while PLAYER_AI holds it, so
// that the many questions of a round need no type test.
Intellect* made_for[kPlayerCount] = {};
}  // namespace

Intellect* IntellectOf(int player) {
    if (player < 0 || player >= kPlayerCount) return nullptr;
    ::Intellect* held = PLAYER_AI[player].get();
    if (held == nullptr) return nullptr;
    Intellect* made = made_for[player];
    // The cached pointer counts only while it is the object PLAYER_AI holds. Otherwise the type
    // test decides, and it gives null for a player object of another class.
    return made != nullptr && static_cast<::Intellect*>(made) == held ? made : dynamic_cast<Intellect*>(held);
}

// The type tables are sized by the type list in use, so that list must be in place before an
// Intellect is made.
Intellect::Intellect(int player_index) : player(player_index) {
    if (player >= 0 && player < kPlayerCount) made_for[player] = this;
    const size_t types = TypeCount();
    typeAvailable.assign(types, 0);
    typeComing.assign(types, 0);
    typeOwned.assign(types, 0);
    // The draw of 60 to 84 gives a delay of 40 to 56.
    storePlanDelay = 2 * SimRandom(84, 60) / 3;
    // The first two slots hold Wait commands from the start, marked inactive. BeginRound resets
    // their statistics in a loop of their own, which does not ask whether they are active.
    for (int32_t slot = 0; slot < 2; ++slot) {
        auto wait = std::make_unique<IntellectCommandWait>(slot);
        wait->handOverAllowed = 0;
        wait->owner = player;
        wait->ResetStatistics();
        wait->active = 0;
        slots[static_cast<size_t>(slot)] = std::move(wait);
    }
    helpCalls.fill(-1);
    attacksUntilReview = SimRandom(4, 2);
    offFlag = storesForbidden = barracksForbidden = jointAttack = 0;
}

Intellect::~Intellect() {
    // A newer Intellect for the same player may already have entered itself; its entry must
    // survive the end of the older one.
    if (player >= 0 && player < kPlayerCount && made_for[player] == this) made_for[player] = nullptr;
    typeAvailable.clear();
    typeComing.clear();
    typeOwned.clear();
    for (auto& command : slots) command.reset();
    for (auto& base : bases.items) base.reset();
    bases = BASE_LIST{};
}

// Null for a slot outside the table as well as for an empty one, so callers test the pointer
// alone.
IntellectCommand* Intellect::Command(int32_t slot) const {
    return slot >= 0 && slot < kCommandSlotCount ? slots[static_cast<size_t>(slot)].get() : nullptr;
}

// Slot -1 asks for the first free dynamic slot. A given slot is used as it is, and a command
// already there is destroyed. Returns the slot, or -1 when the table is full, the slot is out of
// range or the kind can't be made.
int32_t Intellect::CreateCommand(int32_t type_id, int32_t slot) {
    if (slot == -1) {
        for (int32_t s = kFirstDynamicSlot; s < kCommandSlotCount && slot == -1; ++s)
            if (!slots[static_cast<size_t>(s)]) slot = s;
        if (slot == -1) return -1;
    }
    if (slot < 0 || slot >= kCommandSlotCount) return -1;
    std::unique_ptr<IntellectCommand> command = MakeIntellectCommand(type_id, slot);
    if (!command) return -1;
    command->owner = player;
    command->ResetStatistics();
    slots[static_cast<size_t>(slot)] = std::move(command);
    // Kept one past the highest slot used, as the end of the loops over dynamic slots: a command
    // in slot 12 makes it 13.
    if (slot >= highestSlot) highestSlot = slot + 1;
    return slot;
}

int32_t Intellect::NewCommand(int32_t type_id) {
    if (IsStagedKind(type_id) && !StagedKindsMade) return -1;
    return CreateCommand(type_id, -1);
}

IntellectCommand* Intellect::FindUnitCommand(const GAME_OBJECT& unit) const {
    // The number has two meanings: from kFirstDynamicSlot on it is a slot of this table, below
    // that a standing command of the unit's own base. A negative number means no command.
    const int32_t index = unit.aiCommand;
    if (index < 0) return nullptr;
    if (index >= kFirstDynamicSlot) {
        IntellectCommand* command = Command(index);
        // An inactive command counts as none, so its units are listed and placed anew when AddUnit
        // next sees them.
        return command != nullptr && command->active ? command : nullptr;
    }
    const INTELLECT_BASE* base = bases.At(BaseIndexOf(unit));
    if (base == nullptr || !base->present) return nullptr;
    return base->standing[static_cast<size_t>(index)].get();
}

void Intellect::BeginRound() {
    const AiTimedCall timed;
    // An impossible tick makes OwnObjects rebuild its list at the next call.
    ownObjectsTick_ = -1;
    carriedPopulation = 0;
    spyUnit.Clear();
    storeSiteFlag = buildingUnderWay = 0;
    siegeCommandSlot = volunteerWaitingCommand = engagedAttackCommand = -1;

    PLAYER_STATE& record = PLAYERS[player];
    // The round weighs costs against these copies, not against the player's record.
    wood = record.wood;
    stone = record.stone;
    mineral1 = record.minerals;
    mineral2 = record.energy;
    freePopulation = GetFreePopulation(player);

    AI_ENEMY_MARK_LIST.count = 0;
    basesBusy = basePlannerFlag = 0;
    freeTransportCount = 0;

    for (int32_t i = 0; i < bases.count; ++i)
        if (INTELLECT_BASE* base = Base(i)) BaseRoundStart(*base);

    // Inactive commands are passed over; Think frees them.
    for (int32_t slot = kFirstDynamicSlot; slot < highestSlot; ++slot) {
        IntellectCommand* command = Command(slot);
        if (command != nullptr && command->active) command->ResetStatistics();
    }
    for (int32_t slot = 0; slot < 2; ++slot)
        if (IntellectCommand* command = Command(slot)) command->ResetStatistics();

    // SumBaseCounters adds to these tables, so they must start each round at zero.
    std::fill(typeAvailable.begin(), typeAvailable.end(), 0);
    std::fill(typeComing.begin(), typeComing.end(), 0);
    std::fill(typeOwned.begin(), typeOwned.end(), 0);

    record.resourceRequests.fill(0);
    INTELLECT_REQUEST_LIST.count = 0;
    if (HasPendingRequest()) {
        const COST c = CostOf(pendingRequest.wantedType, player);
        // What the pending request still lacks. The mineral2 cost is added to wood and stone as
        // well: a cost of 100 wood and 20 mineral2 against a stock of 50 wood asks for 70. A
        // surplus gives a negative number.
        record.resourceRequests[0] = c.wood + c.mineral2 - wood;
        record.resourceRequests[1] = c.stone + c.mineral2 - stone;
        record.resourceRequests[2] = c.mineral1 - mineral1;
        record.resourceRequests[3] = c.mineral2 - mineral2;
    }

    unassignedCount = 0;
    // Stops at zero instead of passing below it.
    if (reservedCountdown != 0) --reservedCountdown;
}

// Adds the bases' counters to the player's totals. It must run once a round, after
// BaseAvailability: a second run would count each base twice.
void Intellect::SumBaseCounters() {
    for (int32_t i = 0; i < bases.count; ++i) {
        const INTELLECT_BASE* base = Base(i);
        if (base == nullptr) continue;
        // The shortest of the four tables sets the range, so no table is read past its end.
        const size_t n = std::min({typeAvailable.size(), base->available.size(), base->owned.size(), base->coming.size()});
        for (size_t t = 0; t < n; ++t) {
            if (base->available[t]) typeAvailable[t] = 1;
            // The sum is held at 65535, since the 16-bit counter would otherwise wrap round to a
            // small number.
            typeComing[t] = static_cast<uint16_t>(std::min(0xFFFF, typeComing[t] + base->coming[t]));
            typeOwned[t] = static_cast<uint16_t>(std::min(0xFFFF, typeOwned[t] + base->owned[t]));
        }
        if (base->underAttack) basesBusy = 1;
    }
}

// Counts the request left over from an earlier round as already under way, then takes it up at
// once if the stocks now cover it. It runs before the bases plan, so that they see the raised
// counters.
void Intellect::ConsiderPendingRequest() {
    pending_reservation = COST{};
    pending_shortage = SHORTAGE{};
    if (!HasPendingRequest()) return;
    const int32_t type = pendingRequest.producedType;
    if (INTELLECT_BASE* base = Base(pendingRequest.base)) {
        if (type >= 0 && type < static_cast<int32_t>(base->owned.size())) {
            base->coming[static_cast<size_t>(type)] = static_cast<uint16_t>(std::min(0xFFFF, base->coming[static_cast<size_t>(type)] + 1));
            base->owned[static_cast<size_t>(type)] = static_cast<uint16_t>(std::min(0xFFFF, base->owned[static_cast<size_t>(type)] + 1));
            // Marked unavailable, so that what is still only waited for is not taken for something
            // ready to use.
            base->available[static_cast<size_t>(type)] = 0;
        }
    } else if (type >= 0 && type < static_cast<int32_t>(typeOwned.size())) {
        // A request without a base has only the player's totals to count in.
        typeComing[static_cast<size_t>(type)] = static_cast<uint16_t>(std::min(0xFFFF, typeComing[static_cast<size_t>(type)] + 1));
        typeOwned[static_cast<size_t>(type)] = static_cast<uint16_t>(std::min(0xFFFF, typeOwned[static_cast<size_t>(type)] + 1));
    }
    const COST c = CostOf(pendingRequest.wantedType, player);
    pending_shortage = ShortageOf(c, *this);
    pending_reservation = c;
    if (!pending_shortage.Any()) {
        // A copy is handed on, because the pending request and its reservation are cleared first;
        // otherwise GrantRequests would go on holding back resources for it.
        INTELLECT_REQUEST granted = pendingRequest;
        pendingRequest = INTELLECT_REQUEST{};
        pending_reservation = COST{};
        GrantRequest(granted);
    }
}

// Works on the one site noted in AI_ALARM, and only in rounds of the player it names. A site found
// blocked stays noted and is looked at again later, until its countdown runs out.
void Intellect::CheckStoreSite() {
    AI_ALARM_RECORD& marker = AI_ALARM;
    if (marker.player != player) return;
    // Rounds left to wait before the next look.
    if (marker.stage != 0) {
        --marker.stage;
        return;
    }
    marker.stage = kStoreSiteCheckRounds;
    // The countdown holds the looks left. With 2 the site is looked at twice, and the third time
    // round it is given up.
    if (marker.countdown <= 0) {
        marker = AI_ALARM_RECORD{};
        return;
    }
    --marker.countdown;
    const MapGrid* map = AiMapOfLayer(0);
    const int32_t store = RaceListsOf(PLAYERS[player].race).store;
    const OBJECT_TYPE* store_type = TypeAt(store);
    if (map == nullptr || store_type == nullptr) return;
    const int32_t w = store_type->footprintWidth;
    // Half the footprint width moves the mark from the corner to the middle: a width of 4 adds 2
    // to both coordinates.
    const int32_t cx = marker.x + w / 2, cy = marker.y + w / 2;
    // GetCellClass takes y before x, the other way round from the map's own calls.
    const int cls = GetCellClass(*map, cy, cx);
    const uint8_t area = AiRouteAreaAt(*map, cx, cy);
    for (int32_t i = 0; i < kSiteWindow; ++i)
        for (int32_t j = 0; j < kSiteWindow; ++j) {
            // The steps of two run from 20 cells below the middle (i = 0) to 18 above it (i = 19).
            const int32_t x = cx - kSiteWindow + 2 * i, y = cy - kSiteWindow + 2 * j;
            if (!map->InMap(x, y)) continue;
            const MAP_CELL& cell = map->Cell(x, y);
            // Only cells of the site's own class that are held and not walkable can show a
            // building; the rest are skipped.
            if (GetCellClass(*map, y, x) != cls || (cell.flags & kCellWalkable) != 0 || (cell.flags & kCellOccupied) == 0)
                continue;
            // A building's cells belong to no route area: it stands in the area round it.
            const GAME_OBJECT* there = ObjectOfNumber(cell.amount);
            // One object in the site's area whose owner is not allied puts the request off; the
            // note is kept for the next look. The owner is tested before it is used as an index.
            if (there != nullptr && AiRouteAreaOf(*there) == area && there->owner < kPlayerRecordCount &&
                !PLAYERS[player].allied[there->owner])
                return;
        }
    if (CanAffordStores()) {
        // Base -1 ties the request to no base, so the place comes from x and y.
        INTELLECT_REQUEST request = MakeRequest(100, store, -1);
        request.x = marker.x;
        request.y = marker.y;
        INTELLECT_REQUEST_LIST.Append(request);
    }
    // Past the search the note is dropped whether or not a store could be afforded, which frees
    // the shared record.
    marker = AI_ALARM_RECORD{};
}

// Sorts the requests by falling priority and goes through them once, holding at most one pending
// request that the stocks can't cover yet. Lower requests may pass it only if they don't delay it.
void Intellect::GrantRequests() {
    REQUEST_LIST& list = INTELLECT_REQUEST_LIST;
    const int32_t n = std::clamp(list.count, 0, kRequestListCapacity);
    for (int32_t i = 0; i < n; ++i) {
        int32_t best = i;
        // A selection sort: the highest priority left is swapped to place i. The swaps can change
        // the order of equal priorities.
        for (int32_t j = i + 1; j < n; ++j)
            if (list.items[static_cast<size_t>(j)].priority > list.items[static_cast<size_t>(best)].priority) best = j;
        std::swap(list.items[static_cast<size_t>(i)], list.items[static_cast<size_t>(best)]);
    }
    // A cost equal to the stock is affordable. Population counts only for types that need some.
    auto affordable = [&](const COST& c) {
        return c.wood <= wood && c.stone <= stone && c.mineral1 <= mineral1 && c.mineral2 <= mineral2 &&
               (c.population == 0 || c.population <= freePopulation);
    };
    for (int32_t i = 0; i < n; ++i) {
        INTELLECT_REQUEST& request = list.items[static_cast<size_t>(i)];
        const COST c = CostOf(request.wantedType, player);
        if (!HasPendingRequest()) {
            if (!affordable(c)) {
                // The first request that can't be paid becomes the pending one and ends the pass,
                // so nothing lower is looked at this round.
                pendingRequest = request;
                pending_reservation = c;
                pending_shortage = ShortageOf(c, *this);
                return;
            }
            GrantRequest(request);
        } else if (request.priority > pendingRequest.priority) {
            // A higher priority ignores the reservation. If it can't be paid either, it takes the
            // place of the pending request, which is then forgotten.
            if (affordable(c)) {
                GrantRequest(request);
            } else {
                pendingRequest = request;
                pending_reservation = c;
                pending_shortage = ShortageOf(c, *this);
            }
        } else {
            const SHORTAGE& s = pending_shortage;
            // A request that uses any resource the pending one is short of would make it wait
            // longer, so it is passed over.
            if ((s.flag[0] && c.wood > 0) || (s.flag[1] && c.stone > 0) || (s.flag[2] && c.mineral1 > 0) ||
                (s.flag[3] && c.mineral2 > 0) || (s.flag[4] && c.population > 0))
                continue;
            COST sum = c;
            sum.wood += pending_reservation.wood;
            sum.stone += pending_reservation.stone;
            sum.mineral1 += pending_reservation.mineral1;
            sum.mineral2 += pending_reservation.mineral2;
            sum.population += pending_reservation.population;
            // Both costs together must fit. With 300 wood and 200 of it reserved, a request for
            // 120 is passed over (320) and one for 80 goes through (280).
            if (affordable(sum)) GrantRequest(request);
        }
    }
}

void Intellect::ChooseTargetPlayer() {
    // A target that is missing or no longer playing is replaced at once, without waiting for the
    // countdown.
    bool draw = targetPlayer < 0 || targetPlayer >= kPlayerCount || PLAYERS[targetPlayer].state != kPlayerPlaying;
    if (!draw) {
        if (targetCountdown != 0) {
            --targetCountdown;
            return;
        }
        // Only a draw after the countdown ran out sets a new one; replacing a lost target leaves
        // it as it stands.
        targetCountdown = SimRandom(360, 60);
    }
    const int32_t old = targetPlayer;
    targetPlayer = -1;
    const PLAYER_INDEX_LIST& enemies = ENEMY_LIST[player];
    const int32_t n = std::clamp(enemies.count, 0, kPlayerCount);
    // Without enemies the target stays -1, and the next round tries again.
    if (n > 0) targetPlayer = enemies.players[static_cast<size_t>(SimRandom(n - 1, 0))];
    // Drawing the same player again leaves all the plans below unchanged.
    if (targetPlayer == old) return;
    int32_t reachable = 0, unreachable = 0;
    CountTargetBuildingsByReach(reachable, unreachable);
    targetUnreachable = reachable < unreachable ? 1 : 0;
    // Draws of 0 to 19 give 2, those of 20 to 100 give 3.
    wantedProductionBuildings = SimRandom(100, 0) < 20 ? 2 : 3;
    if (retargetFlag || jointAttack) {
        retargetFlag = 0;
        productionStage = 0;
        // Only the draws 7 and 8 of 0 to 8 skip ahead to stage 2.
        if (SimRandom(8, 0) > 6) productionStage = 2;
    }
}

// The order of the steps matters: units are placed before commands and bases count on them,
// availability is summed before requests are weighed, and requests are granted only once every
// step that adds to the list has run.
void Intellect::Think() {
    const AiTimedCall timed;
    ownObjectsTick_ = -1;
    if (!PLAYERS[player].hasBuildingThisTick || offFlag) return;

    // AddUnit can put a unit that found no place back on the list being walked, so the bound on
    // the capacity is what ends the loop.
    for (int32_t i = 0; i < unassignedCount && i < kUnassignedCapacity; ++i)
        if (GAME_OBJECT* unit = unassigned[static_cast<size_t>(i)].Get()) AddUnit(*unit, 1);
    if (IntellectRoundObserver != nullptr) IntellectRoundObserver(*this, 2);

    GAME_OBJECT* main_object = PLAYERS[player].mainObject;
    // The main object is offered to the bases only while it lives and stands idle.
    if (IsLiveObject(main_object) && main_object->GetCurrentCommand().code == kStandCode)
        for (int32_t i = 0; i < bases.count; ++i)
            if (INTELLECT_BASE* base = Base(i)) BaseMainObjectOffer(*base, *main_object);

    for (int32_t i = 0; i < bases.count; ++i)
        if (INTELLECT_BASE* base = Base(i)) BaseAvailability(*base);
    SumBaseCounters();

    // Inactive commands are freed here, before any command thinks. One that ends later in this
    // round keeps its slot until the next sweep.
    for (int32_t slot = kFirstDynamicSlot; slot < highestSlot; ++slot) {
        std::unique_ptr<IntellectCommand>& command = slots[static_cast<size_t>(slot)];
        if (!command) continue;
        if (!command->active)
            command.reset();
        else
            command->ClearTargets();
    }
    for (int32_t i = 0; i < bases.count; ++i)
        if (INTELLECT_BASE* base = Base(i))
            for (auto& standing : base->standing) standing->ClearTargets();

    // The slot and the end are read afresh on each pass, so a command made by another one's
    // thinking in a higher slot still gets its turn in this loop.
    for (int32_t slot = kFirstDynamicSlot; slot < highestSlot; ++slot) {
        IntellectCommand* command = Command(slot);
        if (command != nullptr && command->active) IntellectCommand::RunThink(*command);
    }

    ConsiderPendingRequest();

    for (int32_t i = 0; i < bases.count; ++i) {
        INTELLECT_BASE* base = Base(i);
        // No other base is named to take over (-1), unlike the merging in PlaceUnit.
        if (base != nullptr && !BaseUpdate(*base)) RemoveIntellectBase(bases, i, player, -1);
    }

    CheckStoreSite();

    for (int32_t i = 0; i < bases.count; ++i)
        if (INTELLECT_BASE* base = Base(i)) BaseProductionPlanner(*base);

    GrantRequests();

    // The step from 1 to 0 sets targetHidden; a countdown already at 0 does nothing.
    if (!targetHidden && censusCountdown != 0 && --censusCountdown == 0) targetHidden = 1;
    ChooseTargetPlayer();
    // Laid over the choice after it is made, so the random draws are taken with or without a
    // forced target.
    if (forcedTargetPlayer != -1) targetPlayer = forcedTargetPlayer;
    if (IntellectRoundObserver != nullptr) IntellectRoundObserver(*this, 0);
}

// Sends all the player's guards back to standing command 0 once at least kGuardReleaseCount of
// them live; below that number nothing changes.
void Intellect::ReleaseGuards() {
    const AiTimedCall timed;
    int32_t guards = 0;
    ForEachPoolObject([&](const GAME_OBJECT& object) {
        if (IsLiveObject(&object) && object.owner == player && object.aiCommand == kGuardCommandIndex) ++guards;
    });
    if (guards < kGuardReleaseCount) return;
    // Dying guards go back too: only the count leaves them out.
    ForEachPoolObject([&](GAME_OBJECT& object) {
        if (object.inUse && object.owner == player && object.aiCommand == kGuardCommandIndex) object.aiCommand = 0;
    });
}

// A unit with a command is only counted by it. One without has its orders replaced by a stand,
// then waits on the unassigned list (place 0) or is placed at once (any other place).
void Intellect::AddUnit(GAME_OBJECT& unit, int place) {
    const AiTimedCall timed;
    // The offered main object is let through even when its type is not controllable.
    if (&unit != offeredMainObject && !IsControllableType(unit.type)) return;
    if (IntellectCommand* command = FindUnitCommand(unit)) {
        command->AccountUnit(unit);
        return;
    }
    // A unit being carried is left out until it is set down.
    if (IsCarried(unit)) return;
    QUEUED_COMMAND stand;
    IssueCommand(kIssueReplace, kOriginSimulation, unit, stand, kNoAbilityItem);
    unit.settleFlags[0] = unit.settleFlags[1] = 1;
    if (place == 0) {
        // A unit that finds the list full is not kept, but it still has no command and so comes
        // back here at a later call.
        if (unassignedCount < kUnassignedCapacity) unassigned[static_cast<size_t>(unassignedCount++)].Set(&unit);
        return;
    }
    PlaceUnit(unit);
    // The second call passes place 0, so it goes no deeper: it counts the unit into its new
    // command, or lists it if none was found.
    AddUnit(unit, 0);
}

// Hands the units of a Wait to a base, or with base -1 to the command in into_slot. Standing
// numbers and commands of other kinds are left alone.
void Intellect::MergeWaitCommand(int32_t from_slot, int32_t base, int32_t into_slot) {
    IntellectCommand* from = from_slot >= kFirstDynamicSlot ? Command(from_slot) : nullptr;
    if (from == nullptr || from->typeId != kIntellectWait) return;
    ForEachPoolObject([&](GAME_OBJECT& object) {
        if (!IsLiveObject(&object) || object.owner != player || object.aiCommand != from_slot) return;
        if (base != -1) {
            // The Wait is given up: its units take the base's standing commands.
            object.aiCommand = kStandingWait;
            SetBaseIndex(object, base);
            AssignStandingAICommand(object);
        } else {
            object.aiCommand = static_cast<int16_t>(into_slot);
        }
        // The order is asked for only after the unit has its new command, since GetUnitOrder looks
        // the command up through the unit.
        IssueIntellectOrder(object, *this);
    });
    // Ended only after the walk has moved its units; Think frees the slot.
    from->active = 0;
}

// The span points into the member list, so it holds only until the list is next rebuilt.
std::span<const GAME_OBJECT* const> Intellect::OwnObjects() {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    const int32_t count = pool != nullptr ? std::clamp(pool->count, 0, pool->capacity) : 0;
    // Reused within a tick while the pool's count is unchanged. A slot refilled without a change
    // of the count would not show, which is why BeginRound and Think void the list.
    if (ownObjectsTick_ != GAME_TICK || ownObjectsCount_ != count) {
        ownObjects_.clear();
        for (int32_t slot = 0; slot < count; ++slot)
            if ((*pool)[slot].inUse && (*pool)[slot].owner == player) ownObjects_.push_back(&(*pool)[slot]);
        ownObjectsTick_ = GAME_TICK;
        ownObjectsCount_ = count;
    }
    return ownObjects_;
}

// Finds a command for a unit that has none. A building joins or founds a base; a mobile unit joins
// a base, then a Wait nearby, and failing both starts a Wait of its own.
void Intellect::PlaceUnit(GAME_OBJECT& unit) {
    const bool building = unit.type != nullptr && IsStaticType(*unit.type);
    // A base index that names no base any more counts as none.
    if (BaseIndexOf(unit) != -1 && Base(BaseIndexOf(unit)) == nullptr) SetBaseIndex(unit, -1);
    if (BaseIndexOf(unit) != -1) {
        unit.aiCommand = building ? kStandingBuilding : kStandingWait;
        IssueIntellectOrder(unit, *this);
        return;
    }
    // b and b2 are bases and c and c2 dynamic commands, each -1 when nothing was found.
    int32_t b = -1, b2 = -1, c = -1, c2 = -1;
    // A mobile unit reads only b, c and c2.
    FindNearbyAICommands(unit, b, b2, c, c2, true, OwnObjects(), building);
    if (Base(b) == nullptr) b = -1;
    if (Base(b2) == nullptr) b2 = -1;
    if (building) {
        const bool made = b == -1;
        // A building with no base near founds one on its own layer, so the steps below have a base
        // in either case.
        if (made) b = AddIntellectBase(bases, player, unit.layer);
        SetBaseIndex(unit, b);
        AssignStandingAICommand(unit);
        IssueIntellectOrder(unit, *this);
        INTELLECT_BASE& base = *Base(b);
        if (!made) {
            if (unit.aiCommand >= 0 && unit.aiCommand < kStandingCommandCount) {
                IntellectCommand& chosen = base.Standing(unit.aiCommand);
                // In a base that stood before, the command the building fell to is made active
                // again and its reservedC cleared.
                chosen.active = 1;
                chosen.reservedC = 0;
            }
            // A building within reach of two bases joins them: b2 is removed and b takes over.
            if (b2 != -1 && b2 != b) RemoveIntellectBase(bases, b2, player, b);
        }
        // Base(b) is asked again, because the merge above may have changed the list since the
        // reference was taken.
        if (HasStoreFlags(*unit.type)) CreateGroup(*Base(b), unit);
        return;
    }
    if (b != -1) {
        SetBaseIndex(unit, b);
        AssignStandingAICommand(unit);
        IssueIntellectOrder(unit, *this);
        // A Wait that the unit also touches is dissolved into the base.
        MergeWaitCommand(c2, b, -1);
        return;
    }
    if (c == -1) {
        const int32_t slot = NewCommand(kIntellectWait);
        if (slot == -1) return;  // a full table: the unit stays unplaced
        unit.aiCommand = static_cast<int16_t>(slot);
        IssueIntellectOrder(unit, *this);
        return;
    }
    unit.aiCommand = static_cast<int16_t>(c);
    IssueIntellectOrder(unit, *this);
    // The unit links two Waits, so the second is merged into the first.
    MergeWaitCommand(c2, -1, c);
}

// The answer is in three parts: the order, its origin and the global AI_ORDER_MODE. Callers read
// the mode right afterwards, before another unit asks.
void Intellect::GetUnitOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    const AiTimedCall timed;
    order.code = kStandCode;
    order.origin = kOriginReaction;
    order.target = nullptr;
    // Without a command the unit gets a stand that replaces its queue; an order from a command is
    // added at the bottom instead.
    AI_ORDER_MODE = kIssueReplace;
    // Entry 0 keeps the last order given even after the queue ran empty: a unit whose order
    // ends at once and asks again in the same tick is stopped instead of looping.
    const bool asking_again = unit.queue != nullptr && unit.queue[0].code != kStandCode;
    if (asking_again && orderCacheUnit.Get() == &unit && orderCacheTick == GAME_TICK) return;
    // Remembered before the command is asked, so a second request in this tick is recognised
    // above.
    orderCacheUnit.Set(&unit);
    orderCacheTick = GAME_TICK;
    // The objects carry no stream lock word: no unit is held by the stream here.
    if ((&unit != offeredMainObject && !IsControllableType(unit.type)) || IsCarried(unit)) return;
    if (IntellectCommand* command = FindUnitCommand(unit)) {
        AI_ORDER_MODE = kIssueBottom;
        command->GiveOrder(unit, order);
    }
}

// With an attacker the base lying most nearly in the opposite direction wins, however far it is;
// without one the nearest box wins. Returns -1 when no base on the unit's layer qualifies.
int32_t Intellect::FindNearestBase(GAME_OBJECT* attacker, const GAME_OBJECT& unit, bool area_test) const {
    // Flipping the bit of value 4 turns a direction by half of the eight: 1 becomes 5 and 6
    // becomes 2.
    const int32_t away = attacker != nullptr ? (GetDirectionToObject(unit, *attacker) ^ 4) : -1;
    // Flying units skip the area test, as route areas don't bound them.
    const bool by_area = area_test && unit.type != nullptr && unit.type->moveClass != kAirMoveClass;
    const uint8_t unit_area = AiRouteAreaOf(unit);
    int32_t best = kNoBaseMeasure, answer = -1;
    for (int32_t i = 0; i < bases.count; ++i) {
        const INTELLECT_BASE* base = Base(i);
        if (base == nullptr || !base->present || base->layer != unit.layer || base->previousStaticObjects.count == 0)
            continue;
        if (by_area) {
            const GAME_OBJECT* first = base->previousStaticObjects.At(0);
            // The base's area is taken from its first static object, so a base whose first link is
            // gone is passed over.
            if (first == nullptr || AiRouteAreaOf(*first) != unit_area) continue;
        }
        int32_t measure = 0;
        if (away == -1) {
            measure = EuclidDistanceToBox(unit.cellX, unit.cellY, base->boxMinX, base->boxMaxX, base->boxMinY,
                                          base->boxMaxY);
        } else {
            const int32_t to_base = GetDirectionToCell(unit, (base->boxMinX + base->boxMaxX) / 2,
                                                       (base->boxMinY + base->boxMaxY) / 2);
            // 0 means straight away from the attacker and 4 straight towards it. One search uses
            // only one of the two measures, so steps and distances are never compared.
            measure = AngleSteps(away, to_base);
        }
        // On a tie the base with the lower index stays, which is common with only five possible
        // angles.
        if (measure < best) {
            best = measure;
            answer = i;
        }
    }
    return answer;
}

void Intellect::SendUnitToNearestBase(GAME_OBJECT& unit, GAME_OBJECT* attacker) {
    const AiTimedCall timed;
    // A unit that belongs to a base already is not moved to another.
    if (BaseIndexOf(unit) != -1) return;
    const int32_t b = FindNearestBase(attacker, unit, true);
    if (b == -1) return;
    const int32_t slot = NewCommand(kIntellectAttach);
    if (slot == -1) return;
    // The cast relies on CreateCommand having made the class that belongs to kIntellectAttach.
    auto& attach = static_cast<IntellectCommandAttach&>(*Command(slot));
    attach.peacefulMove = 1;
    attach.hasUnits = 1;
    attach.targetX = attach.targetY = -1;
    attach.targetObject = nullptr;
    attach.targetBase = b;
    // Set before AddUnit, so that the unit is counted into the new command instead of landing on
    // the unassigned list.
    unit.aiCommand = static_cast<int16_t>(slot);
    SetBaseIndex(unit, -1);
    unit.settleFlags[0] = unit.settleFlags[1] = 1;
    AddUnit(unit, 0);
    // The command thinks at once, so that the order asked for in the next line need not wait for
    // the player's next round.
    IntellectCommand::RunThink(attach);
    IssueIntellectOrder(unit, *this);
}

// Sums what the groups of all bases hold and answers the kind to gather as 16, 32 or 48. The
// totals are optional, and their entry 0 is left as it was.
int32_t Intellect::ChooseResourceKind(int32_t* totals, int32_t& rich) {
    int32_t w = 0, s = 0, m = 0;
    rich = 0;
    for (int32_t i = 0; i < bases.count; ++i)
        if (const INTELLECT_BASE* base = Base(i)) rich += SumGroups(base->groups, w, s, m);
    if (totals != nullptr) {
        totals[1] = w;
        totals[2] = s;
        totals[3] = m;
    }
    // With m = 1200 the third is 400: w = 300 and s = 500 give 16, w = 500 and s = 300 give 32,
    // and 500 for both gives 48. Below 1000 the other two sums don't matter.
    if (m < 1000) return 48;
    const int32_t m3 = m / 3;
    if (w < s) return w < m3 ? 16 : 48;
    return s < m3 ? 32 : 48;
}

void Intellect::ResetStorePlan() {
    storePlanCounter = 5;
    storePlanWait = 3;
    storePlanDelay = 1;
}

bool Intellect::CanAffordStores() const {
    const int32_t store = RaceListsOf(PLAYERS[player].race).store;
    if (TypeAt(store) == nullptr) return false;
    // Priced for the neutral player, so the answer does not depend on a price particular to this
    // player.
    const COST c = CostOf(store, kNeutralPlayer);
    const auto& income = PLAYERS[player].results;
    // Three times each result must cover the cost: 300 wood needs a result of 100. The 64-bit
    // product can't overflow, and population is not asked about.
    return int64_t{3} * income[0] >= c.wood && int64_t{3} * income[1] >= c.stone &&
           int64_t{3} * income[2] >= c.mineral1 && int64_t{3} * income[3] >= c.mineral2;
}

void Intellect::StartSpy(GAME_OBJECT& unit) {
    const int32_t slot = NewCommand(kIntellectSpy);
    if (slot == -1) return;
    auto& spy = static_cast<IntellectCommandSpy&>(*Command(slot));
    spy.targetX = spy.targetY = -1;
    spy.targetLayer = 0;
    SetBaseIndex(unit, -1);
    // The command number is set first, so that AddUnit and the order below find the Spy command.
    unit.aiCommand = static_cast<int16_t>(slot);
    AddUnit(unit, 0);
    IssueIntellectOrder(unit, *this);
}

void Intellect::CountTargetBuildingsByReach(int32_t& reachable, int32_t& unreachable) const {
    reachable = unreachable = 0;
}

void Intellect::GrantRequest(INTELLECT_REQUEST& request) { (void)request; }

// Sets jointAttack on one ally drawn at random, outside campaign games and only with three or more
// on the list. If one ally has no Intellect or carries the flag already, nothing is drawn.
void ChooseAllyForJointAttack(int player) {
    if (GAME_MODE == kCampaignGameMode || player < 0 || player >= kPlayerCount) return;
    const PLAYER_INDEX_LIST& allies = ALLY_LIST[player];
    const int32_t n = std::clamp(allies.count, 0, kPlayerCount);
    if (n < 3) return;
    for (int32_t i = 0; i < n; ++i) {
        const Intellect* ally = IntellectOf(allies.players[static_cast<size_t>(i)]);
        if (ally == nullptr || ally->jointAttack) return;
    }
    const int32_t pick = SimRandom(n - 1, 0);
    // The loop above has shown that each ally has an Intellect, so the pointer needs no test here.
    IntellectOf(allies.players[static_cast<size_t>(pick)])->jointAttack = 1;
}

void IssueIntellectOrder(GAME_OBJECT& unit, Intellect& intellect) {
    QUEUED_COMMAND order;
    order.code = kStandCode;
    order.type_index = 0xFFFF;
    order.x = order.y = -1;
    order.target = nullptr;
    order.origin = kOriginSimulation;
    order.abilityItem = kNoAbilityItem;
    intellect.GetUnitOrder(unit, order);
    // The mode and origin are those GetUnitOrder has just set. A stand is issued too, unlike in
    // the units' turn, where it is dropped.
    IssueAiCommand(AI_ORDER_MODE, order.origin, unit, order);
}

void IssueAiCommand(int32_t mode, int32_t origin, GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    // A real order releases a mobile unit from holding its position; a stand, a building or a type
    // without a move slot leaves the flag alone.
    if (order.code != kStandCode && unit.type != nullptr && unit.type->kind != kObjectBuilding &&
        unit.type->actionSlots[kSlotMove] >= 0)
        unit.holdsPosition = 0;
    IssueCommand(mode, origin, unit, order, kNoAbilityItem);
}

}  // namespace kl::ai
