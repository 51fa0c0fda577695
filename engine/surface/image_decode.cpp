#include "engine/surface/image_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/surface/surface.h"

// The decoder (Debian's stb_image header) built here for the kinds the programs read: PNG
// pictures and cursors, JPEG loading pictures, BMP panels, TGA fonts and theme pictures. The
// other kinds' decoders are left out, so files of those kinds are refused.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS GSurface::kMaxPictureSide
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace kl {

namespace {

enum class ImageKind { Png, Jpeg, Bmp, Tga, Unknown };

// The kinds cannot be mistaken for one another: a TGA's second byte (its colour map type) is 0
// or 1, which no other kind's signature has there.
ImageKind KindOf(const uint8_t* data, size_t count) {
    if (count < 2) return ImageKind::Unknown;
    if (data[1] <= 1) return ImageKind::Tga;
    if (data[0] == 0x89 && data[1] == 'P') return ImageKind::Png;
    // The decoder lets fill bytes stand before the start marker too.
    if (data[0] == 0xFF && (data[1] == 0xD8 || data[1] == 0xFF)) return ImageKind::Jpeg;
    if (data[0] == 'B' && data[1] == 'M') return ImageKind::Bmp;
    return ImageKind::Unknown;
}

// Bytes past the end read as zero, as the decoder reads them.
int64_t ByteAt(const uint8_t* data, size_t count, size_t at) { return at < count ? data[at] : 0; }
int64_t U16At(const uint8_t* data, size_t count, size_t at) {
    return ByteAt(data, count, at) | ByteAt(data, count, at + 1) << 8;
}
int64_t S32At(const uint8_t* data, size_t count, size_t at) {
    return static_cast<int32_t>(uint32_t(U16At(data, count, at) | U16At(data, count, at + 2) << 16));
}
int64_t U16BigAt(const uint8_t* data, size_t count, size_t at) {
    return ByteAt(data, count, at) << 8 | ByteAt(data, count, at + 1);
}

// The fewest bytes a file of each kind can hold for the picture its header describes (0 when
// the header says too little; the decoder judges those). The sizes are already within the cap.

int64_t LeastTgaBytes(const uint8_t* data, size_t count, int64_t width, int64_t height) {
    // A header cut short counts too: 18 bytes is the least.
    const int64_t id_length = ByteAt(data, count, 0);
    const bool indexed = ByteAt(data, count, 1) == 1;
    const bool run_length = ByteAt(data, count, 2) >= 8;
    const int64_t palette_skip = U16At(data, count, 3);  // the decoder skips this many bytes
    const int64_t palette_entries = U16At(data, count, 5);
    const int64_t palette_bytes = indexed ? palette_entries * ((ByteAt(data, count, 7) + 7) / 8) : 0;
    const int64_t pixel_bytes = (ByteAt(data, count, 16) + 7) / 8;
    const int64_t pixels = width * height;
    // A run-length packet is one byte and at least one pixel, and covers at most 128 pixels.
    const int64_t image_bytes =
        run_length ? (pixels + 127) / 128 * (1 + pixel_bytes) : pixels * pixel_bytes;
    return 18 + id_length + (indexed ? palette_skip : 0) + palette_bytes + image_bytes;
}

int64_t LeastBmpBytes(const uint8_t* data, size_t count, int64_t width, int64_t height) {
    const int64_t header_size = S32At(data, count, 14);
    const int64_t bits = U16At(data, count, header_size == 12 ? 24 : 28);
    if (header_size < 12 || bits <= 0 || bits > 32) return 0;
    const int64_t row_bytes = (width * bits + 7) / 8;
    const int64_t stride = (width * bits + 31) / 32 * 4;
    // The last row's padding may be missing.
    return 14 + header_size + (height - 1) * stride + row_bytes;
}

// The fewest bytes of a JPEG whose frame header starts at `frame`: every 8 x 8 block of every
// component takes at least one bit (its first DC code).
int64_t LeastJpegFrameBytes(const uint8_t* data, size_t count, size_t frame, size_t length) {
    if (length < 8 || frame + length - 2 > count) return 0;
    const int64_t height = U16BigAt(data, count, frame + 1);
    const int64_t width = U16BigAt(data, count, frame + 3);
    const int components = static_cast<int>(ByteAt(data, count, frame + 5));
    if (length < 8 + 3 * size_t(components)) return 0;
    int h_max = 1;
    int v_max = 1;
    for (int c = 0; c < components; ++c) {
        const uint8_t factors = data[frame + 6 + 3 * c + 1];
        h_max = std::max(h_max, factors >> 4);
        v_max = std::max(v_max, factors & 15);
    }
    int64_t blocks = 0;
    for (int c = 0; c < components; ++c) {
        const uint8_t factors = data[frame + 6 + 3 * c + 1];
        const int64_t w = (width * (factors >> 4) + h_max - 1) / h_max;
        const int64_t h = (height * (factors & 15) + v_max - 1) / v_max;
        blocks += (w + 7) / 8 * ((h + 7) / 8);
    }
    return (blocks + 7) / 8;
}

// A Huffman table segment read as the decoder reads it (past the segment's end if its length
// says so). The decoder does not check that a table holds at most 256 codes and would write
// past its tables; false for such a segment.
bool HuffmanTablesFit(const uint8_t* data, size_t count, size_t at) {
    const auto byte = [&](size_t i) { return i < count ? data[i] : uint8_t(0); };
    int64_t left = U16BigAt(data, count, at) - 2;
    size_t p = at + 2;
    while (left > 0) {
        const uint8_t kind = byte(p++);
        if (kind >> 4 > 1 || (kind & 15) > 3) return true;  // refused by the decoder
        int codes = 0;
        for (int i = 0; i < 16; ++i) codes += byte(p++);
        if (codes > 256) return false;
        p += size_t(codes);
        left -= 17 + codes;
    }
    return true;
}

// Notes which tables a Huffman (or quantisation) table segment defines, walking it as the
// decoder does.
void NoteTables(const uint8_t* data, size_t count, size_t at, bool huffman, unsigned& dc,
                unsigned& ac) {
    int64_t left = U16BigAt(data, count, at) - 2;
    size_t p = at + 2;
    while (left > 0) {
        const int64_t kind = ByteAt(data, count, p++);
        if (huffman) {
            if (kind >> 4 > 1 || (kind & 15) > 3) return;
            int64_t codes = 0;
            for (int i = 0; i < 16; ++i) codes += ByteAt(data, count, p++);
            (kind >> 4 == 0 ? dc : ac) |= 1u << (kind & 3);
            p += size_t(codes);
            left -= 17 + codes;
        } else {
            if (kind >> 4 > 1 || (kind & 15) > 3) return;
            dc |= 1u << (kind & 3);
            const int64_t size = kind >> 4 ? 128 : 64;
            p += size_t(size);
            left -= 1 + size;
        }
    }
}

struct JpegScan {
    bool tables_fit = true;
    int64_t least_bytes = 0;
};

// The decoder does not clear its tables: a scan that uses a Huffman or quantisation table no
// segment defined would decode with whatever memory held before. True when every table the scan
// at `at` (its length field) and the frame use was defined.
bool ScanTablesDefined(const uint8_t* data, size_t count, size_t at, const uint8_t* frame,
                       size_t frame_length, bool progressive, unsigned dc, unsigned ac,
                       unsigned quant) {
    if (frame == nullptr) return true;  // refused by the decoder
    for (size_t c = 0; 8 + 3 * c + 3 <= frame_length; ++c)
        if ((quant >> (frame[6 + 3 * c + 2] & 3) & 1) == 0) return false;
    const int64_t components = ByteAt(data, count, at + 2);
    const size_t tail = at + 3 + 2 * size_t(components);
    const int64_t spectral_start = ByteAt(data, count, tail);
    const int64_t refinement = ByteAt(data, count, tail + 2) >> 4;
    const bool uses_dc = !progressive || (spectral_start == 0 && refinement == 0);
    const bool uses_ac = !progressive || spectral_start > 0;
    for (int64_t c = 0; c < components; ++c) {
        const int64_t tables = ByteAt(data, count, at + 3 + 2 * size_t(c) + 1);
        if (uses_dc && (dc >> (tables >> 4 & 3) & 1) == 0) return false;
        if (uses_ac && (ac >> (tables & 3) & 1) == 0) return false;
    }
    return true;
}

// Walks the segments the way the decoder finds them: stray and fill bytes are stepped over,
// entropy-coded data is crossed up to the next marker.
JpegScan ScanJpeg(const uint8_t* data, size_t count) {
    JpegScan scan;
    const uint8_t* frame = nullptr;  // the first frame header, from its precision byte
    size_t frame_length = 0;
    bool progressive = false;
    unsigned dc_tables = 0;  // one bit a table
    unsigned ac_tables = 0;
    unsigned quant_tables = 0;
    size_t at = 0;
    while (at + 1 < count) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        size_t m = at + 1;
        while (m < count && data[m] == 0xFF) ++m;
        if (m >= count) break;
        const uint8_t marker = data[m];
        at = m + 1;
        // Stuffed zero, restart and other markers without a length.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (marker == 0xD9) break;  // end of picture
        const size_t length = static_cast<size_t>(U16BigAt(data, count, at));
        if (length < 2) break;  // the decoder skips to the end
        if (marker == 0xC4) {
            if (!HuffmanTablesFit(data, count, at)) scan.tables_fit = false;
            NoteTables(data, count, at, true, dc_tables, ac_tables);
        }
        if (marker == 0xDB) NoteTables(data, count, at, false, quant_tables, quant_tables);
        if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && frame == nullptr &&
            at + length <= count && length >= 8) {
            // The decoder uses the first frame header only.
            frame = data + at + 2;
            frame_length = length;
            progressive = marker == 0xC2;
            scan.least_bytes = LeastJpegFrameBytes(data, count, at + 2, length);
        }
        if (marker == 0xDA && !ScanTablesDefined(data, count, at, frame, frame_length, progressive,
                                                 dc_tables, ac_tables, quant_tables))
            scan.tables_fit = false;
        at += length;
    }
    return scan;
}

// Every chunk must lie inside the file: the decoder would otherwise grow its buffer to the
// length a chunk claims (up to a gigabyte) before finding the data missing. Beyond that,
// compressed data cut short fails inside the decoder, and it checks that the decompressed rows
// fill the picture.
int64_t LeastPngBytes(const uint8_t* data, size_t count) {
    size_t at = 8;
    while (at + 8 <= count) {
        const int64_t length = U16BigAt(data, count, at) << 16 | U16BigAt(data, count, at + 2);
        const int64_t end = int64_t(at) + 12 + length;
        if (end > int64_t(count)) return end;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
        at = static_cast<size_t>(end);
    }
    return 0;
}

// Feeds the decoder from memory and notes when it asks for bytes past the end: the decoder
// would quietly read zeros there, and a picture cut short must be refused.
struct MemoryInput {
    const uint8_t* data = nullptr;
    size_t left = 0;
    bool overrun = false;

    static int Read(void* user, char* out, int size) {
        auto* in = static_cast<MemoryInput*>(user);
        if (size <= 0) return 0;
        if (in->left == 0) {
            in->overrun = true;
            return 0;
        }
        const size_t n = std::min(in->left, size_t(size));
        std::memcpy(out, in->data, n);
        in->data += n;
        in->left -= n;
        return static_cast<int>(n);
    }
    static void Skip(void* user, int n) {
        auto* in = static_cast<MemoryInput*>(user);
        if (n < 0) return;
        const size_t step = std::min(in->left, size_t(n));
        in->data += step;
        in->left -= step;
    }
    static int AtEnd(void* user) { return static_cast<MemoryInput*>(user)->left == 0 ? 1 : 0; }
};

const stbi_io_callbacks kMemoryCallbacks = {MemoryInput::Read, MemoryInput::Skip,
                                            MemoryInput::AtEnd};

}  // namespace

void RgbaFree::operator()(uint8_t* pixels) const { stbi_image_free(pixels); }

RgbaPixels DecodeRgba(const void* bytes, size_t count, int& width, int& height) {
    width = 0;
    height = 0;
    if (bytes == nullptr || count == 0 || count > size_t(INT_MAX)) return nullptr;
    const auto* data = static_cast<const uint8_t*>(bytes);
    const ImageKind kind = KindOf(data, count);
    if (kind == ImageKind::Unknown) return nullptr;
    int64_t least_bytes = 0;
    if (kind == ImageKind::Jpeg) {
        const JpegScan scan = ScanJpeg(data, count);
        // The decoder reads the tables while it looks for the size already.
        if (!scan.tables_fit) return nullptr;
        least_bytes = scan.least_bytes;
    } else if (kind == ImageKind::Png) {
        least_bytes = LeastPngBytes(data, count);
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    // Refuse oversized pictures, and pictures whose header promises more than the file holds,
    // before decoding them.
    if (!stbi_info_from_memory(data, static_cast<int>(count), &w, &h, &channels) ||
        !GSurface::IsAllowedPictureSize(w, h))
        return nullptr;
    if (kind == ImageKind::Tga) least_bytes = LeastTgaBytes(data, count, w, h);
    if (kind == ImageKind::Bmp) least_bytes = LeastBmpBytes(data, count, w, h);
    if (int64_t(count) < least_bytes) return nullptr;
    MemoryInput input{data, count, false};
    RgbaPixels pixels(stbi_load_from_callbacks(&kMemoryCallbacks, &input, &w, &h, &channels, 4));
    if (!pixels || input.overrun || !GSurface::IsAllowedPictureSize(w, h)) return nullptr;
    width = w;
    height = h;
    return pixels;
}

}  // namespace kl
