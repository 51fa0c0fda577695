#pragma once
// Little-endian field-by-field reading and writing of binary files. A read past the end gives
// zeros and sets a sticky failure flag; a loader checks ok() once per record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kl {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool ok() const { return !failed_; }
    bool failed() const { return failed_; }
    void Fail() { failed_ = true; }
    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    // Moves to an absolute offset; beyond the end fails and leaves the reader at the end.
    void Seek(size_t offset);
    void Skip(size_t count);

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    int8_t I8() { return static_cast<int8_t>(U8()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    float F32();
    double F64();
    // Copies count bytes; when they are not all there (or the reader has failed) the output is
    // all zeros, the reader fails and moves to the end.
    bool Bytes(void* out, size_t count);
    // True when count more bytes are there; otherwise fails (use before sizing from a count).
    bool Require(size_t count);
    const uint8_t* Current() const { return data_ + pos_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool failed_ = false;
};

class ByteWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t count);
    // Overwrites already written bytes (a count patched in after its items).
    void PatchU32(size_t offset, uint32_t v);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace kl
