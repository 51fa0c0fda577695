#pragma once
// The cursor predicates: whether a map cell of the current map holds an acceptable target, for
// the local player, of a command that waits for one. A command descriptor names its predicate
// by number (CommandInfoTable's cursor_predicate, -1 none); the targeting step tests the cell
// under the mouse with it and the order markers search the cells around the mouse.
#include <cstdint>

struct MAP_CELL;

// Which of the cell's two objects the last predicate looked at: 0 the ground object, 1 the air
// unit. The caller that turns the cell into a target reads it to take the one that passed.
extern uint8_t TARGET_IN_AIR;

using CursorPredicate = bool (*)(const MAP_CELL& cell);
constexpr int kCursorPredicateCount = 14;

// 0 repair, 1 heal, 2 resource cell, 3 carrier, 4 magic receiver, 5-13 the spells of commands
// 42-50 in order.
extern const CursorPredicate CursorPredicates[kCursorPredicateCount];
