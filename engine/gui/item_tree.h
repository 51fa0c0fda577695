#pragma once
// GItemTree: a text item with child items. An item's children are owned by it and stand in the
// list's chain only while it is expanded: directly behind it, each followed by its own visible
// descendants. A collapsed item's children are held by the item alone.
#include <vector>

#include "engine/gui/item.h"

class GItemTree : public GItemText {
public:
    GItemTree(GWidgetPainter& painter, const char* text, int font, int colour)
        : GItemText(painter, text, font, colour) {}
    // Collapses the item when it is in a list, then deletes its children.
    ~GItemTree() override;

    GItem* GetParent() override { return parent_; }
    bool HasChildren() override { return !children_.empty(); }
    // It has children and its first child is its next item.
    bool IsExpanded() override;
    // The next item of the same parent behind this item's visible descendants, or null.
    GItem* GetNextSibling() override;
    // The number of ancestors.
    int GetLevel() override;
    // A press in the expand box toggles the item; a press on its image or text selects it.
    // The right button behaves as the left one.
    bool HandleLeftDown(int flags, int x, int y) override;
    bool HandleRightDown(int flags, int x, int y) override { return HandleLeftDown(flags, x, y); }
    // On its image or text: toggles an item with children, then the hook.
    bool HandleDoubleClick(int flags, int x, int y) override;
    bool HandleRightDoubleClick(int flags, int x, int y) override {
        return HandleDoubleClick(flags, x, y);
    }
    // The item's width follows its image in a tree.
    void SetImageIndex(int index) override;

    // Appends the child to the parent's children; it enters the list when the parent is next
    // expanded.
    static void AddChild(GItemTree* parent, GItemTree* child);
    // Inserts the children (not their children) directly behind the item; nothing when it is
    // expanded or not in a list.
    static void Expand(GItemTree* item);
    // Collapses every visible child and takes it out of the list; the selection moves to the
    // nearest remaining ancestor.
    static void Collapse(GItemTree* item);

    int GetChildCount() const { return static_cast<int>(children_.size()); }
    GItemTree* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
    GItemTree* GetParentItem() const { return parent_; }
    // Menus show an item's children as the top level of a submenu for a while.
    void SetParentItem(GItemTree* parent) { parent_ = parent; }
    void SetOwner(GListBase* owner) { owner_ = owner; }
    // Linked into its owner's chain.
    bool IsInList() const;

protected:
    // Takes the visible descendants out of the list.
    static void RemoveDescendants(GItemTree* item, GListBase* list);
    void Select();
    // Within the left-right range of the image (when it has one) or of the text.
    bool OnImageOrText(int x);

    std::vector<GItemTree*> children_;
    GItemTree* parent_ = nullptr;
};
