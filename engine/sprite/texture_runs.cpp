// The run forms of sprites: encoding shape and pixel runs from a rendered image, the mirrored
// copies, the stage copies of landscape resources, team-colour patches and rebasing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/device/device.h"
#include "engine/raster/raster.h"
#include "engine/raster/texture_runs.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/stretch_blit.h"

GSurface* ConversionSurface = nullptr;
// Bytes per row; 0 means not recorded yet. EncodeRuns takes it as a hidden input through
// EncodingPitch, so code that changes it for one conversion must put it back.
int LandscapePitch = 0;
int FramePitch = 0;

namespace {

constexpr int kStagePercents[3] = {70, 50, 30};
constexpr int kTreeClass = 0x10;

// Before the session records the screen pitches, runs are measured with the screen's width
// (and never so narrow that a row step could be mistaken for a column step).
int EncodingPitch(int width) {
    if (LandscapePitch > 0) return LandscapePitch;
    int pitch = CurrentSpriteManager && CurrentSpriteManager->screen_width > 0
                    ? CurrentSpriteManager->screen_width * 2
                    : 2048;
    // This minimum keeps 2 * width below half a row, which RebaseTextureRuns needs to tell rows
    // from columns. A sprite 1000 pixels wide gets 4004 instead of 2048. A recorded LandscapePitch
    // is returned without this limit.
    return std::max(pitch, 4 * std::max(width, 0) + 4);
}

int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

void WriteInt32(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

int32_t ClampOffset(int64_t offset) {
    return static_cast<int32_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX));
}

// Writes one record for each run of opaque pixels, row by row: a count byte, a 4-byte offset and,
// for pixel runs, two bytes per pixel. A count of 0 ends the list, so an image with nothing opaque
// gives the single byte 0.
std::vector<uint8_t> EncodeRuns(const GSurface& surface, const Sprite& sprite, bool shape) {
    std::vector<uint8_t> out;
    const int width = std::min(sprite.Width(), surface.GetWidth());
    const int height = std::min(sprite.Height(), surface.GetHeight());
    const uint16_t* pixels = surface.GetPixels();
    const int64_t pitch = EncodingPitch(sprite.Width());
    bool first = true;
    int previous_row = 0;
    int reference = 0;
    for (int row = 0; pixels && row < height; ++row) {
        const uint16_t* line = pixels + static_cast<size_t>(row) * surface.GetWidth();
        int column = 0;
        while (column < width) {
            if (kl::IsEmptyPixel(line[column])) {
                ++column;
                continue;
            }
            const int start = column;
            // A span longer than kMaxRunLength is split over several records, because the count is
            // stored in one byte.
            while (column < width && !kl::IsEmptyPixel(line[column]) &&
                   column - start < kl::kMaxRunLength)
                ++column;
            const int n = column - start;
            // The first offset is measured from the origin, less lift rows; a later one from the
            // previous run's row and reference column. With pitch 2048 and lift 10, a first run at
            // row 12, column 5 gives 2 * 2048 + 10 = 4106; a run at row 13, column 3 with
            // reference 5 then gives 2048 - 4 = 2044.
            const int64_t offset =
                first ? (row - int64_t(sprite.geometry.lift)) * pitch + int64_t(start) * 2
                      : (row - int64_t(previous_row)) * pitch + (int64_t(start) - reference) * 2;
            out.push_back(static_cast<uint8_t>(n));
            const size_t at = out.size();
            out.resize(at + 4);
            WriteInt32(out.data() + at, ClampOffset(offset));
            if (!shape) {
                for (int i = start; i < column; ++i) {
                    const uint16_t p = line[i] & 0x7FFF;
                    out.push_back(static_cast<uint8_t>(p));
                    out.push_back(static_cast<uint8_t>(p >> 8));
                }
            }
            first = false;
            previous_row = row;
            reference = kl::ReferenceColumnAfter(start, n, shape);
        }
    }
    out.push_back(0);
    return out;
}

// The mirrored copy's origin lies width - 1 pixels to the right of the normal one.
void ShiftFirstOffset(std::vector<uint8_t>& runs, int width) {
    if (runs.size() < 5 || runs[0] == 0) return;
    // Later offsets are relative to the run before, so moving the first moves them all. At width
    // 10 it loses 18 bytes: a run at column 9 of the mirrored image gets a column part of 18 - 18
    // = 0.
    WriteInt32(runs.data() + 1, ClampOffset(int64_t(ReadInt32(runs.data() + 1)) + 2 - 2 * width));
}

void MirrorRows(GSurface& surface, int width, int height) {
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return;
    width = std::min(width, surface.GetWidth());
    height = std::min(height, surface.GetHeight());
    for (int y = 0; y < height; ++y) {
        uint16_t* row = kl::PixelRow(view, y);
        // Reverses the sprite's own columns only; turning the whole row of a wider surface would
        // move the image out of the encoded area.
        std::reverse(row, row + std::max(width, 0));
    }
}

// Every opaque span gains one black pixel on its right, inside the sprite's width.
void AddRightEdges(GSurface& surface, int width, int height) {
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return;
    width = std::min(width, surface.GetWidth());
    height = std::min(height, surface.GetHeight());
    for (int y = 0; y < height; ++y) {
        uint16_t* row = kl::PixelRow(view, y);
        bool after_opaque = false;
        for (int x = 0; x < width; ++x) {
            // Tested before the black pixel is written, so that pixel does not count as opaque for
            // its neighbour and the edge stays one pixel wide. A span that reaches the last column
            // gains nothing.
            const bool empty = kl::IsEmptyPixel(row[x]);
            if (empty && after_opaque) row[x] = 0x0000;
            after_opaque = !empty;
        }
    }
}

// The runs now in pixel_data and mirrored_runs, measured with pitch.
void StoreRuns(Sprite& sprite, uint8_t form, int pitch) {
    sprite.SyncGeometry(form);
    // BuildMirroredTexture reads this pitch back to draw the runs again, so it must be the one
    // they were encoded with.
    sprite.geometry.run_pitch = pitch;
    sprite.mirrored_geometry.run_pitch = pitch;
}

// The conversion surface when the sprite fits it, else a scratch surface of the sprite's size.
class ConversionImage {
public:
    explicit ConversionImage(const Sprite& sprite) {
        if (ConversionSurface && ConversionSurface->GetWidth() >= sprite.Width() &&
            ConversionSurface->GetHeight() >= sprite.Height()) {
            surface_ = ConversionSurface;
        } else {
            surface_ = kl::NewSpriteSurface(sprite.Width(), sprite.Height());
            owned_ = true;
        }
    }
    ~ConversionImage() {
        if (owned_) kl::DeleteSpriteSurface(surface_);
    }
    ConversionImage(const ConversionImage&) = delete;
    ConversionImage& operator=(const ConversionImage&) = delete;
    GSurface* get() const { return surface_; }

private:
    GSurface* surface_ = nullptr;
    bool owned_ = false;
};

bool HasSize(const Sprite& sprite) { return sprite.Width() > 0 && sprite.Height() > 0; }

std::vector<uint8_t>& RunsOf(Sprite& sprite, bool mirrored) {
    return mirrored ? sprite.mirrored_runs : sprite.pixel_data;
}

// Has to be called while the runs still hold the marker: the places are found by that value, and
// last_colour starts with it. Runs without a marker leave the list null, which makes
// SetTextureTeamColour return at once.
void MakePatchList(std::unique_ptr<COLOUR_PATCHES>& list, const std::vector<uint8_t>& runs) {
    if (list) return;
    std::vector<uint32_t> distances;
    if (FindTeamColourPatches(runs, distances) == 0) return;
    list = std::make_unique<COLOUR_PATCHES>();
    list->distances = std::move(distances);
    list->last_colour = kTeamColourMarker;
}

}  // namespace

bool CreateConversionSurface(SpriteManager& manager) {
    FreeConversionSurface(manager);
    const int width = std::max(manager.largest_any_width, manager.largest_width);
    const int height = std::max(manager.largest_any_height, manager.largest_height);
    ConversionSurface = kl::NewSpriteSurface(std::max(width, 0), std::max(height, 0),
                                             manager.GetDevice());
    return ConversionSurface != nullptr;
}

void FreeConversionSurface(SpriteManager& manager) {
    kl::DeleteSpriteSurface(ConversionSurface, manager.GetDevice());
    ConversionSurface = nullptr;
}

std::vector<uint8_t> EncodeTextureRuns(const GSurface& surface, const Sprite& sprite) {
    return EncodeRuns(surface, sprite, true);
}

std::vector<uint8_t> EncodePixelRuns(const GSurface& surface, const Sprite& sprite) {
    return EncodeRuns(surface, sprite, false);
}

// For pixel runs only, since it steps 5 + 2 * n bytes per record. Distances are in bytes and count
// the record headers too. In a first record of 3 pixels with markers at the first and third, the
// places are bytes 5 and 9, giving 5 and 4; a marker opening the next record is at byte 16 and
// adds 7.
int FindTeamColourPatches(const std::vector<uint8_t>& runs, std::vector<uint32_t>& distances) {
    distances.clear();
    size_t pos = 0;
    size_t last = 0;
    while (pos < runs.size() && runs[pos] != 0) {
        const size_t n = runs[pos];
        const size_t first_pixel = pos + 5;
        if (first_pixel + 2 * n > runs.size()) break;  // a cut-off record ends the scan
        for (size_t i = 0; i < n; ++i) {
            const size_t at = first_pixel + 2 * i;
            const uint16_t p = static_cast<uint16_t>(runs[at] | runs[at + 1] << 8);
            if (p != kTeamColourMarker) continue;
            distances.push_back(static_cast<uint32_t>(at - last));
            last = at;
        }
        pos = first_pixel + 2 * n;
    }
    return static_cast<int>(distances.size());
}

void RebaseTextureRuns(int new_pitch, Sprite& sprite, int old_pitch) {
    if (new_pitch == old_pitch || new_pitch <= 0 || old_pitch <= 0) return;
    const uint8_t form = sprite.geometry.form;
    if (form != kFormShapeRuns && form != kFormPixelRuns) return;
    std::vector<uint8_t>& runs = sprite.pixel_data;
    const int64_t width = sprite.Width();
    size_t pos = 0;
    while (pos + 5 <= runs.size() && runs[pos] != 0) {
        const int64_t o = ReadInt32(runs.data() + pos + 1);
        // Division truncates towards zero, so r takes the sign of o. An r beyond 2 * width is too
        // long for a column step: the run lies one row further, with a column step the other way.
        // From pitch 2048 to 1024 at width 20, 2044 is one row less 4 bytes: q = 0, r = 2044, and
        // moved = 2044 + 1024 - 2048 = 1020, again one row less 4.
        const int64_t q = o / old_pitch;
        const int64_t r = o - old_pitch * q;
        int64_t moved = new_pitch * q + r;
        if (r < 0 && r < -2 * width)
            moved += old_pitch - new_pitch;
        else if (r >= 0 && r > 2 * width)
            moved += new_pitch - old_pitch;
        WriteInt32(runs.data() + pos + 1, ClampOffset(moved));
        pos += 5 + (form == kFormPixelRuns ? 2 * size_t(runs[pos]) : 0);
    }
    sprite.geometry.run_pitch = new_pitch;
}

void Sprite::ConvertToTexture(bool edge, bool mirrored) {
    if (!HasSize(*this)) return;
    const ConversionImage image(*this);
    GSurface* surface = image.get();
    if (surface == nullptr) return;
    RenderToSurface(surface);
    state = 2;
    const int width = Width();
    // Done before both encodings, so the mirrored copy has this edge on its left side.
    if (edge) AddRightEdges(*surface, width, Height());
    pixel_data = EncodeTextureRuns(*surface, *this);
    if (mirrored) {
        // Turns the surface in place, so the normal runs have to be encoded first.
        MirrorRows(*surface, width, Height());
        mirrored_runs = EncodeTextureRuns(*surface, *this);
        ShiftFirstOffset(mirrored_runs, width);
    }
    StoreRuns(*this, kFormShapeRuns, EncodingPitch(width));
}

void Sprite::ConvertToPixelRuns(bool with_mirror) {
    // A stone or mineral deposit is converted from its full-size entry, with its stage copies.
    Sprite* entry = this;
    Sprite* copies[3] = {};
    bool staged = false;
    // The class is in bits 4 to 6: a kind of 0x13 gives 0x10 and is converted alone, without stage
    // copies.
    if (capacity != 0 && (landscape_kind & 0x70) != kTreeClass) {
        Sprite* full = nullptr;
        if (kl::FindStageCycle(*this, full, copies)) {
            entry = full;
            staged = true;
        }
    }
    if (entry->state == 0) entry->LoadPixels();
    // Team-coloured pixels come out as the marker, so their places can be found in the runs.
    entry->SetTeamColour(kTeamColourMarker, false, false);
    if (!HasSize(*entry)) return;
    const ConversionImage image(*entry);
    GSurface* surface = image.get();
    if (surface == nullptr) return;
    entry->RenderToSurface(surface);
    entry->state = 2;
    const int width = entry->Width();
    const int height = entry->Height();
    const int pitch = EncodingPitch(width);
    entry->pixel_data = EncodePixelRuns(*surface, *entry);

    if (staged) {
        GSurface* scratch = kl::NewSpriteSurface(width, height);
        for (int k = 0; scratch && k < 3; ++k) {
            const int percent = kStagePercents[k];
            Sprite& copy = *copies[k];
            // One scratch surface serves all three stages, so the pixels of the stage before must
            // go or they could be encoded again.
            kl::ClearToTransparent(scratch);
            StretchBlit(G_RECT{0, 0, width, height}, scratch,
                        G_RECT{0, 0, width, kl::StageRows(*entry, percent)}, surface, 4, false);
            copy.geometry.anchor_y = kl::StageAnchorY(*entry, percent);
            copy.pixel_data = EncodePixelRuns(*scratch, copy);
            // Stage copies get no mirrored runs, even when with_mirror is set; old ones would no
            // longer match the new pixel_data.
            copy.mirrored_runs.clear();
            copy.state = 2;
            StoreRuns(copy, kFormPixelRuns, pitch);
        }
        kl::DeleteSpriteSurface(scratch);
    }
    if (with_mirror) {
        // Comes after the stages, which read the unmirrored image from this same surface.
        MirrorRows(*surface, width, height);
        entry->mirrored_runs = EncodePixelRuns(*surface, *entry);
        ShiftFirstOffset(entry->mirrored_runs, width);
    }
    StoreRuns(*entry, kFormPixelRuns, pitch);
}

// In state 2 the sprite already holds runs, so missing mirrored runs are made by drawing those,
// mirroring the picture and encoding it; in another state the sprite is converted from its pixels.
void Sprite::BuildMirroredTexture(bool with_mirror) {
    const int saved_pitch = LandscapePitch;
    if (state == 2) {
        if (with_mirror && mirrored_runs.empty() && HasSize(*this)) {
            const int width = Width();
            const int height = Height();
            const int pitch = geometry.run_pitch > 0 ? geometry.run_pitch : EncodingPitch(width);
            // The mirrored runs are encoded from this drawing and must hold the marker for
            // MakePatchList to find. last_colour becomes the marker too, so the next real colour
            // is written again.
            if (patches) SetTextureTeamColour(false, kTeamColourMarker);
            // A scratch surface of its own whose rows are as long as the runs': the work
            // surface is the depth buffer during play and must not be drawn over.
            GSurface* scratch = kl::NewSpriteSurface(std::max(width, pitch / 2), height);
            if (scratch) {
                kl::ClearToTransparent(scratch);
                const bool shape = geometry.form == kFormShapeRuns;
                {
                    const kl::RasterTargetScope keep;
                    kl::SelectTargetSurface(CurrentSpriteManager, scratch);
                    CSetWindow(0, 0, width, height);
                    // Shape runs come out in the single colour, which must not read as empty.
                    const uint16_t single = GetRasterState().colour;
                    if (shape) CSetColor(0x0000);
                    uint8_t placement[sizeof(IF_ON_WINDOW_DATA)] = {};
                    if (IfOnWindow(0, &geometry, geometry.anchor_x,
                                   geometry.anchor_y + geometry.lift, placement, 0) &
                        1)
                        AsmLandscapeTexture(56, nullptr, 0, 0);
                    CSetColor(single);
                }
                MirrorRows(*scratch, width, height);
                // EncodeRuns takes its pitch from here; otherwise the mirrored runs could be
                // measured with another pitch than the normal ones, while StoreRuns records one
                // for both.
                LandscapePitch = pitch;
                mirrored_runs = shape ? EncodeTextureRuns(*scratch, *this)
                                      : EncodePixelRuns(*scratch, *this);
                ShiftFirstOffset(mirrored_runs, width);
                kl::DeleteSpriteSurface(scratch);
                StoreRuns(*this, geometry.form, pitch);
            }
        }
    } else {
        // A recorded frame pitch replaces the landscape pitch for this conversion only; the saved
        // value is put back at the end.
        if (FramePitch > 0) LandscapePitch = FramePitch;
        ConvertToPixelRuns(with_mirror);
    }
    if (geometry.form == kFormPixelRuns) {
        MakePatchList(patches, pixel_data);
        MakePatchList(mirrored_patches, mirrored_runs);
    }
    LandscapePitch = saved_pitch;
}

// Adds up the distances and overwrites two bytes at each place, low byte first: distances 5 and 4
// change bytes 5-6 and 9-10. Each list remembers its own last colour, so normal and mirrored runs
// have to be set separately.
void Sprite::SetTextureTeamColour(bool mirrored, int colour) {
    std::unique_ptr<COLOUR_PATCHES>& list = mirrored ? mirrored_patches : patches;
    if (!list) return;
    const auto value = static_cast<uint16_t>(colour);
    if (value == list->last_colour) return;
    std::vector<uint8_t>& runs = RunsOf(*this, mirrored);
    size_t at = 0;
    for (uint32_t distance : list->distances) {
        at += distance;
        if (at + 1 >= runs.size()) break;
        runs[at] = static_cast<uint8_t>(value);
        runs[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    list->last_colour = value;
}
