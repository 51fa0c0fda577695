#pragma once
// Holds GComboBox and its drop-down list GListBoxForComboBox.
// GComboBox: an edit field with a drop button and a list of texts. A press on the drop button
// (anywhere in the client area outside the field) opens the list (GListBoxForComboBox) under
// the box, or above it near the bottom of the screen, at most 100 pixels high; the list is the
// top modal component and has the focus until it closes: a click on an item chooses it,
// Escape, a press outside, any right or middle press and the loss of the focus close it without
// a change. With STYLE_DROPLIST the box has no edit field and only offers the list.
#include <vector>

#include "engine/gui/edit.h"
#include "engine/gui/list_box.h"

class GComboBox;

class GListBoxForComboBox : public GListBox {
public:
    GListBoxForComboBox() = default;
    // The items belong to the combo box: the list only lets them go.
    ~GListBoxForComboBox() override;

    // Shows the combo box's items with its choice selected, sized and placed for the box (a
    // child of it once open).
    virtual bool OpenFor(GComboBox* combo);
    // Makes the list the top modal component (over the current one) and the focus, without
    // the focus handlers.
    void BecomeModal();
    // Ends the list: it lets the items go, leaves the combo box and is released; the combo box
    // gets the focus back (unless the list lost it to another component). With an item, that item becomes the combo box's choice and
    // GComboBox::OnSelectionChanged reports it.
    static void Close(GListBoxForComboBox* list, GItem* item);
    // Ending the list as a modal component (a scene switch ends every one) closes it.
    void EndModal() override { Close(this, nullptr); }

    void HandleLeftDownFrame(int flags, int x, int y) override;
    void HandleLeftDown(int flags, int x, int y) override;
    void HandleRightDownFrame(int flags, int x, int y) override;
    void HandleRightDownClient(int flags, int x, int y) override;
    void HandleRightDown(int flags, int x, int y) override;
    void HandleMiddleDownFrame(int flags, int x, int y) override;
    void HandleMiddleDownClient(int flags, int x, int y) override;
    void HandleMiddleDown(int flags, int x, int y) override;
    void HandleMouseMove(int flags, int x, int y) override;
    void HandleKillFocus() override;
    // Up, Down, Home and End move the selection; Enter chooses it; Escape closes.
    bool HandleKeyDownFirst(int key, int repeat, int flags) override;

    GComboBox* GetCombo() const { return combo_; }

private:
    friend class GComboBox;

    GComboBox* combo_ = nullptr;
    bool closing_ = false;
    // Set while the focus is leaving for another component: that one gets it, not the box.
    bool losing_focus_ = false;
};

class GComboBox : public GEdit {
public:
    static constexpr int kDropDownHeight = 100;

    // Takes the theme's combo-box painter.
    GComboBox();
    // Closes an open list first, then deletes the items.
    ~GComboBox() override;

    // The choice changed through the list (also when the chosen item was the choice already).
    virtual void OnSelectionChanged() {}

    void GetContentOffset(int& x, int& y) override;
    // The edit field less the drop button; empty with STYLE_DROPLIST.
    void GetContentRect(G_RECT& rect) override;
    bool PaintDecoration() override;
    void HandleLeftDownClient(int flags, int x, int y) override;
    void HandleLeftUpClient(int flags, int x, int y) override;
    void HandleLeftDown(int flags, int x, int y) override;
    void HandleMouseMove(int flags, int x, int y) override;
    void HandleKeyDown(int key, int repeat, int flags) override;
    void HandleChar(int code, int repeat, int flags) override;
    void HandleMouseEnterClient(int flags, int x, int y) override;
    void HandleMouseLeaveClient(int flags) override;

    // Appends an item of that text: a font below 0 means the painter's font; the colour is the
    // painter's text colour.
    static GItemText* AddString(const char* text, GComboBox* combo, int font);
    // The item at the index becomes the choice and its text the field's (a text-change notice
    // when it is not empty); an index out of range, or the current choice again, chooses none
    // and empties the field.
    static void SetCurSel(int index, GComboBox* combo);

    int GetCurSel() const { return selected_; }
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    GItemText* GetItem(int index) const;
    int GetDropDownHeight() const { return drop_height_; }
    void SetDropDownHeight(int height) { drop_height_ = height; }
    // 0 normal, 1 hot, 2 pressed.
    int GetDropButtonState() const { return button_state_; }
    // The open drop-down list, or null.
    GListBoxForComboBox* GetDropList() const { return drop_list_; }
    bool IsDropList() const { return (style_ & STYLE_DROPLIST) != 0; }

protected:
    GItemText* CreateItem(const char* text, int font);

    int drop_height_ = kDropDownHeight;
    int button_state_ = 0;
    int selected_ = -1;
    std::vector<GItemText*> items_;

private:
    friend class GListBoxForComboBox;

    GListBoxForComboBox* drop_list_ = nullptr;
};
