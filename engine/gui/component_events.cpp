// The default event handlers: each calls its hook; the First and Second ones then answer that
// the event goes on.
#include "engine/gui/component.h"

void GComponent::HandleLeftDownFrame(int flags, int x, int y) {
    OnLeftDownFrame(flags, x, y);
}

void GComponent::HandleLeftDownClient(int flags, int x, int y) {
    OnLeftDownClient(flags, x, y);
}

void GComponent::HandleLeftDown(int flags, int x, int y) {
    OnLeftDown(flags, x, y);
}

void GComponent::HandleLeftUpFrame(int flags, int x, int y) {
    OnLeftUpFrame(flags, x, y);
}

void GComponent::HandleLeftUpClient(int flags, int x, int y) {
    OnLeftUpClient(flags, x, y);
}

void GComponent::HandleLeftUp(int flags, int x, int y) {
    OnLeftUp(flags, x, y);
}

void GComponent::HandleClickFrame(int flags, int x, int y) {
    OnClickFrame(flags, x, y);
}

void GComponent::HandleClickClient(int flags, int x, int y) {
    OnClickClient(flags, x, y);
}

void GComponent::HandleClick(int flags, int x, int y) {
    OnClick(flags, x, y);
}

void GComponent::HandleDoubleClickFrame(int flags, int x, int y) {
    OnDoubleClickFrame(flags, x, y);
}

void GComponent::HandleDoubleClickClient(int flags, int x, int y) {
    OnDoubleClickClient(flags, x, y);
}

void GComponent::HandleDoubleClick(int flags, int x, int y) {
    OnDoubleClick(flags, x, y);
}

void GComponent::HandleRightDownFrame(int flags, int x, int y) {
    OnRightDownFrame(flags, x, y);
}

void GComponent::HandleRightDownClient(int flags, int x, int y) {
    OnRightDownClient(flags, x, y);
}

void GComponent::HandleRightDown(int flags, int x, int y) {
    OnRightDown(flags, x, y);
}

void GComponent::HandleRightUpFrame(int flags, int x, int y) {
    OnRightUpFrame(flags, x, y);
}

void GComponent::HandleRightUpClient(int flags, int x, int y) {
    OnRightUpClient(flags, x, y);
}

void GComponent::HandleRightUp(int flags, int x, int y) {
    OnRightUp(flags, x, y);
}

void GComponent::HandleRightClickFrame(int flags, int x, int y) {
    OnRightClickFrame(flags, x, y);
}

void GComponent::HandleRightClickClient(int flags, int x, int y) {
    OnRightClickClient(flags, x, y);
}

void GComponent::HandleRightClick(int flags, int x, int y) {
    OnRightClick(flags, x, y);
}

void GComponent::HandleRightDoubleClickFrame(int flags, int x, int y) {
    OnRightDoubleClickFrame(flags, x, y);
}

void GComponent::HandleRightDoubleClickClient(int flags, int x, int y) {
    OnRightDoubleClickClient(flags, x, y);
}

void GComponent::HandleRightDoubleClick(int flags, int x, int y) {
    OnRightDoubleClick(flags, x, y);
}

void GComponent::HandleMiddleDownFrame(int flags, int x, int y) {
    OnMiddleDownFrame(flags, x, y);
}

void GComponent::HandleMiddleDownClient(int flags, int x, int y) {
    OnMiddleDownClient(flags, x, y);
}

void GComponent::HandleMiddleDown(int flags, int x, int y) {
    OnMiddleDown(flags, x, y);
}

void GComponent::HandleMiddleUpFrame(int flags, int x, int y) {
    OnMiddleUpFrame(flags, x, y);
}

void GComponent::HandleMiddleUpClient(int flags, int x, int y) {
    OnMiddleUpClient(flags, x, y);
}

void GComponent::HandleMiddleUp(int flags, int x, int y) {
    OnMiddleUp(flags, x, y);
}

void GComponent::HandleMiddleClickFrame(int flags, int x, int y) {
    OnMiddleClickFrame(flags, x, y);
}

void GComponent::HandleMiddleClickClient(int flags, int x, int y) {
    OnMiddleClickClient(flags, x, y);
}

void GComponent::HandleMiddleClick(int flags, int x, int y) {
    OnMiddleClick(flags, x, y);
}

void GComponent::HandleMiddleDoubleClickFrame(int flags, int x, int y) {
    OnMiddleDoubleClickFrame(flags, x, y);
}

void GComponent::HandleMiddleDoubleClickClient(int flags, int x, int y) {
    OnMiddleDoubleClickClient(flags, x, y);
}

void GComponent::HandleMiddleDoubleClick(int flags, int x, int y) {
    OnMiddleDoubleClick(flags, x, y);
}

bool GComponent::HandleWheelFirst(int delta) {
    OnWheelFirst(delta);
    return true;
}

bool GComponent::HandleWheelSecond(int delta) {
    OnWheelSecond(delta);
    return true;
}

void GComponent::HandleWheel(int delta) { OnWheel(delta); }

void GComponent::HandleMouseMoveFrame(int flags, int x, int y) { OnMouseMoveFrame(flags, x, y); }

void GComponent::HandleMouseMoveClient(int flags, int x, int y) { OnMouseMoveClient(flags, x, y); }

void GComponent::HandleMouseMove(int flags, int x, int y) { OnMouseMove(flags, x, y); }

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

void GComponent::HandleMouseEnter(int flags, int x, int y) { OnMouseEnter(flags, x, y); }

void GComponent::HandleMouseEnterFrame(int flags, int x, int y) { OnMouseEnterFrame(flags, x, y); }

void GComponent::HandleMouseEnterClient(int flags, int x, int y) {
    OnMouseEnterClient(flags, x, y);
}

void GComponent::HandleMouseEnterContent(int flags, int x, int y) {
    OnMouseEnterContent(flags, x, y);
}

void GComponent::HandleMouseLeave(int flags) { OnMouseLeave(flags); }

void GComponent::HandleMouseLeaveFrame(int flags) { OnMouseLeaveFrame(flags); }

void GComponent::HandleMouseLeaveClient(int flags) { OnMouseLeaveClient(flags); }

void GComponent::HandleMouseLeaveContent(int flags) { OnMouseLeaveContent(flags); }

void GComponent::HandleSetFocus() { OnSetFocus(); }

void GComponent::HandleKillFocus() {
    OnKillFocus();
    MarkDirty();
}

void GComponent::HandleTick(uint32_t time) {
    OnTick(time);
    MarkDirty();
}

void GComponent::HandleTextChanged() { OnTextChanged(); }
