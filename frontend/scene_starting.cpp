/*
 * Carries the player's stored choices into a running session, all within one OnEnter call. The
 * options go first to RUNNING_OPTIONS and from there to the speed globals of the simulation and
 * the view; the display mode is then chosen and set, the session's names are written and
 * StartSession runs before the switch to the game scene. The order matters: the screen mode must
 * be settled before the device is asked for its size, and the names must stand before
 * StartSession.
 */
#include "frontend/scene_starting.h"

#include <algorithm>
#include <string>

#include "data/catalogue.h"
#include "data/error_log.h"
#include "data/game_config.h"
#include "data/player_profile.h"
#include "engine/device/device.h"
#include "engine/game/game.h"
#include "engine/platform/platform.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/text_draw.h"
#include "engine/text/language_texts.h"
#include "engine/theme/theme.h"
#include "frontend/music.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"
#include "map/game_resources.h"
#include "sim/game_speed.h"
#include "sim/player_state.h"
#include "view/scroll_options.h"

namespace {

constexpr int kCaptionColour = 0xFFFFFF;
constexpr int32_t kDemoSpeed = 4;
// Packed as width * 10000 + height: 1024 * 10000 + 768.
constexpr int32_t kInputLogScreenMode = 10240768;
constexpr int32_t kKarvonRace = 2;
constexpr int kKarvonTrack = 2;
constexpr int kRovivadiTrack = 3;

int32_t Step(int32_t value, int32_t top) { return std::clamp(value, 0, top); }

std::string PathPart(const CMagicString& text) { return std::string(text.view()); }

}  // namespace

void TakeRunningOptions(const PROFILE_SETTINGS& profile, int32_t game_mode, bool input_log,
                        RUNNING_OPTIONS_RECORD& options) {
    // The profile comes from a file: out-of-range steps would index the volume tables.
    options.digitalVolume = Step(profile.digitalVolume, 5);
    options.musicVolume = Step(profile.musicVolume, 5);
    options.gameSpeed = Step(profile.gameSpeed, 4);
    options.mouseSpeed = Step(profile.mouseSpeed, 4);
    options.mouseScroll = Step(profile.mouseScroll, 4);
    options.keyScroll = Step(profile.keyScroll, 4);
    // The replay branch comes first, so a replay ignores the input log's values and keeps the
    // profile's mouse and scroll steps.
    if (game_mode == kGameModeReplay) {
        options.gameSpeed = kDemoSpeed;
    } else if (input_log) {
        options.gameSpeed = 4;
        options.keyScroll = 4;
        options.mouseScroll = 2;
        options.mouseSpeed = 2;
        options.screenMode = kInputLogScreenMode;
    }
}

DISPLAY_MODE ChooseDisplayMode(GDevice& device, int32_t screen_mode) {
    DISPLAY_MODE mode{800, 600, 32};
    device.GetDefaultMode(mode);
    // 10240768 splits into 1024 and 768. The record's initial 1 splits into 0 and 1, a size no
    // real mode has, so the default mode is returned.
    const int width = screen_mode / 10000;
    const int height = screen_mode % 10000;
    for (int i = 0; i < device.GetModeCount(); ++i) {
        const DISPLAY_MODE& listed = device.GetMode(i);
        // The first listed mode of the right size wins; its colour depth is not compared.
        if (listed.width == width && listed.height == height) return listed;
    }
    return mode;
}

bool SetSessionNames(const PROFILE_SETTINGS& settings, int32_t game_mode) {
    if (game_mode == kGameModeReplay) return true;
    const bool campaign = game_mode == kGameModeCampaign;
    String path, campaign_name, mission;
    // A saved game skips this block, so its three names are written as empty strings.
    if (game_mode != kGameModeSavedGame) {
        const CMagicString& folder = campaign ? settings.campaignFolder : settings.mapFolder;
        const CMagicString& file = campaign ? settings.campaignFile : settings.mapFile;
        // The profile is a file: its names must not lead out of the maps folder.
        if (!IsValidPlayerName(folder.view()) || !IsValidPlayerName(file.view())) {
            WriteErrorLog(String(("The profile's game \"" + PathPart(folder) + "/" + PathPart(file) +
                                  "\" is no file of a maps folder: not started")
                                     .c_str()));
            // Names left from an earlier session must not survive a refusal.
            SessionWorldPath = SessionCampaignName = SessionMissionName = String();
            return false;
        }
        // Folder "North" and file "a.map" give "Maps/North/a.map".
        path = String(("Maps/" + PathPart(folder) + "/" + PathPart(file)).c_str());
        if (campaign) campaign_name = String(settings.campaignName.view());
        mission = String((campaign ? settings.missionName : settings.mapName).view());
    }
    SessionWorldPath = path;
    SessionCampaignName = campaign_name;
    SessionMissionName = mission;
    return true;
}

// Text and font are looked up once, so the language texts must exist before the scene is made.
GSceneStarting::GSceneStarting(PLAYER_PROFILE* profile) : profile_(profile) {
    caption_ = CMagicString(GetLanguageTexts()->GetText("Loading ..."));
    caption_font_ = GetThemeCaptionFont();
}

// Must run again whenever the screen size changes, because OnPaint only uses the stored position.
// A caption 100 wide on a screen 800 wide starts at x 350; without a device the measured size
// stays 0.
void GSceneStarting::CentreCaption() {
    int width = 0, height = 0;
    if (CurrentDevice) CurrentDevice->MeasureText(caption_font_, caption_.c_str(), width, height);
    caption_x_ = (GetWidth() - width) / 2;
    caption_y_ = (GetHeight() - height) / 2;
}

void GSceneStarting::OnEnter() {
    GGame* game = CurrentGame;
    GPlatform* platform = game ? game->GetPlatform() : nullptr;
    GDevice* device = game ? game->GetDevice() : nullptr;
    if (!game || !platform || !device) return;
    SetBackgroundImage(NameInFolder(platform->GetImageFolder(), "menu0.png").c_str());
    game->SetCursorShown(false);
    CentreCaption();
    MarkDirty();
    // Painted directly, since the loading below happens before this method returns.
    game->Repaint();

    if (GameMode == kGameModeReplay) {
        FILE_DATA empty;
        platform->WriteWholeFile(NameInFolder(platform->GetSettingsFolder(), "demo.ctl").c_str(), empty);
    }
    SpriteManager* sprites = GetGameResources().sprites.get();
    if (sprites) {
        if (ConversionSurface) FreeConversionSurface(*sprites);
        sprites->FreeSurfaces(GAME_CONFIG.fullScreen);
    }

    // Without a profile the running options stay as they are and are still copied to the globals
    // below.
    if (profile_) TakeRunningOptions(profile_->settings, GameMode, GAME_CONFIG.inputLog, RUNNING_OPTIONS);
    GAME_SPEED = RUNNING_OPTIONS.gameSpeed;
    MOUSE_SPEED_OPTION = RUNNING_OPTIONS.mouseSpeed;
    MOUSE_SCROLL_OPTION = RUNNING_OPTIONS.mouseScroll;
    KEY_SCROLL_OPTION = RUNNING_OPTIONS.keyScroll;

    const DISPLAY_MODE mode = ChooseDisplayMode(*device, RUNNING_OPTIONS.screenMode);
    device->SetScreenSwitching(true);
    device->SetMode(mode);  // a refused mode leaves the display as it was
    // The view takes the size the device ended with, not the one asked for.
    if (sprites) {
        sprites->screen_width = device->GetWidth();
        sprites->screen_height = device->GetHeight();
    }
    // The mode change may have altered the size the first centring used.
    CentreCaption();
    MarkDirty();
    game->Repaint();

    // With no profile the session names are left untouched and count as valid.
    const bool named = !profile_ || SetSessionNames(profile_->settings, GameMode);
    StartSession();
    // Set after StartSession, so nothing that call does to the flag can hide the refusal.
    if (!named) {
        // Nothing was loaded: the first frame ends the session as a failed load.
        SESSION_START_FAILED = true;
    }
    // Keeps the index inside PLAYERS: -1 becomes 0.
    const int32_t local = std::clamp(LOCAL_PLAYER, 0, kPlayerCount - 1);
    PlayMusic(PLAYERS[local].race == kKarvonRace ? kKarvonTrack : kRovivadiTrack);
    game->SwitchScene(kSceneGame);
    // The current scene is fetched anew because the switch has replaced this one; the pointer
    // starts in its middle.
    if (GScene* scene = game->GetCurrentScene()) game->SetMousePosition(scene->GetWidth() / 2, scene->GetHeight() / 2);
}

void GSceneStarting::OnLeave(int) {
    SetBackgroundImage(nullptr);
    MarkDirty();
}

void GSceneStarting::OnPaint() {
    GGame* game = CurrentGame;
    GSurface* surface = game ? game->GetBackSurface() : nullptr;
    if (surface) DrawText(caption_.c_str(), caption_font_, caption_x_, surface, caption_y_, kCaptionColour);
}
