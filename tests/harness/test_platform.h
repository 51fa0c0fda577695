#pragma once
// The platform of headless game tests: the real one (files, folders, timers) on a manual clock
// and a program folder of the test's own, with a window state the test sets. It counts as
// active unless told otherwise; Minimise only records that it was asked.
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"

class GTestPlatform : public GPlatformWindows {
public:
    GTestPlatform(GPlatformClient* game, const char* program_name, const char* program_folder,
                  GManualTickClock* clock)
        : GPlatformWindows(game, program_name, program_folder, clock) {}

    bool IsActive() override { return active_; }
    bool IsMinimised() override { return minimised_; }
    void Minimise() override {
        ++minimise_count_;
        minimised_ = true;
    }
    void ShowMaximised() override { minimised_ = false; }

    void SetActive(bool active) { active_ = active; }
    void SetMinimised(bool minimised) { minimised_ = minimised; }
    int GetMinimiseCount() const { return minimise_count_; }

private:
    bool active_ = true;
    bool minimised_ = false;
    int minimise_count_ = 0;
};
