/*
 * Holds the one set of globals through which the campaign tree and the panes share what is
 * selected and what must be shown again. The record pointers own nothing, so code that deletes a
 * record calls ForgetSelectedRecord to keep them from dangling.
 */
#include "editor/editor_selection.h"

#include "data/mission.h"
#include "editor/view_switches.h"

CMW* SelectedNode = nullptr;
int32_t SelectedNodeKind = kNotSelectedYet;
bool RightPaneRefreshRequested = true;
Company* CurrentCampaign = nullptr;
Mission* CurrentMission = nullptr;
Mission* ShownMission = nullptr;
World* CurrentWorld = nullptr;
bool MapActive = false;
bool LawRebuildRequested = false;

void ResetEditorSelection() {
    SelectedNode = nullptr;
    SelectedNodeKind = kNotSelectedYet;
    RightPaneRefreshRequested = true;
    LeftPaneRefreshRequested = true;
    CurrentCampaign = nullptr;
    CurrentMission = ShownMission = nullptr;
    CurrentWorld = nullptr;
    MapActive = false;
    LawRebuildRequested = false;
}

// Compares addresses and never reads the record. One record can be named by several pointers, such
// as a mission that is selected, current and shown, so all five are tested without stopping at the
// first match.
void ForgetSelectedRecord(const CMW* record) {
    if (!record) return;
    if (SelectedNode == record) SelectedNode = nullptr;
    if (CurrentCampaign == record) CurrentCampaign = nullptr;
    if (CurrentMission == record) CurrentMission = nullptr;
    if (ShownMission == record) ShownMission = nullptr;
    if (CurrentWorld == record) CurrentWorld = nullptr;
}
