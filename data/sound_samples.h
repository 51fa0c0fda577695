#pragma once
// The sound manager as the data layer sees it: samples loaded by file name and played once.
// The audio layer puts its own manager in place at start-up; until then a silent one answers
// with sound off and -1 for every sample, so the tables and their tests run without audio.
#include <string_view>

struct GAME_OBJECT;

class SoundManager {
public:
    virtual ~SoundManager() = default;

    // With sound off the tables store -1 instead of loading their samples.
    virtual bool IsSoundOn() const { return false; }
    // Loads the sample from the "Sound" folder on its first use; the sample number, -1 on
    // failure.
    virtual int LoadSample(std::string_view file_name) {
        (void)file_name;
        return -1;
    }
    // Plays a sample once, placed at the object when there is one; -1 plays nothing. 1 when
    // the sound started.
    virtual int Play(int sample, GAME_OBJECT* object) {
        (void)sample;
        (void)object;
        return 0;
    }
    // Appends a sample to the queue whose sounds play one after another.
    virtual void Queue(GAME_OBJECT* object, int sample) {
        (void)object;
        (void)sample;
    }
    // Once a frame: starts the next queued sample when the queue channel is idle.
    virtual void PlayQueued() {}
    // After a redraw of the whole view: the placed sounds take their new distances.
    virtual void UpdateChannels() {}
    // A session ends: the sounds placed at its objects stop, and their channels forget them.
    virtual void StopPlacedSounds() {}
};

// The process-wide manager; never null.
SoundManager& GetSoundManager();
// Null puts the silent manager back. The caller keeps ownership.
void SetSoundManager(SoundManager* manager);

// The sample's number when sound is on, else -1 (without asking the manager to load it).
int LoadSampleIfSoundOn(SoundManager& manager, std::string_view file_name);
