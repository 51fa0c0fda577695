/*
 * Keeps the references to a component in a doubly linked list headed by its observers_; since
 * Attach overwrites the links without unlinking, Set detaches first, and it ignores an unchanged
 * target to leave the list alone.
 */
#include "engine/gui/component_ref.h"

#include "engine/gui/component.h"

void GComponentRef::Set(GComponent* target) {
    if (target == target_) return;
    Detach();
    Attach(target);
}

void GComponentRef::Attach(GComponent* target) {
    target_ = target;
    previous_ = nullptr;
    next_ = nullptr;
    if (!target) return;
    next_ = target->observers_;
    if (next_) next_->previous_ = this;
    target->observers_ = this;
}

void GComponentRef::Detach() {
    if (!target_) return;
    if (previous_) {
        previous_->next_ = next_;
    } else {
        target_->observers_ = next_;
    }
    if (next_) next_->previous_ = previous_;
    target_ = nullptr;
    previous_ = nullptr;
    next_ = nullptr;
}
