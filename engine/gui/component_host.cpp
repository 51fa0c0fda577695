/*
 * Keeps the bookkeeping that lets components be repainted, forgotten and deleted while their own
 * code is still running. Marked components wait in a list that the paint pass empties. Deletion
 * first detaches a component and clears the routing pointers to it, then destroys it at once or,
 * inside an event, when the outermost scope ends. Painting opens such a scope too, so both
 * mechanisms share the event depth.
 */
#include "engine/gui/component_host.h"

#include <algorithm>

#include "engine/gui/component.h"

GComponentHost* CurrentComponentHost = nullptr;

void ForgetComponent(GComponent* component) {
    if (CurrentComponentHost) CurrentComponentHost->ForgetComponent(component);
}

GComponentHost::GComponentHost() { CurrentComponentHost = this; }

GComponentHost::~GComponentHost() {
    // With the depth at zero, a deletion requested by a destructor during the flush happens at
    // once. The host stays current until the end, so ForgetComponent still reaches it meanwhile.
    event_depth_ = 0;
    FlushDeletions();
    ClearRepaintList();
    if (CurrentComponentHost == this) CurrentComponentHost = nullptr;
}

void GComponentHost::TakeOverPress(GComponent* component, int part) {
    capture_ = component;
    capture_part_ = part;
    pressed_ = component;
    pressed_part_ = part;
}

GComponent* GComponentHost::AddDirtyComponent(GComponent* component) {
    if (component && !component->queued_) {
        component->queued_ = true;
        repaint_.push_back(component);
    }
    return component;
}

void GComponentHost::RemoveDirtyComponent(GComponent* component) {
    if (!component || !component->queued_) return;
    component->queued_ = false;
    auto it = std::find(repaint_.begin(), repaint_.end(), component);
    if (it == repaint_.end()) return;
    // The paint loop walks the list by index; it skips the hole.
    if (painting_) {
        *it = nullptr;
    } else {
        repaint_.erase(it);
    }
}

void GComponentHost::ClearRepaintList() {
    for (GComponent* component : repaint_) {
        if (component) component->queued_ = false;
    }
    repaint_.clear();
}

void GComponentHost::PaintDirtyComponents() {
    if (painting_) return;
    // Declared before the list work, so it ends after the erasures below: components deleted while
    // painting outlive the whole pass.
    GEventScope scope(this);
    painting_ = true;
    // Fixes the pass length. With 3 listed and 2 more marked during painting, entries 0 to 2 are
    // painted and erased, and the 2 stay.
    const size_t listed = repaint_.size();
    for (size_t i = 0; i < listed; ++i) {
        GComponent* component = repaint_[i];
        if (!component) continue;
        // Cleared before Paint, so a component that marks itself again is appended for the next
        // repaint.
        component->queued_ = false;
        repaint_[i] = nullptr;
        component->Paint();
    }
    painting_ = false;
    repaint_.erase(repaint_.begin(), repaint_.begin() + static_cast<std::ptrdiff_t>(listed));
    // Drops holes left by components marked and then removed during this pass.
    repaint_.erase(std::remove(repaint_.begin(), repaint_.end(), nullptr), repaint_.end());
}

int GComponentHost::GetRepaintCount() const {
    return static_cast<int>(std::count_if(repaint_.begin(), repaint_.end(),
                                          [](GComponent* c) { return c != nullptr; }));
}

GComponent* GComponentHost::GetRepaintEntry(int index) const {
    for (GComponent* component : repaint_) {
        if (!component) continue;
        // Holes do not count: in {A, null, B}, index 1 answers B. A negative or too large index
        // gives null.
        if (index-- == 0) return component;
    }
    return nullptr;
}

void GComponentHost::ForgetComponent(GComponent* component) {
    if (!component) return;
    if (capture_ == component) {
        capture_ = nullptr;
        capture_part_ = 0;
    }
    if (focus_ == component) focus_ = nullptr;
    if (pressed_ == component) {
        pressed_ = nullptr;
        pressed_part_ = 0;
    }
    if (hover_ == component) {
        hover_ = nullptr;
        hover_part_ = 0;
    }
    if (key_receiver_ == component) key_receiver_ = nullptr;

    // Take it out of the modal chain, so the chain never holds a component that cannot end it.
    if (top_modal_ == component) {
        top_modal_ = component->saved_modal_.Get();
        component->saved_modal_ = nullptr;
        return;
    }
    // The limit ends the walk should the chain ever loop. With C over B over A, forgetting B links
    // C to A.
    int guard = 0;
    for (GComponent* m = top_modal_; m && guard < 10000; m = m->saved_modal_, ++guard) {
        if (m->saved_modal_ == component) {
            m->saved_modal_ = component->saved_modal_.Get();
            component->saved_modal_ = nullptr;
            return;
        }
    }
}

void GComponentHost::EndEvent() {
    if (event_depth_ > 0) --event_depth_;
    if (event_depth_ == 0) FlushDeletions();
}

void GComponentHost::DeleteComponent(GComponent* component) {
    if (!component || component->pending_delete_) return;
    GComponent* parent = component->parent_;
    if (parent && parent->Lists(component)) {
        GComponent::RemoveChild(component, parent, true);  // comes back here as a root
        return;
    }
    // Also reached when the parent no longer lists the component, so the stale link is dropped.
    component->parent_ = nullptr;
    ForgetComponent(component);
    if (IsInEvent()) {
        component->pending_delete_ = true;
        pending_delete_.push_back(component);
    } else {
        delete component;
    }
}

void GComponentHost::CancelDeletion(GComponent* component) {
    // Without this the flush would delete the component a second time.
    auto it = std::find(pending_delete_.begin(), pending_delete_.end(), component);
    if (it != pending_delete_.end()) pending_delete_.erase(it);
    component->pending_delete_ = false;
}

void GComponentHost::FlushDeletions() {
    while (!pending_delete_.empty()) {
        GComponent* component = pending_delete_.back();
        // Taken off before the delete, because a destructor may add or cancel entries; the loop
        // rereads the vector each time, newest first.
        pending_delete_.pop_back();
        component->pending_delete_ = false;
        delete component;
    }
}
