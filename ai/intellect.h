#pragma once
// Intellect: one computer player. It keeps a copy of the player's stocks taken every think
// round, personality values drawn at construction, countdowns, the player it fights, its bases
// and a table of 100 command slots: 0 and 1 two Wait commands of its own, 2 and 3 empty, 4-99
// the dynamic commands. The session holds one per computer player in PLAYER_AI, indexed by
// player; everything here reaches a player's Intellect through that table.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/intellect_base.h"
#include "ai/intellect_command.h"
#include "sim/session_interfaces.h"

struct GAME_OBJECT;
struct QUEUED_COMMAND;

namespace kl::ai {

constexpr int32_t kCommandSlotCount = 100;
constexpr int32_t kFirstDynamicSlot = 4;
constexpr int32_t kFreeTransportCapacity = 150;
constexpr int32_t kUnassignedCapacity = 100;
// Guards of one player beyond which the common event sends them all back to waiting.
constexpr int32_t kGuardReleaseCount = 40;

// A wish of a planner: what to make, for which base, and who makes it.
struct INTELLECT_REQUEST {
    int32_t priority = 0;
    int32_t producedType = -1;
    int32_t wantedType = -1;
    int32_t base = -1;
    int32_t secondBase = -1;
    int32_t x = -1, y = -1;
    GAME_OBJECT* object = nullptr;
};

// The thinking player's requests of this round (Intellect::BeginRound empties the list); a
// request that finds the list full is dropped.
constexpr int32_t kRequestListCapacity = 100;
struct REQUEST_LIST {
    int32_t count = 0;
    std::array<INTELLECT_REQUEST, kRequestListCapacity> items{};
};
extern REQUEST_LIST INTELLECT_REQUEST_LIST;

// Object lists shared by all computer players, valid during the thinking player's tick.
constexpr int32_t kAiObjectListCapacity = 200;
struct AI_OBJECT_LIST {
    int32_t count = 0;
    std::array<GAME_OBJECT*, kAiObjectListCapacity> items{};
    void Append(GAME_OBJECT* object) {
        if (count < kAiObjectListCapacity) items[static_cast<size_t>(count++)] = object;
    }
};
extern AI_OBJECT_LIST AI_UNIT_LIST;
extern AI_OBJECT_LIST AI_ENEMY_MARK_LIST;

class Intellect final : public ::Intellect {
public:
    explicit Intellect(int player);
    ~Intellect() override;

    // The simulation step's calls.
    void BeginRound() override;
    void Think() override;
    void ReleaseGuards() override;
    void SetAttackGroupCountdown(int32_t rounds) override { releaseCountdown = rounds; }
    void AddUnit(GAME_OBJECT& unit, int place) override;
    // The mission's laws.
    void SwitchOff() override { offFlag = 1; }
    void SetForcedTarget(int target) override { forcedTargetPlayer = target; }
    void ForbidStores() override { storesForbidden = 1; }
    void ForbidBarracks() override { barracksForbidden = 1; }

    // The command factory: a command of the kind in the slot (-1: the first free dynamic
    // slot); the slot, -1 when the kind is unknown or no slot is free.
    int32_t CreateCommand(int32_t type_id, int32_t slot = -1);
    // The command in a slot; none outside 0-99.
    IntellectCommand* Command(int32_t slot) const;
    // The command the unit belongs to: an active dynamic one, or a standing one of a present
    // base (whatever its active flag).
    IntellectCommand* FindUnitCommand(const GAME_OBJECT& unit) const;
    // The unit's next order from its command; AI_ORDER_MODE says how it is to be given.
    void GetUnitOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order);
    void SendUnitToNearestBase(GAME_OBJECT& unit, GAME_OBJECT* attacker);
    // 16 wood, 32 stone or 48 minerals; the four totals when asked for.
    int32_t ChooseResourceKind(int32_t* totals, int32_t& amount);
    // After one of the player's stores fell.
    void ResetStorePlan();

    int32_t player = 0;
    int32_t wood = 0, stone = 0, mineral1 = 0, mineral2 = 0;
    int32_t freePopulation = 0;
    int32_t listCRoundCounter = 0;
    int32_t listCBestCount = 0;
    int32_t listCWoodMark = 0, listCStoneMark = 0;
    int32_t otherBuildingCountdown = 0;
    int32_t researchCountdown = 0;
    int32_t researchType = -1;
    int32_t reservedA = 0;
    double airQuota = 1.0;
    uint8_t retargetFlag = 1;
    uint8_t targetUnreachable = 0;
    int32_t productionStage = 2;
    int32_t wantedProductionBuildings = 0;
    int32_t productionCountdown = 0;
    int32_t groundFactoryType = -1, airFactoryType = -1;
    uint8_t basesBusy = 0;
    INTELLECT_REQUEST pendingRequest;
    std::vector<uint8_t> typeAvailable;
    std::vector<uint16_t> typeComing;
    std::vector<uint16_t> typeOwned;
    int32_t chosenUnitType = -1;
    int32_t chosenUnitCount = 0;
    int32_t unitChoiceCountdown = 0;
    uint8_t transportWanted = 0;
    int32_t freeTransportCount = 0;
    std::array<GAME_OBJECT*, kFreeTransportCapacity> freeTransports{};
    int32_t carriedPopulation = 0;
    int32_t censusCountdown = 0;
    int32_t targetCountdown = 0;
    int32_t targetPlayer = -1;
    int32_t forcedTargetPlayer = -1;
    int32_t storePlanCounter = 5;
    int32_t storePlanDelay = 0;
    int32_t storePlanWait = 0;
    uint8_t storeWanted = 0;
    uint8_t storeSiteFlag = 0;
    int32_t forwardFactoryCountdown = 1;
    uint8_t buildingUnderWay = 0;
    int32_t releaseCountdown = 0;
    int32_t attackCountdown = 1;
    int32_t siegeCountdown = 1;
    int32_t regroupCountdown = 1;
    int32_t siegeCommandSlot = -1;
    int32_t diversionCountdown = 1;
    int32_t reservedCountdown = 0;
    int32_t spyCountdown = 0;
    GAME_OBJECT* spyUnit = nullptr;
    // The scout is to head for one of the target player's buildings with its next order.
    uint8_t scoutTargetWanted = 0;
    uint8_t targetHidden = 0;
    int32_t targetStrength = 0;
    int32_t orderCacheTick = 0;
    GAME_OBJECT* orderCacheUnit = nullptr;
    int32_t houseCountdown = 0;
    uint8_t basePlannerFlag = 0;
    int32_t rememberedBuildingType = -1;
    std::array<int32_t, 8> helpCalls{-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t volunteerWaitingCommand = -1;  // not saved
    int32_t engagedAttackCommand = -1;     // not saved
    BASE_LIST bases;
    int32_t highestSlot = 0;
    std::array<std::unique_ptr<IntellectCommand>, kCommandSlotCount> slots;
    int32_t reservedB = 3;
    int32_t attacksUntilReview = 0;
    int32_t unassignedCount = 0;
    std::array<GAME_OBJECT*, kUnassignedCapacity> unassigned{};
    uint8_t offFlag = 0;
    uint8_t storesForbidden = 0;
    uint8_t barracksForbidden = 0;
    uint8_t jointAttack = 0;
};

// The player's Intellect; none for a player without one or outside 0-7.
Intellect* IntellectOf(int player);

// May give one allied computer player of the player the joint attack flag.
void ChooseAllyForJointAttack(int player);

// Asks the unit's Intellect for its next order and gives it.
void IssueIntellectOrder(GAME_OBJECT& unit, Intellect& intellect);

// The provider the session makes its computer players with.
class IntellectPlayers : public ComputerPlayers {
public:
    std::unique_ptr<::Intellect> Create(int player) override;
    void ChooseAllyForJointAttack(int player) override;
};
// Puts the computer players into the session; Remove puts the null provider back.
void InstallComputerPlayers();
void RemoveComputerPlayers();

}  // namespace kl::ai
