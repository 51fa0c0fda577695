#pragma once
// The statistics pass, every fifth logic tick: the players' per-layer object lists and their
// statistics rebuilt from the live objects, the property handlers each type lists (list
// membership, stock regeneration, population growth, resource conversion), then the finished
// research objects applied.
#include <cstdint>
#include <functional>

struct GAME_OBJECT;
struct OBJECT_TYPE;

// Slots of the property handler table that hold a handler; a type naming a higher index runs
// nothing for it.
constexpr int kPropertyHandlerCount = 22;
// Conversion steps at most per object and pass.
constexpr int kConversionsPerPass = 10;
// The leastRoom value of a player without a growing building.
constexpr int32_t kNoGrowthLeft = 1000000;

// What the handlers need of the type database and of later parts. The type values the type
// file holds are read from their fields; the others answer what a type without them would.
struct PROPERTY_HANDLER_HOOKS {
    // Signed per-owner magic rate: above 0 ticks per point gained, 0 or below ticks per point
    // lost (the object dies at 0 magic).
    std::function<int32_t(const OBJECT_TYPE&, int owner)> magicRate;
    // Per-owner ticks per invisibility point regained.
    std::function<int32_t(const OBJECT_TYPE&, int owner)> invisibilityInterval;
    // A building's housing value and its growth interval (0: it houses at once).
    std::function<int32_t(const OBJECT_TYPE&)> populationValue;
    std::function<int32_t(const OBJECT_TYPE&)> growthInterval;
    // The type's level value and the side bits it adds while under construction.
    std::function<int32_t(const OBJECT_TYPE&)> levelValue;
    std::function<int32_t(const OBJECT_TYPE&)> constructionSideBits;
    // The side value a research type grants (0 none).
    std::function<int32_t(const OBJECT_TYPE&)> researchSideValue;
    // The base type of a type (-1 or 0xFFFF ends the chain) and the type of an index.
    std::function<int32_t(const OBJECT_TYPE&)> baseType;
    std::function<const OBJECT_TYPE*(int32_t index)> typeAt;
    // The attack lists (handlers 16 and 17): whether the object passes the targeting test,
    // whether its type leads, its running command's mode and its state word.
    std::function<bool(const GAME_OBJECT&)> passesTargetTest;
    std::function<bool(const OBJECT_TYPE&)> leadingType;
    std::function<int32_t(const GAME_OBJECT&)> commandMode;
    std::function<int32_t(const GAME_OBJECT&)> stateWord;
    // Handler 12, 13 and 20: the passive animation step, the idle animation step and the
    // effect step.
    std::function<void(GAME_OBJECT&)> passiveAnimationStep;
    std::function<void(GAME_OBJECT&)> idleAnimationStep;
    std::function<void(GAME_OBJECT&)> effectStep;
    // A magic stock full (handler 14): the full-stock animation.
    std::function<void(GAME_OBJECT&)> fullStock;
    // A computer player drives the player (its research side value is 1 instead of 2).
    std::function<bool(int player)> isComputerPlayer;

    PROPERTY_HANDLER_HOOKS();
};
PROPERTY_HANDLER_HOOKS& GetPropertyHandlerHooks();
void ResetPropertyHandlerHooks();

namespace kl {
// The 22 property handlers.
void AddToList0(GAME_OBJECT* object);
void AddToList1(GAME_OBJECT* object);
void AddToList2(GAME_OBJECT* object);
void AddToList3(GAME_OBJECT* object);
void AddToList4(GAME_OBJECT* object);
void AddToList5(GAME_OBJECT* object);
void AddToList6(GAME_OBJECT* object);
void AddToList7(GAME_OBJECT* object);
void AddToList8(GAME_OBJECT* object);
void AddToList9(GAME_OBJECT* object);
void AddToList10(GAME_OBJECT* object);
void GrowPopulation(GAME_OBJECT* object);
void StepPassiveAnimation(GAME_OBJECT* object);
void StepIdleTimer(GAME_OBJECT* object);
void RegenerateMagic(GAME_OBJECT* object);
void RegenerateInvisibility(GAME_OBJECT* object);
void AddToGroundAttackList(GAME_OBJECT* object);
void AddToAirAttackList(GAME_OBJECT* object);
void AddToList13(GAME_OBJECT* object);
void ConvertResources(GAME_OBJECT* object);
void StepEffect(GAME_OBJECT* object);
void AddToList14(GAME_OBJECT* object);

// The handler of slot 0-21; null for any other slot.
using PropertyHandler = void (*)(GAME_OBJECT* object);
PropertyHandler PropertyHandlerAt(int slot);
}  // namespace kl

// Puts the 22 handlers into GameHandlerSet.object_tick and into ObjectTickHandlers.
void InstallPropertyHandlers();

// The four-call cycle of the pass (0-3, saved with the game) and its flag, set on every fourth
// call and read by the object code.
extern int32_t STATS_CYCLE_COUNTER;
extern uint8_t STATS_CYCLE_FLAG;

// The pass and the research pass after it.
void UpdatePlayerStatistics();
void ApplyResearchObjects();

// Puts both passes into the session services.
void InstallPlayerStatistics();
