#pragma once
// PLAYER_STATE: the nine player records (players 0-7 and the neutral side at index 8) that
// exist for the whole run of the program; a session fills them at its start.
#include <array>
#include <cstdint>

#include "engine/text/string.h"

struct GAME_OBJECT;

constexpr int kPlayerCount = 8;  // PLAYER_COUNT
constexpr int kPlayerRecordCount = kPlayerCount + 1;
constexpr int kLayerSlots = 8;
constexpr int kLandingTypeCapacity = 30;
constexpr int kLandingSlots = 6;
constexpr int kResultCount = 20;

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

struct PLAYER_STATE {
    PLAYER_STATE();

    String name;
    int32_t race = 1;  // 1 Rovivadi, 2 Karvon
    int32_t level = 0;
    int32_t sideChoice = 0;
    int32_t sideFlags = 0;
    int32_t wood = 0, stone = 0, minerals = 0, energy = 0;
    std::array<int32_t, 4> resourceRequests{};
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
    uint8_t jointVictory = 0;
    uint8_t revealed = 0;
    GAME_OBJECT* mainObject = nullptr;
    uint8_t landingEnabled = 0;
    int32_t landingTypeCount = 0;
    std::array<int32_t, kLandingTypeCapacity> landingTypes{};
    std::array<LANDING_SLOT, kLandingSlots> landingStock{};
    std::array<LANDING_SLOT, kLandingSlots> landingOrder{};
    int32_t landingNextType = 0;
    int32_t landingCountdown = 0;
    uint16_t colour16 = 0;
    int32_t colour = 0;
    int32_t unitCount = 0;
    int32_t populationUsed = 0, populationExtra = 0, housing = 0, housed = 0;
    int32_t leastRoom = 1000000;
    uint8_t overPopulation = 0;
    uint8_t hasBuildingThisTick = 0;
    uint8_t hasBuildings = 0;
    int32_t state = kPlayerPlaying;
    std::array<int32_t, kLayerSlots> layerListCounts{};  // not saved
    std::array<int32_t, kResultCount> results{};
};

// Resets what a new session needs; the other fields keep their values.
void ClearPlayerState(PLAYER_STATE& record);

// The nine records.
extern PLAYER_STATE PLAYERS[kPlayerRecordCount];
