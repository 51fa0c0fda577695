#include "data/first_run_setup.h"

#include <string>

#include "data/catalogue.h"
#include "data/player_profile.h"
#include "engine/platform/platform.h"

namespace {

// Every plain file of from into to under the same name, replacing one there; a copy that
// fails is skipped.
void CopyPlainFiles(GPlatform* platform, const char* from, const char* to) {
    for (const std::string& name : ListNamedFiles(from, "*")) {
        FILE_DATA data;
        if (!platform->ReadWholeFile(NameInFolder(from, name.c_str()).c_str(), data)) continue;
        platform->WriteWholeFile(NameInFolder(to, name.c_str()).c_str(), data);
    }
}

}  // namespace

void RunFirstRunSetup(GPlatform* platform, CEditKLDoc* document) {
    if (!platform) return;
    CopyPlainFiles(platform, platform->GetInitFolder(), platform->GetSettingsFolder());
    CreateFolderPath(platform->GetUsersFolder());
    platform->SetUserName("Player");
    if (document) {
        if (SelectProfile(document->profile, CMagicString("Player"))) document->profile.Save();
        document->WriteMenuCtl();
    }
}
