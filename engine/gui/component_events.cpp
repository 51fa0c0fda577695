// The default event handlers: each calls its hook; the First and Second ones then answer that
// the event goes on.
#include "engine/gui/component.h"

// Each list entry expands to one definition: an entry whose event is X gives HandleX, which passes
// flags, x and y unchanged to OnX. The header expands the same lists for the declarations, so a
// new entry gets its hook, declaration and default handler together.
#define KL_DEFINE_POINTER_EVENT(event, name) \
    void GComponent::Handle##event(int flags, int x, int y) { On##event(flags, x, y); }
KL_POINTER_EVENTS(KL_DEFINE_POINTER_EVENT)
#undef KL_DEFINE_POINTER_EVENT

#define KL_DEFINE_LEAVE_EVENT(event, name) \
    void GComponent::Handle##event(int flags) { On##event(flags); }
KL_POINTER_LEAVE_EVENTS(KL_DEFINE_LEAVE_EVENT)
#undef KL_DEFINE_LEAVE_EVENT

bool GComponent::HandleWheelFirst(int delta) {
    // The hook returns nothing, so it cannot stop the event; only an override of the handler can
    // answer false and take it.
    OnWheelFirst(delta);
    return true;
}

bool GComponent::HandleWheelSecond(int delta) {
    OnWheelSecond(delta);
    return true;
}

void GComponent::HandleWheel(int delta) { OnWheel(delta); }

bool GComponent::HandleKeyDownFirst(int key, int repeat, int flags) {
    OnKeyDownFirst(key, repeat, flags);
    return true;
}

bool GComponent::HandleKeyDownSecond(int key, int repeat, int flags) {
    OnKeyDownSecond(key, repeat, flags);
    return true;
}

void GComponent::HandleKeyDown(int key, int repeat, int flags) { OnKeyDown(key, repeat, flags); }

bool GComponent::HandleKeyUpFirst(int key, int repeat, int flags) {
    OnKeyUpFirst(key, repeat, flags);
    return true;
}

bool GComponent::HandleKeyUpSecond(int key, int repeat, int flags) {
    OnKeyUpSecond(key, repeat, flags);
    return true;
}

void GComponent::HandleKeyUp(int key, int repeat, int flags) { OnKeyUp(key, repeat, flags); }

bool GComponent::HandleCharFirst(int code, int repeat, int flags) {
    OnCharFirst(code, repeat, flags);
    return true;
}

bool GComponent::HandleCharSecond(int code, int repeat, int flags) {
    OnCharSecond(code, repeat, flags);
    return true;
}

void GComponent::HandleChar(int code, int repeat, int flags) { OnChar(code, repeat, flags); }

void GComponent::HandleSetFocus() { OnSetFocus(); }

void GComponent::HandleKillFocus() {
    OnKillFocus();
    // The mark comes after the hook so that it stands whatever the hook did to the dirty flag. The
    // component must still exist here; a deletion through the host inside an event scope is
    // deferred, which keeps it alive.
    MarkDirty();
}

void GComponent::HandleTick(uint32_t time) {
    OnTick(time);
    // Marks even when the hook is empty. The queued flag keeps several ticks before one paint down
    // to a single list entry.
    MarkDirty();
}

void GComponent::HandleTextChanged() { OnTextChanged(); }
