/*
 * Gives each buffer a single owner: replacing the contents frees the old bytes, and a move leaves
 * its source empty.
 */
#include "engine/platform/file_data.h"

#include <cstring>

FILE_DATA& FILE_DATA::operator=(FILE_DATA&& other) noexcept {
    if (this != &other) {
        Free();
        data = other.data;
        length = other.length;
        other.data = nullptr;
        other.length = 0;
    }
    return *this;
}

void FILE_DATA::Assign(const void* bytes, int32_t count) {
    if (!bytes || count <= 0) {
        Free();
        return;
    }
    // Copied before Adopt frees the old buffer, so bytes may point into this object's own data.
    uint8_t* copy = new uint8_t[count];
    std::memcpy(copy, bytes, static_cast<size_t>(count));
    Adopt(copy, count);
}

void FILE_DATA::Adopt(uint8_t* bytes, int32_t count) {
    delete[] data;
    data = bytes;
    length = bytes ? count : 0;
}

void FILE_DATA::Free() {
    delete[] data;
    data = nullptr;
    length = 0;
}
