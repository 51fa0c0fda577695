/*
 * Rebuilds a dialog's controls, shows it as a modal window and turns Enter and Escape into button
 * presses. DoModal goes through Create or Build before the base DoModal and centres last, with the
 * size the dialog has by then. Key-down and key-up look the button up separately with the same
 * FindButton rules; they return false when a button took the key, otherwise they call the hook and
 * return true. The dialog owns its background surface.
 */
#include "engine/gui/dialog.h"

#include "engine/gui/button.h"
#include "engine/gui/component_host.h"
#include "engine/gui/widget_painter.h"
#include "engine/platform/key_numbers.h"
#include "engine/platform/platform.h"
#include "engine/surface/surface_kl.h"

namespace {

constexpr int kGuard = 10000;

// The provider gets the first chance to take the surface back; a plain delete follows only when
// there is no provider or it answers false.
void ReleaseSurface(GSurface* surface) {
    if (!surface) return;
    if (!CurrentSurfaceProvider || !CurrentSurfaceProvider->DeleteSurface(surface)) delete surface;
}

}  // namespace

GDialog::GDialog() { painter_ = GetThemePainter(PAINTER_DIALOG); }

void GDialog::PaintBackground() { painter_->PaintDialogBackground(this); }

GDialog::~GDialog() {
    ReleaseSurface(background_);
    background_ = nullptr;
}

bool GDialog::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                     int identifier) {
    if (!GComponent::Create(parent, style, x, y, width, height, identifier)) return false;
    Build();
    return true;
}

void GDialog::Build() {
    while (!children_.empty()) RemoveChild(children_.front(), this, true);
}

// Follows the saved modals down from the top one, so a dialog covered by another modal is found
// too. kGuard ends the walk if the chain ever loops.
bool GDialog::IsInModalChain() {
    GComponentHost* host = CurrentComponentHost;
    if (!host) return false;
    int guard = 0;
    for (GComponent* m = host->GetTopModal(); m && guard < kGuard; m = m->GetSavedModal(), ++guard) {
        if (m == this) return true;
    }
    return false;
}

void GDialog::DoModal() {
    // A second DoModal would rebuild the controls under the user's hands.
    if (IsInModalChain()) return;
    // An identifier of -1 is taken as not created yet. Create ends in Build itself, so Build is
    // called directly only on the other path.
    if (identifier_ == -1) {
        Create(nullptr, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 0, 0, 100, 100, 0);
    } else {
        Build();
    }
    GComponent::DoModal();
    if (parent_) {
        // A dialog 100 wide in a parent 640 wide gets x = 270; one 800 wide gets -80 and sticks
        // out equally on both sides. The parent is marked because the place the dialog leaves
        // belongs to it.
        const int x = (parent_->GetWidth() - width_) / 2;
        const int y = (parent_->GetHeight() - height_) / 2;
        if (x != x_ || y != y_) {
            x_ = x;
            y_ = y;
            parent_->MarkDirty();
        }
    }
}

void GDialog::OnConfirm() {
    if (IsModal()) EndModal();
}

void GDialog::OnCancel() {
    if (IsModal()) EndModal();
}

GButton* GDialog::FindButton(uint32_t style_bit, int fallback_index) {
    GComponentHost* host = CurrentComponentHost;
    if (host && host->GetFocus() && host->GetFocus()->IsEdit()) return nullptr;
    bool any_marked = false;
    for (GComponent* child : children_) {
        if (!child->IsButton()) continue;
        const uint32_t style = child->GetStyle();
        if (!(style & style_bit)) continue;
        any_marked = true;
        if ((style & STYLE_VISIBLE) && !(style & STYLE_DISABLED)) return static_cast<GButton*>(child);
    }
    // A marked button that is hidden or disabled still rules out the fallback, so the key does not
    // reach an unmarked button instead.
    if (any_marked) return nullptr;
    int visible = 0;
    for (GComponent* child : children_) {
        if (!child->IsButton() || !child->IsVisible()) continue;
        if (visible++ == fallback_index) return static_cast<GButton*>(child);
    }
    return nullptr;
}

GButton* GDialog::FindDefaultButton() { return FindButton(STYLE_DEFAULT_BUTTON, 0); }

GButton* GDialog::FindCancelButton() { return FindButton(STYLE_CANCEL_BUTTON, 1); }

bool GDialog::HandleKeyDownFirst(int key, int repeat, int flags) {
    GButton* button = nullptr;
    if (key == kKeyEnter) button = FindDefaultButton();
    if (key == kKeyEscape) button = FindCancelButton();
    if (button) {
        button->SetPressed(true);
        return false;
    }
    OnKeyDownFirst(key, repeat, flags);
    return true;
}

bool GDialog::HandleKeyUpFirst(int key, int repeat, int flags) {
    GButton* button = nullptr;
    if (key == kKeyEnter) button = FindDefaultButton();
    if (key == kKeyEscape) button = FindCancelButton();
    if (button) {
        button->SetPressed(false);
        // The release comes first, so whatever the click runs finds the button up. The click comes
        // from a key and passes -1, -1 as its position.
        button->HandleClick(flags, -1, -1);
        return false;
    }
    OnKeyUpFirst(key, repeat, flags);
    return true;
}

void GDialog::SetBackgroundImage(const char* file_name) {
    ReleaseSurface(background_);
    background_ = nullptr;
    if (file_name && CurrentPlatform) {
        FILE_DATA file;
        if (CurrentPlatform->ReadWholeFile(file_name, file)) {
            GSurface* surface = CurrentSurfaceProvider ? CurrentSurfaceProvider->NewSurface() : new GSurfaceKL;
            // Only a decoded surface becomes the background; a failed one is released here, since
            // nothing else holds it.
            if (surface && surface->LoadImage(file.data, static_cast<size_t>(file.length))) {
                background_ = surface;
            } else {
                ReleaseSurface(surface);
            }
        }
    }
    MarkDirty();
}
