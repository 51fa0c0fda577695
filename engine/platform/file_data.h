#pragma once
// FILE_DATA: a whole file in memory. Reading into one replaces what it held.
#include <cstddef>
#include <cstdint>

struct FILE_DATA {
    uint8_t* data = nullptr;  // owned; none when empty
    int32_t length = 0;

    FILE_DATA() = default;
    FILE_DATA(const void* bytes, int32_t count) { Assign(bytes, count); }
    FILE_DATA(const FILE_DATA&) = delete;
    FILE_DATA& operator=(const FILE_DATA&) = delete;
    FILE_DATA(FILE_DATA&& other) noexcept : data(other.data), length(other.length) {
        other.data = nullptr;
        other.length = 0;
    }
    FILE_DATA& operator=(FILE_DATA&& other) noexcept;
    ~FILE_DATA() { Free(); }

    // Copies count bytes (a negative count or no bytes gives an empty FILE_DATA).
    void Assign(const void* bytes, int32_t count);
    // Takes ownership of a new[] buffer of count bytes.
    void Adopt(uint8_t* bytes, int32_t count);
    void Free();
};
