/*
 * Brings the game up, repaints it and takes it down. Init builds on GGame::Init in a fixed order:
 * theme and screen mode, language texts, loading scene, resources, map catalogue, session hooks,
 * then the scenes and the player, and last the choice between main menu and demo. The hooks and
 * the session clock hold plain pointers to the game, its document and its platform, so the
 * destructor withdraws them before it frees the surfaces and resources. GGameKarvonia_DX9 supplies
 * the device and platform that the rest works through.
 */
#include "frontend/game_karvonia.h"

#include <cstdio>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/error_log.h"
#include "data/first_run_setup.h"
#include "data/game_config.h"
#include "data/sound_samples.h"
#include "data/player_profile.h"
#include "engine/device/device_karvonia_dx9.h"
#include "engine/platform/language_files.h"
#include "engine/platform/platform_windows.h"
#include "engine/surface/surface_kl.h"
#include "engine/text/language_texts.h"
#include "engine/theme/theme_windows.h"
#include "frontend/loading_progress.h"
#include "frontend/music.h"
#include "frontend/scene_loading.h"
#include "frontend/scene_menu_main.h"
#include "frontend/scenes.h"
#include "frontend/scene_game.h"
#include "map/game_resources.h"
#include "map/iso_view.h"
#include "sim/command_history.h"
#include "sim/game_speed.h"
#include "sim/session.h"
#include "sim/session_players.h"
#include "view/building_cursor.h"
#include "view/panel_layout.h"

// Both paths are set by Init, inside the platform's data folder, and emptied by the destructor.
CMagicString CommandLogPath;
CMagicString FrameLogPath;

namespace {

constexpr int kIconSize = 16;
constexpr int kIconBackground = 255;  // pure red as 0x00BBGGRR
constexpr uint16_t kIconKey = 0x7C00;  // the same red as a 1:5:5:5 pixel
constexpr int kNoColour = 5006;
// The id that GButtonKL's dispatcher maps to starting the demo.
constexpr int kDemoButton = 102;

// Indexed by campaign state, as icon_index_ is, so the order must match the state numbers.
constexpr const char* kIconSprites[kCampaignStateIconCount] = {
    "NButton_Ico_WasnotPlayed", "NButton_Ico_Playing", "NButton_Ico_Lost", "NButton_Ico_Win"};

std::string InFolder(const char* folder, const char* name) { return NameInFolder(folder, name); }

// Tests by reading the whole file, which suits small control files.
bool FileExists(GPlatform* platform, const std::string& path) {
    FILE_DATA data;
    return platform->ReadWholeFile(path.c_str(), data);
}

// racePlayerNames holds two blocks of seven names: race 2 uses 0 to 6 and any other race 7 to 13.
// So n = 3 gives entry 3 for race 2 and entry 10 for race 1; n = 7 gives an empty string.
constexpr int kRaceNames = 7;
constexpr int32_t kKarvonRace = 2;

// What the session asks of the front end: the lobby's slots (only while the game runs with its
// menus), the profile's name, the races' default names, the map's tasks, the scene switch and the
// placed sounds' volumes after a view redraw.
void InstallSessionHooks(GGame* game, CEditKLDoc* document) {
    SESSION_PLAYER_HOOKS& hooks = GetSessionPlayerHooks();
    // Starting from an empty set drops hooks of an earlier call, so lobbySlot stays unset when
    // there is no document or the menus are not installed.
    hooks = SESSION_PLAYER_HOOKS{};
    if (document && MENUS_INSTALLED) hooks.lobbySlot = [document](int slot) -> PLAYER_SLOT& { return document->slots[slot]; };
    if (document) hooks.profileName = [document] { return String(document->profile.GetName().view()); };
    hooks.defaultName = [](int32_t race, int n) {
        if (n < 0 || n >= kRaceNames) return String();
        const CMagicString& name = GetGameResources().racePlayerNames[(race == kKarvonRace ? 0 : kRaceNames) + n];
        return String(name.view());
    };
    SetHistoryLobbySlots(document ? document->slots : nullptr);
    SESSION_SERVICES& services = GetSessionServices();
    // Captures the bare game pointer, so RemoveSessionHooks has to run before the game object is
    // gone.
    services.switchScene = [game](int scene) { game->SwitchScene(scene); };
    services.currentMissionTaskText = [] { return CurrentMapDescription().tasks; };
    IsoViewHooks.update_sound_channels = [] { GetSoundManager().UpdateChannels(); };
}

void RemoveSessionHooks() {
    ResetSessionPlayerHooks();
    SetHistoryLobbySlots(nullptr);
    SESSION_SERVICES& services = GetSessionServices();
    services.switchScene = [](int) {};
    services.currentMissionTaskText = [] { return String(); };
    IsoViewHooks.update_sound_channels = nullptr;
}

}  // namespace

void SetCommandLogPaths(const char* /*command_log*/, const char* /*frame_log*/) {}

GGameKarvonia::GGameKarvonia(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3)
    : GGame(id0, id1, id2, id3) {
    // Stays on until Init reads the setting, so Repaint skips no frame while the game loads.
    show_fps_ = 1;
}

GGameKarvonia::~GGameKarvonia() {
    // The running game ends first, while the hooks, the clock and the resources are still in
    // place.
    EndRunningGame();
    RemoveSessionHooks();
    // The clock belongs to the platform, so the session must not keep the pointer.
    SetSessionClock(nullptr);
    CommandLogPath = FrameLogPath = CMagicString();
    // The icons are released while the device still exists.
    for (int i = 0; i < icons_.GetCount(); ++i) {
        IMAGE_HOTSPOT* image = icons_.GetImage(i);
        if (image && image->surface && device_ && device_->DeleteSurface(image->surface)) image->surface = nullptr;
    }
    // The panels, the building cursors, the conversion surface and the sprites hold surfaces of
    // the device, which goes with the game object.
    if (ConversionSurface && GetGameResources().sprites) FreeConversionSurface(*GetGameResources().sprites);
    FreePanelWindows();
    ReleaseBuildingCursorSurfaces();
    FreeGameResources();
}

// Fails only if the base start-up fails, the platform or device is missing, or the screen mode is
// refused. After that, a missing cursor image, document or menu just leaves out the steps that
// depend on it.
bool GGameKarvonia::Init(void* instance) {
    if (!GGame::Init(instance)) return false;
    GPlatform* platform = platform_;
    if (!platform || !device_) return false;

    SetTheme(new GThemeWindows(platform, device_));
    GetTheme()->LoadFonts();
    device_->EnumerateModes();
    requested_mode_ = {1024, 768, 32};
    device_->SetScreenSwitching(false);
    if (!device_->SetMode(requested_mode_)) return false;

    const char* data_folder = platform->GetDataFolder();
    FrameLogPath = CMagicString(InFolder(data_folder, "input.log").c_str());
    CommandLogPath = CMagicString(InFolder(data_folder, "keyboard.log").c_str());
    SetCommandLogPaths(CommandLogPath.c_str(), FrameLogPath.c_str());

    platform->SetCurrentFolder(platform->GetProgramFolder());

    // The chosen language comes from the settings folder, the texts themselves from the program
    // folder.
    const String language = ReadLanguageControl(platform->GetSettingsFolder());
    LNG_FILES files;
    ReadLanguageFiles(platform->GetProgramFolder(), files);
    // Has to precede AddGameScenes: a GButtonKL takes its caption once, at creation, and would not
    // pick up texts loaded later.
    GetLanguageTexts()->Load(files, language);

    fps_font_ = LoadFont("arial15");

    if (GSurface* cursor = device_->NewSurface()) {
        FILE_DATA data;
        if (platform->ReadWholeFile("cursor.png", data) && cursor->LoadImage(data.data, size_t(data.length)))
            default_cursor_ = device_->AddCursor(cursor);
    }

    // Added before the resources load, so a scene is in place during that time.
    loading_scene_ = new GSceneLoading();
    AddScene(loading_scene_);

    LoadGameResources(this);
    show_fps_ = GAME_CONFIG.showFps ? 1 : 0;
    InstallCommandHistory();
    // The session's times (its start, the turns) run on the platform's clock.
    if (auto* windows = dynamic_cast<GPlatformWindows*>(platform)) SetSessionClock(&windows->GetClock());

    if (icons_.width == 0) icons_.SetSize(kIconSize, kIconSize);
    // Draws from the sprites, so it can only follow LoadGameResources.
    LoadCampaignStateIcons();

    CEditKLDoc* document = CurrentDocument;
    if (document) {
        // The catalogue is scanned and then sorted before any of the game scenes are added.
        document->ScanCatalogue();
        document->SortMapCatalogue();
        document->SortCampaignCatalogue();
    }
    // May replace the platform's user name, which SelectPlayer reads further down, so it must come
    // first.
    ReadMenuControl();
    InstallSessionHooks(this, document);

    if (loading_scene_->GetBackgroundImage()) loading_scene_->SetBackgroundImage(nullptr);  // releases it
    loading_scene_->SetDirtyFlag(true);
    AddDirtyComponent(loading_scene_);

    PLAYER_PROFILE* profile = document ? &document->profile : nullptr;
    AddGameScenes(this, profile);
    // The cast is unchecked: the scene registered as kSceneMenuMain must be a GSceneMenuMain, or
    // absent.
    auto* menu = static_cast<GSceneMenuMain*>(GetScene(kSceneMenuMain));
    if (menu) {
        // A first run made "Player" current already; clearing the name makes SelectPlayer
        // take it up again and show it.
        if (profile) profile->playerName = CMagicString();
        menu->SelectPlayer(platform->GetUserName().c_str());
        menu->EnableButtons();
    }

    // The demo runs when demo.ctl is absent; with the file there the game opens on the main menu.
    // The demo is started by clicking its button in code, so it takes the same path as a player's
    // click, and the button's dispatcher ignores the coordinates.
    if (FileExists(platform, InFolder(platform->GetSettingsFolder(), "demo.ctl"))) {
        SwitchScene(kSceneMenuMain);
    } else if (GComponent* demo = menu ? GComponent::FindChildById(menu, kDemoButton) : nullptr) {
        demo->OnClick(0, -1, -1);
    }
    return true;
}

// The scene gives up its game before the session it plays is freed. With no game scene only
// FreeSession runs.
void GGameKarvonia::EndRunningGame() {
    if (CurrentGameScene) CurrentGameScene->AbandonGame();
    FreeSession();
}

// Presents a frame only if something could look different from the last one. While the program is
// inactive it returns before painting, so dirty components keep waiting.
void GGameKarvonia::Repaint() {
    if (!platform_ || !platform_->IsActive()) return;
    // Read before the painting, so it tells whether anything was waiting to be painted.
    const bool painted = GetRepaintCount() > 0;
    PaintDirtyComponents();
    ChooseCursorImage();
    IMAGE_HOTSPOT* cursor = cursor_image_ ? cursor_image_ : GetDefaultCursor();
    // The frame can be skipped only if all of this holds. The game scene, the frame rate display
    // and a lost device each force a new frame, and so does a mouse that moved by a single pixel.
    const bool same = !painted && !frame_changed_ && !show_fps_ && GetCurrentSceneIndex() != kSceneGame &&
                      mouse_x_ == shown_mouse_x_ && mouse_y_ == shown_mouse_y_ && cursor == shown_cursor_ &&
                      IsCursorShown() == shown_cursor_on_ && device_ && !device_->IsDeviceLost();
    if (same) return;
    PresentFrame();
    ++presented_frames_;
    frame_changed_ = false;
    // Remembers what was just presented, for the comparison in the next call.
    shown_mouse_x_ = mouse_x_;
    shown_mouse_y_ = mouse_y_;
    shown_cursor_ = cursor;
    shown_cursor_on_ = IsCursorShown();
}

// Draws a 16 by 16 icon for each campaign state and returns how many were added. A state whose
// surface or sprite is missing is skipped and its icon_index_ entry left as it was, so the result
// may be below kCampaignStateIconCount.
int GGameKarvonia::LoadCampaignStateIcons() {
    int added = 0;
    SpriteManager* sprites = GetGameResources().sprites.get();
    for (int state = 0; state < kCampaignStateIconCount; ++state) {
        if (!device_) break;
        GSurface* surface = device_->NewSurface();
        if (!surface) continue;
        surface->Allocate(kIconSize, kIconSize);
        const int index = sprites ? sprites->GetSpriteIndex(kIconSprites[state]) : -1;
        Sprite* sprite = sprites ? sprites->GetSprite(index) : nullptr;
        if (!sprite) {
            WriteErrorLog(String((std::string("Campaign-state icon: no sprite ") + kIconSprites[state]).c_str()));
            device_->DeleteSurface(surface);
            continue;
        }
        // Centres the sprite: one of 12 by 10 lands at (2, 3), while one 20 wide starts at -2 and
        // overhangs equally on both sides.
        DrawSpriteOnSurface(kIconBackground, surface, sprite, (kIconSize - sprite->Width()) / 2,
                            (kIconSize - sprite->Height()) / 2, kNoColour, kNoColour);
        // The red background becomes the colour key, so kIconBackground and kIconKey must stay the
        // same colour in their two formats. A surface of another class keeps the red.
        if (auto* keyed = dynamic_cast<GSurfaceKL*>(surface)) {
            keyed->SetColourKey(kIconKey);
            keyed->SetKeyChanged(true);
            keyed->ApplyColourKey();
        }
        if (IMAGE_HOTSPOT* image = device_->AddCursor(surface)) {
            icon_index_[state] = icons_.Add(*image);
            if (icon_index_[state] >= 0) ++added;
        }
        // The working surface is deleted whether or not the icon was added.
        device_->DeleteSurface(surface);
    }
    return added;
}

// Loads menu.ctl into the document and makes the player named there the platform's user. Without a
// document or the file, the user name stays as it was.
void GGameKarvonia::ReadMenuControl() {
    CEditKLDoc* document = CurrentDocument;
    if (!document) return;
    CMagicString player;
    const std::string path = InFolder(platform_->GetSettingsFolder(), "menu.ctl");
    if (!FileExists(platform_, path)) return;
    document->ReadMenuCtlFile(path.c_str(), player);
    platform_->SetUserName(player.c_str());
}

// Hands over the volumes set at this moment, so a change in the options counts from the next
// switch on.
void GGameKarvonia::OnActivateHook(bool active, bool) {
    SilenceSound(active, RUNNING_OPTIONS.musicVolume, RUNNING_OPTIONS.digitalVolume);
}

void GGameKarvonia::OnFirstRun() { RunFirstRunSetup(platform_, CurrentDocument); }

GGameKarvonia_DX9::GGameKarvonia_DX9(std::string program_folder, GTickClock* clock)
    : GGameKarvonia(0x4B4C4741, 0x4D452020, 0x00000001, 0x00000000), program_folder_(std::move(program_folder)),
      clock_(clock) {}

GGameKarvonia_DX9::~GGameKarvonia_DX9() = default;

// The sink is read while the device is being made, so one that is to receive frames has to be set
// before that.
GDevice* GGameKarvonia_DX9::CreateDevice(void* instance) {
    PRESENT_OPTIONS options;
    options.sink = frame_sink_;
    return new GDeviceKarvoniaDX9(instance, options);
}

GPlatform* GGameKarvonia_DX9::CreatePlatform(GGame* game, const CMagicString& program_name) {
    // An empty program folder is passed as null, not as an empty path.
    auto* platform = new GPlatformWindows(game, program_name.c_str(),
                                          program_folder_.empty() ? nullptr : program_folder_.c_str(), clock_);
    // Set as soon as the platform exists, so errors in the later start-up steps are logged in its
    // data folder.
    SetErrorLogFolder(platform->GetDataFolder());
    return platform;
}
