// The sample sounds in "Sound": short synthesised tones, one for each sound file the game
// looks up by name (the stock and placement sounds of both sides, the signal, chat and the
// construction blow), so that a sample game is heard. Mono 16-bit WAV at 22,050 Hz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gen_data/generator.h"

namespace {

constexpr int kRate = 22050;

struct TONE {
    const char* file;
    double hertz;      // the start pitch
    double glide;      // the pitch at the end, as a factor of the start
    double seconds;
    bool square;       // a harder sound than the sine
};

// Karvon sounds lie a fifth above their Rovivadi twins.
constexpr TONE kTones[] = {
    {"Signal.wav", 880, 1.0, 0.30, true},         {"Chat.wav", 1320, 1.2, 0.12, false},
    {"CommandDead.wav", 330, 0.5, 0.60, true},    {"Recruit.wav", 660, 1.5, 0.20, false},
    {"build.wav", 180, 0.7, 0.10, true},
    {"TreeB.wav", 392, 1.0, 0.15, false},         {"TreeK.wav", 587, 1.0, 0.15, false},
    {"RockB.wav", 330, 0.9, 0.15, true},          {"RockK.wav", 494, 0.9, 0.15, true},
    {"Mineral1B.wav", 523, 1.1, 0.15, false},     {"Mineral1K.wav", 784, 1.1, 0.15, false},
    {"Mineral2.wav", 440, 1.1, 0.15, false},      {"Mineral2K.wav", 659, 1.1, 0.15, false},
    {"MagicB.wav", 698, 1.4, 0.25, false},        {"MagicK.wav", 1047, 1.4, 0.25, false},
    {"InvisibleB.wav", 622, 0.6, 0.25, false},    {"InvisibleK.wav", 932, 0.6, 0.25, false},
    {"InhabitantB.wav", 294, 1.2, 0.20, false},   {"InhabitantK.wav", 440, 1.2, 0.20, false},
    {"BuildingPlaceB.wav", 220, 0.8, 0.20, true}, {"BuildingPlaceK.wav", 330, 0.8, 0.20, true},
    {"BuildingBeginB.wav", 262, 1.3, 0.30, true}, {"BuildingBeginK.wav", 392, 1.3, 0.30, true},
};

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

std::vector<uint8_t> Wav(const TONE& t) {
    const int frames = static_cast<int>(t.seconds * kRate);
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, static_cast<uint32_t>(36 + frames * 2));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, kRate);
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, static_cast<uint32_t>(frames * 2));
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double at = double(i) / frames;
        const double hertz = t.hertz * (1.0 + (t.glide - 1.0) * at);
        phase += hertz / kRate;
        phase -= std::floor(phase);
        double wave = t.square ? (phase < 0.5 ? 0.6 : -0.6) : std::sin(phase * 6.283185307179586);
        // A quick rise and a falling tail, so that no sound clicks.
        const double envelope = std::min(1.0, at * 40.0) * (1.0 - at) * (1.0 - at);
        const int value = static_cast<int>(std::lround(wave * envelope * 12000.0));
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    return b;
}

}  // namespace

bool GenerateSounds(const GEN_CONTEXT& ctx) {
    for (const TONE& t : kTones) {
        const std::vector<uint8_t> bytes = Wav(t);
        if (!WriteGeneratedFile(ctx, std::filesystem::path("Sound") / t.file, bytes.data(), bytes.size())) return false;
    }
    return true;
}
