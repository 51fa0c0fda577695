#pragma once
// GListBase: a scrolling list of GItem records in a doubly linked chain. Each item's y is the sum
// of the heights before it; the list keeps the total height, the widest width, the selection and
// the last item, and forwards mouse presses to the item under the pointer. Items are drawn and
// hit through the visible-item iteration, which starts at the first item that reaches into the
// view.
#include "engine/gui/item.h"
#include "engine/gui/scroller.h"

class GImageList;

class GListBase : public GScroller {
public:
    GListBase() = default;
    // Deletes the chain of items.
    ~GListBase() override;

    // A click on an item, a navigation key or the removal of the selected item changed the
    // selection (possibly to none).
    virtual void OnSelect(GItem*) {}

    GItem* GetFirstVisibleItem() override;
    GItem* GetNextVisibleItem() override;
    GImageList* GetImageList() override { return image_list_; }
    bool NeedsLayout() override { return layout_needed_ != 0; }
    // The painter draws the visible items.
    void PaintContent() override;
    void GetContentSize(int& width, int& height) override {
        width = GetWidestWidth();
        height = total_height_;
    }

    // The point comes relative to the outer corner; an item under it gets the press in its own
    // coordinates, and the hook then receives them.
    void HandleLeftDown(int flags, int x, int y) override;
    void HandleDoubleClick(int flags, int x, int y) override;
    void HandleRightDown(int flags, int x, int y) override;
    void HandleRightDoubleClick(int flags, int x, int y) override;

    // Links the item behind `after` (at the front without), moving the items behind it down.
    static void InsertItem(GItem* after, GListBase* list, GItem* item);
    // Unlinks the item without deleting it; a removed selection moves to the item's parent, else
    // its next, else its previous item, and is reported.
    static void RemoveItem(GListBase* list, GItem* item);
    // Unlinks and deletes every item; selection and both scroll positions start afresh and the
    // list is marked dirty.
    virtual void DeleteAllItems();
    // Unlinks every item without deleting it (they belong to someone else, as the items of a
    // combo box's drop-down list do); the items are left without owner.
    void ReleaseAllItems();
    // The point (content coordinates) becomes item-local when an item takes it.
    static GItem* ItemAt(int& x, GListBase* list, int& y);
    // Scrolls (only with a vertical bar) so that an item above the view shows at the top and an
    // item below it at the bottom; a partly visible item does not move the list.
    static void EnsureVisible(GItem* item, GListBase* list);

    GItem* GetFirstItem() const { return first_; }
    GItem* GetLastItem() const { return last_; }
    GItem* GetSelection() const { return selected_; }
    void SetSelection(GItem* item) { selected_ = item; }
    int GetItemCount() const { return item_count_; }
    int GetTotalHeight() const { return total_height_; }
    int GetWidestWidth() const;
    void SetImageList(GImageList* images) { image_list_ = images; }

protected:
    GItem* FindItemAt(int& x, int& y);
    void ForgetItem(GItem* item);
    // Without touching the component: the destructor runs it too.
    void DeleteItems();

    // Stores an exact widest width.
    void SetWidestWidth(int width) {
        widest_width_ = width;
        widest_stale_ = 0;
    }

    GItem* first_ = nullptr;
    GItem* selected_ = nullptr;
    // Kept up by insertions; when a widest item leaves, it is only looked for again once it is
    // asked for, so taking out a run of items scans the chain once.
    mutable int widest_width_ = 0;
    mutable uint8_t widest_stale_ = 0;
    int total_height_ = 0;
    GItem* cursor_ = nullptr;
    int cursor_limit_ = 0;
    GImageList* image_list_ = nullptr;

private:
    friend class GItem;

    GItem* last_ = nullptr;
    int item_count_ = 0;
    // Where the last visible iteration started; the next one walks from here.
    GItem* view_anchor_ = nullptr;
};
