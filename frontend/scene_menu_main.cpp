/*
 * Lays out the main menu and keeps its captions and enabled buttons in step with the player
 * profile. The nine column buttons are created before the narrow pairs, which lets Reset tell them
 * apart by child index. SelectPlayer carries a change of player through: profile, volumes and
 * platform user first, then captions and, by way of EnableButtons, visibility and enabled state.
 * The profile is borrowed and may be null, which counts as having no player.
 */
#include "frontend/scene_menu_main.h"

#include <cstdio>

#include "data/player_profile.h"
#include "engine/device/device.h"
#include "engine/platform/platform.h"
#include "engine/text/language_texts.h"
#include "frontend/button_kl.h"
#include "frontend/music.h"

namespace {

struct SUB_BUTTON {
    int row;
    int left_id;
    const char* left_key;
    int right_id;
    const char* right_key;
};

// Matched by index with kMainIds, so both must be changed together. The two "__Empty" entries
// belong to ids 4 and 63, whose captions SelectPlayer and ShowResolution set.
const char* const kMainKeys[GSceneMenuMain::kMainButtonCount] = {
    LngLabel("Menu Single game"), LngLabel("Menu Net game"), LngLabel("Menu Load game"),
    LngLabel("Menu Demo game"),   LngLabel("__Empty"),       LngLabel("__Empty"),
    LngLabel("Menu Results"),     LngLabel("Menu Credits"),  LngLabel("Menu Exit"),
};

// The first number is the row of the column button whose place the pair takes; row 6 is that of
// "Menu Results".
const SUB_BUTTON kSubButtons[] = {
    {0, 8, LngLabel("Menu Campaign"), 7, LngLabel("Menu Map")},
    {1, 103, LngLabel("Menu Internet"), 113, LngLabel("Menu Local")},
    {6, 13, LngLabel("Menu Best"), 12, LngLabel("Menu Own")},
};

// Buttons that start or load a game, or change the screen mode, need a player.
constexpr int kPlayerButtons[] = {1, 2, 3, 102, 63, 5};

void AddButton(GComponent* parent, int x, int y, int width, int id, const char* key) {
    auto* button = new GButtonKL;
    uint32_t style = STYLE_BORDER;
    if (id == 1 || id == 7) style |= STYLE_DEFAULT_BUTTON;
    if (!button->Create(parent, style, x, y, width, GSceneMenuMain::kButtonHeight, id, key)) delete button;
}

}  // namespace

GSceneMenuMain::GSceneMenuMain(PLAYER_PROFILE* profile) : profile_(profile) {
    const int width = GetWidth();
    const int height = GetHeight();
    const int x0 = (width - kButtonWidth) / 2;
    // Eight steps of 50 plus a button of 19 make the column height of 419. At a game height of 600
    // the first row lies at 90 and the last at 490.
    const int y0 = (height - kColumnHeight) / 2;
    for (int row = 0; row < kMainButtonCount; ++row)
        AddButton(this, x0, y0 + kRowStep * row, kButtonWidth, kMainIds[row], kMainKeys[row]);
    for (const SUB_BUTTON& sub : kSubButtons) {
        AddButton(this, x0, y0 + kRowStep * sub.row, kSubButtonWidth, sub.left_id, sub.left_key);
        // The right button ends where the wide one does: 98 + 77 = 175.
        AddButton(this, x0 + kSubButtonStep, y0 + kRowStep * sub.row, kSubButtonWidth, sub.right_id,
                  sub.right_key);
    }
    Reset();
}

void GSceneMenuMain::Reset() {
    const int count = GetChildCount();
    // Works by creation order, so a button added before the column is complete would shift which
    // ones are shown.
    for (int i = 0; i < count; ++i) GetChild(i)->SetVisible(i < kMainButtonCount);
}

void GSceneMenuMain::SelectPlayer(const char* name) {
    const CMagicString new_name(name);
    // Choosing the current name again neither reloads nor saves; the captions and buttons are
    // still refreshed below.
    if (profile_ && !(new_name == profile_->GetName())) {
        // A refused name keeps the current player.
        if (SelectProfile(*profile_, new_name)) profile_->Save();
        ApplyProfileVolumes(profile_->settings.musicVolume, profile_->settings.digitalVolume);
        // The platform's user (its folder takes screenshots and saved games) stays the
        // profile's player, even when a refused name had been handed to it.
        if (CurrentPlatform) CurrentPlatform->SetUserName(profile_->GetName().c_str());
    }
    if (GComponent* button = FindChildById(this, 4)) button->SetText(profile_ ? profile_->GetName().c_str() : "");
    ShowResolution();
    EnableButtons();
    MarkDirty();
}

void GSceneMenuMain::EnableButtons() {
    // As a side effect this closes an open pair of sub-buttons and brings back the wide button.
    Reset();
    const bool player = profile_ && !profile_->GetName().IsEmpty();
    for (int id : kPlayerButtons)
        if (GComponent* button = FindChildById(this, id)) button->SetEnabled(player);
}

void GSceneMenuMain::ShowResolution() {
    DISPLAY_MODE mode{800, 600, 32};
    // Without a device the caption stays at the 800 x 600 set above.
    if (CurrentDevice) CurrentDevice->GetDefaultMode(mode);
    if (profile_ && !profile_->GetName().IsEmpty() && CurrentDevice) {
        // Width and height are packed in one decimal number: 10240768 gives 1024 and 768.
        const int width = profile_->settings.screenMode / 10000;
        const int height = profile_->settings.screenMode % 10000;
        for (int i = 0; i < CurrentDevice->GetModeCount(); ++i) {
            const DISPLAY_MODE& listed = CurrentDevice->GetMode(i);
            // Only the size is compared, so the first listed mode of that size is taken, whatever
            // its colour depth.
            if (listed.width == width && listed.height == height) {
                mode = listed;
                break;
            }
        }
    }
    char caption[32];
    std::snprintf(caption, sizeof caption, "%d x %d", mode.width, mode.height);
    if (GComponent* button = FindChildById(this, 63)) button->SetText(caption);
}

void GSceneMenuMain::ShowBadServer() {
    const CMagicString title = GetLanguageTexts()->GetText("KL");
    const CMagicString text = GetLanguageTexts()->GetText("Bad server");
    notice_box_.Show(title.c_str(), text.c_str(), 1);
}
