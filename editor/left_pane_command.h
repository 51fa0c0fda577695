#pragma once
// The left pane's pending command: windows, panels and keys only record it (a new one
// replaces one not yet run), and the left pane's 40 ms timer runs it (editor/left_pane.h).
#include <cstdint>

constexpr int32_t kLeftPaneNone = 0;
// A new document: the campaign tree is emptied.
constexpr int32_t kLeftPaneClearTree = 207;
// The tree's delete commands: the selected node is deleted once the user confirms.
constexpr int32_t kLeftPaneDeleteNode = 208;
// Queued when the left pane is made: its first tick restores the autosave (an open replaces it).
constexpr int32_t kLeftPaneReadAutosave = 209;

extern int32_t LEFT_PANE_COMMAND;
