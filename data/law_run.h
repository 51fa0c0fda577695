#pragma once
// Running laws: operand values, conditions, the action table and the stepping of numbered
// locations. Everything is looked up in the running mission (game_mission.h); what the actions
// change in the game goes through LawServices (law_services.h), what triggers read of it
// through TriggerGame (trigger.h).
#include <cstdint>
#include <functional>
#include <string_view>

#include "data/law.h"
#include "data/mission.h"
#include "data/trigger.h"

// Action codes.
enum LawActionCode : int32_t {
    kLawMessage = 10,
    kLawCounterCaption = 15,
    kLawSet = 20,
    kLawAdd = 30,
    kLawSubtract = 40,
    kLawRandom = 45,
    kLawRemainder = 47,
    kLawKilledEnemies = 48,
    kLawShowTimer = 50,
    kLawHideTimers = 60,
    kLawCreate = 80,
    kLawDestroy = 90,
    kLawAttackMove = 100,
    kLawMove = 105,
    kLawPause = 110,
    kLawMoveScreen = 120,
    kLawUnlockScreen = 125,
    kLawSound = 130,
    kLawSelect = 140,
    kLawDeselect = 150,
    kLawLockControl = 152,
    kLawUnlockControl = 154,
    kLawAttack = 156,
    kLawVictory = 160,
    kLawDefeat = 170,
    kLawIntellectOff = 180,
    kLawIntellectOn = 181,
    kLawForbidStorehouses = 190,
    kLawForbidBarracks = 200,
    kLawChangeTeam = 210,
    kLawRevealTeam = 220,
};

// The part of the triggers' view of the game that the laws answer: operand locations and world
// indexes of the running mission. The session's provider derives from it.
class RunningMissionTriggerGame : public TriggerGame {
public:
    MISSION_LOCATION* GetOperandLocation(LAW_OPERAND& operand) override;
    int32_t FindWorldIndex(const String& world_name) const override;
};

// The operand's trigger in the running mission's table, found by name and cached; the cache is
// checked against the name on every use, since the table's entries move. None when no entry
// bears the name (reported once).
Trigger* GetOperandTrigger(LAW_OPERAND& operand);
// The operand's location: none for "Everywhere", an unknown name (reported once) or no running
// mission;
// "User1" to "User5" name the location whose name is that variable's value in decimal (found
// afresh on every call); any other name is found once and cached.
MISSION_LOCATION* GetOperandLocation(LAW_OPERAND& operand);
// The same as an index into the running mission's locations, -1 for none.
int32_t GetOperandLocationIndex(LAW_OPERAND& operand);
// A number operand its number; a trigger operand the sum of its trigger's values over the
// operand's player or player set; anything else -1. A trigger, player or location the running
// mission has none of gives -1 and one line.
int32_t GetOperandValue(LAW_OPERAND& operand);
// For the player sets 8 to 10, the operand's player becomes one member drawn at random (the
// draw added to RANDOM_DRAW_SUM); an empty set makes it -1 without a draw. Answers the
// previous player.
int32_t PickPlayerFromSet(LAW_OPERAND& operand);
bool TestLawCondition(LAW_CONDITION& condition);

// One law step: a law that is switched off (any negative mode) or has no conditions does
// nothing; otherwise the conditions are tested in order (OR: the first true fires; AND: the
// first false ends the step) and a firing runs the actions, then counts the firing down and
// steps the law's numbered locations.
void StepLaw(LAW_RECORD& law);
void RunLawAction(LAW_ACTION& action);

// Called after each action a firing law runs, with the law's index in the running mission
// (-1 outside RunLaws); empty: nothing. For the headless driver's trace.
using LAW_ACTION_TRACE = std::function<void(int32_t law, const LAW_ACTION& action)>;
void SetLawActionTrace(LAW_ACTION_TRACE trace);
// RunLaws names the law it steps.
void SetRunningLaw(int32_t law);

// "Base1" becomes "Base2" when the mission has that location. Empty names, "Everywhere" and
// "User1" to "User5" stay. An operand that is not a number takes the position where the trailing
// digits begin (the name's length when there are none) as its number.
void StepOperandLocation(LAW_OPERAND& operand);
void StepLawLocations(LAW_RECORD& law);
// The name with its trailing decimal number one higher ("Gate09" gives "Gate10", "A999" gives
// "A1000"); the name itself when it does not end in a digit. Digit runs of any length.
String NextLocationName(std::string_view name);

// For each sound action of the law: with the sound on, its sample (operand 1's text 1) is loaded
// and its index kept in operand 2's trigger index; -1 when the sound is off, the sample is
// missing or the name is refused (a separator or ".." in it; one line).
void ResolveLawSounds(LAW_RECORD& law);
// Whether a name from a mission may become part of a path: no "/", "\", ".." or control bytes,
// not empty.
bool IsPlainFileName(std::string_view name);
