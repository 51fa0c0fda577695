// The game object's input routing: key table, buttons and modifiers, mouse position, and which
// component gets each event in which hit part (capture, top modal, focus, hover, pressed).
#include <cmath>

#include "engine/game/game.h"
#include "engine/game/scene.h"
#include "engine/gui/component.h"

namespace {

using MouseSlot = void (GComponent::*)(int, int, int);
using LeaveSlot = void (GComponent::*)(int);

// These values index kButtonSlots, so their order must match the order of events in
// KL_BUTTON_EVENTS.
enum ButtonEvent { kDown, kUp, kClick, kDoubleClick };

// Turns each entry of an event list into a pointer to the matching GComponent handler, so the
// lists alone decide the order of the tables.
#define KL_SLOT(event, name) &GComponent::Handle##event,
// (button x 4 + event) x 3 + hit part, in the order of the list.
constexpr MouseSlot kButtonSlots[3 * 4 * 3] = {KL_BUTTON_EVENTS(KL_SLOT)};
// [hit part]
constexpr MouseSlot kMoveSlots[3] = {KL_MOVE_EVENTS(KL_SLOT)};
constexpr MouseSlot kEnterSlots[3] = {KL_ENTER_EVENTS(KL_SLOT)};
constexpr LeaveSlot kLeaveSlots[3] = {KL_LEAVE_EVENTS(KL_SLOT)};
#undef KL_SLOT

// Clamps a hit part to the three columns of the tables: -1 becomes 0 and 5 becomes 2.
int Part(int part) { return part < 0 ? 0 : part > 2 ? 2 : part; }

void CallButton(GComponent* c, int button, ButtonEvent event, int part, int bits, int x, int y) {
    const int b = button < 0 ? 0 : button > 2 ? 2 : button;
    // Button 1, kClick and part 2 give (1 * 4 + 2) * 3 + 2 = 20; the largest index is (2 * 4 + 3)
    // * 3 + 2 = 35, the last of 36 entries.
    const MouseSlot slot = kButtonSlots[(b * 4 + event) * 3 + Part(part)];
    (c->*slot)(bits, x, y);
}

void CallMove(GComponent* c, int part, int bits, int x, int y) {
    const MouseSlot slot = kMoveSlots[Part(part)];
    (c->*slot)(bits, x, y);
}

void CallEnter(GComponent* c, int part, int bits, int x, int y) {
    const MouseSlot slot = kEnterSlots[Part(part)];
    (c->*slot)(bits, x, y);
}

void CallLeave(GComponent* c, int part, int bits) {
    const LeaveSlot slot = kLeaveSlots[Part(part)];
    (c->*slot)(bits);
}

bool IsModifier(int key) {
    return key == GGame::kKeyCtrl || key == GGame::kKeyRightCtrl || key == GGame::kKeyShift ||
           key == GGame::kKeyRightShift || key == GGame::kKeyAlt || key == GGame::kKeyRightAlt;
}

// Call it only for keys that pass IsModifier, since whatever is not Ctrl or Shift answers as Alt.
// The left and right keys share one bit.
int ModifierBit(int key) {
    if (key == GGame::kKeyCtrl || key == GGame::kKeyRightCtrl) return GGame::kBitCtrl;
    if (key == GGame::kKeyShift || key == GGame::kKeyRightShift) return GGame::kBitShift;
    return GGame::kBitAlt;
}

// Relies on the three button keys having consecutive numbers, as callers subtract kKeyLeftButton
// to get the button index.
bool IsButtonKey(int key) { return key >= GGame::kKeyLeftButton && key <= GGame::kKeyMiddleButton; }

// Times of the platform clock may wrap around.
bool IsPast(uint32_t now, uint32_t time) { return static_cast<int32_t>(now - time) > 0; }

}  // namespace

void GGame::OnKeyPressed(int key, int repeat) { PressKey(key, repeat, false); }

void GGame::PressKey(int key, int repeat, bool is_repeat) {
    // Keys without a number (-1) and anything beyond the table never index it.
    if (key < 0 || key >= kKeyCount) return;
    if (key_table_[key]) return;  // the keyboard's own auto-repeat
    GEventScope scope(this);
    key_table_[key] = 1;
    if (IsModifier(key)) {
        // Modifiers only change the bits: they reach no component, are not counted in keys_down_
        // and start no repeat.
        buttons_ |= ModifierBit(key);
        return;
    }
    if (key == kKeyPrintScreen) {
        key_table_[key] = 0;  // every press counts; the release is ignored
        TakeScreenshot();
        return;
    }
    if (IsButtonKey(key)) {
        // While one button bit is set, the press of another button reaches no component.
        if ((buttons_ & kButtonBits) == 0) {
            const int button = key - kKeyLeftButton;
            // The key after kKeyLeftButton gives button 1 and bit 0x2, which is kBitRight.
            buttons_ |= 1 << button;
            PressButton(button, buttons_ & kModifierBits);
        }
        return;
    }
    if (key == kKeyTab && (buttons_ & kBitAlt)) {
        if (platform_) platform_->Minimise();
        return;
    }
    // A repeat is not another key down: counting it would keep the key-up receiver forever.
    if (!is_repeat) {
        ++keys_down_;
        last_key_ = key;
    }
    // The handlers run before the repeat is armed, so the delay starts once they are done. During
    // a repeat StartKeyRepeat changes nothing, because repeat_key_ is still set.
    OnKeyDown(key, repeat, buttons_);
    StartKeyRepeat(key);
}

void GGame::OnKeyReleased(int key) {
    if (key < 0 || key >= kKeyCount) return;
    // A release without a recorded press is dropped, such as that of a key held while ResetInput
    // cleared the table.
    if (!key_table_[key]) return;
    GEventScope scope(this);
    key_table_[key] = 0;
    if (IsModifier(key)) {
        buttons_ &= ~ModifierBit(key);
        return;
    }
    if (IsButtonKey(key)) {
        const int button = key - kKeyLeftButton;
        buttons_ &= ~(1 << button);
        ResetKeyRepeat();
        ReleaseButton(button, buttons_ & kModifierBits);
        return;
    }
    // The count goes down before OnKeyUp, which tests it to decide whether the receiver can be let
    // go.
    if (keys_down_ > 0) --keys_down_;
    // Releasing a key that is not a modifier ends the repeat, even when another key was the one
    // repeating.
    ResetKeyRepeat();
    OnKeyUp(key, 0, buttons_);
}

bool GGame::IsKeyDown(int key) const {
    if (key < 0 || key >= kKeyCount) return false;
    // Modifiers and buttons answer from buttons_, not from the table, so asking for the right Ctrl
    // is true while the left one is held.
    if (IsModifier(key)) return (buttons_ & ModifierBit(key)) != 0;
    if (IsButtonKey(key)) return (buttons_ & (1 << (key - kKeyLeftButton))) != 0;
    return key_table_[key] != 0;
}

void GGame::SetMousePosition(int x, int y) {
    if (x == mouse_x_ && y == mouse_y_) return;
    mouse_fx_ = static_cast<float>(x);
    mouse_fy_ = static_cast<float>(y);
    MoveMouseTo(mouse_fx_, mouse_fy_);
}

void GGame::OnRawMouseMove(int dx, int dy) {
    MoveMouseTo(mouse_fx_ + static_cast<float>(dx) * mouse_speed_,
                mouse_fy_ + static_cast<float>(dy) * mouse_speed_);
}

void GGame::OnMousePosition(int x, int y) {
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    if (device_) device_->ScreenToGame(x, y, fx, fy);
    MoveMouseTo(fx, fy);
}

void GGame::MoveMouseTo(float fx, float fy) {
    int x = static_cast<int>(std::trunc(fx));
    int y = static_cast<int>(std::trunc(fy));
    if (device_ && device_->GetWidth() > 0 && device_->GetHeight() > 0) {
        const int max_x = device_->GetWidth() - 1;
        const int max_y = device_->GetHeight() - 1;
        if (x < 0 || x > max_x) {
            x = x < 0 ? 0 : max_x;
            // The float position is pulled back along with the pixel. On a 640-pixel picture a
            // move to 700 is stored as 639, so the first move back shows at once instead of using
            // up the 61 pixels beyond the edge.
            fx = static_cast<float>(x);
        }
        if (y < 0 || y > max_y) {
            y = y < 0 ? 0 : max_y;
            fy = static_cast<float>(y);
        }
    }
    // Stored even when the pixel stays the same, or slow movement would never add up to a step.
    mouse_fx_ = fx;
    mouse_fy_ = fy;
    if (x == mouse_x_ && y == mouse_y_) return;
    mouse_x_ = x;
    mouse_y_ = y;
    OnMouseMove(buttons_);
}

GComponent* GGame::FindComponentAtMouse(int& x, int& y, int& part) {
    x = mouse_x_;
    y = mouse_y_;
    if (GComponent* capture = capture_) {
        // While captured, the part is the one recorded at the press and is not tested again, so a
        // drag stays with the part it began on.
        part = capture_part_;
        return capture->ScreenToClient(x, y);
    }
    if (GComponent* modal = top_modal_) {
        part = HIT_FRAME;
        GComponent* target = modal->FindModalTarget(x, y);
        if (!target) target = modal;
        int sx = 0;
        int sy = 0;
        target->GetScreenPosition(sx, sy);
        const int lx = x - sx;
        const int ly = y - sy;
        // FindComponentAt takes a position in the parent's coordinates, so the target's own offset
        // is added back. With the mouse at (200, 150), the target at (120, 100) on screen and at
        // (20, 10) in its parent, the local point (80, 50) becomes (100, 60).
        int hx = target->GetX() + lx;
        int hy = target->GetY() + ly;
        GComponent* hit = target->FindComponentAt(hx, hy, part);
        if (hit && hit != target) {
            x = hx;
            y = hy;
            return hit;
        }
        // Nothing deeper was hit, so the modal target takes the event itself, in its own
        // coordinates, even with the mouse outside it.
        x = lx;
        y = ly;
        return target;
    }
    GScene* scene = GetCurrentScene();
    if (!scene) return nullptr;
    return scene->FindComponentAt(x, y, part);
}

// Button indexes are 0 left, 1 right and 2 middle; 1 << index gives the matching kBit value.
void GGame::OnLeftDown(int bits) { PressButton(0, bits); }
void GGame::OnRightDown(int bits) { PressButton(1, bits); }
void GGame::OnMiddleDown(int bits) { PressButton(2, bits); }
void GGame::OnLeftUp(int bits) { ReleaseButton(0, bits); }
void GGame::OnRightUp(int bits) { ReleaseButton(1, bits); }
void GGame::OnMiddleUp(int bits) { ReleaseButton(2, bits); }
void GGame::OnLeftDoubleClick() { DoubleClickButton(0); }
void GGame::OnRightDoubleClick() { DoubleClickButton(1); }
void GGame::OnMiddleDoubleClick() { DoubleClickButton(2); }

void GGame::PressButton(int button, int bits) {
    GEventScope scope(this);
    int x = 0;
    int y = 0;
    int part = 0;
    GComponent* c = nullptr;
    // A middle press while a component is still pressed goes to that component. It is made the
    // capture for this one lookup, and the real capture is put back afterwards.
    if (button == 2 && pressed_) {
        GComponentRef saved_capture(capture_);
        const int saved_part = capture_part_;
        capture_ = pressed_.Get();
        capture_part_ = pressed_part_;
        c = FindComponentAtMouse(x, y, part);
        capture_ = saved_capture;
        capture_part_ = saved_part;
    } else {
        c = FindComponentAtMouse(x, y, part);
    }
    if (!c) {
        if (GComponent* focus = focus_) focus->HandleKillFocus();
        return;
    }
    part = Part(part);
    // From here until the release, moves and the release go to this component even when the mouse
    // leaves it.
    capture_ = c;
    capture_part_ = part;
    pressed_ = c;
    pressed_part_ = part;
    // Clearing the hover makes the first move after the release send a fresh enter event to
    // whatever is then under the mouse.
    hover_ = nullptr;
    if (c != focus_.Get()) {
        // The old component hears of the loss while it still has the focus, and the new one is
        // told after it has become the focus.
        if (GComponent* old_focus = focus_) old_focus->HandleKillFocus();
        focus_ = c;
        c->HandleSetFocus();
    }
    CallButton(c, button, kDown, part, bits, x, y);
}

void GGame::ReleaseButton(int button, int bits) {
    GEventScope scope(this);
    GComponentRef saved_capture(capture_);
    const int saved_part = capture_part_;
    GComponentRef pressed(pressed_);
    // The pressed component is made the capture for the lookup, so it gets the button-up even when
    // the mouse has left it.
    if (pressed) {
        capture_ = pressed.Get();
        capture_part_ = pressed_part_;
    }
    int x = 0;
    int y = 0;
    int part = 0;
    GComponent* c = FindComponentAtMouse(x, y, part);
    // The pressed state is cleared before the handlers run, so that they see the press as
    // finished.
    pressed_ = nullptr;
    pressed_part_ = 0;
    capture_ = saved_capture;
    capture_part_ = saved_part;
    if (!c) return;
    part = Part(part);
    // The capture ends before the up handler is called, so the handler may set a new one, and the
    // lookup for the click can find what is really under the mouse.
    capture_ = nullptr;
    capture_part_ = 0;
    CallButton(c, button, kUp, part, bits, x, y);
    // Tested again because the up handler may have removed the component.
    if (pressed) {
        int cx = 0;
        int cy = 0;
        int click_part = 0;
        GComponent* under = FindComponentAtMouse(cx, cy, click_part);
        // A click needs the same component and the same part at release: pressing a widget and
        // letting go outside it gives an up event but no click.
        if (under && under == pressed.Get() && click_part == part) {
            CallButton(under, button, kClick, part, bits, cx, cy);
        }
    }
    // Hover did not follow the mouse during the capture, so it is brought up to date here.
    OnMouseMove(bits);
}

// Unlike a press, this changes neither focus nor capture and records no pressed component.
void GGame::DoubleClickButton(int button) {
    GEventScope scope(this);
    int x = 0;
    int y = 0;
    int part = 0;
    GComponent* c = FindComponentAtMouse(x, y, part);
    if (!c) return;
    CallButton(c, button, kDoubleClick, part, buttons_ & kModifierBits, x, y);
}

void GGame::OnMouseMove(int bits) {
    GEventScope scope(this);
    int x = 0;
    int y = 0;
    int part = 0;
    GComponent* c = FindComponentAtMouse(x, y, part);
    if (!c) return;
    part = Part(part);
    // Enter and leave events are held back during a capture; the move event at the end is still
    // sent.
    if (!capture_) {
        if (c == hover_.Get()) {
            // Moving between parts of one component sends only the part events, not
            // HandleMouseLeave or HandleMouseEnter.
            if (part != hover_part_) {
                CallLeave(c, hover_part_, bits);
                hover_part_ = part;
                CallEnter(c, part, bits, x, y);
            }
        } else {
            if (GComponent* old_hover = hover_) {
                // Copied first, because the leave handler may change hover_part_.
                const int old_part = Part(hover_part_);
                old_hover->HandleMouseLeave(bits);
                CallLeave(old_hover, old_part, bits);
            }
            c->HandleMouseEnter(bits, x, y);
            hover_ = c;
            hover_part_ = part;
            CallEnter(c, part, bits, x, y);
        }
    }
    CallMove(c, part, bits, x, y);
}

// The wheel goes to the focused component, not to the one under the mouse. Either of the first two
// handlers can stop it by answering false, and the reference is tested after each because a
// handler may remove the component.
void GGame::OnWheel(int value) {
    GComponentRef focus(focus_);
    if (!focus) return;
    GEventScope scope(this);
    if (!focus->HandleWheelFirst(value) || !focus) return;
    if (!focus->HandleWheelSecond(value) || !focus) return;
    focus->HandleWheel(value);
}

// The key is offered to the focused component and then to each parent, up to and including the
// nearest dialog. Only when none of them takes it does the focused component get the plain
// HandleKeyDown.
void GGame::OnKeyDown(int key, int repeat, int bits) {
    GComponentRef focus(focus_);
    if (!focus) return;
    GEventScope scope(this);
    for (GComponent* c = focus; c; c = c->GetParent()) {
        // Set before the handlers are called, so that a component that takes the key also gets its
        // key-up.
        key_receiver_ = c;
        if (!c->HandleKeyDownFirst(key, repeat, bits) ||
            !c->HandleKeyDownSecond(key, repeat, bits)) {
            return;  // taken: the receiver stays
        }
        key_receiver_ = nullptr;
        // Stopping here keeps keys typed in a dialog from the components that contain it.
        if (c->IsDialog()) break;
    }
    if (!focus) return;
    key_receiver_ = focus.Get();
    focus->HandleKeyDown(key, repeat, bits);
}

// The key-up goes to the component that received the key-down, which need not be the focused one
// any more.
void GGame::OnKeyUp(int key, int repeat, int bits) {
    GEventScope scope(this);
    GComponentRef receiver(key_receiver_);
    if (receiver && receiver->HandleKeyUpFirst(key, repeat, bits) && receiver &&
        receiver->HandleKeyUpSecond(key, repeat, bits) && receiver) {
        receiver->HandleKeyUp(key, repeat, bits);
    }
    // With several keys held, the receiver is kept until the last of them is released.
    if (keys_down_ < 1) {
        key_receiver_ = nullptr;
        keys_down_ = 0;
    }
}

void GGame::OnChar(int character, int repeat, int bits) {
    (void)bits;
    // Control characters such as Backspace (8) and Enter (13) stop here; those keys reach
    // components through OnKeyDown.
    if (character < 32 || character > 255) return;
    // While the game repeats a character itself, the system's own repetition of the held key
    // would double it.
    if (repeat == 0 && character == repeat_char_) return;
    GEventScope scope(this);
    const int flags = buttons_;
    GComponentRef focus(focus_);
    if (focus && focus->HandleCharFirst(character, repeat, flags) && focus &&
        focus->HandleCharSecond(character, repeat, flags) && focus) {
        focus->HandleChar(character, repeat, flags);
    }
    StartCharRepeat(character);
}

void GGame::StartKeyRepeat(int key) {
    // The first repeat armed wins; a second key held down does not replace it.
    if (repeat_key_ >= 0 || repeat_char_ >= 0) return;
    if (IsModifier(key)) return;
    repeat_key_ = key;
    repeat_time_ = Now() + kRepeatDelay;
}

void GGame::StartCharRepeat(int character) {
    if (repeat_char_ >= 0) return;
    // Only a character typed with a key that is still down repeats; its release ends it.
    if (last_key_ < 0 || !key_table_[last_key_]) return;
    // The character takes over from the key repeat its own key press has just armed, with a new
    // full delay, so a held letter repeats as a character and not as a key.
    repeat_key_ = -1;
    repeat_char_ = character;
    repeat_char_key_ = last_key_;
    repeat_count_ = 0;
    repeat_time_ = Now() + kRepeatDelay;
}

void GGame::ResetKeyRepeat() {
    repeat_key_ = -1;
    repeat_char_ = -1;
    repeat_char_key_ = -1;
    repeat_time_ = 0;
    repeat_count_ = 0;
}

void GGame::TickKeyRepeat() {
    if (repeat_key_ < 0 && repeat_char_ < 0) return;
    const uint32_t now = Now();
    // The signed difference stays right when the clock wraps: now 5 against a due time of
    // 0xFFFFFFFB is 10 ms past.
    if (!IsPast(now, repeat_time_)) return;
    GEventScope scope(this);
    ++repeat_count_;
    // Counted from now and not from the due time, so a late tick is not followed by a burst of
    // repeats. A key armed at 1000 is due after 1350; a tick at 1360 sets the next for after 1435.
    repeat_time_ = now + kRepeatPeriod;
    if (repeat_key_ >= 0) {
        const int key = repeat_key_;
        if (!key_table_[key]) {
            ResetKeyRepeat();
            return;
        }
        const int saved_buttons = buttons_;
        // PressKey drops a key recorded as down, so the entry is cleared for the length of the
        // call.
        key_table_[key] = 0;
        PressKey(key, repeat_count_, true);
        // A handler that reset the input (a scene switch) must not get the key back down.
        // The button bits stay clear, so that a repeated mouse button (the scroller's held
        // arrow) is pressed again by the next repeat instead of being taken for held.
        if (repeat_key_ == key) {
            buttons_ = saved_buttons & ~kButtonBits;
            key_table_[key] = 1;
        }
        return;
    }
    // The character stops with the key that typed it, whichever other keys are still held.
    if (repeat_char_key_ < 0 || !key_table_[repeat_char_key_]) {
        ResetKeyRepeat();
        return;
    }
    // The count is at least 1 here, so OnChar does not mistake this for the system's own
    // repetition, which it drops when repeat is 0.
    OnChar(repeat_char_, repeat_count_, buttons_);
}

void GGame::ResetInput() {
    GEventScope scope(this);
    // Called while focus_ is still set, so the component can react before the state is cleared.
    if (GComponent* focus = focus_) focus->HandleKillFocus();
    hover_ = nullptr;
    hover_part_ = 0;
    focus_ = nullptr;
    capture_ = nullptr;
    capture_part_ = 0;
    buttons_ = 0;
    ClearRepaintList();
    // A key still physically held is forgotten as well, and OnKeyReleased will ignore its release.
    for (uint8_t& entry : key_table_) entry = 0;
    // No key is down any more, so no key-up can come to balance a count.
    keys_down_ = 0;
    last_key_ = -1;
    ResetKeyRepeat();
}
