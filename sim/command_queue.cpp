/*
 * Turns orders for game objects into queued commands and steps those commands through their
 * actions. An object's queue works as a stack: the running command is the last entry and index 0
 * is the bottom. IssueCommand filters an order, then either runs it at once or places it in the
 * queue. StartTopCommand copies the top entry into the object and has StartAction set up its first
 * step; PopCommand drops the top and looks for a new order when nothing is left. Costs, recording
 * and routes go through one shared set of replaceable services.
 */
#include "sim/command_queue.h"

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "sim/abilities.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session_interfaces.h"

namespace {

// Bits 5 to 21 of a command's target mask. IssueCommand tests them to refuse an order aimed at the
// very object that receives it.
constexpr uint32_t kObjectTargetKinds = 0x3FFFE0;
constexpr int32_t kStandCode = 3;

// The economy's answers are the real ones from the start; tests replace them.
COMMAND_QUEUE_SERVICES DefaultServices() {
    COMMAND_QUEUE_SERVICES services;
    services.checkItemCost = [](GAME_OBJECT& object, uint8_t item) { return CheckItemCost(object, item); };
    services.spendItemCost = [](GAME_OBJECT& object, uint8_t item) { PayAbilityCost(item, object); };
    // Only kAbilityTooExpensive fails this check; any other answer from CheckAbilityCost lets the
    // order go on.
    services.checkAbilityCost = [](GAME_OBJECT& object, int32_t code, uint8_t& item) {
        return CheckAbilityCost(code, object, item, false) != kAbilityTooExpensive;
    };
    return services;
}

// Built on first use. A reset assigns into this same object, so references taken earlier stay
// valid.
COMMAND_QUEUE_SERVICES& Services() {
    static COMMAND_QUEUE_SERVICES services = DefaultServices();
    return services;
}

// Null for a code outside the table; such a command counts as not background and has no actions.
const COMMAND_INFO* InfoOf(int32_t code) {
    return code >= 0 && code < kCommandCodeCount ? &CommandInfoTable[code] : nullptr;
}

bool IsBackground(const QUEUED_COMMAND& command) {
    const COMMAND_INFO* info = InfoOf(command.code);
    return info != nullptr && info->background != 0;
}

// The index must lie below both the declared count and the real size of the list. Without a type
// list only kNoTypeIndex passes.
bool KnownType(uint16_t type_index) {
    if (type_index == kNoTypeIndex) return true;
    const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
    return types != nullptr && type_index < types->typeCount && type_index < types->types.size();
}

// An owner number beyond the player records counts as undecided, which also keeps it from being
// used as an index.
bool OwnerDecided(const GAME_OBJECT& object) {
    if (object.owner >= kPlayerRecordCount) return false;
    const int32_t state = PLAYERS[object.owner].state;
    return state == kPlayerOut || state == kPlayerWon;
}

bool ItemAffordable(GAME_OBJECT& object, uint8_t item) {
    return GAME_CONFIG.freePayment || Services().checkItemCost(object, item);
}

bool IsTransformation(int32_t code) { return code == 13 || code == 41; }

void MarkChanged(GAME_OBJECT& object) {
    object.queueChanged = 1;
    object.hasOrders = 1;
}

// Runs a command on the spot instead of queueing it. The code must already have passed
// IsCommandCode, because it indexes the handler table unchecked.
void RunImmediate(GAME_OBJECT& object, QUEUED_COMMAND& command, uint8_t item) {
    if (object.dyingTicks != 0 || object.deathCountdown != 0) return;
    const bool transformation = IsTransformation(command.code);
    // After a successful 13, a following 13 or 41 stops here, until StartTopCommand overwrites the
    // previous code with another one.
    if (transformation && IsTransformation(object.previousCommandCode)) return;
    // An immediate command is nothing but its action's tick handler.
    const ActionHandler tick = ActionTickHandlers[command.code];
    if (tick == nullptr) return;
    if (item != kNoAbilityItem) {
        // The handler sees the command without its item, since the payment is made here.
        command.abilityItem = kNoAbilityItem;
        if (!ItemAffordable(object, item)) return;
    }
    // A nonzero result means no payment and no remembered transformation. The cost is tested again
    // afterwards because the handler may have changed what can be paid.
    if (tick(&object, &command) != 0) return;
    if (transformation) object.previousCommandCode = command.code;
    if (item != kNoAbilityItem && ItemAffordable(object, item)) Services().spendItemCost(object, item);
}

// Places a command by mode. A count outside the capacity is treated as an empty queue, and an
// unknown mode as a push. The caller must make sure the queue exists.
void QueueCommand(int32_t mode, GAME_OBJECT& object, const QUEUED_COMMAND& command) {
    QUEUED_COMMAND* queue = object.queue.get();
    int32_t& count = object.queueCount;
    if (count < 0 || count > kObjectQueueCapacity) count = 0;
    if (mode < kIssueReplace || mode > kIssueReplaceTop) mode = kIssuePush;
    if (mode == kIssueReplace) {
        count = 0;
        mode = kIssuePush;
    }
    if (mode == kIssuePush) {
        // A push onto a full queue is dropped silently and the object is not marked as changed.
        if (count >= kObjectQueueCapacity) return;
        queue[count++] = command;
        MarkChanged(object);
        return;
    }
    if (count == 0) {
        queue[0] = command;
        count = 1;
        MarkChanged(object);
        return;
    }
    if (mode == kIssueBottom) {
        // Counts the background commands lying together at the bottom; the new command takes the
        // place of that whole run.
        int32_t run = 0;
        while (run < count && IsBackground(queue[run])) ++run;
        if (run == 0) {
            // With no room to shift, the bottom entry is overwritten and lost.
            if (count == kObjectQueueCapacity) {
                queue[0] = command;
                MarkChanged(object);
                return;
            }
            // Slipped in under the running command, which goes on undisturbed.
            for (int32_t i = count; i > 0; --i) queue[i] = queue[i - 1];
            queue[0] = command;
            ++count;
            return;
        }
        // One slot of the run is kept for the new command and the rest close up. With background
        // B, [B, B, X, Y] has run 2 and dropped 1, so X and Y move to 1 and 2 and the result is
        // [new, X, Y].
        const int32_t dropped = run - 1;
        for (int32_t i = run; i < count; ++i) queue[i - dropped] = queue[i];
        count -= dropped;
        queue[0] = command;
        MarkChanged(object);
        return;
    }
    // Replaces the top command, or the whole background run when the top is a background one. [X,
    // B, B] gives lowest 1 and becomes [X, new] with count 2.
    int32_t lowest = count - 1;
    if (IsBackground(queue[lowest]))
        while (lowest > 0 && IsBackground(queue[lowest - 1])) --lowest;
    queue[lowest] = command;
    count = lowest + 1;
    MarkChanged(object);
}

}  // namespace

COMMAND_QUEUE_SERVICES& GetCommandQueueServices() { return Services(); }
void ResetCommandQueueServices() { Services() = DefaultServices(); }

// Besides the range, some codes inside the table are refused as orders. ReadQueuedCommand does not
// use this test, as a saved current command may hold any action code.
bool IsCommandCode(int32_t code) {
    if (code < 0 || code >= kCommandCodeCount) return false;
    switch (code) {
        case 10: case 14: case 15: case 16: case 17: case 20: case 24: case 27: case 37: return false;
        default: return true;
    }
}

// The checks run in a fixed order, and a refused order simply returns. The caller's command is
// modified even then: its item and origin are set first.
void IssueCommand(int32_t mode, int32_t origin, GAME_OBJECT& object, QUEUED_COMMAND& command, uint8_t abilityItem) {
    command.abilityItem = abilityItem;
    command.origin = origin;
    if (!IsCommandCode(command.code) || !KnownType(command.type_index)) return;
    // Once the owner has won or is out, any order becomes a stand that clears the queue. The
    // target is removed here so that the self-target test below cannot refuse it.
    if (OwnerDecided(object)) {
        command.code = kStandCode;
        command.type_index = kNoTypeIndex;
        command.target = nullptr;
        mode = kIssueReplace;
    }
    const COMMAND_INFO& info = CommandInfoTable[command.code];
    if (command.target == &object && (info.target_mask & kObjectTargetKinds) != 0) return;
    if (origin == kOriginPlayer && object.madnessTicks != 0) return;
    // Remembers which object held the slot, so StartTopCommand can tell when the slot has been
    // reused.
    command.targetTick = command.target != nullptr ? command.target->creationTick : 0;
    if (info.immediate) {
        RunImmediate(object, command, abilityItem);
        return;
    }
    // Tested only after the immediate case, so an object without a queue can still carry out
    // immediate commands.
    if (object.queue == nullptr) return;
    QueueCommand(mode, object, command);
}

// Either hands the order to the recorder or issues it directly, never both. An order that costs
// too much ends here unless payment is free.
void RecordPlayerOrder(GAME_OBJECT& object, int32_t code, const ORDER_TARGET& target) {
    COMMAND_QUEUE_SERVICES& services = Services();
    uint8_t item = kNoAbilityItem;
    if (!services.checkAbilityCost(object, code, item) && !GAME_CONFIG.freePayment) return;
    QUEUED_COMMAND command;
    command.code = code;
    command.type_index = kNoTypeIndex;
    // On the direct path IssueCommand replaces this origin with kOriginPlayer.
    command.origin = kOriginSimulation;
    if (target.kind == kOrderTargetObject) {
        command.target = target.object;
    } else {
        command.x = target.x;
        command.y = target.y;
    }
    const int32_t mode = services.shiftHeld() ? kIssueBottom : kIssueReplace;
    CommandStream& stream = GetCommandStream();
    // With the frame history the replayed interface gives the local player's orders again, so
    // they are recorded as the first run recorded them.
    if (stream.Mode() == 1 || stream.FrameLogOn()) {
        services.recordOrder(object, command, mode, item);
        return;
    }
    // A replay plays the recorded orders; a live one would make the game differ from it.
    if (stream.IsReplaying()) return;
    if (object.type != nullptr && object.type->kind != kObjectBuilding && services.hasMoveAnimation(object))
        object.holdsPosition = 0;
    services.clearFollow(object);
    IssueCommand(mode, kOriginPlayer, object, command, item);
}

// Makes the top entry the current command while leaving it in the queue. An empty queue or an
// impossible count changes nothing.
void StartTopCommand(GAME_OBJECT& object) {
    if (object.queue == nullptr || object.queueCount <= 0 || object.queueCount > kObjectQueueCapacity) return;
    QUEUED_COMMAND& top = object.queue[object.queueCount - 1];
    // A target whose slot went to a newcomer is gone; the newcomer is not the target.
    if (top.target != nullptr && !LinkStillAims(top.target, top.targetTick)) top.target = nullptr;
    const COMMAND_INFO* info = InfoOf(top.code);
    object.commandCodeByte = static_cast<uint8_t>(top.code);
    object.commandValue = info != nullptr ? info->value : 0;
    object.actionCount = info != nullptr ? info->ActionCount() : 0;
    object.actionStep = 0;
    // A copy, because StartAction overwrites its code with an action code while the queue entry
    // keeps the command code.
    object.command = top;
    // Must come before the next assignment, or the code of the command being left would be lost.
    object.previousCommandCode = object.commandCode;
    object.commandCode = top.code;
    StartAction(object);
}

// Sets up the action at actionStep. The command is looked up through commandCodeByte, since
// command.code may already hold an action code. A step past the last action leaves no tick
// handler.
void StartAction(GAME_OBJECT& object) {
    object.actionStarted = 1;
    const COMMAND_INFO* info = InfoOf(object.commandCodeByte);
    int32_t action = -1;
    if (info != nullptr && object.actionStep >= 0 && object.actionStep < info->ActionCount())
        action = info->actions[static_cast<size_t>(object.actionStep)];
    const bool known = action >= 0 && action < kActionCodeCount;
    if (known) object.command.code = action;
    object.tickHandler = known && ActionTickHandlers[action] != nullptr ? action : -1;
    // Cleared before the start handler runs, so that whatever the handler sets in these fields
    // survives.
    object.targetChecksOn = 0;
    object.retargetHandler = -1;
    object.checkHandler = -1;
    object.pendingTool = nullptr;
    object.useRecord = nullptr;
    object.trajectoryFlags = 0;
    if (known && ActionStartHandlers[action] != nullptr) {
        const int result = ActionStartHandlers[action](&object, &object.command);
        // Result 1 installs the check that always retargets, 2 the one that always reports done;
        // other results install nothing.
        if (result == 1) {
            object.targetChecksOn = 1;
            object.checkHandler = FindHandlerIndex(HandlerKind::Check, AlwaysRetargetCheck);
        } else if (result == 2) {
            object.targetChecksOn = 1;
            object.checkHandler = FindHandlerIndex(HandlerKind::Check, AlwaysDoneCheck);
        }
    }
    object.waitTicks = 0;
    Services().resetRoute(object);
}

// Does not start the next command itself; it only flags the change. An already empty queue also
// goes on to ask for a new order.
void PopCommand(GAME_OBJECT& object) {
    if (object.queue == nullptr) return;
    if (object.queueCount > 0) --object.queueCount;
    if (object.queueCount > kObjectQueueCapacity) object.queueCount = kObjectQueueCapacity;
    if (object.queueCount > 0) {
        object.queueChanged = 1;
        return;
    }
    if (!Services().intellectOrder(object)) {
        QUEUED_COMMAND stand;
        IssueCommand(kIssueReplace, kOriginSimulation, object, stand, kNoAbilityItem);
    }
    // Queueing the stand has just set hasOrders, so it is cleared again: an object that merely
    // stands counts as having no orders.
    if (object.queueCount > 0 && object.queue[0].code == kStandCode) object.hasOrders = 0;
}

// The fixed part takes 19 bytes. A target adds its pool and slot, 27 in all; no target, or one
// found in no pool, adds a single -1, 23 in all.
void WriteQueuedCommand(kl::ByteWriter& out, const QUEUED_COMMAND& command) {
    out.I32(command.code);
    out.U16(command.type_index);
    out.I32(command.x);
    out.I32(command.y);
    out.I32(command.origin);
    out.U8(command.abilityItem);
    for (int pool = 0; pool < kPoolCount && command.target != nullptr; ++pool) {
        const OBJECT_POOL* p = GetPool(pool);
        const int32_t slot = p != nullptr ? p->SlotOf(command.target) : -1;
        if (slot < 0) continue;
        out.I32(pool);
        out.I32(slot);
        return;
    }
    out.I32(-1);
}

// The pools need their objects' creation ticks in place first, because the target's tick is not
// stored but taken from its slot.
bool ReadQueuedCommand(kl::ByteReader& in, QUEUED_COMMAND& command) {
    QUEUED_COMMAND read;
    read.code = in.I32();
    read.type_index = in.U16();
    read.x = in.I32();
    read.y = in.I32();
    read.origin = in.I32();
    read.abilityItem = in.U8();
    const int32_t pool = in.I32();
    // Set before any check, so a failed read leaves the caller with the default command and not a
    // half-read one.
    command = DefaultCommand;
    if (!in.ok()) return false;
    // The current command holds an action code, so any code 0-50 is a saved one.
    if (read.code < 0 || read.code >= kCommandCodeCount || read.origin < kOriginSimulation || read.origin > kOriginPlayer) {
        in.Fail();
        return false;
    }
    if (pool != -1) {
        const int32_t slot = in.I32();
        OBJECT_POOL* p = GetPool(pool);
        if (!in.ok() || p == nullptr || slot < 0 || slot >= p->Capacity()) {
            in.Fail();
            return false;
        }
        read.target = &(*p)[slot];
        read.targetTick = read.target->creationTick;
    }
    command = read;
    return true;
}
