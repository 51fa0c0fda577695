#pragma once
// The campaign tree: the editor document's campaigns, missions and maps.
//
// Shape. Campaigns (Company) and single missions (Mission) stand at the top level, a campaign's
// missions below it, a mission's maps (World) below the mission; the children keep their order,
// and a depth-first walk (every node before its children) is the order of the campaign file.
// Every World is attached to the Mission above it (World::owner, the mission's world count).
// The editor adds at most one map to a mission; a file may bring more, and they are kept.
//
// Ownership. Each node owns its record, and deleting a node deletes the nodes below it first
// (a map before its mission, since a World detaches itself from its owner), then its record.
//
// Views. The tree widget (editor/qt/tree_ctrl.h) shows the nodes and turns what the user does
// into the operations of editor/tree_commands.h; it hears every change through
// CampaignTreeView. Reading and writing the campaign file is editor/campaign_tree_file.h.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_file.h"
#include "data/mission.h"

struct CAMPAIGN_TREE_NODE {
    CAMPAIGN_TREE_NODE() = default;
    CAMPAIGN_TREE_NODE(const CAMPAIGN_TREE_NODE&) = delete;
    CAMPAIGN_TREE_NODE& operator=(const CAMPAIGN_TREE_NODE&) = delete;
    ~CAMPAIGN_TREE_NODE();

    // The item as shown and as stored in the file: label (the game finds campaigns and
    // missions by it; a map's label need not be its world's name), kind (0 campaign, 1 mission,
    // 2 map: also the item's picture), the selected picture as read (new nodes: the kind). The
    // top-level byte follows the parent and is set when the tree is written.
    CAMPAIGN_NODE_HEADER header;
    std::unique_ptr<CMW> record;  // Company, Mission or World, by the kind
    CAMPAIGN_TREE_NODE* parent = nullptr;  // none at the top level
    std::vector<std::unique_ptr<CAMPAIGN_TREE_NODE>> children;

    // Maps: the file that holds the map now and the work folder's copy the last autosave wrote
    // (system names), empty while there is none. A map's file moves only when the tree is
    // saved, so after a rename it still lies under the old name until then.
    std::string mapFile;
    std::string autosaveFile;

    int32_t Kind() const { return header.kind; }
    // The record as its kind, none for another kind.
    Company* CampaignRecord() const;
    Mission* MissionRecord() const;
    World* WorldRecord() const;
    // A mission at the top level.
    bool IsSingleMission() const { return header.kind == kCampaignNodeMission && parent == nullptr; }
};

// What the tree's widget hears. Every change of the tree reaches it after it happened, except
// NodeRemoving, which comes before the node and its children go.
class CampaignTreeView {
public:
    virtual ~CampaignTreeView() = default;
    virtual void TreeReset() = 0;  // every node replaced (read, emptied)
    virtual void NodeAppended(CAMPAIGN_TREE_NODE& node) = 0;
    virtual void NodeRemoving(CAMPAIGN_TREE_NODE& node) = 0;
    virtual void NodeRelabelled(CAMPAIGN_TREE_NODE& node) = 0;
    virtual void NodeSelected(CAMPAIGN_TREE_NODE* node) = 0;  // the tree chose the selection
    virtual void EditLabel(CAMPAIGN_TREE_NODE& node) = 0;     // open the label's editor
};

class CampaignTree {
public:
    using Node = CAMPAIGN_TREE_NODE;

    CampaignTree() = default;
    CampaignTree(const CampaignTree&) = delete;
    CampaignTree& operator=(const CampaignTree&) = delete;
    ~CampaignTree();

    const std::vector<std::unique_ptr<Node>>& TopLevel() const { return top_; }
    bool IsEmpty() const { return top_.empty(); }
    size_t NodeCount() const;

    // Appends the node as the last child of the parent (none: the top level); the node.
    Node* Append(Node* parent, std::unique_ptr<Node> node);
    // Deletes the node and everything below it. The files of the maps that go are kept as
    // pending deletions: the campaign file on disk still names them until it is written again.
    void Delete(Node* node);
    // Deletes every node (the pending deletions stay).
    void Clear();
    // Takes the other tree's nodes, selection and pending deletions; the other gets this one's.
    // The view stays with this tree and is told.
    void Swap(CampaignTree& other);

    // The depth-first walk from a node (none: the whole tree), every node before its children;
    // NextTreeItem answers none at the end. Nothing may be added or deleted during a walk.
    void StartTreeWalk(Node* start = nullptr);
    Node* NextTreeItem();
    // Every node in walk order.
    std::vector<Node*> AllNodes() const;

    // The node of a record, none when the tree holds none.
    Node* FindNode(const CMW* record) const;
    // True when the node is the ancestor or lies below it.
    static bool IsWithin(const Node* node, const Node* ancestor);

    // The selected node (none); only the tree commands set it (SelectCampaignNode).
    Node* Selected() const { return selected_; }
    void SetSelected(Node* node) { selected_ = node; }

    // Map files to delete once the campaign file no longer names them (system names).
    std::vector<std::string>& PendingDeletions() { return pending_deletions_; }

    // The database new missions are made on (none: empty race tables); it must outlive them.
    const OBJECT_TYPE_LIST* types = nullptr;
    // The widget, none without one.
    CampaignTreeView* view = nullptr;

private:
    void NextFrom(Node* node);

    std::vector<std::unique_ptr<Node>> top_;
    Node* selected_ = nullptr;
    std::vector<std::string> pending_deletions_;
    Node* walk_start_ = nullptr;
    Node* walk_current_ = nullptr;
    bool walk_started_ = false;
};
