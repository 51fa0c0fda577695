#pragma once
// The sample-data generator: each step writes its files into the program folder. Output is
// deterministic: the same bytes on every run.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

struct GEN_CONTEXT {
    std::filesystem::path program_folder;  // build/GameKL
    std::filesystem::path source_folder;   // the source tree (tables kept there)
};

using GenStep = bool (*)(const GEN_CONTEXT&);

struct GEN_STEP {
    const char* name;
    GenStep run;
};

// Writes bytes to program_folder / relative, making the folders; reports failures on stderr.
bool WriteGeneratedFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative,
                        const void* data, size_t size);
bool WriteGeneratedFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative,
                        std::string_view text);

// Runs every step in order into ctx.program_folder; false (with a line on stderr) at the first
// step that fails.
bool GenerateSampleData(const GEN_CONTEXT& ctx);

// A well-mixed hash of a pixel position and a seed: the drawn sample pictures take their noise
// from it, so they come out the same on every run.
inline uint32_t PixelHash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 static_cast<uint32_t>(seed) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}
