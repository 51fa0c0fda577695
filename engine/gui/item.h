#pragma once
// GItem: one entry of a list (GListBase): a link of the list's doubly linked chain with its size,
// its top in the list's content (y) and an enabled flag. GItemText shows a text in a font and a
// colour, with an optional image of the list's image list.
//
// Deleting an item deletes the chain behind it up to the first item that belongs to a parent
// item (tree children are owned by their parent), so deleting the first item of a flat list
// deletes the whole list.
#include <cstdint>

#include "engine/surface/surface.h"
#include "engine/text/magic_string.h"

class GListBase;
class GWidgetPainter;

class GItem {
public:
    GItem() = default;
    GItem(const GItem&) = delete;
    GItem& operator=(const GItem&) = delete;
    virtual ~GItem();

    virtual GItem* GetParent() { return nullptr; }
    // The owner's image list entry at GetImageIndex, or null.
    virtual IMAGE_HOTSPOT* GetImage();
    virtual int GetImageIndex() { return -1; }
    virtual bool HasChildren() { return false; }
    virtual bool IsExpanded() { return false; }
    virtual GItem* GetNextSibling() { return next_; }
    virtual int GetColor() { return 0; }
    virtual int GetFont() { return 0; }
    virtual void GetTextSize(int& width, int& height) {
        width = 0;
        height = 0;
    }
    // In the owner's content coordinates (scroll positions applied).
    virtual void GetRect(G_RECT& rect);
    // The own flag and the owner's IsEnabled (true without owner).
    virtual bool IsEnabled();
    virtual void SetEnabled(bool enabled);
    // False when not enabled or y is outside the item's rows (x is not tested); otherwise the
    // point becomes item-local.
    virtual bool HitTest(int& x, int& y);
    virtual int GetLevel() { return 0; }

    // Item events take (flags, x, y) in item coordinates and answer false.
    virtual bool HandleLeftDown(int flags, int x, int y);
    virtual void OnLeftDown(int, int, int) {}
    virtual bool HandleDoubleClick(int flags, int x, int y);
    virtual void OnDoubleClick(int, int, int) {}
    virtual bool HandleRightDown(int flags, int x, int y);
    virtual void OnRightDown(int, int, int) {}
    virtual bool HandleRightDoubleClick(int flags, int x, int y);
    virtual void OnRightDoubleClick(int, int, int) {}
    virtual const char* GetText() { return nullptr; }

    GListBase* GetOwner() const { return owner_; }
    GItem* GetPrevious() const { return previous_; }
    GItem* GetNext() const { return next_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetY() const { return y_; }
    // Only before the item is inserted: the list keeps the sums of the sizes it holds.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    bool GetEnabledFlag() const { return enabled_ != 0; }
    // An integer of the caller's kept beside the image index (0 until set).
    int GetValue() const { return spare_; }
    void SetValue(int value) { spare_ = value; }
    // A block allocated with malloc by whoever uses it; freed (with free) by the item.
    void* GetData() const { return data_; }
    void SetData(void* block);

protected:
    GListBase* owner_ = nullptr;
    GItem* previous_ = nullptr;
    GItem* next_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int spare_ = 0;
    void* data_ = nullptr;
    uint8_t enabled_ = 1;
    int y_ = 0;

private:
    friend class GListBase;
};

class GItemText : public GItem {
public:
    // The text is measured in the font (a text of none is 3 wide and a font line high); the
    // item's size is the text size plus the painter's item padding.
    GItemText(GWidgetPainter& painter, const char* text, int font, int colour);

    int GetImageIndex() override { return image_index_; }
    int GetColor() override { return colour_; }
    int GetFont() override { return font_; }
    void GetTextSize(int& width, int& height) override {
        width = text_width_;
        height = text_height_;
    }
    const char* GetText() override { return text_.c_str(); }
    virtual void SetImageIndex(int index) { image_index_ = index; }
    // Stores the text; the size is not measured again.
    virtual void SetText(const char* text) { text_ = text; }

protected:
    CMagicString text_;
    int font_ = 0;
    int colour_ = 0;
    int image_index_ = -1;
    int text_width_ = 0;
    int text_height_ = 0;
};
