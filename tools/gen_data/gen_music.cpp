// The sample music in "Music": two small XM modules, "free_falling.xm" for the menus and
// "ether.xm" for the games (the tracks without an MP3 of their own fall back to them). Each has
// four channels and three instruments, every one a looped single-cycle wave at C-4 (32 samples
// a cycle at 8,363 Hz), and a few patterns of a chord progression that the player loops.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gen_data/generator.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kCycle = 32;
constexpr uint8_t kNoteOff = 97;

void Put8(Bytes& b, int v) { b.push_back(static_cast<uint8_t>(v)); }
void Put16(Bytes& b, int v) {
    Put8(b, v & 0xFF);
    Put8(b, (v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, static_cast<int>(v & 0xFFFF));
    Put16(b, static_cast<int>(v >> 16));
}
void PutText(Bytes& b, const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) Put8(b, i < text.size() ? text[i] : 0);
}

// One cycle of each wave, -100..100: sine, a soft square and a triangle.
constexpr std::array<int8_t, kCycle> kSine = {0,   20,  38,  56,  71,  83,  92,  98,  100, 98,  92,
                                              83,  71,  56,  38,  20,  0,   -20, -38, -56, -71, -83,
                                              -92, -98, -100, -98, -92, -83, -71, -56, -38, -20};

std::array<int8_t, kCycle> Wave(int kind) {
    std::array<int8_t, kCycle> wave{};
    for (int i = 0; i < kCycle; ++i) {
        if (kind == 0) wave[i] = kSine[i];
        else if (kind == 1) wave[i] = static_cast<int8_t>(i < kCycle / 2 ? 60 : -60);
        else wave[i] = static_cast<int8_t>(i < kCycle / 2 ? -96 + i * 12 : 96 - (i - kCycle / 2) * 12);
    }
    return wave;
}

struct CELL {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};
using PATTERN = std::array<std::array<CELL, kChannels>, kRows>;

// XM notes: 1 is C-0; semitone 0 is C.
uint8_t Note(int semitone, int octave) { return static_cast<uint8_t>(1 + octave * 12 + semitone); }

struct CHORD {
    int root;  // semitone of the root, octave 3 for the bass
    int third, fifth;
};

// A pattern of one chord a quarter: the bass on the root, an arpeggio of the chord and a slow
// melody line on the given notes (semitone, octave; -1 rests).
PATTERN MakePattern(const std::array<CHORD, 4>& chords, const std::array<int, 8>& melody, int arpeggio_octave) {
    PATTERN p{};
    for (int quarter = 0; quarter < 4; ++quarter) {
        const CHORD& c = chords[quarter];
        const int first = quarter * 16;
        p[first][1] = {Note(c.root, 2), 2, 0x30};
        p[first + 12][1] = {kNoteOff};
        const int notes[3] = {c.root, c.root + c.third, c.root + c.fifth};
        for (int step = 0; step < 8; ++step) {
            const int semitone = notes[step % 3];
            p[first + step * 2][2] = {Note(semitone % 12, arpeggio_octave + semitone / 12), 3, 0x22};
        }
        p[first][3] = {Note(c.root + c.fifth, 3), 3, 0x18};
        for (int half = 0; half < 2; ++half) {
            const int m = melody[quarter * 2 + half];
            if (m >= 0) p[first + half * 8][0] = {Note(m % 12, 4 + m / 12), 1, 0x2C};
            else p[first + half * 8][0] = {kNoteOff};
        }
    }
    return p;
}

void WritePattern(Bytes& b, const PATTERN& p) {
    Put32(b, 9);  // the pattern header's length
    Put8(b, 0);   // packing type
    Put16(b, kRows);
    Put16(b, kRows * kChannels * 5);
    for (const auto& row : p)
        for (const CELL& c : row) {
            Put8(b, c.note);
            Put8(b, c.instrument);
            Put8(b, c.volume);
            Put8(b, c.effect);
            Put8(b, c.parameter);
        }
}

void WriteInstrument(Bytes& b, const std::string& name, int wave_kind) {
    Put32(b, 263);  // the instrument header with its sample part
    PutText(b, name, 22);
    Put8(b, 0);
    Put16(b, 1);   // one sample
    Put32(b, 40);  // the sample header's size
    for (int i = 0; i < 96; ++i) Put8(b, 0);  // every note plays sample 0
    for (int i = 0; i < 48 + 48; ++i) Put8(b, 0);  // no envelopes
    for (int i = 0; i < 14; ++i) Put8(b, 0);  // envelope counts and types, no vibrato
    Put16(b, 0x400);  // fade-out
    for (int i = 0; i < 22; ++i) Put8(b, 0);
    // The sample header, then its 8-bit data as differences.
    Put32(b, kCycle);
    Put32(b, 0);
    Put32(b, kCycle);
    Put8(b, 64);  // volume
    Put8(b, 0);   // finetune
    Put8(b, 1);   // forward loop, 8 bits
    Put8(b, 128); // centre
    Put8(b, 0);   // relative note: a cycle of 32 at 8,363 Hz is C-4
    Put8(b, 0);
    PutText(b, name, 22);
    int previous = 0;
    for (int8_t v : Wave(wave_kind)) {
        Put8(b, (v - previous) & 0xFF);
        previous = v;
    }
}

Bytes Module(const std::string& title, int bpm, const std::vector<PATTERN>& patterns, const std::vector<int>& order) {
    Bytes b;
    PutText(b, "Extended Module: ", 17);
    PutText(b, title, 20);
    Put8(b, 0x1A);
    PutText(b, "gen_data", 20);
    Put16(b, 0x0104);
    Put32(b, 276);
    Put16(b, static_cast<int>(order.size()));
    Put16(b, 0);  // restart at the first order
    Put16(b, kChannels);
    Put16(b, static_cast<int>(patterns.size()));
    Put16(b, 3);  // instruments
    Put16(b, 1);  // linear frequencies
    Put16(b, 6);  // ticks a row
    Put16(b, bpm);
    for (int i = 0; i < 256; ++i) Put8(b, i < static_cast<int>(order.size()) ? order[size_t(i)] : 0);
    for (const PATTERN& p : patterns) WritePattern(b, p);
    WriteInstrument(b, "sine", 0);
    WriteInstrument(b, "square", 1);
    WriteInstrument(b, "triangle", 2);
    return b;
}

// Semitones from C: A minor, F, C, G for the menus; D minor, B flat, F, A for the games.
constexpr int kA = 9, kF = 5, kC = 0, kG = 7, kD = 2, kBb = 10, kE = 4;
constexpr int kMinor = 3, kMajor = 4, kFifth = 7;

}  // namespace

bool GenerateMusic(const GEN_CONTEXT& ctx) {
    const std::array<CHORD, 4> falling = {
        CHORD{kA, kMinor, kFifth}, CHORD{kF, kMajor, kFifth}, CHORD{kC, kMajor, kFifth}, CHORD{kG, kMajor, kFifth}};
    const std::vector<PATTERN> menu = {
        MakePattern(falling, {kE + 12, -1, kC + 12, kA, kG, -1, kD + 12, -1}, 4),
        MakePattern(falling, {kA + 12 - 12, kC + 12, kE + 12, -1, kG, kE, kD + 12, kC + 12}, 4),
    };
    const std::array<CHORD, 4> ether = {
        CHORD{kD, kMinor, kFifth}, CHORD{kBb, kMajor, kFifth}, CHORD{kF, kMajor, kFifth}, CHORD{kA, kMajor, kFifth}};
    const std::vector<PATTERN> game = {
        MakePattern(ether, {kD + 12, kF + 12, kBb, -1, kC + 12, kA, kE + 12, -1}, 3),
        MakePattern(ether, {kA, -1, kD + 12, kBb, kF, kA, kC + 12 + 1, -1}, 3),
        MakePattern(ether, {-1, kD, -1, kF, -1, kA, -1, kE}, 4),
    };
    const Bytes free_falling = Module("free falling", 110, menu, {0, 1, 0, 1});
    const Bytes ether_module = Module("ether", 96, game, {0, 1, 2, 1});
    return WriteGeneratedFile(ctx, "Music/free_falling.xm", free_falling.data(), free_falling.size()) &&
           WriteGeneratedFile(ctx, "Music/ether.xm", ether_module.data(), ether_module.size());
}
