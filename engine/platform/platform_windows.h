#pragma once
// GPlatformWindows: GPlatform on SDL2 (events, window state, timers) and POSIX (files,
// folders, processes). The name is kept from the callers' point of view: it is the platform
// the game object makes.
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/tick_clock.h"

class GPlatformWindows : public GPlatform {
public:
    // program_folder: the folder taken as the program's (tests give a temporary one); none
    // means the folder of the executable. clock: none means the SDL clock; not owned.
    GPlatformWindows(GPlatformClient* game, const char* program_name,
                     const char* program_folder = nullptr, GTickClock* clock = nullptr);
    ~GPlatformWindows() override;

    void RunLoop() override;
    void QuitLoop() override { running_ = 0; }
    int StartTimer(TIMER_DATA& timer) override;
    void StopTimer(TIMER_DATA& timer) override;
    bool IsActive() override;
    bool IsMinimised() override;
    void Minimise() override;
    void ShowMaximised() override;
    void RefreshWindowState() override;
    uint32_t GetTime() override { return clock_->GetTime(); }

    const char* GetProgramFolder() override;
    const char* GetObjectFolder() override;
    const char* GetImageFolder() override;
    const char* GetDataFolder() override;
    const char* GetAutosaveFolder() override;

    const char* FindFirst(const char* folder, const char* extension) override;
    const char* FindNext() override;
    const char* FindFirstFolder(const char* folder) override;
    const char* FindNextFolder() override;

    int RemoveFile(const char* path) override;
    bool CreateFolder(const char* path) override;
    bool RemoveFolder(const char* path) override;
    bool ReadWholeFile(const char* path, FILE_DATA& data) override;
    bool WriteWholeFile(const char* path, const FILE_DATA& data) override;
    bool SetCurrentFolder(const char* path) override;
    const char* GetCurrentFolder() override { return current_folder_.c_str(); }
    bool StartProcess(const char* command_line) override;
    void Sleep(uint32_t ms) override { clock_->Sleep(ms); }

    std::string GetOsPath(const char* name) override;

    bool IsRunning() const { return running_ != 0; }
    GTickClock& GetClock() { return *clock_; }

private:
    // Waits for the next tick; true when one is due. With no timer running the wait ends
    // after one period, so a timer that never started cannot stop the loop.
    bool WaitForTick();
    const char* NextSearchResult();

    uint8_t running_ = 1;
    GTickClock* clock_;
    std::string program_folder_override_;
    std::string current_os_folder_;  // UTF-8, absolute, no trailing separator
    std::vector<int> timer_ids_;  // timers started here and not stopped yet
    uint32_t last_period_ = kGameTickPeriod;
    std::vector<std::string> search_results_;
    size_t search_next_ = 0;
    CMagicString search_result_;
    std::vector<pid_t> children_;
};
