#pragma once
// The clock and the periodic timer behind the main loop. The timer only sets the tick event;
// the loop waits on that event. Tests replace the SDL clock with GManualTickClock.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Periods of the tick timer: from start-up until the loading scene is entered, and from the
// moment it is left.
inline constexpr uint32_t kStartupTickPeriod = 15;
inline constexpr uint32_t kGameTickPeriod = 17;

// Auto-reset event: Set from any thread; a successful wait takes it back to not set, so any
// number of Sets between two waits count once.
class GTickEvent {
public:
    void Set();
    void Reset();
    // Takes the event when it is set, without waiting.
    bool TryTake();
    // Waits at most timeout_ms for the event; true when it was taken.
    bool WaitFor(uint32_t timeout_ms);

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};

// The process-wide tick event (made on first use, never destroyed, so that a timer callback
// that runs late never touches a freed object).
GTickEvent& TickEvent();

class GTickClock {
public:
    virtual ~GTickClock() = default;
    // Milliseconds on a monotonic clock, wrapping at 2^32 like GetTickCount.
    virtual uint32_t GetTime() = 0;
    // Sets event once every period_ms until stopped; the timer id, 0 when it cannot start.
    virtual int StartPeriodic(uint32_t period_ms, GTickEvent& event) = 0;
    virtual void StopPeriodic(int id) = 0;
    // Waits until event is set (taking it) or timeout_ms passed; true when it was set.
    virtual bool WaitFor(GTickEvent& event, uint32_t timeout_ms) = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// SDL timers (SDL_AddTimer) and CLOCK_MONOTONIC.
class GSdlTickClock : public GTickClock {
public:
    uint32_t GetTime() override;
    int StartPeriodic(uint32_t period_ms, GTickEvent& event) override;
    void StopPeriodic(int id) override;
    bool WaitFor(GTickEvent& event, uint32_t timeout_ms) override;
    void Sleep(uint32_t ms) override;
};

// The process-wide SDL clock, the platform's default.
GTickClock& SdlTickClock();

// A clock that moves only when told: Advance (or a wait or sleep, which advance the time to
// their end) fires the timers whose periods pass, on the calling thread, in time order.
class GManualTickClock : public GTickClock {
public:
    explicit GManualTickClock(uint32_t start_time = 0) : now_(start_time) {}

    uint32_t GetTime() override { return now_; }
    int StartPeriodic(uint32_t period_ms, GTickEvent& event) override;
    void StopPeriodic(int id) override;
    bool WaitFor(GTickEvent& event, uint32_t timeout_ms) override;
    void Sleep(uint32_t ms) override { Advance(ms); }

    void Advance(uint32_t ms);
    // Makes StartPeriodic fail, as a timer service that is not there.
    void SetStartFails(bool fails) { start_fails_ = fails; }
    int GetRunningTimerCount() const { return static_cast<int>(timers_.size()); }

private:
    struct Timer {
        int id;
        uint32_t period;
        uint64_t next;
        GTickEvent* event;
    };

    uint32_t now_;
    uint64_t elapsed_ = 0;  // time since construction, so deadlines never wrap
    int next_id_ = 1;
    bool start_fails_ = false;
    std::vector<Timer> timers_;
};
