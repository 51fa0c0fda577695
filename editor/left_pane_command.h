#pragma once
// The left pane's pending command, which its timer runs (the campaign tree's commands).
#include <cstdint>

constexpr int32_t kLeftPaneNone = 0;
// A new document: the campaign tree is cleared.
constexpr int32_t kLeftPaneClearTree = 207;

extern int32_t LEFT_PANE_COMMAND;
