/*
 * Turns requests for samples into Squall channels, refusing or displacing sounds when channels run
 * short. LoadSample hands out the indices that Play and Queue take; Play settles the volume,
 * reclaims finished channels, picks one by its replacement rules and leaves the launch to Start.
 * UpdateChannels refreshes the volume of placed sounds still playing, while Queue and PlayQueued
 * work apart from the channel table. Channels hold plain object pointers, so StopPlacedSounds has
 * to run before those objects are destroyed.
 */
#include "frontend/sound_manager.h"

#include <algorithm>

#include "engine/audio/squall.h"
#include "engine/platform/platform.h"
#include "sim/object_passes.h"

namespace {

constexpr float kMaxDistance = 10000.0f;
// A copy of a sample playing three times is displaced only by a clearly louder one.
constexpr double kLouderBy = 1.33;
constexpr int kCopyLimit = 3;
// Outweighs any plain copy count, which cannot pass 13, so samples rank by placed copies first:
// two placed copies score 202, one placed and one unplaced 102.
constexpr int kPlacedWeight = 100;

// A paused sound still owns its channel; counting it as ended would let Play hand the channel
// away.
bool Busy(int status) { return status == kSquallChannelPlaying || status == kSquallChannelPaused; }

// Never destroyed: the game keeps its manager to the end of the run.
GameSoundManager* created_manager = nullptr;
// Kept apart from created_manager so that SetGameSoundManager can swap or clear it without losing
// the created one.
GameSoundManager* game_manager = nullptr;

}  // namespace

GameSoundManager::GameSoundManager(PlacedVolume placed_volume) : placed_volume_(std::move(placed_volume)) {
    if (SQUALL_Init(0) >= 0) enabled = 1;
}

GameSoundManager::~GameSoundManager() {
    if (!enabled) return;
    SQUALL_Sample_UnloadAll();
    SQUALL_Free();
}

int32_t GameSoundManager::Volume(GAME_OBJECT* object, bool queued) {
    if (object == nullptr) return masterVolume;
    return placed_volume_ ? placed_volume_(*object, queued) : GetObjectSoundVolume(*object, queued);
}

int GameSoundManager::LoadSample(std::string_view file_name) {
    // The search comes before the capacity test, so a known name is still answered when the table
    // is full. A failed load stores nothing, and asking again tries the file again.
    for (int i = 0; i < sampleCount; ++i)
        if (samples[i].name == file_name) return i;
    if (sampleCount >= kSoundSampleCapacity) return -1;
    const std::string folder = CurrentPlatform != nullptr ? CurrentPlatform->GetSoundFolder() : "Sound/";
    const std::string path = folder + std::string(file_name);
    const int id = SQUALL_Sample_LoadFile(path.c_str(), 1, 0);
    if (id < 0) return -1;
    samples[sampleCount].id = id;
    samples[sampleCount].name = std::string(file_name);
    return sampleCount++;
}

// Skips only channels marked -1, so it relies on Play having first freed those that ended. With
// volumes 40, 30, 30 it picks the second, or with by_position the third if that has played
// further.
int GameSoundManager::QuietestCopy(int sample, bool by_position) const {
    int best = -1;
    for (int c = 0; c < kSoundChannelCount; ++c) {
        const SOUND_CHANNEL& ch = channels[c];
        if (ch.id == -1 || ch.sample != sample) continue;
        if (best < 0 || ch.volume < channels[best].volume) {
            best = c;
        } else if (by_position && ch.volume == channels[best].volume &&
                   SQUALL_Channel_GetPlayPosition(ch.id) > SQUALL_Channel_GetPlayPosition(channels[best].id)) {
            best = c;
        }
    }
    return best;
}

// Takes the channel over, stopping whatever it still holds. Unplaced sounds get one priority step
// more than placed ones, 101 against 100 by default.
int GameSoundManager::Start(int channel, int sample, GAME_OBJECT* object, int32_t volume) {
    SOUND_CHANNEL& ch = channels[channel];
    if (ch.id != -1) SQUALL_Channel_Stop(ch.id);
    ch.object = object;
    ch.sample = sample;
    ch.volume = volume;
    const int priority = basePriority + (object == nullptr ? 1 : 0);
    ch.id = SQUALL_Sample_Play3DEx(samples[sample].id, 0, 0, 1, listener, nullptr, priority, volume, 0, 0.0f,
                                   kMaxDistance);
    if (ch.id < 0) {
        // Any negative result becomes exactly -1, the one value the other methods test for a free
        // channel.
        ch.id = -1;
        return 0;
    }
    return 1;
}

int GameSoundManager::Play(int sample, GAME_OBJECT* object) {
    if (sample < 0 || sample >= sampleCount) return 0;
    const int32_t volume = Volume(object, false);
    if (object != nullptr && volume == 0) return 0;  // inaudible sounds take no channel

    int counts[kSoundSampleCapacity] = {};
    int free_channel = -1;
    // One pass both reclaims ended channels and counts the live copies of each sample; the limits
    // below depend on those counts.
    for (int c = 0; c < kSoundChannelCount; ++c) {
        SOUND_CHANNEL& ch = channels[c];
        if (ch.id == -1) {
            free_channel = c;
            continue;
        }
        if (!Busy(SQUALL_Channel_Status(ch.id))) {
            ch.id = -1;
            free_channel = c;
            continue;
        }
        ++counts[ch.sample];
        if (object == nullptr && ch.sample == sample) return 0;  // an interface sound plays once
    }

    // Rule for a sample already on many channels: the quietest copy gives way to a louder one.
    auto replace_quietest = [&]() {
        const int q = QuietestCopy(sample, false);
        // Against a quietest copy at 40 the bar is 53.2: a sound at 53 is refused, one at 54 takes
        // the channel.
        if (q < 0 || !(volume > channels[q].volume * kLouderBy)) return 0;
        return Start(q, sample, object, volume);
    };
    // Tested before the free channel, so a fourth copy never spreads to one even when there is
    // room.
    if (counts[sample] >= kCopyLimit) return replace_quietest();
    if (free_channel >= 0) return Start(free_channel, sample, object, volume);

    // Every channel is busy: the sample that most placed sounds play gives up a channel.
    for (int c = 0; c < kSoundChannelCount; ++c)
        if (channels[c].object != nullptr) counts[channels[c].sample] += kPlacedWeight;
    // Unplaced sounds are passed over here; if they hold every channel, the new sound is refused.
    // Equal scores keep the lowest channel.
    int candidate = -1;
    for (int c = 0; c < kSoundChannelCount; ++c) {
        if (channels[c].object == nullptr) continue;
        if (candidate < 0 || counts[channels[c].sample] > counts[channels[candidate].sample]) candidate = c;
    }
    if (candidate < 0) return 0;
    if (channels[candidate].sample == sample) return replace_quietest();
    // The new sample prefers to replace its own quietest copy, on a tie the one nearest its end,
    // and only without a copy takes the candidate's channel. Loudness is not compared here.
    const int copy = QuietestCopy(sample, true);
    return Start(copy >= 0 ? copy : candidate, sample, object, volume);
}

// The volume is fixed now, not when the sound's turn comes. A full queue drops the newcomer.
void GameSoundManager::Queue(GAME_OBJECT* object, int sample) {
    if (queueCount >= kSoundQueueCapacity) return;
    const int32_t volume = Volume(object, true);
    if (object != nullptr && volume == 0) return;
    queue[queueCount++] = QUEUED_SOUND{sample, volume};
}

// Starts at most one sound a call, so it must be called repeatedly to drain the queue.
void GameSoundManager::PlayQueued() {
    if (queueCount == 0 || !enabled) return;
    if (queueChannel != -1 && SQUALL_Channel_Status(queueChannel) == kSquallChannelPlaying) return;
    const QUEUED_SOUND next = queue[0];
    std::copy(queue + 1, queue + queueCount, queue);
    // The entry is removed before it is checked or started, so one that fails cannot block those
    // behind it.
    --queueCount;
    queueChannel = -1;
    if (next.sample < 0 || next.sample >= sampleCount) return;  // a sample that never loaded
    const int id = SQUALL_Sample_Play3DEx(samples[next.sample].id, 0, 0, 1, listener, nullptr, basePriority,
                                          next.volume, 0, 0.0f, kMaxDistance);
    queueChannel = id >= 0 ? id : -1;
}

void GameSoundManager::UpdateChannels() {
    if (!enabled) return;
    for (SOUND_CHANNEL& ch : channels) {
        if (ch.object == nullptr || ch.id == -1) {
            // Dropping the id does not stop the sound; it only lets Play reuse the table entry.
            ch.id = -1;  // interface sounds are no longer followed
            continue;
        }
        if (SQUALL_Channel_Status(ch.id) != kSquallChannelPlaying) continue;
        ch.volume = Volume(ch.object, false);
        SQUALL_Channel_SetVolume(ch.id, ch.volume);
    }
}

void GameSoundManager::StopPlacedSounds() {
    for (SOUND_CHANNEL& ch : channels) {
        if (ch.object == nullptr) continue;
        if (enabled && ch.id != -1) SQUALL_Channel_Stop(ch.id);
        ch.id = -1;
        // Cleared even when the channel is already free or the library is off, so no pointer
        // outlives its object.
        ch.object = nullptr;
    }
}

GameSoundManager& CreateGameSoundManager() {
    if (created_manager == nullptr) {
        created_manager = new GameSoundManager();
        GameSoundManager* manager = created_manager;
        SetSoundManager(manager);
        // The lambda reads masterVolume at each call, so later changes reach the object passes.
        GetObjectPassServices().soundVolume = [manager] { return manager->masterVolume; };
    }
    // A repeated call creates nothing but puts the created manager back in place of a substitute.
    game_manager = created_manager;
    return *created_manager;
}

GameSoundManager* GetGameSoundManager() { return game_manager; }
void SetGameSoundManager(GameSoundManager* manager) { game_manager = manager; }
