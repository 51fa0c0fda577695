#pragma once
// What the main loop and the main window's event handling call on the game object. The game
// object (GGame) implements it; the platform cannot see the game layer.
#include <cstdint>

class GPlatformClient {
public:
    // Key numbers 0..237 are DirectInput key codes; 238, 239, 240 the left, right and middle
    // mouse buttons. The buttons-and-modifiers word: bit 0 left, 1 right, 2 middle, 3 Alt,
    // 4 Ctrl, 5 Shift.
    static constexpr int kKeyTableSize = 241;
    static constexpr int kKeyLeftButton = 238;
    static constexpr int kKeyRightButton = 239;
    static constexpr int kKeyMiddleButton = 240;
    static constexpr int kModifierBits = 0x38;
    static constexpr int kButtonBits = 0x07;

    // One tick of the game: once per timer period, after the window events.
    virtual void Tick() = 0;
    // The window was closed: ends the main loop (forwards to GPlatform::QuitLoop).
    virtual void QuitLoop() = 0;
    // Activation changed; active 0 or 1, minimised non-zero when the window is iconic.
    virtual void OnActivate(int active, int minimised) = 0;

    // Button handlers: down and up take the modifier bits, double clicks nothing.
    virtual void OnLeftDown(int bits) = 0;
    virtual void OnLeftUp(int bits) = 0;
    virtual void OnLeftDoubleClick() = 0;
    virtual void OnRightDown(int bits) = 0;
    virtual void OnRightUp(int bits) = 0;
    virtual void OnRightDoubleClick() = 0;
    virtual void OnMiddleDown(int bits) = 0;
    virtual void OnMiddleUp(int bits) = 0;
    virtual void OnMiddleDoubleClick() = 0;
    // 120 for a notch away from the user, 65416 (-120 as an unsigned 16-bit number) toward.
    virtual void OnWheel(int value) = 0;
    // A CP1251 character; the window passes repeat 0 and bits 0.
    virtual void OnChar(int character, int repeat, int bits) = 0;

    // Relative mouse motion in window pixels.
    virtual void OnRawMouseMove(int dx, int dy) = 0;
    // The pointer's position in the window, in window pixels.
    virtual void OnMousePosition(int x, int y) = 0;
    virtual void OnKeyPressed(int key, int repeat) = 0;
    virtual void OnKeyReleased(int key) = 0;
    virtual void ResetKeyRepeat() = 0;

    // The button messages read and write the key table (kKeyTableSize entries, 1 while down)
    // and the buttons-and-modifiers word directly.
    virtual uint8_t* GetKeyTable() = 0;
    virtual int GetButtons() = 0;
    virtual void SetButtons(int bits) = 0;

protected:
    ~GPlatformClient() = default;
};
