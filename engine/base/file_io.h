#pragma once
// Whole-file helpers on real paths (UTF-8): the one reader and the one writer of whole files.
// Files are written through WriteFileReplacing, so a failing write never loses the old file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kl {

// Reads the whole file in blocks; false when it is not a plain file, cannot be opened or
// read, or is larger than max_size. Nothing is allocated beyond max_size.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                   size_t max_size = size_t(1) << 30);

// Writes into a uniquely named temporary file in the same folder, flushes and closes it
// (every step checked), then renames it over path. On failure the old file is untouched
// and the temporary one removed. A path naming something other than a plain file (a
// folder, a device) is refused; a symbolic link is followed, and the file it names is
// replaced. A replaced file keeps its permission bits.
bool WriteFileReplacing(const std::filesystem::path& path, const void* data, size_t size);

// Appends the bytes to the file, making it when it is missing. When the write fails part way
// the file is cut back to its old length, so it never ends in a partial record.
bool AppendToFile(const std::filesystem::path& path, const void* data, size_t size);

}  // namespace kl
