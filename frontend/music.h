#pragma once
// The music: one of four tracks plays looped on a channel of its own, beside the sound
// manager's. The music and the effects ("digital") volumes are chosen in six steps, 0 to 5,
// which the sound manager's step table turns into volumes.
#include <cstdint>

constexpr int kMusicTrackCount = 4;

struct MUSIC_STATE {
    int32_t channel = -1;
    int32_t sample = -1;
    int32_t volume = -1;  // -1: no step applied yet, the library's default
    int32_t musicStep = 0;
    int32_t digitalStep = 0;
};
extern MUSIC_STATE Music;

// The first-choice and the fallback file of each track.
const char* MusicMp3Name(int track);
const char* MusicModuleName(int track);

// Replaces the playing music with the track (nothing while the sound is off).
void PlayMusic(int track);
// Records the step; with a sound manager its volume, applied to the playing music.
void SetMusicVolume(int step);
// The sound manager's master volume from the recorded digital step.
void ApplyDigitalVolume();
// The window lost (false) or regained (true) the focus: silence, or the given steps again.
void SilenceSound(bool active, int music_step, int digital_step);
// A player's profile was selected: its two steps take effect.
void ApplyProfileVolumes(int music_step, int digital_step);
