/*
 * Answers the laws' questions and carries out their orders on the live session state. Laws name
 * objects by slot number in the main pool, and LawObject turns such a number into an object only
 * while the slot is in use. Player numbers and map indexes pass similar checks, so a bad one
 * usually gives a neutral answer or no action. Several methods then forward to a free function of
 * the same name, written with a leading :: because the plain name would find the method itself.
 * One shared instance serves all sessions, put in place and taken out by the two functions at the
 * end.
 */
#include "sim/session_law_services.h"

#include <algorithm>
#include <string>

#include "data/game_mission.h"
#include "data/object_type.h"
#include "data/sound_samples.h"
#include "map/cell_queries.h"
#include "map/area_scans.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_death.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/session_messages.h"
#include "sim/session_trigger_game.h"
#include "sim/type_flags.h"

namespace {

// Indexes into a player's results; GetKilledEnemies adds up these two entries.
constexpr int kResultDestroyedUnits = 12;
constexpr int kResultDestroyedBuildings = 14;

// Keeps slot loops inside the pool whatever count holds: with capacity 100, a count of 120 gives
// 100 and a count of -1 gives 0.
int32_t UsedSlots(const OBJECT_POOL& pool) { return std::clamp(pool.count, 0, pool.capacity); }

// The object of a slot of the first pool that the laws may refer to: one in use.
GAME_OBJECT* LawObject(int32_t slot) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || slot < 0 || slot >= UsedSlots(*pool)) return nullptr;
    GAME_OBJECT& object = (*pool)[slot];
    // An object that is already dying still passes while its slot is in use, so KillObject tests
    // for that itself.
    return object.inUse ? &object : nullptr;
}

// For the acting player. The other side of a relation may be any of the kPlayerRecordCount
// records, so CountsAsAlly and SetVisionSharing test that index separately.
bool ValidPlayer(int player) { return player >= 0 && player < kPlayerCount; }

// Tests the index against both the number of loaded maps and the size of the array. The result can
// still be null, so callers test the pointer and not just the index.
MapGrid* LawMap(int32_t map) { return map >= 0 && map < LoadedMapCount && map < kMaxLoadedMaps ? LoadedMaps[map] : nullptr; }

// Looks LOCAL_PLAYER up at each call, so the selection methods follow a change of the local
// player.
SELECTION& LocalSelection() { return PlayerSelection(LOCAL_PLAYER); }

SessionLawServices& SessionServices() {
    // Built at the first call and kept until the program ends, so the pointer given to
    // SetLawServices stays valid. RemoveSessionLawServices recognises the instance by its address.
    static SessionLawServices services;
    return services;
}

}  // namespace

int32_t SessionLawServices::GetPlayerSet(int32_t set, int32_t players[kLawPlayers]) const {
    // The enemy and ally lists are those of player 0, whichever player a law is about. An unknown
    // set returns 0 and leaves the caller's array untouched.
    const PLAYER_INDEX_LIST* list = set == kPlayersInGame      ? &ACTIVE_PLAYER_LIST
                                    : set == kPlayerZeroEnemies ? &ENEMY_LIST[0]
                                    : set == kPlayerZeroAllies  ? &ALLY_LIST[0]
                                                                : nullptr;
    if (list == nullptr) return 0;
    // The caller's array has room for kLawPlayers entries, so a longer list is cut there.
    const int32_t count = std::clamp(list->count, 0, kLawPlayers);
    for (int32_t i = 0; i < count; ++i) players[i] = list->players[static_cast<size_t>(i)];
    return count;
}

int32_t SessionLawServices::GetPlayerState(int player) const {
    // A number outside the player range gets the base class's answer.
    return ValidPlayer(player) ? PLAYERS[player].state : LawServices::GetPlayerState(player);
}

void SessionLawServices::SetPlayerState(int player, int32_t state) {
    if (ValidPlayer(player)) PLAYERS[player].state = state;
}

bool SessionLawServices::HasJointVictory(int player) const {
    return ValidPlayer(player) && PLAYERS[player].jointVictory != 0;
}

bool SessionLawServices::CountsAsAlly(int player, int other) const {
    if (!ValidPlayer(player) || other < 0 || other >= kPlayerRecordCount) return false;
    // Reads the first player's record only, so the answer for players 1 and 2 can differ from that
    // for 2 and 1.
    return PLAYERS[player].allied[other] != 0;
}

int32_t SessionLawServices::GetKilledEnemies(int player) const {
    if (!ValidPlayer(player)) return 0;
    const PLAYER_STATE& record = PLAYERS[player];
    // With 7 units in entry 12 and 2 buildings in entry 14 the answer is 9.
    return record.results[kResultDestroyedUnits] + record.results[kResultDestroyedBuildings];
}

void SessionLawServices::StopPlayerObjects(int player) {
    if (OBJECT_POOL* pool = GetPool(kPoolMain); pool != nullptr && ValidPlayer(player))
        ::StopPlayerObjects(*pool, player);
}

void SessionLawServices::CheckTeamDefeat() {
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) ::CheckTeamDefeat(*pool);
}

void SessionLawServices::RevealMap(int player) {
    if (ValidPlayer(player)) ::RevealMap(player);
}

void SessionLawServices::SetVisionSharing(int player, int toward, uint8_t value) {
    // Sets one direction only; sharing both ways takes a second call with the two players swapped.
    if (ValidPlayer(player) && toward >= 0 && toward < kPlayerRecordCount) PLAYERS[player].sharedView[toward] = value;
}

bool SessionLawServices::HasBuildingFlag(int player) const {
    return ValidPlayer(player) && PLAYERS[player].hasBuildings != 0;
}

void SessionLawServices::ClearBuildingFlag(int player) {
    if (ValidPlayer(player)) PLAYERS[player].hasBuildings = 0;
}

// Searches the pool and stops at the first match, without reading or changing the hasBuildings
// flag that the two methods above work on.
bool SessionLawServices::OwnsLiveBuilding(int player, bool exclude_special) const {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || !ValidPlayer(player)) return false;
    for (int32_t slot = 0; slot < UsedSlots(*pool); ++slot) {
        const GAME_OBJECT& o = (*pool)[slot];
        // The type must be tested here because the next line reads through it; the placeholder in
        // slot 0, for one, has no type.
        if (!IsLiveObject(&o) || o.deathCountdown != 0 || o.owner != player || o.type == nullptr) continue;
        if (o.type->kind != kObjectBuilding || (exclude_special && IsOffMapType(*o.type))) continue;
        return true;
    }
    return false;
}

// A negative count is stored as 0, so a law cannot leave a pause below zero.
void SessionLawServices::SetPauseFrames(int32_t frames) { LAW_PAUSE_FRAMES = std::max(0, frames); }

void SessionLawServices::SetCounterCaption(const String& text) { LAW_TEXT = text; }
void SessionLawServices::SetCounterLine(bool on) { LAW_TEXT_SHOWN = on ? 1 : 0; }
uint8_t SessionLawServices::GetControlLock() const { return ORDERS_LOCKED; }
void SessionLawServices::SetControlLock(uint8_t locked) { ORDERS_LOCKED = locked; }
void SessionLawServices::SetScreenLock(bool locked) { VIEW_LOCKED = locked ? 1 : 0; }
void SessionLawServices::ShowCurrentMap() { SwitchMapAndResetFog(CurrentMapIndex); }
// Only stores the request; the view is not moved here.
void SessionLawServices::SetScrollTarget(int32_t x, int32_t y) { VIEW_REQUEST = {x, y}; }

int32_t SessionLawServices::GetObjectOwner(int32_t object) const {
    const GAME_OBJECT* o = LawObject(object);
    // -1 matches no player number, so a freed slot belongs to nobody.
    return o != nullptr ? o->owner : -1;
}

bool SessionLawServices::IsUnit(int32_t object) const {
    const GAME_OBJECT* o = LawObject(object);
    return o != nullptr && o->type != nullptr && o->type->kind == kObjectUnit;
}

int32_t SessionLawServices::GetCommandCode(int32_t object) const {
    const GAME_OBJECT* o = LawObject(object);
    // A missing object reports the default command's code, so a law cannot tell it from an object
    // whose current command is the default one.
    return o != nullptr ? o->GetCurrentCommand().code : DefaultCommand.code;
}

void SessionLawServices::IssueCommand(int32_t object, const QUEUED_COMMAND& command, int32_t mode) {
    GAME_OBJECT* o = LawObject(object);
    if (o == nullptr) return;
    // As a player's order: a unit that holds its position or follows another lets go, else
    // the driver would end the order where it stands.
    const COMMAND_QUEUE_SERVICES& queue = GetCommandQueueServices();
    queue.clearFollow(*o);
    // Buildings, objects without a type and those without a move animation keep their hold flag.
    // This must come before the order is issued.
    if (o->type != nullptr && o->type->kind != kObjectBuilding && queue.hasMoveAnimation(*o)) o->holdsPosition = 0;
    QUEUED_COMMAND order = command;  // completed in place by the queue
    ::IssueCommand(mode, kOriginPlayer, *o, order, command.abilityItem);
}

void SessionLawServices::KillObject(int32_t object) {
    // A dying object is not killed twice.
    if (GAME_OBJECT* o = LawObject(object); o != nullptr && o->dyingTicks == 0) KillGameObject(*o);
}

void SessionLawServices::ChangeOwner(int32_t object, int player) {
    GAME_OBJECT* o = LawObject(object);
    if (o == nullptr) return;
    // The range test comes first because the state is read from the player's record. A slot
    // without an object has already returned above, without a report.
    if (!ValidPlayer(player) || PLAYERS[player].state == kPlayerAbsent) {
        ReportLawProblem("Law: objects cannot go to player " + std::to_string(player) + ", who is not in the game");
        return;
    }
    ::ChangeOwner(*o, player);
}

void SessionLawServices::ReleaseIntellectAssignments(int player) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || !ValidPlayer(player)) return;
    for (int32_t slot = 0; slot < UsedSlots(*pool); ++slot) {
        GAME_OBJECT& object = (*pool)[slot];
        // Changes only the objects' side of the assignment, dying ones in use included; the
        // computer player in PLAYER_AI is not told.
        if (!object.inUse || object.owner != player) continue;
        object.aiBase = 0xFFFF;
        object.aiCommand = -1;
    }
}

// Research types go through CreateObject and other types through CreateFinishedObject. Returns the
// new object's slot, or -1 on failure; only an unknown type is also reported here.
int32_t SessionLawServices::CreateLawObject(int32_t type, int32_t row, int32_t column, int player, int32_t map) {
    const OBJECT_TYPE* t = SessionTypeAt(type);
    if (t == nullptr) {
        ReportLawProblem("Law: no object type " + std::to_string(type) + " to create");
        return -1;
    }
    const MapGrid* grid = LawMap(map);
    if (!ValidPlayer(player) || grid == nullptr) return -1;
    const bool research = t->kind == kObjectResearch;
    // Research needs no cell on the map: row -1 is let through for it, but gives -1 for a building
    // or unit.
    if (!research && !grid->InMap(row, column)) return -1;
    bool made = false;
    if (research) {
        made = CreateObject(row, column, type, player, map, nullptr);
    } else {
        // The player need not have seen the place.
        const bool ignore = IgnoreSeenArea;
        // This is a global switch, so its earlier value is put back after the call instead of
        // false; a caller that had already set it keeps it.
        IgnoreSeenArea = true;
        made = CreateFinishedObject(type, row, column, player, map, true);
        IgnoreSeenArea = ignore;
    }
    // The creating functions answer only yes or no, so the object is fetched here, before anything
    // else can create another one.
    GAME_OBJECT* object = made ? LastCreatedObject() : nullptr;
    if (object == nullptr) return -1;
    CountInPlayerStats(*object);
    if (!research) UpdateObject(*object);
    // The returned number is the slot in the first of these pools that holds the object; it does
    // not say which pool that is. A negative SlotOf means the object is not in that pool.
    for (int id : {kPoolMain, kPoolResearch, kPoolPassive})
        if (const OBJECT_POOL* pool = GetPool(id); pool != nullptr && pool->SlotOf(object) >= 0) return pool->SlotOf(object);
    return -1;
}

int32_t SessionLawServices::GetCurrentMap() const { return LawMap(CurrentMapIndex) != nullptr ? CurrentMapIndex : -1; }

bool SessionLawServices::GetMapSize(int32_t map, int32_t& rows, int32_t& columns) const {
    const MapGrid* grid = LawMap(map);
    // Both sizes are written even on failure, as 0, so the caller never reads them unset.
    rows = grid != nullptr ? grid->rows() : 0;
    columns = grid != nullptr ? grid->cols() : 0;
    return grid != nullptr;
}

LAW_CELL SessionLawServices::PickCell(int32_t, int32_t x, int32_t y) const {
    const CELL_POINT cell = ScreenToCell(x, y);
    return LAW_CELL{cell.row, cell.column};
}

void SessionLawServices::CollectRingCells(int32_t map, LAW_CELL centre, int32_t ring, std::vector<LAW_CELL>& out) const {
    // Cleared before the checks, so a refused call leaves an empty list and not the cells of an
    // earlier one.
    out.clear();
    if (LawMap(map) == nullptr || ring < 0) return;
    CollectMapRingCells(centre.row, ring, centre.column, ring, map);
    // A copy: creating the objects lists cells of its own.
    for (int32_t i = 0; i < SharedCells.count; ++i) out.push_back({SharedCells.cells[i].row, SharedCells.cells[i].column});
}

String SessionLawServices::GetCurrentMapPath() const { return MapPathInDataFolder(SESSION_MAP_FILE); }

String SessionLawServices::GetChatInput() const { return CHAT_TEXT; }
void SessionLawServices::SetChatInput(const String& text) { CHAT_TEXT = text; }
void SessionLawServices::SendChatText() { ::SendChatText(); }

void SessionLawServices::ClearSelection() { ::ClearSelection(LocalSelection()); }

void SessionLawServices::AddToSelection(int32_t object) {
    if (GAME_OBJECT* o = LawObject(object)) ::AddToSelection(LocalSelection(), *o);
}

void SessionLawServices::RemoveFromSelection(int32_t object) {
    if (GAME_OBJECT* o = LawObject(object)) ::RemoveFromSelection(LocalSelection(), *o);
}

bool SessionLawServices::IsSelected(int32_t object) const {
    const GAME_OBJECT* o = LawObject(object);
    return o != nullptr && IsInSelection(LocalSelection(), *o);
}

bool SessionLawServices::IsSoundOn() const { return GetSoundManager().IsSoundOn(); }
int32_t SessionLawServices::LoadSample(const String& name) { return GetSoundManager().LoadSample(name.view()); }
void SessionLawServices::PlaySample(int32_t sample) { GetSoundManager().Play(sample, nullptr); }

// Covers both the range and the null test, so the methods below may use PLAYER_AI[player] directly
// once it holds.
bool SessionLawServices::HasIntellect(int player) const { return ValidPlayer(player) && PLAYER_AI[player] != nullptr; }

void SessionLawServices::SwitchOffIntellect(int player) {
    if (!HasIntellect(player)) return;
    // SwitchOff must run before the reset, which destroys the computer player. DeleteIntellect
    // skips this call and only destroys.
    PLAYER_AI[player]->SwitchOff();
    PLAYER_AI[player].reset();
}

void SessionLawServices::DeleteIntellect(int player) {
    if (ValidPlayer(player)) PLAYER_AI[player].reset();
}

void SessionLawServices::CreateIntellect(int player) {
    // An existing computer player is kept, not replaced. When the provider makes none, the entry
    // stays null and later calls for this player do nothing.
    if (ValidPlayer(player) && !PLAYER_AI[player]) PLAYER_AI[player] = GetComputerPlayers().Create(player);
}

void SessionLawServices::SetAttackOrder(int attacker, int target) {
    if (HasIntellect(attacker)) PLAYER_AI[attacker]->SetForcedTarget(target);
}

void SessionLawServices::ForbidStorehouses(int player) {
    if (HasIntellect(player)) PLAYER_AI[player]->ForbidStores();
}

void SessionLawServices::ForbidBarracks(int player) {
    if (HasIntellect(player)) PLAYER_AI[player]->ForbidBarracks();
}

bool SessionLawServices::StartIntellectAttack(int player, LAW_CELL target, const std::vector<int32_t>& objects) {
    if (!HasIntellect(player)) return false;
    std::vector<GAME_OBJECT*> units;
    // Numbers without an object are dropped: from slots 4, 9 and 12 with 9 free, two units are
    // handed over. The list may end up empty, and the attack is still asked for.
    for (int32_t slot : objects)
        if (GAME_OBJECT* o = LawObject(slot)) units.push_back(o);
    return PLAYER_AI[player]->StartAttack(target.row, target.column, units);
}

void InstallSessionLawServices() {
    SetLawServices(&SessionServices());
    InstallSessionTriggerGame();
}

void RemoveSessionLawServices() {
    // Another provider put in meanwhile stays in place. The trigger game's removal is called
    // whether or not this test holds.
    if (&GetLawServices() == &SessionServices()) SetLawServices(nullptr);
    RemoveSessionTriggerGame();
}
