#pragma once
// The left pane's work, run by its 40 ms timer (the window layer owns the timer): the pending
// LEFT_PANE_COMMAND, the refresh of what the pane shows while its refresh flag is set, and the
// autosave of the campaign tree every three minutes.
#include <cstdint>
#include <functional>
#include <string>

// What the window layer does for the commands.
struct LEFT_PANE_HOOKS {
    // 208: asks whether the selected node may be deleted; none: it may.
    std::function<bool()> confirmDelete;
    // After a delete the campaign file is written again at once; this reports that it could
    // not be (an OS path).
    std::function<void(const std::string& os_path)> saveFailed;
};
LEFT_PANE_HOOKS& GetLeftPaneHooks();

// More than this many milliseconds after the last autosave (unsigned tick difference), the
// next tick writes the autosave, when the tree holds a node.
constexpr uint32_t kAutosavePeriod = 180000;
// The tick count of the last autosave, or of the pane's making.
extern uint32_t AutosaveTime;

// The pending command (every command sets the code back to none first; a code without a
// meaning stays pending and does nothing), then, while the left pane's refresh flag is set, the
// nodes the pane shows follow the selection.
void RefreshLeftView();
// One timer tick at the time `now` (ms): RefreshLeftView, then the autosave when it is due.
// True when an autosave was written.
bool LeftPaneTimerTick(uint32_t now);
