#pragma once
// GGameKarvonia: the game program's game object and its start-up; GGameKarvonia_DX9 the one
// the entry makes, on the SDL platform and display device.
#include <cstdint>
#include <string>

#include "data/catalogue.h"
#include "engine/device/display_mode.h"
#include "engine/game/game.h"
#include "engine/surface/image_list.h"

class CEditKLDoc;
class GFrameSink;
class GSceneLoading;
class GTickClock;

// The campaign-state icons, in image-list order of their indices.
enum CampaignStateIcon : int {
    kIconNotPlayed = 0,
    kIconPlaying = 1,
    kIconLost = 2,
    kIconWon = 3,
    kCampaignStateIconCount = 4,
};

class GGameKarvonia : public GGame {
public:
    GGameKarvonia(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3);
    // Releases the icon surfaces and the loaded resources, then the game object goes.
    ~GGameKarvonia() override;
    // The whole start-up, from the platform to the first screen. False only when GGame::Init
    // or the first SetMode fails.
    bool Init(void* instance) override;
    IMAGE_HOTSPOT* GetDefaultCursor() override { return default_cursor_; }
    // Copies the Init folder's files into the settings folder and makes the player "Player"
    // with its profile and "menu.ctl".
    void OnFirstRun() override;
    // Music and effects go silent while the window is inactive.
    void OnActivateHook(bool active, bool minimised) override;
    // Outside the game scene a frame equal to the one last shown is not presented again: no
    // component painted, the cursor where and as it was, no frame-rate text and no drawing
    // announced through FrameChanged. The game scene draws every frame and is always shown.
    void Repaint() override;
    // Drawing into the back surface outside the components (the loading bar) calls this.
    void FrameChanged() { frame_changed_ = true; }
    int GetPresentedFrameCount() const { return presented_frames_; }
    // The program ends while a session may run (its window closed in a game): the session is
    // freed without a result, before the catalogue it reads goes.
    void EndRunningGame();

    GImageList& GetIconList() { return icons_; }
    int GetIconIndex(int state) const { return state >= 0 && state < kCampaignStateIconCount ? icon_index_[state] : -1; }
    const DISPLAY_MODE& GetRequestedMode() const { return requested_mode_; }
    GSceneLoading* GetLoadingScene() const { return loading_scene_; }

    // The four campaign-state icons into the image list; an icon whose sprite is missing is
    // skipped with a line in "error.log". Answers the icons added.
    int LoadCampaignStateIcons();

private:
    void ReadMenuControl();

    IMAGE_HOTSPOT* default_cursor_ = nullptr;
    GImageList icons_;
    DISPLAY_MODE requested_mode_{1024, 768, 32};
    int icon_index_[kCampaignStateIconCount] = {-1, -1, -1, -1};
    GSceneLoading* loading_scene_ = nullptr;
    // What the last presented frame showed.
    bool frame_changed_ = true;
    int shown_mouse_x_ = -1;
    int shown_mouse_y_ = -1;
    IMAGE_HOTSPOT* shown_cursor_ = nullptr;
    bool shown_cursor_on_ = false;
    int presented_frames_ = 0;
};

class GGameKarvonia_DX9 : public GGameKarvonia {
public:
    // program_folder: the folder taken as the program's; empty means the executable's (tests
    // give a copy of the data). clock: none means the SDL clock; not owned.
    explicit GGameKarvonia_DX9(std::string program_folder = {}, GTickClock* clock = nullptr);
    ~GGameKarvonia_DX9() override;
    // Every presented frame also goes here (not owned); set before Init makes the device.
    void SetFrameSink(GFrameSink* sink) { frame_sink_ = sink; }
    GDevice* CreateDevice(void* instance) override;
    // The platform; the error log goes to its data folder from here on, before the first-run
    // check can write a line.
    GPlatform* CreatePlatform(GGame* game, const CMagicString& program_name) override;

private:
    std::string program_folder_;
    GTickClock* clock_;
    GFrameSink* frame_sink_ = nullptr;
};

// The history files of the command stream: the order history ("keyboard.log") and the frame
// history ("input.log"), full paths in the data folder.
extern CMagicString CommandLogPath;
extern CMagicString FrameLogPath;
// Hands both paths to the command stream.
void SetCommandLogPaths(const char* command_log, const char* frame_log);

// The program's entry: the document, the game object, start-up and the main loop. 0 when the
// window was closed; 1 when the start-up failed (a line on stderr); 3 when a step script
// (KL_SCRIPT) could not run or failed.
int WinMain(void* instance, void* previous, const char* command_line, int show);
