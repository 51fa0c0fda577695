#pragma once
// GComponent: the element of the game's window toolkit. A rectangle with a style, a caption, a
// painter and an ordered list of owned children (first drawn first, last hit first). Components
// form trees whose roots are the scenes or free-standing modal components; they are painted into
// the host's surface and receive the input that the host routes to them.
//
// Three nested areas: the outer area (0, 0, width, height); the client area inside the
// painter's frame; the content area inside the painter's padding. A child's x, y are measured
// from its parent's content origin; a root's are screen coordinates.
//
// Events come in pairs: an empty hook (On...) and the framework's handler (Handle...) that calls
// it. The toolkit's widgets override handlers; the game's screens override hooks. Mouse events
// come in three versions by hit part: ...Frame (border and caption), ...Client (between frame and
// content) and the plain name (content). Mouse arguments are (flags, x, y): flags the host's
// buttons-and-modifiers bits, x, y relative to the outer corner, or to the client origin while
// the component has captured the mouse. The First and Second handlers of the wheel, key and
// character families answer true when they did not take the event.
#include <cstdint>
#include <vector>

#include "engine/gui/component_ref.h"
#include "engine/gui/mouse_events.h"
#include "engine/gui/style.h"
#include "engine/gui/widget_painter.h"
#include "engine/surface/surface.h"
#include "engine/text/magic_string.h"

class GComponentHost;
class GItem;
class GImageList;

class GComponent {
public:
    GComponent() = default;
    GComponent(const GComponent&) = delete;
    GComponent& operator=(const GComponent&) = delete;
    // Deletes the children, leaves its parent, and clears every pointer the host keeps to it.
    virtual ~GComponent();

    virtual void SetAlign(int align);
    // False when already created. Sizes are limited by the painter's minimum and maximum.
    virtual bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                        int identifier);
    virtual void SetText(const char* text);
    virtual void GetClientRect(G_RECT& rect);
    virtual void GetClientOffset(int& x, int& y);
    virtual void GetContentOffset(int& x, int& y);
    virtual void GetContentRect(G_RECT& rect);
    // Paints itself and its visible children when the dirty flag is set (clearing it).
    virtual void Paint();
    // Visible, enabled and inside the outer rectangle; the point in the parent's content
    // coordinates.
    virtual bool HitTest(int x, int y);
    virtual bool IsVisible();
    virtual void SetVisible(bool visible);
    virtual bool IsEnabled();
    virtual void SetEnabled(bool enabled);
    virtual bool IsPressed();
    virtual void SetPressed(bool pressed);
    virtual bool IsHovered();
    virtual bool HasFocus();
    virtual bool IsModal();
    // Makes this the top modal component (attached to the host's modal parent when it has no
    // parent) and gives it the focus; EndModal undoes both. Modal components nest.
    virtual void DoModal();
    virtual void EndModal();
    virtual bool IsButton() { return false; }
    virtual bool IsEdit() { return false; }
    virtual bool IsListBox() { return false; }
    virtual bool IsDialog() { return false; }
    // Screen point to client coordinates; answers this component.
    virtual GComponent* ScreenToClient(int& x, int& y);
    // The component that a modal component routes the pointer to.
    virtual GComponent* FindModalTarget(int, int) { return this; }
    virtual GItem* GetFirstVisibleItem() { return nullptr; }
    virtual GItem* GetNextVisibleItem() { return nullptr; }
    virtual GImageList* GetImageList() { return nullptr; }
    // The column captions a table shows in its caption bar; null for other components.
    virtual GTableColumns* GetTableColumns() { return nullptr; }
    virtual void UpdateLayout() {}
    virtual bool NeedsLayout() { return false; }
    virtual void DrawItem(GItem* item);
    virtual void OnPaintFrame() {}
    virtual bool PaintFrame();
    virtual void OnPaintDecoration() {}
    virtual bool PaintDecoration();
    // The place for a subclass's own drawing on top of the content.
    virtual void OnPaint() {}
    virtual void PaintContent();
    // A margin strip between client and content area, in client coordinates.
    virtual void PaintMargin(const G_RECT& rect);
    virtual void PaintBackground();

    // Mouse buttons: down, up, click (released over the part where it was pressed), double
    // click; moves; the pointer entering the component, then one of its parts
    // (engine/gui/mouse_events.h lists them).
#define KL_DECLARE_POINTER_EVENT(event, name) \
    virtual void On##event(int, int, int) {}  \
    virtual void Handle##event(int flags, int x, int y);
    KL_POINTER_EVENTS(KL_DECLARE_POINTER_EVENT)
#undef KL_DECLARE_POINTER_EVENT
    // Leaving the component or one of its parts: (flags).
#define KL_DECLARE_LEAVE_EVENT(event, name) \
    virtual void On##event(int) {}          \
    virtual void Handle##event(int flags);
    KL_POINTER_LEAVE_EVENTS(KL_DECLARE_LEAVE_EVENT)
#undef KL_DECLARE_LEAVE_EVENT

    virtual void OnWheelFirst(int) {}
    virtual bool HandleWheelFirst(int delta);
    virtual void OnWheelSecond(int) {}
    virtual bool HandleWheelSecond(int delta);
    virtual void OnWheel(int) {}
    virtual void HandleWheel(int delta);

    // Keys: (key number, repeat count, flags).
    virtual void OnKeyDownFirst(int, int, int) {}
    virtual bool HandleKeyDownFirst(int key, int repeat, int flags);
    virtual void OnKeyDownSecond(int, int, int) {}
    virtual bool HandleKeyDownSecond(int key, int repeat, int flags);
    virtual void OnKeyDown(int, int, int) {}
    virtual void HandleKeyDown(int key, int repeat, int flags);
    virtual void OnKeyUpFirst(int, int, int) {}
    virtual bool HandleKeyUpFirst(int key, int repeat, int flags);
    virtual void OnKeyUpSecond(int, int, int) {}
    virtual bool HandleKeyUpSecond(int key, int repeat, int flags);
    virtual void OnKeyUp(int, int, int) {}
    virtual void HandleKeyUp(int key, int repeat, int flags);

    // Characters 32..255 of code page 1251: (code, repeat count, flags).
    virtual void OnCharFirst(int, int, int) {}
    virtual bool HandleCharFirst(int code, int repeat, int flags);
    virtual void OnCharSecond(int, int, int) {}
    virtual bool HandleCharSecond(int code, int repeat, int flags);
    virtual void OnChar(int, int, int) {}
    virtual void HandleChar(int code, int repeat, int flags);

    // Cursor image for a hit part; null means the default cursor.
    virtual IMAGE_HOTSPOT* GetCursorFrame(int, int, int) { return nullptr; }
    virtual IMAGE_HOTSPOT* GetCursorClient(int, int, int) { return nullptr; }
    virtual IMAGE_HOTSPOT* GetCursor(int, int, int) { return nullptr; }

    virtual void OnSetFocus() {}
    virtual void HandleSetFocus();
    // Marks the component dirty after the hook.
    virtual void OnKillFocus() {}
    virtual void HandleKillFocus();
    // Every tick while it has the focus, with the platform time; marks it dirty after the hook.
    virtual void OnTick(uint32_t) {}
    virtual void HandleTick(uint32_t time);
    virtual void OnTextChanged() {}
    virtual void HandleTextChanged();
    virtual void OnTimer(uint32_t) {}

    // Appends the child to the parent's children (nothing without parent).
    static void AddChild(GComponent* parent, GComponent* child);
    // Takes the child out of the parent, forgets it and its descendants and takes them off the
    // repaint list; deletes it when asked (after the current event, when one is delivered).
    static void RemoveChild(GComponent* child, GComponent* parent, bool delete_child);
    static GComponent* FindChildById(GComponent* parent, int identifier);
    // Grows the component so that its content holds every child plus the margins, and moves the
    // children by the left and top margins.
    static void FitToChildren(GComponent* component, const G_RECT& margins);

    // dirty := 1 and onto the host's repaint list.
    void MarkDirty();
    void GetScreenPosition(int& x, int& y);
    // The point comes in the parent's content coordinates (screen coordinates for a root) and
    // leaves relative to the outer corner of the component found, with its hit part.
    GComponent* FindComponentAt(int& x, int& y, int& part);

    // Never null; null sets the default painter.
    GWidgetPainter* GetPainter() const { return painter_; }
    void SetPainter(GWidgetPainter* painter);
    // False while the component has the default painter.
    bool HasPainter() const { return painter_ != GetDefaultPainter(); }
    GComponent* GetParent() const { return parent_; }
    int GetId() const { return identifier_; }
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetPosition(int x, int y) {
        x_ = x;
        y_ = y;
    }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    uint32_t GetStyle() const { return style_; }
    int GetAlign() const { return align_; }
    const CMagicString& GetCaption() const { return caption_; }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    GComponent* GetChild(int index) const { return children_[index]; }
    bool IsDirty() const { return dirty_ != 0; }
    void SetDirtyFlag(bool dirty) { dirty_ = dirty ? 1 : 0; }
    bool IsQueued() const { return queued_; }
    GComponent* GetSavedModal() const { return saved_modal_; }
    GComponent* GetSavedFocus() const { return saved_focus_; }
    bool IsAutoParented() const { return auto_parented_ != 0; }
    bool IsPendingDelete() const { return pending_delete_; }

protected:
    GWidgetPainter* painter_ = GetDefaultPainter();
    GComponent* parent_ = nullptr;
    int identifier_ = -1;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint32_t style_ = 0;
    int align_ = 0;
    CMagicString caption_;
    uint8_t pressed_ = 0;
    std::vector<GComponent*> children_;
    uint8_t dirty_ = 0;
    GComponentRef saved_modal_;
    uint8_t auto_parented_ = 0;
    GComponentRef saved_focus_;

private:
    friend class GComponentRef;
    friend class GComponentHost;

    bool IsInModalChain(GComponentHost* host);
    bool Lists(const GComponent* child) const;
    // Takes the child out of the children; false when it is not there.
    bool Unlist(GComponent* child);

    bool queued_ = false;          // on the host's repaint list
    bool pending_delete_ = false;  // detached, deleted when the current event ends
    GComponentRef* observers_ = nullptr;
};
