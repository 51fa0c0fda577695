#pragma once
// Whole-file helpers on real paths (UTF-8). Files that hold a user's work are written through
// WriteFileReplacing, so a crash never loses the old file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kl {

// Reads the whole file; false when it cannot be opened or read, or is larger than max_size.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                   size_t max_size = size_t(1) << 30);

// Writes into a uniquely named temporary file in the same folder, flushes and closes it
// (every step checked), then renames it over path. On failure the old file is untouched
// and the temporary one removed.
bool WriteFileReplacing(const std::filesystem::path& path, const void* data, size_t size);

}  // namespace kl
