#pragma once
// GTree: a list of GItemTree items that expand and collapse in place, drawn by the theme's tree
// painter with indents, connecting lines (STYLE_TREE_IMAGES) and expand boxes
// (STYLE_TREE_ROOT). Right expands and Left collapses the selected item.
#include "engine/gui/item_tree.h"
#include "engine/gui/list_box.h"

class GTree : public GListBox {
public:
    // Takes the theme's tree painter.
    GTree();

    bool IsListBox() override { return false; }
    bool HandleKeyDownFirst(int key, int repeat, int flags) override;

    // A new item of the tree's painter, not inserted: a font below 0 means the painter's font,
    // COLOR_DEFAULT the painter's text colour; it carries the value.
    virtual GItemTree* CreateItem(const char* text, int font, int colour, int value);

    // Makes an item (through CreateItem) and appends it: under the parent item (shown when
    // the parent is next expanded), or at the end of the list.
    static GItemTree* AddItem(int font, GItemTree* parent, GTree* tree, const char* text,
                              int colour, int value);
    // The item's width as the painter lays it out now (its level and image): the text
    // rectangle's right edge plus the item padding.
    static void FitItemWidth(GTree* tree, GItemTree* item);
    // The widest width computed again over the items in the list.
    static void UpdateWidestWidth(GTree* tree);

protected:
    // A font below 0 becomes the painter's font, COLOR_DEFAULT the painter's text colour
    // (white without painter).
    void ResolveFontAndColour(int& font, int& colour);
};

// The item at a point of a mouse event the list received; the point becomes item-local when an
// item takes it. Button presses come relative to the outer corner; moves relative to the
// client origin while the list holds the capture.
GItem* ItemAtMousePoint(GListBase* list, int& x, int& y);
GItem* ItemAtMovePoint(GListBase* list, int& x, int& y);
