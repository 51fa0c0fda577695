/*
 * Reads and writes images as a stream of byte codes that move a cursor and carry spans of opaque
 * pixels. PixelCodeReader::Next follows the codes and hands out one span per call;
 * EncodePixelCodes produces such a stream, closed by kCodeEnd. Both sides must move the cursor
 * alike: a row move returns to column 0, a span leaves the cursor behind its last pixel, and a
 * palette stays in force until it is switched.
 */
#include "engine/raster/pixel_codes.h"

namespace kl {

namespace {

// Cursor moves stop growing far beyond any image: a long stream of skips or row moves would
// otherwise overflow the cursor. Every pixel there lies outside the image either way.
constexpr int32_t kCursorLimit = 1 << 30;

void Advance(int32_t& cursor, int32_t by) {
    // Comparing with the limit less the step avoids computing a sum that could overflow; by is
    // never negative here.
    cursor = cursor < kCursorLimit - by ? cursor + by : kCursorLimit;
}

}  // namespace

bool PixelCodeReader::Next(PIXEL_SPAN& span) {
    while (pos_ < size_) {
        // The top two bits choose the code: 11 ends the stream, 10 switches the palette, 01 moves
        // down rows and 00 skips columns. The low five bits and the next byte form a 13-bit value,
        // so 0x81 0x05 selects palette 261. Pixels always follow a switch, but follow a move only
        // when bit 0x20 is set.
        const uint8_t b = data_[pos_];
        if ((b & 0xC0) == 0xC0) {
            // Set only at an end code; a stream that is cut off leaves it alone, which tells the
            // two endings apart.
            clean_end_ = true;
            pos_ = size_;
            return false;
        }
        bool has_pixels = false;
        if ((b & 0xC0) == 0x80) {
            if (size_ - pos_ < 2) break;
            palette_ = (b & 0x1F) << 8 | data_[pos_ + 1];
            pos_ += 2;
            has_pixels = true;
        } else {
            if (size_ - pos_ < 2) break;
            const int32_t v = (b & 0x1F) << 8 | data_[pos_ + 1];
            pos_ += 2;
            if (b & 0x40) {
                Advance(row_, v);
                column_ = 0;
            } else {
                Advance(column_, v);
            }
            has_pixels = (b & 0x20) != 0;
        }
        if (!has_pixels) continue;
        if (pos_ >= size_) break;
        const int32_t n = data_[pos_++];
        // A span that claims more bytes than remain is dropped whole, and reading ends.
        if (size_ - pos_ < static_cast<size_t>(n)) break;
        span.column = column_;
        span.row = row_;
        span.palette = palette_;
        // The span points into the input without copying, so it is valid only as long as that
        // buffer.
        span.bytes = data_ + pos_;
        span.count = n;
        pos_ += n;
        Advance(column_, n);
        return true;
    }
    pos_ = size_;
    return false;
}

namespace {

void PutSpan(std::vector<uint8_t>& out, const uint8_t* bytes, int count) {
    out.push_back(static_cast<uint8_t>(count));
    out.insert(out.end(), bytes, bytes + count);
}

}  // namespace

std::vector<uint8_t> EncodePixelCodes(const CODE_IMAGE& image) {
    std::vector<uint8_t> out;
    const int w = image.width;
    const int h = image.height;
    const size_t pixels = w > 0 && h > 0 ? static_cast<size_t>(w) * h : 0;
    // Arrays too short for the stated size give a stream with nothing but the end code.
    if (image.palette.size() < pixels || image.index.size() < pixels) {
        out.push_back(kCodeEnd);
        return out;
    }
    int cursor_row = 0;
    int cursor_column = 0;
    // No valid palette is -1, so the first span always carries a switch.
    int palette = -1;
    std::vector<uint8_t> span;
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            const size_t at = static_cast<size_t>(y) * w + x;
            const int p = image.palette[at];
            if (p < 0 || p > kMaxPaletteNumber) {
                // A transparent pixel writes nothing; the gap becomes part of the next skip or row
                // move.
                ++x;
                continue;
            }
            // A span: consecutive opaque pixels of one palette, at most 255.
            span.clear();
            int end = x;
            // The count has one byte, so a run of 600 pixels is split into 255, 255 and 90.
            while (end < w && span.size() < 255 &&
                   image.palette[static_cast<size_t>(y) * w + end] == p) {
                span.push_back(image.index[static_cast<size_t>(y) * w + end]);
                ++end;
            }
            // Move the cursor to (x, y): rows first (back to column 0), then a skip.
            int rows = y - cursor_row;
            while (rows > 0) {
                // A move holds 13 bits, at most 8191: going down 10000 rows takes steps of 8191
                // and 1809.
                const int step = rows > 0x1FFF ? 0x1FFF : rows;
                out.push_back(static_cast<uint8_t>(0x40 | step >> 8));
                out.push_back(static_cast<uint8_t>(step & 0xFF));
                rows -= step;
                cursor_row += step;
                cursor_column = 0;
            }
            int skip = x - cursor_column;
            if (p != palette) {
                // The switch carries the span but no skip: skip first.
                while (skip > 0) {
                    const int step = skip > 0x1FFF ? 0x1FFF : skip;
                    out.push_back(static_cast<uint8_t>(step >> 8));
                    out.push_back(static_cast<uint8_t>(step & 0xFF));
                    skip -= step;
                }
                out.push_back(static_cast<uint8_t>(0x80 | p >> 8));
                out.push_back(static_cast<uint8_t>(p & 0xFF));
                palette = p;
            } else {
                while (skip > 0x1FFF) {
                    out.push_back(0x1F);
                    out.push_back(0xFF);
                    skip -= 0x1FFF;
                }
                // The last part of the skip carries the span: 300 columns give 0x21 0x2C. It is
                // written even for a skip of 0, as between two parts of a split run, because this
                // code announces the pixels.
                out.push_back(static_cast<uint8_t>(0x20 | skip >> 8));
                out.push_back(static_cast<uint8_t>(skip & 0xFF));
            }
            PutSpan(out, span.data(), static_cast<int>(span.size()));
            cursor_column = end;
            x = end;
        }
    }
    out.push_back(kCodeEnd);
    return out;
}

}  // namespace kl
