// Where the simulation meets the computer players: the provider that makes them, their part of
// saved games, and the hooks the simulation's parts ask them through (orders when a queue runs
// empty, the thinking player's units each tick, the bases and commands the targeting and the
// blows look at, the stores the gatherers ask for).
#include <algorithm>

#include "ai/ai_timing.h"
#include "ai/intellect.h"
#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "sim/cell_effects.h"
#include "sim/combat.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/gathering.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/resource_choice.h"
#include "sim/saved_game.h"
#include "sim/session.h"
#include "sim/targeting.h"

namespace kl::ai {

namespace {

constexpr int32_t kStandCode = 3;
// Turns with room that a transport counts before it calls units again.
constexpr int32_t kTransportAskEvery = 31;

// Made at the first call and kept until the program ends, so the pointer handed to
// SetComputerPlayers stays good for the whole run.
ComputerPlayers& Players() {
    static IntellectPlayers players;
    return players;
}

// What the simulation asks of a unit's command.
AI_UNIT_COMMAND DescribeUnitCommand(const GAME_OBJECT& unit) {
    AI_UNIT_COMMAND answer;
    const Intellect* intellect = IntellectOf(unit.owner);
    const IntellectCommand* command = intellect != nullptr ? intellect->FindUnitCommand(unit) : nullptr;
    // A unit without a command gets the default answer, in which the fields below were not
    // touched.
    if (command == nullptr) return answer;
    answer.exists = true;
    answer.keepsUnits = command->IsComplex();
    answer.keepsAfterOrder = command->IsScouting();
    answer.active = command->active != 0;
    answer.attackOrSiege = command->typeId == kIntellectAttack || command->typeId == kIntellectSiege;
    return answer;
}

// The command an index of the player names without a base: a dynamic slot's command, or for
// the standing numbers whether the player has bases at all.
const IntellectCommand* DynamicCommand(int player, int command) {
    const Intellect* intellect = IntellectOf(player);
    // Numbers below kFirstDynamicSlot give null here, since a standing command can be found only
    // through its base. The hooks that accept standing numbers test for them before they call
    // this.
    return intellect != nullptr && command >= kFirstDynamicSlot ? intellect->Command(command) : nullptr;
}

// The thinking player's object on its tick: taken in or accounted, an idle one asks for its
// order, and a base's transport with room calls units of its base aboard.
void ComputerPlayerTurn(GAME_OBJECT& object) {
    const AiTimedCall timed;
    Intellect* intellect = IntellectOf(object.owner);
    if (intellect == nullptr) return;
    // Place 0 only accounts the unit to its command or puts it on the unassigned list; Think
    // places the listed ones later.
    intellect->AddUnit(object, 0);
    if (!IsControllableType(object.type)) return;
    // Only a unit without a base whose attacker still lives is sent; the attacker's direction then
    // decides which base it flees to.
    if (BaseIndexOf(object) == -1 && IsLiveObject(object.attacker)) intellect->SendUnitToNearestBase(object, object.attacker);
    // A current command of kStandCode means the unit is idle and may be given work.
    if (object.GetCurrentCommand().code == kStandCode) {
        QUEUED_COMMAND order;
        order.abilityItem = kNoAbilityItem;
        intellect->GetUnitOrder(object, order);
        // GetUnitOrder fills in the order and sets AI_ORDER_MODE, so both are read only after it.
        // An answer that is still kStandCode is not issued, which leaves the queue alone.
        if (order.code != kStandCode) IssueAiCommand(AI_ORDER_MODE, order.origin, object, order);
    }
    // A damaged transport calls nobody aboard until its hit points are back at the maximum.
    if (object.type != nullptr && FillsFromBase(*object.type) && object.hitPoints >= object.maxHitPoints) {
        const int32_t room = CarrierCapacity(*object.type, object.owner) - object.carriedLoad;
        // The counter rises only while there is room, so it pauses on a full transport. The 31st
        // counted turn makes the call and starts again from 0.
        if (room > 0 && ++object.transportTicks >= kTransportAskEvery) {
            object.transportTicks = 0;
            FillTransportFromBase(object, room);
        }
    }
}

// The alarm goes to the unit's base when it has one. Otherwise it goes to its dynamic command,
// where reservedC takes the countdown; a unit with neither raises nothing.
void RaiseAlarm(GAME_OBJECT& unit, int32_t countdown) {
    Intellect* intellect = IntellectOf(unit.owner);
    if (intellect == nullptr) return;
    if (INTELLECT_BASE* base = intellect->Base(BaseIndexOf(unit))) {
        base->alarmCountdown = countdown;
        return;
    }
    if (unit.aiCommand >= kFirstDynamicSlot)
        if (IntellectCommand* command = intellect->FindUnitCommand(unit)) command->reservedC = countdown;
}

void InstallTargetingHooks() {
    TARGETING_AI_HOOKS& ai = GetTargetingAiHooks();
    ai.inBaseArea = [](int player, int base, const GAME_OBJECT& unit) {
        const Intellect* intellect = IntellectOf(player);
        const INTELLECT_BASE* b = intellect != nullptr ? intellect->Base(base) : nullptr;
        // The box includes its border cells on all four sides; the layer is not compared.
        return b != nullptr && unit.cellX >= b->boxMinX && unit.cellX <= b->boxMaxX && unit.cellY >= b->boxMinY &&
               unit.cellY <= b->boxMaxY;
    };
    ai.commandActive = [](int player, int command) {
        if (IntellectOf(player) == nullptr || command < 0) return false;
        // The standing commands of a base take units whenever the base stands.
        if (command < kFirstDynamicSlot) return true;
        // From here the index is a dynamic slot, and an empty or inactive one counts as not
        // active.
        const IntellectCommand* c = DynamicCommand(player, command);
        return c != nullptr && c->active != 0;
    };
    ai.isGuardCommand = [](int player, int command) {
        return IntellectOf(player) != nullptr && command == kStandingGuard;
    };
    ai.isFlyingBaseCommand = [](int player, int command) {
        if (IntellectOf(player) == nullptr) return false;
        // Standing commands pass whatever their units are; a dynamic one must have allAirborne
        // set.
        if (command >= 0 && command < kFirstDynamicSlot) return true;
        const IntellectCommand* c = DynamicCommand(player, command);
        return c != nullptr && c->allAirborne != 0;
    };
    ai.isBuildingCommand = [](int player, int command) {
        if (IntellectOf(player) == nullptr) return false;
        // The standing building number is enough by itself; a dynamic command must be of one of
        // the three building kinds below.
        if (command == kStandingBuilding) return true;
        const IntellectCommand* c = DynamicCommand(player, command);
        return c != nullptr && (c->typeId == kIntellectCreate || c->typeId == kIntellectPoint ||
                                c->typeId == kIntellectStore);
    };
    ai.refersToFinishedGroup = [](int player, int command) {
        if (IntellectOf(player) == nullptr || command < kFirstDynamicSlot) return false;
        const IntellectCommand* c = DynamicCommand(player, command);
        // Think frees an inactive command's slot in a later sweep, so an empty slot and an
        // inactive command both mean that the group is finished.
        return c == nullptr || c->active == 0;
    };
    ai.noGuardsToSpare = [](int player, int base) {
        const Intellect* intellect = IntellectOf(player);
        const INTELLECT_BASE* b = intellect != nullptr ? intellect->Base(base) : nullptr;
        // True while the guard command counts fewer combat units than the base wants: with 3 of 5
        // it holds, with 5 of 5 it does not. A base that can't be found gives false.
        return b != nullptr && b->Standing(kStandingGuard).combatUnits < WantedGuards(*b);
    };
    // The two cell coordinates of the hook are not used; the new base depends on the player and
    // the layer. The answer is the base's index, or -1 for a player without an Intellect.
    ai.addBase = [](int player, int layer, int32_t, int32_t) {
        Intellect* intellect = IntellectOf(player);
        return intellect != nullptr ? AddIntellectBase(intellect->bases, player, layer) : -1;
    };
    ai.mergeBases = [](int player, int into, int from) {
        // The base `from` is the one removed, with `into` named to take over. Equal indices are
        // turned away, since a base can't be removed in favour of itself.
        if (Intellect* intellect = IntellectOf(player))
            if (into != from) RemoveIntellectBase(intellect->bases, from, player, into);
    };
}

void InstallCombatHooks() {
    COMBAT_HOOKS& combat = GetCombatHooks();
    combat.findUnitCommand = [](const GAME_OBJECT& unit) {
        AI_HIT_COMMAND answer;
        // The unit's full command description is built, but the combat code gets only this one
        // flag of it.
        answer.attackOrSiege = DescribeUnitCommand(unit).attackOrSiege;
        return answer;
    };
    combat.raiseAlarm = RaiseAlarm;
    combat.sendUnitToNearestBase = [](GAME_OBJECT& unit) {
        // A hostile that no longer lives is replaced by null, and FindNearestBase then goes by
        // distance instead of by direction.
        if (Intellect* intellect = IntellectOf(unit.owner))
            intellect->SendUnitToNearestBase(unit, IsLiveObject(unit.lastHostile) ? unit.lastHostile : nullptr);
    };
    combat.resetStorePlan = [](int player) {
        if (Intellect* intellect = IntellectOf(player)) {
            intellect->ResetStorePlan();
            // The flag makes ChooseTargetPlayer set the production stage anew when the target next
            // changes.
            intellect->retargetFlag = 1;
        }
    };
    // Goes by what the groups of the player's bases hold and ignores the array passed in, unlike
    // the gathering hook of the same name, which goes by the player's record.
    combat.chooseResourceKind = [](int player, const int32_t*) {
        Intellect* intellect = IntellectOf(player);
        int32_t rich = 0;
        return intellect != nullptr ? intellect->ChooseResourceKind(nullptr, rich) : 0;
    };
    combat.issueIntellectOrder = [](GAME_OBJECT& unit) {
        if (Intellect* intellect = IntellectOf(unit.owner)) IssueIntellectOrder(unit, *intellect);
    };
}

void InstallGatheringHooks() {
    GATHERING_HOOKS& gathering = GetGatheringHooks();
    // The kind the player lacks most: the shortfalls of its pending request first, then its stocks.
    gathering.chooseResourceKind = [](const GAME_OBJECT& unit) {
        // The bound keeps an owner without an entry in PLAYERS from being used as an index; such
        // an owner gets 0.
        return unit.owner < kPlayerCount ? ChooseResourceKind(PLAYERS[unit.owner]) : 0;
    };
    gathering.storeRequestOpen = [](int player) {
        const Intellect* intellect = IntellectOf(player);
        // AI_ALARM is one record for all players, so a site noted for one of them holds up the
        // requests of the others too. A player without an Intellect also reads as open.
        return intellect == nullptr || AI_ALARM.player != -1 || intellect->storeSiteFlag != 0 ||
               intellect->storePlanWait != 0 || StoreSiteCooldown() != 0;
    };
    gathering.requestStore = [](int player, int32_t x, int32_t y, int32_t cooldown) {
        Intellect* intellect = IntellectOf(player);
        if (intellect == nullptr) return;
        AI_ALARM = AI_ALARM_RECORD{player, x, y, 1, 0};
        // BeginRound clears this flag at the player's next round; the cooldown set below goes on
        // holding back requests after that.
        intellect->storeSiteFlag = 1;
        SetStoreSiteCooldown(cooldown);
    };
}

void InstallCellEffectHooks() {
    CELL_EFFECT_SERVICES& effects = GetCellEffectServices();
    effects.resourceExhausted = [](GAME_OBJECT& root) {
        // The group's surroundings changed: it surveys them again.
        Intellect* intellect = IntellectOf(root.owner);
        INTELLECT_BASE* base = intellect != nullptr ? intellect->Base(BaseIndexOf(root)) : nullptr;
        // An object without an Intellect, a base or a group ends the chain in null, and nothing is
        // marked.
        if (INTELLECT_GROUP* group = base != nullptr ? base->groups.At(GroupIndexOf(root)) : nullptr) group->resurvey = 1;
    };
    effects.issueIntellectOrder = [](GAME_OBJECT& root) {
        if (Intellect* intellect = IntellectOf(root.owner)) IssueIntellectOrder(root, *intellect);
    };
    effects.reducePendingDelivery = [](GAME_OBJECT& store, int32_t amount) {
        int32_t& countdown = DeliveryCountdown(store);
        // A negative amount counts as 0, so the countdown can't be raised here, and it stops at 0:
        // 30 less 50 gives 0.
        countdown = std::max(0, countdown - std::max(0, amount));
    };
}

}  // namespace

// The Intellect's constructor also enters itself in the table that IntellectOf reads.
std::unique_ptr<::Intellect> IntellectPlayers::Create(int player) { return std::make_unique<Intellect>(player); }

// The qualified name is needed: a plain call would find this member again and recurse without end.
void IntellectPlayers::ChooseAllyForJointAttack(int player) { kl::ai::ChooseAllyForJointAttack(player); }

void IntellectPlayers::InstallSessionHooks() { InstallComputerPlayerHooks(); }

void InstallComputerPlayerHooks() {
    // The answer tells the queue whether a computer player took charge of the unit; false means
    // its owner has no Intellect.
    GetCommandQueueServices().intellectOrder = [](GAME_OBJECT& unit) {
        const AiTimedCall timed;
        Intellect* intellect = IntellectOf(unit.owner);
        if (intellect == nullptr) return false;
        IssueIntellectOrder(unit, *intellect);
        return true;
    };
    GetObjectUpdateHooks().computerPlayerTurn = ComputerPlayerTurn;
    GetCommandDriverHooks().findUnitCommand = DescribeUnitCommand;
    InstallTargetingHooks();
    InstallCombatHooks();
    InstallGatheringHooks();
    InstallCellEffectHooks();
}

void InstallComputerPlayers() {
    SetComputerPlayers(&Players());
    SetSavedComputerPlayers(&SavedIntellectProvider());
    InstallComputerPlayerHooks();
}

// Puts back what InstallComputerPlayers set. The single hooks get functions that do nothing
// instead of null, so the simulation can go on calling them.
void RemoveComputerPlayers() {
    SetComputerPlayers(nullptr);
    SetSavedComputerPlayers(nullptr);
    // False is also the answer the installed hook gives for a player without an Intellect.
    GetCommandQueueServices().intellectOrder = [](GAME_OBJECT&) { return false; };
    GetObjectUpdateHooks().computerPlayerTurn = [](GAME_OBJECT&) {};
    GetCommandDriverHooks().findUnitCommand = [](const GAME_OBJECT&) { return AI_UNIT_COMMAND{}; };
    ResetTargetingAiHooks();
    // Only the computer players' entries: the others belong to the running session.
    const COMBAT_HOOKS combat;
    COMBAT_HOOKS& c = GetCombatHooks();
    // The default entries come from a freshly made table; copying the whole table would also wipe
    // entries that were not set here.
    c.findUnitCommand = combat.findUnitCommand;
    c.raiseAlarm = combat.raiseAlarm;
    c.sendUnitToNearestBase = combat.sendUnitToNearestBase;
    c.resetStorePlan = combat.resetStorePlan;
    c.chooseResourceKind = combat.chooseResourceKind;
    c.issueIntellectOrder = combat.issueIntellectOrder;
    const GATHERING_HOOKS gathering;
    GATHERING_HOOKS& g = GetGatheringHooks();
    g.chooseResourceKind = gathering.chooseResourceKind;
    g.storeRequestOpen = gathering.storeRequestOpen;
    g.requestStore = gathering.requestStore;
    const CELL_EFFECT_SERVICES effects;
    // The same selective reset for the three cell effect entries.
    CELL_EFFECT_SERVICES& e = GetCellEffectServices();
    e.resourceExhausted = effects.resourceExhausted;
    e.issueIntellectOrder = effects.issueIntellectOrder;
    e.reducePendingDelivery = effects.reducePendingDelivery;
}

}  // namespace kl::ai
