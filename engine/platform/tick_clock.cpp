/*
 * Provides the tick event and the SDL clock that feeds it. SDL calls SetTickEvent once per period,
 * which sets the event; WaitFor wakes, reads the flag and clears it under the same mutex, so a
 * tick is handed out once.
 */
#include "engine/platform/tick_clock.h"

#include <SDL2/SDL_timer.h>
#include <chrono>
#include <thread>
#include <time.h>

void GTickEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    // Notifying after the lock is released spares the woken thread a wait for the mutex.
    signalled_.notify_one();
}

void GTickEvent::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool GTickEvent::TryTake() {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool was_set = set_;
    set_ = false;
    return was_set;
}

bool GTickEvent::WaitFor(uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate returns at once for a tick set before the wait, and ignores spurious wake-ups.
    signalled_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return set_; });
    const bool was_set = set_;
    set_ = false;
    return was_set;
}

GTickEvent& TickEvent() {
    static GTickEvent* event = new GTickEvent;
    return *event;
}

namespace {

Uint32 SetTickEvent(Uint32 interval, void* event) {
    static_cast<GTickEvent*>(event)->Set();
    // SDL repeats the timer with the interval returned; 0 would end it.
    return interval;
}

}  // namespace

uint32_t GSdlTickClock::GetTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

int GSdlTickClock::StartPeriodic(uint32_t period_ms, GTickEvent& event) {
    if (period_ms == 0) return 0;
    return SDL_AddTimer(period_ms, SetTickEvent, &event);
}

void GSdlTickClock::StopPeriodic(int id) {
    if (id != 0) SDL_RemoveTimer(id);
}

bool GSdlTickClock::WaitFor(GTickEvent& event, uint32_t timeout_ms) { return event.WaitFor(timeout_ms); }

void GSdlTickClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

GTickClock& SdlTickClock() {
    static GSdlTickClock clock;
    return clock;
}
