#pragma once
// Scripted input for a headless game: mouse motion, buttons, keys, characters and ticks go in
// through the game object's platform interface exactly as the main window hands them over (the
// buttons through the key table and the buttons word, as the window's button messages do), and
// the presented frame can be read back pixel by pixel or dumped as a picture.
#include <cstdint>
#include <string>

#include "tests/harness/test_game.h"

class GUiDriver {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int kMiddle = 2;

    explicit GUiDriver(GTestGame& game) : game_(game) {}

    // Relative motion to the position (at mouse speed 1).
    void MoveTo(int x, int y);
    void MoveBy(int dx, int dy);
    void Press(int button = kLeft);
    void Release(int button = kLeft);
    void Click(int x, int y, int button = kLeft);
    // Down, up and the double click, as the window reports a double click.
    void DoubleClick(int x, int y, int button = kLeft);
    void KeyDown(int key) { game_.OnKeyPressed(key, 0); }
    void KeyUp(int key) { game_.OnKeyReleased(key); }
    void Key(int key) {
        KeyDown(key);
        KeyUp(key);
    }
    // CP1251 characters, each as the window passes a character (repeat 0, bits 0).
    void Type(const char* text);
    void Wheel(int value) { game_.OnWheel(value); }
    // Advances the clock by ms, then one tick of the game.
    void Tick(uint32_t ms = 17);
    // Advances the clock to the time (never back), then one tick.
    void TickAt(uint32_t time);
    // The window's activation message.
    void Activate(bool active, bool minimised = false);

    // The last presented frame: its 1:5:5:5 pixel and its colour 0xRRGGBB (0 outside).
    uint16_t Pixel(int x, int y) const;
    int Colour(int x, int y) const;
    int GetFrameCount() const;
    // The last presented frame as a TGA file; false when there is none or it cannot be
    // written.
    bool DumpPicture(const std::string& path) const;

    GTestGame& Game() { return game_; }

private:
    GTestGame& game_;
};
