#pragma once
// What the user does to the campaign tree: selecting, the popup menu's commands 101 to 107,
// renaming. The tree widget calls these; each edit marks the document modified.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/campaign_tree.h"

// The popup menu's commands.
enum TreeCommand : int32_t {
    kTreeAddCampaign = 101,
    kTreeAddSingleMission = 102,
    kTreeAddMission = 103,
    kTreeAddMap = 104,
    kTreeDeleteCampaign = 105,
    kTreeDeleteMission = 106,
    kTreeDeleteMap = 107,
};
// The language label of a popup command's text.
const char* TreeCommandLabel(int32_t command);
// The popup's commands for the selected node, in order: nothing selected 101, 102; a campaign
// 101, 102, 103, 105; a single mission 101, 102, 104 (while it has no map), 106; a campaign's
// mission 103, 104 (while it has no map), 106; a map 107.
std::vector<int32_t> TreePopupCommands(const CampaignTree& tree);
// Runs one popup command; false when it has no place for the selection (nothing changes).
bool RunTreeCommand(CampaignTree& tree, int32_t command);

// The labels of new nodes.
inline constexpr const char* kNewCampaignLabel = "New campaign";
inline constexpr const char* kNewMissionLabel = "New mission";
inline constexpr const char* kNewMapLabel = "New map";
// A label holds at most this many characters.
constexpr size_t kTreeLabelLimit = 100;

// The node becomes the selected one (none: nothing selected): the selected node and its kind
// follow, a map selected while undo steps mark the document counts as an edit, and both
// panes are asked to refresh. The view hears it only when `tell_view` (the view's own
// selection change does not come back to it).
void SelectCampaignNode(CampaignTree& tree, CAMPAIGN_TREE_NODE* node, bool tell_view = true);
// Deletes every node (and forgets the files waiting for deletion), selects none and clears the
// map-active flag (command 207).
void ClearCampaignTree(CampaignTree& tree);
// The record of the selected node's parent, none at the top level or without a selection.
CMW* GetSelectedParentObject(const CampaignTree& tree);

// 101 to 104. Each marks the document modified, appends the new node as the last child of
// its parent and selects it; the label editor opens for the first three. 103 needs a campaign
// or one of its missions selected (the new mission goes into that campaign), 104 a mission
// without a map (its label is the mission's name, "New map" when that is empty, and its world
// takes the mission's name). Each answers the new node, none when it had no place.
CAMPAIGN_TREE_NODE* AddCampaignNode(CampaignTree& tree);
CAMPAIGN_TREE_NODE* AddSingleMissionNode(CampaignTree& tree);
CAMPAIGN_TREE_NODE* AddMissionNode(CampaignTree& tree);
CAMPAIGN_TREE_NODE* AddMapNode(CampaignTree& tree);

// Command 208 after its confirmation: marks the document modified, asks for the law windows
// to be bound again, deletes the selected node with everything below it and selects none.
// The deleted maps' files become pending deletions (see CampaignTree::Delete). False when
// nothing was selected.
bool DeleteSelectedNode(CampaignTree& tree);

enum class RenameResult {
    kUnchanged,  // the same text: nothing happens
    kRenamed,
    kNotCodePage,     // refused: the text holds characters outside code page 1251
    kNotAFileName,    // refused (maps): a separator, ".." or a control character
};
// The end of label editing (text in UTF-8, as typed; cut to kTreeLabelLimit characters): the
// label and the record's name become the text and the document is marked modified; a map is
// renamed through World::SetName, so its mission's areas follow and its file moves at the next
// save. Always selects the node again.
RenameResult RenameNode(CampaignTree& tree, CAMPAIGN_TREE_NODE& node, const std::string& utf8_text);
