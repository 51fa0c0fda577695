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
    // Also the files a player changes get their generated contents (see WritePlayerFile).
    bool defaults = false;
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

// A file a player changes (the settings, the control files): a rebuild must not undo what the
// game's player set. Unless ctx.defaults is set, a file that is there is kept when fits says
// its bytes suit this build (fits none: whatever it holds), and is named in the one line
// GenerateSampleData prints at its end; a missing file, or one that does not fit, is written.
using FitsBuild = bool (*)(const std::vector<uint8_t>& bytes);
bool WritePlayerFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative, std::string_view bytes,
                     FitsBuild fits);
// The bytes of a player's file that is there (never with ctx.defaults); false when none.
bool ReadPlayerFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative, std::vector<uint8_t>& bytes);
// Names a player's file as kept, for that line.
void NoteKeptFile(const std::filesystem::path& relative);

// Runs every step in order into ctx.program_folder; false (with a line on stderr) at the first
// step that fails. Ends with the line naming the player's files it kept, when there are any.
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
