/*
 * Builds, runs and tears down the application object. Init creates the platform, the device and
 * the back surface, then starts the timer that drives Tick. A tick updates the current scene and
 * then, while the platform is active, ticks the focused component, repeats held keys and repaints.
 * Repainting paints the queued components, picks a cursor image and presents the back surface with
 * the cursor drawn in for that frame alone. The input state is shared with the routing code, so
 * scene switches and deactivation reset it.
 */
#include "engine/game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "engine/base/random.h"
#include "engine/game/first_run.h"
#include "engine/game/scene.h"
#include "engine/gui/component.h"
#include "engine/platform/os_path.h"
#include "engine/platform/tick_clock.h"
#include "engine/surface/text_draw.h"
#include "engine/theme/theme.h"

GGame* CurrentGame = nullptr;

namespace {

constexpr int kFpsX = 30;
constexpr int kFpsY = 100;
constexpr uint32_t kScreenshotLimit = 100000000;  // eight digits

}  // namespace

GGame::GGame(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3)
    : identifier_{id0, id1, id2, id3}, program_name_("Karvonia") {
    // The object registers itself before Init runs, so code that reaches the game through these
    // globals already finds it while the platform and device are being created.
    CurrentGame = this;
    CurrentDeviceClient = this;
    SetKeyRepeatSource(this);
    ResetInput();
}

GGame::~GGame() {
    // The timer stops before anything is freed, so that no Tick runs on a half-destroyed object.
    if (timer_.id != 0 && platform_) {
        platform_->StopTimer(timer_);
        timer_ = TIMER_DATA{};
    }
    // EndModal is expected to move top_modal_ on to the next open modal; the guard ends the loop
    // if it does not.
    for (int guard = 0; top_modal_ && guard < 10000; ++guard) top_modal_->EndModal();
    CurrentGame = nullptr;
    if (CurrentDeviceClient == this) CurrentDeviceClient = nullptr;
    delete platform_;
    platform_ = nullptr;
    // Scenes go while the host still exists, so their components leave it cleanly.
    for (GScene* scene : scenes_) delete scene;
    scenes_.clear();
    current_scene_ = -1;
    ClearRepaintList();
    // The device owns the surface, so the pointer is dropped here and not deleted.
    back_surface_ = nullptr;
    delete device_;
    device_ = nullptr;
    DeleteTheme();
}

void GGame::SetTheme(GTheme* theme) {
    // Setting the theme already held must stop here: DeleteTheme would free it and the dead
    // pointer would then be stored again.
    if (theme == theme_.get()) return;
    DeleteTheme();
    theme_.reset(theme);
    SetPainterSource(theme);
}

void GGame::DeleteTheme() {
    // The painter source is cleared before the theme is freed, so painting cannot reach a deleted
    // theme.
    SetPainterSource(nullptr);
    theme_.reset();
}

uint32_t GGame::Now() const { return platform_ ? platform_->GetTime() : 0; }

// A failed device start does not cut this short: the timer, the seed and the first-run check still
// follow, and only the result tells the caller. The first-run check comes last so that OnFirstRun
// finds the platform, device and back surface already set up.
bool GGame::Init(void* instance) {
    platform_ = CreatePlatform(this, program_name_);
    if (platform_) platform_->Init();
    device_ = CreateDevice(instance);
    CreateNetwork();
    // Without a display there is nothing to play on: the caller ends the program.
    const bool shown = device_ && device_->Init();
    DISPLAY_MODE desktop;
    GetDesktopMode(desktop);
    if (device_) {
        back_surface_ = device_->NewSurface();
        if (back_surface_) back_surface_->Allocate(desktop.width, desktop.height);
    }
    SetTickPeriod(static_cast<int>(kStartupTickPeriod));
    if (platform_) RANDOM_STATE = platform_->GetTime();
    CheckFirstRun(platform_);
    return shown;
}

void GGame::GetDesktopMode(DISPLAY_MODE& mode) {
    mode = device_ ? device_->GetRecordedDesktopMode() : DISPLAY_MODE{};
}

void GGame::SetTickPeriod(int ms) {
    if (!platform_) {
        // With no platform the period is only remembered and no timer starts. Init sets its own
        // startup period later, replacing this one.
        timer_.period = static_cast<uint32_t>(ms);
        return;
    }
    if (timer_.id != 0) {
        platform_->StopTimer(timer_);
        timer_ = TIMER_DATA{};
    }
    timer_.period = static_cast<uint32_t>(ms);
    platform_->StartTimer(timer_);
}

void GGame::RunLoop() {
    if (platform_) platform_->RunLoop();
}

void GGame::QuitLoop() {
    if (platform_) platform_->QuitLoop();
}

GComponent* GGame::GetModalParent() { return GetCurrentScene(); }

void GGame::AddScene(GScene* scene) {
    if (!scene) return;
    scenes_.push_back(scene);
    // Later scenes are only stored. The first one finds the index at -1 and goes on to be switched
    // in.
    if (current_scene_ != -1) return;
    SwitchScene(0);
    focus_ = scene;
    scene->SetVisible(true);
    scene->MarkDirty();
}

GScene* GGame::GetCurrentScene() const { return GetScene(current_scene_); }

GScene* GGame::GetScene(int index) const {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) return nullptr;
    return scenes_[index];
}

// The order matters: modals end and the old scene leaves while it is still current, input is
// reset, and only then does the index change. OnLeave is given the new index, and the new scene
// learns the old one, which is -1 for the first scene.
bool GGame::SwitchScene(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) return false;
    if (index == current_scene_) return true;
    GEventScope scope(this);
    // Every open modal ends: one left open would take all input into the hidden scene.
    for (int guard = 0; top_modal_ && guard < 10000; ++guard) top_modal_->EndModal();
    if (GScene* old_scene = GetCurrentScene()) {
        old_scene->SetVisible(false);
        old_scene->OnLeave(index);
    }
    ResetInput();
    OnRawMouseMove(0, 0);
    GScene* scene = scenes_[index];
    scene->SetPreviousSceneIndex(current_scene_);
    current_scene_ = index;
    focus_ = scene;
    scene->Reset();
    // Repaint requests queued so far, including those made by Reset, are dropped; MarkDirty below
    // asks for the whole scene instead.
    ClearRepaintList();
    scene->SetVisible(true);
    scene->OnEnter();
    scene->MarkDirty();
    // The pointer may rest over a component of the new scene without having moved, so a move event
    // is made up to give that component its enter event and hover.
    OnMouseMove(buttons_);
    return true;
}

void GGame::UpdateScene() {
    if (GScene* scene = GetCurrentScene()) scene->OnFrame();
}

void GGame::Tick() {
    GEventScope scope(this);
    ++tick_count_;
    // The scene update and the tick count go on while the program is inactive; focus ticks, key
    // repeat and painting do not.
    UpdateScene();
    if (!platform_) return;
    if (platform_->IsActive()) {
        // focus_ is read after the scene update, which may have changed it.
        if (GComponent* focus = focus_) focus->HandleTick(platform_->GetTime());
        TickKeyRepeat();
        Repaint();
    } else if (!platform_->IsMinimised()) {
        platform_->Minimise();
    }
}

void GGame::Repaint() {
    if (!platform_ || !platform_->IsActive()) return;
    PaintDirtyComponents();
    ChooseCursorImage();
    PresentFrame();
}

// A capturing component chooses the cursor before the hovered one; with neither, the last image
// stays. Each inner part subtracts one more offset: with the mouse at (200, 150), a component at
// (120, 100) and a client offset of (4, 20), the frame position is (80, 50) and the client
// position (76, 30).
void GGame::ChooseCursorImage() {
    GComponent* c = capture_;
    int part = capture_part_;
    if (!c) {
        c = hover_;
        part = hover_part_;
    }
    if (!c) return;
    int sx = 0;
    int sy = 0;
    c->GetScreenPosition(sx, sy);
    int x = mouse_x_ - sx;
    int y = mouse_y_ - sy;
    if (part >= HIT_CLIENT) {
        int cx = 0;
        int cy = 0;
        c->GetClientOffset(cx, cy);
        x -= cx;
        y -= cy;
    }
    if (part >= HIT_CONTENT) {
        int ox = 0;
        int oy = 0;
        c->GetContentOffset(ox, oy);
        x -= ox;
        y -= oy;
    }
    if (part <= HIT_FRAME) {
        cursor_image_ = c->GetCursorFrame(buttons_, x, y);
    } else if (part == HIT_CLIENT) {
        cursor_image_ = c->GetCursorClient(buttons_, x, y);
    } else {
        cursor_image_ = c->GetCursor(buttons_, x, y);
    }
}

void GGame::PresentFrame() {
    if (!back_surface_) return;
    // Marking the surface on each call presents a frame even when no component was painted, as
    // when only the mouse moved.
    back_surface_->SetDirty(true);
    if (show_fps_) {
        frame_rate_.CountFrame(Now());
        char text[32];
        std::snprintf(text, sizeof text, "FPS: %d  ", frame_rate_.GetFigure());
        DrawText(text, fps_font_, kFpsX, back_surface_, kFpsY, 0xFFFFFF, 0);
    }
    if (!back_surface_->IsDirty() || !device_) return;
    if (device_->IsDeviceLost()) device_->Init();
    // The cursor is drawn into the back surface for this frame only: what it covers is kept and
    // put back after presenting, so a moved mouse repaints no widget, and the device can show
    // the back surface without copying it first.
    const bool cursor = DrawCursorOverBack();
    const bool shown = device_->PresentSurface(back_surface_);
    // Nothing may paint into the back surface between drawing the cursor and this call, or the
    // saved pixels would overwrite it.
    if (cursor) RestoreUnderCursor();
    if (shown) back_surface_->SetDirty(false);
}

bool GGame::DrawCursorOverBack() {
    if (!cursor_shown_) return false;
    // A component that gave no image gets the default cursor here.
    if (!cursor_image_) cursor_image_ = GetDefaultCursor();
    if (!cursor_image_ || !cursor_image_->surface) return false;
    GSurface* cursor = cursor_image_->surface;
    const int width = back_surface_->GetWidth();
    const int height = back_surface_->GetHeight();
    uint16_t* pixels = back_surface_->GetPixels();
    if (!pixels) return false;
    // The rectangle the blit can touch, cut to the back surface.
    const int left = std::clamp(mouse_x_, 0, width);
    const int top = std::clamp(mouse_y_, 0, height);
    // The sum is made in 64 bits so that it cannot overflow. A 32-pixel-wide cursor at x 620 on a
    // 640-pixel surface gives left 620 and right 640, so 20 pixels are saved per row.
    const int right = int(std::clamp<int64_t>(int64_t(mouse_x_) + cursor->GetWidth(), 0, width));
    const int bottom =
        int(std::clamp<int64_t>(int64_t(mouse_y_) + cursor->GetHeight(), 0, height));
    under_cursor_rect_ = G_RECT{left, top, std::max(left, right), std::max(top, bottom)};
    const int saved_width = under_cursor_rect_.right - left;
    under_cursor_.resize(size_t(saved_width) * size_t(under_cursor_rect_.bottom - top));
    for (int y = top; y < under_cursor_rect_.bottom; ++y)
        std::memcpy(under_cursor_.data() + size_t(y - top) * saved_width,
                    pixels + size_t(y) * width + left, size_t(saved_width) * sizeof(uint16_t));
    back_surface_->DropLock();
    // Blitting must use whole-surface coordinates like the saved rectangle; with another origin
    // the cursor would land where RestoreUnderCursor does not repair it.
    back_surface_->SetClipRect(0, 0, width, height);
    back_surface_->SetOrigin(0, 0);
    back_surface_->Blit(cursor, mouse_x_, mouse_y_, 0, 0, 0, 0, true);
    return true;
}

// Call it only after DrawCursorOverBack answered true, with the same surface at the same size, as
// the saved rectangle is not checked again.
void GGame::RestoreUnderCursor() {
    uint16_t* pixels = back_surface_->GetPixels();
    if (!pixels) return;
    const G_RECT& r = under_cursor_rect_;
    const int saved_width = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(pixels + size_t(y) * back_surface_->GetWidth() + r.left,
                    under_cursor_.data() + size_t(y - r.top) * saved_width,
                    size_t(saved_width) * sizeof(uint16_t));
}

void GGame::DrawImageAtMouse(IMAGE_HOTSPOT* image) {
    // The hot spot is what lands on the mouse: at (100, 100) with a hot spot of (8, 4) the image
    // starts at (92, 96).
    if (!image || !image->surface || !back_surface_) return;
    back_surface_->Blit(image->surface, mouse_x_ - image->hot_x, mouse_y_ - image->hot_y, 0, 0,
                        0, 0, true);
}

void GGame::OnResize(int width, int height) {
    if (back_surface_) back_surface_->Allocate(width, height);
    // Hidden scenes are resized too, so a later switch finds them at the right size.
    for (GScene* scene : scenes_) scene->SetSize(width, height);
    if (GScene* scene = GetCurrentScene()) scene->MarkDirty();
}

void GGame::OnActivate(int active, int minimised) {
    GEventScope scope(this);
    if (active) {
        if (device_) device_->RestoreGameMode();
        // A zero move sends no event by itself, but clamps the position again in case the picture
        // size has changed.
        OnRawMouseMove(0, 0);
        if (GScene* scene = GetCurrentScene()) scene->MarkDirty();
    } else if (!minimised) {
        // Keys released while another window has the keyboard may never be reported, so none may
        // stay recorded as down.
        ResetInput();
        if (device_) device_->SwitchToDesktopMode();
        if (platform_) platform_->Minimise();
    }
    OnActivateHook(active != 0, minimised != 0);
}

CMagicString GGame::TakeScreenshot() {
    if (!platform_ || !back_surface_) return CMagicString();
    const char* folder = platform_->GetUserFolder();
    if (!folder || !*folder) return CMagicString();
    // A new user's folder may not be there yet; the picture would be lost silently.
    CreateFolderPath(folder);
    // The names taken, from one listing; the platform finds names ignoring case.
    std::set<std::string> taken;
    for (std::string name : kl::ListOsFolder(platform_->GetOsPath(folder), false, "tga")) {
        // Upper-casing both sides makes "00000003.tga" and "00000003.TGA" count as the same taken
        // name.
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        taken.insert(std::move(name));
    }
    // Gaps are filled first: with 00000000 and 00000002 taken, the picture becomes 00000001.tga. A
    // failed save ends the search instead of trying the next number.
    for (uint32_t n = 0; n < kScreenshotLimit; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%08u.TGA", n);
        if (taken.count(name)) continue;
        std::snprintf(name, sizeof name, "%08u.tga", n);
        const CMagicString path = CMagicString(folder) + CMagicString(name);
        if (!back_surface_->SaveTga(platform_->GetOsPath(path.c_str()).c_str())) return CMagicString();
        return path;
    }
    return CMagicString();
}

// Both files are read before the device sees either, so a missing description leaves no
// half-registered font.
int GGame::LoadFont(const char* name) {
    if (!platform_ || !device_ || !name) return -1;
    const CMagicString base(name);
    FILE_DATA picture;
    FILE_DATA description;
    if (!platform_->ReadWholeFile((base + CMagicString(".tga")).c_str(), picture)) return -1;
    if (!platform_->ReadWholeFile((base + CMagicString(".txt")).c_str(), description)) return -1;
    return device_->AddFont(picture.data, static_cast<size_t>(picture.length),
                            reinterpret_cast<const char*>(description.data),
                            static_cast<size_t>(description.length));
}
