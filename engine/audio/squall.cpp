/*
 * Forwards each SQUALL_ call to the backend in use: the one set through SetSquallBackend, else an
 * SDL_mixer backend built on first need. That backend keeps a table of loaded samples, indexed by
 * sample id, and a record for each mixer channel plus one for music. Play raises the generation of
 * the channel it got and packs both into the returned id; the other channel calls check that id
 * through Slot, so a stale one is refused. Init has to succeed first: until then LoadFile and Play
 * answer kSquallError.
 */
#include "engine/audio/squall.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace {

constexpr int kMixerChannels = 32;  // the manager's 13, the queue's one and room to spare
// Has to stay outside 0..kMixerChannels-1, so that music never shares a slot number with a mixer
// channel, and has to fit in one byte.
constexpr int kMusicSlot = 0xFF;    // the low byte of a music channel id
// Bounds the table's length, counting emptied slots, not the number of loads in a run.
constexpr size_t kMaxSamples = 1024;
constexpr uint32_t kGenerationMask = 0x7FFFFF;  // ids stay positive

// Scales 0-100 to the mixer's 0-128: 50 gives 50 * 128 / 100 = 64. A negative volume, such as the
// -1 from SQUALL_Sample_Play3D, means full volume, and anything above 100 counts as 100.
int ToMixerVolume(int volume) {
    if (volume < 0) return MIX_MAX_VOLUME;
    if (volume > 100) volume = 100;
    return volume * MIX_MAX_VOLUME / 100;
}

class MixerBackend final : public SquallBackend {
public:
    // The game never frees the library itself: what it loaded goes at the end of the run.
    ~MixerBackend() override { Free(); }

    int Init() override {
        // A repeated Init changes nothing, so loaded samples and playing channels survive it.
        if (open_) return 0;
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kSquallError;
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_MOD);  // formats missing here only fail their own files
        // A buffer of 1024 frames at 44100 Hz holds about 23 ms of sound.
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kSquallError;
        }
        Mix_AllocateChannels(kMixerChannels);
        channels_.assign(kMixerChannels, CHANNEL{});
        open_ = true;
        return 0;
    }

    void Free() override {
        if (!open_) {
            UnloadAll();
            return;
        }
        // Playback is halted and the samples are freed while the device is still open; closing the
        // mixer comes after them.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        UnloadAll();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

    int LoadFile(const char* path, bool memory) override {
        if (!open_ || path == nullptr) return kSquallError;
        const std::string os_path = OsPathOfName(path);
        SAMPLE sample;
        // A file to be streamed (the module music) is the mixer's music first: as a chunk the
        // mixer would decode the whole looped piece into memory before it plays.
        if (!memory) sample.music = Mix_LoadMUS(os_path.c_str());
        // Reached for an in-memory load, or when streaming the file failed. The next line then
        // tries music for an in-memory file that cannot be loaded as a chunk.
        if (sample.music == nullptr) sample.chunk = Mix_LoadWAV(os_path.c_str());
        if (sample.chunk == nullptr && sample.music == nullptr) sample.music = Mix_LoadMUS(os_path.c_str());
        if (sample.chunk == nullptr && sample.music == nullptr) return kSquallError;
        // The lowest emptied slot is taken first, so a sample id can come back after Unload, and a
        // table at its limit still accepts a load while it has a hole.
        for (size_t i = 0; i < samples_.size(); ++i) {
            if (!samples_[i].Used()) {
                samples_[i] = sample;
                return static_cast<int>(i);
            }
        }
        if (samples_.size() >= kMaxSamples) {
            // The table never took this sample, so it has to be freed here or it would leak.
            Release(sample);
            return kSquallError;
        }
        samples_.push_back(sample);
        return static_cast<int>(samples_.size() - 1);
    }

    void Unload(int sample) override {
        if (!ValidSample(sample)) return;
        Release(samples_[static_cast<size_t>(sample)]);
        // The slot is emptied but not erased: erasing would shift the later samples and change the
        // ids callers hold.
        samples_[static_cast<size_t>(sample)] = SAMPLE{};
    }

    void UnloadAll() override {
        for (SAMPLE& s : samples_) Release(s);
        samples_.clear();
    }

    int Play(int sample, bool loop, int priority, int volume) override {
        if (!open_ || !ValidSample(sample)) return kSquallError;
        const SAMPLE& s = samples_[static_cast<size_t>(sample)];
        if (s.music != nullptr) {
            // The mixer plays one piece of music at a time, so this replaces the current one. The
            // counts differ by kind: for music 1 means play once, for a chunk below 0 means no
            // repeats; -1 loops both without end.
            if (Mix_PlayMusic(s.music, loop ? -1 : 1) != 0) return kSquallError;
            Mix_VolumeMusic(ToMixerVolume(volume));
            music_ = Started(music_, priority);
            return Id(music_.generation, kMusicSlot);
        }
        // -1 asks for the first free channel; with all of them busy the call fails and no playing
        // sound is cut off.
        const int mixer_channel = Mix_PlayChannel(-1, s.chunk, loop ? -1 : 0);
        if (mixer_channel < 0 || mixer_channel >= kMixerChannels) return kSquallError;
        Mix_Volume(mixer_channel, ToMixerVolume(volume));
        CHANNEL& c = channels_[static_cast<size_t>(mixer_channel)];
        // Only a sound that really started raises the generation, so a failed Play leaves older
        // ids valid.
        c = Started(c, priority);
        return Id(c.generation, mixer_channel);
    }

    int Status(int channel) override {
        const int slot = Slot(channel);
        if (slot == kMusicSlot) {
            // An id still matches its slot after the sound has ended by itself, so the mixer has
            // to be asked. It counts a paused sound as playing, hence the pause test comes second.
            if (!Mix_PlayingMusic()) return kSquallChannelStopped;
            return Mix_PausedMusic() ? kSquallChannelPaused : kSquallChannelPlaying;
        }
        if (slot < 0 || !Mix_Playing(slot)) return kSquallChannelStopped;
        return Mix_Paused(slot) ? kSquallChannelPaused : kSquallChannelPlaying;
    }

    // Milliseconds since the start: what the callers compare is only which sound is further.
    int PlayPosition(int channel) override {
        const int slot = Slot(channel);
        if (slot < 0) return 0;
        const CHANNEL& c = slot == kMusicSlot ? music_ : channels_[static_cast<size_t>(slot)];
        // Counts wall-clock time, so it goes on through pauses, loops and the sound's end. The
        // unsigned subtraction stays right when the tick counter wraps.
        return static_cast<int>(SDL_GetTicks() - c.started);
    }

    int Stop(int channel) override {
        const int slot = Slot(channel);
        if (slot < 0) return kSquallError;
        if (slot == kMusicSlot)
            Mix_HaltMusic();
        else
            Mix_HaltChannel(slot);
        // The generation is left alone: the id remains valid, Status reports it stopped, and a
        // second Stop also answers 0.
        return 0;
    }

    int SetVolume(int channel, int volume) override {
        const int slot = Slot(channel);
        if (slot < 0) return kSquallError;
        if (slot == kMusicSlot)
            Mix_VolumeMusic(ToMixerVolume(volume));
        else
            Mix_Volume(slot, ToMixerVolume(volume));
        return 0;
    }

    // The mixer has no priorities: the sound manager decides which sound gives way.
    int SetPriority(int channel, int priority) override {
        const int slot = Slot(channel);
        if (slot < 0) return kSquallError;
        (slot == kMusicSlot ? music_ : channels_[static_cast<size_t>(slot)]).priority = priority;
        // The value is only recorded; Play does not consult it when it picks a channel.
        return 0;
    }

private:
    // Play goes by which pointer is set: music goes to the music player, otherwise the chunk goes
    // to a mixer channel. LoadFile fills just one of them.
    struct SAMPLE {
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
        bool Used() const { return chunk != nullptr || music != nullptr; }
    };
    struct CHANNEL {
        uint32_t generation = 0;
        uint32_t started = 0;
        int priority = 0;
    };

    // Generation 1 on channel 5 gives (1 << 8) | 5 = 261; generation 1 of the music gives 511. The
    // 23-bit mask leaves the sign bit clear, so an id is never taken for an error.
    static int Id(uint32_t generation, int slot) { return static_cast<int>((generation & kGenerationMask) << 8) | slot; }

    // Works on a copy, so the caller has to store the result before it builds the id from the new
    // generation.
    static CHANNEL Started(CHANNEL c, int priority) {
        c.generation = (c.generation + 1) & kGenerationMask;
        c.started = SDL_GetTicks();
        c.priority = priority;
        return c;
    }

    // The mixer channel (or kMusicSlot) an id names while it is that channel's latest sound;
    // -1 for any other id.
    int Slot(int channel) const {
        // The open_ test also protects channels_, which is empty until the first Init.
        if (!open_ || channel < 0) return -1;
        // Id 261 splits into slot 5 and generation 1. Once channel 5 starts its next sound its
        // generation is 2, and 261 answers -1.
        const int slot = channel & 0xFF;
        const uint32_t generation = static_cast<uint32_t>(channel) >> 8;
        // Music is tested before the range check, which would reject its slot number.
        if (slot == kMusicSlot) return music_.generation == generation ? slot : -1;
        if (slot >= kMixerChannels || channels_[static_cast<size_t>(slot)].generation != generation) return -1;
        return slot;
    }

    bool ValidSample(int sample) const {
        return sample >= 0 && static_cast<size_t>(sample) < samples_.size() && samples_[static_cast<size_t>(sample)].Used();
    }

    // Freeing halts whatever plays the sample.
    static void Release(SAMPLE& s) {
        if (s.chunk != nullptr) Mix_FreeChunk(s.chunk);
        if (s.music != nullptr) Mix_FreeMusic(s.music);
        s = SAMPLE{};
    }

    bool open_ = false;
    std::vector<SAMPLE> samples_;
    std::vector<CHANNEL> channels_;
    CHANNEL music_;
};

MixerBackend& Mixer() {
    // Built on the first call that needs it, so a run with another backend in place from the start
    // never creates it.
    static MixerBackend mixer;
    return mixer;
}

SquallBackend* backend = nullptr;

SquallBackend& Backend() { return backend != nullptr ? *backend : Mixer(); }

}  // namespace

// Only the pointer changes: the old backend is not freed and the new one is not initialised, and
// ids from the old one go to the new one from here on.
void SetSquallBackend(SquallBackend* b) { backend = b; }

int SQUALL_Init(int flags) {
    (void)flags;
    return Backend().Init();
}

void SQUALL_Free() { Backend().Free(); }

int SQUALL_Sample_LoadFile(const char* path, int memory, int flags) {
    (void)flags;
    return Backend().LoadFile(path, memory != 0);
}

void SQUALL_Sample_Unload(int sample) { Backend().Unload(sample); }

void SQUALL_Sample_UnloadAll() { Backend().UnloadAll(); }

int SQUALL_Sample_Play3DEx(int sample, int loop, int group, int start, const float* position, const float* velocity,
                           int priority, int volume, int frequency, float min_distance, float max_distance) {
    // Every sound is heard from the listener's place: the manager sets the volume by distance.
    (void)group, (void)start, (void)position, (void)velocity, (void)frequency, (void)min_distance, (void)max_distance;
    return Backend().Play(sample, loop != 0, priority, volume);
}

int SQUALL_Sample_Play3D(int sample, int loop, int group, int start, const float* position, const float* velocity) {
    (void)group, (void)start, (void)position, (void)velocity;
    // Priority 0 and volume -1 stand for the defaults; the mixer backend turns -1 into full
    // volume.
    return Backend().Play(sample, loop != 0, 0, -1);
}

int SQUALL_Channel_Status(int channel) { return Backend().Status(channel); }
int SQUALL_Channel_GetPlayPosition(int channel) { return Backend().PlayPosition(channel); }
int SQUALL_Channel_Stop(int channel) { return Backend().Stop(channel); }
int SQUALL_Channel_SetVolume(int channel, int volume) { return Backend().SetVolume(channel, volume); }
int SQUALL_Channel_SetPriority(int channel, int priority) { return Backend().SetPriority(channel, priority); }
