#pragma once
// What the simulation asks of the layers above it (the game view, the computer players) and of
// its own later parts (the command stream and its histories, saved games, the player services).
// The upper layers put their providers in at start-up; until then a null provider answers each
// call with nothing done, so the simulation runs headless and in tests. Sound goes through the
// data layer's one sound manager (data/sound_samples.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/text/string.h"

struct GAME_OBJECT;

// The screen area of the game view handed to the drawing.
struct VIEW_RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The game view as the session and the simulation step call it.
class SessionView {
public:
    virtual ~SessionView() = default;

    // Session start and end.
    virtual bool InitScreenSurfaces() { return true; }  // false: the message box has been shown
    virtual void ClearWorkSurfaces() {}
    virtual void ResetInterface() {}  // mouse position, screenshot, chat input and view flags
    virtual void ReleaseMessageLog() {}
    virtual void CreateDrawList() {}
    virtual void FreeDrawList() {}
    virtual void CreateInterfacePanels() {}
    virtual void ReleasePanels() {}
    // The terrain textures and the session's texture atlas; the session runs while they exist.
    virtual void LoadTerrainTextures() {}
    virtual void ReleaseTerrainTextures() {}
    virtual void ReleaseBuildingCursors() {}
    virtual void LayoutHelpPanel() {}
    virtual void LayoutMultiSelectionButtons() {}
    virtual void CentreViewOnStartObject() {}
    virtual void ClearRadar() {}
    // A flying object of the local player was made; the radar, when there is one, shows it.
    virtual void AddRadarBlip(GAME_OBJECT& object) { (void)object; }
    // A status-line text by its language label.
    virtual void ShowStatusText(const char* label) { (void)label; }
    // The run-encoded ground textures and the release of temporary sprites.
    virtual void PrepareGroundSprites() {}
    virtual void RequestFullRedraw() {}

    // The frame on the split path.
    virtual void DrawGameFrame(const VIEW_RECT& rect) { (void)rect; }
    // The inline path's drawing steps, in the order the frame calls them.
    virtual void BeginFrame(const VIEW_RECT& rect) { (void)rect; }  // view, clip, layer minimap frames
    // Law scrolling, minimaps, mouse, edge and key scrolling; true when a law's scroll moved the
    // view (the frame then gives no tick).
    virtual bool ScrollAndInput() { return false; }
    virtual void DrawLandscape() {}
    virtual void ClearObjectDrawLists() {}
    virtual void DrawWorld() {}  // water, order markers, minimap and map input, objects
    virtual void DrawInterface() {}  // panels, menus, messages, cursor, keys, buttons

    // Selection and the minimap-mark batch of the split path.
    virtual void ValidateSelection() {}
    virtual void ClearSelection(int player) { (void)player; }
    virtual void TakeMinimapMarkBatch() {}
    virtual void DropMinimapMarkBatch() {}
    virtual void CloseGameMenu() {}
    // The end of play, or a replay's history menu, is requested (OPEN_MENU 0 defeat, 1 victory,
    // 4 history; the mouse in mode 4): once each time the request changes.
    virtual void RequestEndOfPlayMenu(int32_t menu) { (void)menu; }
};

// One computer player, as the simulation step calls it.
class Intellect {
public:
    virtual ~Intellect() = default;
    virtual void BeginRound() {}
    virtual void Think() {}
    virtual void ReleaseGuards() {}
    // Think rounds until the computer player plans an attack group.
    virtual void SetAttackGroupCountdown(int32_t rounds) { (void)rounds; }
    virtual void AddUnit(GAME_OBJECT& object, int flag) {
        (void)object;
        (void)flag;
    }
    // What the mission's laws change: the off flag set before deletion, the player the laws
    // set it against, and the bans on stores and on production buildings.
    virtual void SwitchOff() {}
    virtual void SetForcedTarget(int player) { (void)player; }
    virtual void ForbidStores() {}
    virtual void ForbidBarracks() {}
    // A law's move: an attack command in the first free command slot, aimed at the cell, with
    // the units handed to it. False when none was made (the laws then order the units
    // themselves); no computer player makes one yet.
    virtual bool StartAttack(int32_t row, int32_t column, const std::vector<GAME_OBJECT*>& units) {
        (void)row;
        (void)column;
        (void)units;
        return false;
    }
};

// Makes the computer players; the null provider makes none.
class ComputerPlayers {
public:
    virtual ~ComputerPlayers() = default;
    virtual std::unique_ptr<Intellect> Create(int player) {
        (void)player;
        return nullptr;
    }
    virtual void ChooseAllyForJointAttack(int player) { (void)player; }
    // Puts the computer players' hooks into the simulation's parts, which a session start
    // fills afresh.
    virtual void InstallSessionHooks() {}
};

// The command stream, its turn packets and its two history files.
class CommandStream {
public:
    virtual ~CommandStream() = default;
    virtual int32_t Mode() const { return 0; }  // 0 off, 1 record, 2 and 3 replay
    virtual bool FrameLogOn() const { return false; }
    bool IsReplaying() const { return Mode() == 2 || Mode() == 3; }
    // Takes the session's recording mode and frame-history flag; a replay answers the recorded
    // seed, a recording writes the header with the given one.
    virtual int32_t BeginSession(int32_t mode, bool frame_history, int32_t seed) {
        (void)mode;
        (void)frame_history;
        return seed;
    }
    // The lobby's slots read from (replay) or written to (record) the history.
    virtual void TransferLobbySlots() {}
    // The frame byte written (record) or replaced by the recorded one (replay).
    virtual uint8_t TransferFrameByte(uint8_t byte) { return byte; }
    virtual void WriteTurnWait(int32_t game_tick) { (void)game_tick; }
    // Consumes the turn-wait marker of this tick when it is next; true then.
    virtual bool MatchTurnWait(int32_t game_tick) {
        (void)game_tick;
        return false;
    }
    virtual void CloseFrameHistory() {}
    virtual void CopyTurnPacket(int from_slot, int to_slot) {
        (void)from_slot;
        (void)to_slot;
    }
    virtual uint32_t GetPacketHeader(int slot) const {
        (void)slot;
        return 0;
    }
    virtual void SetPacketHeader(int slot, uint32_t header) {
        (void)slot;
        (void)header;
    }
    virtual void ClearPacketRecords(int slot) { (void)slot; }
    virtual void RunTurnOrders() {}
};

// Later parts of the simulation the session calls by name; each does nothing until filled.
struct SESSION_SERVICES {
    std::function<bool(const String& path)> loadGame = [](const String&) { return false; };
    std::function<bool(const String& path)> saveGame = [](const String&) { return false; };
    std::function<void(int player)> refreshTypeCommandCache = [](int) {};
    std::function<void()> rebuildDiplomacyLists = [] {};
    std::function<void()> updatePlayerStatistics = [] {};
    std::function<void()> applyResearchObjects = [] {};
    std::function<void(int player)> updateLandingParty = [](int) {};
    std::function<void(int scene)> switchScene = [](int) {};
    std::function<void()> markPlayersWithBuildings = [] {};
    std::function<void()> hideUserTimers = [] {};
    std::function<String()> currentMissionTaskText = [] { return String(); };
    // The player steps of the session start that come with the player records.
    std::function<void()> createPlayerRelations = [] {};
    std::function<void()> setUpMissionPlayers = [] {};
    std::function<void()> takeOverStartObjects = [] {};
    std::function<bool()> createAlwaysVisibleObject = [] { return false; };
    // The count of a player's first object list of a layer.
    std::function<int32_t(int player, int layer)> layerObjectCount = [](int, int) { return 0; };
};

// Null puts the null provider back; the caller keeps ownership.
void SetSessionView(SessionView* view);
SessionView& GetSessionView();
void SetComputerPlayers(ComputerPlayers* players);
ComputerPlayers& GetComputerPlayers();
void SetCommandStream(CommandStream* stream);
CommandStream& GetCommandStream();
SESSION_SERVICES& GetSessionServices();
void ResetSessionServices();
