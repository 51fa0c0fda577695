/*
 * Provides the base of the widgets: a tree in which a parent owns its children, with nested outer,
 * client and content areas measured by the painter. Changes go through MarkDirty, which queues the
 * component with the current host, and Paint draws it and then its visible children. The host also
 * keeps the hover, the focus and the top modal component, so a component that is hidden, disabled,
 * removed or destroyed has to be forgotten there. Modal components form a chain through
 * saved_modal_, which DoModal extends and EndModal shortens.
 */
#include "engine/gui/component.h"

#include <algorithm>
#include <cstring>

#include "engine/gui/component_host.h"
#include "engine/gui/mouse_point.h"
#include "engine/gui/theme_component.h"

namespace {

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, and an empty
// one holds nothing.
bool Contains(const G_RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Forgets a removed subtree and takes it off the repaint list: nothing of it may stay routed
// or painted once it is detached.
void ForgetSubtree(GComponentHost* host, GComponent* component) {
    host->ForgetComponent(component);
    if (component->IsQueued()) host->RemoveDirtyComponent(component);
    component->SetDirtyFlag(false);
    for (int i = 0; i < component->GetChildCount(); ++i) {
        ForgetSubtree(host, component->GetChild(i));
    }
}

// Climbs from the component to its root. The component itself counts, so AddChild also refuses to
// make one its own child.
bool IsAncestorOrSelf(const GComponent* candidate, const GComponent* component) {
    for (const GComponent* c = component; c; c = c->GetParent()) {
        if (c == candidate) return true;
    }
    return false;
}

}  // namespace

GComponent::~GComponent() {
    GComponentHost* host = CurrentComponentHost;
    // A direct delete of a component already queued for deletion takes it off the queue, or the
    // host would delete it again.
    if (pending_delete_ && host) host->CancelDeletion(this);

    // A component deleted directly while still listed by its parent leaves the list first.
    if (parent_) {
        parent_->Unlist(this);
        parent_ = nullptr;
    }

    std::vector<GComponent*> children;
    // The children are moved to a local list and lose their parent first, so that their
    // destructors do not call Unlist here during the loop.
    children.swap(children_);
    for (GComponent* child : children) {
        child->parent_ = nullptr;
        delete child;
    }

    if (host) {
        host->ForgetComponent(this);
        host->RemoveDirtyComponent(this);
    }
    // References that outlive the component end up with a null target and no links, so they
    // neither reach it nor each other through its list.
    while (observers_) {
        GComponentRef* ref = observers_;
        observers_ = ref->next_;
        ref->target_ = nullptr;
        ref->previous_ = nullptr;
        ref->next_ = nullptr;
    }
}

void GComponent::SetAlign(int align) {
    if (align == align_) return;
    align_ = align;
    MarkDirty();
}

void GComponent::SetPainter(GWidgetPainter* painter) {
    painter_ = painter;
    // The methods here use painter_ without a null check, so null is replaced by the default
    // painter.
    if (!painter_) painter_ = GetDefaultPainter();
}

bool GComponent::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                        int identifier) {
    // An identifier of -1 means not created yet. A second Create fails before it changes anything.
    if (identifier_ != -1) return false;
    int min_width = 0;
    int min_height = 0;
    painter_->GetMinSize(this, min_width, min_height);
    // The maximum is applied last and wins a conflict: width 5 with a minimum of 20 and a maximum
    // of 15 becomes 15.
    width = std::max(width, min_width);
    height = std::max(height, min_height);
    int max_width = 0;
    int max_height = 0;
    painter_->GetMaxSize(this, max_width, max_height);
    width = std::min(width, max_width);
    height = std::min(height, max_height);
    width_ = width;
    style_ = style;
    identifier_ = identifier;
    x_ = x;
    y_ = y;
    height_ = height;
    if (parent) AddChild(parent, this);
    return true;
}

void GComponent::SetText(const char* text) {
    if (!text) text = "";
    // An unchanged text gives neither a notice nor a repaint. Otherwise the caption is stored
    // first, so HandleTextChanged reads the new one.
    if (std::strcmp(text, caption_.c_str()) == 0) return;
    caption_ = text;
    HandleTextChanged();
    MarkDirty();
}

void GComponent::GetClientRect(G_RECT& rect) {
    G_RECT frame;
    painter_->GetFrameSize(this, frame);
    // The rectangle starts at 0, 0 in its own coordinates; GetClientOffset tells where that is. A
    // component 100 by 40 with a 2-pixel frame has a client area of 96 by 36.
    rect = G_RECT{0, 0, width_ - frame.left - frame.right, height_ - frame.top - frame.bottom};
}

void GComponent::GetClientOffset(int& x, int& y) {
    G_RECT frame;
    painter_->GetFrameSize(this, frame);
    x = frame.left;
    y = frame.top;
}

void GComponent::GetContentOffset(int& x, int& y) {
    G_RECT padding;
    painter_->GetPadding(padding);
    x = padding.left;
    y = padding.top;
}

void GComponent::GetContentRect(G_RECT& rect) {
    G_RECT client;
    GetClientRect(client);
    G_RECT padding;
    painter_->GetPadding(padding);
    rect = G_RECT{0, 0, client.right - client.left - padding.left - padding.right,
                  client.bottom - client.top - padding.top - padding.bottom};
}

void GComponent::Paint() {
    if (!dirty_) return;
    // Cleared before the drawing, so a MarkDirty from a paint hook is kept for a later pass.
    dirty_ = 0;
    if (!IsVisible()) return;
    GComponentHost* host = CurrentComponentHost;
    GSurface* surface = host ? host->GetPaintSurface() : nullptr;
    if (!surface) return;
    if (NeedsLayout()) UpdateLayout();

    int sx = 0;
    int sy = 0;
    GetScreenPosition(sx, sy);
    surface->SetOrigin(sx, sy);
    // A rectangle that misses the surface would leave the clip at the whole surface: such a
    // step has nothing to show and is skipped rather than drawn unclipped.
    const bool outer_shown = surface->SetClipRect(sx, sy, width_, height_);
    const bool framed = (style_ & (STYLE_BORDER | STYLE_CAPTION)) != 0;
    // A component without border or caption skips the frame step. When PaintFrame answers false
    // the client area is left out, but the children below are still painted.
    if (outer_shown && (!framed || PaintFrame())) {
        G_RECT client;
        GetClientRect(client);
        const int client_width = client.right - client.left;
        const int client_height = client.bottom - client.top;
        int cx = 0;
        int cy = 0;
        GetClientOffset(cx, cy);
        surface->SetOrigin(sx + cx, sy + cy);
        if (surface->SetClipRect(sx + cx, sy + cy, client_width, client_height)) {
            G_RECT content;
            GetContentRect(content);
            int ox = 0;
            int oy = 0;
            GetContentOffset(ox, oy);
            const int cw = content.right - content.left;
            const int ch = content.bottom - content.top;
            // Fills what the content leaves free, without painting a pixel twice: left and right
            // strips take the full height, top and bottom only the width between them. For a
            // client of 100 by 40 and a content of 88 by 32 at 4, 4, the side strips are x 0 to 4
            // and 92 to 100, the others y 0 to 4 and 36 to 40.
            if (cw < client_width || ch < client_height) {
                if (ox != 0) PaintMargin(G_RECT{0, 0, ox, client_height});
                if (ox + cw < client_width) {
                    PaintMargin(G_RECT{ox + cw, 0, client_width, client_height});
                }
                if (oy != 0) PaintMargin(G_RECT{ox, 0, ox + cw, oy});
                if (oy + ch < client_height) {
                    PaintMargin(G_RECT{ox, oy + ch, ox + cw, client_height});
                }
            }
            // An answer of false leaves out both the background and the content.
            if (PaintDecoration()) {
                surface->SetOrigin(sx + cx + ox, sy + cy + oy);
                if (surface->SetClipRect(sx + cx + ox, sy + cy + oy, cw, ch)) {
                    PaintBackground();
                    PaintContent();
                }
            }
        }
    }

    // The component has just painted over its children, so they are drawn again even if they were
    // not dirty. List order puts later children on top.
    for (GComponent* child : children_) {
        if (!child->IsVisible()) continue;
        child->dirty_ = 1;
        child->Paint();
    }
    // The steps above and the children leave their own origin and clip behind; the next user of
    // the surface starts from the whole of it.
    surface->SetOrigin(0, 0);
    surface->SetClipRect(0, 0, surface->GetWidth(), surface->GetHeight());
}

// The point is in the parent's content coordinates, like x_ and y_. Hidden or disabled components
// are not hit, nor are those under a hidden or disabled parent.
bool GComponent::HitTest(int x, int y) {
    return IsVisible() && IsEnabled() && x >= x_ && x < x_ + width_ && y >= y_ && y < y_ + height_;
}

bool GComponent::IsVisible() {
    return (style_ & STYLE_VISIBLE) != 0 && (!parent_ || parent_->IsVisible());
}

void GComponent::SetVisible(bool visible) {
    if (visible) {
        const bool was_visible = IsVisible();
        style_ |= STYLE_VISIBLE;
        if (!was_visible) MarkDirty();
        return;
    }
    ForgetComponent(this);
    const bool was_visible = IsVisible();
    style_ &= ~STYLE_VISIBLE;
    // A hidden component paints nothing, so the parent has to repaint the area it covered.
    if (was_visible && parent_) parent_->MarkDirty();
}

bool GComponent::IsEnabled() {
    return (style_ & STYLE_DISABLED) == 0 && (!parent_ || parent_->IsEnabled());
}

void GComponent::SetEnabled(bool enabled) {
    // The effective state is compared, parents included: enabling a child of a disabled parent
    // changes its flag but asks for no repaint.
    const bool was_enabled = IsEnabled();
    if (enabled) {
        style_ &= ~STYLE_DISABLED;
    } else {
        ForgetComponent(this);
        style_ |= STYLE_DISABLED;
    }
    if (IsEnabled() != was_enabled) MarkDirty();
}

bool GComponent::IsPressed() { return pressed_ != 0; }

void GComponent::SetPressed(bool pressed) {
    const uint8_t value = pressed ? 1 : 0;
    if (value == pressed_) return;
    pressed_ = value;
    MarkDirty();
}

bool GComponent::IsHovered() {
    return CurrentComponentHost && CurrentComponentHost->GetHover() == this;
}

bool GComponent::HasFocus() {
    return CurrentComponentHost && CurrentComponentHost->GetFocus() == this;
}

bool GComponent::IsModal() {
    return CurrentComponentHost && CurrentComponentHost->GetTopModal() == this;
}

bool GComponent::IsInModalChain(GComponentHost* host) {
    int guard = 0;
    // The count ends the walk after 10000 links, so a chain that loops cannot hang the caller.
    for (GComponent* m = host->GetTopModal(); m && guard < 10000; m = m->saved_modal_, ++guard) {
        if (m == this) return true;
    }
    return false;
}

void GComponent::DoModal() {
    GComponentHost* host = CurrentComponentHost;
    if (!host) {
        SetVisible(true);
        return;
    }
    // Opening it a second time would make it its own saved modal: it could never be ended.
    if (IsInModalChain(host)) return;
    GEventScope scope(host);
    // Read before SetTopModal replaces it; EndModal gives the top place back to this one.
    saved_modal_ = host->GetTopModal();
    if (parent_) {
        auto_parented_ = 0;
    } else {
        // A component without a parent borrows the host's modal parent, and the flag tells
        // EndModal to detach it again.
        auto_parented_ = 1;
        AddChild(host->GetModalParent(), this);
    }
    host->SetTopModal(this);
    SetVisible(true);

    saved_focus_ = host->GetFocus();
    if (saved_focus_ != this) {
        if (GComponent* old_focus = saved_focus_) {
            old_focus->HandleKillFocus();
            // HandleKillFocus may run any handler, so saved_focus_ is read again instead of using
            // old_focus.
            if (saved_focus_) saved_focus_->MarkDirty();
        }
        host->SetFocusComponent(this);
        HandleSetFocus();
        MarkDirty();
    }
}

void GComponent::EndModal() {
    GComponentHost* host = CurrentComponentHost;
    if (!host || !IsInModalChain(host)) return;
    GEventScope scope(host);
    // Only the top component returns the top place and the focus. Ending one lower in the chain
    // leaves both to those above it.
    const bool was_top = host->GetTopModal() == this;
    if (was_top) {
        host->SetTopModal(saved_modal_);
        saved_modal_ = nullptr;
    }
    // Below the top, SetVisible's forgetting splices it out of the chain.
    SetVisible(false);
    if (auto_parented_) {
        auto_parented_ = 0;
        // Detached but not deleted, so the component can be opened again with DoModal.
        RemoveChild(this, parent_, false);
        parent_ = nullptr;
    }
    GComponent* saved_focus = saved_focus_;
    // Cleared before HandleSetFocus runs, as a handler there may open this component again and
    // save a new focus.
    saved_focus_ = nullptr;
    if (was_top && saved_focus != this) {
        host->SetFocusComponent(saved_focus);
        if (saved_focus) saved_focus->HandleSetFocus();
    }
}

GComponent* GComponent::ScreenToClient(int& x, int& y) {
    int sx = 0;
    int sy = 0;
    GetScreenPosition(sx, sy);
    int cx = 0;
    int cy = 0;
    GetClientOffset(cx, cy);
    // With the component at screen x 100 and a 2-pixel frame, 110 becomes 8.
    x -= sx + cx;
    y -= sy + cy;
    return this;
}

void GComponent::DrawItem(GItem* item) {
    painter_->DrawItem(item);
}

bool GComponent::PaintFrame() {
    // The hook draws after the painter and has no say in the answer, which decides whether Paint
    // goes on to the client area.
    const bool answer = painter_->PaintFrame(this);
    OnPaintFrame();
    return answer;
}

bool GComponent::PaintDecoration() {
    OnPaintDecoration();
    return true;
}

void GComponent::PaintContent() { OnPaint(); }

void GComponent::PaintMargin(const G_RECT& rect) {
    painter_->FillRect(this, rect);
}

void GComponent::PaintBackground() {
    painter_->PaintBackground(this);
}

void GComponent::AddChild(GComponent* parent, GComponent* child) {
    if (!parent || !child) return;
    // A component listed twice would be deleted twice; a cycle would never end.
    if (IsAncestorOrSelf(child, parent)) return;
    // A child that already has a parent moves over. Appending puts it on top of its siblings, so
    // adding it again to the same parent raises it. No repaint is requested here.
    if (child->parent_) child->parent_->Unlist(child);
    parent->children_.push_back(child);
    child->parent_ = parent;
}

void GComponent::RemoveChild(GComponent* child, GComponent* parent, bool delete_child) {
    // A child that this parent does not list is left alone, and is not deleted either.
    if (!parent || !child || !parent->Unlist(child)) return;
    // A detached component keeps no pointer to a parent that may go away before it.
    child->parent_ = nullptr;
    GComponentHost* host = CurrentComponentHost;
    if (host) ForgetSubtree(host, child);
    // Without deletion the detached component is the caller's to keep or delete.
    if (!delete_child) return;
    if (host) {
        host->DeleteComponent(child);
    } else {
        delete child;
    }
}

bool GComponent::Lists(const GComponent* child) const {
    return std::find(children_.begin(), children_.end(), child) != children_.end();
}

bool GComponent::Unlist(GComponent* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    // The child's parent_ is left as it was; the caller has to reset it.
    if (it == children_.end()) return false;
    children_.erase(it);
    return true;
}

GComponent* GComponent::FindChildById(GComponent* parent, int identifier) {
    if (!parent) return nullptr;
    // Looks at direct children only; with duplicate identifiers the first in the list wins.
    for (GComponent* child : parent->children_) {
        if (child->identifier_ == identifier) return child;
    }
    return nullptr;
}

void GComponent::FitToChildren(GComponent* component, const G_RECT& margins) {
    if (!component || component->children_.empty()) return;
    int right = -10000000;
    int bottom = -10000000;
    for (GComponent* child : component->children_) {
        right = std::max(right, child->x_ + child->width_);
        bottom = std::max(bottom, child->y_ + child->height_);
    }
    G_RECT content;
    component->GetContentRect(content);
    // Resizes by the difference between the needed and the present content. Width 110 with a
    // content of 100, a rightmost child edge at 60 and margins of 5 gives 110 + 10 + 60 - 100 =
    // 80. The children then move by the left and top margins, so each further call moves them
    // again.
    component->width_ += margins.left + margins.right + content.left + right - content.right;
    component->height_ += margins.top + margins.bottom + content.top + bottom - content.bottom;
    for (GComponent* child : component->children_) {
        child->x_ += margins.left;
        child->y_ += margins.top;
    }
    component->MarkDirty();
}

void GComponent::MarkDirty() {
    // Paint tests this flag, not the queue: a component drawn along with its parent in the
    // meantime is not drawn twice.
    dirty_ = 1;
    if (CurrentComponentHost) CurrentComponentHost->AddDirtyComponent(this);
}

void GComponent::GetScreenPosition(int& x, int& y) {
    if (!parent_) {
        x = x_;
        y = y_;
        return;
    }
    parent_->GetScreenPosition(x, y);
    x += x_;
    y += y_;
    // x_ and y_ count from the parent's content, so the parent's frame and padding are added. A
    // parent at 100 with a 2-pixel frame and a padding of 4 puts a child at 10 on 116.
    ContentToOuter(parent_, x, y);
}

GComponent* GComponent::FindComponentAt(int& x, int& y, int& part) {
    // A miss returns before x, y or part change, which lets the loop below try one child after
    // another with the same point.
    if (!HitTest(x, y)) return nullptr;
    part = HIT_FRAME;
    int cx = 0;
    int cy = 0;
    GetClientOffset(cx, cy);
    x -= x_ + cx;
    y -= y_ + cy;
    G_RECT client;
    GetClientRect(client);
    if (Contains(client, x, y)) {
        part = HIT_CLIENT;
        int ox = 0;
        int oy = 0;
        GetContentOffset(ox, oy);
        x -= ox;
        y -= oy;
        G_RECT content;
        GetContentRect(content);
        if (Contains(content, x, y)) {
            part = HIT_CONTENT;
            // Goes from the last child to the first, the reverse of the painting order, so the
            // topmost is found. Children are reached only through points inside the content.
            for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
                if (GComponent* hit = (*it)->FindComponentAt(x, y, part)) return hit;
            }
        }
        x += ox;
        y += oy;
    }
    // Leaves the point relative to the outer corner of the component found. At x_ 50 with a
    // 2-pixel frame and a padding of 4, 60 becomes 4 in the content and returns as 10.
    x += cx;
    y += cy;
    return this;
}
