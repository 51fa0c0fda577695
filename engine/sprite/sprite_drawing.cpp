// The screen surfaces, the rasteriser's target and clip window, drawing and hit-testing a
// sprite, drawing a sprite into any surface, and the scrolling helpers of the view.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/base/cp1251.h"
#include "engine/device/device.h"
#include "engine/platform/message_box.h"
#include "engine/raster/raster.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"

// Creates and frees the surfaces sprites are drawn on, points the rasteriser at one of them, and
// draws or hit-tests sprites there. The rasteriser state is global and partly mirrored in the
// current SpriteManager, so selecting a surface writes both sides and freeing one clears the
// pointers on both. A draw needs its target selected and its clip window set first; Sprite::Draw
// then loads the pixels if needed, places the sprite with IfOnWindow and passes it to one of two
// drawing routines. The scrolling helpers work from the saved clip window, not the current one.
bool SpriteEditorMode = false;

namespace {

// The work surface must share the screen pitch; our surfaces' pitch is their width * 2, so the
// first try matches, and a device whose surfaces are padded gets a few wider tries at most.
constexpr int kDepthSurfaceTries = 4;

void ShowFailureBox(const char* title, const char* text) { ShowSystemMessageBox(title, text); }

// Never null: SetSurfaceFailureHook puts the message box back when it is given null, so callers
// need no check.
SurfaceFailureHook failure_hook = ShowFailureBox;

// A surface made through a device must also go back through it, while one made without a device is
// a plain heap object. Gives null when the surface cannot be created or its pixels cannot be
// allocated.
GSurface* MakeSurface(GDevice* device, int width, int height) {
    GSurface* surface = device ? device->NewSurface() : new GSurfaceKL;
    if (surface == nullptr) return nullptr;
    if (!surface->Allocate(width, height)) {
        // The device gets the first chance to delete its own surface; plain delete is for a
        // surface it does not take back.
        if (!device || !device->DeleteSurface(surface)) delete surface;
        return nullptr;
    }
    return surface;
}

// The pointer is taken by reference and nulled, so a second call on the same variable does
// nothing.
void FreeSurface(GDevice* device, GSurface*& surface) {
    if (surface == nullptr) return;
    // The rasteriser must not keep drawing into (or testing against) freed pixels.
    RASTER_STATE& state = GetRasterState();
    // The pixel address is read while the surface still exists, because it is the only key for
    // finding who still points at it. Null pixels skip the comparisons, or an unset target would
    // count as a match.
    const uint16_t* pixels = surface->GetPixels();
    if (pixels && state.target == reinterpret_cast<const uint8_t*>(pixels)) {
        CSetVideoAdr(nullptr);
        CSetWidthHeight(0, 0);
    }
    if (pixels && state.depth == reinterpret_cast<const uint8_t*>(pixels)) CSetZ(nullptr);
    if (pixels && CurrentSpriteManager) {
        if (CurrentSpriteManager->target == reinterpret_cast<const uint8_t*>(pixels))
            CurrentSpriteManager->target = nullptr;
        if (CurrentSpriteManager->depth_buffer == reinterpret_cast<const uint8_t*>(pixels))
            CurrentSpriteManager->depth_buffer = nullptr;
    }
    if (!device || !device->DeleteSurface(surface)) delete surface;
    surface = nullptr;
}

// Keeps a surface of the right size, else makes it anew.
bool EnsureSurface(GDevice* device, GSurface*& surface, int width, int height) {
    // A kept surface keeps its old pixels too, so callers that need a blank one must clear it.
    // When a new one cannot be made, the old one is already gone and the pointer is null.
    if (surface && surface->GetWidth() == width && surface->GetHeight() == height) return true;
    FreeSurface(device, surface);
    surface = MakeSurface(device, width, height);
    return surface != nullptr;
}

bool IsLoaded(const Sprite& sprite) { return sprite.state != 0; }

// Loads on first use. False means the sprite is empty or its pixels could not be loaded, and
// callers then draw nothing and report no hit.
bool EnsureLoaded(Sprite& sprite) {
    if (sprite.IsEmpty()) return false;
    if (!IsLoaded(sprite)) return sprite.LoadPixels();
    return true;
}

}  // namespace

namespace kl {

// The device is chosen in order: the argument, the current manager's, then CurrentDevice. With
// none of them, MakeSurface builds a plain surface.
GSurface* NewSpriteSurface(int width, int height, GDevice* device) {
    if (device == nullptr)
        device = CurrentSpriteManager && CurrentSpriteManager->GetDevice()
                     ? CurrentSpriteManager->GetDevice()
                     : CurrentDevice;
    return MakeSurface(device, width, height);
}

// Looks for the device that has the surface registered, since the caller may name no device or
// another one. The pointer is passed by value here, so the caller's own copy is not nulled and
// must not be used afterwards.
void DeleteSpriteSurface(GSurface* surface, GDevice* device) {
    if (surface == nullptr) return;
    for (GDevice* owner : {device, CurrentSpriteManager ? CurrentSpriteManager->GetDevice()
                                                        : nullptr,
                           CurrentDevice}) {
        if (owner && owner->IsRegistered(surface)) {
            FreeSurface(owner, surface);
            return;
        }
    }
    // No device claims the surface, so it is deleted directly, still after the rasteriser has let
    // go of it.
    FreeSurface(nullptr, surface);
}

void SetTransparentKey(GSurface* surface) {
    // Only a GSurfaceKL carries a colour key here; null or another kind of surface gives a null
    // cast and is left alone.
    if (auto* keyed = dynamic_cast<GSurfaceKL*>(surface)) {
        keyed->SetColourKey(kTransparentColour);
        keyed->SetKeyChanged(true);
    }
}

void ClearToTransparent(GSurface* surface) {
    if (surface == nullptr) return;
    const SURFACE_LOCK& view = surface->Lock();
    if (view.pixels == nullptr) return;
    // Filled row by row through the locked view, because the pitch may be wider than the visible
    // width.
    for (int y = 0; y < surface->GetHeight(); ++y)
        std::fill_n(PixelRow(view, y), surface->GetWidth(), kTransparentColour);
    surface->SetDirty(true);
}

uint16_t ShadeColour(uint16_t colour) {
    const SHADE_TABLE table = GetRasterState().gradations[0][3];
    // The mask keeps the index within 32768 entries, so 0xFFFF reads entry 0x7FFF. Without a
    // loaded table the colour comes back unchanged.
    return table ? table[colour & 0x7FFF] : colour;
}

// Copies the rasteriser's target and window and the manager's own copy of them, since the two can
// differ. The manager is remembered so that the destructor can tell whether it is still the
// current one.
RasterTargetScope::RasterTargetScope() : manager_(CurrentSpriteManager) {
    const RASTER_STATE& state = GetRasterState();
    target_ = state.target;
    pitch_ = state.pitch;
    height_ = state.height;
    clip_x_ = state.clip_x;
    clip_y_ = state.clip_y;
    clip_width_ = state.clip_width;
    clip_height_ = state.clip_height;
    if (manager_) {
        manager_target_ = manager_->target;
        manager_pitch_ = manager_->target_pitch;
        manager_clip_[0] = manager_->clip_x;
        manager_clip_[1] = manager_->clip_y;
        manager_clip_[2] = manager_->clip_width;
        manager_clip_[3] = manager_->clip_height;
    }
}

RasterTargetScope::~RasterTargetScope() {
    CSetVideoAdr(target_);
    CSetWidthHeight(pitch_, height_);
    // Put back as it was, even a window CSetWindow would have cut to nothing.
    RASTER_STATE& state = GetRasterState();
    state.clip_x = clip_x_;
    state.clip_y = clip_y_;
    state.clip_width = clip_width_;
    state.clip_height = clip_height_;
    // A manager that was replaced or destroyed inside the scope is not written to; the
    // SpriteManager destructor clears CurrentSpriteManager, which makes this test fail.
    if (manager_ && manager_ == CurrentSpriteManager) {
        manager_->target = manager_target_;
        manager_->target_pitch = manager_pitch_;
        manager_->clip_x = manager_clip_[0];
        manager_->clip_y = manager_clip_[1];
        manager_->clip_width = manager_clip_[2];
        manager_->clip_height = manager_clip_[3];
    }
}

// Makes a surface the drawing target on both sides, leaving the clip window alone. A null surface,
// or one whose lock gives no pixels, selects a null target of zero pitch and height.
void SelectTargetSurface(SpriteManager* manager, GSurface* surface) {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int height = 0;
    if (surface) {
        const SURFACE_LOCK& view = surface->Lock();
        if (view.pixels) {
            pixels = reinterpret_cast<uint8_t*>(view.pixels);
            pitch = view.pitch;
            height = surface->GetHeight();
            // Marked dirty already on selection, because the rasteriser then writes straight to
            // the pixels without going through the surface.
            surface->SetDirty(true);
        }
    }
    if (manager) {
        manager->target = pixels;
        manager->target_pitch = pitch;
    }
    CSetVideoAdr(pixels);
    CSetWidthHeight(pitch, height);
}

// Works the number out from the sprite's address, and gives -1 for a sprite that lives outside the
// manager's table.
int SpriteNumberOf(const Sprite& sprite) {
    SpriteManager* manager = CurrentSpriteManager;
    if (manager == nullptr) return -1;
    const int count = manager->GetSpriteCount();
    const Sprite* first = manager->GetSprite(0);
    if (first == nullptr) return -1;
    // The table is one array; compare addresses as integers to stay defined for strays.
    const auto at = reinterpret_cast<uintptr_t>(&sprite);
    const auto base = reinterpret_cast<uintptr_t>(first);
    if (at < base || (at - base) % sizeof(Sprite) != 0) return -1;
    const uintptr_t n = (at - base) / sizeof(Sprite);
    // The table can hold spare entries past the count, which GetSprite would still return, so the
    // count is tested separately.
    if (n >= static_cast<uintptr_t>(count)) return -1;
    return manager->GetSprite(static_cast<int>(n)) == &sprite ? static_cast<int>(n) : -1;
}

// Starts from any member of a stage cycle. With full entry 7 and copies 100 to 102 the links run
// 7, 100, 101, 102, 7; starting at 101 the walk tries 101, then 102, then 7, where the test holds.
// The outputs mean something only when the result is true.
bool FindStageCycle(const Sprite& sprite, Sprite*& full, Sprite* copies[3]) {
    SpriteManager* manager = CurrentSpriteManager;
    const int self = SpriteNumberOf(sprite);
    if (manager == nullptr || self < 0) return false;
    auto link = [&](int n) -> int {
        const Sprite* s = manager->GetSprite(n);
        return s ? s->stage_link : -1;
    };
    // The cycle has four members; the full-size entry is the one whose link leads through
    // three consecutive numbers back to it.
    int member = self;
    for (int step = 0; step < 4; ++step) {
        const int first = link(member);
        if (first >= 0 && first != member && link(first) == first + 1 &&
            link(first + 1) == first + 2 && link(first + 2) == member) {
            full = manager->GetSprite(member);
            for (int k = 0; k < 3; ++k) copies[k] = manager->GetSprite(first + k);
            return full && copies[0] && copies[1] && copies[2];
        }
        member = link(member);
        // A link out of the table ends the walk, and the limit of four steps ends chains that
        // never close.
        if (member < 0) return false;
    }
    return false;
}

// Lowers the anchor value by 0.7 of the missing part of the height, with fractions cut off. Height
// 90 at 50 percent leaves 45 missing, 31.5 after the factor, so anchor_y drops by 31; at 100
// percent it is unchanged.
int StageAnchorY(const Sprite& full, int percent) {
    const int height = full.Height();
    return full.geometry.anchor_y -
           static_cast<int>(static_cast<double>(height - percent * height / 100) * 0.7);
}

}  // namespace kl

void SetSurfaceFailureHook(SurfaceFailureHook hook) { failure_hook = hook ? hook : ShowFailureBox; }

// --- Screen surfaces -----------------------------------------------------------------------

bool SpriteManager::InitScreenSurfaces() {
    // Without a device both sizes are 0, and the chain below stops before any surface is touched.
    const int width = device_ ? device_->GetWidth() : 0;
    const int height = device_ ? device_->GetHeight() : 0;
    // A frame surface kept from the last session is used again when its size still fits.
    const bool made = device_ && width > 0 && height > 0 &&
                      EnsureSurface(device_, extra_surface, width, height) &&
                      EnsureSurface(device_, frame_surface, width, height) &&
                      EnsureSurface(device_, landscape_surface, width, height);
    // Surfaces made before the failing one stay in their members, where a later call can reuse
    // them or FreeSurfaces releases them.
    if (!made) {
        failure_hook("Ошибка программы"_cp.text,
                     "Не удалось проинициализировать поверхности DirectDraw"_cp.text);
        return false;
    }
    CSetTexturingColor(kTransparentColour);
    landscape_surface->SetOpaqueFlag(false);
    SetClipWindow(0, 0, screen_width, screen_height);
    // Saved at once, because ShiftWindowImage and GetScrollRects read only the saved window.
    SaveClipWindow();
    return true;
}

void SpriteManager::CreateDepthSurface() {
    int screen_pitch = screen_width * 2;
    if (landscape_surface) {
        // Selecting the landscape surface is how its real pitch is learned, through target_pitch;
        // without that surface, two bytes per pixel are assumed.
        SelectLandscapeSurface();
        screen_pitch = target_pitch;
    }
    FreeSurface(device_, work_surface);
    int width = screen_width;
    // Each try is one pixel wider: for a screen 1024 wide the widths are 1024 to 1027. The last
    // try is kept even when its pitch still differs, since the loop leaves before freeing it.
    for (int attempt = 0; attempt < kDepthSurfaceTries; ++attempt, ++width) {
        work_surface = MakeSurface(device_, width, screen_height);
        if (work_surface == nullptr) break;
        SelectDepthSurface();
        if (target_pitch == screen_pitch || attempt + 1 == kDepthSurfaceTries) break;
        FreeSurface(device_, work_surface);
    }
    if (work_surface == nullptr) {
        CSetZ(nullptr);
        CSetWidthZ(0);
        depth_buffer = nullptr;
        return;
    }
    CSetWidthZ(work_surface->Lock().pitch);
}

void SpriteManager::CreateBackgroundSurfaces() {
    // The background is cleared on each call, even when the existing surface is kept. Failure is
    // not reported here; the member is simply null.
    if (EnsureSurface(device_, background_surface, screen_width, screen_height))
        background_surface->Clear(0);
    EnsureSurface(device_, extra_surface, screen_width, screen_height);
}

// Sprites in state 3 are unloaded before the surfaces go. With keep_frame the frame surface
// survives, so InitScreenSurfaces can take it up again if its size still fits. Without a device
// nothing is freed.
void SpriteManager::FreeSurfaces(bool keep_frame) {
    if (device_ == nullptr) return;
    for (int n = 0; n < sprite_count_; ++n) {
        Sprite* sprite = GetSprite(n);
        if (sprite && sprite->state == 3) sprite->Unload();
    }
    if (!keep_frame) {
        FreeSurface(device_, frame_surface);
        frame_surface_locked = false;
    }
    FreeSurface(device_, landscape_surface);
    FreeSurface(device_, extra_surface);
    FreeSurface(device_, work_surface);
    FreeSurface(device_, background_surface);
}

void SpriteManager::SelectWorkSurface() { kl::SelectTargetSurface(this, work_surface); }

void SpriteManager::SelectFrameSurface() {
    kl::SelectTargetSurface(this, frame_surface);
    frame_surface_locked = frame_surface != nullptr;
}

void SpriteManager::SelectLandscapeSurface() { kl::SelectTargetSurface(this, landscape_surface); }

// Only the flag drops; the frame surface stays the rasteriser's target until another one is
// selected.
void SpriteManager::ReleaseFrameSurface() { frame_surface_locked = false; }

// Nothing to undo, since SelectWorkSurface sets no flag.
void SpriteManager::ReleaseWorkSurface() {}

void SpriteManager::SelectDepthSurface() {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (work_surface) {
        const SURFACE_LOCK& view = work_surface->Lock();
        pixels = reinterpret_cast<uint8_t*>(view.pixels);
        pitch = pixels ? view.pitch : 0;
    }
    depth_buffer = pixels;
    CSetZ(pixels);
    // The depth pitch, not the target's: the target may be another surface at this moment.
    CSetWidthZ(pitch);
    // CreateDepthSurface reads the pitch of its new surface back from here.
    target_pitch = pitch;
}

// The manager keeps the window exactly as given, while CSetWindow may cut the rasteriser's copy.
// The saved window changes only through SaveClipWindow.
void SpriteManager::SetClipWindow(int x, int y, int width, int height) {
    clip_x = x;
    clip_y = y;
    clip_width = width;
    clip_height = height;
    CSetWindow(x, y, width, height);
}

void SpriteManager::SaveClipWindow() {
    saved_clip_x = clip_x;
    saved_clip_y = clip_y;
    saved_clip_width = clip_width;
    saved_clip_height = clip_height;
}

// --- Drawing -------------------------------------------------------------------------------

void FillSpriteRect(GSurface* surface, int colour, int x, int y, int width, int height) {
    if (surface == nullptr || width <= 0 || height <= 0) return;
    surface->FillRect(x, y, width, height, PixelToColour(static_cast<uint16_t>(colour)));
}

// Returns 0 when the pixels cannot be had, the placement result when bit 0 of it says there is
// nothing to draw, and otherwise the drawing routine's result. IfOnWindow has to come first,
// because the drawing calls are given no coordinates.
int Sprite::Draw(int mode, int x, int y, int key) {
    if (!EnsureLoaded(*this)) return 0;
    // Runs drawn mirrored come from the mirrored copy when there is one.
    const SPRITE_GEOMETRY* block =
        state == 2 && (mode & 1) && !mirrored_runs.empty() ? &mirrored_geometry : &geometry;
    uint8_t scratch[sizeof(IF_ON_WINDOW_DATA)] = {};
    const int placed = IfOnWindow(mode, block, x, y, scratch, 0);
    if ((placed & 1) == 0) return placed;
    // State 2 sprites take the landscape routine; 112, the mode DrawSpriteOnSurface uses for a
    // single colour, picks operation 60 instead of 56.
    if (state == 2) return AsmLandscapeTexture(mode == 112 ? 60 : 56, nullptr, 0, 0);
    return AsmSprite(mode, key);
}

// Runs the same two steps as Draw with bit 3 added to the mode, and takes a nonzero low byte of
// the result as a hit.
bool Sprite::HitTestImage(int mode, int x, int y, int key) {
    if (!EnsureLoaded(*this)) return false;
    uint8_t scratch[sizeof(IF_ON_WINDOW_DATA)] = {};
    if ((IfOnWindow(mode | 8, &geometry, x, y, scratch, 0) & 1) == 0) return false;
    return (AsmSprite(mode | 8, key) & 0xFF) != 0;
}

bool Sprite::HitTest(int x, int y, int key) {
    key += 2046;
    // Landscape kind 0x70, and all sprites in editor mode, are tested as images; the rest go
    // through the landscape routine. Both paths get the key with 2046 already added.
    if ((landscape_kind & 0x70) == 0x70 || SpriteEditorMode) return HitTestImage(240, x, y, key);
    if (!EnsureLoaded(*this)) return false;
    uint8_t scratch[sizeof(IF_ON_WINDOW_DATA)] = {};
    // Both -16 and the 240 above have 0xF0 as their low byte, so bit 0, which Draw takes as
    // mirrored, is clear and the plain geometry fits.
    if ((IfOnWindow(-16, &geometry, x, y, scratch, 0) & 1) == 0) return false;
    return (AsmLandscapeTexture(52, nullptr, 0, key) & 0xFF) != 0;
}

void DrawSpriteOnSurface(int fill_colour_ref, GSurface* surface, Sprite* sprite, int x, int y,
                         int single_colour_ref, int team_colour_ref) {
    if (surface == nullptr || sprite == nullptr) return;
    // Whatever target and window were current come back, even when nothing is drawn.
    const kl::RasterTargetScope keep;
    // Loaded before the size is read. The result is ignored because the background is filled in
    // any case, and Draw checks again for itself.
    EnsureLoaded(*sprite);
    const int width = sprite->Width();
    const int height = sprite->Height();
    FillSpriteRect(surface, ColorRefToColour(fill_colour_ref), x, y, width, height);

    SpriteManager* manager = CurrentSpriteManager;
    kl::SelectTargetSurface(manager, surface);
    if (team_colour_ref != kNoColourRef)
        sprite->SetTeamColour(ColorRefToColour(team_colour_ref), false, false);

    // The window is the sprite's rectangle, cut to the surface: the target ends there.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // Summed in 64 bits so that a large x cannot overflow. With x = -10 and width 50 on a surface
    // 100 wide, left is 0 and right 40, a window of 40 columns.
    const int right = static_cast<int>(std::min<int64_t>(int64_t(x) + width, surface->GetWidth()));
    const int bottom =
        static_cast<int>(std::min<int64_t>(int64_t(y) + height, surface->GetHeight()));
    if (right <= left || bottom <= top) return;
    if (manager)
        manager->SetClipWindow(left, top, right - left, bottom - top);
    else
        CSetWindow(left, top, right - left, bottom - top);

    int mode = 0;
    if (single_colour_ref != kNoColourRef) {
        CSetColor(ColorRefToColour(single_colour_ref));
        mode = 112;
    }
    // The caller's x and y name the top left corner of the rectangle, while Draw places by the
    // anchor, so the anchor offset and the lift are added.
    sprite->Draw(mode, x + sprite->geometry.anchor_x,
                 y + sprite->geometry.anchor_y + sprite->geometry.lift, 0);
}

// --- Scrolling -----------------------------------------------------------------------------

void ShiftWindowImage(GSurface* surface, int dx, int dy) {
    const SpriteManager* manager = CurrentSpriteManager;
    if (surface == nullptr || manager == nullptr) return;
    const int x = manager->saved_clip_x;
    const int y = manager->saved_clip_y;
    // A positive dx moves the picture left: in a window at 0 of width 800, dx = 16 copies 784
    // columns from 16 to 0, and dx = -16 copies them from 0 to 16. The 64-bit sum keeps the
    // absolute value of the smallest int defined.
    const int64_t width = int64_t(manager->saved_clip_width) - std::abs(int64_t(dx));
    const int64_t height = int64_t(manager->saved_clip_height) - std::abs(int64_t(dy));
    if (width <= 0 || height <= 0) return;
    const int source_x = dx >= 0 ? x + dx : x;
    const int source_y = dy >= 0 ? y + dy : y;
    const int to_x = dx >= 0 ? x : x - dx;
    const int to_y = dy >= 0 ? y : y - dy;
    // Source and target overlap on the same surface, so this relies on Blit coping with overlap.
    surface->Blit(surface, to_x, to_y, source_x, source_y, static_cast<int>(width),
                  static_cast<int>(height), false);
}

void GetScrollRects(const int first[2], const int second[2], int vertical[4], int horizontal[4]) {
    const SpriteManager* manager = CurrentSpriteManager;
    const int x = manager ? manager->saved_clip_x : 0;
    const int y = manager ? manager->saved_clip_y : 0;
    // Negative sizes become 0, which also keeps the bounds of std::clamp below in order. Without a
    // manager both strips come out empty.
    const int w = manager ? std::max(manager->saved_clip_width, 0) : 0;
    const int h = manager ? std::max(manager->saved_clip_height, 0) : 0;
    // A step larger than the window uncovers the whole window, never more.
    const int step_x = std::clamp(second[0] - first[0], -w, w);
    const int step_y = std::clamp(second[1] - first[1], -h, h);
    auto set = [](int* r, int left, int top, int right, int bottom) {
        r[0] = left;
        r[1] = top;
        r[2] = right;
        r[3] = bottom;
    };
    // Rectangles are left, top, right, bottom. In a window of 800 by 600 at 0,0, a step of -16
    // gives 784, 0, 800, 600, the right edge that ShiftWindowImage leaves open for dx = 16.
    if (step_x == 0)
        set(vertical, x, y, x, y);
    else if (step_x < 0)
        set(vertical, x + w + step_x, y, x + w, y + h);
    else
        set(vertical, x, y, x + step_x, y + h);
    if (step_y == 0)
        set(horizontal, x, y, x, y);
    else if (step_y < 0)
        set(horizontal, x, y + h + step_y, x + w, y + h);
    else
        set(horizontal, x, y, x + w, y + step_y);
    // The corner both strips would cover belongs to the vertical one.
    if (step_x != 0 && step_y != 0) {
        // A strip on the left pushes the start of the horizontal one to the right; a strip on the
        // right cuts its end. When the step is the whole width, the vertical strip starts at x
        // either way and the horizontal one becomes empty.
        if (vertical[0] == x)
            horizontal[0] = vertical[2];
        else
            horizontal[2] = vertical[0];
    }
}
