#pragma once
// Holds ArchiveFileReader: bounded reading of an open sprite archive. Archives stay open for
// on-demand loading, so they are read through the file rather than whole; every read is
// checked against the file's size, and the first failure is kept with its reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace kl {

class ArchiveFileReader {
public:
    // Reads file from its start; size is the file's size in bytes.
    ArchiveFileReader(std::FILE* file, uint64_t size);

    bool ok() const { return failure_ == nullptr; }
    // Why reading stopped (the first reason given); null while ok.
    const char* failure() const { return failure_; }
    void Fail(const char* reason) {
        if (!failure_) failure_ = reason;
    }
    uint64_t position() const { return pos_; }
    uint64_t remaining() const { return size_ - pos_; }

    // Past the end (or after a failure) these give zeros and fail with "cut off".
    uint8_t U8();
    uint16_t U16();
    int32_t I32();
    bool Bytes(void* out, size_t count);
    bool Skip(uint64_t count);
    // count bytes into the reader's own buffer (valid until the next Block); null when they
    // are not there.
    const uint8_t* Block(size_t count);

private:
    std::FILE* file_;
    uint64_t size_;
    uint64_t pos_ = 0;
    const char* failure_ = nullptr;
    std::vector<uint8_t> block_;
};

// The size of an open plain file; -1 when it is not a plain file or its size is unknown.
int64_t PlainFileSize(std::FILE* file);
// Reads count bytes at position; false unless all of them were there.
bool ReadFileAt(std::FILE* file, uint64_t position, void* out, size_t count);

}  // namespace kl
