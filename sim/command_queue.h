#pragma once
// The command queue of an object: giving it orders (IssueCommand, RecordPlayerOrder), moving
// from one command to the next (StartTopCommand, StartAction, PopCommand) and the saved form
// of one queued command.
#include <cstdint>
#include <functional>

#include "data/queued_command.h"
#include "sim/game_object.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

// Queue modes of IssueCommand; any other value acts as kIssuePush.
enum IssueMode : int32_t { kIssueReplace = 0, kIssuePush = 1, kIssueBottom = 2, kIssueReplaceTop = 3 };

// What the queue asks of the economy, the interface, the command stream and the computer
// players. Each answers as a game without them would until its part puts its own in.
struct COMMAND_QUEUE_SERVICES {
    // CheckResources of an ability item's cost for the object's owner; the free-payment
    // switch is honoured before this is asked.
    std::function<bool(GAME_OBJECT&, uint8_t item)> checkItemCost = [](GAME_OBJECT&, uint8_t) { return true; };
    // SpendResources of an ability item's cost.
    std::function<void(GAME_OBJECT&, uint8_t item)> spendItemCost = [](GAME_OBJECT&, uint8_t) {};
    // CheckAbilityCost of the object's ability item for a command code, with the message for
    // the local player: false when the item is not affordable; item 255 when there is none.
    std::function<bool(GAME_OBJECT&, int32_t code, uint8_t& item)> checkAbilityCost =
        [](GAME_OBJECT&, int32_t, uint8_t& item) {
            item = kNoAbilityItem;
            return true;
        };
    // Either Shift key held for this frame.
    std::function<bool()> shiftHeld = [] { return false; };
    // RecordOrder of the command stream: runs the order for all players in the same turn.
    std::function<void(GAME_OBJECT&, const QUEUED_COMMAND&, int32_t mode, uint8_t item)> recordOrder =
        [](GAME_OBJECT&, const QUEUED_COMMAND&, int32_t, uint8_t) {};
    // The owner's computer player gives the unit its next order; false for a player without one.
    std::function<bool(GAME_OBJECT&)> intellectOrder = [](GAME_OBJECT&) { return false; };
    // Whether the object's type has a move animation.
    std::function<bool(const GAME_OBJECT&)> hasMoveAnimation = [](const GAME_OBJECT&) { return true; };
    // Drops the object's follow link.
    std::function<void(GAME_OBJECT&)> clearFollow = [](GAME_OBJECT& o) { o.sourceObject = nullptr; };
    // Resets the object's route state (state 1, no target rectangle, counters 0).
    std::function<void(GAME_OBJECT&)> resetRoute = [](GAME_OBJECT&) {};
};
COMMAND_QUEUE_SERVICES& GetCommandQueueServices();
void ResetCommandQueueServices();

// A code 0-50 that names a command (codes 10, 14-17, 20, 24, 27 and 37 are actions only).
bool IsCommandCode(int32_t code);

// Gives the object a command. The command is completed in place: origin and ability item
// are written into it, and an order for an object of a decided player becomes the default
// command. Refused silently: an unknown code or type, a self target of a command aimed at
// objects, an order of a player during madness, an immediate order that cannot run, a push
// onto a full queue.
void IssueCommand(int32_t mode, int32_t origin, GAME_OBJECT& object, QUEUED_COMMAND& command, uint8_t abilityItem);

// The kind of a player order's target: kOrderTargetObject aims at the object, any other at
// the cell.
constexpr int32_t kOrderTargetObject = 2;
struct ORDER_TARGET {
    GAME_OBJECT* object = nullptr;
    int32_t x = -1, y = -1;
    int32_t kind = 0;
};
// An order of the local player's interface: queued behind the others while Shift is held,
// recorded for the turn while the command stream records, dropped during any replay.
void RecordPlayerOrder(GAME_OBJECT& object, int32_t code, const ORDER_TARGET& target);

// Makes the top entry the current command and starts its first action.
void StartTopCommand(GAME_OBJECT& object);
// Starts the action at the current action step.
void StartAction(GAME_OBJECT& object);
// Takes the finished top command off the queue, refilling an emptied queue.
void PopCommand(GAME_OBJECT& object);

// The saved form: code, type index, x, y, origin, ability item, then the target as an object
// reference (pool i32, -1 none; then the slot i32).
void WriteQueuedCommand(kl::ByteWriter& out, const QUEUED_COMMAND& command);
// False (the command left as the default command) for a truncated record, an unknown code
// or a reference to no live object.
bool ReadQueuedCommand(kl::ByteReader& in, QUEUED_COMMAND& command);
