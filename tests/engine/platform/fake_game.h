/*
 * Stands in for the game in tests: ticks, quits, activation and input calls each add one line of
 * text to a shared list, so a test can compare a whole sequence, order included. The key table and
 * the button bits are plain storage that the platform reaches through the getters and setter, and
 * those accesses are not logged. Two optional callbacks let a test act in the middle of a tick or
 * a quit.
 */
#pragma once
// A game object that records what the platform calls on it.
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/platform_client.h"

class FakeGame : public GPlatformClient {
public:
    std::vector<std::string> calls;
    // GetKeyTable hands out this array itself, so a write through that pointer shows up here.
    uint8_t keys[kKeyTableSize] = {};
    int buttons = 0;
    int quit_requests = 0;
    std::function<void()> on_tick;
    std::function<void()> on_quit;

    void Tick() override {
        calls.push_back("tick");
        // The call is logged first, so the callback already finds its own "tick" in the list.
        // Calling an empty std::function would throw, hence the test.
        if (on_tick) on_tick();
    }
    void QuitLoop() override {
        calls.push_back("quit");
        ++quit_requests;
        if (on_quit) on_quit();
    }
    void OnActivate(int active, int minimised) override {
        // OnActivate(1, 0) is logged as "activate 1 0".
        calls.push_back("activate " + std::to_string(active) + " " + std::to_string(minimised));
    }
    void OnLeftDown(int bits) override { calls.push_back("left down " + std::to_string(bits)); }
    void OnLeftUp(int bits) override { calls.push_back("left up " + std::to_string(bits)); }
    void OnLeftDoubleClick() override { calls.push_back("left double"); }
    void OnRightDown(int bits) override { calls.push_back("right down " + std::to_string(bits)); }
    void OnRightUp(int bits) override { calls.push_back("right up " + std::to_string(bits)); }
    void OnRightDoubleClick() override { calls.push_back("right double"); }
    void OnMiddleDown(int bits) override { calls.push_back("middle down " + std::to_string(bits)); }
    void OnMiddleUp(int bits) override { calls.push_back("middle up " + std::to_string(bits)); }
    void OnMiddleDoubleClick() override { calls.push_back("middle double"); }
    void OnWheel(int value) override { calls.push_back("wheel " + std::to_string(value)); }
    void OnChar(int character, int repeat, int bits) override {
        calls.push_back("char " + std::to_string(character) + " " + std::to_string(repeat) + " " +
                        std::to_string(bits));
    }
    void OnRawMouseMove(int dx, int dy) override {
        calls.push_back("move " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void OnMousePosition(int x, int y) override {
        calls.push_back("point " + std::to_string(x) + " " + std::to_string(y));
    }
    void OnKeyPressed(int key, int repeat) override {
        calls.push_back("key down " + std::to_string(key) + " " + std::to_string(repeat));
    }
    void OnKeyReleased(int key) override { calls.push_back("key up " + std::to_string(key)); }
    void ResetKeyRepeat() override { calls.push_back("reset repeat"); }
    uint8_t* GetKeyTable() override { return keys; }
    int GetButtons() override { return buttons; }
    // Replaces all the bits instead of adding to them.
    void SetButtons(int bits) override { buttons = bits; }
};
