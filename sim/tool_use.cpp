#include "sim/tool_use.h"

#include <algorithm>
#include <vector>

#include "data/handler_tables.h"
#include "data/object_derived.h"
#include "data/object_type.h"
#include "data/simulation_hooks.h"
#include "map/map_grid.h"
#include "sim/abilities.h"
#include "sim/action_table.h"
#include "sim/actions_move.h"
#include "sim/animation.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/targets.h"
#include "sim/type_flags.h"

namespace {

constexpr int kAnswerUnpaid = 3;   // the tick answer that ends the command
constexpr int32_t kAttackOnTheWay = 5;  // move to the target, fighting what comes
constexpr int32_t kTreeTargetKind = 2;
constexpr uint16_t kNotLandscape = 0x8000;  // an object word with this bit names no landscape object
constexpr uint16_t kMinimumHealStock = 10;

const EFFECT_ENTRY* UseRecordOf(const GAME_OBJECT& object) { return static_cast<const EFFECT_ENTRY*>(object.useRecord); }

GAME_OBJECT& RootOf(GAME_OBJECT& object) { return object.root != nullptr ? *object.root : object; }

bool Allied(int a, int b) {
    if (a == b) return true;
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

bool Alive(const GAME_OBJECT& object) {
    return IsLiveObject(&object) && object.deathCountdown == 0 && IsLivingType(object.type);
}

// The command's target object, none for a site or cell target.
GAME_OBJECT* TargetObject(const QUEUED_COMMAND* command) {
    if (command == nullptr || command->type_index != kNoTypeIndex) return nullptr;
    return command->target;
}

void Play(GAME_OBJECT& object, int32_t id) {
    object.animation = id >= 0 && id < 0xFFFF ? static_cast<uint16_t>(id) : 0xFFFF;
    SetAnimation(object);
}

// Takes up the tool of the slot and picks its use record for the target.
bool TakeTool(GAME_OBJECT& object, int slot, const QUEUED_COMMAND& command) {
    if (object.type == nullptr || ToolRecord(*object.type, slot) == nullptr) return false;
    object.toolSlot = slot;
    return SelectUseRecord(object, command);
}

void InstallCheck(GAME_OBJECT& object, ActionHandler handler) {
    object.checkHandler = FindHandlerIndex(HandlerKind::Check, handler);
    object.targetChecksOn = 1;
}

// A carrier holds passengers; a part fixed to an object without room is not inside one.
bool InsideCarrier(const GAME_OBJECT& object) {
    const GAME_OBJECT* carrier = object.parent;
    return IsLiveObject(carrier) && carrier->type != nullptr && CarrierCapacity(*carrier->type, carrier->owner) > 0;
}

// The attacker is shown to the player for a while; the first time it also enters the list of
// objects that player sees, when it can be seen or detected there.
void RevealTo(GAME_OBJECT& root, int player) {
    if (player < 0 || player >= kPlayerCount) return;
    const bool first = root.shownTo != player;
    root.shownTo = static_cast<uint8_t>(player);
    root.revealCountdown = static_cast<uint8_t>(kRevealTicks);
    if (!first || !Alive(root) || root.owner >= kPlayerCount) return;
    if (root.playerLinks[static_cast<size_t>(player)] != nullptr) return;
    bool seen = root.invisibleMode == 0;
    if (!seen) {
        const MapGrid* map = MapOfLayer(root.layer);
        const int32_t r = root.cellX / 2, c = root.cellY / 2;
        seen = map != nullptr && map->InHalfMap(r, c) && map->Detection(player, r, c) != 0;
    }
    if (!seen) return;
    PLAYER_STATE& viewer = PLAYERS[player];
    if (!viewer.visibleLists || root.layer >= viewer.visibleLayerCount) return;
    viewer.visibleLists[root.layer][root.owner].AddVisibleObject(&root);
}

// What a harmful strike on an object does to the attacker's standing: a neutral target hides
// it again, another player's makes it that player's engaged enemy and shows it to him.
void NoteHarm(GAME_OBJECT& object, GAME_OBJECT& target) {
    GAME_OBJECT& root = RootOf(object);
    if (target.owner == kNeutralOwner) {
        root.revealCountdown = 0;
        root.shownTo = kPlayerCount;
        return;
    }
    if (Allied(object.owner, target.owner)) return;
    if (object.lastHostile == nullptr && GetAttackCommandState(object) != 2) object.lastHostile = &target;
    RevealTo(root, target.owner);
}

// Charges the command's ability item once; a restart of the same top entry does not charge again.
bool ChargeAbilityItem(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command->abilityItem == kNoAbilityItem) return true;
    if (!PayAbilityCost(command->abilityItem, object)) return false;
    if (object.queue != nullptr && object.queueCount > 0 && object.queueCount <= kObjectQueueCapacity)
        object.queue[object.queueCount - 1].abilityItem = kNoAbilityItem;
    command->abilityItem = kNoAbilityItem;
    object.command.abilityItem = kNoAbilityItem;
    return true;
}

// The attack cannot run as asked: the unit walks to the target and fights what it meets.
int AttackOnTheWay(GAME_OBJECT& object) {
    if (object.queue != nullptr && object.queueCount > 0 && object.queueCount <= kObjectQueueCapacity) {
        object.queue[object.queueCount - 1].code = kAttackOnTheWay;
        StartTopCommand(object);
    }
    return kStartStarted;
}

// The cell of a cell target, none off the map.
const MAP_CELL* TargetCell(const GAME_OBJECT& object, const QUEUED_COMMAND& command) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || !map->InMap(command.x, command.y)) return nullptr;
    return &map->Cell(command.x, command.y);
}

int32_t FramesOf(const OBJECT_TYPE& type, int32_t id) {
    if (id < 0 || id >= kActionsPerSet || type.actionSets[0] == nullptr) return 0;
    const ACTION_LIST& list = (*type.actionSets[0])[static_cast<size_t>(id)];
    return list.Count() > 0 ? list.animations[0].sequenceCount : 0;
}

kl::ObjectRef RefOf(const GAME_OBJECT& object) {
    kl::ObjectRef ref;
    ref.type = object.typeIndex;
    ref.player = object.owner;
    ref.life = object.hitPoints;
    ref.attackPower = object.strength;
    return ref;
}

int32_t AttackPowerOf(const GAME_OBJECT& object, const EFFECT_ENTRY& use) {
    const OBJECT_TYPE_LIST* types = CurrentTypeList();
    return types != nullptr ? GetAttackPower(*types, RefOf(object), use) : 0;
}

// The weapons of the type's two blow slots, each record with its damage and the frames of its
// strike and of its wind-up repeated by the tool factor.
std::vector<WEAPON_PHASE> WeaponPhases(const GAME_OBJECT& object) {
    std::vector<WEAPON_PHASE> phases;
    if (object.type == nullptr) return phases;
    const OBJECT_TYPE& type = *object.type;
    for (int slot : {kToolWeapon, kToolMagicWeapon}) {
        const EFFECT_RECORD* tool = ToolRecord(type, slot);
        if (tool == nullptr) continue;
        const std::vector<EFFECT_ENTRY>* lists[2] = {&tool->firstWeapons, &tool->secondWeapons};
        for (int list = 0; list < 2; ++list) {
            for (const EFFECT_ENTRY& use : *lists[list]) {
                WEAPON_PHASE w;
                w.damage = AttackPowerOf(object, use);
                w.length = FramesOf(type, UseStrikeAnimation(use)) +
                           static_cast<double>(FramesOf(type, UseWindUpAnimation(use))) * ToolFactor(type, object.owner);
                w.list = list;
                phases.push_back(w);
            }
        }
    }
    return phases;
}

}  // namespace

const EFFECT_RECORD* ToolRecord(const OBJECT_TYPE& type, int slot) {
    return slot >= 0 && slot < kEffectKindCount ? type.effects[slot].get() : nullptr;
}
const EFFECT_RECORD* CurrentTool(const GAME_OBJECT& object) {
    return object.type != nullptr ? ToolRecord(*object.type, object.toolSlot) : nullptr;
}

bool SelectUseRecord(GAME_OBJECT& object, const QUEUED_COMMAND& command) {
    if (!CanReachWithTool(object, command)) return false;
    if (InsideCarrier(object)) {
        const EFFECT_RECORD* tool = CurrentTool(object);
        if (tool == nullptr || !ToolWorksFromCarrier(*tool) || !CarrierLetsPassengersUseTools(*object.parent->type)) {
            object.useRecord = nullptr;
            return false;
        }
    }
    return true;
}

void ResetWindup(GAME_OBJECT& object) { SetToolFactor(object); }

int TickUseAction(GAME_OBJECT& object, QUEUED_COMMAND*) {
    if (object.type == nullptr) return kAnswerUnpaid;
    object.useRepeat = static_cast<uint8_t>(UseRepeatCount(*object.type, object.owner));
    object.stateWords79[0] = 0;  // the use phase a launch frame sets
    const EFFECT_ENTRY* use = UseRecordOf(object);
    if (use != nullptr && UseAimAnimation(*use) >= 0 && use != object.lastUseRecord) Play(object, UseAimAnimation(*use));
    object.lastUseRecord = use;
    SetTickHandler(object, TableHandler<&TickUseStrike>);
    return kTickAgain;
}

int TickUseStrike(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (object.type == nullptr || command == nullptr) return kAnswerUnpaid;
    const void* before = object.useRecord;
    if (!SelectUseRecord(object, *command)) return kAnswerUnpaid;
    if (object.useRecord != before) {
        // Another record reaches the target now: the action starts again with it.
        --object.actionStep;
        return kTickDone;
    }
    const EFFECT_ENTRY& use = *UseRecordOf(object);
    if (UseWindUpAnimation(use) >= 0) {
        uint8_t& windup = ToolFactorByte(object);
        if (windup == 0) {
            ResetWindup(object);
            Play(object, UseWindUpAnimation(use));
            return kTickAgain;
        }
        --windup;
    }
    if (!ChargeAbilityItem(object, command)) return kAnswerUnpaid;
    const EFFECT_RECORD* tool = CurrentTool(object);
    GAME_OBJECT* target = TargetObject(command);
    if (tool != nullptr && ToolHarmsTarget(*tool) && target != nullptr) NoteHarm(object, *target);
    Play(object, UseStrikeAnimation(use));
    SetTickHandler(object, TableHandler<&TickUseRecover>);
    return kTickAgain;
}

int TickUseRecover(GAME_OBJECT& object, QUEUED_COMMAND*) {
    if (object.type == nullptr) return kAnswerUnpaid;
    const EFFECT_ENTRY* use = UseRecordOf(object);
    const int32_t repeats = UseRepeatCount(*object.type, object.owner);
    if (use != nullptr && UseRecoverAnimation(*use) >= 0 && repeats != 0) {
        if (object.useRepeat != 0) {
            --object.useRepeat;
            Play(object, UseRecoverAnimation(*use));
            return kTickAgain;
        }
        object.useRepeat = static_cast<uint8_t>(repeats);
    }
    const EFFECT_RECORD* tool = CurrentTool(object);
    if (tool != nullptr && IsSingleUseTool(*tool)) return kTickDone;
    SetTickHandler(object, TableHandler<&TickUseAction>);
    return kTickAgain;
}

int StartAttack(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr || object.type == nullptr) return kStartCannotRun;
    const int32_t kind = GetTargetKind(*command, object.layer);
    if (kind == kTargetObject && command->target != nullptr) {
        GAME_OBJECT& target = *command->target;
        if (target.parent != nullptr) return kStartCannotRun;  // carried: out of reach for now
        if (Alive(target) && TakeTool(object, kToolWeapon, *command)) {
            ResetWindup(object);
            object.checkHandler = -1;
            object.targetChecksOn = 1;
            return kStartStarted;
        }
    } else if (kind == kTreeTargetKind && MayAttackLandscapeCells(*object.type)) {
        const MAP_CELL* cell = TargetCell(object, *command);
        if (cell != nullptr && (cell->object_sprite & kNotLandscape) == 0 && TakeTool(object, kToolWeapon, *command)) {
            ResetWindup(object);
            InstallCheck(object, TableHandler<&CheckCellTarget>);
            return kStartStarted;
        }
    }
    return AttackOnTheWay(object);
}

int CheckCellTarget(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return kCheckRetarget;
    const MAP_CELL* cell = TargetCell(object, *command);
    if (cell == nullptr) return kCheckRetarget;
    if ((cell->flags & (kCellWalkable | kCellOccupied)) != 0) return kCheckRetarget;
    return (cell->object_sprite & kNotLandscape) != 0 ? kCheckRetarget : 0;
}

int StartMagicTransfer(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetObject(command);
    if (target == nullptr || object.type == nullptr || !Allied(object.owner, target->owner)) return kStartCannotRun;
    if (target->type == nullptr || !TakesMagic(*target->type) || target->magic >= target->type->maxMagic.At(target->owner))
        return kStartNothingToDo;
    if (!TakeTool(object, kToolMagicTransfer, *command)) return kStartNothingToDo;
    ResetWindup(object);
    InstallCheck(object, TableHandler<&CheckMagicTransfer>);
    return kStartStarted;
}

int CheckMagicTransfer(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetObject(command);
    if (target == nullptr || target->type == nullptr || !Allied(object.owner, target->owner)) return kCheckRetarget;
    if (target->magic >= target->type->maxMagic.At(target->owner)) return kCheckRetarget;
    // Full enough to turn into its second form: the caster's owner may have that type now.
    const int32_t next = TransformationTarget(*target->type, 41);
    if (next >= 0 && IsTypeAvailable(next, object.owner)) return kCheckRetarget;
    return 0;
}

int StartRepair(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetObject(command);
    if (target == nullptr || object.type == nullptr || !Allied(object.owner, target->owner)) return kStartCannotRun;
    if (target->type == nullptr || target->hitPoints >= target->maxHitPoints || !IsRepairableType(*target->type))
        return kStartNothingToDo;
    if (!TakeTool(object, kToolRepair, *command)) return kStartNothingToDo;
    ResetWindup(object);
    InstallCheck(object, TableHandler<&CheckRepair>);
    return kStartStarted;
}

int CheckRepair(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetObject(command);
    if (target == nullptr || target->type == nullptr || !Allied(object.owner, target->owner)) return kCheckRetarget;
    if (target->hitPoints >= target->maxHitPoints) return kCheckRetarget;
    if (target->builtPoints < target->maxHitPoints) return 0;  // building up costs nothing here
    // A type file may give a production time or base hit points of 0: the step stays at least 1.
    const int32_t time = std::max<int32_t>(target->type->productionTime, 1);
    const int32_t step = std::max<int32_t>(target->type->maxLife.base / 2 / time, 1);
    COST cost;
    GetRepairCost(*target, cost, step);
    return CheckResources(object, cost) ? 0 : kCheckRetarget;
}

int StartHeal(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetObject(command);
    if (target == nullptr || object.type == nullptr || !Allied(object.owner, target->owner)) return kStartCannotRun;
    if (target->type == nullptr || target->hitPoints >= target->maxHitPoints || !IsHealableType(*target->type))
        return kStartNothingToDo;
    if (!TakeTool(object, kToolHeal, *command)) return kStartNothingToDo;
    ResetWindup(object);
    InstallCheck(object, TableHandler<&CheckHeal>);
    return kStartStarted;
}

int CheckHeal(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (object.invisibility < kMinimumHealStock) return kCheckRetarget;
    GAME_OBJECT* target = TargetObject(command);
    if (target == nullptr || !Allied(object.owner, target->owner)) return kCheckRetarget;
    return target->hitPoints >= target->maxHitPoints ? kCheckRetarget : 0;
}

void InstallToolUse() {
    ANIMATION_SERVICES& s = GetAnimationServices();
    s.hasWeapon = [](const GAME_OBJECT& o) { return o.useRecord != nullptr; };
    s.weaponPowerFlag = [](const GAME_OBJECT& o) {
        const EFFECT_RECORD* tool = CurrentTool(o);
        return tool != nullptr && ToolHasPowerFlag(*tool);
    };
    s.weaponPower = [](const GAME_OBJECT& o) {
        const EFFECT_ENTRY* use = UseRecordOf(o);
        return use != nullptr ? AttackPowerOf(o, *use) : 0;
    };
    SetWeaponPhaseHook(WeaponPhases);
    // A tool faces its target before it strikes: the strike frames hit only the cells in front.
    // Weapons say so by their flag; the tools that touch what they work on (magic transfer,
    // repair, healing, gathering, delivery) always do, or a worker that arrives beside a tree
    // facing along its last step would chop the air for ever.
    COMMAND_DRIVER_HOOKS& driver = GetCommandDriverHooks();
    driver.toolTurnsHolder = [](const GAME_OBJECT& o) {
        const EFFECT_RECORD* tool = CurrentTool(o);
        return tool != nullptr && (ToolTurnsHolder(*tool) || IsTouchTool(o.toolSlot));
    };
    driver.turnTowardsTarget = [](GAME_OBJECT& o, const QUEUED_COMMAND& command) {
        QUEUED_COMMAND aim = command;
        return TurnTowardsTarget(o, &aim);
    };
}
