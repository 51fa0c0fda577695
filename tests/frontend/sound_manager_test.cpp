#include "frontend/sound_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/game_tables.h"
#include "engine/audio/squall.h"
#include "frontend/music.h"
#include "sim/game_object.h"
#include "tests/harness/test_folder.h"
#include "tests/harness/test_game.h"
#include "tools/gen_data/generator.h"

bool GenerateSounds(const GEN_CONTEXT& ctx);
bool GenerateMusic(const GEN_CONTEXT& ctx);

namespace {

// A sound library that plays nothing: files load unless listed as missing, every started sound
// plays until the test ends it, and the calls are kept.
class FakeSquall final : public SquallBackend {
public:
    int Init() override { return init_result; }
    void Free() override { ++frees; }
    int LoadFile(const char* path, bool memory) override {
        const std::string p(path);
        loads.push_back(p + (memory ? " memory" : " stream"));
        for (const std::string& m : missing)
            if (p.size() >= m.size() && p.compare(p.size() - m.size(), m.size(), m) == 0) return kSquallError;
        return next_sample++;
    }
    void Unload(int sample) override { unloaded.push_back(sample); }
    void UnloadAll() override {}
    int Play(int sample, bool loop, int priority, int volume) override {
        const int id = next_channel++;
        status[id] = kSquallChannelPlaying;
        position[id] = 0;
        started.push_back({sample, loop, priority, volume, id});
        return id;
    }
    int Status(int channel) override { return status.count(channel) ? status[channel] : kSquallChannelStopped; }
    int PlayPosition(int channel) override { return position.count(channel) ? position[channel] : 0; }
    int Stop(int channel) override {
        status[channel] = kSquallChannelStopped;
        stopped.push_back(channel);
        return 0;
    }
    int SetVolume(int channel, int volume) override {
        volumes[channel] = volume;
        return 0;
    }
    int SetPriority(int channel, int priority) override {
        priorities[channel] = priority;
        return 0;
    }

    struct START {
        int sample;
        bool loop;
        int priority, volume, channel;
    };
    int init_result = 0;
    int frees = 0;
    int next_sample = 500, next_channel = 1000;
    std::vector<std::string> missing, loads;
    std::vector<int> unloaded, stopped;
    std::vector<START> started;
    std::map<int, int> status, position, volumes, priorities;
};

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() { SetSquallBackend(&squall_); }
    ~SoundManagerTest() override { SetSquallBackend(nullptr); }

    // A manager whose placed sounds are as loud as the test says per object.
    GameSoundManager Make() {
        return GameSoundManager([this](GAME_OBJECT& o, bool) { return loudness_[&o]; });
    }
    // Fills every channel: `placed` of them with sounds of objects, the rest unplaced.
    void Fill(GameSoundManager& m, int sample, int placed) {
        for (int c = 0; c < kSoundChannelCount; ++c) {
            m.channels[c].id = squall_.Play(0, false, 100, 50);
            m.channels[c].sample = sample;
            m.channels[c].volume = 50;
            m.channels[c].object = c < placed ? &objects_[c] : nullptr;
        }
    }
    FakeSquall squall_;
    GAME_OBJECT objects_[16];
    std::map<GAME_OBJECT*, int> loudness_;
};

TEST_F(SoundManagerTest, SamplesAreLoadedOncePerExactName) {
    GameSoundManager m = Make();
    EXPECT_TRUE(m.IsSoundOn());
    const int a = m.LoadSample("hit.wav");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(m.LoadSample("hit.wav"), a);
    EXPECT_EQ(m.LoadSample("Hit.wav"), 1);  // case counts
    squall_.missing = {"gone.wav"};
    EXPECT_EQ(m.LoadSample("gone.wav"), -1);
    EXPECT_EQ(m.sampleCount, 2);
    ASSERT_EQ(squall_.loads.size(), 3u);
    EXPECT_EQ(squall_.loads[0], "Sound/hit.wav memory");
    for (int i = m.sampleCount; i < kSoundSampleCapacity; ++i) m.LoadSample("s" + std::to_string(i) + ".wav");
    EXPECT_EQ(m.LoadSample("one too many.wav"), -1);
}

TEST_F(SoundManagerTest, AnInterfaceSoundPlaysOnceAtATime) {
    GameSoundManager m = Make();
    const int click = m.LoadSample("click.wav");
    EXPECT_EQ(m.Play(click, nullptr), 1);
    EXPECT_EQ(m.Play(click, nullptr), 0);  // still playing
    ASSERT_EQ(squall_.started.size(), 1u);
    EXPECT_EQ(squall_.started[0].priority, 101);
    EXPECT_EQ(squall_.started[0].volume, 100);
    squall_.status[squall_.started[0].channel] = kSquallChannelStopped;
    EXPECT_EQ(m.Play(click, nullptr), 1);
    EXPECT_EQ(m.Play(-1, nullptr), 0);
    EXPECT_EQ(m.Play(5, nullptr), 0);

    // Placed: a silent object takes no channel, an audible one plays at its loudness.
    loudness_[&objects_[0]] = 0;
    EXPECT_EQ(m.Play(click, &objects_[0]), 0);
    loudness_[&objects_[0]] = 40;
    EXPECT_EQ(m.Play(click, &objects_[0]), 1);
    EXPECT_EQ(squall_.started.back().priority, 100);
    EXPECT_EQ(squall_.started.back().volume, 40);
}

TEST_F(SoundManagerTest, AFourthCopyMustBeClearlyLouderThanTheQuietest) {
    GameSoundManager m = Make();
    const int step = m.LoadSample("step.wav");
    const int volumes[] = {60, 30, 45};
    for (int i = 0; i < 3; ++i) {
        loudness_[&objects_[i]] = volumes[i];
        ASSERT_EQ(m.Play(step, &objects_[i]), 1);
    }
    int quiet = -1;
    for (int c = 0; c < kSoundChannelCount; ++c)
        if (m.channels[c].object == &objects_[1]) quiet = c;
    ASSERT_GE(quiet, 0);
    loudness_[&objects_[3]] = 39;  // 30 x 1.33 = 39.9
    EXPECT_EQ(m.Play(step, &objects_[3]), 0);
    loudness_[&objects_[3]] = 40;
    EXPECT_EQ(m.Play(step, &objects_[3]), 1);
    // It took the quietest copy's channel, which was stopped first.
    EXPECT_EQ(m.channels[quiet].object, &objects_[3]);
    EXPECT_EQ(m.channels[quiet].volume, 40);
    ASSERT_EQ(squall_.stopped.size(), 1u);
    EXPECT_EQ(squall_.stopped[0], squall_.started[1].channel);
}

TEST_F(SoundManagerTest, FullChannelsGiveWayOnlyToPlacedSounds) {
    GameSoundManager m = Make();
    const int a = m.LoadSample("a.wav");
    const int b = m.LoadSample("b.wav");
    const int c = m.LoadSample("c.wav");
    Fill(m, a, 0);  // thirteen interface sounds: nothing is displaced
    loudness_[&objects_[14]] = 90;
    EXPECT_EQ(m.Play(b, &objects_[14]), 0);

    // Sample a on two placed channels, b on the other eleven, two of them placed: the weights
    // are a 2 + 2 x 100, b 11 + 2 x 100, so b's first placed channel gives way.
    Fill(m, b, 0);
    m.channels[0].sample = m.channels[1].sample = a;
    m.channels[0].object = &objects_[0];
    m.channels[1].object = &objects_[1];
    m.channels[2].object = &objects_[2];
    m.channels[3].object = &objects_[3];
    EXPECT_EQ(m.Play(c, &objects_[14]), 1);
    EXPECT_EQ(m.channels[2].sample, c);  // the first placed channel of b
    EXPECT_EQ(m.channels[2].object, &objects_[14]);
}

TEST_F(SoundManagerTest, FullChannelsTakeTheQuietestCopyOfTheRequestedSample) {
    GameSoundManager m = Make();
    const int a = m.LoadSample("a.wav");
    const int b = m.LoadSample("b.wav");
    Fill(m, a, kSoundChannelCount);
    // Sample b plays twice among them, equally quiet; the one played further gives way.
    for (int ch : {5, 9}) {
        m.channels[ch].sample = b;
        m.channels[ch].volume = 10;
    }
    squall_.position[m.channels[9].id] = 700;
    loudness_[&objects_[14]] = 20;
    EXPECT_EQ(m.Play(b, &objects_[14]), 1);
    EXPECT_EQ(m.channels[9].object, &objects_[14]);
    EXPECT_EQ(m.channels[5].volume, 10);
}

TEST_F(SoundManagerTest, TheQueuePlaysItsSoundsOneAfterAnother) {
    GameSoundManager m = Make();
    const int a = m.LoadSample("a.wav");
    const int b = m.LoadSample("b.wav");
    for (int i = 0; i < kSoundQueueCapacity + 5; ++i) m.Queue(nullptr, i % 2 ? b : a);
    EXPECT_EQ(m.queueCount, kSoundQueueCapacity);
    m.PlayQueued();
    ASSERT_EQ(squall_.started.size(), 1u);
    m.PlayQueued();  // the first still plays
    EXPECT_EQ(squall_.started.size(), 1u);
    squall_.status[m.queueChannel] = kSquallChannelStopped;
    m.PlayQueued();
    ASSERT_EQ(squall_.started.size(), 2u);
    EXPECT_EQ(squall_.started[0].sample, m.samples[a].id);
    EXPECT_EQ(squall_.started[1].sample, m.samples[b].id);
    EXPECT_EQ(m.queueCount, kSoundQueueCapacity - 2);

    loudness_[&objects_[0]] = 0;  // an unheard object queues nothing
    m.queueCount = 0;
    m.Queue(&objects_[0], a);
    EXPECT_EQ(m.queueCount, 0);
}

TEST_F(SoundManagerTest, AViewRedrawFollowsPlacedSoundsAndForgetsTheOthers) {
    GameSoundManager m = Make();
    const int a = m.LoadSample("a.wav");
    loudness_[&objects_[0]] = 70;
    ASSERT_EQ(m.Play(a, &objects_[0]), 1);
    ASSERT_EQ(m.Play(a, nullptr), 0);  // the sample plays already
    const int b = m.LoadSample("b.wav");
    ASSERT_EQ(m.Play(b, nullptr), 1);
    loudness_[&objects_[0]] = 25;
    m.UpdateChannels();
    EXPECT_EQ(m.channels[12].volume, 25);  // the last free channel was the first taken
    EXPECT_EQ(squall_.volumes[m.channels[12].id], 25);
    EXPECT_EQ(m.channels[11].id, -1);  // the interface sound is no longer followed
}

// A session's end stops the sounds placed at its objects and forgets them; the interface's play
// on, and a redraw after it asks no freed object for its distance.
TEST_F(SoundManagerTest, PlacedSoundsStopWhenTheSessionEnds) {
    GameSoundManager m = Make();
    Fill(m, 0, 5);
    const int interface_channel = m.channels[7].id;
    m.StopPlacedSounds();
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(m.channels[c].id, -1) << c;
        EXPECT_EQ(m.channels[c].object, nullptr) << c;
    }
    EXPECT_EQ(squall_.stopped.size(), 5u);
    EXPECT_EQ(m.channels[7].id, interface_channel);
    EXPECT_EQ(squall_.status[interface_channel], kSquallChannelPlaying);
    loudness_.clear();
    m.UpdateChannels();
    EXPECT_TRUE(loudness_.empty());
}

TEST_F(SoundManagerTest, WithoutTheLibraryTheManagerStaysSilent) {
    squall_.init_result = -1;
    GameSoundManager m = Make();
    EXPECT_FALSE(m.IsSoundOn());
    m.Queue(nullptr, 0);
    m.PlayQueued();
    m.UpdateChannels();
    EXPECT_TRUE(squall_.started.empty());
}

TEST_F(SoundManagerTest, MusicFallsBackToTheModuleAndKeepsItsVolume) {
    GameSoundManager m = Make();
    SetGameSoundManager(&m);
    ASSERT_TRUE(m.IsSoundOn());
    Music = MUSIC_STATE();
    squall_.missing = {"mormag.mp3"};
    SetMusicVolume(2);  // nothing plays yet: only the step and the volume are kept
    EXPECT_EQ(Music.volume, 60);
    EXPECT_TRUE(squall_.started.empty());
    PlayMusic(1);
    ASSERT_EQ(squall_.loads.size(), 2u);
    EXPECT_EQ(squall_.loads[0], "Music/mormag.mp3 memory");
    EXPECT_EQ(squall_.loads[1], "Music/free_falling.xm stream");  // the music folder, not the current one
    ASSERT_EQ(squall_.started.size(), 1u);
    EXPECT_TRUE(squall_.started[0].loop);
    EXPECT_EQ(squall_.priorities[Music.channel], 255);
    EXPECT_EQ(squall_.volumes[Music.channel], 60);

    const int first = Music.channel, first_sample = Music.sample;
    PlayMusic(2);
    EXPECT_EQ(squall_.status[first], kSquallChannelStopped);
    ASSERT_EQ(squall_.unloaded.size(), 1u);
    EXPECT_EQ(squall_.unloaded[0], first_sample);

    // Losing the focus silences both; regaining it puts the steps back.
    Music.digitalStep = 4;
    ApplyDigitalVolume();
    EXPECT_EQ(m.masterVolume, 90);
    SilenceSound(false, 2, 4);
    EXPECT_EQ(squall_.volumes[Music.channel], 0);
    EXPECT_EQ(m.masterVolume, 0);
    SilenceSound(true, 3, 4);
    EXPECT_EQ(squall_.volumes[Music.channel], 80);
    EXPECT_EQ(m.masterVolume, 90);
    SetGameSoundManager(nullptr);
    Music = MUSIC_STATE();
}

}  // namespace

// The generated sample sounds: every name the game tables look up loads and plays.
namespace {

class FolderSounds final : public SoundManager {
public:
    explicit FolderSounds(std::string folder) : folder_(std::move(folder)) {}
    bool IsSoundOn() const override { return true; }
    int LoadSample(std::string_view name) override {
        return SQUALL_Sample_LoadFile((folder_ + std::string(name)).c_str(), 1, 0);
    }
    std::string folder_;
};

TEST(GeneratedSounds, EveryLookedUpSoundLoadsAndPlays) {
    kl::TestFolder folder{"sounds"};
    ASSERT_TRUE(::GenerateSounds(GEN_CONTEXT{folder.Path(), KL_SOURCE_DIR}));
    ASSERT_GE(SQUALL_Init(0), 0);
    FolderSounds sounds(folder.Path() + "Sound/");
    InitGameSounds(sounds);
    for (const auto& side : GameSounds.side)
        for (int32_t sample : side) EXPECT_GE(sample, 0);
    EXPECT_GE(GameSounds.command_dead, 0);
    EXPECT_GE(GameSounds.chat, 0);
    EXPECT_GE(GameSounds.recruit, 0);
    const int signal = sounds.LoadSample("Signal.wav");
    ASSERT_GE(signal, 0);
    EXPECT_GE(sounds.LoadSample("build.wav"), 0);
    const float here[3] = {0, 0, 0};
    const int channel = SQUALL_Sample_Play3DEx(signal, 0, 0, 1, here, nullptr, 100, 100, 0, 0.0f, 10000.0f);
    EXPECT_EQ(SQUALL_Channel_Status(channel), kSquallChannelPlaying);
    SQUALL_Free();
    GameSounds = GAME_SOUNDS();
}

}  // namespace

// The generated music: both modules load, and every track plays, taking its module from the
// program's music folder wherever the current folder is.
namespace {

TEST(GeneratedMusic, EveryTrackPlaysFromTheMusicFolder) {
    GTestGame game("music");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(::GenerateMusic(GEN_CONTEXT{game.GetFolder(), KL_SOURCE_DIR}));
    kl::TestFolder elsewhere{"music-cwd"};
    ASSERT_TRUE(game.GetPlatform()->SetCurrentFolder(elsewhere.Path().c_str()));
    {
        GameSoundManager manager;
        ASSERT_TRUE(manager.IsSoundOn());
        SetGameSoundManager(&manager);
        Music = MUSIC_STATE();
        SetMusicVolume(4);
        for (int track = 0; track < kMusicTrackCount; ++track) {
            PlayMusic(track);
            ASSERT_GE(Music.channel, 0) << track;
            EXPECT_EQ(SQUALL_Channel_Status(Music.channel), kSquallChannelPlaying) << track;
        }
        SetGameSoundManager(nullptr);
        Music = MUSIC_STATE();
    }
}

}  // namespace
