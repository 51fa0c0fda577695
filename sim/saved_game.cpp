/*
 * Turns the running session, which lives in global state, into one byte buffer and back.
 * BuildSavedGame writes the sections in a fixed order, and SavedGameReader::Run must take them in
 * the same order, because nothing in the format marks where a section begins. Later sections lean
 * on earlier ones: layers go into the mission, objects into the layers, selections and radar blips
 * onto the objects. Globals are overwritten while reading, so a refused save leaves a
 * half-replaced session, which LoadGame then ends. View and computer-player parts pass through
 * replaceable providers.
 */
#include "sim/saved_game.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "data/catalogue.h"
#include "data/error_log.h"
#include "data/game_config.h"
#include "data/game_mission.h"
#include "data/object_derived.h"
#include "data/object_type.h"
#include "data/players.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/base/random.h"
#include "engine/platform/platform.h"
#include "engine/platform/tick_clock.h"
#include "map/game_resources.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "map/route_planner.h"
#include "map/world_file.h"
#include "sim/combat.h"
#include "sim/command_log.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/object_persistence.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/player_state.h"
#include "sim/player_statistics.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/session_mission.h"

uint32_t SESSION_START_TIME = 0;
VIEW_REQUEST_POINT VIEW_REQUEST;
uint8_t VIEW_LOCKED = 0;
uint8_t ORDERS_LOCKED = 0;
uint8_t LAW_TEXT_SHOWN = 0;
String LAW_TEXT;
bool SESSION_FROM_SAVED_GAME = false;

namespace {

constexpr int32_t kMessageHistoryCapacity = 20;
// Far beyond any history the game keeps; a larger capacity is refused rather than trusted.
constexpr int32_t kMessageHistoryLimit = 4096;
// Written into section 6 and compared on load, so a save made for another number of players is
// refused before the per-player sections are read.
constexpr int32_t kPlayerCountValue = kPlayerCount;
constexpr int32_t kMaxGameMode = 5;
// The session's minimap size.
constexpr int32_t kMinimapWidth = 270;
constexpr int32_t kMinimapHeight = 135;

// Indexed by section number minus one, in file order. Report uses these names for its error line;
// they are not part of the save.
const char* const kSectionNames[kSavedSectionCount] = {
    "command history", "mission",       "map description", "campaign description", "world name",
    "session state",   "landscape",     "route zones",     "object-type states",   "players",
    "objects",         "laws",          "computer players", "computer players' alarm", "selections",
    "session seed",    "message log",   "law view request", "law switches",         "law text",
    "radar",
};

SavedCursorState null_cursor;
SavedComputerPlayers null_computer_players;
SavedMessageLog null_message_log;
SavedRadar null_radar;
std::function<void()> loaded_game_hook;
// These four pointers are never null: they start at the null providers, and the setters put those
// back when given null. The code below therefore calls through them without a check.
SavedCursorState* cursor_provider = &null_cursor;
SavedComputerPlayers* computer_provider = &null_computer_players;
SavedMessageLog* message_provider = &null_message_log;
SavedRadar* radar_provider = &null_radar;

OBJECT_TYPE_LIST* SessionTypes() { return GetGameResources().types.get(); }

// Gives 0 without a type list or with a negative count. The player records are sized by this value
// both when written and when read, so it must be the same at both times.
int32_t TypeCount() {
    const OBJECT_TYPE_LIST* types = SessionTypes();
    return types ? std::max(types->typeCount, 0) : 0;
}

int32_t LayerCount() { return std::clamp(LAYER_COUNT, 0, kMaxLoadedMaps); }

// Decides on both sides whether section 21 is expected. When loading, it gives the right answer
// only after sections 6 and 10 have set LOCAL_PLAYER and PLAYERS. A local player outside the range
// is treated as player 0, which keeps the index valid.
bool RadarExists() {
    const int32_t local = LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerCount ? LOCAL_PLAYER : 0;
    return PLAYERS[local].race == 2;
}

// When WriteString refuses the text, an empty string goes out in its place. The reader expects a
// string at this position, and the fields after it would be misread without one.
void PutString(kl::ByteWriter& out, const String& s) {
    if (!WriteString(out, s)) WriteString(out, String());
}

// ---- section 6 ----

// The world whose map is layer 0.
String RunningWorldName() {
    GameMission* mission = CURRENT_MISSION.get();
    if (mission == nullptr) return String();
    for (int i = 0; i < kGameWorldCapacity; ++i) {
        const GameWorld* world = mission->WorldAt(i);
        if (world && world->map && world->map->layer && world->map->layer.get() == LoadedMaps[0]) return world->name;
    }
    const GameWorld* first = mission->WorldAt(0);
    return first ? first->name : String();
}

// The field order here is the format: Section6 reads the same fields with the same widths. A field
// added or moved on one side alone shifts everything behind it.
void WriteSessionState(kl::ByteWriter& out, SAVED_GAME_LAYOUT* layout) {
    PutString(out, MapPathInDataFolder(SESSION_MAP_FILE));
    PutString(out, SESSION_CAMPAIGN_NAME);
    PutString(out, SESSION_MISSION_NAME);
    // The offset is taken just before the value is written, so that SavedGameHashBytes can leave
    // out exactly these four bytes. The same holds for the frame counter below.
    if (layout) layout->playingTimeOffset = out.size();
    // The elapsed time is stored, not the start tick, because a tick of this run's clock means
    // nothing to a later run.
    out.I32(static_cast<int32_t>(GetSessionClock().GetTime() - SESSION_START_TIME));
    out.I32(GAME_MODE);
    out.I32(LOCAL_PLAYER);
    out.I32(CurrentMapIndex);
    out.I32(kPlayerCountValue);
    out.I32(GAME_TICK);
    if (layout) layout->frameCounterOffset = out.size();
    out.I32(FRAME_COUNTER);
    out.I32(GAME_SECONDS);
    out.U8(SECOND_TICK);
    out.U8(cursor_provider->CursorSet());
    out.I32(STATS_CYCLE_COUNTER);
    out.I32(cursor_provider->DayNightValue());
    out.I32(LAW_PAUSE_FRAMES);
    out.I32(UPKEEP_PLAYER_COUNTER);
    out.I32(UNIT_PASS.cycle11);
    out.I32(UNIT_PASS.cycle20);
    out.I32(AI_EVENT_TIMER);
    out.I32(AUTO_TARGET_PLAYER);
    PutString(out, MISSION_TASK_TEXT);
}

// ---- the reader ----

// Collects the lines the parts report while a section is read, so that a refused file gives
// one line naming the section.
class LineCatcher {
public:
    // The old sink and the old log switch are remembered before both are replaced. The caught line
    // is static, so just one catcher may be at work at a time, and each new one starts with an
    // empty line.
    LineCatcher() : saved_sink_(kl::GetErrorLineSink()), saved_disabled_(GAME_CONFIG.disableErrorLog) {
        caught_.clear();
        kl::SetErrorLineSink(&Catch);
        GAME_CONFIG.disableErrorLog = true;
    }
    ~LineCatcher() { Restore(); }
    // Runs its work once. Run calls it early so that the reader's own line gets through, and the
    // destructor's later call then does nothing.
    void Restore() {
        if (restored_) return;
        restored_ = true;
        kl::SetErrorLineSink(saved_sink_);
        GAME_CONFIG.disableErrorLog = saved_disabled_;
    }
    // Still valid after Restore, which does not clear the line; Report relies on that.
    static const std::string& First() { return caught_; }

private:
    // Keeps the first line and drops the later ones, since the first is the nearest to the cause.
    static void Catch(const char* line) {
        if (caught_.empty() && line) caught_ = line;
    }
    static inline std::string caught_;
    kl::ErrorLineSink saved_sink_;
    bool saved_disabled_;
    bool restored_ = false;
};

class SavedGameReader {
public:
    SavedGameReader(std::span<const uint8_t> bytes, const char* name) : in_(bytes), name_(name ? name : "") {}
    bool Run();

private:
    // Keeps the first reason given, so an outer step cannot hide what an inner one found. The
    // constant false lets callers write "return Fail(...)" or "... || Fail(...)".
    bool Fail(const char* why) {
        if (!why_) why_ = why;
        return false;
    }
    bool Section1();
    bool Section2();
    bool Section6();
    bool Section7();
    bool Section8();
    bool Sections9To12();
    bool Section13();
    bool Sections14To20();
    bool Section21();
    void Report();

    kl::ByteReader in_;
    std::string name_;
    // The section being read, from 1. Steps that cover several sections advance it themselves, so
    // that Report names the right one.
    int section_ = 0;
    const char* why_ = nullptr;
    // Held over from section 6 to section 7, because it can be checked against the layer count
    // only once the layers exist.
    int32_t saved_layer_ = 0;
};

// Builds one line such as "Saved game a.sav: section 7 (landscape): layer size out of range",
// followed in parentheses by the first caught line, if there is one. At least one step must have
// run, since section_ - 1 is used as an index.
void SavedGameReader::Report() {
    std::string line = "Saved game";
    if (!name_.empty()) line += " " + name_;
    line += ": section " + std::to_string(section_) + " (" + kSectionNames[section_ - 1] + ")";
    if (why_ && why_[0]) {
        line += ": ";
        line += why_;
    } else if (!in_.ok()) {
        line += ": cut short";
    }
    if (!LineCatcher::First().empty()) line += " (" + LineCatcher::First() + ")";
    WriteErrorLog(String(line.c_str()));
}

bool SavedGameReader::Section1() {
    const int32_t n = in_.I32();
    if (!in_.ok()) return Fail("cut short");
    if (n < 0 || static_cast<size_t>(n) > kHistoryMaxFileBytes || static_cast<size_t>(n) > in_.remaining())
        return Fail("byte count beyond the file");
    // Points into the caller's buffer instead of copying, so it is taken before Skip moves the
    // position on. The history is skipped even when it is not written, which leaves the reader at
    // section 2.
    const uint8_t* bytes = in_.Current();
    in_.Skip(static_cast<size_t>(n));
    const std::string& path = GameCommandLog().commandLogPath;
    // Written in place only once whole, so an old history is never cut by a failing write.
    if (!path.empty() && n > 0) kl::WriteFileReplacing(path, bytes, static_cast<size_t>(n));
    return true;
}

void MakeEmptyMission() {
    auto mission = std::make_unique<GameMission>(SessionTypes());
    mission->worlds[0] = std::make_unique<GameWorld>(mission.get());
    mission->worlds[0]->map = new WORLD_MAP();
    CURRENT_MISSION = std::move(mission);
    SetRunningMission(CURRENT_MISSION.get());
}

// The mission is installed and given its world 0 even when reading it failed, and only then is the
// failure reported. The running mission is thus a whole object for whoever ends the session, and
// sections 5 and 7 can use world 0 without a check.
bool SavedGameReader::Section2() {
    DeleteCurrentMission();
    auto mission = std::make_unique<GameMission>(SessionTypes());
    const bool read = mission->Read(in_, false);
    CURRENT_MISSION = std::move(mission);
    SetRunningMission(CURRENT_MISSION.get());
    GameMission& running = *CURRENT_MISSION;
    // The stored world number stays as read: the new world takes the last one given.
    const int32_t last_world = running.lastWorldNumber;
    running.worlds[0] = std::make_unique<GameWorld>(&running);
    running.worlds[0]->map = new WORLD_MAP();
    running.worlds[0]->number = last_world;
    running.lastWorldNumber = last_world;
    running.worldCount = 1;
    if (!read || !in_.ok()) return Fail(in_.ok() ? "damaged" : "cut short");
    return true;
}

// An empty name passes unchecked, as it stands for "none". Any other name must satisfy
// IsSafeHistoryName before it reaches the session, where it may become part of a path.
bool SafeName(const String& name, bool folders) { return name.IsEmpty() || IsSafeHistoryName(name.view(), folders); }

// Everything is read into locals and checked before the first session global changes, so a refused
// section 6 leaves these globals as they were. One ok() test after the last read covers all the
// reads before it.
bool SavedGameReader::Section6() {
    String map_file, campaign, mission, task;
    map_file.Read(in_);
    campaign.Read(in_);
    mission.Read(in_);
    const int32_t playing_time = in_.I32();
    const int32_t game_mode = in_.I32();
    const int32_t local = in_.I32();
    const int32_t layer = in_.I32();
    const int32_t players = in_.I32();
    const int32_t tick = in_.I32();
    const int32_t frames = in_.I32();
    const int32_t seconds = in_.I32();
    const uint8_t second_tick = in_.U8();
    const uint8_t cursor_set = in_.U8();
    const int32_t stats_cycle = in_.I32();
    const int32_t day_night = in_.I32();
    const int32_t law_pause = in_.I32();
    const int32_t upkeep = in_.I32();
    const int32_t cycle11 = in_.I32();
    const int32_t cycle20 = in_.I32();
    const int32_t ai_timer = in_.I32();
    const int32_t auto_target = in_.I32();
    task.Read(in_);
    if (!in_.ok()) return Fail("cut short");
    if (!SafeName(map_file, true) || !SafeName(campaign, false) || !SafeName(mission, false))
        return Fail("a session name that may not become a path");
    if (game_mode < 0 || game_mode > kMaxGameMode) return Fail("game mode out of range");
    if (local < 0 || local >= kPlayerCount) return Fail("local player out of range");
    if (layer < 0 || layer >= kMaxLoadedMaps) return Fail("current layer out of range");
    if (players != kPlayerCountValue) return Fail("player count other than 8");
    // Comes last among the checks because a provider may take over the values here; after it
    // nothing can refuse the section.
    if (!cursor_provider->Restore(cursor_set, day_night)) return Fail("cursor values out of range");
    SESSION_MAP_FILE = MapPathFromDataFolder(map_file);
    SESSION_CAMPAIGN_NAME = campaign;
    SESSION_MISSION_NAME = mission;
    // Moves the start back by the time already played, in 32-bit arithmetic that may wrap. With
    // 60000 ms played and the clock at 2000, the start becomes 4294909296; at clock 3000 the
    // difference is 61000, so the playing time goes on correctly.
    SESSION_START_TIME = GetSessionClock().GetTime() - static_cast<uint32_t>(playing_time);
    GAME_MODE = game_mode;
    LOCAL_PLAYER = local;
    saved_layer_ = layer;
    GAME_TICK = tick;
    FRAME_COUNTER = frames;
    GAME_SECONDS = seconds;
    SECOND_TICK = second_tick;
    STATS_CYCLE_COUNTER = stats_cycle;
    LAW_PAUSE_FRAMES = law_pause;
    UPKEEP_PLAYER_COUNTER = upkeep;
    UNIT_PASS.cycle11 = cycle11;
    UNIT_PASS.cycle20 = cycle20;
    AI_EVENT_TIMER = ai_timer;
    AUTO_TARGET_PLAYER = auto_target;
    MISSION_TASK_TEXT = task;
    ResetSessionState();
    return true;
}

// The layers belong to the running mission's worlds: world 0 holds layer 0, the worlds after
// the counted one hold the others, so that deleting the mission takes every layer out of the
// map cache.
bool SavedGameReader::Section7() {
    // The minimaps go first because they were created with pointers to the old layers. After them
    // go the extra worlds, the map of world 0 and the cache, so that no old layer is left when the
    // new ones are entered.
    for (auto& minimap : LAYER_MINIMAPS) minimap.reset();
    GameMission& mission = *CURRENT_MISSION;
    for (int i = 1; i < kGameWorldCapacity; ++i) mission.worlds[i].reset();
    if (mission.worlds[0] && mission.worlds[0]->map) UnloadWorldMap(*mission.worlds[0]->map);
    ClearMapCache();
    const int32_t count = in_.I32();
    if (!in_.ok()) return Fail("cut short");
    if (count < 1 || count > kMaxLoadedMaps) return Fail("layer count out of range");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t rows = in_.I32();
        const int32_t columns = in_.I32();
        if (!in_.ok()) return Fail("cut short");
        // Checked before the grid is made, so that a damaged size never decides an allocation.
        if (!CheckMapSize(rows, columns, "Saved game")) return Fail("layer size out of range");
        std::unique_ptr<GameWorld> holder;
        WORLD_MAP* map = nullptr;
        if (i == 0) {
            map = mission.worlds[0]->map;
        } else {
            // Owns the new world until it is moved into the mission below. Layer 0 needs no
            // holder, as world 0 has existed since section 2.
            holder = std::make_unique<GameWorld>(nullptr);
            holder->map = map = new WORLD_MAP();
        }
        map->layer = std::make_unique<MapGrid>(rows, columns, CurrentMapViewSetup());
        map->layer->map_number = i;
        LoadedMaps[i] = map->layer.get();
        CachedMapLists[i] = &map->objects;
        LoadedMapCount = i + 1;
        // The world goes to the mission, and the layer into the tables above, before Load runs. If
        // Load fails, the layer already has its owner and is cleaned up along with the mission.
        if (holder) mission.worlds[i] = std::move(holder);
        if (!LoadedMaps[i]->Load(in_)) return Fail("map state damaged");
    }
    // A stored layer the save does not contain falls back to layer 0: with two layers loaded, 1 is
    // kept and 2 becomes 0.
    CurrentMapIndex = saved_layer_ < LoadedMapCount ? saved_layer_ : 0;
    GetPoolPassHooks().currentLayer = CurrentMapIndex;
    return true;
}

// Needs the layers of section 7, as the route zones are loaded against the grid of layer 0.
bool SavedGameReader::Section8() {
    if (!GameRoutePlanner.Load(in_, *LoadedMaps[0])) return Fail("route zones damaged");
    // Bound at its next render, which sizes the picture for the map and takes its fog.
    if (MAIN_MINIMAP) {
        MAIN_MINIMAP->map = nullptr;
        MAIN_MINIMAP->waiting = LoadedMaps[0];
    }
    // Layer pictures are made just for sessions with more than one layer. They are not painted
    // here, because the fog they show is rebuilt only after the objects are read; Run renders them
    // later.
    if (LoadedMapCount > 1) {
        for (int32_t layer = 0; layer < LoadedMapCount; ++layer) {
            LAYER_MINIMAPS[layer] = std::make_unique<Minimap>();
            LAYER_MINIMAPS[layer]->Create(kMinimapHeight, kMinimapWidth, LoadedMaps[layer], 0);
        }
    }
    return true;
}

// The session's slot-0 placeholder has no type, but its record names type 0 like any other.
// A slot 0 whose record is exactly the placeholder's becomes the placeholder again, as the
// session start leaves it.
void RestoreMainPlaceholder() {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || pool->count < 1) return;
    GAME_OBJECT placeholder;
    MakeMainSlotPlaceholder(placeholder);
    kl::ByteWriter expected, read;
    WriteGameObject(expected, placeholder);
    GAME_OBJECT& slot = (*pool)[0];
    WriteGameObject(read, slot);
    if (read.bytes() != expected.bytes()) return;
    // What the slot owns is released first. The object is then destroyed and constructed again in
    // the same storage, so that it starts from default values and the pool's array does not move.
    slot.ReleaseOwned();
    slot.~GAME_OBJECT();
    new (&slot) GAME_OBJECT();
    MakeMainSlotPlaceholder(slot);
}

// Whether an object of a running game holds its sight on the grid: it stands on the map (not
// carried, hidden, dying or waiting for its transformation) and, as a building, is complete.
bool HoldsSight(const GAME_OBJECT& o) {
    if (!o.inUse || o.type == nullptr || o.parent != nullptr || o.hidden || o.dyingTicks != 0) return false;
    if (o.pendingType != kNoTypeIndex || !OccupiesCells(*o.type) || !ObjectGivesSight(o)) return false;
    return o.type->kind != kObjectBuilding || o.builtPoints == o.maxHitPoints;
}

// The save holds the counters and the fog grid but neither the objects' records of the sight
// they put there nor whose sight reaches the display. Both are rebuilt: every counter falls
// back to what it holds without viewers (explored or never seen) and every seeing object adds
// its sight again, so that each later removal takes exactly what stands. The display's grid is
// then summed from the counters of the players it shows; nothing turns visible on the way, so
// what the display remembers of the landscape stays as saved.
void RebuildSight() {
    // One bit per player whose view is shown: players 0 and 2 give 1 + 4 = 5. It is kept aside
    // until the objects have added their sight.
    uint8_t viewers = 0;
    for (int p = 0; p < kPlayerCount; ++p) {
        if (PLAYERS[p].viewShown) viewers = static_cast<uint8_t>(viewers | (1u << p));
        // Not saved: the grid summed below holds no shown whole map.
        PLAYERS[p].revealed = 0;
    }
    PLAYERS[kNeutralOwner].revealed = 0;
    // No player counts as shown while sight is being added, so the display's grid is left to the
    // summing loop at the end. The real mask follows after the objects.
    FogViewingPlayers = 0;
    for (int32_t layer = 0; layer < LoadedMapCount; ++layer) {
        MapGrid* map = LoadedMaps[layer];
        if (map == nullptr) continue;
        const size_t cells = static_cast<size_t>(map->half_rows()) * static_cast<size_t>(map->half_cols());
        for (int p = 0; p < kMapPlayerSlots; ++p) {
            uint16_t* seen = map->VisibilityLayer(p);
            uint8_t* detected = map->DetectionLayer(p);
            for (size_t i = 0; i < cells; ++i) {
                // A counter is 0 for never seen and 1 for explored, with one more for each viewer.
                // A saved 4 means three viewers and falls to 1; the viewers found below raise it
                // again. Without this step each would be counted twice.
                seen[i] = seen[i] != 0 ? 1 : 0;
                // Detection has no explored state to remember, so it falls all the way to 0.
                detected[i] = 0;
            }
        }
    }
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) {
        for (int32_t slot = 0; slot < std::min(pool->count, pool->capacity); ++slot) {
            GAME_OBJECT& o = (*pool)[slot];
            // Every slot's record is emptied, including those that add nothing, so that no later
            // removal takes away sight that was never added.
            o.sight = OBJECT_SIGHT{};
            if (HoldsSight(o)) AddObjectSight(o);
        }
    }
    FogViewingPlayers = viewers;
    for (int32_t layer = 0; layer < LoadedMapCount; ++layer) {
        MapGrid* map = LoadedMaps[layer];
        if (map == nullptr) continue;
        for (int32_t hr = 0; hr < map->half_rows(); ++hr) {
            uint16_t* shown = map->FogRow(hr);
            for (int32_t hc = 0; hc < map->half_cols(); ++hc) {
                uint32_t seeing = 0;
                for (int p = 0; p < kPlayerCount; ++p)
                    if ((viewers >> p) & 1u) {
                        // Takes off the explored step, leaving the number of viewers. Counters 0
                        // and 1 both give none.
                        const uint16_t c = map->Visibility(p, hr, hc);
                        seeing += c > 1 ? c - 1u : 0u;
                    }
                // Memory comes from the display's own saved cell, not from the players' counters.
                // With shown counters 3 and 1, seeing is 2 and the cell becomes 3. A saved cell of
                // 5 without viewers becomes 1, and a cell of 0 without viewers stays 0. The sum is
                // capped to fit 16 bits.
                const uint32_t explored = shown[hc] != 0 || seeing != 0 ? 1u : 0u;
                shown[hc] = static_cast<uint16_t>(std::min<uint32_t>(explored + seeing, 0xFFFF));
            }
        }
    }
}

bool SavedGameReader::Sections9To12() {
    section_ = 9;
    // Stands in when the session has no type list, so that the section is still read and the
    // object context has a list to point to.
    OBJECT_TYPE_LIST empty_types;
    OBJECT_TYPE_LIST* types = SessionTypes();
    if (!ReadObjectTypeStates(in_, types ? *types : empty_types)) return Fail("damaged");
    section_ = 10;
    // The records do not carry these sizes, so they come from the running session. They must equal
    // those used for writing, or the records run out of step.
    const PLAYER_FILE_SHAPE shape{LayerCount(), TypeCount()};
    for (PLAYER_STATE& record : PLAYERS) {
        // A record read without visible lists must not keep the old game's.
        record.visibleLists.reset();
        record.visibleLayerCount = 0;
        if (!ReadPlayerState(in_, record, shape)) return Fail(in_.ok() ? "a player record out of range" : "cut short");
    }
    section_ = 11;
    // Gives the object reader what records refer to by number: types, layers and the mission. All
    // of it has to be in place from the sections before.
    OBJECT_FILE_CONTEXT context;
    context.types = types ? types : &empty_types;
    for (int32_t i = 0; i < LoadedMapCount; ++i) context.maps[i] = LoadedMaps[i];
    context.mission = CURRENT_MISSION.get();
    context.layerCount = LoadedMapCount;
    context.separateDrawThread = SPLIT_FRAME_PATH;
    ObjectFileReader objects(context);
    if (!objects.ReadAllPools(in_)) return Fail(objects.fault() ? objects.fault() : "damaged");
    // Must come before the sight is rebuilt: while slot 0 still names type 0 it could pass as a
    // seeing object, whereas the placeholder has no type and adds nothing.
    RestoreMainPlaceholder();
    // Needs the viewShown flags from section 10 as well as the objects just read.
    RebuildSight();
    section_ = 12;
    if (!ReadLawState(in_)) return Fail("damaged");
    // Derived from the laws instead of being saved, so it is worked out again as soon as they are
    // read.
    NO_VICTORY_ACTION = HasNoVictoryAction();
    return true;
}

// When the provider refuses but the reader has not run out, the cause is taken to be a computer
// player that no installed provider can read, which is what the null provider reports for a
// present byte other than 0.
bool SavedGameReader::Section13() {
    for (auto& ai : PLAYER_AI) ai.reset();
    if (!computer_provider->Read(in_)) return Fail(in_.ok() ? "a computer player without its provider" : "cut short");
    return true;
}

bool SavedGameReader::Sections14To20() {
    section_ = 14;
    AI_ALARM_RECORD alarm;
    alarm.player = in_.I32();
    alarm.x = in_.I32();
    alarm.y = in_.I32();
    alarm.countdown = in_.I32();
    alarm.stage = in_.I32();
    if (!in_.ok()) return Fail("cut short");
    // -1 is accepted besides the real player numbers.
    if (alarm.player < -1 || alarm.player >= kPlayerCount) return Fail("player out of range");
    AI_ALARM = alarm;
    section_ = 15;
    // Clears all kSelectionPlayers lists, though the save fills just the first kPlayerCount, so
    // that the others do not keep what they held. Reading them needs the pools of section 11.
    for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
    for (int p = 0; p < kPlayerCount; ++p)
        if (!ReadSelection(in_, PlayerSelection(p))) return Fail(in_.ok() ? "damaged" : "cut short");
    section_ = 16;
    const int32_t seed = in_.I32();
    if (!in_.ok()) return Fail("cut short");
    SESSION_SEED = seed;
    RANDOM_STATE = static_cast<uint32_t>(seed);
    section_ = 17;
    if (!message_provider->Read(in_)) return Fail(in_.ok() ? "counts out of range" : "cut short");
    section_ = 18;
    // Read into a temporary, so that a file cut between x and y does not leave half a point in the
    // global. The switches and the law text are handled the same way.
    VIEW_REQUEST_POINT request;
    request.x = in_.I32();
    request.y = in_.I32();
    if (!in_.ok()) return Fail("cut short");
    VIEW_REQUEST = request;
    section_ = 19;
    const uint8_t view_locked = in_.U8();
    const uint8_t orders_locked = in_.U8();
    const uint8_t text_shown = in_.U8();
    if (!in_.ok()) return Fail("cut short");
    VIEW_LOCKED = view_locked;
    ORDERS_LOCKED = orders_locked;
    LAW_TEXT_SHOWN = text_shown;
    section_ = 20;
    String text;
    if (!text.Read(in_) || !in_.ok()) return Fail("cut short");
    LAW_TEXT = text;
    return true;
}

// Clears first, so that a session without a radar section does not keep the old blips, and again
// after a failed read, so that a partly filled list does not stay.
bool SavedGameReader::Section21() {
    radar_provider->Clear();
    // A file that ends before the radar loads with no blips.
    if (!RadarExists() || in_.AtEnd()) return true;
    if (!radar_provider->Read(in_)) {
        radar_provider->Clear();
        return Fail(in_.ok() ? "blips out of range" : "cut short");
    }
    return true;
}

bool SavedGameReader::Run() {
    LineCatcher catcher;
    SESSION_FROM_SAVED_GAME = true;
    FogCacheGeneration = kFogGenerationWrap;
    bool ok = true;
    // Once a step has failed, the later ones do nothing, so section_ and the reason stay those of
    // the first failure.
    auto step = [&](int section, bool (SavedGameReader::*fn)()) {
        if (!ok) return;
        section_ = section;
        ok = (this->*fn)();
    };
    step(1, &SavedGameReader::Section1);
    step(2, &SavedGameReader::Section2);
    if (ok) {
        section_ = 3;
        // Fail returns false, so ok becomes false and the reason is recorded in one expression.
        ok = ReadMapDescription(in_, CurrentMapDescription()) || Fail("cut short");
    }
    if (ok) {
        section_ = 4;
        ok = ReadCampaignDescription(in_, CurrentCampaignDescription()) || Fail("cut short");
    }
    if (ok) {
        section_ = 5;
        String world;
        world.Read(in_);
        if (!in_.ok()) ok = Fail("cut short");
        else if (!SafeName(world, false)) ok = Fail("a world name that may not become a path");
        else CURRENT_MISSION->worlds[0]->name = world;
    }
    step(6, &SavedGameReader::Section6);
    step(7, &SavedGameReader::Section7);
    step(8, &SavedGameReader::Section8);
    if (ok && !CURRENT_MISSION) MakeEmptyMission();
    step(9, &SavedGameReader::Sections9To12);
    step(13, &SavedGameReader::Section13);
    step(14, &SavedGameReader::Sections14To20);
    if (ok) {
        // Pictures and interface are touched only after sections 1 to 20 have all been read,
        // because rendering uses the layers and the rebuilt fog.
        FOG_REFRESH_COUNTDOWN = 0;
        // The layers' pictures as the session start paints them, with the fog just rebuilt.
        for (auto& minimap : LAYER_MINIMAPS)
            if (minimap) minimap->Render();
        SessionView& view = GetSessionView();
        view.RequestFullRedraw();
        view.CreateInterfacePanels();
        view.LoadTerrainTextures();
    }
    step(21, &SavedGameReader::Section21);
    // Bytes left over mean that the sections did not add up to the file. This also refuses a save
    // that carries a radar section when the local player's race is not 2.
    if (ok && !in_.AtEnd()) {
        section_ = 21;
        ok = Fail("bytes after the last section");
    }
    // Must precede Report, as the error log is switched off while the catcher is active.
    catcher.Restore();
    if (!ok) {
        Report();
        return false;
    }
    GetSessionView().ShowStatusText("");
    return true;
}

}  // namespace

// ---- providers ----

int32_t SavedCursorState::DayNightValue() const { return GAME_CONFIG.dayAndNight ? kDayNightValue : 0; }

void SavedComputerPlayers::Write(kl::ByteWriter& out) const {
    for (int p = 0; p < kPlayerCount; ++p) out.U8(0);
}

// Stops at the first byte that is not 0, since a computer player's data would follow and this
// provider cannot tell how long it is. Checking ok() each time keeps a cut file from passing as
// zeros.
bool SavedComputerPlayers::Read(kl::ByteReader& in) {
    for (int p = 0; p < kPlayerCount; ++p)
        if (in.U8() != 0 || !in.ok()) return false;
    return true;
}

void SavedMessageLog::Write(kl::ByteWriter& out) const {
    out.I32(kMessageHistoryCapacity);
    for (int list = 0; list < 3; ++list) out.I32(0);
    out.I32(0);  // scroll
}

// The entries are walked, not stored, because their texts vary in length and the next section
// starts right behind them.
bool SavedMessageLog::Read(kl::ByteReader& in) {
    const int32_t capacity = in.I32();
    if (!in.ok() || capacity < 0 || capacity > kMessageHistoryLimit) return false;
    for (int list = 0; list < 3; ++list) {
        const int32_t count = in.I32();
        // The first list may hold as many entries as the capacity stored in the file; the other
        // two are bound by kMessageListCapacity.
        const int32_t bound = list == 0 ? capacity : kMessageListCapacity;
        if (!in.ok() || count < 0 || count > bound) return false;
        for (int32_t i = 0; i < count; ++i) {
            // The fixed part of an entry is 1 + 4 + 20 = 25 bytes; its text follows.
            in.Skip(1 + 4 + 4 * 5);
            String text;
            if (!text.Read(in) || !in.ok()) return false;
        }
    }
    in.I32();  // scroll
    return in.ok();
}

void SavedRadar::Write(kl::ByteWriter& out) const { out.I32(0); }

// A blip with pool -1 has no slot field and takes 8 bytes, any other takes 12. The slot is checked
// against the loaded pools, so section 11 must have been read before this.
bool SavedRadar::Read(kl::ByteReader& in) {
    const int32_t count = in.I32();
    if (!in.ok() || count < 0 || count > kRadarBlipCapacity) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t pool = in.I32();
        if (pool != -1) {
            const int32_t slot = in.I32();
            const OBJECT_POOL* objects = GetPool(pool);
            if (!in.ok() || objects == nullptr || slot < 0 || slot >= objects->count) return false;
        }
        in.I32();  // angle
    }
    return in.ok();
}

void SetSavedCursorState(SavedCursorState* provider) { cursor_provider = provider ? provider : &null_cursor; }
void SetSavedComputerPlayers(SavedComputerPlayers* provider) {
    computer_provider = provider ? provider : &null_computer_players;
}
void SetSavedMessageLog(SavedMessageLog* provider) { message_provider = provider ? provider : &null_message_log; }
void SetSavedRadar(SavedRadar* provider) { radar_provider = provider ? provider : &null_radar; }

// ---- writing ----

std::vector<uint8_t> BuildSavedGame(SAVED_GAME_LAYOUT* layout) {
    kl::ByteWriter out;
    // A save is about as large as the last one; growing a megabyte byte by byte costs more
    // than writing it.
    static size_t last_size = 0;
    // Leaves an eighth of headroom: after a save of 800000 bytes, 900000 are reserved. On the
    // first call nothing is reserved and the buffer grows as needed.
    out.bytes().reserve(last_size + last_size / 8);
    SAVED_GAME_LAYOUT local;
    // With no layout from the caller the positions go into a local one, so the code below need not
    // test for null. A caller's layout is reset first, so old offsets do not linger.
    SAVED_GAME_LAYOUT& l = layout ? *layout : local;
    l = SAVED_GAME_LAYOUT{};
    // Section s starts at entry s - 1 and ends at entry s. Each begin therefore also closes the
    // section before it, and the total size set at the end closes the last.
    auto begin = [&](int section) { l.sectionStart[section - 1] = out.size(); };

    begin(1);
    std::vector<uint8_t> history;
    const std::string& history_path = GameCommandLog().commandLogPath;
    // A missing, unreadable or overlong history is saved as zero bytes and does not stop the save.
    // The limit is the one Section1 applies, so what is written here is also accepted there.
    if (history_path.empty() || !kl::ReadWholeFile(history_path, history, kHistoryMaxFileBytes)) history.clear();
    out.I32(static_cast<int32_t>(history.size()));
    out.Bytes(history.data(), history.size());

    begin(2);
    if (CURRENT_MISSION) {
        CURRENT_MISSION->Write(out, false);
    } else {
        // An empty mission is written in its place, because the reader expects a mission record in
        // every save.
        GameMission empty(SessionTypes());
        empty.Write(out, false);
    }
    begin(3);
    WriteMapDescription(out, CurrentMapDescription());
    begin(4);
    WriteCampaignDescription(out, CurrentCampaignDescription());
    begin(5);
    PutString(out, RunningWorldName());
    begin(6);
    WriteSessionState(out, &l);

    begin(7);
    const int32_t layers = LayerCount();
    out.I32(layers);
    for (int32_t i = 0; i < layers; ++i) {
        const MapGrid* map = LoadedMaps[i];
        out.I32(map ? map->rows() : 0);
        out.I32(map ? map->cols() : 0);
        if (map) map->Save(out);
    }
    begin(8);
    GameRoutePlanner.Save(out);

    begin(9);
    OBJECT_TYPE_LIST empty_types;
    const OBJECT_TYPE_LIST* types = SessionTypes();
    WriteObjectTypeStates(out, types ? *types : empty_types);
    begin(10);
    const PLAYER_FILE_SHAPE shape{std::max(layers, 1), TypeCount()};
    for (const PLAYER_STATE& record : PLAYERS) WritePlayerState(out, record, shape);
    begin(11);
    // The order is part of the format. A missing pool still writes its three zeros, so that the
    // pools after it stay in place.
    for (int pool : kSavedPoolOrder) {
        if (const OBJECT_POOL* objects = GetPool(pool)) {
            WriteObjectPool(out, *objects);
        } else {
            for (int32_t v : {0, 0, 0}) out.I32(v);  // no slots, two empty free lists
        }
    }
    begin(12);
    WriteLawState(out);
    begin(13);
    computer_provider->Write(out);
    begin(14);
    for (int32_t v : {AI_ALARM.player, AI_ALARM.x, AI_ALARM.y, AI_ALARM.countdown, AI_ALARM.stage}) out.I32(v);
    begin(15);
    for (int p = 0; p < kPlayerCount; ++p) WriteSelection(out, PlayerSelection(p));
    begin(16);
    out.I32(SESSION_SEED);
    begin(17);
    message_provider->Write(out);
    begin(18);
    out.I32(VIEW_REQUEST.x);
    out.I32(VIEW_REQUEST.y);
    begin(19);
    out.U8(VIEW_LOCKED);
    out.U8(ORDERS_LOCKED);
    out.U8(LAW_TEXT_SHOWN);
    begin(20);
    PutString(out, LAW_TEXT);
    begin(21);
    l.hasRadar = RadarExists();
    // Without a radar nothing is written, and the start and end of section 21 are equal.
    if (l.hasRadar) radar_provider->Write(out);
    l.sectionStart[kSavedSectionCount] = out.size();
    last_size = out.size();
    // The size is noted before the buffer is moved out, since moving empties it. The explicit move
    // avoids copying the whole save.
    return std::move(out.bytes());
}

std::vector<uint8_t> SavedGameHashBytes(std::span<const uint8_t> save, const SAVED_GAME_LAYOUT& layout) {
    std::vector<uint8_t> bytes;
    auto add = [&](size_t from, size_t to) {
        // Cuts the range to the save's real size, so a layout that reaches past the end adds fewer
        // bytes instead of reading outside.
        to = std::min(to, save.size());
        if (from < to) bytes.insert(bytes.end(), save.begin() + from, save.begin() + to);
    };
    for (int s = 2; s <= kSavedSectionCount; ++s) {
        if (s == 15 || s == 17 || s == 21) continue;
        const size_t from = layout.sectionStart[s - 1];
        const size_t to = layout.sectionStart[s];
        // Section 6 goes in as three pieces around the two left-out fields. If it starts at 1000
        // and the playing time is at 1040, five 4-byte fields put the frame counter at 1064, so
        // the pieces are 1000 to 1040, 1044 to 1064, and 1068 to the end.
        if (s == 6) {
            add(from, layout.playingTimeOffset);
            add(layout.playingTimeOffset + 4, layout.frameCounterOffset);
            add(layout.frameCounterOffset + 4, to);
        } else {
            add(from, to);
        }
    }
    return bytes;
}

bool ReadSavedGame(std::span<const uint8_t> bytes, const char* name) {
    SavedGameReader reader(bytes, name);
    return reader.Run();
}

bool SaveGame(const String& path) {
    const std::vector<uint8_t> bytes = BuildSavedGame();
    return kl::WriteFileReplacing(OsPathOfName(path.c_str()), bytes.data(), bytes.size());
}

// The reader runs only if the file could be read, but both kinds of failure end the session. The
// hook runs only after a complete load, when all sections are in place.
bool LoadGame(const String& path) {
    std::vector<uint8_t> bytes;
    const bool read = ReadNamedFile(path.c_str(), bytes) && ReadSavedGame(bytes, path.c_str());
    if (!read) {
        // The selections outlive the pools the session end frees.
        for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
        EndSessionToScene(8);
    } else if (loaded_game_hook) {
        loaded_game_hook();
    }
    return read;
}

void SetLoadedGameHook(std::function<void()> hook) { loaded_game_hook = std::move(hook); }

// Has to run before a load, not after it, as it clears the flag and the law state that a load
// sets.
void InstallSavedGames() {
    // What a loaded game set belongs to its session alone: a new one starts without it.
    SESSION_FROM_SAVED_GAME = false;
    VIEW_REQUEST = VIEW_REQUEST_POINT{};
    VIEW_LOCKED = ORDERS_LOCKED = LAW_TEXT_SHOWN = 0;
    LAW_TEXT = String();
    SESSION_SERVICES& services = GetSessionServices();
    services.saveGame = [](const String& path) { return SaveGame(path); };
    services.loadGame = [](const String& path) { return LoadGame(path); };
}
