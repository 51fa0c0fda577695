#pragma once
// The session messages of the command stream (codes 100-106: diplomacy, chat, a team leaving,
// game speed, pause, resume, landing parties), their senders, and the chat commands. A message
// takes effect on every machine when the turn's orders reach it, so that all machines and every
// replay apply it at the same tick.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/text/string.h"
#include "sim/selection.h"

struct GAME_OBJECT;
struct QUEUED_COMMAND;
struct SELECTION;
struct STREAM_ORDER;

// Entry i is 1 << i: the recipients bits of a chat.
inline constexpr std::array<uint16_t, 10> PLAYER_BITS = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};

// The longest chat message one turn packet carries: the head record's character count travels
// in a field that is read back as a signed 16-bit number.
constexpr int32_t kMaxChatCharacters = 32767;

// The text of the chat input line; SendChatText sends it.
extern String CHAT_TEXT;

// What the messages show; the null provider drops everything.
class SessionMessageView {
public:
    virtual ~SessionMessageView() = default;
    // A label's text in the game's language; the label itself without one.
    virtual String LanguageText(const char* label) { return String(label); }
    // The chat text cut into lines no wider than three quarters of the screen in the chat font.
    virtual std::vector<String> SplitChatLines(const String& text) { return {text}; }
    virtual void AppendMessageHistory(int sender, const String& text) {
        (void)sender;
        (void)text;
    }
    virtual void AddChatMessage(const String& line, int sender) {
        (void)line;
        (void)sender;
    }
    // A status-line text with the status sound.
    virtual void ShowStatus(const String& text) { (void)text; }
    virtual void CloseGameMenu() {}
    virtual void SwitchChatInputOff() {}
    // The draw list's minimap batch, taken for the duration of a shared-view change.
    virtual void TakeMinimapBatch() {}
    virtual void DropMinimapBatch() {}
};
// Null puts the null provider back; the caller keeps ownership.
void SetSessionMessageView(SessionMessageView* view);
SessionMessageView& GetSessionMessageView();

// What the chat commands reach in the map display and the computer players.
// The local player's whole-map display (the defaults of the services below).
bool LocalMapShownWhole();
void OpenLocalMap();
void CloseLocalMap();

struct SESSION_MESSAGE_SERVICES {
    // The local display shows the whole map; "open map" and "close map" on it.
    std::function<bool()> mapShownWhole = LocalMapShownWhole;
    std::function<void()> openMap = OpenLocalMap;
    std::function<void()> closeMap = CloseLocalMap;
    // Every computer player's store commands off and its permission to build stores cleared.
    std::function<void()> disableStores = [] {};
    std::function<void()> enableStores = [] {};
    // The player's SELECTION on this machine; null when there is none.
    std::function<SELECTION*(int player)> selectionOf = [](int player) -> SELECTION* {
        return player >= 0 && player < kSelectionPlayers ? &PlayerSelection(player) : nullptr;
    };
};
SESSION_MESSAGE_SERVICES& GetSessionMessageServices();
void ResetSessionMessageServices();

// The executor's state within one call of RunTurnOrders: the chat being assembled and the
// mouse mode restored after the turn.
struct SESSION_MESSAGE_STATE {
    int32_t restoreMouseMode = 0;
    std::string text;
    int32_t expected = 0;  // characters still to come
    int32_t sender = 0;
};

// Executes one record of code 100-106 (the carrier matters only to 106). False when the record
// is skipped: a parameter out of range, or a landing order without a live carrier.
bool ExecuteSessionMessage(const STREAM_ORDER& record, GAME_OBJECT* carrier, SESSION_MESSAGE_STATE& state);
// Drops an unfinished chat at the end of the turn.
void FinishChat(SESSION_MESSAGE_STATE& state);

// The object that carries the local player's messages: its first object of pool 0, else the
// pool's last object; null for an empty pool.
GAME_OBJECT* MessageCarrier();
// Records one message with the default command's fields but these.
bool SendSessionMessage(uint8_t code, uint16_t type_index, int32_t x, int32_t y, int32_t mode = 0,
                        GAME_OBJECT* carrier = nullptr);
// Sends CHAT_TEXT (or the given text), at most kMaxChatCharacters of it; nothing when empty.
void SendChatText();
void SendChatText(const String& text);
void SendDiplomacyOrder(int other, bool alliance, bool shared_view, bool joint_victory);
// The game speed for every machine (0-4).
void SendGameSpeed(int32_t speed);
// The local player's landing order, six records carried by its main object.
void SendLandingOrder();

// Code 100 from its command: x the deciding player, y the other, type index the flags.
void SetDiplomacy(const QUEUED_COMMAND& command);

// The CP1251 lower case of one byte (Latin and Cyrillic letters).
uint8_t LowerCp1251(uint8_t c);
// Lower-cases the text in place and runs the command it names; true when the text is to be
// shown as a chat line. "kill selected" kills the sender's selection as this machine knows it;
// no stream carries a selection, so a replay or another machine cannot repeat it.
bool ExecuteChatCommand(String& text, int sender);
