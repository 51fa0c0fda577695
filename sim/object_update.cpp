/*
 * Runs the simulation tick of one object as a fixed sequence in UpdateObject: stale links go
 * first, then timers, death and alarms, then carrying, flight height and, last, commands. Most
 * steps are small helpers that return early when they do not apply, and what depends on the rest
 * of the engine goes through the shared hooks. A step may kill the object or change its type, so
 * the sequence tests its state again at several points. Along the way it fills the draw rows, the
 * sightings and the idle-gatherer counts. InstallObjectUpdate connects this tick step and the
 * lighter per-frame RefreshObjectView to the object passes.
 */
#include "sim/object_update.h"

#include <algorithm>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "sim/animation.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/game_step.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"
#include "sim/session.h"
#include "sim/type_flags.h"

// Both the tick step and the per-frame step add to these rows. ClearDrawRows resets the counts and
// leaves old pointers behind, so entries at or above a row's count mean nothing.
DRAW_ROW_LISTS DRAW_ROWS;
// The list belongs to the tick stored in it. It is emptied by the first sighting of a new tick, so
// a reader has to compare that tick with GAME_TICK before using the count.
SIGHTING_LIST SIGHTINGS;

namespace {

constexpr int32_t kStandCode = 3;
constexpr int32_t kAttackCode = 4;
constexpr int32_t kBoardCode = 28;
constexpr int32_t kPickUpCode = 30;
constexpr int32_t kProduceAction = 1;
constexpr int32_t kHoldAction = 37;
// Lets objects above the screen keep rows of their own: screen row -50 goes to row 0, screen row 0
// to row 50.
constexpr int32_t kDrawRowOffset = 50;

// Stricter than being in use: an object whose death countdown runs already counts as gone.
bool Alive(const GAME_OBJECT* o) { return o != nullptr && o->inUse && o->dyingTicks == 0 && o->deathCountdown == 0; }

// Reads a's record about b, so argument order matters if an alliance is one-sided. Equal numbers
// are allied even outside the player records.
bool Allied(int a, int b) {
    if (a == b) return true;
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

bool Complete(const GAME_OBJECT& o) { return o.builtPoints >= o.maxHitPoints; }

// With a separate graphics thread the tick sets visibleToLocal to false and skips building fog and
// minimap plots.
bool SeparateThread() { return GAME_CONFIG.separateGraphicsThread; }

// A spell caster still casts at the object: alive, running a spell command aimed at it.
bool StillCasts(const GAME_OBJECT* caster, const GAME_OBJECT& object) {
    if (!Alive(caster)) return false;
    const GAME_OBJECT* runner = caster;
    if (caster->type != nullptr && caster->type->kind == kObjectProjectile) {
        // A projectile is judged by its root: the link lasts while the root lives and its spell
        // command still targets this object.
        runner = caster->root;
        if (!Alive(runner)) return false;
    }
    const COMMAND_INFO* info = FindCommandInfo(runner->commandCode);
    return info != nullptr && info->spell != nullptr && runner->command.target == &object;
}

// Runs before the later steps that read these links, such as the attacker alert and the unload
// request. An attacker counts only while its attack command targets exactly this object, so one
// that switches targets is dropped on the next tick.
void DropDeadLinks(GAME_OBJECT& o) {
    if (o.allySpell != nullptr && !StillCasts(o.allySpell, o)) o.allySpell = nullptr;
    if (o.enemySpell != nullptr && !StillCasts(o.enemySpell, o)) o.enemySpell = nullptr;
    if (o.attacker != nullptr &&
        (!Alive(o.attacker) || o.attacker->commandCode != kAttackCode || o.attacker->command.target != &o))
        o.attacker = nullptr;
}

void GiveDefaultCommand(GAME_OBJECT& o) {
    QUEUED_COMMAND stand;
    IssueCommand(kIssueReplace, kOriginSimulation, o, stand, kNoAbilityItem);
}

void EndMadness(GAME_OBJECT& o) {
    if (o.madnessTicks == 0) return;
    // Zero means not mad, so the rest runs once, on the tick that takes the countdown from 1 to 0.
    if (--o.madnessTicks != 0) return;
    GiveDefaultCommand(o);
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    // Allies that fought the mad object stop as well.
    for (int32_t slot = 0; slot < pool->count; ++slot) {
        GAME_OBJECT& other = (*pool)[slot];
        if (&other == &o || !Alive(&other) || other.type == nullptr || other.queue == nullptr) continue;
        // Non-allied attackers keep their orders, since they had reason to fight the object
        // without its madness.
        if (other.command.code == kAttackCode && other.command.target == &o && Allied(other.owner, o.owner))
            GiveDefaultCommand(other);
    }
}

void DrainInvisibility(GAME_OBJECT& o) {
    if (!STATS_TICK || o.invisibleMode == 0 || o.invisibility == 0) return;
    const int32_t period = InvisibilityDrainPeriod(*o.type);
    // Period 0 has two meanings: with free invisibility nothing drains, without it the period of 3
    // below applies.
    if (period == 0 && HasFreeInvisibility(*o.type)) return;
    if (o.invisibilityCountdown > 0) --o.invisibilityCountdown;
    if (o.invisibilityCountdown != 0) return;
    // With period 5 the countdown goes 5, 4, 3, 2, 1, 0 and a point is lost on every fifth stats
    // tick. A countdown that starts at 0 costs a point at once. Spending the last point also ends
    // the mode.
    o.invisibilityCountdown = static_cast<uint16_t>(period > 0 ? period : 3);
    if (--o.invisibility == 0) o.invisibleMode = 0;
}

void GuardCheck(GAME_OBJECT& o, OBJECT_UPDATE_HOOKS& hooks) {
    if (!UNIT_PASS.cycle11Flag || o.aiGuard == nullptr) return;
    const GAME_OBJECT* guarded = o.aiGuard;
    // The guard is given up beyond 67 percent of the sight range, compared in whole numbers: with
    // range 9 the limit is 603, so distance 6 (600) keeps it and 7 (700) drops it.
    if (!Alive(guarded) || !hooks.runsDetectCommand(o) ||
        GetObjectDistance(o, *guarded) * 100 > GetSightRange(o) * 67)
        o.aiGuard = nullptr;
}

void Sighting(GAME_OBJECT& o) {
    if (o.sightingCountdown == 0) return;
    // The countdown falls even on ticks when no computer player has its round, so such ticks use
    // it up without recording anything.
    --o.sightingCountdown;
    if (AI_ROUND_PLAYER >= 0 && !Allied(AI_ROUND_PLAYER, o.owner)) AddSighting(o);
}

void BuildingDrawAndFires(GAME_OBJECT& o, OBJECT_UPDATE_HOOKS& hooks) {
    if (o.type->kind != kObjectBuilding) return;
    if (Complete(o) && Allied(o.owner, LOCAL_PLAYER) && o.command.code == kProduceAction)
        AddToDrawRow(o, hooks.screenRow(o));
    // An unfinished building burns only after losing points it had already gained: 80 hit points
    // with 100 built burns, 100 with 100 does not.
    if (!Complete(o) && o.hitPoints >= o.builtPoints) return;
    // Without a maximum or a picture to burn on there are no fires, and nothing is drawn.
    if (o.maxHitPoints == 0 || !hooks.hasPicture(o)) return;
    const int32_t wanted = WantedFires(o.type->footprintWidth, o.hitPoints, o.maxHitPoints);
    // The counter holds the fires placed so far and is not lowered here when repairs reduce the
    // wanted number. A refused placement ends the loop, and the next tick tries again.
    int32_t burning = o.fireCounters[0];
    while (burning < wanted && hooks.placeFire(o)) ++burning;
    o.fireCounters[0] = static_cast<uint8_t>(burning);
}

void PlotMinimap(GAME_OBJECT& o, OBJECT_UPDATE_HOOKS& hooks) {
    if (SeparateThread() || !hooks.mayBeDrawn(o)) return;
    if (o.layer == hooks.shownLayer()) hooks.plotOnMinimap(o, false);
    // With several layers an object is plotted this second way whatever layer it is on, so one on
    // the shown layer is plotted twice.
    if (hooks.layerCount() > 1) hooks.plotOnMinimap(o, true);
}

void Alarms(GAME_OBJECT& o, OBJECT_UPDATE_HOOKS& hooks) {
    if (o.parent != nullptr) return;
    if (o.alarmDelay != 0) {
        // While the delay runs, lastHostile is kept, so a hostile noted meanwhile can still raise
        // the alarm afterwards.
        --o.alarmDelay;
        return;
    }
    if (o.deathCountdown != 0) return;
    int32_t flags = 0;
    const bool playing = o.owner < kPlayerRecordCount && PLAYERS[o.owner].state == kPlayerPlaying;
    if (playing && Alive(o.lastHostile) && hooks.enemySees(o, *o.lastHostile)) flags |= 1;
    if (Complete(o)) {
        // The mask keeps the hook from setting bits 1 and 2, which stand for a hostile that is
        // seen and an unfinished object. An unfinished object with a seen hostile gives 1 + 2 = 3.
        if (o.hitPoints < o.maxHitPoints && o.madnessTicks == 0) flags |= hooks.repairHealFlags(o) & (4 | 8);
    } else {
        flags |= 2;
    }
    if (flags != 0) hooks.callForHelp(o, flags);
    // Forgotten after each check, so bit 1 needs a newly noted hostile next time.
    o.lastHostile = nullptr;
}

void Boarding(GAME_OBJECT& o) {
    if (o.commandCode != kBoardCode) return;
    GAME_OBJECT* transport = o.command.target;
    if (!Alive(transport) || transport->type == nullptr || transport->queue == nullptr) return;
    const int32_t room = CarrierCapacity(*transport->type, transport->owner) - transport->carriedLoad;
    // With capacity 8 and load 6 the room is 2, so a passenger of size 3 gives up and takes the
    // default command.
    if (room < PassengerSize(*o.type, o.owner)) {
        GiveDefaultCommand(o);
        return;
    }
    const int32_t distance = GetObjectDistance(o, *transport);
    // A transport already fetching someone nearer is left to finish; this object keeps its
    // boarding command and asks again on the next tick.
    if (transport->commandCode == kPickUpCode && transport->command.target != nullptr &&
        transport->command.target != &o && GetObjectDistance(*transport->command.target, *transport) < distance)
        return;
    // Already coming for this object: issuing the pick-up again would replace the running command
    // every tick.
    if (transport->commandCode == kPickUpCode && transport->command.target == &o) return;
    QUEUED_COMMAND pick;
    pick.code = kPickUpCode;
    pick.target = &o;
    IssueCommand(kIssueReplace, kOriginSimulation, *transport, pick, kNoAbilityItem);
}

void FlightHeight(GAME_OBJECT& o, OBJECT_UPDATE_HOOKS& hooks) {
    const GAME_OBJECT& root = o.root != nullptr ? *o.root : o;
    // A carried object just rests at its idle offset. Under a parent whose type has moveClass 8 it
    // goes on to climb or sink as if free.
    if (o.parent != nullptr && (o.parent->type == nullptr || o.parent->type->moveClass != 8)) {
        o.height = o.idleHeightOffset;
        return;
    }
    const int32_t wanted = o.falling ? 0 : o.cruiseHeight + o.idleHeightOffset;
    int32_t height = o.height;
    if (height == wanted) {
        // Remembers the level last reached; the climb below measures from it to choose between
        // slow and fast steps.
        o.settledHeight = static_cast<uint16_t>(height);
        hooks.hoverStep(o);
        return;
    }
    if (height > wanted) {
        // The sink slows near its goal. With wanted height 50 and a slow zone of 20, height 90 is
        // 40 above and takes the fast step, height 65 is 15 above and takes the slow one. A
        // falling object drops 6 per tick throughout.
        int32_t step = o.falling ? 6
                                 : (height - wanted > hooks.slowZoneHeight(o) ? hooks.fastHeightStep(root)
                                                                                : hooks.slowHeightStep(root));
        // The step is at least 1, so a hook that returns 0 cannot leave the object hanging, and
        // the result is held at the wanted height.
        height = std::max(wanted, height - std::max(step, 1));
        o.height = static_cast<uint16_t>(height);
        if (o.falling && height == 0) hooks.killGameObject(o);
        return;
    }
    // The climb is the reverse of the sink: slow while within the slow zone of the settled height,
    // fast once above it.
    const int32_t step = height - o.settledHeight > hooks.slowZoneHeight(o) ? hooks.fastHeightStep(root)
                                                                           : hooks.slowHeightStep(root);
    o.height = static_cast<uint16_t>(std::min(wanted, height + std::max(step, 1)));
}

bool ComputerPlayer(const OBJECT_UPDATE_HOOKS& hooks, int player) {
    // When the hook is set it decides alone and PLAYER_AI is not consulted.
    if (hooks.isComputerPlayer) return hooks.isComputerPlayer(player);
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}

// The carrier is gone: freed, its slot handed to a newcomer, or dead.
bool CarrierDead(const GAME_OBJECT& o, const GAME_OBJECT& carrier) {
    return !LinkStillAims(&carrier, o.parentTick) || carrier.dyingTicks != 0;
}

// A gatherer standing idle (action 3, not carried, playing its stand animation) counts for its
// side's idle-worker button.
void CountIdleGatherer(const GAME_OBJECT& o) {
    const OBJECT_TYPE* t = o.type;
    // The side test also guards the index below: sides 1 and 2 count in entries 0 and 1.
    if (t == nullptr || t->gathersResources == 0 || o.parent != nullptr || t->side < 1 || t->side > 2) return;
    if (o.command.code != kStandCode) return;
    const int16_t stand = t->actionSlots[kSlotIdle];
    if (stand < 0 || o.animation != static_cast<uint16_t>(stand)) return;
    ++IDLE_GATHERERS[t->side - 1];
}

}  // namespace

void ClearDrawRows() {
    for (int32_t& count : DRAW_ROWS.count) count = 0;
}

void AddToDrawRow(GAME_OBJECT& object, int32_t screen_row) {
    const int32_t row = std::clamp(screen_row + kDrawRowOffset, 0, kDrawRowCount - 1);
    int32_t& count = DRAW_ROWS.count[row];
    // A full row drops the object without notice.
    if (count < 0 || count >= kDrawRowCapacity) return;
    DRAW_ROWS.objects[row][count++] = &object;
}

void ClearSightings() {
    SIGHTINGS.count = 0;
    SIGHTINGS.tick = GAME_TICK;
}

bool AddSighting(GAME_OBJECT& object) {
    if (SIGHTINGS.tick != GAME_TICK) ClearSightings();
    if (SIGHTINGS.count < 0 || SIGHTINGS.count >= kSightingsPerTick) return false;
    SIGHTINGS.objects[SIGHTINGS.count++] = &object;
    return true;
}

// Fires replace the share of hit points lost, out of 3, or out of 5 from footprint width 5 up.
// Width 4 at 50 of 100 gives 150 / 100 = 1 with remainder 50; that is exactly one half and stays
// 1, so 2 fires are wanted. Full hit points want none, zero wants all.
int32_t WantedFires(int32_t footprint_width, int32_t hit_points, int32_t max_hit_points) {
    if (max_hit_points <= 0) return 0;
    const int32_t f = footprint_width >= 5 ? 5 : 3;
    const int64_t scaled = int64_t{f} * std::clamp(hit_points, 0, max_hit_points);
    int64_t kept = scaled / max_hit_points;
    // Only a fraction above one half rounds up.
    if (2 * (scaled % max_hit_points) > max_hit_points) ++kept;
    return f - static_cast<int32_t>(kept);
}

void CarriedStep(GAME_OBJECT& object) {
    GAME_OBJECT& o = object;
    GAME_OBJECT* carrier = o.parent;
    if (carrier == nullptr || carrier == &o) return;
    OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
    // The carrier's type as the passenger first saw it; a later switch counts as a change.
    if (o.parentTypeIndex == kNoTypeIndex) o.parentTypeIndex = carrier->typeIndex;
    const bool dead = CarrierDead(o, *carrier);
    // Compared with the type index noted on boarding, so a carrier that transforms is noticed by
    // each passenger in its own step.
    const bool changed = !dead && o.parentTypeIndex != carrier->typeIndex;
    if (!dead && !changed) {
        o.madnessTicks = carrier->madnessTicks;
        const auto* slot = static_cast<const TYPE_SLOT_ENTRY*>(o.linkSlot);
        const int32_t x = carrier->cellX + (slot != nullptr ? slot->x : 0);
        const int32_t y = carrier->cellY + (slot != nullptr ? slot->y : 0);
        o.cellX = o.pixelX = static_cast<int16_t>(x);
        o.cellY = o.pixelY = static_cast<int16_t>(y);
        if (o.layer != carrier->layer) {
            // A layer change takes the whole step; release and death of the carrier are looked at
            // again next tick.
            hooks.moveToLayer(o, carrier->layer);
            return;
        }
        if (carrier->passengerRelease != 0) {
            if (!hooks.letOut(o)) {
                // One passenger that cannot get out cancels the unload for all those still aboard.
                carrier->passengerRelease = 0;
            } else {
                o.parentTypeIndex = kNoTypeIndex;
                // The last one out ends the unload.
                if (carrier->carriedLoad == 0) carrier->passengerRelease = 0;
            }
            return;
        }
        // The passenger takes over the carrier's countdown so that both die together. One already
        // counting down keeps its own value.
        if (carrier->deathCountdown != 0 && o.deathCountdown == 0 && carrier->type != nullptr &&
            hooks.killsPassengers(*carrier->type))
            o.deathCountdown = carrier->deathCountdown;
        return;
    }
    // A carrier whose slot went to a newcomer says nothing of its old type: let the passenger out.
    const bool kills = LinkStillAims(carrier, o.parentTick) && carrier->type != nullptr &&
                       hooks.killsPassengers(*carrier->type);
    if (kills) {
        hooks.killGameObject(o);
        return;
    }
    // If there is no way out, the noted type stays, so a changed carrier still reads as changed
    // and the next tick tries again.
    if (hooks.letOut(o)) o.parentTypeIndex = kNoTypeIndex;
}

void TransportUnloadRequest(GAME_OBJECT& object) {
    GAME_OBJECT& o = object;
    if (o.type == nullptr || o.carriedLoad == 0 || o.passengerRelease != 0) return;
    OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
    if (!ComputerPlayer(hooks, o.owner)) return;
    const bool hurt = o.attacker != nullptr &&
                      int64_t{o.hitPoints} * 100 < int64_t{o.maxHitPoints} * kUnloadHitPercent;
    const bool arrived = hooks.unloadsAtGoal(*o.type) && o.command.x == o.cellX && o.command.y == o.cellY;
    // This only raises the request. Each passenger reads it from its carrier in CarriedStep and
    // leaves in its own turn; the test at the top keeps a running unload from being raised again.
    if (hurt || arrived) o.passengerRelease = 1;
}

void FollowStep(GAME_OBJECT& object) {
    GAME_OBJECT* followed = object.sourceObject;  // a unit's follow link
    if (followed == nullptr) return;
    if (!LinkStillAims(followed, object.sourceTick) || followed->dyingTicks != 0) {
        object.sourceObject = nullptr;
        return;
    }
    // Following waits until the object stands (code 3), so it does not interrupt another order.
    if (object.GetCurrentCommand().code != 3) return;
    GAME_OBJECT& root = followed->root != nullptr ? *followed->root : *followed;
    // Distance 1 is close enough; without this limit an object beside its leader would be sent off
    // again and again.
    if (&root == &object || GetObjectDistance(object, root) <= 1) return;
    QUEUED_COMMAND move = DefaultCommand;
    move.code = 2;
    move.target = &root;
    move.x = root.cellX;
    move.y = root.cellY;
    IssueCommand(kIssueReplace, kOriginSimulation, object, move, kNoAbilityItem);
}

OBJECT_UPDATE_HOOKS& GetObjectUpdateHooks() {
    // Created on first use, so code that sets hooks during static initialisation finds it ready.
    static OBJECT_UPDATE_HOOKS hooks;
    return hooks;
}
// Assigns defaults into the same instance, so references taken earlier stay valid.
void ResetObjectUpdateHooks() { GetObjectUpdateHooks() = OBJECT_UPDATE_HOOKS{}; }

void UpdateObject(GAME_OBJECT& object) {
    GAME_OBJECT& o = object;
    if (o.type == nullptr) return;
    OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
    // 1.
    if (hooks.isFrozen(o.root != nullptr ? *o.root : o)) return;
    // 2.
    DropDeadLinks(o);
    // 3.
    o.visibleToLocal = !SeparateThread() && !hooks.neverShownInFog(o) && hooks.isVisibleToLocalPlayer(o);
    // 4.
    if (o.type->kind == kObjectBuilding) {
        if (o.moveSwitchFrame != 0) --o.moveSwitchFrame;
        if (!SeparateThread()) hooks.updateBuildingFog(o);
    }
    // 5.
    if (o.revealCountdown != 0 && --o.revealCountdown == 0) o.shownTo = kPlayerCount;
    // 6.
    bool transformed = false;
    if (o.pendingType != kNoTypeIndex) {
        const uint16_t target = o.pendingType;
        // Cleared before the call, so a type queued during the transform survives for the next
        // tick.
        o.pendingType = kNoTypeIndex;
        hooks.transform(o, target);
        transformed = true;
        if (o.type == nullptr) return;
    }
    // 7.
    const int animation = hooks.stepAnimation ? hooks.stepAnimation(o) : StepAnimation(o);
    // 8.
    DrainInvisibility(o);
    // 9.
    if (o.deathCountdown == 1) {
        // A countdown of 3 goes to 2, then 1, and the kill comes on the third tick. It is called
        // while the countdown still reads 1, and the rest of the tick is skipped.
        hooks.killGameObject(o);
        --o.deathCountdown;
        return;
    }
    if (o.deathCountdown != 0) --o.deathCountdown;
    if (o.dyingTicks != 0 || !o.inUse) return;
    // 10.
    GuardCheck(o, hooks);
    // 11.
    EndMadness(o);
    // 12.
    Sighting(o);
    // 13.
    if (AI_ROUND_PLAYER >= 0 && o.owner == AI_ROUND_PLAYER) hooks.computerPlayerTurn(o);
    // 14.
    if (Complete(o) && o.pendingType == kNoTypeIndex) {
        const uint16_t grown = hooks.growthTarget(o);
        // Only noted here: the transform runs in step 6 of the next tick, and commands are held
        // back until then.
        if (grown != kNoTypeIndex) o.pendingType = grown;
    }
    // 15.
    hooks.followStep(o);
    // 16.
    hooks.autoCastSpells(o);
    o.hitLinks[1] = nullptr;
    // 17.
    BuildingDrawAndFires(o, hooks);
    // 18.
    PlotMinimap(o, hooks);
    // 19.
    if (o.owner == LOCAL_PLAYER) {
        if (o.attacker != nullptr) hooks.alertAttacker(o);
        CountIdleGatherer(o);
    }
    // 20.
    Alarms(o, hooks);
    // 21.
    if (!Complete(o)) {
        if (UNIT_PASS.cycle11Flag) hooks.updatePlayerVisibility(o);
        // An unfinished object ends its tick here: no change of owner, targeting, carrying, flight
        // or commands.
        return;
    }
    // 22.
    const int taker = o.owner < kPlayerRecordCount && PLAYERS[o.owner].state == 3 && o.commandCode == kStandCode
                          ? hooks.adjacentPlayer(o)
                          : -1;
    // An owner in state 3 can lose a standing object to the player the hook names; -1 means
    // nobody. A takeover leaves out automatic targeting for this tick.
    if (taker >= 0) {
        hooks.changeOwner(o, taker);
    } else if (AUTO_TARGET_PLAYER == o.owner && HasWeapon(*o.type)) {
        hooks.autoTarget(o);
    }
    // 23.
    if (o.parent != nullptr) {
        hooks.carriedStep(o);
    } else {
        // Out of any carrier: the next carrier's type is seen afresh.
        o.parentTypeIndex = kNoTypeIndex;
        if (UNIT_PASS.cycle11Flag) hooks.updatePlayerVisibility(o);
    }
    // The carried step may have killed the object along with its carrier.
    if (!o.inUse || o.dyingTicks != 0) return;
    // 24.
    hooks.transportUnloadRequest(o);
    // 25.
    Boarding(o);
    // 26.
    FlightHeight(o, hooks);
    // A falling object that reached height 0 was handed to the kill hook just before.
    if (!o.inUse || o.dyingTicks != 0) return;
    // 27.
    if (animation == kAnimationRunning) {
        // A running animation holds back new commands for units and for anything attacking, unless
        // the command is kHoldAction. Other objects, such as a producing building, go on to their
        // commands while it plays.
        if ((o.type->kind == kObjectUnit || o.commandCode == kAttackCode) && o.command.code != kHoldAction) return;
    }
    // A reference, so clearing it below empties the object's own entry. 0xFFFF means no follow-up;
    // a real one starts now and commands wait for a later tick.
    uint16_t& pending = PendingFollowUp(o);
    if (pending != 0xFFFF) {
        o.animation = pending;
        pending = 0xFFFF;
        SetAnimation(o);
        return;
    }
    // Commands skip the tick of a transform and the tick before a queued one, so they do not run
    // on a type that is changing.
    if (!transformed && o.pendingType == kNoTypeIndex) RunCommands(o);
}

int RefreshObjectView(GAME_OBJECT& object) {
    if (object.type == nullptr || !object.inUse || object.dyingTicks != 0 || object.type->kind == kObjectResearch)
        return 1;
    OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
    if (object.layer == hooks.shownLayer() && object.visibleToLocal) hooks.refreshDrawing(object);
    if (!SeparateThread() && hooks.mayBeDrawn(object)) hooks.plotOnMinimap(object, false);
    // Narrower than the tick step, which also adds the producing buildings of allies.
    if (object.type->kind == kObjectBuilding && Complete(object) && object.owner == LOCAL_PLAYER &&
        object.command.code == kProduceAction)
        AddToDrawRow(object, hooks.screenRow(object));
    return 1;
}

// Replaces just these two services and leaves the others as they are. UpdateObject fetches its
// hooks on each call, so they may be set before or after this.
void InstallObjectUpdate() {
    OBJECT_PASS_SERVICES& passes = GetObjectPassServices();
    passes.updateObject = [](GAME_OBJECT& o) { UpdateObject(o); };
    passes.frameStep = [](GAME_OBJECT& o) { RefreshObjectView(o); };
    InstallRouteProbes();
}
