/*
 * Keeps periodic timers on a simulated clock that moves only when told. Advance visits the due
 * times in order and sets each timer's event; WaitFor advances the clock itself instead of
 * blocking.
 */
#include <algorithm>

#include "engine/platform/tick_clock.h"

int GManualTickClock::StartPeriodic(uint32_t period_ms, GTickEvent& event) {
    if (start_fails_ || period_ms == 0) return 0;
    const int id = next_id_++;
    timers_.push_back({id, period_ms, elapsed_ + period_ms, &event});
    return id;
}

void GManualTickClock::StopPeriodic(int id) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                  timers_.end());
}

void GManualTickClock::Advance(uint32_t ms) {
    const uint64_t target = elapsed_ + ms;
    // The offset between the two counters; unsigned wrap-around keeps now_ right when it
    // overflows.
    const uint32_t start = now_ - static_cast<uint32_t>(elapsed_);
    for (;;) {
        Timer* due = nullptr;
        for (Timer& t : timers_)
            if (t.next <= target && (!due || t.next < due->next)) due = &t;
        if (!due) break;
        elapsed_ = due->next;
        now_ = start + static_cast<uint32_t>(elapsed_);
        // With period 10, Advance(25) from 0 sets the event at 10 and 20 and leaves next at 30.
        due->next += due->period;
        due->event->Set();
    }
    elapsed_ = target;
    now_ = start + static_cast<uint32_t>(elapsed_);
}

bool GManualTickClock::WaitFor(GTickEvent& event, uint32_t timeout_ms) {
    if (event.TryTake()) return true;
    const uint64_t deadline = elapsed_ + timeout_ms;
    while (elapsed_ < deadline) {
        uint64_t step_end = deadline;
        // Going only to the earliest due time keeps the clock from running past a tick that ends
        // the wait.
        for (const Timer& t : timers_) step_end = std::min(step_end, t.next);
        Advance(static_cast<uint32_t>(step_end - elapsed_));
        if (event.TryTake()) return true;
    }
    return false;
}
