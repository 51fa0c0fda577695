/*
 * Holds the current sound manager as a borrowed pointer, with a silent one built on first use
 * standing in while it is null.
 */
#include "data/sound_samples.h"

namespace {

SoundManager& SilentManager() {
    static SoundManager silent;
    return silent;
}

SoundManager* current = nullptr;

}  // namespace

SoundManager& GetSoundManager() {
    return current ? *current : SilentManager();
}

void SetSoundManager(SoundManager* manager) {
    current = manager;
}

int LoadSampleIfSoundOn(SoundManager& manager, std::string_view file_name) {
    return manager.IsSoundOn() ? manager.LoadSample(file_name) : -1;
}
