#pragma once
// Records the display device hands across its interface: DISPLAY_MODE and FRAME_LOCK.
#include <cstdint>

struct DISPLAY_MODE {
    int width = 0;
    int height = 0;
    int bits = 0;  // bits per pixel
};

inline bool operator==(const DISPLAY_MODE& a, const DISPLAY_MODE& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

// Answer of GDevice::LockFrame: the frame the next GDevice::Present shows, game width x height
// 1:5:5:5 pixels, rows pitch bytes apart (always 2 x width). width and height let the caller
// check that what it copies fits; pixels is null while there is no frame (game size 0).
struct FRAME_LOCK {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};
