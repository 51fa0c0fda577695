// "starter.ctl" and "starter2.ctl" read from bytes: a text is taken only when its length byte
// is 1 to 127 and the bytes are there; what is taken is the very bytes behind the length, and
// written again it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "editor/splash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = "unchanged";
    const bool read = ReadSplashMessage(std::span<const uint8_t>(data, size), text);
    const bool whole = size > 0 && data[0] >= 1 && data[0] <= kSplashTextMax && size >= size_t(1) + data[0];
    if (read != whole) __builtin_trap();
    if (!read) {
        if (text != "unchanged") __builtin_trap();
        return 0;
    }
    if (text.size() != data[0] || std::memcmp(text.data(), data + 1, text.size()) != 0) __builtin_trap();
    std::vector<uint8_t> bytes;
    std::string again;
    if (!EncodeSplashMessage(text, bytes) || !ReadSplashMessage(bytes, again) || again != text) __builtin_trap();
    if (bytes.size() != text.size() + 1 || std::memcmp(bytes.data(), data, bytes.size()) != 0) __builtin_trap();
    return 0;
}
