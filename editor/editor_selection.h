#pragma once
// The editor's selection state: the node the campaign tree has selected, the nodes the left
// pane shows, and the flags that ask the panes to show them again. One set for the whole run,
// read and written by the tree, the left pane and (later) the right pane.
#include <cstdint>

class CMW;
class Company;
class Mission;
class World;

// The selected node's kind: 0 campaign, 1 mission, 2 map, or one of these.
constexpr int32_t kNothingSelected = 3;
constexpr int32_t kNotSelectedYet = 4;  // before the first selection of the run

extern CMW* SelectedNode;  // none when nothing is selected
extern int32_t SelectedNodeKind;
// The right pane must show the selected node again (the left pane's flag is
// LeftPaneRefreshRequested, editor/view_switches.h).
extern bool RightPaneRefreshRequested;
// What the left pane shows: the campaign and mission of the selected node, the mission shown
// by its last refresh (none for a campaign), the selected map.
extern Company* CurrentCampaign;
extern Mission* CurrentMission;
extern Mission* ShownMission;
extern World* CurrentWorld;
// A map is loaded into the engine for the map view.
extern bool MapActive;
// The right pane must bind its law windows to the shown mission again.
extern bool LawRebuildRequested;

// Every pointer to none and the flags as at start-up (a new main window, a test).
void ResetEditorSelection();
// The pointers that name the record go to none (the record is being deleted).
void ForgetSelectedRecord(const CMW* record);
