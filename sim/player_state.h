#pragma once
// PLAYER_STATE: the nine player records (players 0-7 and the neutral side at index 8) that
// exist for the whole run of the program; a session fills them at its start and a saved game
// stores them (WritePlayerState / ReadPlayerState).
#include <array>
#include <cstdint>
#include <memory>

#include "engine/text/string.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

struct GAME_OBJECT;

constexpr int kPlayerCount = 8;  // PLAYER_COUNT
constexpr int kPlayerRecordCount = kPlayerCount + 1;
constexpr int kLayerSlots = 8;
constexpr int kObjectCategories = 15;
constexpr int kLandingTypeCapacity = 30;
constexpr int kLandingSlots = 6;
constexpr int kLandingSlotLimit = 9;
constexpr int kResultCount = 20;
constexpr int kVisibleListStart = 10;
constexpr int kVisibleListGrowth = 50;

enum PlayerGameState : int32_t {
    kPlayerPlaying = 0,
    kPlayerOut = 1,
    kPlayerWon = 2,
    kPlayerObserver = 3,
    kPlayerAbsent = 4,
};

struct LANDING_SLOT {
    int32_t type = 0;
    int32_t count = 0;
};

// Objects of one category and layer; appending to a full list grows it by growStep.
struct OBJECT_LIST {
    int32_t capacity = 0;
    int32_t count = 0;
    std::unique_ptr<GAME_OBJECT*[]> items;
    int32_t growStep = 1;

    void Clear();
    void AppendObject(GAME_OBJECT* object);
};

// The objects of one owner that one viewer sees on one layer. Every object keeps, in
// playerLinks[viewer], the address of its slot here, so that removal swaps the last item in.
struct VISIBLE_LIST {
    int32_t count = 0;
    int32_t capacity = kVisibleListStart;
    std::unique_ptr<GAME_OBJECT*[]> items;
    int32_t viewer = 0;

    VISIBLE_LIST();
    void Clear();
    // Appends, growing by 50 and re-pointing every back-reference; the object's slot.
    GAME_OBJECT** AddVisibleObject(GAME_OBJECT* object);
    // Swaps the last item into the object's slot and re-points it; the object's link cleared.
    void RemoveVisibleObject(GAME_OBJECT* object);
};

// One VISIBLE_LIST per owner player, for one layer.
using VISIBLE_LIST_SET = std::array<VISIBLE_LIST, kPlayerCount>;

struct PLAYER_STATE {
    PLAYER_STATE();

    String name;
    int32_t race = 1;  // 1 Rovivadi, 2 Karvon
    int32_t level = 0;
    int32_t sideChoice = 0;
    int32_t sideFlags = 0;
    int32_t wood = 0, stone = 0, minerals = 0, energy = 0;
    std::array<int32_t, 4> resourceRequests{};  // wood, stone, minerals, energy
    int32_t reserved0 = 0;
    uint8_t isRemote = 0;
    int32_t reserved1 = -1;
    std::array<uint8_t, 8> packetArrived{};
    std::array<uint8_t, 8> reservedBytes{};
    std::array<uint8_t, 8> packetReceived{};
    uint8_t viewShown = 0;
    std::array<uint8_t, kPlayerRecordCount> chatTo{};
    std::array<uint8_t, kPlayerRecordCount> allied{};
    std::array<uint8_t, kPlayerRecordCount> sharedView{};
    int32_t reserved2 = 0;
    uint8_t jointVictory = 0;
    uint8_t revealed = 0;  // the whole map is shown to this player; not saved
    int32_t reserved3 = 0;
    std::unique_ptr<int32_t[]> smallList;  // not saved
    uint16_t reserved4 = 0;
    // Per layer (visibleLayerCount of them), one list per owner player; none until
    // CreatePlayerRelations.
    std::unique_ptr<VISIBLE_LIST_SET[]> visibleLists;
    int32_t visibleLayerCount = 0;
    uint16_t reserved5 = 0;
    GAME_OBJECT* mainObject = nullptr;
    uint8_t landingEnabled = 0;
    int32_t landingTypeCount = 0;
    std::array<int32_t, kLandingTypeCapacity> landingTypes{};
    std::array<LANDING_SLOT, kLandingSlots> landingStock{};
    std::array<LANDING_SLOT, kLandingSlots> landingOrder{};
    int32_t landingNextType = 0;
    int32_t landingCountdown = 0;
    uint16_t colour16 = 0;
    uint16_t reserved6 = 0;
    int32_t colour = 0;
    int32_t unitCount = 0;
    int32_t populationUsed = 0, populationExtra = 0, housing = 0, housed = 0;
    int32_t leastRoom = 1000000;
    GAME_OBJECT* leastRoomBuilding = nullptr;
    GAME_OBJECT* lastPopulationObject = nullptr;
    uint8_t overPopulation = 0;
    // One byte per object type: 0 unknown, 1 seen, 2 done.
    std::unique_ptr<uint8_t[]> research;
    int32_t researchCount = 0;
    uint16_t reserved7 = 0;
    // [layer][category], rebuilt every five ticks.
    std::array<std::array<OBJECT_LIST, kObjectCategories>, kLayerSlots> objectLists{};
    uint8_t hasBuildingThisTick = 0;
    uint8_t hasBuildings = 0;
    int32_t state = kPlayerPlaying;
    std::array<int32_t, kLayerSlots> layerListCounts{};  // not saved
    std::array<int32_t, kResultCount> results{};
};

// Resets what a new session needs; the other fields keep their values.
void ClearPlayerState(PLAYER_STATE& record);
// Gives the record one research byte per object type (all 0).
void SizePlayerResearch(PLAYER_STATE& record, int type_count);
// When the record has no visible lists yet: one set per layer for the viewer; layer_count
// -1 takes the loaded layers (LAYER_COUNT); at least 1, at most 8.
void CreatePlayerRelations(PLAYER_STATE& record, int viewer, int layer_count = -1);

// What the file form needs beyond the record: the layers and types of the session.
struct PLAYER_FILE_SHAPE {
    int layerCount = 1;  // LAYER_COUNT
    int typeCount = 0;   // object types of the type database
};
void WritePlayerState(kl::ByteWriter& out, const PLAYER_STATE& record, const PLAYER_FILE_SHAPE& shape);
// False (the record partly read) for a truncated or inconsistent record.
bool ReadPlayerState(kl::ByteReader& in, PLAYER_STATE& record, const PLAYER_FILE_SHAPE& shape);
namespace kl {
// The same bytes without the fields that differ between the machines of one game (isRemote,
// packetArrived, packetReceived, viewShown, chatTo, colour16): the state hash's view.
void WritePlayerStateForHash(ByteWriter& out, const PLAYER_STATE& record, const PLAYER_FILE_SHAPE& shape);
}  // namespace kl

// Once per tick: the ally, enemy and active-player lists.
struct PLAYER_INDEX_LIST {
    int32_t count = 0;
    std::array<int32_t, kPlayerCount> players{};
};
extern PLAYER_INDEX_LIST ALLY_LIST[kPlayerCount];
extern PLAYER_INDEX_LIST ENEMY_LIST[kPlayerCount];
extern PLAYER_INDEX_LIST ACTIVE_PLAYER_LIST;
// The per-tick interface counters the object updates fill again.
extern int32_t IDLE_GATHERERS[2];
extern int32_t PANEL_PASSENGER_COUNT;
void RebuildDiplomacyLists();

// Adds or removes a player's sight in the local display, on every loaded layer.
void RevealMap(int player);
void UnrevealMap(int player);
// The chat commands "open map" and "close map": every half-cell of every layer raised to at least
// seen on the local display (remembered objects brought up to date), or lowered by one again;
// the player's revealed flag says which holds. Nothing when it already holds.
void ShowWholeMap(int player);
void HideWholeMap(int player);

// The sounds one event may make.
struct SOUND_LIST {
    uint8_t count = 0;
    const uint16_t* ids = nullptr;
};
// Plays entry GAME_TICK mod count without a position; nothing for a missing or empty list.
void PlaySoundFromList(const SOUND_LIST* list);

// The nine records.
extern PLAYER_STATE PLAYERS[kPlayerRecordCount];
