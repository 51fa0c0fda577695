#pragma once
// The sound library the game's sound manager and music call: samples loaded from files and
// played on channels, with a status, a play position, a volume and a priority per channel.
// The calls keep the names their callers use; behind them sits a backend: SDL2_mixer by
// default, or one a test puts in place. Without an audio device SQUALL_Init fails and every
// other call answers "nothing".
//
// Channel ids are unique for the run: the mixer channel is in the low byte and a generation
// above it, so an id kept after its sound ended never names the sound that took its place.
#include <cstdint>

// Results: 0 or more a sample or channel id, negative a failure.
constexpr int kSquallError = -1;
// Channel states.
constexpr int kSquallChannelStopped = 0;
constexpr int kSquallChannelPlaying = 1;
constexpr int kSquallChannelPaused = 3;

int SQUALL_Init(int flags);
void SQUALL_Free();
// A sample from a file (a CP1251 name, resolved as the platform resolves names). `memory` 1
// loads the whole file (effects, MP3 music), 0 streams it (module music).
int SQUALL_Sample_LoadFile(const char* path, int memory, int flags);
void SQUALL_Sample_Unload(int sample);
void SQUALL_Sample_UnloadAll();
// Plays the sample at a place; volume 0-100; the channel id or negative.
int SQUALL_Sample_Play3DEx(int sample, int loop, int group, int start, const float* position,
                           const float* velocity, int priority, int volume, int frequency, float min_distance,
                           float max_distance);
// Plays at the library's default volume and priority (music).
int SQUALL_Sample_Play3D(int sample, int loop, int group, int start, const float* position, const float* velocity);
int SQUALL_Channel_Status(int channel);
int SQUALL_Channel_GetPlayPosition(int channel);
int SQUALL_Channel_Stop(int channel);
int SQUALL_Channel_SetVolume(int channel, int volume);
int SQUALL_Channel_SetPriority(int channel, int priority);

// What the calls above do, one object at a time.
class SquallBackend {
public:
    virtual ~SquallBackend() = default;
    virtual int Init() = 0;
    virtual void Free() = 0;
    virtual int LoadFile(const char* path, bool memory) = 0;
    virtual void Unload(int sample) = 0;
    virtual void UnloadAll() = 0;
    virtual int Play(int sample, bool loop, int priority, int volume) = 0;  // volume -1: the default
    virtual int Status(int channel) = 0;
    virtual int PlayPosition(int channel) = 0;
    virtual int Stop(int channel) = 0;
    virtual int SetVolume(int channel, int volume) = 0;
    virtual int SetPriority(int channel, int priority) = 0;
};

// Null puts the SDL2_mixer backend back; the caller keeps ownership.
void SetSquallBackend(SquallBackend* backend);
