/*
 * Plays one music track at a time and turns volume steps into volumes, with the sound library's
 * handles held in the global Music. PlayMusic frees the old channel and sample, loads the new file
 * and applies the volume last chosen, so a step may be set before or after the music starts. The
 * effects' step only changes the sound manager's master volume.
 */
#include "frontend/music.h"

#include <string>

#include "engine/audio/squall.h"
#include "engine/platform/platform.h"
#include "frontend/sound_manager.h"

MUSIC_STATE Music;

namespace {

constexpr const char* kMp3Names[kMusicTrackCount] = {"free_falling.mp3", "mormag.mp3", "ether.mp3",
                                                     "recollection.mp3"};
// Indexed by track like the list above; tracks 0 and 1 share one module, 2 and 3 the other.
constexpr const char* kModuleNames[kMusicTrackCount] = {"free_falling.xm", "free_falling.xm", "ether.xm", "ether.xm"};

bool ValidStep(int step) { return step >= 0 && step < kVolumeStepCount; }

}  // namespace

const char* MusicMp3Name(int track) { return track >= 0 && track < kMusicTrackCount ? kMp3Names[track] : nullptr; }
const char* MusicModuleName(int track) {
    return track >= 0 && track < kMusicTrackCount ? kModuleNames[track] : nullptr;
}

void PlayMusic(int track) {
    GameSoundManager* sound = GetGameSoundManager();
    if (sound == nullptr || !sound->enabled || MusicMp3Name(track) == nullptr) return;
    // The channel is stopped before the sample it plays is unloaded. Both handles go back to -1,
    // so a failed load leaves nothing stale to stop or unload next time.
    if (Music.channel != -1) SQUALL_Channel_Stop(Music.channel);
    Music.channel = -1;
    if (Music.sample != -1) SQUALL_Sample_Unload(Music.sample);
    Music.sample = -1;
    const std::string folder = CurrentPlatform != nullptr ? CurrentPlatform->GetMusicFolder() : "Music/";
    Music.sample = SQUALL_Sample_LoadFile((folder + MusicMp3Name(track)).c_str(), 1, 0);
    // The module fallback lies in the music folder too: a name relative to the process's current
    // folder would depend on where the program was started from.
    if (Music.sample < 0) Music.sample = SQUALL_Sample_LoadFile((folder + MusicModuleName(track)).c_str(), 0, 0);
    if (Music.sample < 0) {
        Music.sample = -1;
        return;  // neither file: no music, nothing said
    }
    Music.channel = SQUALL_Sample_Play3D(Music.sample, 1, 0, 1, sound->listener, nullptr);
    if (Music.channel < 0) {
        Music.channel = -1;
        return;
    }
    SQUALL_Channel_SetPriority(Music.channel, 255);
    if (Music.volume != -1) SQUALL_Channel_SetVolume(Music.channel, Music.volume);
}

void SetMusicVolume(int step) {
    // Recorded even when the step is out of range or there is no sound manager; the volume then
    // stays as it was.
    Music.musicStep = step;
    GameSoundManager* sound = GetGameSoundManager();
    if (sound == nullptr || !ValidStep(step)) return;
    Music.volume = sound->volumeSteps[step];
    if (Music.channel != -1) SQUALL_Channel_SetVolume(Music.channel, Music.volume);
}

void ApplyDigitalVolume() {
    GameSoundManager* sound = GetGameSoundManager();
    if (sound == nullptr || !sound->enabled || !ValidStep(Music.digitalStep)) return;
    sound->masterVolume = sound->volumeSteps[Music.digitalStep];
}

void ApplyProfileVolumes(int music_step, int digital_step) {
    SetMusicVolume(music_step);
    Music.digitalStep = digital_step;
    ApplyDigitalVolume();
}

void SilenceSound(bool active, int music_step, int digital_step) {
    if (active) {
        ApplyProfileVolumes(music_step, digital_step);
        return;
    }
    // Only the channel is muted and Music keeps its music step and volume, but digitalStep is
    // overwritten, so the caller has to pass the steps in again when the focus returns.
    if (Music.channel != -1) SQUALL_Channel_SetVolume(Music.channel, 0);
    Music.digitalStep = 0;
    ApplyDigitalVolume();
}
