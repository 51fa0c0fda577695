#pragma once
// A blow on a cell: which object it hits, the damage after defence and height, the victim's
// reactions (calls for help, counter-attacks, flight), damage stages and fires, and death.
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/game_object.h"

struct OBJECT_TYPE;

// The computer players' alarm: a store request after a store fell near rich ground, or an
// attacked player's cell. Idle: -1, -1, -1, 0, 0. Saved with the game.
struct AI_ALARM_RECORD {
    int32_t player = -1;
    int32_t x = -1, y = -1;
    int32_t countdown = 0;
    int32_t stage = 0;
};
extern AI_ALARM_RECORD AI_ALARM;
constexpr int32_t kStoreRequestCountdown = 34;
void ResetAIAlarm();

// The object words the blow keeps (words no other step uses).
uint16_t& KillCount(GAME_OBJECT& object);
uint16_t& ReturnTimer(GAME_OBJECT& object);
uint8_t& InvulnerableFlag(GAME_OBJECT& object);
uint8_t& NoFlightFlag(GAME_OBJECT& object);
uint8_t& HitFlash(GAME_OBJECT& object);

// The blow's own flag for the death that follows it: a computer player's building whose queued
// productions the blow already refunded; the death does not refund them again.
uint8_t& QueueRefundedFlag(GAME_OBJECT& object);
// The detector sent to find an invisible object (a pool-0 object), none when it is gone.
GAME_OBJECT* GetDetector(const GAME_OBJECT& object);
void SetDetector(GAME_OBJECT& object, GAME_OBJECT* detector);

// What the blow reads of a type that the type file holds no field for; the defaults answer
// as a type without them would.
struct COMBAT_TYPE_TRAITS {
    uint8_t damageStages = 0;      // damage pictures on the map
    uint16_t stageSprite = 0;      // first damage-stage sprite
    uint8_t stageOffset = 0;
    uint8_t deathSoundCount = 0;
    const uint16_t* deathSounds = nullptr;
    int32_t category = -1;         // 0 store, 5 carrier
    bool setsFires = false;        // its blows set trees alight
    bool retreats = false;         // a flyer that turns home at 55 per cent
    bool flees = false;            // a flyer that turns home at 40 per cent outside campaigns
    bool refundsQueue = false;     // a computer player's building refunds its queue on death
    bool noCounterAttack = false;  // never drawn as a counter-attack target
    int32_t constructionType = -1; // the type an unfinished object is refunded as; -1 its own
};

// What a computer player's command says about one of its units.
struct AI_HIT_COMMAND {
    bool attackOrSiege = false;  // the unit belongs to an attack or siege command
    bool marked = false;         // the command already answered a carrier's blow
    bool flee = false;           // the command's flee option
};
// What a computer player's command says about a detecting unit.
struct AI_DETECT_COMMAND {
    bool exists = false;           // the unit has a command
    bool detect = false;           // a detect command
    GAME_OBJECT* target = nullptr; // what it is sent to find
};

// The blow's view of the type data it lacks, of the computer players, of the map's sprites
// and of the object steps it sets off. Every default does nothing or answers "none", so that a
// session without computer players runs the blow alone.
struct COMBAT_HOOKS {
    std::function<COMBAT_TYPE_TRAITS(const OBJECT_TYPE&)> typeTraits = [](const OBJECT_TYPE&) {
        return COMBAT_TYPE_TRAITS{};
    };
    // Whether the player is run by the computer. Empty: PLAYER_AI.
    std::function<bool(int player)> isComputerPlayer;
    // Whether the sprite number names a sprite of the loaded table. Empty: the sprite manager.
    std::function<bool(uint16_t sprite)> spriteExists;
    // The landscape kind bits (0x70) of a sprite. Empty: the sprite manager's.
    std::function<int(uint16_t sprite)> landscapeKind;
    // The cell's target (CellTargetTest with code 1). Empty: CellTargetTest and CellFoundObject.
    std::function<GAME_OBJECT*(int32_t x, int32_t y, GAME_OBJECT& attacker, bool air)> cellTarget;
    // The start of the object's death. Empty: the object update's killGameObject hook.
    std::function<void(GAME_OBJECT&)> killGameObject;

    std::function<AI_HIT_COMMAND(const GAME_OBJECT&)> findUnitCommand = [](const GAME_OBJECT&) {
        return AI_HIT_COMMAND{};
    };
    std::function<void(const GAME_OBJECT&)> markCommand = [](const GAME_OBJECT&) {};
    // The two units belong to the same command of their computer player. Empty: the same
    // command index.
    std::function<bool(const GAME_OBJECT&, const GAME_OBJECT&)> sameCommand;
    // The alarm countdown of the object's group, or of its command without a group.
    std::function<void(GAME_OBJECT&, int32_t countdown)> raiseAlarm = [](GAME_OBJECT&, int32_t) {};
    std::function<bool(int player)> atWar = [](int) { return true; };
    // War flag 1, war timer 0, the enemy.
    std::function<void(int player, int enemy)> goToWar = [](int, int) {};
    // Adds player bits to a building's counter-attack mask.
    std::function<void(GAME_OBJECT& building, uint32_t bits)> addCounterAttackMask = [](GAME_OBJECT&, uint32_t) {};
    std::function<void(GAME_OBJECT&)> sendUnitToNearestBase = [](GAME_OBJECT&) {};
    // Forgets the planned and current store and sets the re-plan flag.
    std::function<void(int player)> resetStorePlan = [](int) {};
    // 16, 32 or 48 from the totals of wood, stone and minerals; 0 none.
    std::function<int32_t(int player, const int32_t totals[3])> chooseResourceKind = [](int, const int32_t*) {
        return 0;
    };
    // The resource totals around a store site (wood, stone, minerals).
    std::function<void(int layer, int32_t x, int32_t y, int32_t footprint, int32_t totals[3])> scanStoreSite =
        [](int, int32_t, int32_t, int32_t, int32_t*) {};

    // Detectors: the detecting units a computer player keeps on a layer, their commands.
    std::function<void(int player, int layer, std::vector<GAME_OBJECT*>& out)> detectingUnits =
        [](int, int, std::vector<GAME_OBJECT*>&) {};
    std::function<AI_DETECT_COMMAND(const GAME_OBJECT&)> detectCommandOf = [](const GAME_OBJECT&) {
        return AI_DETECT_COMMAND{};
    };
    std::function<void(GAME_OBJECT& unit, GAME_OBJECT& target)> setDetectTarget = [](GAME_OBJECT&, GAME_OBJECT&) {};
    // A new detect command of the player for the unit (it leaves its group); false when every
    // dynamic slot is taken.
    std::function<bool(int player, GAME_OBJECT& unit, GAME_OBJECT& target)> createDetectCommand =
        [](int, GAME_OBJECT&, GAME_OBJECT&) { return false; };
    std::function<void(GAME_OBJECT&)> clearFogGhostLink = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> issueIntellectOrder = [](GAME_OBJECT&) {};
};
COMBAT_HOOKS& GetCombatHooks();
void ResetCombatHooks();

// The cell effect of a blow (cell effect kinds 0 and 1): the attacker strikes the object in the
// cell's slot (air: the flying one) with its power, magic selecting the magic blow.
void ResolveHit(int32_t x, int32_t y, GAME_OBJECT& attacker, bool magic, bool air);
// An invisible attacker seen by the victim's player: a detector of that player is sent to it.
void AssignDetector(GAME_OBJECT& attacker, int player);

// Puts ResolveHit into the cell effect handlers 0 and 1 (after InstallCellEffects).
void InstallCombat();
