/*
 * Runs the laws of the running mission. StepLaw tests a law's conditions, runs its actions through
 * RunLawAction when they hold, and then counts the law's mode down or switches it off. Conditions
 * and actions both get their numbers from GetOperandValue, which also empties and refills the
 * shared selection list, so the order in which operands are evaluated matters. Player sets and
 * location names are resolved at the time of use, and an index cached in an operand is checked
 * against the name before it is used. Effects reach the game through LawServices, the mission's
 * triggers and its deferred orders.
 */
#include "data/law_run.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "data/game_mission.h"
#include "data/law_services.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"

namespace {

int32_t Held(int32_t count, int32_t capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }

bool ValidPlayer(int32_t player) { return player >= 0 && player < kLawPlayers; }

bool IsPlayerSet(int32_t player) {
    return player == kPlayersInGame || player == kPlayerZeroEnemies || player == kPlayerZeroAllies;
}

// A player or a player set the session knows.
bool KnownPlayer(int32_t player) { return ValidPlayer(player) || IsPlayerSet(player); }

// Kept apart from -1, which means "Everywhere": an action or a count with a misspelt location must
// do nothing, rather than work on the whole map.
constexpr int32_t kMissingLocation = -2;

std::string Quoted(const String& text) { return "\"" + std::string(text.view()) + "\""; }

// An operand whose player is none of the session's: one line, and the caller does nothing.
// `named` is the player the operand named before a set was drawn from (an empty set is no fault).
bool ActionPlayer(const LAW_OPERAND& operand, int32_t named) {
    // Called after PickPlayerFromSet, which leaves -1 in the operand when the set is empty. That
    // case fails here without a line, because `named` is still the set.
    if (ValidPlayer(operand.player)) return true;
    if (!IsPlayerSet(named)) ReportLawProblem("Law action: no player " + std::to_string(named) + " in the session");
    return false;
}

// The trace of the law the running mission steps, -1 outside RunLaws.
int32_t running_law = -1;
// Called by StepLaw after each action, with the number last given to SetRunningLaw.
LAW_ACTION_TRACE action_trace;

// The session's members of a player set, at most kLawPlayers.
int32_t PlayersOfSet(int32_t set, int32_t players[kLawPlayers]) {
    // The returned count is held to the array's size, so callers can use it as a loop bound or as
    // the range of a draw.
    return Held(GetLawServices().GetPlayerSet(set, players), kLawPlayers);
}

int32_t ValueOf(Trigger& trigger) {
    LAW_OPERAND none;
    return trigger.GetValue(none);
}
void SetValueOf(Trigger* trigger, int32_t value) {
    if (!trigger) return;
    LAW_OPERAND none;
    trigger->SetValue(value, none);
}

// "User1" to "User5": "User1"'s table index is found once and checked on every use; the others
// follow it.
int32_t user1_index = -1;

// Relies on the five variables standing next to each other in the trigger table: with "User1" at
// index 20, k = 3 gives the trigger at 22. Only the name of "User1" is compared. The result is
// null without a running mission, for a k outside 1 to 5, or when the slot lies beyond the used
// part of the table.
Trigger* UserVariable(int k) {
    GameMission* mission = GetRunningMission();
    if (!mission || k < 1 || k > 5) return nullptr;
    const int32_t used = Held(mission->triggerCount, kTriggerTableCapacity);
    const bool still_there = user1_index >= 0 && user1_index < used && mission->triggers[user1_index] &&
                             mission->triggers[user1_index]->name.view() == "User1";
    if (!still_there) user1_index = FindTriggerByName(*mission, "User1");
    if (user1_index < 0) return nullptr;
    const int32_t index = user1_index + k - 1;
    return index < used ? mission->triggers[index] : nullptr;
}

// The middle of an inclusive span, truncated as the division is; no overflow for any corners.
int32_t Middle(int32_t a, int32_t b) { return static_cast<int32_t>(a + (int64_t{b} - a) / 2); }

// Draws the row first and the column second. Swapping the two would turn the same random numbers
// into another cell. False, with nothing drawn, when the map has no size.
bool RandomCell(int32_t map, LAW_CELL& cell) {
    int32_t rows = 0, columns = 0;
    if (!GetLawServices().GetMapSize(map, rows, columns) || rows <= 0 || columns <= 0) return false;
    cell.row = RandomInt(rows - 1, 0);
    AddRandomDraw(cell.row);
    cell.column = RandomInt(columns - 1, 0);
    AddRandomDraw(cell.column);
    return true;
}

// A span from 10 to 13 has its middle at 11, as 3 / 2 is cut to 1.
LAW_CELL CellUnderLocation(int32_t map, const MISSION_LOCATION& l) {
    return GetLawServices().PickCell(map, Middle(l.x0, l.x1), Middle(l.y0, l.y1));
}

// The objects the operand counts, in the order its trigger selected them; a copy, since later
// operands refill the shared list.
std::vector<int32_t> CountedObjects(LAW_OPERAND& operand) {
    // The evaluation must come first, because it is what fills the selection. The copy takes the
    // smallest of the value, the selection's count and the length of its list, and at least 0. A
    // plain number operand therefore gives no objects: its evaluation leaves the count at 0.
    const int32_t n = GetOperandValue(operand);
    const LAW_SELECTION& selection = GetLawSelection();
    const int32_t filled = std::min<int32_t>(selection.count, static_cast<int32_t>(selection.objects.size()));
    const int32_t k = std::max(0, std::min(n, filled));
    return std::vector<int32_t>(selection.objects.begin(), selection.objects.begin() + k);
}

// The first `limit` objects (none for a limit below 1).
void KeepFirst(std::vector<int32_t>& objects, int32_t limit) {
    if (limit < 0) limit = 0;
    if (static_cast<size_t>(limit) < objects.size()) objects.resize(static_cast<size_t>(limit));
}

String JoinedMessage(const LAW_OPERAND& operand) {
    std::string text;
    // Starts at 1, since the text at index 0 is the sound's name and no part of the message.
    for (int i = 1; i < kLawOperandTexts; ++i) text += operand.texts[i].view();
    return String(std::string_view(text));
}

// Changes the trigger of operand 0 by the value of operand 1. For a player set one member is drawn
// and only that player's value changes. The draw comes before the value is worked out, and is made
// even when the trigger turns out to be missing.
void ChangeTrigger(LAW_ACTION& action, int code) {
    LAW_OPERAND& target = action.operands[0];
    PickPlayerFromSet(target);
    const int32_t value = GetOperandValue(action.operands[1]);
    Trigger* trigger = GetOperandTrigger(target);
    if (!trigger) return;
    if (code == kLawSet) trigger->SetValue(value, target);
    if (code == kLawAdd) trigger->AddValue(value, target);
    if (code == kLawSubtract) trigger->SubtractValue(value, target);
}

void HideTimers() {
    GameMission* mission = GetRunningMission();
    if (!mission) return;
    const int32_t used = Held(mission->triggerCount, kTriggerTableCapacity);
    // Treats the timers as one unbroken run of table indexes; a trigger placed between the two
    // ends would be hidden with them.
    for (int i = kTriggerSystemTimer; i <= kTriggerUserTimer2Back && i < used; ++i)
        if (mission->triggers[i]) mission->triggers[i]->SetShown(false);
}

// Declared early for the actions below; the body stands after GetOperandTrigger.
int32_t LookUpLocation(LAW_OPERAND& operand);

// Makes operand 1's number of objects of operand 0's type, for operand 0's player. Cells are tried
// in rings that grow outward from the location's middle, or from a random cell when no location is
// named. The type, the player and the location are checked in this order before the count is
// evaluated, and a failure at any of them makes nothing.
void CreateObjects(LAW_ACTION& action) {
    LAW_OPERAND& what = action.operands[0];
    const int32_t named = PickPlayerFromSet(what);
    const auto* type = dynamic_cast<const TriggerResearch*>(GetOperandTrigger(what));
    const int32_t player = what.player;
    if (!type) {
        ReportLawProblem("Law action " + std::to_string(kLawCreate) + ": " + Quoted(what.triggerName) +
                         " is no type of the mission");
        return;
    }
    if (!ActionPlayer(what, named)) return;
    const int32_t place = LookUpLocation(what);
    if (place == kMissingLocation) return;
    // A count of 0 or less (a valueless operand reads -1) makes nothing, rather than filling the map.
    int32_t remaining = GetOperandValue(action.operands[1]);
    if (remaining <= 0) return;
    LawServices& services = GetLawServices();
    const int32_t map = services.GetCurrentMap();
    int32_t rows = 0, columns = 0;
    if (!services.GetMapSize(map, rows, columns) || rows <= 0 || columns <= 0) return;
    LAW_CELL start;
    if (place >= 0) {
        start = CellUnderLocation(map, GetRunningMission()->locations[place]);
    } else if (!RandomCell(map, start)) {
        return;
    }
    // The cell picked for a location may lie off the map, and then nothing is made.
    if (start.row < 0 || start.column < 0 || start.row >= rows || start.column >= columns) return;
    // Beyond the ring that reaches the farthest edge no cell is on the map: stop there.
    const int32_t last_ring =
        std::max({start.row, rows - 1 - start.row, start.column, columns - 1 - start.column});
    std::vector<LAW_CELL> ring;
    // On a map of 64 by 64 with the start at row 10, column 50, the farthest edge is 53 rows away,
    // so the rings run from 0 to 53. When they are used up, fewer objects than asked for have been
    // made.
    for (int32_t r = 0; r <= last_ring && remaining > 0; ++r) {
        services.CollectRingCells(map, start, r, ring);
        for (const LAW_CELL& cell : ring) {
            if (cell.row < 0 || cell.column < 0 || cell.row >= rows || cell.column >= columns) continue;
            // A negative answer means that no object was made on this cell; the next one is tried
            // and the count stays as it is.
            if (services.CreateLawObject(type->typeIndex, cell.row, cell.column, player, map) < 0) continue;
            if (--remaining == 0) break;
        }
    }
}

void DestroyObjects(LAW_ACTION& action) {
    std::vector<int32_t> objects = CountedObjects(action.operands[0]);
    // Evaluating the limit empties the shared selection, which is why the objects were copied out
    // before it.
    KeepFirst(objects, GetOperandValue(action.operands[1]));
    for (int32_t object : objects) GetLawServices().KillObject(object);
}

// Operand 0 says who moves, operand 1 where to and operand 2 how many at most. The command is the
// code handed to the units, 5 for kLawAttackMove and 2 for kLawMove.
void MoveObjects(LAW_ACTION& action, int32_t command) {
    LawServices& services = GetLawServices();
    LAW_OPERAND& who = action.operands[0];
    PickPlayerFromSet(who);
    std::vector<int32_t> objects = CountedObjects(who);
    KeepFirst(objects, GetOperandValue(action.operands[2]));
    if (objects.empty()) return;
    // The objects leave the player's selection even when the location or the unit check below ends
    // the action.
    for (int32_t object : objects)
        if (services.IsSelected(object)) services.RemoveFromSelection(object);

    GameMission* mission = GetRunningMission();
    const int32_t map = services.GetCurrentMap();
    const int32_t location = LookUpLocation(action.operands[1]);
    if (location == kMissingLocation) return;
    LAW_CELL target;
    if (location >= 0) {
        // A location index of 0 or more is found only while a mission runs, so the mission is not
        // null here or in the loop below.
        target = CellUnderLocation(map, mission->locations[location]);
    } else if (!RandomCell(map, target)) {
        return;
    }
    // The working selection takes the kind of its first object: only units are moved.
    if (!services.IsUnit(objects.front())) return;
    // The first object's owner stands for the whole list when the computer player is asked.
    const int32_t owner = services.GetObjectOwner(objects.front());
    // A computer player without a free command slot leaves them to the orders below.
    if (ValidPlayer(owner) && services.HasIntellect(owner) && services.StartIntellectAttack(owner, target, objects))
        return;
    for (int32_t object : objects) {
        if (location >= 0) {
            // Given, and given again, by the law tick until the unit stands in the location.
            DEFERRED_ORDER& order = AppendDeferredOrder(mission->deferredOrders);
            order = DEFERRED_ORDER{target.row, target.column, command, object, location};
        } else {
            // Without a location there is nothing to arrive at: the order is given once.
            QUEUED_COMMAND queued;
            queued.code = command;
            // The command's x takes the row and its y the column.
            queued.x = target.row;
            queued.y = target.column;
            queued.origin = 2;
            queued.abilityItem = 255;
            services.IssueCommand(object, queued, 2);
        }
    }
}

void MoveScreen(LAW_ACTION& action) {
    const int32_t location = LookUpLocation(action.operands[0]);
    // Both "Everywhere" (-1) and a missing location (-2) end the action here.
    if (location < 0) return;  // the screen needs somewhere to go
    const MISSION_LOCATION& l = GetRunningMission()->locations[location];
    LawServices& services = GetLawServices();
    services.ShowCurrentMap();
    services.SetScrollTarget(Middle(l.x0, l.x1), Middle(l.y0, l.y1));
    // The lock stays on after the action; kLawUnlockScreen takes it off.
    services.SetScreenLock(true);
}

void PlaySound(LAW_ACTION& action) {
    const String& name = action.operands[0].texts[0];
    LawServices& services = GetLawServices();
    // ResolveLawSounds has reported a refused name once; the action just skips it.
    if (!IsPlainFileName(name.view()) || !services.IsSoundOn()) return;
    const String path = services.GetCurrentMapPath();
    const std::string_view p = path.view();
    const size_t cut = p.find_last_of("\\/");
    std::string sample;
    // The sound is looked for beside the map file: with the map at "maps\one\a.map" and the name
    // "horn.wav" the sample is "maps\one\horn.wav". Both kinds of slash are understood in the
    // map's path, and a path without one leaves the bare name.
    if (cut != std::string_view::npos) sample = std::string(p.substr(0, cut)) + "\\";
    sample += name.view();
    const int32_t index = services.LoadSample(String(std::string_view(sample)));
    if (index >= 0) services.PlaySample(index);
}

void SelectObjects(LAW_ACTION& action) {
    LawServices& services = GetLawServices();
    // The old selection goes even when the operand then counts nothing.
    services.ClearSelection();
    for (int32_t object : CountedObjects(action.operands[0])) services.AddToSelection(object);
}

// Gives the winner state 2, then the allies under a joint victory, and last gives state 1 to the
// players still at 0. The order matters: the closing loop would otherwise mark the allies as
// beaten too. Players whose state is already set keep it there.
void Win(LAW_OPERAND& operand) {
    const int32_t named = PickPlayerFromSet(operand);
    const int32_t winner = operand.player;
    if (!ActionPlayer(operand, named)) return;
    LawServices& services = GetLawServices();
    services.SetPlayerState(winner, 2);
    services.StopPlayerObjects(winner);
    if (services.HasJointVictory(winner)) {
        for (int p = 0; p < kLawPlayers; ++p) {
            if (p == winner || !services.CountsAsAlly(winner, p)) continue;
            services.SetPlayerState(p, 2);
            services.StopPlayerObjects(p);
        }
    }
    for (int p = 0; p < kLawPlayers; ++p) {
        if (services.GetPlayerState(p) != 0) continue;
        services.SetPlayerState(p, 1);
        services.StopPlayerObjects(p);
    }
}

void Lose(LAW_OPERAND& operand) {
    const int32_t named = PickPlayerFromSet(operand);
    if (!ActionPlayer(operand, named)) return;
    LawServices& services = GetLawServices();
    services.SetPlayerState(operand.player, 1);
    services.StopPlayerObjects(operand.player);
    // Asked after the state is set, so that the check sees this player as beaten.
    services.CheckTeamDefeat();
}

// Turning on does nothing for a player who already has one, and creates one only where the player
// owns a live building; the assignments are released in either of those last cases. Turning off
// does nothing for a player who has none.
void SwitchIntellect(LAW_OPERAND& operand, bool on) {
    const int32_t named = PickPlayerFromSet(operand);
    const int32_t player = operand.player;
    if (!ActionPlayer(operand, named)) return;
    LawServices& services = GetLawServices();
    if (!on) {
        if (!services.HasIntellect(player)) return;
        services.SwitchOffIntellect(player);
        services.ReleaseIntellectAssignments(player);
        return;
    }
    if (services.HasIntellect(player)) return;
    if (services.OwnsLiveBuilding(player, false)) services.CreateIntellect(player);
    services.ReleaseIntellectAssignments(player);
}

// Hands operand 0's objects, at most operand 2's number of them, to the player of operand 1. A
// player drawn from a set is drawn once, so the whole group goes to the same player.
void ChangeTeam(LAW_ACTION& action) {
    LawServices& services = GetLawServices();
    LAW_OPERAND& to = action.operands[1];
    const int32_t named = PickPlayerFromSet(to);
    std::vector<int32_t> objects = CountedObjects(action.operands[0]);
    KeepFirst(objects, GetOperandValue(action.operands[2]));
    if (!ActionPlayer(to, named) || objects.empty()) return;
    // Read before the loop, because afterwards the object answers with its new owner. The first
    // object's owner stands for the group: the check below looks at that one player for lost
    // buildings.
    const int32_t old_owner = services.GetObjectOwner(objects.front());
    for (int32_t object : objects) services.ChangeOwner(object, to.player);
    if (!ValidPlayer(old_owner) || !services.HasBuildingFlag(old_owner) || services.OwnsLiveBuilding(old_owner, true))
        return;
    services.ClearBuildingFlag(old_owner);
    if (services.HasIntellect(old_owner)) services.DeleteIntellect(old_owner);
}

// Carries out one action. Codes without a case do nothing here, among them the two control lock
// codes, which RunLawAction handles after this returns. Operand players may be replaced by drawn
// ones on the way; RunLawAction puts them back.
void RunAction(LAW_ACTION& action) {
    LawServices& services = GetLawServices();
    LAW_OPERAND& op1 = action.operands[0];
    LAW_OPERAND& op2 = action.operands[1];
    switch (action.code) {
        case kLawMessage: {
            // The message is sent through the chat input, so what the player was typing is kept
            // and put back afterwards.
            const String before = services.GetChatInput();
            services.SetChatInput(JoinedMessage(op1));
            services.SendChatText();
            services.SetChatInput(before);
            break;
        }
        case kLawCounterCaption:
            services.SetCounterCaption(JoinedMessage(op1));
            services.SetCounterLine(true);
            break;
        case kLawSet:
        case kLawAdd:
        case kLawSubtract: ChangeTrigger(action, action.code); break;
        case kLawRandom: {
            const int32_t drawn = RandomInt(100, 0);
            AddRandomDraw(drawn);
            // The draw goes to "User2", and nothing is stored when the mission lacks that
            // variable.
            SetValueOf(UserVariable(2), drawn);
            break;
        }
        case kLawRemainder: {
            // The divisor is evaluated before the dividend. A remainder takes the sign of the
            // dividend, so 7 by 3 gives 1 and -7 by 3 gives -1. When the division is left out,
            // "User3" keeps its old value.
            const int32_t divisor = GetOperandValue(op2);
            const int32_t dividend = GetOperandValue(op1);
            // No remainder of a division by 0, nor of INT_MIN by -1 (the quotient overflows).
            if (divisor == 0 || (dividend == INT32_MIN && divisor == -1)) break;
            SetValueOf(UserVariable(3), dividend % divisor);
            break;
        }
        case kLawKilledEnemies: {
            const int32_t named = PickPlayerFromSet(op1);
            if (ActionPlayer(op1, named)) SetValueOf(UserVariable(4), services.GetKilledEnemies(op1.player));
            break;
        }
        case kLawShowTimer:
            // Hiding comes first so that the chosen timer ends up as the one shown. If the
            // operand's trigger is missing, the timers stay hidden.
            HideTimers();
            if (Trigger* timer = GetOperandTrigger(op1)) timer->SetShown(true);
            break;
        case kLawHideTimers:
            HideTimers();
            services.SetCounterLine(false);
            break;
        case kLawCreate: CreateObjects(action); break;
        case kLawDestroy: DestroyObjects(action); break;
        case kLawAttackMove: MoveObjects(action, 5); break;
        case kLawMove: MoveObjects(action, 2); break;
        case kLawPause: {
            const int32_t frames = GetOperandValue(op1);
            if (frames >= 0) services.SetPauseFrames(frames);  // a negative count is no pause
            break;
        }
        case kLawMoveScreen: MoveScreen(action); break;
        case kLawUnlockScreen: services.SetScreenLock(false); break;
        case kLawSound: PlaySound(action); break;
        case kLawSelect: SelectObjects(action); break;
        case kLawDeselect: services.ClearSelection(); break;
        case kLawAttack: {
            // Both players are drawn before either is checked, so a set as target uses up its draw
            // even when the attacker is refused.
            const int32_t attacker = PickPlayerFromSet(op1);
            const int32_t target = PickPlayerFromSet(op2);
            if (ActionPlayer(op1, attacker) && ActionPlayer(op2, target) && services.HasIntellect(op1.player))
                services.SetAttackOrder(op1.player, op2.player);
            break;
        }
        case kLawVictory: Win(op1); break;
        case kLawDefeat: Lose(op1); break;
        case kLawIntellectOff: SwitchIntellect(op1, false); break;
        case kLawIntellectOn: SwitchIntellect(op1, true); break;
        case kLawForbidStorehouses:
            if (ActionPlayer(op1, op1.player) && services.HasIntellect(op1.player)) services.ForbidStorehouses(op1.player);
            break;
        case kLawForbidBarracks:
            if (ActionPlayer(op1, op1.player) && services.HasIntellect(op1.player)) services.ForbidBarracks(op1.player);
            break;
        case kLawChangeTeam: ChangeTeam(action); break;
        case kLawRevealTeam: {
            const int32_t named = PickPlayerFromSet(op1);
            if (!ActionPlayer(op1, named)) break;
            services.RevealMap(op1.player);
            services.SetVisionSharing(op1.player, 0, 1);
            break;
        }
        default: break;
    }
}

}  // namespace

Trigger* GetOperandTrigger(LAW_OPERAND& operand) {
    GameMission* mission = GetRunningMission();
    if (!mission) return nullptr;
    const int32_t used = Held(mission->triggerCount, kTriggerTableCapacity);
    const int32_t cached = operand.triggerIndex;
    // A cached index is trusted only while the slot still holds a trigger of the operand's name. A
    // search that fails leaves -1 in the cache, so the next use searches again.
    if (cached >= 0 && cached < used && mission->triggers[cached] &&
        mission->triggers[cached]->name.view() == operand.triggerName.view())
        return mission->triggers[cached];
    operand.triggerIndex = FindTriggerByName(*mission, operand.triggerName.view());
    if (operand.triggerIndex >= 0) return mission->triggers[operand.triggerIndex];
    ReportLawProblem("Law: no trigger " + Quoted(operand.triggerName) + " in the mission");
    return nullptr;
}

namespace {

// The operand's location index, -1 for none ("Everywhere") and kMissingLocation for a name the
// mission has no location of, which is reported once.
int32_t LookUpLocation(LAW_OPERAND& operand) {
    GameMission* mission = GetRunningMission();
    if (!mission) return -1;
    const int32_t used = Held(mission->locationCount, kLocationCapacity);
    const int32_t cached = operand.locationIndex;
    // Removing a world's locations moves others into its place: the cache must still name it.
    if (cached >= 0 && cached < used && mission->locations[cached].name == operand.location) return cached;
    operand.locationIndex = -1;
    if (operand.location.IsEmpty()) return -1;
    // The answer is 0 for "Everywhere", above 0 for a user variable's number and negative for an
    // ordinary name.
    const int special = FindLocationIndex(operand.location.view());
    if (special == 0) return -1;
    int32_t index = -1;
    std::string name;
    // The variable's value is itself the name: if it is 7, the location called "7" is looked for.
    // This index is not cached, because the value may differ at the next use.
    if (special > 0) {
        Trigger* variable = UserVariable(special);
        name = variable ? std::to_string(ValueOf(*variable)) : std::string();
        index = variable ? FindLocationByName(*mission, name) : -1;
    } else {
        name = std::string(operand.location.view());
        index = FindLocationByName(*mission, name);
        if (index >= 0) operand.locationIndex = index;
    }
    if (index >= 0) return index;
    ReportLawProblem("Law: no location \"" + name + "\" in the mission (named as " + Quoted(operand.location) + ")");
    return kMissingLocation;
}

}  // namespace

// Folds a missing location into -1, so callers cannot tell it from "Everywhere"; code that must
// tell them apart calls LookUpLocation.
int32_t GetOperandLocationIndex(LAW_OPERAND& operand) { return std::max(LookUpLocation(operand), -1); }

MISSION_LOCATION* GetOperandLocation(LAW_OPERAND& operand) {
    const int32_t index = GetOperandLocationIndex(operand);
    return index >= 0 ? &GetRunningMission()->locations[index] : nullptr;
}

MISSION_LOCATION* RunningMissionTriggerGame::GetOperandLocation(LAW_OPERAND& operand) {
    // The leading :: picks the free function; without it the member would call itself.
    return ::GetOperandLocation(operand);
}

int32_t RunningMissionTriggerGame::FindWorldIndex(const String& world_name) const {
    const GameMission* mission = GetRunningMission();
    return mission ? mission->FindWorldIndex(world_name) : -1;
}

int32_t GetOperandValue(LAW_OPERAND& operand) {
    // Whatever this operand counts is all the selection list holds afterwards.
    GetLawSelection().count = 0;
    // A number operand is answered without a trigger. Operands without a value and failed lookups
    // give -1, which a condition compares like any other number.
    if (operand.kind == kOperandNumber) return operand.number;
    if (operand.kind != kOperandTrigger) return -1;
    Trigger* trigger = GetOperandTrigger(operand);
    if (!trigger) return -1;
    // What the session has none of gives no value, rather than a count of nothing or of the
    // whole map.
    if (trigger->HasPlayer() && !KnownPlayer(operand.player)) {
        ReportLawProblem("Law: trigger " + Quoted(operand.triggerName) + " for no player of the session (" +
                         std::to_string(operand.player) + ")");
        return -1;
    }
    if (trigger->HasLocation() && LookUpLocation(operand) == kMissingLocation) return -1;
    int32_t players[kLawPlayers] = {};
    int32_t count = 1;
    if (IsPlayerSet(operand.player)) {
        // A set is summed over its members: values 4 and 5 for two players give 9. An empty set
        // leaves the loop without a pass and gives 0, not -1.
        count = PlayersOfSet(operand.player, players);
    } else {
        players[0] = operand.player;
    }
    SetTriggerPlayerList(players, count);
    // The loop puts each member into the operand in turn. Without restoring the set afterwards,
    // the next evaluation would count the last member alone.
    const int32_t saved = operand.player;
    uint32_t sum = 0;  // wraps like the values themselves
    // "Team" and the object triggers take the whole list at once and empty it: asked once.
    const TRIGGER_PLAYER_LIST& list = GetTriggerPlayerList();
    for (int32_t i = 0; i < list.count && i < kTriggerPlayerListCapacity; ++i) {
        operand.player = list.players[i];
        sum += static_cast<uint32_t>(trigger->GetValue(operand));
    }
    operand.player = saved;
    SetTriggerPlayerList(nullptr, 0);
    return static_cast<int32_t>(sum);
}

int32_t PickPlayerFromSet(LAW_OPERAND& operand) {
    // Returns the player the operand named and leaves the drawn member in its place. A single
    // player is returned unchanged and uses no random number.
    const int32_t previous = operand.player;
    if (!IsPlayerSet(previous)) return previous;
    int32_t players[kLawPlayers] = {};
    const int32_t count = PlayersOfSet(previous, players);
    if (count == 0) {
        operand.player = -1;  // nobody to act on, and nothing to draw from
        return previous;
    }
    const int32_t drawn = RandomInt(count - 1, 0);
    AddRandomDraw(drawn);
    operand.player = players[drawn];
    return previous;
}

// Evaluates both sides, a before b, so the selection list ends up with what b counted. A condition
// at its defaults holds: neither side has a value, and -1 equals -1.
bool TestLawCondition(LAW_CONDITION& condition) {
    const int32_t a = GetOperandValue(condition.a);
    const int32_t b = GetOperandValue(condition.b);
    switch (condition.comparison) {
        case 0: return a == b;
        case 1: return a != b;
        case 2: return a < b;
        case 3: return a <= b;
        case 4: return a > b;
        default: return a >= b;
    }
}

void StepLaw(LAW_RECORD& law) {
    // -1 switches a law off; other negative modes come only from bad files and count down
    // without end, so they are off as well.
    if (law.mode < 0) return;
    const int32_t conditions = law.UsedConditions();
    // A law without conditions does not fire; the AND below would otherwise start out true and
    // stay so.
    if (conditions == 0) return;
    const bool any = (law.mode & 1) != 0;
    // AND starts true and ends at the first condition that fails, OR starts false and ends at the
    // first that holds. Conditions after that point are not evaluated.
    bool fires = !any;
    for (int32_t i = 0; i < conditions; ++i) {
        const bool holds = TestLawCondition(law.conditions[i]);
        if (any && holds) {
            fires = true;
            break;
        }
        if (!any && !holds) {
            fires = false;
            break;
        }
    }
    if (!fires) return;
    const int32_t actions = law.UsedActions();
    for (int32_t i = 0; i < actions; ++i) {
        RunLawAction(law.actions[i]);
        if (action_trace) action_trace(running_law, law.actions[i]);
    }
    // Mode 5 joins with OR and goes 5, 3, 1, -1, so the law fires three times; taking 2 away
    // leaves the OR bit alone. The location names step on between firings but not after the last
    // one.
    if (law.mode != 0 && law.mode != 1) {
        law.mode -= 2;
        StepLawLocations(law);
    } else {
        law.mode = -1;
    }
}

void SetLawActionTrace(LAW_ACTION_TRACE trace) { action_trace = std::move(trace); }

void SetRunningLaw(int32_t law) { running_law = law; }

// Runs one action with the control lock lifted, then sets the lock back to what it was unless the
// action is one of the two that change it.
void RunLawAction(LAW_ACTION& action) {
    LawServices& services = GetLawServices();
    const uint8_t control_lock = services.GetControlLock();
    services.SetControlLock(0);
    int32_t players[kLawActionOperands];
    // PickPlayerFromSet overwrites a set with the member it drew. Putting the players back lets a
    // law that fires again draw anew, instead of keeping the first player for good.
    for (int i = 0; i < kLawActionOperands; ++i) players[i] = action.operands[i].player;
    RunAction(action);
    GetTriggerGame().ObjectsChanged();
    for (int i = 0; i < kLawActionOperands; ++i) action.operands[i].player = players[i];
    if (action.code == kLawLockControl) {
        services.SetControlLock(1);
    } else if (action.code == kLawUnlockControl) {
        services.SetControlLock(0);
    } else {
        services.SetControlLock(control_lock);
    }
}

String NextLocationName(std::string_view name) {
    // Ends as the position where the trailing digits begin. "Camp9" becomes "Camp10", "Camp007"
    // becomes "Camp8", and "Camp" comes back unchanged.
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    if (digits == name.size()) return String(name);
    // The number may be longer than any integer: count up in the text, without leading zeros.
    std::string number(name.substr(digits));
    const size_t first = number.find_first_not_of('0');
    number = first == std::string::npos ? std::string("0") : number.substr(first);
    size_t i = number.size();
    while (i > 0 && number[i - 1] == '9') number[--i] = '0';
    // Every digit was a 9 and is now a 0, so "99" has become "00" and needs a 1 in front.
    if (i == 0) {
        number.insert(number.begin(), '1');
    } else {
        ++number[i - 1];
    }
    return String(std::string(name.substr(0, digits)) + number);
}

// Moves the operand on to the next numbered location, from "Camp1" to "Camp2". Empty names,
// "Everywhere" and the user variables stay as they are. When the mission has no location of the
// next name the operand keeps its current one, so a series stays at its last member.
void StepOperandLocation(LAW_OPERAND& operand) {
    const std::string_view name = operand.location.view();
    if (name.empty() || FindLocationIndex(name) >= 0) return;
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    // A number operand's number is its value, which a location must not change.
    if (operand.kind != kOperandNumber) operand.number = static_cast<int32_t>(digits);
    if (digits == name.size()) return;
    GameMission* mission = GetRunningMission();
    if (!mission) return;
    String next = NextLocationName(name);
    const int index = FindLocationByName(*mission, next.view());
    if (index < 0) return;
    // The view `name` looks into the text replaced here and must not be used after this line.
    operand.location = std::move(next);
    operand.locationIndex = index;
}

// Walks both sides of the conditions and the three operands of each action, so a law's tests and
// actions move on together.
void StepLawLocations(LAW_RECORD& law) {
    const int32_t conditions = law.UsedConditions();
    for (int32_t i = 0; i < conditions; ++i) {
        StepOperandLocation(law.conditions[i].a);
        StepOperandLocation(law.conditions[i].b);
    }
    const int32_t actions = law.UsedActions();
    for (int32_t i = 0; i < actions; ++i)
        for (LAW_OPERAND& operand : law.actions[i].operands) StepOperandLocation(operand);
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    // The cast keeps bytes from 0x80 up, as in accented letters, out of the control character
    // test; as negative chars they would be refused.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// Loads the samples of the sound actions ahead of time and keeps each index in the triggerIndex of
// operand 1. It stays -1 for a refused or empty name and while sound is off. An empty name is
// skipped without an error line.
void ResolveLawSounds(LAW_RECORD& law) {
    LawServices& services = GetLawServices();
    const int32_t actions = law.UsedActions();
    for (int32_t i = 0; i < actions; ++i) {
        LAW_ACTION& action = law.actions[i];
        if (action.code != kLawSound) continue;
        LAW_OPERAND& sample = action.operands[1];
        sample.triggerIndex = -1;
        const String& name = action.operands[0].texts[0];
        if (!IsPlainFileName(name.view())) {
            if (!name.IsEmpty()) {
                const std::string line = "Law sound \"" + std::string(name.view()) +
                                         "\" is refused: a sound name may not hold a folder or \"..\"";
                kl::ReportErrorLine(line.c_str());
            }
            continue;
        }
        if (services.IsSoundOn()) sample.triggerIndex = services.LoadSample(name);
    }
}
