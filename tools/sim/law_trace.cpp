/*
 * Prints one line for each law action the game reports, showing the state that action left behind.
 * StartLawTrace puts in a recording sound manager and hands PrintAction to the game as its hook.
 * PrintAction adds the tick, mission, law and code, and gets the rest from DescribeLawAction,
 * which reads the running session. The sound manager, the one it replaced and the tracing flag are
 * shared by all of this. Tracing has to start before the session does, because the laws' samples
 * are looked up during the start.
 */
#include "tools/sim/law_trace.h"

#include <cstdio>
#include <string>
#include <vector>

#include "data/game_mission.h"
#include "data/law_run.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "sim/game_step.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/selection.h"
#include "sim/session.h"

namespace {

std::string Utf8(const String& text) { return kl::Cp1251ToUtf8(text.c_str()); }

std::string PlayerText(int32_t player) {
    if (player == kPlayersInGame) return "in game";
    if (player == kPlayerZeroEnemies) return "enemies";
    if (player == kPlayerZeroAllies) return "allies";
    return std::to_string(player);
}

// "NAME(PLAYER) = VALUE" of the operand as it reads now; a copy, so that its caches stay.
std::string ValueText(const LAW_OPERAND& operand) {
    LAW_OPERAND copy = operand;
    const int32_t value = GetOperandValue(copy);
    // A literal operand prints its number where the others print their trigger's name.
    std::string text = operand.kind == kOperandNumber ? std::to_string(operand.number) : Utf8(operand.triggerName);
    const Trigger* trigger = GetOperandTrigger(copy);
    if (trigger != nullptr && trigger->HasPlayer()) text += "(" + PlayerText(operand.player) + ")";
    if (trigger != nullptr && trigger->HasLocation() && operand.location.view() != "Everywhere")
        text += " in " + Utf8(operand.location);
    return text + " = " + std::to_string(value);
}

// For actions whose result is read from a fixed variable such as User2, not from an operand; the
// operand's other fields keep their defaults.
std::string VariableText(const char* name) {
    LAW_OPERAND operand;
    operand.kind = kOperandTrigger;
    operand.triggerName = name;
    return ValueText(operand);
}

std::string TimersShown() {
    std::string shown;
    const GameMission* mission = GetRunningMission();
    // The null test comes first because the later conditions read the mission; triggerCount ends
    // the loop early when a mission has fewer triggers.
    for (int i = kTriggerSystemTimer; mission != nullptr && i <= kTriggerUserTimer2Back && i < mission->triggerCount; ++i)
        if (mission->triggers[i] != nullptr && mission->triggers[i]->IsShown())
            shown += (shown.empty() ? "" : ", ") + Utf8(String(mission->triggers[i]->name.view()));
    return shown.empty() ? "none" : shown;
}

std::string States() {
    std::string text = "states";
    for (int p = 0; p < kPlayerCount; ++p) text += " " + std::to_string(PLAYERS[p].state);
    return text;
}

std::string IntellectText(int32_t player) {
    // The player may be one of the group values PlayerText names, so the range is checked before
    // PLAYER_AI is indexed.
    const bool has = player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
    return "player " + PlayerText(player) + " computer player " + (has ? "yes" : "none");
}

std::string JoinedTexts(const LAW_OPERAND& operand) {
    std::string text;
    // Entry 0 is left out; the others are joined without a separator.
    for (int i = 1; i < kLawOperandTexts; ++i) text += Utf8(operand.texts[i]);
    return text;
}

// Hears the samples the laws load and play; every other call is silent.
class TraceSoundManager : public SoundManager {
public:
    bool IsSoundOn() const override { return true; }
    // A sample's number is its index in names, and a repeated file gets its old number: loading a,
    // b, a answers 0, 1, 0. Entries must not be removed or reordered, or numbers already handed
    // out would name other files.
    int LoadSample(std::string_view file_name) override {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == file_name) return static_cast<int>(i);
        names.emplace_back(file_name);
        return static_cast<int>(names.size() - 1);
    }
    int Play(int sample, GAME_OBJECT*) override {
        // An unknown number answers 0 and leaves the last played name as it was.
        if (sample < 0 || static_cast<size_t>(sample) >= names.size()) return 0;
        played = names[static_cast<size_t>(sample)];
        return 1;
    }
    std::vector<std::string> names;
    std::string played;  // the last sample played, until the trace reads it
};

TraceSoundManager trace_sound;
// Not owned; it must outlive the trace, since StopLawTrace puts it back.
SoundManager* sound_before = nullptr;
bool tracing = false;

void PrintAction(int32_t law, const LAW_ACTION& action) {
    const GameMission* mission = GetRunningMission();
    const std::string name = mission != nullptr ? Utf8(mission->name) : std::string();
    std::printf("law tick %d mission \"%s\" law %d action %d %s\n", GAME_TICK, name.c_str(), law, action.code,
                DescribeLawAction(action).c_str());
}

}  // namespace

// Must run right after the action, before another changes the same state. It also consumes the
// played sample, so a second call for one sound action answers "sound none".
std::string DescribeLawAction(const LAW_ACTION& action) {
    const LAW_OPERAND& op1 = action.operands[0];
    const LAW_OPERAND& op2 = action.operands[1];
    const GameMission* mission = GetRunningMission();
    switch (action.code) {
        case kLawMessage: return "chat \"" + JoinedTexts(op1) + "\"";
        case kLawCounterCaption:
            return "counter \"" + Utf8(LAW_TEXT) + "\" shown " + std::to_string(LAW_TEXT_SHOWN) + " " + VariableText("User1");
        case kLawSet:
        case kLawAdd:
        case kLawSubtract: return ValueText(op1);
        case kLawRandom: return VariableText("User2");
        case kLawRemainder: return VariableText("User3");
        case kLawKilledEnemies: return VariableText("User4");
        case kLawShowTimer:
        case kLawHideTimers:
            return "timers shown " + TimersShown() + " counter shown " + std::to_string(LAW_TEXT_SHOWN);
        case kLawCreate:
        case kLawDestroy: return ValueText(op1);
        case kLawAttackMove:
        case kLawMove:
            return "deferred orders " + std::to_string(mission != nullptr ? mission->deferredOrders.count : 0);
        case kLawPause: return "pause frames " + std::to_string(LAW_PAUSE_FRAMES);
        case kLawMoveScreen:
        case kLawUnlockScreen:
            return "view " + std::to_string(VIEW_REQUEST.x) + " " + std::to_string(VIEW_REQUEST.y) + " locked " +
                   std::to_string(VIEW_LOCKED);
        case kLawSound: {
            const std::string played = trace_sound.played;
            // Cleared so that a later sound action that plays nothing does not report this sample
            // again.
            trace_sound.played.clear();
            return played.empty() ? "sound none" : "sound \"" + kl::Cp1251ToUtf8(played.c_str()) + "\" played";
        }
        case kLawSelect:
        case kLawDeselect: return "selected " + std::to_string(PlayerSelection(LOCAL_PLAYER).count);
        case kLawLockControl:
        case kLawUnlockControl: return "control locked " + std::to_string(ORDERS_LOCKED);
        case kLawAttack:
        case kLawIntellectOff:
        case kLawIntellectOn:
        case kLawForbidStorehouses:
        // These five codes show only whether the player has a computer player, not what the action
        // changed in it.
        case kLawForbidBarracks: return IntellectText(op1.player);
        case kLawVictory:
        case kLawDefeat: return States();
        case kLawChangeTeam: return ValueText(op1) + ", " + ValueText(op2);
        case kLawRevealTeam: {
            const int32_t p = op1.player;
            const bool shown = p >= 0 && p < kPlayerCount && PLAYERS[p].viewShown != 0;
            return "player " + PlayerText(p) + " shown " + (shown ? "1" : "0");
        }
        default: return "no such action";
    }
}

void StartLawTrace() {
    // With several runs each session calls this again; a second pass would save trace_sound as the
    // manager to restore.
    if (tracing) return;
    tracing = true;
    sound_before = &GetSoundManager();
    SetSoundManager(&trace_sound);
    SetLawActionTrace(PrintAction);
}

void StopLawTrace() {
    // Callers may stop a trace that never started; without this test the null sound_before would
    // be installed.
    if (!tracing) return;
    tracing = false;
    SetLawActionTrace(nullptr);
    SetSoundManager(sound_before);
}
