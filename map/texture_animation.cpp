/*
 * Loads a terrain texture's frames, adds darkened copies, packs them and finds texels in the
 * result. Load takes frames from PNG files, or from sprites when no file could be read;
 * AddTintedFrames appends copies through a colour table and so needs the surfaces still present;
 * BuildFrameRects makes a picture repeat inside itself and hands it to the atlas, freeing the
 * surfaces unless told to keep them. After that GetAnimatedTexel works from the places alone. One
 * TEXTURE_GEOMETRY has to serve both packing and lookup, since the periods used for reading depend
 * on how the frame was wrapped.
 */
#include "map/texture_animation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "data/game_config.h"
#include "engine/base/error_sink.h"
#include "engine/platform/platform.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface.h"

namespace {

constexpr int kFrameWrap = 32;
constexpr int32_t kMaxSide = GSurface::kMaxPictureSide;

std::string BaseName(const char* name, int number) {
    return std::string(name != nullptr ? name : "") + std::to_string(number);
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(text[i]) != fold(prefix[i])) return false;
    }
    return true;
}

// The "Image" folder's PNG files whose names begin with the base name (file names ignore case).
int CountFrameFiles(const std::string& base) {
    const char* folder = CurrentPlatform ? CurrentPlatform->GetImageFolder() : nullptr;
    int count = 0;
    for (const std::string& file : ListNamedFiles(folder ? folder : "Image/", "png"))
        if (StartsWithIgnoringCase(file, base)) ++count;
    return count;
}

void ClearFrame(GSurface& frame) {
    frame.Clear(0);
    frame.FreeAlphaPlane();
    frame.SetOpaqueFlag(true);
}

// Makes slot i a frame when it has none.
GSurface* EnsureFrame(std::vector<GSurface*>& frames, int i, int width, int height) {
    // A frame already in the slot is kept whatever its size; width and height matter only for a
    // new one, and BuildFrameRects checks the size again before packing. Null means no surface
    // could be made.
    if (frames[i] == nullptr) frames[i] = kl::NewSpriteSurface(width, height);
    return frames[i];
}

// Columns from L on repeat the columns L before them, then rows from H on the rows H above, so
// the picture repeats with period L across and H down (transparent marks included).
void WrapFrame(GSurface& frame, const TEXTURE_GEOMETRY& geometry) {
    const SURFACE_LOCK& view = frame.Lock();
    if (view.pixels == nullptr) return;
    const int width = std::min(geometry.texture_width, frame.GetWidth());
    const int height = std::min(geometry.texture_height, frame.GetHeight());
    const int length = geometry.length;
    for (int y = 0; y < height; ++y) {
        uint16_t* row = kl::PixelRow(view, y);
        // Going left to right lets the copy feed itself: with L 100 and a width of 256, columns
        // 200 to 255 read columns 100 to 155, written a moment earlier. Columns go before rows, so
        // that the rows copied below are already wrapped across.
        for (int x = length; x < width; ++x) row[x] = row[x - length];
    }
    for (int y = geometry.height; y < height; ++y)
        std::memcpy(kl::PixelRow(view, y), kl::PixelRow(view, y - geometry.height), size_t(width) * 2);
}

}  // namespace

// A length of 130 and a height of 70 give periods 128 and 64 and a texture of 288 x 96. Rounding
// drops at most 31 columns or 15 rows, less than the added 160 and 32, so the repeat column and
// row lie inside the frame.
TEXTURE_GEOMETRY TextureGeometryOf(int32_t length, int32_t height) {
    TEXTURE_GEOMETRY g;
    g.length = std::clamp<int32_t>(length, 32, kMaxSide);
    g.height = std::clamp<int32_t>(height, 16, kMaxSide);
    g.period_x = g.length / 32 * 32;
    g.period_y = g.height / 16 * 16;
    g.texture_width = g.period_x + 160;
    g.texture_height = g.period_y + 32;
    return g;
}

TEXTURE_GEOMETRY TextureGeometryOf(const GAME_CONFIG_VALUES& config) {
    return TextureGeometryOf(config.waterAnimationWidth, config.waterAnimationHeight);
}

int CountAnimationFrameFiles(const char* name, int number) {
    const std::string base = BaseName(name, number);
    const int files = CountFrameFiles(base);
    if (files > 0) return files;
    return CurrentSpriteManager ? CurrentSpriteManager->CountSpritesWithPrefix(base.c_str()) : 0;
}

bool TextureAnimation::Load(const char* name, int number, int width, int height) {
    const std::string base = BaseName(name, number);
    SpriteManager* manager = CurrentSpriteManager;
    // As CountAnimationFrameFiles counts, knowing which of the two it was.
    const int files = CountFrameFiles(base);
    const bool from_files = files > 0;
    frame_count = from_files ? files : manager ? std::max(manager->CountSpritesWithPrefix(base.c_str()), 0) : 0;
    // Frames beyond the new count (from an earlier load) go.
    for (size_t i = frame_count; i < frames.size(); ++i) kl::DeleteSpriteSurface(frames[i]);
    // resize only drops pointers, so the surplus surfaces must have been deleted first.
    frames.resize(static_cast<size_t>(frame_count), nullptr);

    // Loaded frames are packed to the front: a file that cannot be read leaves its slot to
    // the next one.
    int loaded = 0;
    for (int i = 0; i < frame_count; ++i) {
        const std::string file = base + std::to_string(i) + ".png";
        // The slot is loaded, not i: of three files with the second unreadable, file 0 goes to
        // slot 0, file 2 to slot 1, and slot 2 is cleared below.
        GSurface* frame = EnsureFrame(frames, loaded, width, height);
        if (frame == nullptr) continue;
        if (LoadImageToSurface(file.c_str(), frame))
            ++loaded;
        else if (from_files)
            kl::ReportErrorLine(("Texture frame not loaded: " + file).c_str());
    }

    if (loaded > 0) {
        // Slots the failed files left over are counted frames too.
        for (int i = loaded; i < frame_count; ++i)
            if (GSurface* frame = EnsureFrame(frames, i, width, height)) ClearFrame(*frame);
        return frame_count > 0;
    }

    // Reached when no image loaded, even if files were counted; frame_count is then still the file
    // count. Sprites are taken at consecutive numbers from the first match on.
    const int first = manager ? manager->FindFirstSpriteWithPrefix(base.c_str(), 0) : -1;
    for (int i = 0; i < frame_count; ++i) {
        GSurface* frame = EnsureFrame(frames, i, width, height);
        if (frame != nullptr) ClearFrame(*frame);
        if (manager == nullptr) continue;
        // Asked even for a sprite that is not there, so that the lookup answers stay in step.
        const Sprite* sprite = first >= 0 ? manager->GetSprite(first + i) : nullptr;
        const int index = manager->GetSpriteIndex(sprite ? sprite->name.c_str() : "");
        if (index >= 0 && frame != nullptr) DrawSpriteIndexToSurface(index, frame, 0);
    }
    return frame_count > 0;
}

void TextureAnimation::AddTintedFrames(const uint16_t* table, int n) {
    if (table == nullptr || frame_count <= 0) return;
    if (n < 1 || n > frame_count) n = frame_count;
    // One missing surface stops the whole call before anything changes, so a caller can compare
    // frame_count to see whether copies were made.
    for (int i = 0; i < n; ++i)
        if (static_cast<size_t>(i) >= frames.size() || frames[i] == nullptr) return;
    frames.resize(std::max(frames.size(), static_cast<size_t>(frame_count) + n), nullptr);
    int made = 0;
    for (; made < n; ++made) {
        GSurface& source = *frames[made];
        GSurface* copy = kl::NewSpriteSurface(source.GetWidth(), source.GetHeight());
        if (copy == nullptr) break;
        const SURFACE_LOCK& from = source.Lock();
        const SURFACE_LOCK& to = copy->Lock();
        if (from.pixels != nullptr && to.pixels != nullptr) {
            for (int y = 0; y < source.GetHeight(); ++y) {
                const uint16_t* in = kl::PixelRow(from, y);
                uint16_t* out = kl::PixelRow(to, y);
                for (int x = 0; x < source.GetWidth(); ++x) out[x] = table[in[x] & 0x7FFF];
            }
        }
        GSurface*& slot = frames[static_cast<size_t>(frame_count) + made];
        kl::DeleteSpriteSurface(slot);
        slot = copy;
    }
    frame_count += made;
}

void TextureAnimation::BuildFrameRects(TextureAtlas& atlas, const TEXTURE_GEOMETRY& geometry,
                                       bool keep) {
    // All places start empty, so a frame that is skipped, missing, too small or refused by the
    // atlas keeps a place that GetAnimatedTexel answers with null.
    places.assign(static_cast<size_t>(std::max(frame_count, 0)), ATLAS_PLACE{});
    for (int i = 0; i < frame_count; ++i) {
        if (keep && i != 0 && i != frame_count - 1) continue;
        GSurface* frame = static_cast<size_t>(i) < frames.size() ? frames[i] : nullptr;
        if (frame == nullptr) continue;
        // A smaller frame has no room for the periods the texel lookup reads.
        const bool fits = frame->GetWidth() >= geometry.texture_width &&
                          frame->GetHeight() >= geometry.texture_height;
        if (fits) {
            WrapFrame(*frame, geometry);
            atlas.Allocate(places[i], *frame, {0, 0, geometry.texture_width, geometry.texture_height},
                           kFrameWrap);
        }
        if (!keep) {
            kl::DeleteSpriteSurface(frame);
            frames[i] = nullptr;
        }
    }
    // frame_count is left as it was while frames becomes empty, so from here places is the list
    // that matches it.
    if (!keep) {
        for (GSurface* frame : frames) kl::DeleteSpriteSurface(frame);
        frames.clear();
    }
}

void TextureAnimation::Release() {
    for (GSurface* frame : frames) kl::DeleteSpriteSurface(frame);
    frames.clear();
    places.clear();
    frame_count = 0;
    current_frame = 0;
}

// With a period_x of 96, x = -5 leaves the remainder -5 and becomes column 91, while x = 200
// becomes column 8.
uint16_t* GetAnimatedTexel(int x, const ATLAS_PLACE& place, int y, const TEXTURE_GEOMETRY& geometry) {
    if (place.first == nullptr || geometry.period_x <= 0 || geometry.period_y <= 0) return nullptr;
    int column = x % geometry.period_x;
    if (column < 0) column += geometry.period_x;
    int row = y % geometry.period_y;
    if (row < 0) row += geometry.period_y;
    // With H 100 and a period_y of 96, y = 192 leaves 0 and reads row 91, while y = 193 reads row
    // 1.
    if (row == 0) row = std::max(geometry.height - 9, 0);
    uint16_t* part = place.first;
    // In a texture cut in two, column 90 with a first_width of 60 becomes column 30 of the second
    // part; both parts share one pitch.
    if (column >= place.first_width && place.second != nullptr) {
        column -= place.first_width;
        part = place.second;
    }
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(part) +
                                       static_cast<ptrdiff_t>(row) * place.pitch) +
           column;
}
