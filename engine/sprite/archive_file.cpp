/*
 * Walks an open archive front to back, keeping a position that is checked against the size given
 * at construction. The integer readers and Block get their data through Bytes, while Skip seeks. A
 * failed read moves the position to the end, and the kept failure makes later reads fail too. The
 * file's own offset must keep step with the position, so a ReadFileAt on the same FILE between two
 * reads would break the sequence.
 */
#include "engine/sprite/archive_file.h"

#include <sys/stat.h>

#include <cstring>

namespace kl {

namespace {

bool SeekTo(std::FILE* file, uint64_t position) {
    if (position > static_cast<uint64_t>(INT64_MAX)) return false;
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

}  // namespace

ArchiveFileReader::ArchiveFileReader(std::FILE* file, uint64_t size) : file_(file), size_(size) {
    if (!file_ || !SeekTo(file_, 0)) {
        size_ = 0;
        Fail("cannot be read");
    }
}

bool ArchiveFileReader::Bytes(void* out, size_t count) {
    // Comparing with remaining() rather than adding count to pos_ keeps a huge count from wrapping
    // round.
    if (!ok() || count > remaining()) {
        Fail("cut off");
        pos_ = size_;
        if (count) std::memset(out, 0, count);
        return false;
    }
    if (count && std::fread(out, 1, count, file_) != count) {
        // The file shrank under us.
        Fail("cut off");
        pos_ = size_;
        std::memset(out, 0, count);
        return false;
    }
    pos_ += count;
    return true;
}

uint8_t ArchiveFileReader::U8() {
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
}

uint16_t ArchiveFileReader::U16() {
    uint8_t b[2];
    Bytes(b, 2);
    // Low byte first: 0x34, 0x12 gives 0x1234.
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

int32_t ArchiveFileReader::I32() {
    uint8_t b[4];
    Bytes(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                uint32_t(b[3]) << 24);
}

bool ArchiveFileReader::Skip(uint64_t count) {
    if (!ok() || count > remaining() || !SeekTo(file_, pos_ + count)) {
        Fail("cut off");
        pos_ = size_;
        return false;
    }
    pos_ += count;
    return true;
}

const uint8_t* ArchiveFileReader::Block(size_t count) {
    if (!ok() || count > remaining()) {
        Fail("cut off");
        pos_ = size_;
        return nullptr;
    }
    // The bounds check comes before the resize, so a damaged count cannot ask for more memory than
    // the file's size.
    block_.resize(count);
    if (!Bytes(block_.data(), count)) return nullptr;
    return block_.data();
}

int64_t PlainFileSize(std::FILE* file) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool ReadFileAt(std::FILE* file, uint64_t position, void* out, size_t count) {
    if (!file || !SeekTo(file, position)) return false;
    return count == 0 || std::fread(out, 1, count, file) == count;
}

}  // namespace kl
