/*
 * Drives the platform's main loop on a manual clock, so tick times are exact and no real time
 * passes. A started timer sets a tick event, and the loop handles queued SDL events before it lets
 * the game tick. FakeGame's on_tick hook records times, injects events or stalls, and ends the
 * loop after a chosen count. Separate tests cover loop handlers, the tick event's merging of
 * repeated sets, and one real SDL timer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/loop_handler.h"
#include "engine/platform/platform_windows.h"
#include "fake_game.h"
#include "platform_test_util.h"
#include "sdl_test_env.h"

namespace {

class MainLoopTest : public WindowTest {
protected:
    TempFolder temp;
    GManualTickClock clock{5000};
    FakeGame game;
    GPlatformWindows platform{&game, "Karvonia", temp.folder().c_str(), &clock};
    std::vector<uint32_t> tick_times;

    void SetUp() override {
        WindowTest::SetUp();
        // Passes the game's quit request on to the platform; without it, closing the window would
        // be recorded but the loop would run on.
        game.on_quit = [this] { platform.QuitLoop(); };
    }
    // Records the time of each tick and quits after count ticks.
    void QuitAfterTicks(size_t count, std::function<void(size_t)> extra = {}) {
        // Times are stored relative to the clock's start at 5000. The extra step gets the tick's
        // number, counted from 1, and runs before the quit check.
        game.on_tick = [this, count, extra] {
            tick_times.push_back(clock.GetTime() - 5000);
            if (extra) extra(tick_times.size());
            if (tick_times.size() == count) platform.QuitLoop();
        };
    }
    // Goes through SDL's real queue, so the loop itself has to fetch the event.
    static void PushKey(SDL_Scancode scancode) {
        SDL_Event event = Key(SDL_KEYDOWN, scancode);
        SDL_PushEvent(&event);
    }
};

TEST_F(MainLoopTest, EventsGoFirstAndAStallOfSeveralPeriodsGivesOneTick) {
    TIMER_DATA timer;
    timer.period = kGameTickPeriod;
    ASSERT_EQ(platform.StartTimer(timer), 0);
    ASSERT_NE(timer.id, 0);
    PushKey(SDL_SCANCODE_A);
    PushKey(SDL_SCANCODE_B);
    QuitAfterTicks(3, [this](size_t tick) {
        if (tick == 1) {
            PushKey(SDL_SCANCODE_C);
            // The first tick comes at 17; five periods of 17 add 85, so the next comes at 102 and
            // the one after at 119.
            clock.Advance(5 * kGameTickPeriod);  // the tick takes five periods
        }
    });
    platform.RunLoop();
    // First tick one period in; the five periods of the stall merge into one tick, which still
    // waits for the event that came in meanwhile; then the period again.
    EXPECT_EQ(tick_times, (std::vector<uint32_t>{17, 102, 119}));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"key down 30 0", "key down 48 0", "tick", "key down 46 0", "tick",
                                                    "tick"}));
    platform.StopTimer(timer);
    EXPECT_EQ(timer.id, 0);
    EXPECT_EQ(clock.GetRunningTimerCount(), 0);
}

// A failed start returns nonzero and leaves the id 0, yet the loop still ticks every 15 using the
// period it was asked for.
TEST_F(MainLoopTest, ATimerThatNeverStartsStillPacesTheLoop) {
    clock.SetStartFails(true);
    TIMER_DATA timer;
    timer.period = kStartupTickPeriod;
    EXPECT_NE(platform.StartTimer(timer), 0);
    EXPECT_EQ(timer.id, 0);
    QuitAfterTicks(3);
    platform.RunLoop();
    EXPECT_EQ(tick_times, (std::vector<uint32_t>{15, 30, 45}));
}

TEST_F(MainLoopTest, RestartingTheTimerReplacesTheOldOne) {
    TIMER_DATA timer;
    timer.period = kStartupTickPeriod;
    ASSERT_EQ(platform.StartTimer(timer), 0);
    const int first = timer.id;
    platform.StopTimer(timer);
    EXPECT_EQ(timer.id, 0);
    timer.period = kGameTickPeriod;
    ASSERT_EQ(platform.StartTimer(timer), 0);
    EXPECT_NE(timer.id, first);
    EXPECT_EQ(clock.GetRunningTimerCount(), 1);
    QuitAfterTicks(2);
    platform.RunLoop();
    // A surviving first timer would have caused a tick at 15.
    EXPECT_EQ(tick_times, (std::vector<uint32_t>{17, 34}));
    platform.StopTimer(timer);
}

TEST_F(MainLoopTest, ClosingTheWindowEndsTheLoopWithoutAnotherTick) {
    TIMER_DATA timer;
    timer.period = kGameTickPeriod;
    ASSERT_EQ(platform.StartTimer(timer), 0);
    // The count of 100 is out of reach on purpose: the close event queued during tick 2 must end
    // the loop before tick 3.
    QuitAfterTicks(100, [](size_t tick) {
        if (tick == 2) {
            SDL_Event close = Window(SDL_WINDOWEVENT_CLOSE);
            SDL_PushEvent(&close);
        }
    });
    platform.RunLoop();
    EXPECT_EQ(tick_times.size(), 2u);
    EXPECT_EQ(game.calls.back(), "quit");
    EXPECT_FALSE(platform.IsRunning());
    platform.StopTimer(timer);
}

TEST_F(MainLoopTest, LoopHandlersRunOnEveryPass) {
    struct Counter : GLoopHandler {
        int passes = 0;
        void OnLoopPass() override { ++passes; }
    } counter;
    AddLoopHandler(&counter);
    TIMER_DATA timer;
    timer.period = kGameTickPeriod;
    ASSERT_EQ(platform.StartTimer(timer), 0);
    QuitAfterTicks(3);
    platform.RunLoop();
    // The counter was registered by address, so it is removed before it goes out of scope.
    RemoveLoopHandler(&counter);
    EXPECT_EQ(counter.passes, 3);
    platform.StopTimer(timer);
}

TEST_F(MainLoopTest, PlatformTimeAndSleepFollowTheClock) {
    EXPECT_EQ(platform.GetTime(), 5000u);
    platform.Sleep(40);
    EXPECT_EQ(platform.GetTime(), 5040u);
    EXPECT_TRUE(platform.IsActive());  // headless: the window counts as active
    EXPECT_FALSE(platform.IsMinimised());
}

// Removing the first handler during a round must not make that round skip the next one: counter
// runs in both rounds before its own removal.
TEST(LoopHandlers, AHandlerMayRemoveItselfWhileItRuns) {
    struct Once : GLoopHandler {
        int passes = 0;
        void OnLoopPass() override {
            ++passes;
            RemoveLoopHandler(this);
        }
    } once;
    struct Counter : GLoopHandler {
        int passes = 0;
        void OnLoopPass() override { ++passes; }
    } counter;
    AddLoopHandler(&once);
    AddLoopHandler(&counter);
    RunLoopHandlers();
    RunLoopHandlers();
    RemoveLoopHandler(&counter);
    RunLoopHandlers();
    EXPECT_EQ(once.passes, 1);
    EXPECT_EQ(counter.passes, 2);
}

TEST(TickEvents, SetsBetweenTwoWaitsCountOnce) {
    GTickEvent event;
    event.Set();
    event.Set();
    EXPECT_TRUE(event.TryTake());
    EXPECT_FALSE(event.TryTake());
    // A timeout of 0 only polls, so this returns at once.
    EXPECT_FALSE(event.WaitFor(0));
}

TEST(TickEvents, ManualClockFiresTimersInTimeOrder) {
    GManualTickClock clock(0xFFFFFFF8u);  // the time wraps like GetTickCount
    GTickEvent event;
    const int id = clock.StartPeriodic(10, event);
    ASSERT_NE(id, 0);
    // The timer is due 10 after the start. Waiting 5 reaches 0xFFFFFFFD without a tick, and the
    // next wait ends at the due time 2, past the wrap, not after its full 100.
    EXPECT_FALSE(clock.WaitFor(event, 5));
    EXPECT_EQ(clock.GetTime(), 0xFFFFFFFDu);
    EXPECT_TRUE(clock.WaitFor(event, 100));
    EXPECT_EQ(clock.GetTime(), 2u);
    // The time goes from 2 to 27, passing the due times 12 and 22.
    clock.Advance(25);  // two more periods: the event is set once
    EXPECT_TRUE(clock.WaitFor(event, 0));
    EXPECT_FALSE(clock.WaitFor(event, 0));
    clock.StopPeriodic(id);
    EXPECT_FALSE(clock.WaitFor(event, 50));
    // With the timer stopped the wait runs its full length: 27 + 50 = 77.
    EXPECT_EQ(clock.GetTime(), 77u);
}

TEST(TickEvents, SdlTimerWakesTheWaitingLoop) {
    GTickClock& clock = SdlTickClock();
    // The process-wide event: a late callback after the stop never finds a dead one.
    GTickEvent& event = TickEvent();
    // The event is shared by the whole process, so a set left by earlier code could satisfy the
    // wait without the timer.
    event.Reset();
    const int id = clock.StartPeriodic(5, event);
    ASSERT_NE(id, 0) << SDL_GetError();
    EXPECT_TRUE(clock.WaitFor(event, 5000));
    clock.StopPeriodic(id);
    const uint32_t a = clock.GetTime();
    clock.Sleep(2);
    // Unsigned subtraction gives the right difference even if the clock wraps between the two
    // readings.
    EXPECT_GE(clock.GetTime() - a, 2u);
}

}  // namespace
