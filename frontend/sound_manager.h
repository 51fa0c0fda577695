#pragma once
// The game's sound manager: up to 150 samples loaded by file name from the "Sound" folder,
// thirteen channels for effects, and a queue of twenty sounds that play one after another on a
// channel of their own. A placed sound (an object's) is as loud as the object is near the view;
// an unplaced one (the interface's) plays at the master volume. When the sound library does
// not start the manager stays disabled and the game runs silent.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/sound_samples.h"

constexpr int kSoundSampleCapacity = 150;
constexpr int kSoundChannelCount = 13;
constexpr int kSoundQueueCapacity = 20;
constexpr int kVolumeStepCount = 6;

struct SOUND_SAMPLE {
    int32_t id = -1;  // the library's sample
    std::string name;
};

struct SOUND_CHANNEL {
    int32_t id = -1;  // the library's channel; -1 free
    int32_t sample = 0;
    int32_t volume = 0;
    GAME_OBJECT* object = nullptr;  // none for an unplaced sound
};

struct QUEUED_SOUND {
    int32_t sample = 0;
    int32_t volume = 0;
};

class GameSoundManager final : public SoundManager {
public:
    // The volume of a placed sound (object, queued); GetObjectSoundVolume when none is given.
    using PlacedVolume = std::function<int32_t(GAME_OBJECT& object, bool queued)>;
    explicit GameSoundManager(PlacedVolume placed_volume = nullptr);
    // The game keeps its manager to the end; a program that destroys it shuts the library down.
    ~GameSoundManager() override;

    bool IsSoundOn() const override { return enabled != 0; }
    // The index of the sample loaded under exactly this name, else the new one; -1 when the file
    // does not load or the table is full.
    int LoadSample(std::string_view file_name) override;
    // 1 when the sound started, 0 when it did not (a bad index, inaudible, no channel won).
    int Play(int sample, GAME_OBJECT* object) override;
    void Queue(GAME_OBJECT* object, int sample) override;
    void PlayQueued() override;
    void UpdateChannels() override;
    // Channels that play a sound placed at an object are stopped and freed: the objects go
    // with the session, and a later redraw would ask their distance.
    void StopPlacedSounds() override;

    int32_t masterVolume = 100;
    int32_t sampleCount = 0;
    SOUND_SAMPLE samples[kSoundSampleCapacity];
    SOUND_CHANNEL channels[kSoundChannelCount];
    int32_t queueCount = 0;
    int32_t queueChannel = -1;
    QUEUED_SOUND queue[kSoundQueueCapacity];
    uint8_t enabled = 0;
    float listener[3] = {0, 0, 0};
    int32_t volumeSteps[kVolumeStepCount] = {0, 40, 60, 80, 90, 100};
    int32_t basePriority = 100;

private:
    int32_t Volume(GAME_OBJECT* object, bool queued);
    // The channel, among those playing the sample, with the lowest volume (on equal volumes the
    // first, or with by_position the one played further); -1 when none plays it.
    int QuietestCopy(int sample, bool by_position) const;
    int Start(int channel, int sample, GAME_OBJECT* object, int32_t volume);

    PlacedVolume placed_volume_;
};

// The game's one manager, made at start-up and kept to the end; the data layer's
// GetSoundManager answers with it from then on.
GameSoundManager& CreateGameSoundManager();
// Null before CreateGameSoundManager.
GameSoundManager* GetGameSoundManager();
// Puts another manager in the game's place for the music (tests); null none. The caller keeps
// ownership.
void SetGameSoundManager(GameSoundManager* manager);
