#pragma once
// A game session: StartSession sets up everything one played game needs, the frames of
// sim/game_step.h run it, FreeSession releases it. Also the session-wide globals, the input
// state the view and the turn orders share, and two small services.
#include <string>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/game_config.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/string.h"
#include "map/map_grid.h"
#include "sim/player_state.h"
#include "sim/session_interfaces.h"

class Minimap;

// How the session was started: 0 campaign, 1 single map, 2 and 3 network play, 4 a saved game,
// 5 the demo (a recorded history).
extern int32_t GAME_MODE;
extern uint8_t DEMO_SESSION;
// Set once the session's mission loaded, unless the local player's lobby slot is a map player's
// (state 0): whether the result screen may keep the game's history.
extern uint8_t SESSION_RECORD_FLAG;
extern String SESSION_MAP_FILE;
extern String SESSION_CAMPAIGN_NAME;
extern String SESSION_MISSION_NAME;
extern String MISSION_TASK_TEXT;
extern std::unique_ptr<Intellect> PLAYER_AI[kPlayerCount];
// A saved game to load (or, on the split path, to save by request 70).
extern String SAVE_LOAD_PATH;
extern int32_t SESSION_SEED;
// The seed the map lobby drew; the session takes it while the menus are installed.
extern int32_t LOBBY_SEED;
// "Меню установлено": normal play with menus and lobby.
inline bool& MENUS_INSTALLED = GAME_CONFIG.menusInstalled;
// The player at this machine.
extern int32_t LOCAL_PLAYER;
// Map layers of the session: the loaded maps.
inline int32_t& LAYER_COUNT = LoadedMapCount;
// The editor runs the shared code with this set; the session's view is active in the game only.
inline bool& EditorMode = SpriteEditorMode;
extern uint8_t GameViewActive;
// The mission's laws hold no victory action, so the default victory rules hold for player 0.
extern bool NO_VICTORY_ACTION;

// The session runs from the terrain textures of StartSession until FreeSession releases them.
extern bool SESSION_RUNNING;
// The session file could not be opened: the first frame ends the session as a failed load.
extern bool SESSION_START_FAILED;

// The input state the view reads and the logic block and the turn orders write.
// 0 idle, 1 placing a building, 2 choosing a command's target, 3 command pop-up, 4 menu open,
// 5 rubber band, 6 dragging on the minimap, 7 moving the minimap window.
extern int32_t MOUSE_MODE;
// The in-game menu requested or open: -1 none, 0-99 an end-of-play or history menu to open,
// 100 + n while dialog n is shown.
extern int32_t OPEN_MENU;
constexpr int kKeyCount = 256;
constexpr int kEscapeKey = 1;
extern std::array<uint8_t, kKeyCount> KEY_HELD;
extern std::array<uint8_t, kKeyCount> KEY_PRESSED;
extern std::array<uint8_t, kKeyCount> KEY_RELEASED;

constexpr int kMouseButtons = 3;
struct SESSION_INPUT {
    int32_t pendingKeyCommand = 0;
    int32_t rubberBandEndRow = 0;
    uint8_t suppressNextRelease = 0;
    std::array<uint8_t, kMouseButtons> pressed{}, released{}, held{}, clicked{}, doubleClicked{};
    int32_t minimapCellX = -1, minimapCellY = -1;
    int32_t mouseX = 0, mouseY = 0;
    float mouseSpeed = 1.0f;
};
extern SESSION_INPUT SESSION_INPUT_STATE;
// The player's mouse-speed option, from which the session sets the mouse speed.
extern int32_t MOUSE_SPEED_OPTION;

// Screen values of step 6 of the session start.
struct SESSION_SCREEN {
    int32_t right = 0, bottom = 0;  // width and height minus 1
    int32_t quarterX = 0, quarterY = 0, threeQuartersX = 0, threeQuartersY = 0;
    int32_t width = 0, height = 0;
};
extern SESSION_SCREEN SCREEN;
// One byte per 16 x 8 screen cell, (width / 16 + 6) columns of (height / 8 + 6) rows.
extern std::vector<uint8_t> SCREEN_CELLS;
extern std::unique_ptr<Minimap> MAIN_MINIMAP;
extern std::unique_ptr<Minimap> LAYER_MINIMAPS[kMaxLoadedMaps];

// The screen size the session uses when no sprite manager gives one (headless runs).
constexpr int32_t kDefaultScreenWidth = 1024;
constexpr int32_t kDefaultScreenHeight = 768;

bool StartSession();
void FreeSession();
void EndSessionToScene(int scene);
void ResetInputState();
void ResetSessionState();
bool IsNetworkGame();
// Slot 0 of the unit pool when no off-map object takes it: a hidden neutral slot without a
// type that no pass acts on, so that no map object is numbered 0. `slot` is a fresh one.
void MakeMainSlotPlaceholder(GAME_OBJECT& slot);
// The folder of "debug.log", "net.log" and "move.log"; empty: the platform's data folder (the
// current folder without a platform).
extern String SESSION_DATA_FOLDER;
// Appends one record to "debug.log" in the data folder.
void WriteDebugLog(int32_t tick);
// The session's data folder (SESSION_DATA_FOLDER, else the platform's) and a file in it.
const char* SessionDataFolder();
std::string DataFolderFile(const char* name);
// The session file as files name it: relative to the data folder when it lies there (a path
// that files keep must not name a place outside it), and back.
String MapPathInDataFolder(const String& path);
String MapPathFromDataFolder(const String& path);
