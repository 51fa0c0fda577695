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
