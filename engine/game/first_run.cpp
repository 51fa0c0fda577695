#include "engine/game/first_run.h"

#include "engine/game/game.h"

bool CheckFirstRun(GPlatform* platform) {
    if (!platform) return false;
    const char* settings = platform->GetSettingsFolder();
    const CMagicString path = CMagicString(settings ? settings : "") + CMagicString("nofirst.ctl");
    FILE_DATA marker;
    if (platform->ReadWholeFile(path.c_str(), marker)) return false;
    platform->WriteWholeFile(path.c_str(), FILE_DATA());
    if (CurrentGame) CurrentGame->OnFirstRun();
    return true;
}
