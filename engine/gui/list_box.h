#pragma once
// GListBox: the list with keyboard navigation (Up, Down, Home, End), drawn by the theme's
// list-box painter. The base of the tree, the menu, the combo box's drop-down list and the
// front end's tables.
#include "engine/gui/list_base.h"

class GItemText;

class GListBox : public GListBase {
public:
    // Takes the theme's list-box painter.
    GListBox();

    bool IsListBox() override { return true; }
    bool HandleKeyDownFirst(int key, int repeat, int flags) override;
    // The list remembers the image list (not owned).
    virtual bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                        int identifier, GImageList* images);
    using GComponent::Create;

    // A new text item of the list's painter, not inserted: a font below 0 means the painter's
    // font, COLOR_DEFAULT the painter's text colour.
    static GItemText* CreateItem(int colour, int font, GListBox* list, const char* text);
};
