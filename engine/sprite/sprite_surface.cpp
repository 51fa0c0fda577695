// Sprites rendered into ordinary surfaces: the sprite's own surface, the normal and shaded
// cache with its team-colour patches and block mask, and the slope textures of the atlas.
#include "engine/sprite/sprite_surface.h"

#include <algorithm>
#include <memory>

#include "engine/raster/raster.h"
#include "engine/sprite/drawing_support.h"
#include "engine/surface/stretch_blit.h"

namespace {

// Entry k applies to copies[k] in BuildStages, which passes it to both StageRows and StageAnchorY,
// so the height of a copy and its anchor come from the same percentage.
constexpr int kStagePercents[3] = {70, 50, 30};
// Compared with landscape_kind & 0x70, so only bits 4 to 6 count: 0x13 matches, 0x23 does not. A
// sprite of this class is built as one image even when its capacity is not 0.
constexpr int kTreeClass = 0x10;
// Side of a mask block in pixels. 8 x 8 gives 64 bits, which is just what the low and high halves
// of a BLOCK_MASK hold.
constexpr int kBlock = 8;

// Shades every sprite pixel; empty pixels stay empty, so the image keeps its outline.
void ShadeImage(GSurface& surface) {
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        uint16_t* row = kl::PixelRow(view, y);
        // Works in place, so a second call would shade the shaded colours again; callers take what
        // they need from the plain image first.
        for (int x = 0; x < surface.GetWidth(); ++x)
            if (!kl::IsEmptyPixel(row[x])) row[x] = kl::ShadeColour(row[x] & 0x7FFF);
    }
    surface.SetDirty(true);
}

void MirrorImage(GSurface& surface) {
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        uint16_t* row = kl::PixelRow(view, y);
        std::reverse(row, row + surface.GetWidth());
    }
}

// Team-coloured pixels hold the marker in an unshaded image.
std::vector<uint32_t> FindMarkerPixels(GSurface& surface) {
    // Each distance counts pixels from the previous marker, the first from the top left pixel,
    // going row by row. With width 10, markers at (3, 0) and (2, 1) lie at 3 and 12 and give 3, 9.
    // The width, not the pitch, is the row length, and SetTeamColour must walk the list the same
    // way.
    std::vector<uint32_t> distances;
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return distances;
    const int width = surface.GetWidth();
    int64_t last = 0;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        const uint16_t* row = kl::PixelRow(view, y);
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0x7FFF) != kTeamColourMarker) continue;
            const int64_t at = int64_t(y) * width + x;
            distances.push_back(static_cast<uint32_t>(at - last));
            last = at;
        }
    }
    return distances;
}

// Draws the sprite into a surface of its size as the cache keeps it: empty where the sprite
// has no pixel, the marker where its team colour goes.
void DrawForCache(Sprite& sprite, GSurface* surface) {
    DrawSpriteOnSurface(ColourToColorRef(kTransparentColour), surface, &sprite, 0, 0,
                        kNoColourRef, ColourToColorRef(kTeamColourMarker));
}

// Answers a reference to the pointer itself, so that a caller can store a new surface in the slot
// as well as read it.
GSurface*& SurfaceSlot(SpriteSurface& cache, bool shaded) {
    return shaded ? cache.shaded_surface : cache.normal_surface;
}

SpriteSurface& CacheOf(Sprite& sprite) {
    if (!sprite.cache) sprite.cache = std::make_unique<SpriteSurface>();
    return *sprite.cache;
}

}  // namespace

// With a null argument the sprite gets its own surface and ends in state 3; otherwise the caller's
// surface receives the image and the sprite ends in state 0. In both cases Unload has first
// dropped the sprite's earlier form, its surface cache and its patch lists.
void Sprite::RenderToSurface(GSurface* into) {
    if (Width() <= 0 || Height() <= 0) return;
    if (into != nullptr && into == surface) into = nullptr;  // Unload frees that one
    Unload();
    LoadPixels();
    GSurface* target = into;
    if (target == nullptr) {
        target = kl::NewSpriteSurface(Width(), Height());
        if (target == nullptr) {
            Unload();
            return;
        }
        surface = target;
    }
    // Filling with the transparent colour first leaves it wherever the sprite has no pixel, and
    // SetTransparentKey then makes that colour the key.
    DrawSpriteOnSurface(ColourToColorRef(kTransparentColour), target, this, 0, 0, kNoColourRef,
                        kNoColourRef);
    kl::SetTransparentKey(target);
    // The codes are read again from the archive before the next use in archive form.
    pixel_data.clear();
    pixel_data.shrink_to_fit();
    // Must follow the clearing of pixel_data, since geometry.pixels would otherwise still point at
    // the released bytes.
    SyncGeometry(kFormCodes);
    state = into == nullptr ? 3 : 0;
}

// Fills entries in a fixed order: plain, shaded if bit 0, mirrored if bit 1, mirrored and shaded
// if both. The caller must therefore provide room for up to four; flags 3 uses all four, flags 2
// uses entries 0 and 1. The sprite is left not loaded.
void Sprite::RenderSlopeTexture(int flags, SLOPE_TEXTURE* entries,
                                const std::function<uint16_t*(GSurface&)>& allocate) {
    if (entries == nullptr || !allocate) return;
    if (surface == nullptr) RenderToSurface(nullptr);
    if (surface == nullptr) return;
    const int number = kl::SpriteNumberOf(*this);
    // Fifteen bits remain for the number because bit 15 marks a mirrored copy: sprite 5 is stored
    // as 5 and its mirrored copy as 0x8005. A negative number becomes 0x7FFF.
    const auto id = static_cast<uint16_t>(number >= 0 ? number & 0x7FFF : 0x7FFF);
    const auto width = static_cast<uint16_t>(Width());
    const auto height = static_cast<uint16_t>(Height());
    int next = 0;
    auto put = [&](GSurface& image, bool mirrored) {
        SLOPE_TEXTURE& entry = entries[next++];
        entry.sprite = static_cast<uint16_t>(id | (mirrored ? 0x8000 : 0));
        // The atlas receives a copy, which is why the same surface can be shaded afterwards and
        // put again.
        entry.pixels = allocate(image);
        entry.width = width;
        entry.height = height;
    };
    put(*surface, false);
    if (flags & 1) {
        ShadeImage(*surface);
        put(*surface, false);
    }
    // The mirrored copies need a fresh rendering, because the sprite's own surface may already be
    // shaded. When no scratch surface can be made, the mirrored entries stay untouched.
    if (flags & 2) {
        GSurface* scratch = kl::NewSpriteSurface(Width(), Height());
        if (scratch) {
            RenderToSurface(scratch);
            MirrorImage(*scratch);
            put(*scratch, true);
            if (flags & 1) {
                ShadeImage(*scratch);
                put(*scratch, true);
            }
            kl::DeleteSpriteSurface(scratch);
        }
    }
    kl::DeleteSpriteSurface(surface);
    surface = nullptr;
    pixel_data.clear();
    SyncGeometry(kFormCodes);
    state = 0;
}

// Besides the surfaces, this resets what would make later calls skip work: an empty patch list
// lets Build search for markers again, the recorded colours let SetTeamColour write into new
// images, and the cleared flag lets BuildBlockMask run.
void SpriteSurface::Release() {
    kl::DeleteSpriteSurface(normal_surface);
    kl::DeleteSpriteSurface(shaded_surface);
    normal_surface = nullptr;
    shaded_surface = nullptr;
    normal_colour = kTransparentColour;
    shaded_colour = kTransparentColour;
    patches.clear();
    blocks.clear();
    block_runs.clear();
    phase_x = 0;
    phase_y = 0;
    has_block_mask = false;
}

// Makes the normal or the shaded image unless it exists already. Both images share one patch list
// and one block mask, taken from whichever is built first, which works because they have the same
// size and outline.
bool SpriteSurface::Build(Sprite& sprite, bool shaded) {
    if (SurfaceSlot(*this, shaded)) return true;
    // The cache needs the archive form.
    if (sprite.state == 2) {
        // Unload frees the sprite's cache, and that may be the very object this method runs on, so
        // it is moved out for the call and put back afterwards.
        std::unique_ptr<SpriteSurface> keep = std::move(sprite.cache);
        sprite.Unload();
        sprite.cache = std::move(keep);
    }
    // Codes still held from building the other image are used again; only missing ones are read
    // from the archive.
    if (sprite.state == 0 || sprite.pixel_data.empty()) sprite.LoadPixels();
    if (sprite.capacity != 0 && (sprite.landscape_kind & 0x70) != kTreeClass)
        return BuildStages(sprite);

    const int width = sprite.Width();
    const int height = sprite.Height();
    if (width <= 0 || height <= 0) return false;
    GSurface* image = kl::NewSpriteSurface(width, height);
    if (image == nullptr) return false;
    sprite.state = 3;
    // Evaluated before the new image goes into its slot. A shaded first build works too, as
    // DrawForCache always draws the markers unshaded.
    const bool first_build = !normal_surface && !shaded_surface && patches.empty();
    DrawForCache(sprite, image);
    // The places of the marker are taken before shading changes it.
    if (first_build) patches = FindMarkerPixels(*image);
    if (shaded) ShadeImage(*image);
    kl::SetTransparentKey(image);
    SurfaceSlot(*this, shaded) = image;
    BuildBlockMask(*image, sprite);
    return true;
}

// Builds the full sprite's two images and derives those of the three copies by squeezing them, so
// asking for any one sprite of the cycle fills the caches of all four.
bool SpriteSurface::BuildStages(Sprite& sprite) {
    Sprite* full = nullptr;
    Sprite* copies[3] = {};
    if (!kl::FindStageCycle(sprite, full, copies)) {
        // Not linked into stages: built like any other sprite.
        const uint16_t capacity = sprite.capacity;
        // Build comes back to this method for a non-zero capacity, so it is set to 0 during the
        // two calls to stop endless recursion, then restored.
        sprite.capacity = 0;
        SpriteSurface& cache = CacheOf(sprite);
        cache.Build(sprite, false);
        cache.Build(sprite, true);
        sprite.capacity = capacity;
        return true;
    }
    SpriteSurface& full_cache = CacheOf(*full);
    const uint16_t capacity = full->capacity;
    // The same guard against recursion as above, here for the full sprite.
    full->capacity = 0;
    full_cache.Build(*full, false);
    full_cache.Build(*full, true);
    full->capacity = capacity;

    const int width = full->Width();
    const int height = full->Height();
    GSurface* scratch = kl::NewSpriteSurface(width, height);
    // Pass 0 makes the normal images, pass 1 the shaded ones. The scratch surface serves every
    // copy in turn.
    for (int pass = 0; scratch && pass < 2; ++pass) {
        GSurface* source = SurfaceSlot(full_cache, pass == 1);
        if (source == nullptr) continue;
        for (int k = 0; k < 3; ++k) {
            const int percent = kStagePercents[k];
            Sprite& copy = *copies[k];
            // The squeezed image covers only the top StageRows rows, so without clearing, pixels
            // of the previous copy could remain below it.
            kl::ClearToTransparent(scratch);
            StretchBlit(G_RECT{0, 0, width, height}, scratch,
                        G_RECT{0, 0, width, kl::StageRows(*full, percent)}, source, 4, false);
            if (pass == 0) {
                // Set before BuildBlockMask below, which derives the vertical phase of its blocks
                // from this anchor.
                copy.geometry.anchor_y = kl::StageAnchorY(*full, percent);
                copy.state = 3;
            }
            SpriteSurface& cache = CacheOf(copy);
            GSurface*& slot = SurfaceSlot(cache, pass == 1);
            if (slot == nullptr) {
                slot = kl::NewSpriteSurface(width, height);
                if (slot == nullptr) continue;
                kl::ClearToTransparent(slot);
            }
            StretchBlit(G_RECT{0, 0, width, height}, slot, G_RECT{0, 0, width, height}, scratch,
                        kStretchPlainCopy, false);
            if (pass == 0) {
                cache.BuildBlockMask(*slot, copy);
                // Distances measured on the full image would not fit a squeezed one. With an empty
                // list SetTeamColour changes no pixel of a copy.
                cache.patches.clear();
            }
            kl::SetTransparentKey(slot);
        }
    }
    kl::DeleteSpriteSurface(scratch);
    return true;
}

// Rewrites only the pixels on the patch list, and nothing when the colour equals the one recorded
// for this image. Normal and shaded images record theirs separately, so each needs its own call.
void SpriteSurface::SetTeamColour(int colour, bool shaded) {
    GSurface* image = SurfaceSlot(*this, shaded);
    uint16_t& recorded = shaded ? shaded_colour : normal_colour;
    const auto value = static_cast<uint16_t>(colour);
    if (image == nullptr || value == recorded) return;
    recorded = value;
    // The colour goes through the same shading as the rest of the shaded image, so that the
    // patches match the pixels around them.
    const uint16_t pixel = shaded ? kl::ShadeColour(value & 0x7FFF) : value;
    const SURFACE_LOCK& view = image->Lock();
    if (view.pixels == nullptr) return;
    const int width = image->GetWidth();
    const int64_t count = int64_t(width) * image->GetHeight();
    int64_t at = 0;
    for (uint32_t distance : patches) {
        at += distance;
        // Positions only grow along the list, so the first one past the image ends the walk.
        if (at >= count) break;
        // Turns the running position back into row and column: 12 with width 10 is row 1, column
        // 2.
        kl::PixelRow(view, static_cast<int>(at / width))[at % width] = pixel;
    }
    image->SetDirty(true);
}

// Note the order of the parameters, y before x. The point names where the sprite's anchor goes;
// nothing is drawn without a frame surface or before Build has made the image asked for.
void SpriteSurface::Draw(const Sprite& sprite, int y, int x, bool shaded, bool mirrored) {
    SpriteManager* manager = CurrentSpriteManager;
    GSurface* image = SurfaceSlot(*this, shaded);
    if (manager == nullptr || manager->frame_surface == nullptr || image == nullptr) return;
    GSurface* frame = manager->frame_surface;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const int top = y - sprite.geometry.lift - sprite.geometry.anchor_y;
    // Mirroring keeps the anchor on x. With width 20, anchor 5 and x 100 the plain image spans 95
    // to 115, the mirrored one 85 to 105.
    const int left = mirrored ? x + sprite.geometry.anchor_x - sprite.Width()
                              : x - sprite.geometry.anchor_x;
    // The clip window, within the frame.
    const int64_t clip_left = std::max(manager->clip_x, 0);
    const int64_t clip_top = std::max(manager->clip_y, 0);
    // Adding in 64 bits keeps a very large clip width from overflowing before the frame width
    // limits it.
    const int64_t clip_right =
        std::min<int64_t>(int64_t(manager->clip_x) + manager->clip_width, frame->GetWidth());
    const int64_t clip_bottom =
        std::min<int64_t>(int64_t(manager->clip_y) + manager->clip_height, frame->GetHeight());
    if (clip_right <= clip_left || clip_bottom <= clip_top) return;
    // The frame's own clip rectangle is put back after the blit, so the manager's window does not
    // affect later drawing on the frame.
    const CLIP_RECT kept = frame->GetClipRect();
    frame->SetClipRect(static_cast<int>(clip_left), static_cast<int>(clip_top),
                       static_cast<int>(clip_right - clip_left),
                       static_cast<int>(clip_bottom - clip_top));
    const G_RECT source{0, 0, width, height};
    const G_RECT to{left, top, left + width, top + height};
    StretchBlit(source, frame, to, image, mirrored ? kStretchApplyKey : kStretchApplyKey | 2,
                mirrored);
    frame->SetClipRect(kept.x, kept.y, kept.width, kept.height);
}

// Answers the image colour under the mouse for a sprite placed as in Draw without mirroring. Any
// point outside the image, or a missing image, gives the transparent colour.
uint16_t SpriteSurface::GetPixel(const Sprite& sprite, int x, int y, int mouse_x, int mouse_y,
                                 bool shaded) const {
    GSurface* image = shaded ? shaded_surface : normal_surface;
    if (image == nullptr) return kTransparentColour;
    // With x 100 and anchor 5 the image starts at 95, so a mouse at 98 reads column 3.
    const int64_t column = int64_t(mouse_x) - (int64_t(x) - sprite.geometry.anchor_x);
    const int64_t row =
        int64_t(mouse_y) - (int64_t(y) - sprite.geometry.anchor_y - sprite.geometry.lift);
    if (column < 0 || row < 0 || column >= image->GetWidth() || row >= image->GetHeight())
        return kTransparentColour;
    const SURFACE_LOCK& view = image->Lock();
    if (view.pixels == nullptr) return kTransparentColour;
    return kl::PixelRow(view, static_cast<int>(row))[column] & 0x7FFF;
}

// Cuts the image into 8 x 8 blocks and stores a bit mask for each block that has a pixel. Empty
// blocks are not stored; block_runs holds the lengths of the unbroken sequences of stored blocks.
void SpriteSurface::BuildBlockMask(GSurface& surface, const Sprite& sprite) {
    // One mask serves both images, so later calls return here until Release clears the flag.
    if (has_block_mask) return;
    has_block_mask = true;
    blocks.clear();
    block_runs.clear();
    // Truncating remainders: the first block starts at or before the first pixel whenever the
    // anchor is not negative.
    phase_x = static_cast<int8_t>(-sprite.geometry.anchor_x % kBlock);
    // The remainder keeps the sign: an anchor plus lift of 13 gives -5, so the block rows start at
    // -5, 3, 11 and so on.
    phase_y = static_cast<int8_t>(-(sprite.geometry.anchor_y + sprite.geometry.lift) % kBlock);
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return;
    const int width = std::min(sprite.Width(), surface.GetWidth());
    const int height = std::min(sprite.Height(), surface.GetHeight());
    // Blocks may stick out over any edge of the image, so the range checks must come before the
    // pixel is read; positions outside count as empty.
    auto opaque = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < width && py < height &&
               !kl::IsEmptyPixel(kl::PixelRow(view, py)[px]);
    };
    for (int by = phase_y; by < sprite.Height(); by += kBlock) {
        // Starts anew in each block row, so a run never crosses rows. Stored blocks in columns 0,
        // 1 and 3 give the runs 2 and 1.
        uint16_t run = 0;
        for (int bx = phase_x; bx < sprite.Width(); bx += kBlock) {
            uint64_t mask = 0;
            // Bit 8 * r + c stands for row r, column c of the block: row 2, column 3 is bit 19.
            // Rows 0 to 3 thus fall into low, rows 4 to 7 into high.
            for (int r = 0; r < kBlock; ++r)
                for (int c = 0; c < kBlock; ++c)
                    if (opaque(bx + c, by + r)) mask |= uint64_t(1) << (kBlock * r + c);
            if (mask == 0) {
                if (run) block_runs.push_back(run);
                run = 0;
                continue;
            }
            BLOCK_MASK block;
            block.low = static_cast<uint32_t>(mask);
            block.high = static_cast<uint32_t>(mask >> 32);
            // Counted from the first block, not from pixel 0, which keeps it from going negative:
            // bx 3 with phase -5 is column 1.
            block.column = static_cast<uint16_t>((bx - phase_x) / kBlock);
            block.row = static_cast<uint16_t>((by - phase_y) / kBlock);
            blocks.push_back(block);
            ++run;
        }
        // Closes a run that reaches the end of the block row, where no empty block follows to do
        // it.
        if (run) block_runs.push_back(run);
    }
}
