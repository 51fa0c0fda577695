/*
 * Runs the game's first-start hook when a marker file cannot be read, writing the marker before
 * the hook is called.
 */
#include "engine/game/first_run.h"

#include "engine/base/error_sink.h"
#include "engine/game/game.h"

bool CheckFirstRun(GPlatform* platform) {
    if (!platform) return false;
    const char* settings = platform->GetSettingsFolder();
    // The name is appended without a separator, so the folder text must already end in one.
    const CMagicString path = CMagicString(settings ? settings : "") + CMagicString("nofirst.ctl");
    FILE_DATA marker;
    if (platform->ReadWholeFile(path.c_str(), marker)) return false;
    // Without the marker the first-run work repeats on every start: say why.
    if (!platform->WriteWholeFile(path.c_str(), FILE_DATA()))
        kl::ReportErrorLine((CMagicString("Cannot write the first-run marker ") + path).c_str());
    if (CurrentGame) CurrentGame->OnFirstRun();
    return true;
}
