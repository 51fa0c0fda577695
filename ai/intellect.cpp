#include "ai/intellect.h"

#include <algorithm>

#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "sim/combat.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/sim_random.h"

namespace kl::ai {

REQUEST_LIST INTELLECT_REQUEST_LIST;
AI_OBJECT_LIST AI_UNIT_LIST;
AI_OBJECT_LIST AI_ENEMY_MARK_LIST;

namespace {

constexpr int32_t kStandCode = 3;
constexpr int32_t kGuardCommandIndex = 2;
constexpr int32_t kCampaignGameMode = 0;

template <typename Visit>
void ForEachPoolObject(Visit visit) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t i = 0; i < end; ++i) visit((*pool)[i]);
}

size_t TypeCount() {
    const OBJECT_TYPE_LIST* types = CurrentTypeList();
    return types != nullptr ? static_cast<size_t>(std::max(types->typeCount, 0)) : 0;
}

ComputerPlayers& Players() {
    static IntellectPlayers players;
    return players;
}

}  // namespace

Intellect* IntellectOf(int player) {
    if (player < 0 || player >= kPlayerCount) return nullptr;
    return dynamic_cast<Intellect*>(PLAYER_AI[player].get());
}

Intellect::Intellect(int player_index) : player(player_index) {
    const size_t types = TypeCount();
    typeAvailable.assign(types, 0);
    typeComing.assign(types, 0);
    typeOwned.assign(types, 0);
    storePlanDelay = 2 * SimRandom(84, 60) / 3;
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
    typeAvailable.clear();
    typeComing.clear();
    typeOwned.clear();
    for (auto& command : slots) command.reset();
    for (auto& base : bases.items) base.reset();
    bases = BASE_LIST{};
}

IntellectCommand* Intellect::Command(int32_t slot) const {
    return slot >= 0 && slot < kCommandSlotCount ? slots[static_cast<size_t>(slot)].get() : nullptr;
}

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
    if (slot >= highestSlot) highestSlot = slot + 1;
    return slot;
}

IntellectCommand* Intellect::FindUnitCommand(const GAME_OBJECT& unit) const {
    const int32_t index = unit.aiCommand;
    if (index < 0) return nullptr;
    if (index >= kFirstDynamicSlot) {
        IntellectCommand* command = Command(index);
        return command != nullptr && command->active ? command : nullptr;
    }
    const INTELLECT_BASE* base = bases.At(BaseIndexOf(unit));
    if (base == nullptr || !base->present) return nullptr;
    return base->standing[static_cast<size_t>(index)].get();
}

void Intellect::BeginRound() {
    carriedPopulation = 0;
    spyUnit = nullptr;
    storeSiteFlag = buildingUnderWay = 0;
    siegeCommandSlot = volunteerWaitingCommand = engagedAttackCommand = -1;

    const PLAYER_STATE& record = PLAYERS[player];
    wood = record.wood;
    stone = record.stone;
    mineral1 = record.minerals;
    mineral2 = record.energy;
    freePopulation = GetFreePopulation(player);

    AI_ENEMY_MARK_LIST.count = 0;
    basesBusy = basePlannerFlag = 0;
    freeTransportCount = 0;

    for (int32_t i = 0; i < bases.count; ++i)
        if (INTELLECT_BASE* base = bases.At(i)) BaseRoundStart(*base);

    for (int32_t slot = kFirstDynamicSlot; slot < highestSlot; ++slot) {
        IntellectCommand* command = Command(slot);
        if (command != nullptr && command->active) command->ResetStatistics();
    }
    for (int32_t slot = 0; slot < 2; ++slot)
        if (IntellectCommand* command = Command(slot)) command->ResetStatistics();

    std::fill(typeAvailable.begin(), typeAvailable.end(), 0);
    std::fill(typeComing.begin(), typeComing.end(), 0);
    std::fill(typeOwned.begin(), typeOwned.end(), 0);

    // The shortfalls of a pending request come with the request planning; nothing is pending
    // before it exists.
    PLAYERS[player].resourceRequests.fill(0);
    INTELLECT_REQUEST_LIST.count = 0;

    unassignedCount = 0;
    if (reservedCountdown != 0) --reservedCountdown;
}

void Intellect::Think() {
    if (!PLAYERS[player].hasBuildingThisTick || offFlag) return;

    for (int32_t slot = kFirstDynamicSlot; slot < highestSlot; ++slot) {
        std::unique_ptr<IntellectCommand>& command = slots[static_cast<size_t>(slot)];
        if (!command) continue;
        if (!command->active)
            command.reset();
        else
            command->ClearTargets();
    }
    for (int32_t i = 0; i < bases.count; ++i)
        if (INTELLECT_BASE* base = bases.At(i))
            for (auto& standing : base->standing)
                if (standing) standing->ClearTargets();

    for (int32_t slot = kFirstDynamicSlot; slot < highestSlot; ++slot) {
        IntellectCommand* command = Command(slot);
        if (command != nullptr && command->active) IntellectCommand::RunThink(*command);
    }
}

void Intellect::ReleaseGuards() {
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

void Intellect::AddUnit(GAME_OBJECT& unit, int place) {
    if (!IsControllableType(unit.type)) return;
    if (IntellectCommand* command = FindUnitCommand(unit)) {
        command->AccountUnit(unit);
        return;
    }
    if (IsCarried(unit)) return;
    // Placing a unit into a base or a new command comes with the unit intake; until then the
    // unit waits in the list, met again every round.
    if (place == 0 && unassignedCount < kUnassignedCapacity) unassigned[static_cast<size_t>(unassignedCount++)] = &unit;
}

void Intellect::GetUnitOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
    order.code = kStandCode;
    order.origin = kOriginReaction;
    order.target = nullptr;
    AI_ORDER_MODE = kIssueReplace;
    // Entry 0 keeps the last order given even after the queue ran empty: a unit whose order
    // ends at once and asks again in the same tick is stopped instead of looping.
    const bool asking_again = unit.queue != nullptr && unit.queue[0].code != kStandCode;
    if (asking_again && orderCacheUnit == &unit && orderCacheTick == GAME_TICK) return;
    orderCacheUnit = &unit;
    orderCacheTick = GAME_TICK;
    if (!IsControllableType(unit.type) || IsCarried(unit)) return;
    if (IntellectCommand* command = FindUnitCommand(unit)) {
        AI_ORDER_MODE = kIssueBottom;
        command->GiveOrder(unit, order);
    }
}

void Intellect::SendUnitToNearestBase(GAME_OBJECT& unit, GAME_OBJECT* attacker) {
    // Finding the base away from the attacker comes with the bases' geometry.
    (void)unit;
    (void)attacker;
}

int32_t Intellect::ChooseResourceKind(int32_t* totals, int32_t& amount) {
    // The resource survey of the groups comes with the store planning; until then wood.
    if (totals != nullptr) std::fill(totals, totals + 4, 0);
    amount = 0;
    return 16;
}

void Intellect::ResetStorePlan() {
    storePlanCounter = 5;
    storePlanWait = 3;
    storePlanDelay = 1;
}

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
    IssueCommand(AI_ORDER_MODE, order.origin, unit, order, kNoAbilityItem);
}

std::unique_ptr<::Intellect> IntellectPlayers::Create(int player) { return std::make_unique<Intellect>(player); }

void IntellectPlayers::ChooseAllyForJointAttack(int player) { kl::ai::ChooseAllyForJointAttack(player); }

namespace {

// What the simulation asks of a unit's command.
AI_UNIT_COMMAND DescribeUnitCommand(const GAME_OBJECT& unit) {
    AI_UNIT_COMMAND answer;
    const Intellect* intellect = IntellectOf(unit.owner);
    const IntellectCommand* command = intellect != nullptr ? intellect->FindUnitCommand(unit) : nullptr;
    if (command == nullptr) return answer;
    answer.exists = true;
    answer.keepsUnits = command->IsComplex();
    answer.keepsAfterOrder = command->IsScouting();
    answer.active = command->active != 0;
    answer.attackOrSiege = command->typeId == kIntellectAttack || command->typeId == kIntellectSiege;
    return answer;
}

}  // namespace

void InstallComputerPlayers() {
    SetComputerPlayers(&Players());
    GetCommandQueueServices().intellectOrder = [](GAME_OBJECT& unit) {
        Intellect* intellect = IntellectOf(unit.owner);
        if (intellect == nullptr) return false;
        IssueIntellectOrder(unit, *intellect);
        return true;
    };
    // The thinking player's objects are taken in or accounted while the pools are updated.
    GetObjectUpdateHooks().computerPlayerTurn = [](GAME_OBJECT& object) {
        Intellect* intellect = IntellectOf(object.owner);
        if (intellect != nullptr && IsControllableType(object.type)) intellect->AddUnit(object, 0);
    };
    GetCommandDriverHooks().findUnitCommand = DescribeUnitCommand;
    GetCombatHooks().findUnitCommand = [](const GAME_OBJECT& unit) {
        AI_HIT_COMMAND answer;
        answer.attackOrSiege = DescribeUnitCommand(unit).attackOrSiege;
        return answer;
    };
}

void RemoveComputerPlayers() {
    SetComputerPlayers(nullptr);
    GetCommandQueueServices().intellectOrder = [](GAME_OBJECT&) { return false; };
    GetObjectUpdateHooks().computerPlayerTurn = [](GAME_OBJECT&) {};
    GetCommandDriverHooks().findUnitCommand = [](const GAME_OBJECT&) { return AI_UNIT_COMMAND{}; };
    GetCombatHooks().findUnitCommand = [](const GAME_OBJECT&) { return AI_HIT_COMMAND{}; };
}

}  // namespace kl::ai
