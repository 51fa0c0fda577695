/*
 * Runs the left pane's periodic work on the current document. Each tick first carries out the
 * pending command, then brings the shown nodes in line with the tree's selection, and last writes
 * the autosave when its period has passed. Commands come before the refresh so that a selection
 * changed by a clear, delete or restore is shown in the same tick.
 */
#include "editor/left_pane.h"

#include "editor/campaign_tree_file.h"
#include "editor/editor_document.h"
#include "editor/editor_selection.h"
#include "editor/left_pane_command.h"
#include "editor/tree_commands.h"
#include "editor/view_switches.h"

uint32_t AutosaveTime = 0;

LEFT_PANE_HOOKS& GetLeftPaneHooks() {
    static LEFT_PANE_HOOKS hooks;
    return hooks;
}

namespace {

void DeleteNodeAfterConfirmation(CEditKLEditorDoc& document) {
    CampaignTree& tree = document.Tree();
    if (!tree.Selected()) return;
    const LEFT_PANE_HOOKS& hooks = GetLeftPaneHooks();
    // A missing hook counts as consent; a refusal leaves both the tree and the file untouched.
    if (hooks.confirmDelete && !hooks.confirmDelete()) return;
    DeleteSelectedNode(tree);
    // So that the campaign file never names a map file that was deleted.
    const std::string path = document.GetPathName();
    // A document without a path has no campaign file to bring up to date, so nothing is written
    // and no failure is reported.
    if (!path.empty() && !document.OnSaveDocument(path) && hooks.saveFailed) hooks.saveFailed(path);
}

void RunCommand(CEditKLEditorDoc& document) {
    switch (LEFT_PANE_COMMAND) {
        case kLeftPaneClearTree:
            // The code is cleared before the work starts. A confirmation or message box can let
            // timer ticks through, and a code still pending would then run the same command again
            // inside itself.
            LEFT_PANE_COMMAND = kLeftPaneNone;
            ClearCampaignTree(document.Tree());
            break;
        case kLeftPaneDeleteNode:
            LEFT_PANE_COMMAND = kLeftPaneNone;
            DeleteNodeAfterConfirmation(document);
            break;
        case kLeftPaneReadAutosave:
            LEFT_PANE_COMMAND = kLeftPaneNone;
            document.RestoreAutosave();
            break;
        default: break;
    }
}

// The nodes the panels show follow the selected node (the panels themselves come with them).
void ShowSelectedNode(const CampaignTree& tree) {
    // Cleared first, so a request made during the refresh stays for the next tick.
    LeftPaneRefreshRequested = false;
    const CAMPAIGN_TREE_NODE* node = tree.Selected();
    Mission* shown = nullptr;
    // A campaign or mission leaves CurrentWorld as it was; only an empty or unknown selection
    // clears all three. A map shows the mission it hangs under.
    switch (node ? node->Kind() : kNothingSelected) {
        case kCampaignNodeCampaign: CurrentCampaign = node->CampaignRecord(); break;
        case kCampaignNodeMission: shown = node->MissionRecord(); break;
        case kCampaignNodeWorld:
            CurrentWorld = node->WorldRecord();
            shown = node->parent ? node->parent->MissionRecord() : nullptr;
            break;
        default:
            CurrentCampaign = nullptr;
            CurrentMission = nullptr;
            CurrentWorld = nullptr;
            break;
    }
    // The law windows are bound again only when the shown mission changes. Going from a mission to
    // one of its own maps keeps them; going to a campaign gives none and asks for the rebuild, but
    // CurrentMission keeps its last value.
    if (shown != ShownMission) {
        LawRebuildRequested = true;
        if (shown) CurrentMission = shown;
    }
    ShownMission = shown;
}

}  // namespace

void RefreshLeftView() {
    CEditKLEditorDoc* document = CurrentEditorDocument;
    if (!document) return;
    RunCommand(*document);
    if (LeftPaneRefreshRequested) ShowSelectedNode(document->Tree());
}

bool LeftPaneTimerTick(uint32_t now) {
    RefreshLeftView();
    // The unsigned difference stays right when the tick count wraps: from 4294967000 to 200000 it
    // is 200296, which is over the period.
    if (static_cast<uint32_t>(now - AutosaveTime) <= kAutosavePeriod) return false;
    // Restarted before the document is checked, so an empty tree waits a full period before it is
    // looked at again.
    AutosaveTime = now;
    CEditKLEditorDoc* document = CurrentEditorDocument;
    if (!document || document->Tree().IsEmpty()) return false;
    // A failure is silent: the line in "error.log" says what could not be written.
    return WriteCampaignFile(document->Tree(), std::string(), false, true);
}
