/*
 * Plays generated WAV files through the SQUALL calls and checks loading, channel status and the
 * life of channel ids. A test writes a square wave into the fixture's folder, loads it as a
 * sample, starts it and then works with the channel id it gets back. Negative results of loading
 * or playing mean failure. The library is global state, so the fixture opens it before each test
 * and frees it afterwards, and ids are not carried from one test to another.
 */
#include "engine/audio/squall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/harness/test_folder.h"

namespace {

// A mono 16-bit WAV of `frames` samples of a square wave.
void WriteWav(const std::string& path, int frames) {
    std::vector<uint8_t> b;
    // WAV numbers are stored lowest byte first; shifting gives that order on any host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(frames) * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    // Bytes per second: 22050 samples of 2 bytes each. The block size of 2 and the 16 bits below
    // must agree with it.
    u32(44100);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // The sign changes every 50 samples, so one period is 100 samples, about 220 Hz.
    for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 8000 : -8000));
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The SDL2_mixer library on the dummy audio device.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(SQUALL_Init(0), 0) << "the dummy audio driver should open"; }
    void TearDown() override { SQUALL_Free(); }
    kl::TestFolder folder_{"squall"};
    std::string File(const char* name) const { return folder_.Path() + name; }
};

TEST_F(Mixer, ASampleLoadsPlaysAndStops) {
    const std::string path = File("beep.wav");
    WriteWav(path, 22050 * 5);  // five seconds: still playing while the test looks
    const int sample = SQUALL_Sample_LoadFile(path.c_str(), 1, 0);
    ASSERT_GE(sample, 0);
    const float here[3] = {0, 0, 0};
    const int channel = SQUALL_Sample_Play3DEx(sample, 0, 0, 1, here, nullptr, 100, 80, 0, 0.0f, 10000.0f);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(SQUALL_Channel_Status(channel), kSquallChannelPlaying);
    EXPECT_EQ(SQUALL_Channel_SetVolume(channel, 30), 0);
    EXPECT_EQ(SQUALL_Channel_SetPriority(channel, 255), 0);
    EXPECT_EQ(SQUALL_Channel_Stop(channel), 0);
    EXPECT_EQ(SQUALL_Channel_Status(channel), kSquallChannelStopped);
    SQUALL_Sample_Unload(sample);
    // The id of an unloaded sample is refused instead of playing something else.
    EXPECT_LT(SQUALL_Sample_Play3DEx(sample, 0, 0, 1, here, nullptr, 100, 80, 0, 0.0f, 10000.0f), 0);
}

TEST_F(Mixer, AnEndedSoundsIdNeverNamesTheNextOne) {
    const std::string path = File("beep.wav");
    WriteWav(path, 22050 * 5);
    const int sample = SQUALL_Sample_LoadFile(path.c_str(), 1, 0);
    ASSERT_GE(sample, 0);
    const float here[3] = {0, 0, 0};
    const int first = SQUALL_Sample_Play3DEx(sample, 0, 0, 1, here, nullptr, 100, 80, 0, 0.0f, 10000.0f);
    ASSERT_GE(first, 0);
    SQUALL_Channel_Stop(first);
    // The first sound has been stopped, so its channel may be used again, yet the new sound must
    // get an id of its own.
    const int second = SQUALL_Sample_Play3DEx(sample, 0, 0, 1, here, nullptr, 100, 80, 0, 0.0f, 10000.0f);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(SQUALL_Channel_Status(first), kSquallChannelStopped);
    EXPECT_EQ(SQUALL_Channel_Stop(first), kSquallError);  // the old id stops nothing
    EXPECT_EQ(SQUALL_Channel_Status(second), kSquallChannelPlaying);
}

TEST_F(Mixer, MissingAndBrokenFilesDoNotLoad) {
    EXPECT_LT(SQUALL_Sample_LoadFile(File("none.wav").c_str(), 1, 0), 0);
    const std::string broken = File("broken.wav");
    std::ofstream(broken, std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt ";
    EXPECT_LT(SQUALL_Sample_LoadFile(broken.c_str(), 1, 0), 0);
    // Ids that were never handed out answer as stopped, not as an error.
    EXPECT_EQ(SQUALL_Channel_Status(12345), kSquallChannelStopped);
    EXPECT_EQ(SQUALL_Channel_Status(-1), kSquallChannelStopped);
}

}  // namespace
