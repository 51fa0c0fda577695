#pragma once
// GSceneMenuMain, scene 1: the main menu. A centred column of nine wide buttons; three of them
// open a pair of narrow sub-buttons in their own row. Button 4 shows the player's name and
// button 63 the screen mode; the game buttons stay disabled while no player is chosen.
#include "engine/game/scene.h"
#include "engine/gui/message_box.h"
#include "frontend/message_box_quit.h"

struct PLAYER_PROFILE;

class GSceneMenuMain : public GScene {
public:
    // Main buttons: 175 x 19, 50 pixels apart; sub-buttons 77 x 19, the right one 98 further.
    static constexpr int kButtonWidth = 175;
    static constexpr int kButtonHeight = 19;
    static constexpr int kRowStep = 50;
    static constexpr int kColumnHeight = 419;
    static constexpr int kSubButtonWidth = 77;
    static constexpr int kSubButtonStep = 98;
    static constexpr int kMainButtonCount = 9;
    static constexpr int kButtonCount = 15;
    // Main-button ids in row order.
    static constexpr int kMainIds[kMainButtonCount] = {1, 2, 3, 102, 4, 63, 5, 0, 6};

    // The buttons are laid out for the game size at construction. The profile is the
    // catalogue's current one; it outlives the scene.
    explicit GSceneMenuMain(PLAYER_PROFILE* profile);

    // Hides every button and shows the nine main buttons again.
    void Reset() override;
    // Makes the named player current (loaded and saved, unless already current), then shows
    // its name and screen mode and sets the enabled buttons.
    void SelectPlayer(const char* name);
    // Reset, then the buttons that need a player enabled exactly while one is chosen.
    void EnableButtons();
    // Button 63: the profile's screen mode when the display offers it, else the default mode.
    void ShowResolution();
    // The notice that there is no network play, with an OK button only.
    void ShowBadServer();

    GMessageBoxQuit& GetQuitBox() { return quit_box_; }
    GMessageBox& GetNoticeBox() { return notice_box_; }
    PLAYER_PROFILE* GetProfile() const { return profile_; }

private:
    PLAYER_PROFILE* profile_;
    GMessageBoxQuit quit_box_;
    GMessageBox notice_box_;
};
