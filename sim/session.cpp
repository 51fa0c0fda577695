/*
 * Builds, resets and tears down one play or editor session: its global state, object pools, hooks,
 * screen values, minimaps, mission and players. StartSession first calls FreeSession, then works
 * through numbered steps whose order matters: the pools and hooks stand before the mission places
 * objects, and the screen size is known before the surfaces and the main minimap are made. The
 * helpers pass results through the globals defined here rather than through return values.
 * EndSessionToScene leaves a session for a scene, and the short functions at the end convert map
 * paths and write a debug record.
 */
#include "sim/session.h"

#include <cstdio>
#include <string>

#include "data/error_log.h"
#include "data/game_mission.h"
#include "data/law_run.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/base/random.h"
#include "engine/platform/platform.h"
#include "map/fog.h"
#include "map/game_resources.h"
#include "map/game_world_loader.h"
#include "map/minimap.h"
#include "map/route_areas.h"
#include "map/route_planner.h"
#include "map/unit_route.h"
#include "map/world_file.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/gathering.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/object_update.h"
#include "sim/object_pool.h"
#include "sim/session_law_services.h"
#include "sim/session_map_hooks.h"
#include "sim/action_table.h"
#include "sim/actions_produce.h"
#include "sim/cell_effects.h"
#include "sim/combat.h"
#include "sim/object_death.h"
#include "sim/player_statistics.h"
#include "sim/spells.h"
#include "sim/selection.h"
#include "engine/platform/tick_clock.h"
#include "sim/saved_game.h"
#include "sim/projectiles.h"
#include "sim/turning.h"
#include "sim/targeting.h"
#include "sim/tool_use.h"
#include "map/cell_queries.h"
#include "sim/session_mission.h"
#include "sim/session_players.h"
#include "sim/sim_random.h"

int32_t GAME_MODE = 1;
uint8_t DEMO_SESSION = 0;
uint8_t SESSION_RECORD_FLAG = 0;
String SESSION_MAP_FILE;
String SESSION_CAMPAIGN_NAME;
String SESSION_MISSION_NAME;
String MISSION_TASK_TEXT;
// Null for a player without a computer opponent. FinishGameStart drops the entries of players
// without buildings, and FreeSession drops the rest.
std::unique_ptr<Intellect> PLAYER_AI[kPlayerCount];
String SAVE_LOAD_PATH;
// Holds the seed only while the session starts: StartSession sets it back to 0 at its end, and
// WriteDebugLog prints it under count_rnd.
int32_t SESSION_SEED = 0;
int32_t LOBBY_SEED = 0;
int32_t LOCAL_PLAYER = 0;
uint8_t GameViewActive = 1;
bool NO_VICTORY_ACTION = false;
bool SESSION_RUNNING = false;
// A mission that fails to load is reported here, not by the result of StartSession, which is still
// true.
bool SESSION_START_FAILED = false;
int32_t MOUSE_MODE = 0;
int32_t OPEN_MENU = -1;
std::array<uint8_t, kKeyCount> KEY_HELD{};
std::array<uint8_t, kKeyCount> KEY_PRESSED{};
std::array<uint8_t, kKeyCount> KEY_RELEASED{};
SESSION_INPUT SESSION_INPUT_STATE;
int32_t MOUSE_SPEED_OPTION = 0;
SESSION_SCREEN SCREEN;
String SESSION_DATA_FOLDER;
std::vector<uint8_t> SCREEN_CELLS;
std::unique_ptr<Minimap> MAIN_MINIMAP;
// Filled only when more than one map is loaded; with a single map the entries stay null.
std::unique_ptr<Minimap> LAYER_MINIMAPS[kMaxLoadedMaps];

// A folder set explicitly wins over the platform's. The result is never null, so callers can build
// strings from it unchecked.
const char* SessionDataFolder() {
    const char* folder = !SESSION_DATA_FOLDER.IsEmpty() ? SESSION_DATA_FOLDER.c_str()
                         : CurrentPlatform               ? CurrentPlatform->GetDataFolder()
                                                         : "";
    return folder != nullptr ? folder : "";
}

std::string DataFolderFile(const char* name) { return OsPathOfName(NameInFolder(SessionDataFolder(), name).c_str()); }

namespace {

// Whether StartSession made anything that FreeSession has not released yet.
bool session_allocated = false;

constexpr int32_t kMinimapWidth = 270;
constexpr int32_t kMinimapHeight = 135;
constexpr uint32_t kGameMinimapFrame = 0x734D21;
constexpr uint32_t kEditorMinimapFrame = 0x40D040;
constexpr int kDemoMode = 5;
constexpr int kCampaignMode = 0;

// Opening with "wb" cuts an existing log to zero length. A file that cannot be opened is passed
// over, so the session starts without it.
void CreateEmptyLog(const char* name) {
    if (std::FILE* f = std::fopen(DataFolderFile(name).c_str(), "wb")) std::fclose(f);
}

// Shared by ResetInputState and ResetSessionState, which differ in what they do with
// suppressNextRelease. The mouse position and the keys are left alone.
void ClearMouseState() {
    SESSION_INPUT& input = SESSION_INPUT_STATE;
    MOUSE_MODE = 0;
    input.pendingKeyCommand = 0;
    input.rubberBandEndRow = 0;
    input.pressed.fill(0);
    input.released.fill(0);
    input.held.fill(0);
    input.clicked.fill(0);
    input.doubleClicked.fill(0);
}

// The right and bottom values are the last pixel inside the screen: a width of 1024 gives right
// 1023, quarterX 256 and threeQuartersX 768. Width and height fall back to their defaults
// separately, also when there is no sprite manager.
void SetScreenValues() {
    const SpriteManager* sprites = GetGameResources().sprites.get();
    const int32_t width = sprites && sprites->screen_width > 0 ? sprites->screen_width : kDefaultScreenWidth;
    const int32_t height = sprites && sprites->screen_height > 0 ? sprites->screen_height : kDefaultScreenHeight;
    SCREEN.width = width;
    SCREEN.height = height;
    SCREEN.right = width - 1;
    SCREEN.bottom = height - 1;
    SCREEN.quarterX = width / 4;
    SCREEN.quarterY = height / 4;
    // Multiplying before dividing keeps the remainder: 1366 gives 1024, where 1366 / 4 * 3 would
    // give 1023.
    SCREEN.threeQuartersX = width * 3 / 4;
    SCREEN.threeQuartersY = height * 3 / 4;
}

void ReleaseMinimaps() {
    if (MAIN_MINIMAP) MAIN_MINIMAP->Release();
    MAIN_MINIMAP.reset();
    for (auto& minimap : LAYER_MINIMAPS) {
        if (minimap) minimap->Release();
        minimap.reset();
    }
}

// Needs SetScreenValues to have run, as the position is counted from SCREEN.right: 1023 gives 743.
// It also drops the layer minimaps, so it must come before ReadMissionAndPlayers makes them.
void CreateMainMinimap() {
    ReleaseMinimaps();
    MAIN_MINIMAP = std::make_unique<Minimap>();
    MAIN_MINIMAP->Create(kMinimapHeight, kMinimapWidth, nullptr, 0);
    MAIN_MINIMAP->screen_x = SCREEN.right - 280;
    MAIN_MINIMAP->screen_y = 80;
    MAIN_MINIMAP->SetFrameColour(EditorMode ? kEditorMinimapFrame : kGameMinimapFrame);
    MAIN_MINIMAP->shown = true;
}

// Step 13: the recording mode and the seed.
void SeedSession() {
    CommandStream& stream = GetCommandStream();
    // This draw is only the proposal for a session without menus; with menus the lobby's seed
    // replaces it.
    int32_t seed = SimRandom(30000, 0);
    int32_t mode = 0;
    bool frame_history = false;
    if (MENUS_INSTALLED) {
        mode = 1;
        seed = LOBBY_SEED;
        if (GAME_MODE == kDemoMode) {
            mode = 2;
            frame_history = true;
        }
    } else {
        mode = GAME_CONFIG.commandLogMode;
        frame_history = GAME_CONFIG.inputLog;
    }
    DEMO_SESSION = GAME_MODE == kDemoMode;
    // The stream has the last word on the seed, so the returned value, not the proposed one, must
    // go into the random state.
    seed = stream.BeginSession(mode, frame_history, seed);
    // A demo started from the menus whose frame log is not on goes to menu 4. This works only
    // because StartSession has reset OPEN_MENU and MOUSE_MODE before this step.
    if (MENUS_INSTALLED && DEMO_SESSION && !stream.FrameLogOn()) {
        OPEN_MENU = 4;
        MOUSE_MODE = 4;
    }
    RANDOM_STATE = static_cast<uint32_t>(seed);
    SESSION_SEED = seed;
}

// Object number 0 means "no object" to the map code. The session's off-map neutral object takes
// slot 0 of the unit pool; without it the slot is held by a hidden placeholder that no pass
// acts on, so that no map object is ever numbered 0.
void ReserveMainSlotZero() {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    // A count above 0 means slot 0 is already taken, so a second call changes nothing.
    if (!pool || pool->count > 0) return;
    MakeMainSlotPlaceholder((*pool)[0]);
    pool->count = 1;
}

// The campaign name may be empty; only the map file and the mission name are required.
bool HasSessionNames() { return !SESSION_MAP_FILE.IsEmpty() && !SESSION_MISSION_NAME.IsEmpty(); }

// Steps 16 to 21: the mission and its players.
void ReadMissionAndPlayers() {
    SESSION_SERVICES& services = GetSessionServices();
    UI_REQUEST = 0;
    if (!EditorMode && HasSessionNames()) {
        GetCommandStream().TransferLobbySlots();
        // Must come before the mission is loaded, or the first map object could take number 0.
        if (!services.createAlwaysVisibleObject()) ReserveMainSlotZero();
        InstallGameWorldLoader();
        GetSessionMissionHooks().types = GetGameResources().types.get();
        GetWorldFileSetup().types = GetGameResources().types.get();  // else no map object finds its type
        if (!LoadSessionMission(SESSION_MAP_FILE.c_str(), SESSION_CAMPAIGN_NAME, SESSION_MISSION_NAME)) {
            // Returning here skips the players, the layer minimaps and the route areas, but
            // StartSession carries on with its later steps. Callers have to look at
            // SESSION_START_FAILED.
            SESSION_START_FAILED = true;
            return;
        }
        SESSION_RECORD_FLAG = SessionLobbySlot(LOCAL_PLAYER).state != kSlotMapPlayer;
    } else {
        ReserveMainSlotZero();
    }
    if (!EditorMode) services.setUpMissionPlayers();
    if (CURRENT_MISSION) {
        for (int32_t i = 0; i < CURRENT_MISSION->lawCount; ++i)
            if (CURRENT_MISSION->laws[i]) ResolveLawSounds(*CURRENT_MISSION->laws[i]);
    }
    SessionView& view = GetSessionView();
    // Play begins on layer 0, whichever layer the loading left current.
    if (LoadedMapCount > 0 && CurrentMapIndex != 0) {
        view.ShowStatusText("Смена карты"_cp.text);
        SwitchMap(0);
    } else if (LoadedMapCount == 0) {
        view.ShowStatusText("Ошибка смены карты"_cp.text);
    }
    if (LoadedMapCount > 1) {
        for (int32_t layer = 0; layer < LoadedMapCount && layer < kMaxLoadedMaps; ++layer) {
            LAYER_MINIMAPS[layer] = std::make_unique<Minimap>();
            LAYER_MINIMAPS[layer]->Create(kMinimapHeight, kMinimapWidth, LoadedMaps[layer], 0);
            LAYER_MINIMAPS[layer]->Render();
        }
    }
    view.RequestFullRedraw();
    // Runs for a single map too, unlike the layer minimaps above, and after the mission has been
    // loaded.
    for (int32_t layer = 0; layer < LoadedMapCount && layer < kMaxLoadedMaps; ++layer)
        if (LoadedMaps[layer]) ComputeRouteAreas(*LoadedMaps[layer]);
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) {
        for (int32_t slot = 0; slot < pool->count; ++slot) {
            GAME_OBJECT& object = (*pool)[slot];
            // The placeholder in slot 0 is skipped by its null type, and neutral objects by an
            // owner outside the player range.
            if (!object.inUse || !object.type || object.owner >= kPlayerCount) continue;
            if (object.type->kind == kObjectUnit || object.type->kind == kObjectBuilding)
                object.aiBase = object.aiGroup = 0xFFFF;
        }
    }
    services.takeOverStartObjects();
}

// Step 23 of the game build.
void FinishGameStart(bool load_pending) {
    SESSION_SERVICES& services = GetSessionServices();
    GetSessionView().CentreViewOnStartObject();
    // The loop below reads hasBuildings, so the marks must be fresh before it decides which
    // computer players to drop.
    services.markPlayersWithBuildings();
    for (int p = 0; p < kPlayerCount; ++p)
        if (!PLAYERS[p].hasBuildings) PLAYER_AI[p].reset();
    services.rebuildDiplomacyLists();
    // Only the computer players that survived the loop above choose an ally.
    for (int p = 0; p < kPlayerCount; ++p)
        if (PLAYER_AI[p]) GetComputerPlayers().ChooseAllyForJointAttack(p);
    AI_EVENT_TIMER = SimRandom(21600, 7200);
    ResetTurnState(GAME_MODE);
    // Option 0 gives a speed of 0.7, option 1 gives 1.05 and option 2 gives 1.4.
    SESSION_INPUT_STATE.mouseSpeed = 0.7f + 0.35f * static_cast<float>(MOUSE_SPEED_OPTION);
    ResetStepCounters();
    if (!load_pending) services.hideUserTimers();
    NO_VICTORY_ACTION = HasNoVictoryAction();
}

}  // namespace

// Returns false only when the screen surfaces cannot be made. The half-built session then stays
// marked as allocated, so the next FreeSession, or the one at the top of the next start, releases
// it.
bool StartSession() {
    SessionView& view = GetSessionView();
    SESSION_SERVICES& services = GetSessionServices();
    FreeSession();
    session_allocated = true;
    GameViewActive = !EditorMode;
    // The number later indexes PLAYERS and shifts a bit for the fog, so it must lie in the player
    // range before either happens.
    if (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= kPlayerCount) LOCAL_PLAYER = 0;
    ReadTurnSettings();
    SESSION_START_FAILED = false;
    SESSION_RECORD_FLAG = 0;

    // 1. The interface.
    view.ResetInterface();
    SESSION_INPUT_STATE.mouseX = SESSION_INPUT_STATE.mouseY = 100;
    CreateEmptyLog("net.log");
    CreateEmptyLog("move.log");
    GAME_TICK = FRAME_COUNTER = 0;
    view.ReleaseMessageLog();
    // What the last session's laws set for the view and the orders.
    VIEW_REQUEST = VIEW_REQUEST_POINT{};
    VIEW_LOCKED = ORDERS_LOCKED = LAW_TEXT_SHOWN = 0;
    LAW_TEXT = String();
    // 2. The split path's draw list.
    if (SPLIT_FRAME_PATH) view.CreateDrawList();
    // 3.
    MENU_PAUSE = TICK_HELD = 0;
    FogCacheGeneration = kFogGenerationWrap;
    // 4.
    CreateObjectPools();
    StartObjectCreation();  // part types' flags back, the creators installed
    InstallObjectPasses();
    InstallPropertyHandlers();
    InstallActionTable();
    InstallToolUse();
    InstallCellEffects();
    InstallCombat();
    InstallObjectDeath();
    InstallTargeting();
    InstallPlayerStatistics();
    InstallSpells();
    InstallSavedGames();
    // Nothing of the last session's objects may be taken for the new ones.
    ResetTurnOverrides();
    ResetProjectileMarks();
    ResetProductionPhases();
    // The sightings are stamped with the tick, which starts again at 0.
    ClearSightings();
    // The store search's route keeps its last target and plan between searches.
    StoreSearchRoute().Init(true);
    // A production's later phases run as the object's own tick, so a saved game names them.
    GetActionProduceHooks().switchTickHandler = [](GAME_OBJECT& object, ActionHandler next) {
        SetTickHandler(object, next);
    };
    InstallSessionMapHooks();
    // Cut trees and placed or removed buildings rebuild the route zones in every session, a
    // loaded one too (its mission is not read).
    InstallRoutePlanner();
    // What the session places while it starts (the start objects) goes where no player has
    // seen yet: the seen-area rule waits until the start is done.
    IgnoreSeenArea = true;
    InstallSessionPlayers();
    InstallSessionLawServices();
    GetComputerPlayers().InstallSessionHooks();
    POOL_PASS_HOOKS& pool_hooks = GetPoolPassHooks();
    pool_hooks.gameBuild = !EditorMode;
    pool_hooks.currentLayer = CurrentMapIndex;
    pool_hooks.separateDrawThread = SPLIT_FRAME_PATH;
    // These resets must stay ahead of step 13, where SeedSession may open a menu.
    MOUSE_MODE = 0;
    OPEN_MENU = -1;
    // 5.
    for (PLAYER_STATE& record : PLAYERS) ClearPlayerState(record);
    // Whose sight reaches the display is the new session's own: a player revealed in the last
    // one would otherwise keep changing this one's fog.
    FogViewingPlayers = 0;
    // 6-8.
    SetScreenValues();
    if (!view.InitScreenSurfaces()) return false;
    view.ClearWorkSurfaces();
    // One cell per 16 by 8 pixels plus 6 spare in each direction: 1024 by 768 gives (64 + 6) * (96
    // + 6) = 7140 cells, all zero.
    SCREEN_CELLS.assign(static_cast<size_t>((SCREEN.width / 16 + 6) * (SCREEN.height / 8 + 6)), 0);
    // 9.
    view.PrepareGroundSprites();
    // 10.
    if (MENUS_INSTALLED) {
        // Replaces the position of 100, 100 set in step 1, which was chosen before the screen size
        // was known.
        SESSION_INPUT_STATE.mouseX = SCREEN.width - 32;
        SESSION_INPUT_STATE.mouseY = SCREEN.height - 32;
    }
    // 11.
    services.createPlayerRelations();
    for (int p = 0; p < kPlayerCount; ++p) view.ClearSelection(p);
    // 12.
    CreateMainMinimap();
    // 13.
    if (!EditorMode) SeedSession();
    // 14. The local player's sight is what the display shows.
    PLAYERS[LOCAL_PLAYER].viewShown = 1;
    // One bit per player: local player 3 gives the mask 8. It replaces the 0 set after step 5.
    FogViewingPlayers = static_cast<uint8_t>(1u << LOCAL_PLAYER);
    // 15-21.
    const bool load_pending = !SAVE_LOAD_PATH.IsEmpty();
    // With a save waiting, the mission is not read here; the load is left as a request.
    // ReadMissionAndPlayers clears UI_REQUEST, so running it after this branch would lose that
    // request. The log mode is switched off only after SeedSession has handed the configured one
    // to the stream.
    if (load_pending) {
        UI_REQUEST = kRequestLoad;
        GAME_CONFIG.commandLogMode = COMMAND_LOG_NONE;
        view.RequestFullRedraw();
    } else {
        ReadMissionAndPlayers();
    }
    // 22.
    view.CreateInterfacePanels();
    view.LoadTerrainTextures();
    SESSION_RUNNING = true;
    SESSION_START_TIME = GetSessionClock().GetTime();  // the playing time a save holds
    MISSION_TASK_TEXT = services.currentMissionTaskText();
    // 23.
    if (!EditorMode) {
        FinishGameStart(load_pending);
    } else {
        view.LoadTerrainTextures();
        ResetTurnState(GAME_MODE);
        ResetStepCounters();
    }
    IgnoreSeenArea = false;
    // 24.
    view.LayoutHelpPanel();
    view.LayoutMultiSelectionButtons();
    view.ClearSelection(LOCAL_PLAYER);
    for (int32_t i = 0; i < DRAW_PATTERN.length; ++i) DRAW_PATTERN.slots[i] = 1;
    // WriteDebugLog prints both values, so they start from 0 once the start is over instead of
    // carrying the seed along.
    SESSION_SEED = 0;
    RANDOM_DRAW_SUM = 0;
    return true;
}

// Does nothing unless StartSession has run since the last release, so it may be called repeatedly.
// The flag is cleared first, and the object pools go last because selections and placed sounds
// still refer to them.
void FreeSession() {
    if (!session_allocated) return;
    session_allocated = false;
    SessionView& view = GetSessionView();
    view.ReleaseBuildingCursors();
    GetCommandStream().CloseFrameHistory();
    view.ReleaseMessageLog();
    view.FreeDrawList();
    SCREEN_CELLS.clear();
    for (int p = 0; p < kPlayerCount; ++p) {
        // Must be tested before the next line resets PLAYER_AI, or every player would look as if
        // it had no computer opponent.
        if (GAME_MODE == kCampaignMode && !PLAYER_AI[p]) PLAYERS[p].hasBuildings = 0;
        PLAYER_AI[p].reset();
    }
    view.ReleasePanels();
    view.ReleaseTerrainTextures();
    SESSION_RUNNING = false;
    // The running mission is detached before CURRENT_MISSION destroys its object, so it is not
    // left naming a dead one.
    SetRunningMission(nullptr);
    CURRENT_MISSION.reset();
    ReleaseMinimaps();
    RemoveSessionLawServices();
    // The selections and the sounds placed at objects point into the pools.
    for (int player = 0; player < kSelectionPlayers; ++player) ClearSelection(PlayerSelection(player));
    GetSoundManager().StopPlacedSounds();
    FreeObjectPools();
}

// The demo mode is restored before FreeSession, which reads GAME_MODE to decide about the building
// marks. A negative scene ends the session without switching.
void EndSessionToScene(int scene) {
    if (DEMO_SESSION) GAME_MODE = kDemoMode;
    // Released here as well because FreeSession returns early when no session is allocated.
    if (MAIN_MINIMAP) MAIN_MINIMAP->Release();
    MAIN_MINIMAP.reset();
    FreeSession();
    if (scene >= 0) GetSessionServices().switchScene(scene);
}

// Clears mouse and keys, but Escape keeps its held state; its pressed and released marks are
// cleared like those of other keys.
void ResetInputState() {
    ClearMouseState();
    SESSION_INPUT_STATE.suppressNextRelease = 0;
    const uint8_t escape_held = KEY_HELD[kEscapeKey];
    KEY_HELD.fill(0);
    KEY_PRESSED.fill(0);
    KEY_RELEASED.fill(0);
    KEY_HELD[kEscapeKey] = escape_held;
}

// Unlike ResetInputState, this leaves the keys alone, sets suppressNextRelease and puts the
// minimap cell at -1, outside the map.
void ResetSessionState() {
    ClearMouseState();
    SESSION_INPUT_STATE.suppressNextRelease = 1;
    SESSION_INPUT_STATE.minimapCellX = SESSION_INPUT_STATE.minimapCellY = -1;
}

// The null type matters to every loop over the pool: code that reads object.type must test it
// first, as ReadMissionAndPlayers does.
void MakeMainSlotPlaceholder(GAME_OBJECT& slot) {
    slot.inUse = 1;
    slot.hidden = 1;
    slot.keepSlot = 1;
    slot.owner = kNeutralOwner;
    slot.type = nullptr;
}

// Judged by the local player's record alone. An out-of-range number is read as player 0, and a
// demo session never counts as a network game.
bool IsNetworkGame() {
    const int32_t local = LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerCount ? LOCAL_PLAYER : 0;
    return PLAYERS[local].isRemote && !DEMO_SESSION;
}

namespace {

// Ends the folder in exactly one added slash when it has none: "data" becomes "data/". An empty
// folder stays empty, since a lone slash would turn relative paths into absolute ones.
std::string DataFolderPrefix() {
    std::string folder = SessionDataFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

// With the folder "data", "data/maps/a" becomes "maps/a". The slash belongs to the compared
// prefix, so "data2/a" comes back unchanged.
String MapPathInDataFolder(const String& path) {
    const std::string folder = DataFolderPrefix();
    const std::string text = path.c_str();
    if (folder.empty() || text.compare(0, folder.size(), folder) != 0) return path;
    return String(text.substr(folder.size()).c_str());
}

// The reverse of MapPathInDataFolder: "maps/a" becomes "data/maps/a". Empty and absolute paths are
// returned as given; a relative path is expected not to carry the folder yet.
String MapPathFromDataFolder(const String& path) {
    const std::string text = path.c_str();
    if (text.empty() || text.front() == '/') return path;
    return String((DataFolderPrefix() + text).c_str());
}

// Appends one record per call. StartSession empties net.log and move.log but not debug.log, so
// records of several sessions follow one another. The sum is printed as a signed number and can
// appear negative.
void WriteDebugLog(int32_t tick) {
    std::string record = "Положение="_cp.text;
    record += std::to_string(tick);
    record += "       summ_rnd=";
    record += std::to_string(static_cast<int32_t>(RANDOM_DRAW_SUM));
    record += "       count_rnd=";
    record += std::to_string(SESSION_SEED);
    record += "\n\n";
    kl::AppendToFile(DataFolderFile("debug.log"), record.data(), record.size());
}
