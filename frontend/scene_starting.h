#pragma once
// GSceneStarting, scene 4: the "Loading ..." screen that starts a game session. It is only passed
// through: entering it shows its picture, takes the running options, chooses the display mode,
// starts the session and switches on to the game scene, all inside the switch that entered it.
#include <cstdint>

#include "engine/device/display_mode.h"
#include "engine/game/scene.h"
#include "engine/text/magic_string.h"

class GDevice;
struct PLAYER_PROFILE;
struct PROFILE_SETTINGS;
struct RUNNING_OPTIONS_RECORD;

class GSceneStarting : public GScene {
public:
    // The profile is the catalogue's current one; it outlives the scene.
    explicit GSceneStarting(PLAYER_PROFILE* profile);

    void OnEnter() override;
    // Frees the background picture.
    void OnLeave(int next_scene) override;
    // The caption in white at its place.
    void OnPaint() override;

    int GetCaptionX() const { return caption_x_; }
    int GetCaptionY() const { return caption_y_; }

private:
    void CentreCaption();

    PLAYER_PROFILE* profile_;
    CMagicString caption_;
    int caption_font_ = -1;
    int caption_x_ = 0;
    int caption_y_ = 0;
};

// The running options a game starts with: the profile's six (the volumes clamped to 0-5, the
// others to 0-4), then what the mode forces: game speed 4 in a replay; outside replays with
// "Журнал ввода" game speed and key scroll 4, mouse scroll and mouse speed 2 and 1024 x 768. The
// screen mode is otherwise the one the road into the screen set.
void TakeRunningOptions(const PROFILE_SETTINGS& profile, int32_t game_mode, bool input_log,
                        RUNNING_OPTIONS_RECORD& options);
// The device's listed mode of the screen mode's size, else its default mode.
DISPLAY_MODE ChooseDisplayMode(GDevice& device, int32_t screen_mode);
// The session's three names by the mode from the profile's choice: a campaign's file and mission,
// a map's file and name, empty for a saved game, unchanged for a replay. A folder or file name
// that may not become part of a path is refused with a line in "error.log": false, the names
// empty.
bool SetSessionNames(const PROFILE_SETTINGS& settings, int32_t game_mode);
