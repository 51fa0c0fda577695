#pragma once
// ATreeCtr: the campaign tree as the user sees it, in the tree panel ADialogTree at the top of
// the left pane. It shows the nodes of the document's CampaignTree (editor/campaign_tree.h):
// one item per node, labelled with the node's label, with the picture of its kind (campaign,
// mission, map); it hears every change of the tree and forwards what the user does to the tree
// commands (editor/tree_commands.h): the selection, the popup menu of a right click, the end of
// label editing (F2, or at once for a new campaign or mission).
#include <QIcon>
#include <QMenu>
#include <QTreeWidget>

#include <unordered_map>

#include "editor/campaign_tree.h"

class ATreeCtr : public QTreeWidget, public CampaignTreeView {
public:
    explicit ATreeCtr(QWidget* parent = nullptr);
    // Leaves the tree and empties the editor's work folder of its "~" files: a normal exit
    // leaves no autosave behind.
    ~ATreeCtr() override;

    // Shows the tree from now on (none: nothing).
    void Attach(CampaignTree* tree);
    // The pictures of the three kinds, in kind order.
    void SetKindIcons(const QIcon* icons);

    QTreeWidgetItem* ItemOf(const CAMPAIGN_TREE_NODE* node) const;
    CAMPAIGN_TREE_NODE* NodeOf(const QTreeWidgetItem* item) const;

    // The popup refilled for the selected node (each item's data is its command).
    QMenu& FillPopup();
    QMenu& Popup() { return popup_; }
    // The label editor closed with this text: the tree decides (the item does not take the
    // text itself); a refused name is reported after the editor closed.
    void OnEndLabelEdit(QTreeWidgetItem* item, const QString& text);

    void TreeReset() override;
    void NodeAppended(CAMPAIGN_TREE_NODE& node) override;
    void NodeRemoving(CAMPAIGN_TREE_NODE& node) override;
    void NodeRelabelled(CAMPAIGN_TREE_NODE& node) override;
    void NodeSelected(CAMPAIGN_TREE_NODE* node) override;
    void EditLabel(CAMPAIGN_TREE_NODE& node) override;

protected:
    // A right press shows the popup for the selected node without changing the selection.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* AddItem(CAMPAIGN_TREE_NODE& node);
    void Forget(QTreeWidgetItem* item);
    void OnSelectionChanged();

    CampaignTree* tree_ = nullptr;
    std::unordered_map<const CAMPAIGN_TREE_NODE*, QTreeWidgetItem*> items_;
    QIcon icons_[3];
    QMenu popup_;
    bool selecting_ = false;
};

// ADialogTree: the tree panel ("Дерево миссий"), the topmost panel of the left pane.
class ADialogTree : public QWidget {
public:
    explicit ADialogTree(QWidget* parent = nullptr);
    ATreeCtr& Tree() { return *tree_; }

private:
    ATreeCtr* tree_;
};
