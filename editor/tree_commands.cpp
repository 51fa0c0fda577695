/*
 * Carries out the edits of the campaign tree and keeps the editor's global selection in step with
 * it. The popup's commands come from TreePopupCommands and return through RunTreeCommand, which
 * adds nodes directly but only queues a deletion. The adding functions build a node with its
 * record and hand it to AddAndSelect, which appends, selects and may open the label editor. Every
 * change of selection made here goes through SelectCampaignNode, which sets SelectedNode and
 * SelectedNodeKind and asks both panes to refresh.
 */
#include "editor/tree_commands.h"

#include "editor/editor_document.h"
#include "editor/editor_selection.h"
#include "editor/left_pane_command.h"
#include "editor/view_switches.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"
#include "map/world_file.h"

namespace {

using Node = CAMPAIGN_TREE_NODE;

std::unique_ptr<Node> MakeNode(const char* label, int32_t kind, std::unique_ptr<CMW> record) {
    auto node = std::make_unique<Node>();
    node->header.label = label;
    node->header.kind = kind;
    // The same picture index serves the selected and the unselected state.
    node->header.selectedImage = kind;
    node->record = std::move(record);
    return node;
}

// The mission the selection belongs to: the selected mission, or the mission of a selected map.
Node* SelectedMissionNode(const CampaignTree& tree) {
    Node* node = tree.Selected();
    // A map hangs directly below its mission, so one step up is enough.
    if (node && node->Kind() == kCampaignNodeWorld) node = node->parent;
    return node && node->Kind() == kCampaignNodeMission ? node : nullptr;
}

Node* AddAndSelect(CampaignTree& tree, Node* parent, std::unique_ptr<Node> node, bool edit_label) {
    MarkDocumentModified();
    // The tree owns the node from here on; the returned pointer is only borrowed.
    Node* added = tree.Append(parent, std::move(node));
    SelectCampaignNode(tree, added);
    // The new node is selected before its editor opens. Without a view the node simply keeps its
    // default label.
    if (edit_label && tree.view) tree.view->EditLabel(*added);
    return added;
}

}  // namespace

const char* TreeCommandLabel(int32_t command) {
    switch (command) {
        case kTreeAddCampaign: return LngLabel("Добавить кампанию"_cp);
        case kTreeAddSingleMission: return LngLabel("Добавить одиночную миссию"_cp);
        case kTreeAddMission: return LngLabel("Добавить миссию"_cp);
        case kTreeAddMap: return LngLabel("Добавить карту"_cp);
        case kTreeDeleteCampaign: return LngLabel("Удалить кампанию"_cp);
        case kTreeDeleteMission: return LngLabel("Удалить миссию"_cp);
        case kTreeDeleteMap: return LngLabel("Удалить карту"_cp);
        default: return nullptr;
    }
}

std::vector<int32_t> TreePopupCommands(const CampaignTree& tree) {
    const Node* node = tree.Selected();
    if (!node) return {kTreeAddCampaign, kTreeAddSingleMission};
    switch (node->Kind()) {
        case kCampaignNodeCampaign: return {kTreeAddCampaign, kTreeAddSingleMission, kTreeAddMission, kTreeDeleteCampaign};
        case kCampaignNodeMission: {
            std::vector<int32_t> items;
            if (node->IsSingleMission())
                items = {kTreeAddCampaign, kTreeAddSingleMission};
            else
                items = {kTreeAddMission};
            // AddMapNode applies the same limit of one map per mission. A campaign's mission
            // without a map thus gets 103, 104, 106, and with one 103, 106.
            if (node->MissionRecord()->worldCount == 0) items.push_back(kTreeAddMap);
            items.push_back(kTreeDeleteMission);
            return items;
        }
        default: return {kTreeDeleteMap};
    }
}

bool RunTreeCommand(CampaignTree& tree, int32_t command) {
    switch (command) {
        case kTreeAddCampaign: return AddCampaignNode(tree) != nullptr;
        case kTreeAddSingleMission: return AddSingleMissionNode(tree) != nullptr;
        case kTreeAddMission: return AddMissionNode(tree) != nullptr;
        case kTreeAddMap: return AddMapNode(tree) != nullptr;
        case kTreeDeleteCampaign:
        case kTreeDeleteMission:
        case kTreeDeleteMap:
            // The three delete commands act alike on whatever node is selected. True means that
            // the deletion is queued; the node still exists when this returns.
            if (!tree.Selected()) return false;
            // The left pane's timer asks for the confirmation and deletes.
            LEFT_PANE_COMMAND = kLeftPaneDeleteNode;
            return true;
        default: return false;
    }
}

void SelectCampaignNode(CampaignTree& tree, CAMPAIGN_TREE_NODE* node, bool tell_view) {
    tree.SetSelected(node);
    SelectedNode = nullptr;
    if (node) {
        SelectedNodeKind = node->Kind();
        // A borrowed pointer into the node's record. Whoever deletes the node must select another
        // one or none afterwards, as DeleteSelectedNode and ClearCampaignTree do.
        SelectedNode = node->record.get();
        if (SelectedNodeKind == kCampaignNodeWorld && UndoModified) MarkDocumentModified();
    } else {
        SelectedNodeKind = kNothingSelected;
    }
    RightPaneRefreshRequested = true;
    LeftPaneRefreshRequested = true;
    if (tell_view && tree.view) tree.view->NodeSelected(node);
}

void ClearCampaignTree(CampaignTree& tree) {
    tree.Clear();
    // They belong to the campaign file left behind, which still names them.
    tree.PendingDeletions().clear();
    // Follows the clearing so that SelectedNode no longer points to a deleted record.
    SelectCampaignNode(tree, nullptr);
    MapActive = false;
}

CMW* GetSelectedParentObject(const CampaignTree& tree) {
    const Node* node = tree.Selected();
    return node && node->parent ? node->parent->record.get() : nullptr;
}

CAMPAIGN_TREE_NODE* AddCampaignNode(CampaignTree& tree) {
    return AddAndSelect(tree, nullptr, MakeNode(kNewCampaignLabel, kCampaignNodeCampaign, std::make_unique<Company>()),
                        true);
}

CAMPAIGN_TREE_NODE* AddSingleMissionNode(CampaignTree& tree) {
    auto mission = std::make_unique<Mission>(tree.types);
    // Besides the place at the top level, this flag is all that sets the new record apart from one
    // made by AddMissionNode.
    mission->flagByte = 1;
    return AddAndSelect(tree, nullptr, MakeNode(kNewMissionLabel, kCampaignNodeMission, std::move(mission)), true);
}

CAMPAIGN_TREE_NODE* AddMissionNode(CampaignTree& tree) {
    Node* parent = tree.Selected();
    // A selected mission stands for its campaign, so the new one becomes its sibling. A mission at
    // the top level has no parent and is refused by the next check, as is a selected map.
    if (parent && parent->Kind() == kCampaignNodeMission) parent = parent->parent;
    if (!parent || parent->Kind() != kCampaignNodeCampaign) return nullptr;
    return AddAndSelect(tree, parent,
                        MakeNode(kNewMissionLabel, kCampaignNodeMission, std::make_unique<Mission>(tree.types)), true);
}

CAMPAIGN_TREE_NODE* AddMapNode(CampaignTree& tree) {
    Node* parent = SelectedMissionNode(tree);
    if (!parent) return nullptr;
    Mission* mission = parent->MissionRecord();
    // A selected map resolves to its own mission, which is turned down here when its count is
    // already 1.
    if (mission->worldCount > 0) return nullptr;
    auto world = std::make_unique<World>(mission);
    world->name = mission->name;
    // With an empty mission name only the label becomes "New map"; the world's name stays empty.
    const char* label = mission->name.IsEmpty() ? kNewMapLabel : mission->name.c_str();
    return AddAndSelect(tree, parent, MakeNode(label, kCampaignNodeWorld, std::move(world)), false);
}

bool DeleteSelectedNode(CampaignTree& tree) {
    Node* node = tree.Selected();
    if (!node) return false;
    MarkDocumentModified();
    LawRebuildRequested = true;
    tree.Delete(node);
    // Until this call SelectedNode still refers to the record of the node just deleted.
    SelectCampaignNode(tree, nullptr);
    return true;
}

RenameResult RenameNode(CampaignTree& tree, CAMPAIGN_TREE_NODE& node, const std::string& utf8_text) {
    const std::string text = kl::Utf8ToCp1251(utf8_text);
    RenameResult result = RenameResult::kRenamed;
    // The text is converted there and back: a character that code page 1251 lacks does not
    // survive, so the two texts differ and the name is refused.
    if (kl::Cp1251ToUtf8(text) != utf8_text) {
        result = RenameResult::kNotCodePage;
    } else {
        // Cut after the conversion, when each character is one byte, so no character is split: 120
        // typed characters keep their first 100.
        const std::string label = text.substr(0, kTreeLabelLimit);
        // Compared before the file name check, so a map can keep a label that would be refused as
        // a new one, such as one AddMapNode took from its mission's name.
        if (label == node.header.label.view()) {
            result = RenameResult::kUnchanged;
        } else if (node.Kind() == kCampaignNodeWorld && !IsMapFileName(label)) {
            result = RenameResult::kNotAFileName;
        } else {
            node.header.label = String(label);
            // The record is renamed together with the label, so the two stay equal.
            node.record->SetName(CMagicString(label));
            MarkDocumentModified();
            if (tree.view) tree.view->NodeRelabelled(node);
        }
    }
    // Also reached after a refusal or an unchanged text, so both panes are asked to refresh in
    // every case.
    SelectCampaignNode(tree, &node);
    return result;
}
