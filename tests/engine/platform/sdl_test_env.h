/*
 * Gives each test a main window on SDL's dummy driver and starts it with a flushed event queue.
 * The builders fill in and return an SDL_Event without queueing it, so a test decides how to
 * deliver it.
 */
#pragma once
// SDL with the dummy video driver and a main window, for the tests that feed events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/main_window.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this hint when its video subsystem starts, so it is set before the window is
        // made.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(CreateMainWindow(), 1) << SDL_GetError();
        FlushEvents();
    }
    void TearDown() override {
        DestroyMainWindow();
        FlushEvents();
    }
    static void FlushEvents() {
        // Pumping first moves waiting system events into the queue, so the flush drops them too.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint16 mod = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        return event;
    }
    static SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks = 1) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.clicks = clicks;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        return event;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    }
};
