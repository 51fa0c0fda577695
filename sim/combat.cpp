/*
 * Resolves a blow on a cell: finds the object there, works out the damage, and lets the victim
 * react or die. InstallCombat hooks ResolveHit into the cell scan handlers and the cell effect
 * service; the blow takes its power from CellScanState, which must be set beforehand, and counts
 * CellScanState.remaining down. ResolveHit tells the victim's side through Notice first, then goes
 * to Survive (counter-attack, flight, detectors, damage sprites) or Die (kill counts, refunds, a
 * fallen store). Decisions of the computer players go out through the combat hooks, and a fallen
 * store may leave a request in AI_ALARM. A cell without an object may have its tree set alight
 * instead.
 */
#include "sim/combat.h"

#include <algorithm>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sound_samples.h"
#include "engine/sprite/sprite_manager.h"
#include "map/area_scans.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/animation.h"
#include "sim/cell_effects.h"
#include "sim/cell_searches.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_death.h"
#include "sim/object_geometry.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/targeting.h"
#include "sim/type_flags.h"

// Holds a single request: a store that falls later writes its player, cell and countdown over the
// earlier one.
AI_ALARM_RECORD AI_ALARM;
void ResetAIAlarm() { AI_ALARM = AI_ALARM_RECORD{}; }

// Object words no other step uses.
uint16_t& KillCount(GAME_OBJECT& object) { return object.hitState131; }
// Set to kReturnTicks by DeathBookkeeping once the attacker has enough kills; a further qualifying
// kill starts it afresh.
uint16_t& ReturnTimer(GAME_OBJECT& object) { return object.hitState170; }
uint8_t& InvulnerableFlag(GAME_OBJECT& object) { return object.invulnerable; }
// Nonzero keeps an unarmed unit from being ordered to flee when struck.
uint8_t& NoFlightFlag(GAME_OBJECT& object) { return object.noFlight; }
// Set to kHitFlashTicks again by each damaging blow that qualifies, so repeated blows do not add
// up.
uint8_t& HitFlash(GAME_OBJECT& object) { return object.hitFlash; }
uint8_t& QueueRefundedFlag(GAME_OBJECT& object) { return object.queueRefunded; }

// The detector is kept as its pool-0 slot + 1 and its creation tick, so that a slot handed to
// a newcomer does not pass for it.
GAME_OBJECT* GetDetector(const GAME_OBJECT& object) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    // The stored word is slot + 1, so zero gives slot -1 and reads as no detector.
    const int32_t slot = object.stateWords173[0] - 1;
    if (pool == nullptr || slot < 0 || slot >= pool->Capacity()) return nullptr;
    GAME_OBJECT& detector = (*pool)[slot];
    return LinkStillAims(&detector, object.stateWords173[1]) ? &detector : nullptr;
}

// A null detector, or one outside pool 0, clears both words. The slot test also guards the read of
// creationTick, since a slot of 0 or more implies a detector that is not null.
void SetDetector(GAME_OBJECT& object, GAME_OBJECT* detector) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    const int32_t slot = pool && detector ? pool->SlotOf(detector) : -1;
    object.stateWords173[0] = slot + 1;
    object.stateWords173[1] = slot >= 0 ? detector->creationTick : 0;
}

// The static is built on the first call, so the hooks can be used whatever order the program's
// globals are set up in.
COMBAT_HOOKS& GetCombatHooks() {
    static COMBAT_HOOKS hooks;
    return hooks;
}
void ResetCombatHooks() { GetCombatHooks() = COMBAT_HOOKS{}; }

namespace {

COMBAT_HOOKS& Hooks() { return GetCombatHooks(); }

constexpr int32_t kHitFlashTicks = 30;
constexpr int32_t kAlarmCountdown = 15;
constexpr int32_t kReturnTicks = 2880;
constexpr int32_t kCodeProduce = 1;
constexpr int32_t kCodeAttack = 4;
constexpr int32_t kCodeAttackMove = 5;
constexpr int32_t kCodeFlee = 11;
constexpr int32_t kCodePatrol = 19;
constexpr int32_t kCodeCamouflage = 26;
constexpr uint8_t kMoveClassGround = 4;
constexpr uint8_t kMoveClassFlying = 8;
constexpr int32_t kCategoryStore = 0;
constexpr int32_t kCategoryCarrier = 5;
constexpr int32_t kStoreRequestTotal = 3000;
constexpr uint16_t kBurningBit = 0x8000;
// Starting distance for the nearest-unit search in AssignDetector; it must stay above any real
// distance, or no unit would be picked.
constexpr int32_t kNoCandidate = 1000000;

// The range test comes first, so neither the hook nor PLAYER_AI is asked about a player number
// outside the table.
bool IsComputer(int player) {
    if (player < 0 || player >= kPlayerCount) return false;
    if (Hooks().isComputerPlayer) return Hooks().isComputerPlayer(player);
    return PLAYER_AI[player] != nullptr;
}

// Reads a's own list, so the answer for (a, b) may differ from (b, a) and the argument order
// matters. A player is allied with itself even when its number is out of range; any other number
// out of range is no ally.
bool Allied(int a, int b) {
    if (a == b) return true;
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

COMBAT_TYPE_TRAITS Traits(const GAME_OBJECT& object) {
    return object.type ? Hooks().typeTraits(*object.type) : COMBAT_TYPE_TRAITS{};
}

bool HasMoveAnimation(const OBJECT_TYPE& type) { return type.actionSlots[kSlotMove] >= 0; }

// Checks both the stated count and the real size of the list, so a count larger than the list
// cannot lead past its end. Null is a normal answer that callers must test.
const OBJECT_TYPE* TypeAt(int32_t index) {
    const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
    if (types == nullptr || index < 0 || index >= types->typeCount) return nullptr;
    if (index >= static_cast<int32_t>(types->types.size())) return nullptr;
    return &types->types[static_cast<size_t>(index)];
}

// A live object of pool 0: what a cell's object number must name to be struck.
bool IsPoolZeroObject(const GAME_OBJECT* object) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    return object != nullptr && pool != nullptr && pool->SlotOf(object) >= 0 && object->inUse;
}

// The object the cell's slot names; none when it names nothing. A number that names no live
// object of pool 0 is refused (false): the blow is a miss.
bool FindTarget(int32_t x, int32_t y, GAME_OBJECT& attacker, bool air, GAME_OBJECT*& found) {
    found = nullptr;
    if (Hooks().cellTarget) {
        found = Hooks().cellTarget(x, y, attacker, air);
    } else if (CellTargetTest(x, y, attacker, kTargetAny, air ? kCellPassAir : kCellPassGround)) {
        // CellTargetTest leaves its find in this shared variable, so it has to be read before
        // another cell test runs.
        found = CellFoundObject;
    }
    return found == nullptr || IsPoolZeroObject(found);
}

// Gives -1 without a map for the layer; two objects without one compare as equal, which leaves the
// power of a blow unchanged.
int CellClassAt(const GAME_OBJECT& object) {
    const MapGrid* map = MapOfLayer(object.layer);
    return map ? GetCellClass(*map, object.cellY, object.cellX) : -1;
}

int32_t RouteAreaAt(const GAME_OBJECT& object) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || !map->InMap(object.cellX, object.cellY)) return -1;
    return map->RouteArea(object.cellX, object.cellY);
}

// hit points x stages / maximum, to the nearest with halves down; 0 without stages or maximum.
int32_t DamageStage(uint32_t hit_points, uint32_t maximum, uint32_t stages) {
    if (stages == 0 || maximum == 0) return 0;
    const uint32_t scaled = hit_points * stages;
    const uint32_t whole = scaled / maximum;
    // The remainder is doubled to compare it with half the maximum without fractions. With 3
    // stages, 50 of 200 points gives 150: whole 0, remainder 150, and 300 > 200 rounds up to stage
    // 1. For 50 of 100 points, whole is 1 and the doubled remainder 100 is not above 100, so it
    // stays 1.
    return static_cast<int32_t>(scaled % maximum * 2 > maximum ? whole + 1 : whole);
}

bool SpriteExists(uint16_t sprite) {
    if (Hooks().spriteExists) return Hooks().spriteExists(sprite);
    return CurrentSpriteManager != nullptr && sprite < CurrentSpriteManager->GetSpriteCount();
}

void StampDamageStage(GAME_OBJECT& target, const COMBAT_TYPE_TRAITS& traits, int32_t stage) {
    // Stages map to consecutive sprites. With stageSprite 120, stageOffset 10 and 3 damage stages,
    // stage 3 gives 111 and stage 0 gives 108. The sum is kept in 32 bits so that a result outside
    // the 16-bit range is caught before the cast.
    const int32_t sprite = traits.stageSprite - traits.stageOffset - traits.damageStages + stage + 1;
    if (sprite < 0 || sprite > 0xFFFF || !SpriteExists(static_cast<uint16_t>(sprite))) return;
    MapGrid* map = MapOfLayer(target.layer);
    if (map == nullptr || !map->InMap(target.cellX, target.cellY)) return;
    PlaceSprite(*map, target.cellX, target.cellY, static_cast<uint16_t>(sprite));
}

// A combat hook replaces the object update's death routine entirely; the two are not run together.
void StartDeath(GAME_OBJECT& target) {
    if (Hooks().killGameObject) {
        Hooks().killGameObject(target);
    } else {
        GetObjectUpdateHooks().killGameObject(target);
    }
}

// The target's creation tick travels with the pointer, so a pool slot reused by a newcomer can be
// told from the object meant. Without a target, cell and tick stay those of DefaultCommand.
QUEUED_COMMAND CommandOn(int32_t code, GAME_OBJECT* target) {
    QUEUED_COMMAND command = DefaultCommand;
    command.code = code;
    command.target = target;
    if (target) {
        command.x = target->cellX;
        command.y = target->cellY;
        command.targetTick = target->creationTick;
    }
    return command;
}

bool SameCommand(const GAME_OBJECT& a, const GAME_OBJECT& b) {
    if (Hooks().sameCommand) return Hooks().sameCommand(a, b);
    // A negative aiCommand means none, so two units without a command do not count as sharing one.
    return a.aiCommand >= 0 && a.aiCommand == b.aiCommand;
}

// A carrier of another side struck a unit of a computer player's attack: the command may send
// its unseen units to a spot no enemy sees. True when the command took the blow itself.
bool CommandAnswersCarrier(GAME_OBJECT& target, GAME_OBJECT& root) {
    const AI_HIT_COMMAND command = Hooks().findUnitCommand(target);
    if (!command.attackOrSiege) return false;
    // A marked command has already answered: it takes the blow without a new search, and its units
    // are not sent again.
    if (command.marked) return true;
    if (!command.flee) return false;
    QUEUED_COMMAND spot = DefaultCommand;
    // When no spot is found, the units stay where they are, but the command is still marked and
    // still takes the blow.
    if (PickUnseenSpotNear(target, 4, spot)) {
        const int32_t limit = root.type ? root.type->radius.base : 0;
        OBJECT_POOL& pool = *GetPool(kPoolMain);
        for (int32_t s = 0; s < pool.Capacity(); ++s) {
            GAME_OBJECT& unit = pool[s];
            if (!IsLiveObject(&unit) || unit.hidden || unit.type == nullptr) continue;
            if (unit.owner != target.owner || unit.type->kind != kObjectUnit || !SameCommand(unit, target)) continue;
            // Units that reach farther than the carrier's base radius stay and fight: against a
            // carrier of radius 6, a unit with 7 is not moved. A carrier without a type gives
            // limit 0.
            if (unit.type->radius.At(unit.owner) > limit) continue;
            QUEUED_COMMAND move = DefaultCommand;
            move.code = kCodeAttackMove;
            move.x = spot.x;
            move.y = spot.y;
            IssueCommand(kIssueReplace, kOriginReaction, unit, move, kNoAbilityItem);
        }
    }
    Hooks().markCommand(target);
    return true;
}

// A computer player not yet at war picks a building of the striking side to answer.
void GoToWarAgainst(GAME_OBJECT& target, int enemy) {
    // The caller guarantees a computer player here, because atWar and ALLY_LIST are used with this
    // number unchecked.
    const int player = target.owner;
    if (Hooks().atWar(player)) return;
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    std::vector<GAME_OBJECT*> buildings;
    for (int32_t s = 0; s < pool.Capacity(); ++s) {
        GAME_OBJECT& o = pool[s];
        if (!o.inUse || o.hidden || o.type == nullptr || o.owner != enemy) continue;
        if (o.type->kind != kObjectBuilding || Traits(o).noCounterAttack) continue;
        buildings.push_back(&o);
    }
    if (buildings.empty()) return;
    // The bounds are highest index first, then 0, and the empty list has been ruled out above. The
    // draw comes before the alliance test, so it uses up a random number even when nothing
    // follows; swapping the two would shift the later draws of the simulation.
    GAME_OBJECT& chosen = *buildings[static_cast<size_t>(SimRandom(static_cast<int>(buildings.size()) - 1, 0))];
    // Reached when a maddened ally struck: its blow is noticed, but it starts no war.
    if (Allied(player, chosen.owner)) return;
    Hooks().goToWar(player, enemy);
    uint32_t bits = 0;
    const PLAYER_INDEX_LIST& allies = ALLY_LIST[player];
    // One bit per ally's player number: allies 1 and 3 give 2 + 8 = 10.
    for (int32_t i = 0; i < allies.count && i < kPlayerCount; ++i) bits |= 1u << allies.players[static_cast<size_t>(i)];
    Hooks().addCounterAttackMask(chosen, bits);
}

void Notice(GAME_OBJECT& target, GAME_OBJECT& attacker, GAME_OBJECT& root) {
    if (target.owner >= kPlayerCount || root.playerLinks[target.owner] == nullptr) return;
    const bool allied = Allied(attacker.owner, target.owner);
    // A blow from an ally goes unnoticed unless the root is maddened. Alliance is judged by the
    // attacker's owner, madness by the root.
    if (allied && root.madnessTicks == 0) return;
    const bool computer = IsComputer(target.owner);
    const bool carrier = Traits(root).category == kCategoryCarrier;
    // The order of the tests matters: the command is asked only for a computer player's unit
    // struck by a carrier, as asking can already move units. If it takes the blow, lastHostile
    // keeps its old value, yet the alarm below is still raised.
    if (!(computer && carrier && CommandAnswersCarrier(target, root))) target.lastHostile = &root;
    if (!computer) return;
    Hooks().raiseAlarm(target, kAlarmCountdown);
    GoToWarAgainst(target, attacker.owner);
}

bool IsLiveTarget(const GAME_OBJECT* object) {
    return IsLiveObject(object) && !object->hidden && object->deathCountdown == 0;
}

void CounterAttackOrFlee(GAME_OBJECT& target, GAME_OBJECT& root, const QUEUED_COMMAND& current) {
    // An armed unit that already attacks a live target switches only if that target is out of
    // reach and the striker scores higher. If it has no live target, or already aims at the
    // striker, any score other than 0 brings an attack order. Armed units do not flee from here,
    // even when they decide against attacking.
    if (HasWeapon(*target.type)) {
        GAME_OBJECT* aimed = current.code == kCodeAttack ? current.target : nullptr;
        if (IsLiveTarget(aimed) && aimed != &root) {
            if (IsAttackTargetOutOfReach(target) && ScoreTarget(0, target, root) > ScoreTarget(0, target, *aimed))
                OrderAttack(target, root);
        } else if (ScoreTarget(0, target, root) != 0) {
            OrderAttack(target, root);
        }
        return;
    }
    // A unit already fleeing is left alone, so repeated blows do not pile up flee commands.
    if (NoFlightFlag(target) != 0 || current.code == kCodeFlee) return;
    QUEUED_COMMAND flee = CommandOn(kCodeFlee, &root);
    // An order from the simulation is replaced by the flight; any other, such as a player's
    // patrol, stays in the queue beneath it.
    const int32_t mode = current.origin == kOriginSimulation ? kIssueReplaceTop : kIssuePush;
    IssueCommand(mode, kOriginSimulation, target, flee, kNoAbilityItem);
}

void FlyerTurnsHome(GAME_OBJECT& target, const QUEUED_COMMAND& current, const COMBAT_TYPE_TRAITS& traits) {
    if (target.type->moveClass != kMoveClassFlying || !IsComputer(target.owner)) return;
    if (current.origin == kOriginPlayer) return;
    // Stays 0 for a type with none of these traits, and no percentage is below 0, so such a flyer
    // does not turn back.
    int32_t threshold = 0;
    if (traits.retreats) {
        threshold = 55;
    } else if ((HitPointDriftPeriod(*target.type) > 0 || traits.flees) && GAME_MODE != 0) {
        threshold = 40;
    }
    const int32_t maximum = std::max<int32_t>(1, target.maxHitPoints);
    // The points are those left after the blow, and the division drops fractions: with threshold
    // 55, 109 of 200 gives 54 and goes home, while 110 gives 55 and stays. The maximum is raised
    // to at least 1 to avoid dividing by zero.
    if (static_cast<int32_t>(target.hitPoints) * 100 / maximum < threshold) Hooks().sendUnitToNearestBase(target);
}

void Survive(GAME_OBJECT& target, GAME_OBJECT& root, int32_t damage,
             const COMBAT_TYPE_TRAITS& traits, int32_t stage_before) {
    // ResolveHit comes here only when the hit points exceed the damage, so the result is at least
    // 1 and cannot wrap.
    target.hitPoints = static_cast<uint16_t>(target.hitPoints - damage);
    const int owner = target.owner;

    // A negative cost means the type cannot hide itself this way; owners beyond the per-player
    // copies get the same -1.
    const int16_t cost = owner < kPlayerCopies ? target.type->maskCost[owner] : -1;
    if (target.invisibleMode == 0 && cost >= 0 && cost <= target.invisibility && !IsObjectSeenByTeam(-1, target)) {
        // Hiding is paid for from the object's own store: 50 with a cost of 20 leaves 30, and a
        // store below the cost does nothing. The command goes to the bottom of the queue, behind
        // the orders already there.
        target.invisibility = static_cast<uint16_t>(target.invisibility - cost);
        QUEUED_COMMAND camouflage = DefaultCommand;
        camouflage.code = kCodeCamouflage;
        IssueCommand(kIssueBottom, kOriginSimulation, target, camouflage, kNoAbilityItem);
    }

    const bool mad = root.madnessTicks != 0;
    const bool allied = Allied(root.owner, owner);
    // True for a sane enemy or a maddened ally. A maddened enemy and a sane ally are not answered.
    const bool hostile = mad == allied;

    // An unseen striker needs a detector. One already sent by an ally of the victim is kept, so a
    // series of blows does not call out a new unit each time.
    if (root.invisibleMode != 0 && !IsObjectSeenByTeam(owner, root)) {
        GAME_OBJECT* detector = GetDetector(root);
        if (detector == nullptr || !Allied(detector->owner, owner)) AssignDetector(root, owner);
    }

    FlyerTurnsHome(target, target.GetCurrentCommand(), traits);

    // The command that runs now: the flight home may have replaced it.
    const QUEUED_COMMAND current = target.GetCurrentCommand();
    const COMMAND_INFO* info = FindCommandInfo(current.code);
    const bool spell = info != nullptr && info->spell != nullptr;
    // A player's direct order is not broken off by a blow, except attack-move and patrol, which
    // leave room for a fight. A running spell is not interrupted whoever ordered it.
    const bool own_order = current.origin != kOriginPlayer || current.code == kCodeAttackMove || current.code == kCodePatrol;
    if (!spell && own_order && hostile && root.hidden == 0) CounterAttackOrFlee(target, root, current);

    const int32_t stage_after = DamageStage(target.hitPoints, target.maxHitPoints, traits.damageStages);
    // Stamps only on a change of stage, so most small blows leave the map untouched. A type
    // without stages has 0 both times and never gets here.
    if (stage_after != stage_before) StampDamageStage(target, traits, stage_after);
}

void ClearStoreReferences(int owner, GAME_OBJECT& store) {
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    for (int32_t s = 0; s < pool.Capacity(); ++s) {
        GAME_OBJECT& o = pool[s];
        if (!o.inUse || o.owner != owner) continue;
        // Cleared for all of the owner's objects, including those that used another store, while
        // the pointer below is dropped only if it names the fallen one. 0xFFFF stands for no cell.
        o.storeX = o.storeY = 0xFFFF;
        if (o.storeObject == &store) o.storeObject = nullptr;
    }
}

// The computer player of the winning side: the striker's owner, else its first playing ally
// run by the computer; -1 none.
int WinningComputerPlayer(int owner) {
    // The striker's owner is taken whatever its state; an ally must still be playing.
    if (IsComputer(owner)) return owner;
    if (owner < 0 || owner >= kPlayerCount) return -1;
    const PLAYER_INDEX_LIST& allies = ALLY_LIST[owner];
    for (int32_t i = 0; i < allies.count && i < kPlayerCount; ++i) {
        const int p = allies.players[static_cast<size_t>(i)];
        if (IsComputer(p) && PLAYERS[p].state == kPlayerPlaying) return p;
    }
    return -1;
}

void StoreFell(GAME_OBJECT& store, GAME_OBJECT& attacker) {
    // Runs first and for every owner, because the returns below would otherwise leave pointers to
    // the dead store behind.
    ClearStoreReferences(store.owner, store);
    if (IsComputer(store.owner)) Hooks().resetStorePlan(store.owner);
    const int player = WinningComputerPlayer(attacker.owner);
    if (player < 0) return;
    int32_t totals[3] = {};
    const int32_t footprint = std::max(FootprintWidth(store), FootprintHeight(store));
    Hooks().scanStoreSite(store.layer, store.cellX, store.cellY, footprint, totals);
    const int32_t kind = Hooks().chooseResourceKind(player, totals);
    // Besides refusing an unknown choice, this keeps the index below in range: 16, 32 and 48
    // become 0, 1 and 2.
    if (kind != 16 && kind != 32 && kind != 48) return;
    // The site must hold more than the limit: 3000 is refused, 3001 is accepted.
    if (totals[kind / 16 - 1] <= kStoreRequestTotal) return;
    AI_ALARM.player = player;
    AI_ALARM.x = store.cellX;
    AI_ALARM.y = store.cellY;
    AI_ALARM.countdown = kStoreRequestCountdown;
}

void DeathBookkeeping(GAME_OBJECT& target, GAME_OBJECT& attacker, GAME_OBJECT& root, const COMBAT_TYPE_TRAITS& traits) {
    if (traits.deathSoundCount > 0 && traits.deathSounds != nullptr) {
        // The tick picks the sound without drawing a random number: with 3 sounds, tick 100 plays
        // number 1. A negative tick is raised to 0, as its remainder would be a negative index.
        const int32_t tick = GAME_TICK < 0 ? 0 : GAME_TICK;
        GetSoundManager().Play(traits.deathSounds[tick % traits.deathSoundCount], &target);
    }
    RecordLoss(target, attacker.owner);
    // Also overrides the case where a command took the blow in Notice and left lastHostile alone.
    if (target.owner != attacker.owner) target.lastHostile = &root;

    uint16_t& kills = KillCount(attacker);
    // Stops at 65535 instead of wrapping to 0, which would put the attacker below the thresholds
    // again.
    if (kills < 0xFFFF) ++kills;
    if (!Allied(attacker.owner, target.owner) && attacker.type && HasMoveAnimation(*attacker.type)) {
        // Same route area but another cell class than the victim; this lowers the number of kills
        // needed from 31 to 7.
        const bool far_side = RouteAreaAt(attacker) == RouteAreaAt(target) && CellClassAt(attacker) != CellClassAt(target);
        if (kills > 30 || (kills > 6 && far_side)) ReturnTimer(attacker) = kReturnTicks;
    }
    if (target.type->kind == kObjectBuilding && traits.category == kCategoryStore) StoreFell(target, attacker);
}

void RefundCost(PLAYER_STATE& owner, const OBJECT_TYPE& type, int player) {
    COST cost;
    GetTypeCost(cost, type, player);
    // The two arrays are paired by position: minerals takes mineral1 and energy takes mineral2.
    int32_t* stocks[] = {&owner.wood, &owner.stone, &owner.minerals, &owner.energy};
    const int32_t amounts[] = {cost.wood, cost.stone, cost.mineral1, cost.mineral2};
    for (int k = 0; k < 4; ++k) {
        *stocks[k] += amounts[k];
        // Entries 4 to 7 go down by what the stock gets back, in the same order, so both records
        // change together.
        owner.results[static_cast<size_t>(4 + k)] -= amounts[k];
    }
}

// A computer player's object gives back what its death would waste.
void RefundOnDeath(GAME_OBJECT& target, const COMBAT_TYPE_TRAITS& traits) {
    if (!IsComputer(target.owner)) return;
    PLAYER_STATE& owner = PLAYERS[target.owner];
    // A finished object gets back only the produce orders waiting in its queue, and only if its
    // type allows it; one still being built gets back its whole cost, however far the work had
    // come.
    if (target.builtPoints >= target.maxHitPoints) {
        if (!traits.refundsQueue || !target.queue) return;
        for (int32_t i = 0; i < target.queueCount && i < kObjectQueueCapacity; ++i) {
            const QUEUED_COMMAND& entry = target.queue[static_cast<size_t>(i)];
            if (entry.code != kCodeProduce) continue;
            if (const OBJECT_TYPE* type = TypeAt(entry.type_index)) RefundCost(owner, *type, target.owner);
        }
        // Set even when the queue held nothing to produce: it records that the queue was gone
        // through.
        QueueRefundedFlag(target) = 1;
        return;
    }
    // A construction site may stand for another type, whose cost is then the one returned. If that
    // index names no type, nothing is refunded.
    const OBJECT_TYPE* type = traits.constructionType >= 0 ? TypeAt(traits.constructionType) : target.type;
    if (type) RefundCost(owner, *type, target.owner);
}

void Die(GAME_OBJECT& target, GAME_OBJECT& attacker, GAME_OBJECT& root, const COMBAT_TYPE_TRAITS& traits) {
    // A held object gets no kill count, sound or refund, but its death still starts below. The
    // bookkeeping reads the owner, cell and queue, so it has to come before StartDeath.
    if (!GetAnimationServices().isHeld(target)) {
        DeathBookkeeping(target, attacker, root, traits);
        RefundOnDeath(target, traits);
    }
    target.hitPoints = 0;
    StartDeath(target);
}

// A blow that finds no object sets a struck tree alight.
void SetTreeAlight(int32_t x, int32_t y, GAME_OBJECT& attacker, GAME_OBJECT& root) {
    if (!Traits(root).setsFires) return;
    MapGrid* map = MapOfLayer(attacker.layer);
    if (map == nullptr || !map->InMap(x, y)) return;
    const MAP_CELL& cell = map->Cell(x, y);
    // Walkable cells and cells without an object sprite have nothing to burn.
    if ((cell.flags & kCellWalkable) != 0 || cell.object_sprite == kNoSprite) return;
    // Only trees burn (the tree class's mask bit).
    const int kind = Hooks().landscapeKind ? Hooks().landscapeKind(cell.object_sprite) : GetSpriteKind(cell.object_sprite);
    if ((kind & kLandscapeKindMask) != kKindTree) return;
    int32_t row = x, column = y;
    // Moves row and column to the tree's origin cell, where the burning bit is kept, so a blow on
    // any of its cells meets the same mark.
    FindObjectOrigin(*map, row, column);
    if (!map->InMap(row, column)) return;
    MAP_CELL& origin = map->Cell(row, column);
    if ((origin.amount & kBurningBit) != 0) return;
    // Without a fire the tree is not marked burning: a mark without a fire would never go out.
    if (CreateTreeFire(row, column, attacker.layer, origin.amount & ~kBurningBit) == nullptr) return;
    origin.amount = static_cast<uint16_t>(origin.amount | kBurningBit);
    // Counted only when a fire was really lit; blows on bare ground or on a burning tree leave the
    // count alone.
    --CellScanState.remaining;
}

}  // namespace

void ResolveHit(int32_t x, int32_t y, GAME_OBJECT& attacker, bool magic, bool air) {
    // Reactions and traits go by the root, which falls back to the attacker itself when there is
    // none or it is no longer in use.
    GAME_OBJECT& root = attacker.root && attacker.root->inUse ? *attacker.root : attacker;
    GAME_OBJECT* found = nullptr;
    if (!FindTarget(x, y, attacker, air, found)) return;
    if (found == nullptr) {
        SetTreeAlight(x, y, attacker, root);
        return;
    }
    GAME_OBJECT& target = *found;
    if (InvulnerableFlag(target) != 0 || target.hidden != 0 || &target == &attacker || target.type == nullptr) return;
    // Counted before the damage is known, so a blow fully stopped by defence still uses up one
    // target.
    --CellScanState.remaining;

    int32_t power = CellScanState.power;
    if (target.type->moveClass == kMoveClassGround && root.type && root.type->moveClass == kMoveClassGround) {
        const int own = CellClassAt(root), other = CellClassAt(target);
        if (own != other) {
            // The root in the higher cell class hits harder, and fractions are dropped: power 55
            // becomes 61 against a lower class and 48 against a higher one. Equal classes change
            // nothing.
            const float factor = own > other ? 1.12f : 0.88f;
            power = static_cast<int32_t>(static_cast<float>(power) * factor);
        }
    }

    const int owner = target.owner;
    int32_t defence;
    if (magic) {
        // A magic blow ignores the object's own defence value and uses the type's figure with the
        // owner's bonus; other blows use the object's value plus the owner's armour.
        defence = target.type->optA9.base + OwnerDefenceBonus(*target.type, owner);
    } else {
        defence = target.defence + OwnerArmour(*target.type, owner);
    }

    // Defence above 100 or a negative power would heal: no damage at all.
    const int64_t x100 = static_cast<int64_t>(100 - defence) * power;
    if (x100 <= 0) return;
    const float quotient = static_cast<float>(x100) / 100.0f;
    const float whole = static_cast<float>(static_cast<int64_t>(quotient));
    // Far above any hit points; keeps the conversion in range.
    int32_t damage = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(whole), 0x7FFFFFF0));
    const float fraction = quotient - whole;
    // The fraction becomes a percent chance of one extra point. Power 55 against defence 30 gives
    // 3850, so 38.5: damage 38, or 39 when the draw is below 50. Whole results skip the draw,
    // which keeps the random sequence in step only if this condition stays as it is.
    const int32_t remainder = static_cast<int32_t>(fraction * 100.0f);
    if (remainder != 0 && SimRandom(100, 0) < remainder) ++damage;
    // A weak blow whose fraction loses the draw ends here, without flash, alarm or counter-attack.
    if (damage <= 0) return;

    if (target.type->kind == kObjectBuilding && attacker.owner < kPlayerRecordCount && PLAYERS[attacker.owner].viewShown)
        HitFlash(target) = kHitFlashTicks;
    target.hitLinks[1] = &attacker;
    Notice(target, attacker, root);

    const COMBAT_TYPE_TRAITS traits = Traits(target);
    // Taken before the points go down, since Survive compares it with the stage afterwards to see
    // whether the sprite must change.
    const int32_t stage_before = DamageStage(target.hitPoints, target.maxHitPoints, traits.damageStages);
    // Damage equal to the remaining points kills: 40 against 40 goes to Die.
    if (target.hitPoints > damage) {
        Survive(target, root, damage, traits, stage_before);
    } else {
        Die(target, attacker, root, traits);
    }
}

// Looks through the detecting units of the allied computer players still in play. It stops at the
// first that already hunts this attacker or is about to finish another hunt nearby; otherwise it
// sends the nearest one. Nothing changes when there is no candidate.
void AssignDetector(GAME_OBJECT& attacker, int player) {
    if (!IsComputer(player)) return;
    GAME_OBJECT* best = nullptr;
    int32_t best_distance = kNoCandidate;
    std::vector<GAME_OBJECT*> units;
    const PLAYER_INDEX_LIST& allies = ALLY_LIST[player];
    for (int32_t i = 0; i < allies.count && i < kPlayerCount; ++i) {
        const int q = allies.players[static_cast<size_t>(i)];
        if (PLAYERS[q].state != kPlayerPlaying || !IsComputer(q)) continue;
        units.clear();
        Hooks().detectingUnits(q, attacker.layer, units);
        for (GAME_OBJECT* unit : units) {
            if (!IsLiveObject(unit)) continue;
            const AI_DETECT_COMMAND command = Hooks().detectCommandOf(*unit);
            if (command.exists && command.detect && command.target != nullptr) {
                if (command.target == &attacker) {
                    SetDetector(attacker, unit);
                    return;
                }
                const GAME_OBJECT& sought = *command.target;
                // About two thirds of the unit's radius: with 9 the reach is 6.03, so a distance
                // of 6 counts and 7 does not. Such a unit is close to its own unseen target and is
                // linked without a new order.
                const double reach = 0.67 * unit->type->radius.At(unit->owner);
                if (sought.invisibleMode != 0 && !IsObjectSeenByTeam(player, sought) &&
                    GetObjectDistance(*unit, sought) < reach) {
                    SetDetector(attacker, unit);
                    return;
                }
            }
            const int32_t distance = GetObjectDistance(*unit, attacker);
            // The strict comparison keeps the first unit found when distances are equal, so the
            // result depends on the list order.
            if (distance < best_distance) {
                best_distance = distance;
                best = unit;
            }
        }
    }
    if (best == nullptr) return;
    Hooks().clearFogGhostLink(*best);
    const AI_DETECT_COMMAND command = Hooks().detectCommandOf(*best);
    // A unit already on a detect command is turned to the new target, so it takes up no further
    // command slot.
    if (command.exists && command.detect) {
        Hooks().setDetectTarget(*best, attacker);
    } else if (!Hooks().createDetectCommand(player, *best, attacker)) {
        // Every dynamic command slot is taken: no detector is sent.
        return;
    }
    // Linked only after the command exists; a failed creation leaves the old link, so a later blow
    // can try again.
    SetDetector(attacker, best);
    Hooks().issueIntellectOrder(*best);
}

void InstallCombat() {
    ResetAIAlarm();  // a new session starts with the alarm idle
    CellScanHandlers[0] = [](int32_t x, int32_t y, GAME_OBJECT& object, int32_t pass) {
        ResolveHit(x, y, object, false, pass == kCellPassAir);
    };
    // The same as handler 0 but for the magic flag, which selects the other defence in ResolveHit.
    CellScanHandlers[1] = [](int32_t x, int32_t y, GAME_OBJECT& object, int32_t pass) {
        ResolveHit(x, y, object, true, pass == kCellPassAir);
    };
    // The spells that strike an object (the automatic strike) strike its cell.
    GetCellEffectServices().resolveHit = [](GAME_OBJECT& target, GAME_OBJECT& striker, bool magic) {
        // The victim's class chooses the air or ground pass, as ResolveHit receives only a cell
        // and searches it again; with the wrong pass it could miss the object meant.
        const bool air = target.type != nullptr && IsAirClass(*target.type);
        ResolveHit(target.cellX, target.cellY, striker, magic, air);
    };
}
