/*
 * Turns the mission's and the lobby's player settings into the PLAYERS records at session start
 * and gives the players their start objects. ResetSessionPlayers writes defaults and empties
 * START_LOCATIONS, the hooks set by InstallSessionPlayers refill that table while maps are placed,
 * and SetUpMissionPlayers then reads the mission, so the reset has to come before the maps.
 * ApplyLobbyToMission has to have changed the mission by then too, because the records copy from
 * it. TakeOverStartObjects comes last, since it needs the computer players and start objects that
 * the setup made. BalancePopulation stands apart and works on the finished records.
 */
#include "sim/session_players.h"

#include <algorithm>
#include <string>

#include "data/error_log.h"
#include "data/game_mission.h"
#include "data/object_type_link.h"
#include "map/fog.h"
#include "map/game_resources.h"
#include "map/iso_view.h"
#include "map/map_grid.h"
#include "map/world_file.h"
#include "sim/game_object.h"
#include "sim/landing.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/session_mission.h"
#include "sim/sim_random.h"
#include "sim/type_flags.h"

// A taken entry is marked with x -1 and stays in the table, so the indexes PlaceStartObjects
// collects remain valid.
std::vector<START_LOCATION> START_LOCATIONS;

namespace {

// A present mission player with this alliance number becomes an observer and is not matched with
// others by alliance.
constexpr int32_t kObserverAlliance = 9;
constexpr int32_t kRaceOne = 1;  // Rovivadi
constexpr int32_t kRaceTwo = 2;  // Karvon
// Row and column given to a main object; it can be created there because PLACEMENT_CHECK is off
// for that one call.
constexpr int32_t kOffMapCell = 1000;
constexpr uint16_t kNeutralColour16 = 0x87E4;
constexpr int kStartUnitsRaceOne = 9;
constexpr int kStartUnits = 5;
// Each of these two indexes holds a count, and the index after it the summed hit points: 8 and 9
// for units, 10 and 11 for buildings.
constexpr int kResultUnitsCreated = 8;
constexpr int kResultBuildingsCreated = 10;

// The slots are static, so what is written to one stays there for later sessions in the same
// process.
PLAYER_SLOT& DefaultSlot(int slot) {
    static PLAYER_SLOT slots[kPlayerSlotCount];
    return slots[std::clamp(slot, 0, kPlayerSlotCount - 1)];
}

PLAYER_SLOT& LobbySlot(int slot) { return SessionLobbySlot(slot); }

const OBJECT_TYPE_LIST* Types() { return GetObjectCreationHooks().types; }

// Null for an index outside the list, so a race table entry of -1 reads as no type. The pointer
// goes into the list's vector and must not outlive a reload of it.
const OBJECT_TYPE* TypeOf(int32_t index) {
    const OBJECT_TYPE_LIST* list = Types();
    if (list == nullptr || index < 0 || index >= static_cast<int32_t>(list->types.size())) return nullptr;
    return &list->types[static_cast<size_t>(index)];
}

// The race table's entry of a player's race (the race is the side number).
const RACE_TYPES* RaceTypesOf(int32_t race) {
    const OBJECT_TYPE_LINKS* links = GetGameResources().typeLinks.get();
    if (links == nullptr || race < 0 || race >= static_cast<int32_t>(links->races.size())) return nullptr;
    return &links->races[static_cast<size_t>(race)];
}

template <typename Visit>
void ForEachMainObject(Visit&& visit) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    // The count is read again at each step, so a visit that creates objects can lengthen the walk;
    // the capacity bounds it in any case.
    for (int32_t slot = 0; slot < pool->count && slot < pool->capacity; ++slot) {
        GAME_OBJECT& object = (*pool)[slot];
        if (object.inUse && object.type != nullptr) visit(object);
    }
}

// Without a sprite manager the 565 form is used, as for every depth other than 15.
uint16_t PixelOf(int32_t colour) {
    const SpriteManager* sprites = GetGameResources().sprites.get();
    if (sprites != nullptr && sprites->depth == 15) return ColorRefToColour(colour);
    return ColorRefTo565(static_cast<uint32_t>(colour));
}

// The names count from one and the players from zero: player 2 matches "Player3".
bool IsDefaultMissionName(const String& name, int player) {
    const std::string expected = "Player" + std::to_string(player + 1);
    return name.view() == expected;
}

// Objects whose sight stands on the grid come off it while the alliances change.
std::vector<GAME_OBJECT*> LiftSights(int player) {
    std::vector<GAME_OBJECT*> lifted;
    ForEachMainObject([&](GAME_OBJECT& object) {
        // Objects whose removal fails are left out, so the later re-adding puts back exactly the
        // sights that came off.
        if (object.owner == player && object.sight.applied && RemoveObjectSight(object)) lifted.push_back(&object);
    });
    return lifted;
}

// The sights come off before the alliances and shared views change and go back afterwards, so that
// they are taken off and put on under one consistent set of relations each time. PLACEMENT of
// start objects comes at the end, once the relations are final.
void SetUpPlayingPlayer(int p, const GameMission& mission) {
    PLAYER_STATE& record = PLAYERS[p];
    const MISSION_PLAYER& mp = mission.players[p];
    const std::vector<GAME_OBJECT*> lifted = LiftSights(p);
    record.state = kPlayerPlaying;
    const PLAYER_SLOT& slot = LobbySlot(p);
    // This reads the lobby slot's alliance, not the mission's; the two agree in the modes where
    // ApplyLobbyToMission copies the slots.
    record.jointVictory = slot.state == kSlotMapPlayer || slot.alliance != 0;
    record.allied[kNeutralOwner] = 1;
    // Alliance 0 means none; without this test all players with 0 would become allies of each
    // other. Only this player's row is written, and the ally's row follows in its own setup: with
    // players 0 and 2 both in alliance 3, the first setup writes allied[2] in record 0, the second
    // allied[0] in record 2.
    if (mp.alliance != 0) {
        for (int q = 0; q < kPlayerCount; ++q) {
            if (q == p || mission.players[q].alliance != mp.alliance) continue;
            record.allied[q] = 1;
            if (LobbySlot(q).state == kSlotLocalPlayer) {
                record.sharedView[q] = 1;
                if (q == LOCAL_PLAYER) {
                    record.viewShown = 1;
                    // One bit per player whose view is shown: p = 2 adds the value 4 and leaves
                    // the other bits.
                    FogViewingPlayers = static_cast<uint8_t>(FogViewingPlayers | (1u << p));
                }
            }
        }
    }
    // Put back only now, after allied, sharedView and FogViewingPlayers have their new values.
    for (GAME_OBJECT* object : lifted) AddObjectSight(*object);
    ComputerPlayers& computers = GetComputerPlayers();
    const auto& choose = GetSessionPlayerHooks().computerPlayer;
    // With the menus in a mode other than 0 and 1 the slot decides: a map player's slot may get a
    // computer player, and any other slot is marked remote instead. In the remaining cases the
    // hook decides alone, and without a hook each player but the local one gets a computer player.
    if (MENUS_INSTALLED && GAME_MODE != 0 && GAME_MODE != 1) {
        if (slot.state != kSlotMapPlayer)
            record.isRemote = 1;
        else if (!choose || choose(p))
            PLAYER_AI[p] = computers.Create(p);
    } else if (choose ? choose(p) : p != LOCAL_PLAYER) {
        PLAYER_AI[p] = computers.Create(p);
    }
    PlaceStartObjects(p);
}

// Copies the mission's player into the record, then branches on absent, observer or playing. It
// relies on ResetSessionPlayers having cleared the alliances, since the branches mostly add
// entries and do not remove old ones.
void SetUpPlayer(int p, const GameMission& mission) {
    PLAYER_STATE& record = PLAYERS[p];
    const MISSION_PLAYER& mp = mission.players[p];
    // A mission race of 0 is taken as race 2, so the energy rule and the race table below see a
    // resolved race.
    record.race = mp.race == 0 ? kRaceTwo : mp.race;
    record.colour = mp.colour;
    record.colour16 = PixelOf(mp.colour);
    record.minerals = mp.minerals;
    record.stone = mp.stones;
    record.wood = mp.wood;
    // Race 1 starts with no energy whatever the mission gives.
    record.energy = record.race == kRaceOne ? 0 : mp.energy;
    // The first four results start at the initial stocks, in the order wood, stone, minerals,
    // energy, which is not the order of the assignments above.
    record.results[0] = record.wood;
    record.results[1] = record.stone;
    record.results[2] = record.minerals;
    record.results[3] = record.energy;
    record.isRemote = 0;
    if (!mp.present) {
        record.state = kPlayerAbsent;  // takes part in nothing
    } else if (mp.alliance == kObserverAlliance) {
        record.state = kPlayerObserver;
        // An observer is allied in both directions: the loop writes its entry in the other
        // records, and the fill its own row. Later setups leave these entries standing.
        for (PLAYER_STATE& other : PLAYERS) {
            other.allied[static_cast<size_t>(p)] = 1;
        }
        record.allied.fill(1);
        PlaceStartObjects(p);
    } else {
        SetUpPlayingPlayer(p, mission);
    }
    record.name = mp.name;
    // Has to follow the branches above, because PLAYER_AI[p] and the state are set there.
    const bool renamed = PLAYER_AI[p] || record.state == kPlayerObserver || record.state == kPlayerAbsent;
    // A name the mission's maker chose is kept. Player 0 is left out and the hook counts from 0,
    // so player 2 named "Player3" asks for default name 1.
    if (p >= 1 && renamed && IsDefaultMissionName(mp.name, p)) {
        const String name = GetSessionPlayerHooks().defaultName(record.race, p - 1);
        if (!name.IsEmpty()) record.name = name;
    }
}

bool HasLinkedType(const OBJECT_TYPE& type) { return type.becomesType >= 0; }

}  // namespace

SESSION_PLAYER_HOOKS& GetSessionPlayerHooks() {
    static SESSION_PLAYER_HOOKS hooks;
    return hooks;
}

void ResetSessionPlayerHooks() { GetSessionPlayerHooks() = SESSION_PLAYER_HOOKS{}; }

// A reference comes back, so a write such as the campaign's state change in ApplyLobbyToMission
// lands in the lobby's own slot.
PLAYER_SLOT& SessionLobbySlot(int slot) {
    SESSION_PLAYER_HOOKS& hooks = GetSessionPlayerHooks();
    return hooks.lobbySlot ? hooks.lobbySlot(std::clamp(slot, 0, kPlayerSlotCount - 1)) : DefaultSlot(slot);
}

// Types that are not selectable, or are neither unit nor building, leave the results alone. Two
// units of 50 hit points each raise results[8] by 2 and results[9] by 100, with the hit points
// taken at the owner's current value.
void CountCreatedObject(PLAYER_STATE& record, const OBJECT_TYPE& type, int32_t player) {
    if (!IsSelectableType(type)) return;  // types outside the statistics
    int index = -1;
    if (type.kind == kObjectUnit) index = kResultUnitsCreated;
    if (type.kind == kObjectBuilding) index = kResultBuildingsCreated;
    if (index < 0) return;
    ++record.results[static_cast<size_t>(index)];
    record.results[static_cast<size_t>(index) + 1] += type.maxLife.At(player);
}

void ResetSessionPlayers() {
    START_LOCATIONS.clear();  // a session without a map keeps none of the last one's
    const OBJECT_TYPE_LIST* types = GetGameResources().types.get();
    const int type_count = types ? static_cast<int>(types->types.size()) : 0;
    for (int p = 0; p < kPlayerCount; ++p) {
        PLAYER_STATE& record = PLAYERS[p];
        record.name = "";
        CreatePlayerRelations(record, p, kLayerSlots);
        // Sets the bound that the setTypeState hook checks before it writes a type's byte.
        SizePlayerResearch(record, type_count);  // one research byte per type
        record.state = kPlayerPlaying;
        record.allied.fill(0);
        record.sharedView.fill(0);
        // Each player is its own ally and sees its own view; the fills above have just cleared
        // these entries, so this must follow them.
        record.allied[static_cast<size_t>(p)] = 1;
        record.sharedView[static_cast<size_t>(p)] = 1;
        record.chatTo.fill(1);
        // Provisional stocks: SetUpPlayer replaces them from the mission, and they stand when
        // there is no mission or no loaded map.
        record.wood = record.stone = record.minerals = 1000;
        record.energy = 0;
        record.race = kRaceOne;
        record.viewShown = 0;
        record.revealed = 0;
        // PlaceStartObjects sets this only when creation succeeds, so without the reset a failure
        // would leave a pointer to the last session's object.
        record.mainObject = nullptr;
    }
    PLAYERS[kNeutralOwner].race = 0;
    PLAYERS[kNeutralOwner].colour16 = kNeutralColour16;
}

void LinkObjectPairs() {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::min(pool->count, pool->capacity);
    for (int32_t i = 0; i < end; ++i) {
        GAME_OBJECT& object = (*pool)[i];
        if (!object.inUse || object.type == nullptr || !IsPairType(*object.type)) continue;
        // The object starts as its own partner and the scan overwrites that on each match, so the
        // highest matching slot wins: for target 5, with number 5 in slots 3 and 9, the partner is
        // slot 9. The link goes one way; the other object gets its partner from its own turn.
        object.partner = &object;
        if (object.owner == kNeutralOwner) object.neutralPairMark = 1;
        for (int32_t j = 0; j < end; ++j) {
            GAME_OBJECT& other = (*pool)[j];
            if (other.inUse && other.type != nullptr && other.teleportNumber == object.teleportTarget &&
                other.owner == object.owner)
                object.partner = &other;
        }
    }
}

// Works in stages that each end the function when they fail: main object, start location, first
// building, then units. The main object does not depend on a mission, the rest does.
void PlaceStartObjects(int player) {
    if (player < 0 || player >= kPlayerCount) return;
    PLAYER_STATE& record = PLAYERS[player];
    const RACE_TYPES* race = RaceTypesOf(record.race);
    if (race != nullptr && TypeOf(race->mainObject) != nullptr) {
        // The flag is shared by all creation, so it is restored whether or not the object was
        // made; do not return between these lines.
        const bool check = PLACEMENT_CHECK;
        PLACEMENT_CHECK = false;  // it stands off the map
        if (CreateObject(kOffMapCell, kOffMapCell, race->mainObject, player, 0, nullptr))
            record.mainObject = LastCreatedObject();
        PLACEMENT_CHECK = check;
    }
    if (!CURRENT_MISSION) return;
    const MISSION_PLAYER* players = CURRENT_MISSION->players;
    // The start mode is the player's count of start points; objects placed for it fix its start.
    auto shares_locations = [&](int p) { return players[p].startPoints == 1 && players[p].objects == 0; };
    const int32_t mode = players[player].startPoints;
    if (mode == 0) return;
    const bool shared = shares_locations(player);
    std::vector<size_t> candidates;
    for (size_t i = 0; i < START_LOCATIONS.size(); ++i) {
        const START_LOCATION& entry = START_LOCATIONS[i];
        if (entry.x == -1) continue;
        const bool own = entry.player == player;
        // The owner's range is tested first because shares_locations indexes the mission's players
        // with it.
        const bool pooled = shared && entry.player >= 0 && entry.player < kPlayerCount && shares_locations(entry.player);
        if (own || pooled) candidates.push_back(i);
    }
    if (candidates.empty()) return;
    const int32_t count = static_cast<int32_t>(candidates.size());
    // The clamp keeps the index inside the candidates; with a single one the result is 0.
    const int32_t drawn = std::clamp(SimRandom(count - 1, 0), 0, count - 1);
    START_LOCATION& location = START_LOCATIONS[candidates[static_cast<size_t>(drawn)]];
    const int32_t x = location.x, y = location.y;
    // Taken before anything is built, so later players cannot draw it, even if the building below
    // fails.
    location.x = -1;

    if (race == nullptr) return;
    const OBJECT_TYPE* building = TypeOf(race->firstBuilding);
    if (building == nullptr) return;
    const OBJECT_TYPE* reference = Types() != nullptr ? TypeOf(StartPointType(*Types())) : nullptr;
    const int32_t ref_rows = reference != nullptr ? reference->footprintWidth : 1;
    const int32_t ref_columns = reference != nullptr ? reference->footprintHeight : 1;
    // Lines up the far corners of the start marker and the building. A 2 by 2 marker at 10,10 and
    // a 4 by 3 building give 8,9, and both then end at 12,12. Without a marker type a single cell
    // is assumed.
    const int32_t bx = x + ref_rows - building->footprintWidth;
    const int32_t by = y + ref_columns - building->footprintHeight;
    // A building that cannot be placed also means no start units.
    if (!CreateFinishedObject(race->firstBuilding, bx, by, player, 0, true) || LastCreatedObject() == nullptr) return;
    const GAME_OBJECT& placed = *LastCreatedObject();
    const int32_t px = placed.cellX, py = placed.cellY;
    CountCreatedObject(record, *building, player);

    const OBJECT_TYPE* unit = TypeOf(race->firstUnit);
    if (unit == nullptr) return;
    const int32_t rows = building->footprintWidth, columns = building->footprintHeight;
    int to_place = record.race == kRaceOne ? kStartUnitsRaceOne : kStartUnits;
    int given_up = 0;
    while (to_place > 0) {
        bool made = false;
        // Each try draws a cell around the building, from three cells before its corner, over a
        // span of the footprint plus 7. CreateObject refuses an unusable cell and a new one is
        // drawn, up to kStartUnitTries times.
        for (int attempt = 0; attempt < kStartUnitTries && !made; ++attempt) {
            const int32_t ux = px - 3 + SimRandom(rows + 7, 0);
            const int32_t uy = py - 3 + SimRandom(columns + 7, 0);
            made = CreateObject(ux, uy, race->firstUnit, player, 0, nullptr);
        }
        if (made) CountCreatedObject(record, *unit, player);
        else ++given_up;
        // Counted down for a unit given up as well, which is what ends the loop: at most 9 * 64 =
        // 576 tries for race 1.
        --to_place;
    }
    if (given_up > 0)
        WriteErrorLog(String(("Player " + std::to_string(player) + ": " + std::to_string(given_up) +
                              " start units found no free cell near " + std::to_string(px) + "," +
                              std::to_string(py))
                                 .c_str()));
}

void BalancePopulation() {
    for (int p = 0; p < kPlayerCount; ++p) {
        PLAYER_STATE& r = PLAYERS[p];
        // Summed in 64 bits so that large values cannot overflow.
        const int64_t taken = int64_t{r.populationUsed} + r.populationExtra;
        r.overPopulation = int64_t{r.housing} + r.housed < taken && r.leastRoomBuilding == nullptr;
        // Moves at most one per player and call. With housing 10, used 11 and extra 1 the taken
        // sum is 12, so two calls bring it to 10 if nothing else changes it, and a third does
        // nothing. The load and the share are kept from going below zero.
        if (r.housing < taken && r.populationUsed != 0 && r.leastRoomBuilding != nullptr) {
            GAME_OBJECT& building = *r.leastRoomBuilding;
            if (building.carriedLoad > 0) --building.carriedLoad;
            if (r.lastPopulationObject != nullptr && r.lastPopulationObject->populationShare > 0)
                --r.lastPopulationObject->populationShare;
            --r.housed;
            --r.populationUsed;
        }
    }
}

void SetUpMissionPlayers() {
    LinkObjectPairs();
    // Done before the mission test, so the neutral owner is everyone's ally without a mission too.
    PLAYERS[kNeutralOwner].allied.fill(1);
    if (!CURRENT_MISSION || LoadedMapCount < 1) return;
    // Rising order matters: a lower player draws its start location first and removes it for those
    // after it.
    for (int p = 0; p < kPlayerCount; ++p) SetUpPlayer(p, *CURRENT_MISSION);
}

void TakeOverStartObjects() {
    for (int p = 0; p < kPlayerCount; ++p) {
        Intellect* ai = PLAYER_AI[p].get();
        if (ai == nullptr) continue;
        // The buildings first, so that the units find bases to join; in each part the types
        // without a linked type first (research objects wait), then those with one.
        for (int round = 0; round < 4; ++round) {
            // Rounds 0 and 1 take buildings, 2 and 3 the other objects; the even round of each
            // pair takes the types without a link. A research object thus comes in round 3,
            // together with the linked units, and each object fits exactly one round.
            const bool buildings = round < 2;
            ForEachMainObject([&](GAME_OBJECT& object) {
                if (object.owner != p || !IsCommandedType(object.type)) return;
                if ((object.type->kind == kObjectBuilding) != buildings) return;
                const bool linked = HasLinkedType(*object.type);
                const bool first = !linked && object.type->kind != kObjectResearch;
                if ((round % 2 == 0) == first) ai->AddUnit(object, 1);
            });
        }
    }
}

// Modes 1 to 3 copy lobby to mission, mode 0 goes the other way and sets the slots' states from
// the mission. It must run before SetUpMissionPlayers, which reads both.
void ApplyLobbyToMission(GameMission& mission) {
    // Without a lobby (a game without its menus, a headless run) the mission's own players stand.
    if (!GetSessionPlayerHooks().lobbySlot) return;
    if (GAME_MODE == 1 || GAME_MODE == 2 || GAME_MODE == 3) {
        for (int p = 0; p < kMissionPlayerCount && p < kPlayerSlotCount; ++p) {
            const PLAYER_SLOT& slot = LobbySlot(p);
            MISSION_PLAYER& mp = mission.players[p];
            mp.name = String(slot.name);
            mp.colour = slot.colour;
            mp.alliance = slot.alliance;
            mp.present = slot.state == kSlotMapPlayer || slot.state == kSlotLocalPlayer;
            // An absent player keeps the mission's race and uses up no random draw.
            if (!mp.present) continue;
            // Choice 1 or 2 names the race, 0 draws one, and another value leaves the mission's
            // race in place.
            if (slot.raceChoice == 1 || slot.raceChoice == 2)
                mp.race = slot.raceChoice == 1 ? kRaceRovivadi : kRaceKarvon;
            else if (slot.raceChoice == 0)
                mp.race = SimRandom(1000, 0) > 500 ? kRaceRovivadi : kRaceKarvon;
        }
    } else if (GAME_MODE == 0) {
        // In a campaign each present player's slot becomes a map player's, which also makes
        // jointVictory true for it in SetUpPlayingPlayer.
        mission.players[0].name = GetSessionPlayerHooks().profileName();
        for (int p = 0; p < kMissionPlayerCount && p < kPlayerSlotCount; ++p)
            LobbySlot(p).state = mission.players[p].present ? kSlotMapPlayer : 3;
    }
}

void InstallSessionPlayers() {
    SESSION_SERVICES& services = GetSessionServices();
    services.createPlayerRelations = ResetSessionPlayers;
    services.setUpMissionPlayers = SetUpMissionPlayers;
    services.takeOverStartObjects = TakeOverStartObjects;
    services.rebuildDiplomacyLists = RebuildDiplomacyLists;
    // What creation tells the player records: a complete object marks its type as had, and
    // every type met may join a landing party.
    OBJECT_CREATION_HOOKS& creation_hooks = GetObjectCreationHooks();
    // The neutral owner is accepted here, unlike in the two hooks below. The research table may be
    // missing or shorter than the type list, hence both tests.
    creation_hooks.setTypeState = [](int32_t player, int32_t type, int32_t state) {
        if (player < 0 || player > kNeutralOwner) return;
        PLAYER_STATE& record = PLAYERS[player];
        if (record.research && type >= 0 && type < record.researchCount)
            record.research[type] = static_cast<uint8_t>(state);
    };
    creation_hooks.noteTypeMet = [](int32_t player, int32_t type) {
        if (player >= 0 && player < kPlayerCount) AddLandingType(PLAYERS[player], type);
    };
    services.updateLandingParty = [](int player) {
        if (player >= 0 && player < kPlayerCount) LandingTick(PLAYERS[player]);
    };
    MAP_OBJECT_CREATION& creation = GetMapObjectCreation();
    creation.clearStartPoints = [] { START_LOCATIONS.clear(); };
    // Row and column become x and y, the order in which PlaceStartObjects hands them to creation.
    creation.addStartPoint = [](int32_t row, int32_t column, int32_t owner) {
        START_LOCATIONS.push_back({row, column, owner});
    };
    GetSessionMissionHooks().beforeWorld = ApplyLobbyToMission;
}
