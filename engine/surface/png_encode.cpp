/*
 * Writes pixels as a PNG into a byte vector through stb_image_write, answering an empty vector for
 * unusable arguments.
 */
#include "engine/surface/png_encode.h"

#include <stb/stb_image_write.h>

namespace kl {

std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int channels) {
    std::vector<uint8_t> out;
    if (pixels == nullptr || width <= 0 || height <= 0 || channels < 1 || channels > 4) return out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            // Appending keeps the bytes in order even if the encoder delivers them in pieces.
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                          static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, channels, pixels, width * channels);
    return out;
}

}  // namespace kl
