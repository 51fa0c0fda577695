#pragma once
// Intellect: one computer player. It keeps a copy of the player's stocks taken every think
// round, personality values drawn at construction, countdowns, the player it fights, its bases
// and a table of 100 command slots: 0 and 1 two Wait commands of its own, 2 and 3 empty, 4-99
// the dynamic commands. The session holds one per computer player in PLAYER_AI, indexed by
// player; everything here reaches a player's Intellect through that table.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ai/ai_links.h"
#include "ai/intellect_base.h"
#include "ai/intellect_command.h"
#include "sim/session_interfaces.h"

struct GAME_OBJECT;
struct QUEUED_COMMAND;
class SavedComputerPlayers;
namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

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
    OBJECT_LINK object;
};

// The thinking player's requests of this round (Intellect::BeginRound empties the list); a
// request that finds the list full is dropped.
constexpr int32_t kRequestListCapacity = 100;
struct REQUEST_LIST {
    int32_t count = 0;
    std::array<INTELLECT_REQUEST, kRequestListCapacity> items{};
    void Append(const INTELLECT_REQUEST& request) {
        if (count < kRequestListCapacity) items[static_cast<size_t>(count++)] = request;
    }
};
extern REQUEST_LIST INTELLECT_REQUEST_LIST;
// {priority, produced type of t, t, base, base}: the form most planners append.
INTELLECT_REQUEST MakeRequest(int32_t priority, int32_t type, int32_t base);

// Called within a think round after the unassigned units were placed (step 2) and at the
// round's end (step 0); the driver's checks watch the rounds through it.
class Intellect;
using ROUND_OBSERVER = void (*)(const Intellect& intellect, int step);
extern ROUND_OBSERVER IntellectRoundObserver;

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

// The store site a worker or a fallen store proposed is the simulation's AI_ALARM (saved with
// the game). Its cooldown is the computer players' own and is not saved: counted in game ticks,
// it falls by one a tick and is 0 after a load.
int32_t StoreSiteCooldown();
void SetStoreSiteCooldown(int32_t ticks);
// Store-site checks after the first, and the rounds between two checks.
constexpr int32_t kStoreSiteCheckRounds = 7;
constexpr int32_t kStoreSiteCooldownTicks = 4320;

// Until the staged kinds have their stages, thinking makes none of them, as with a full
// table: Waits keep their units, bases send no help. Their stages switch it on; tests of the
// hand-over paths do too.
extern bool StagedKindsMade;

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
    // A command the thinking makes for itself in the first free dynamic slot; -1 when the
    // table is full or the kind is staged and StagedKindsMade is off.
    int32_t NewCommand(int32_t type_id);
    // The command in a slot; none outside 0-99.
    IntellectCommand* Command(int32_t slot) const;
    // The command the unit belongs to: an active dynamic one, or a standing one of a present
    // base (whatever its active flag).
    IntellectCommand* FindUnitCommand(const GAME_OBJECT& unit) const;
    // The unit's next order from its command; AI_ORDER_MODE says how it is to be given.
    void GetUnitOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order);
    void SendUnitToNearestBase(GAME_OBJECT& unit, GAME_OBJECT* attacker);
    // The present base on the unit's layer lying most directly away from the attacker, or
    // nearest to the unit without one; with the area test only bases of the unit's route area.
    int32_t FindNearestBase(GAME_OBJECT* attacker, const GAME_OBJECT& unit, bool area_test) const;
    // 16 wood, 32 stone or 48 minerals by the groups' resources; their totals (fields 1-3 of
    // five) and the rich groups when asked for.
    int32_t ChooseResourceKind(int32_t* totals, int32_t& rich);
    // After one of the player's stores fell.
    void ResetStorePlan();
    // Three times the income of each resource covers a store's plain cost.
    bool CanAffordStores() const;
    // The unit becomes a scout in a new Spy command.
    void StartSpy(GAME_OBJECT& unit);
    // Of the target player's buildings, those in route areas where this player has a base and
    // the others; (0, 0) until the attack planning counts them.
    void CountTargetBuildingsByReach(int32_t& reachable, int32_t& unreachable) const;
    // Carries a granted request out; the production commands come with their stages, so a
    // grant makes nothing yet.
    void GrantRequest(INTELLECT_REQUEST& request);

    // The saved record (the session writes the presence byte before it). Reading refuses what
    // no game writes, with a line in the error log.
    void Write(kl::ByteWriter& out) const;
    bool Read(kl::ByteReader& in);

    // The base list's entry, none for an empty one or an index outside it.
    INTELLECT_BASE* Base(int32_t index) const { return bases.At(index); }
    // The pending request, -1 when nothing is pending.
    bool HasPendingRequest() const { return pendingRequest.wantedType >= 0; }
    // The main object a base offers a task to this round (its type is not controllable).
    GAME_OBJECT* offeredMainObject = nullptr;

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
    std::array<OBJECT_LINK, kFreeTransportCapacity> freeTransports{};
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
    OBJECT_LINK spyUnit;
    // The scout is to head for one of the target player's buildings with its next order.
    uint8_t scoutTargetWanted = 0;
    uint8_t targetHidden = 0;
    int32_t targetStrength = 0;
    int32_t orderCacheTick = 0;
    OBJECT_LINK orderCacheUnit;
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
    std::array<OBJECT_LINK, kUnassignedCapacity> unassigned{};
    uint8_t offFlag = 0;
    uint8_t storesForbidden = 0;
    uint8_t barracksForbidden = 0;
    uint8_t jointAttack = 0;

private:
    // The player's objects of pool 0 in pool order, for the searches for mates of the units
    // taken in: made once for a burst of placements (a round, the start's take-over) in which
    // nothing moves and nothing is made.
    std::span<const GAME_OBJECT* const> OwnObjects();
    std::vector<const GAME_OBJECT*> ownObjects_;
    int32_t ownObjectsTick_ = -1, ownObjectsCount_ = -1;

    void PlaceUnit(GAME_OBJECT& unit);
    void MergeWaitCommand(int32_t from_slot, int32_t base, int32_t into_slot);
    void SumBaseCounters();
    void ConsiderPendingRequest();
    void CheckStoreSite();
    void GrantRequests();
    void ChooseTargetPlayer();
};

// The player's Intellect; none for a player without one or outside 0-7.
Intellect* IntellectOf(int player);

// May give one allied computer player of the player the joint attack flag.
void ChooseAllyForJointAttack(int player);

// Asks the unit's Intellect for its next order and gives it.
void IssueIntellectOrder(GAME_OBJECT& unit, Intellect& intellect);
// IssueCommand of a computer player's order. Objects that move are made holding their position,
// which only orders let go: an order that is not a stand lets it go as a player's order does.
void IssueAiCommand(int32_t mode, int32_t origin, GAME_OBJECT& unit, QUEUED_COMMAND& order);

// The provider the session makes its computer players with.
class IntellectPlayers : public ComputerPlayers {
public:
    std::unique_ptr<::Intellect> Create(int player) override;
    void ChooseAllyForJointAttack(int player) override;
    void InstallSessionHooks() override;
};
// The computer players' part of a saved game (section 13): for each player its presence byte
// and, after a 1, its Intellect's record.
SavedComputerPlayers& SavedIntellectProvider();
// Puts the computer players into the session (their making, their hooks in the simulation and
// their part of saved games); Remove puts the null providers back.
void InstallComputerPlayers();
void RemoveComputerPlayers();
// Fills the simulation's hooks for the computer players; the session start calls it after it
// put the simulation's own parts in.
void InstallComputerPlayerHooks();

}  // namespace kl::ai
