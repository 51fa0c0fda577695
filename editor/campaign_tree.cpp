/*
 * Holds the nodes in nested owning vectors, with raw pointers beside them for the parent, the
 * selection and the position of the walk. Append and Delete change the vectors and tell the view
 * if there is one. The walk needs no stack: it goes down through the children and climbs back by
 * the parent links, so Append must set the parent right. Clear and Swap drop this tree's walk
 * position, because its nodes are then gone or belong to the other tree.
 */
#include "editor/campaign_tree.h"

#include <algorithm>

#include "editor/editor_selection.h"

CAMPAIGN_TREE_NODE::~CAMPAIGN_TREE_NODE() {
    // Maps before their mission: a World detaches itself from its owner.
    while (!children.empty()) children.pop_back();
    // Must run while the record still exists, since the selection is matched by the record's
    // address.
    ForgetSelectedRecord(record.get());
    record.reset();
}

Company* CAMPAIGN_TREE_NODE::CampaignRecord() const {
    return header.kind == kCampaignNodeCampaign ? static_cast<Company*>(record.get()) : nullptr;
}

Mission* CAMPAIGN_TREE_NODE::MissionRecord() const {
    return header.kind == kCampaignNodeMission ? static_cast<Mission*>(record.get()) : nullptr;
}

World* CAMPAIGN_TREE_NODE::WorldRecord() const {
    return header.kind == kCampaignNodeWorld ? static_cast<World*>(record.get()) : nullptr;
}

namespace {

using Node = CAMPAIGN_TREE_NODE;
using NodeList = std::vector<std::unique_ptr<Node>>;

void CollectFiles(const Node& node, std::vector<std::string>& files) {
    if (!node.mapFile.empty()) files.push_back(node.mapFile);
    for (const auto& child : node.children) CollectFiles(*child, files);
}

// A campaign with two missions of one map each counts 1 + 2 + 2 = 5.
size_t CountBelow(const NodeList& list) {
    size_t count = list.size();
    for (const auto& node : list) count += CountBelow(node->children);
    return count;
}

}  // namespace

CampaignTree::~CampaignTree() {
    // Dropped first, so that Clear does not call the widget while the tree is being destroyed.
    view = nullptr;
    Clear();
}

size_t CampaignTree::NodeCount() const { return CountBelow(top_); }

CAMPAIGN_TREE_NODE* CampaignTree::Append(Node* parent, std::unique_ptr<Node> node) {
    Node* added = node.get();
    node->parent = parent;
    node->header.topLevel = parent ? 0 : 1;
    (parent ? parent->children : top_).push_back(std::move(node));
    if (view) view->NodeAppended(*added);
    return added;
}

void CampaignTree::Delete(Node* node) {
    if (!node) return;
    if (view) view->NodeRemoving(*node);
    // A selected node below the deleted one goes with it, so the whole branch is tested.
    if (IsWithin(selected_, node)) selected_ = nullptr;
    CollectFiles(*node, pending_deletions_);
    NodeList& list = node->parent ? node->parent->children : top_;
    const auto it = std::find_if(list.begin(), list.end(), [node](const auto& n) { return n.get() == node; });
    if (it == list.end()) return;
    std::unique_ptr<Node> gone = std::move(*it);
    list.erase(it);
    gone.reset();
}

void CampaignTree::Clear() {
    selected_ = nullptr;
    while (!top_.empty()) top_.pop_back();
    walk_start_ = walk_current_ = nullptr;
    if (view) view->TreeReset();
}

void CampaignTree::Swap(CampaignTree& other) {
    // The nodes stay at their addresses and top-level ones have no parent, so no pointer inside
    // them needs mending.
    std::swap(top_, other.top_);
    std::swap(selected_, other.selected_);
    std::swap(pending_deletions_, other.pending_deletions_);
    walk_start_ = walk_current_ = nullptr;
    if (view) view->TreeReset();
}

// A given start is not answered itself: the first NextTreeItem already moves on to its first
// child.
void CampaignTree::StartTreeWalk(Node* start) {
    walk_start_ = start;
    walk_current_ = start;
    walk_started_ = false;
}

CAMPAIGN_TREE_NODE* CampaignTree::NextTreeItem() {
    if (!walk_current_) {
        // From no current item: the first top-level item, once.
        if (walk_start_ || walk_started_) return nullptr;
        walk_started_ = true;
        walk_current_ = top_.empty() ? nullptr : top_.front().get();
        return walk_current_;
    }
    NextFrom(walk_current_);
    return walk_current_;
}

// Take a campaign with missions A, holding one map, and B. From the map, which has no sibling, the
// climb reaches A and steps to B; from B it reaches the campaign and steps to the next top-level
// node, unless the campaign was the start.
void CampaignTree::NextFrom(Node* node) {
    if (!node->children.empty()) {
        walk_current_ = node->children.front().get();
        return;
    }
    // Climb until a node has a next sibling; the start item ends the walk.
    while (node && node != walk_start_) {
        const NodeList& list = node->parent ? node->parent->children : top_;
        const auto it = std::find_if(list.begin(), list.end(), [node](const auto& n) { return n.get() == node; });
        if (it != list.end() && it + 1 != list.end()) {
            walk_current_ = (it + 1)->get();
            return;
        }
        node = node->parent;
    }
    walk_current_ = nullptr;
    walk_started_ = true;
}

std::vector<CAMPAIGN_TREE_NODE*> CampaignTree::AllNodes() const {
    std::vector<Node*> nodes;
    nodes.reserve(NodeCount());
    // The lambda takes itself as an argument because it cannot name itself while its type is being
    // deduced.
    auto add = [&nodes](const NodeList& list, auto&& self) -> void {
        for (const auto& node : list) {
            nodes.push_back(node.get());
            self(node->children, self);
        }
    };
    add(top_, add);
    return nodes;
}

CAMPAIGN_TREE_NODE* CampaignTree::FindNode(const CMW* record) const {
    if (!record) return nullptr;
    for (Node* node : AllNodes())
        if (node->record.get() == record) return node;
    return nullptr;
}

bool CampaignTree::IsWithin(const Node* node, const Node* ancestor) {
    for (; node; node = node->parent)
        if (node == ancestor) return true;
    return false;
}
