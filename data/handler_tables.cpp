/*
 * Holds the game's handler tables and fills them from one compile-time layout. kLayout says, for
 * each action code and handler kind, where the handler comes from; LayOutGameHandlers turns each
 * entry into a function pointer through Resolve and copies the object tick and path cost handlers
 * beside them. The lookups read the filled tables, so they answer null until the layout has run.
 * The index that FindHandlerIndex gives and HandlerAtIndex takes back depends on the order of the
 * slots, so moving an entry or a code changes what stored indexes mean.
 */
#include "data/handler_tables.h"

#include <array>

ActionHandler ActionStartHandlers[kActionCodeCount] = {};
ActionHandler ActionRetargetHandlers[kActionCodeCount] = {};
ActionHandler ActionCheckHandlers[kActionCodeCount] = {};
ActionHandler ActionTickHandlers[kActionCodeCount] = {};
ObjectTickHandler ObjectTickHandlers[kObjectTickHandlerCount] = {};
PathCostHandler PathCostHandlers[kMovementClassCount] = {};
GAME_HANDLER_SET GameHandlerSet;

// In the tick slots where the layout puts it, the 0 means that the action is finished at its first
// tick.
int ReturnZero(GAME_OBJECT*, QUEUED_COMMAND*) { return 0; }
int AlwaysRetargetCheck(GAME_OBJECT*, QUEUED_COMMAND*) { return 1; }
int AlwaysDoneCheck(GAME_OBJECT*, QUEUED_COMMAND*) { return 2; }
int FlyingStepCost(int, int, const MapGrid*) { return 0; }

namespace {

using Row = std::array<HANDLER_SOURCE, kHandlerKindCount>;  // start, retarget, check, tick

constexpr HANDLER_SOURCE kNone{};
constexpr HANDLER_SOURCE kOwn{HandlerSource::Own};
constexpr HANDLER_SOURCE kTargets{HandlerSource::EnableTargetChecks};
constexpr HANDLER_SOURCE kUse{HandlerSource::TickUseAction};
constexpr HANDLER_SOURCE kIdle{HandlerSource::TickIdle};
constexpr HANDLER_SOURCE kQueue{HandlerSource::TickProductionQueue};
constexpr HANDLER_SOURCE k0{HandlerSource::Always0};
constexpr HANDLER_SOURCE k1{HandlerSource::Always1};
constexpr HANDLER_SOURCE k2{HandlerSource::Always2};
// Takes the handler from the same column of another row: As(8) in the retarget column means code
// 8's retarget handler.
constexpr HANDLER_SOURCE As(int code) { return {HandlerSource::SameAs, static_cast<uint8_t>(code)}; }

// Rows not assigned below keep the default source None and so give four null slots. The columns
// must stay in the order of HandlerKind, since the kind's number is the index into the row.
constexpr std::array<Row, kActionCodeCount> kLayout = [] {
    std::array<Row, kActionCodeCount> t{};  // codes 10, 24, 27, 39 and 40 have none
    t[0] = {kNone, kNone, kNone, kQueue};
    t[1] = {kOwn, kNone, kNone, kOwn};
    t[2] = {kTargets, kNone, k1, k0};
    t[3] = {kNone, kNone, k2, kIdle};
    t[4] = {kOwn, kNone, kNone, kUse};
    t[5] = {kTargets, kNone, kOwn, k0};
    t[6] = {kOwn, kNone, kOwn, kUse};
    t[7] = {kOwn, kNone, kOwn, kUse};
    t[8] = {kOwn, kOwn, kOwn, kUse};
    t[9] = {kNone, kNone, kNone, kOwn};
    t[11] = {kOwn, kNone, kNone, k0};
    t[12] = {kOwn, kNone, kOwn, kUse};
    t[13] = {kNone, kNone, kNone, kOwn};
    t[14] = {kOwn, kOwn, kOwn, kUse};
    t[15] = {kNone, kNone, kNone, kOwn};
    t[16] = {kOwn, As(8), kOwn, k0};
    t[17] = {kOwn, kNone, kNone, kOwn};
    t[18] = {kNone, kNone, kNone, kOwn};
    t[19] = {kOwn, kOwn, kNone, k0};
    t[20] = {kOwn, kNone, kNone, kNone};
    t[21] = {kNone, kNone, kNone, kOwn};
    t[22] = {kTargets, kNone, kNone, As(13)};
    t[23] = {kTargets, kNone, kNone, kOwn};
    t[25] = t[26] = {kNone, kNone, kNone, kOwn};
    t[28] = {kTargets, kNone, kNone, kOwn};
    t[29] = {kNone, kNone, kNone, kOwn};
    t[30] = {kTargets, kNone, kNone, kOwn};
    t[31] = {kTargets, kNone, kNone, kOwn};
    t[32] = {kNone, kNone, kNone, As(31)};
    for (int code = 33; code <= 38; ++code) t[code] = {kNone, kNone, kNone, kOwn};
    t[41] = {kNone, kNone, kNone, As(23)};
    for (int code = 42; code <= 50; ++code) t[code] = {kOwn, kNone, kNone, kUse};  // the spells
    return t;
}();

// Follows one layout entry to a function. For code 16 and the retarget kind the entry is As(8), so
// the call repeats for code 8, whose entry is Own, and gives set.own[1][8]. A chain of SameAs
// entries must end at another source; two codes naming each other would recurse without end.
ActionHandler Resolve(const GAME_HANDLER_SET& set, int kind, int code) {
    const HANDLER_SOURCE s = kLayout[code][kind];
    switch (s.source) {
        case HandlerSource::None: return nullptr;
        case HandlerSource::Own: return set.own[kind][code];
        case HandlerSource::SameAs: return Resolve(set, kind, s.code);
        case HandlerSource::EnableTargetChecks: return set.enable_target_checks;
        case HandlerSource::TickUseAction: return set.tick_use_action;
        case HandlerSource::TickIdle: return set.tick_idle;
        case HandlerSource::TickProductionQueue: return set.tick_production_queue;
        case HandlerSource::Always0: return ReturnZero;
        case HandlerSource::Always1: return AlwaysRetargetCheck;
        case HandlerSource::Always2: return AlwaysDoneCheck;
    }
    return nullptr;
}

}  // namespace

const HANDLER_SOURCE* ActionHandlerLayout(int code) {
    if (code < 0 || code >= kActionCodeCount) return nullptr;
    return kLayout[code].data();
}

void LayOutGameHandlers(const GAME_HANDLER_SET& set) {
    for (int kind = 0; kind < kHandlerKindCount; ++kind) {
        ActionHandler* table = ActionHandlerTable(static_cast<HandlerKind>(kind));
        // Null results are written too, so laying out a second set leaves no action handler of the
        // first behind.
        for (int code = 0; code < kActionCodeCount; ++code) table[code] = Resolve(set, kind, code);
    }
    for (int i = 0; i < kObjectTickHandlerCount; ++i) ObjectTickHandlers[i] = set.object_tick[i];
    // Clears the slots first, because the assignments below fill just six of the eleven classes.
    for (PathCostHandler& slot : PathCostHandlers) slot = nullptr;
    PathCostHandlers[0] = set.building_aware_step_cost;
    PathCostHandlers[4] = set.ground_step_cost;
    PathCostHandlers[5] = set.water_step_cost;
    PathCostHandlers[8] = FlyingStepCost;
    PathCostHandlers[9] = set.walkable_step_cost;
    PathCostHandlers[10] = set.water_only_step_cost;
}

ActionHandler* ActionHandlerTable(HandlerKind kind) {
    switch (kind) {
        case HandlerKind::Start: return ActionStartHandlers;
        case HandlerKind::Retarget: return ActionRetargetHandlers;
        case HandlerKind::Check: return ActionCheckHandlers;
        case HandlerKind::Tick: return ActionTickHandlers;
    }
    return ActionStartHandlers;
}

int FindHandlerIndex(HandlerKind kind, ActionHandler handler) {
    // Null is refused before the search, since it would match the first empty slot. Handlers are
    // shared, so the index names a function and not an action code: the tick_use_action handler
    // stands in slots 4, 6, 7 and later ones, and asking for it gives 4 unless an earlier slot
    // holds the same function.
    if (!handler) return -1;
    const ActionHandler* table = ActionHandlerTable(kind);
    for (int i = 0; i < kActionCodeCount; ++i)
        if (table[i] == handler) return i;
    return -1;
}

ActionHandler HandlerAtIndex(HandlerKind kind, int index) {
    if (index < 0 || index >= kActionCodeCount) return nullptr;
    return ActionHandlerTable(kind)[index];
}

ObjectTickHandler ObjectTickHandlerAt(int index) {
    if (index < 0 || index >= kObjectTickHandlerCount) return nullptr;
    return ObjectTickHandlers[index];
}

PathCostHandler PathCostHandlerFor(int movement_class) {
    if (movement_class < 0 || movement_class >= kMovementClassCount) return nullptr;
    return PathCostHandlers[movement_class];
}
