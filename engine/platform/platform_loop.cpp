/*
 * Drives the game: waiting SDL events go first, one per pass, then the loop handlers, then a wait
 * on the tick event that ends in the game's Tick. StartTimer and StopTimer control the periodic
 * source of that event and keep timer_ids_ and last_period_, from which WaitForTick takes its
 * timeout.
 */
#include <SDL2/SDL.h>
#include <algorithm>

#include "engine/platform/loop_handler.h"
#include "engine/platform/main_window.h"
#include "engine/platform/platform_client.h"
#include "engine/platform/platform_windows.h"

namespace {

// The timer services' "cannot do" error code (TIMERR_NOCANDO).
constexpr int kTimerCannotStart = 97;

}  // namespace

void GPlatformWindows::RunLoop() {
    SDL_Event event;
    while (running_) {
        // Every waiting event goes before the next tick.
        if (SDL_WasInit(SDL_INIT_EVENTS) && SDL_PollEvent(&event)) {
            MainWindowProc(event);
            continue;
        }
        RunLoopHandlers();
        // A handler may have ended the loop; without this test one more wait would follow.
        if (!running_) break;
        if (WaitForTick() && running_ && game_) game_->Tick();
    }
}

bool GPlatformWindows::WaitForTick() {
    // With a period of 17 the wait lasts at most 34 ms; a timeout gives false, so RunLoop returns
    // to the events without a tick.
    if (!timer_ids_.empty()) return clock_->WaitFor(TickEvent(), 2 * last_period_);
    clock_->WaitFor(TickEvent(), last_period_);
    return true;
}

int GPlatformWindows::StartTimer(TIMER_DATA& timer) {
    // Restarting a timer that still runs must not leave its old id firing.
    StopTimer(timer);
    if (timer.period > 0) last_period_ = timer.period;
    timer.id = timer.period > 0 ? clock_->StartPeriodic(timer.period, TickEvent()) : 0;
    if (timer.id == 0) return kTimerCannotStart;
    timer_ids_.push_back(timer.id);
    return 0;
}

void GPlatformWindows::StopTimer(TIMER_DATA& timer) {
    if (timer.id == 0) return;
    clock_->StopPeriodic(timer.id);
    timer_ids_.erase(std::remove(timer_ids_.begin(), timer_ids_.end(), timer.id), timer_ids_.end());
    timer.id = 0;
}

bool GPlatformWindows::IsActive() { return IsMainWindowActive(); }
bool GPlatformWindows::IsMinimised() { return IsMainWindowMinimised(); }
void GPlatformWindows::Minimise() { MinimiseMainWindow(); }
void GPlatformWindows::ShowMaximised() { ShowMainWindowMaximised(); }
void GPlatformWindows::RefreshWindowState() {
    // Focus and mapping arrive as events only; a window nobody reads counts as inactive.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
}
