/*
 * Reads and writes little-endian values byte by byte, so the result does not depend on the host's
 * byte order. The reader's fixed-size reads all go through Bytes, which checks the bounds and sets
 * the failure flag. Wider values are built from narrower ones, and floats travel as their bit
 * patterns.
 */
#include "engine/base/byte_io.h"

#include <bit>

namespace kl {

void ByteReader::Seek(size_t offset) {
    // An offset equal to the size is allowed and means the end. A good Seek does not clear an
    // earlier failure.
    if (offset > size_) {
        failed_ = true;
        pos_ = size_;
        return;
    }
    pos_ = offset;
}

void ByteReader::Skip(size_t count) {
    // Comparing with remaining() avoids pos_ + count, which could wrap for a huge count.
    if (count > remaining()) {
        failed_ = true;
        pos_ = size_;
        return;
    }
    pos_ += count;
}

bool ByteReader::Require(size_t count) {
    // Unlike Skip, a failure here leaves the position where it was.
    if (count > remaining()) failed_ = true;
    return !failed_;
}

bool ByteReader::Bytes(void* out, size_t count) {
    if (failed_ || count > remaining()) {
        // A field that does not fit is zero as a whole, never half read.
        if (count) std::memset(out, 0, count);
        failed_ = true;
        pos_ = size_;
        return false;
    }
    if (count) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
}

uint8_t ByteReader::U8() {
    uint8_t b[1];
    Bytes(b, 1);
    return b[0];
}

uint16_t ByteReader::U16() {
    uint8_t b[2];
    Bytes(b, 2);
    // Bytes 34 12 give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteReader::U32() {
    uint8_t b[4];
    Bytes(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint64_t ByteReader::U64() {
    // Two statements fix the order: within one expression the halves could be read either way
    // round.
    const uint64_t low = U32();
    const uint64_t high = U32();
    return low | (high << 32);
}

float ByteReader::F32() { return std::bit_cast<float>(U32()); }
double ByteReader::F64() { return std::bit_cast<double>(U64()); }

void ByteWriter::U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}

void ByteWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
void ByteWriter::F64(double v) { U64(std::bit_cast<uint64_t>(v)); }

void ByteWriter::Bytes(const void* data, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
}

void ByteWriter::PatchU32(size_t offset, uint32_t v) {
    // A patch that does not fit wholly inside the written bytes is dropped silently.
    if (offset + 4 > bytes_.size()) return;
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace kl
