/*
 * Sends and executes the session messages that travel as orders in the command stream. A sender
 * packs its values into a command's code, type index, x and y and records it on a carrier object;
 * nothing changes until ExecuteSessionMessage gets the record back, checks its ranges and applies
 * it to the player records and game globals. A chat spans several records, so its text is gathered
 * in SESSION_MESSAGE_STATE until the last character arrives. Output goes through a replaceable
 * view, and the chat commands reach the map and the stores through replaceable services.
 */
#include "sim/session_messages.h"

#include <algorithm>
#include <string_view>

#include "engine/base/cp1251.h"
#include "sim/command_queue.h"
#include "sim/command_stream.h"
#include "sim/game_object.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_death.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"

String CHAT_TEXT;

namespace {

SessionMessageView null_view;
// Not null at any time, as SetSessionMessageView turns null into null_view; this is why the getter
// can dereference it unchecked. A view must stay alive until another one is set.
SessionMessageView* message_view = &null_view;
SESSION_MESSAGE_SERVICES services;

constexpr int32_t kAttackCode = 4;
constexpr int kLandingRecords = 6;
constexpr int32_t kMaxLandingCount = 9;
constexpr int32_t kPauseMenu = 5;
constexpr int32_t kMenuMouseMode = 4;
constexpr int32_t kFirstWidgetMenu = 100;

bool NetworkGameMode() { return GAME_MODE == 2 || GAME_MODE == 3; }
// Stream coordinates are 16 bits wide, so a sent -1 arrives as 0xFFFF and becomes -1 again here.
int32_t SignExtend(uint16_t v) { return static_cast<int16_t>(v); }
bool IsPlayerRecord(int32_t p) { return p >= 0 && p < kPlayerRecordCount; }

// Table of the CP1251 lower case: ASCII letters, the Russian alphabet and the other Cyrillic
// letters of the code page.
constexpr std::array<uint8_t, 256> MakeLowerTable() {
    std::array<uint8_t, 256> t{};
    // Starting from the identity leaves digits, punctuation and letters that are already lower
    // case unchanged.
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c + 32);
    // In CP1251 the main Russian capitals lie 32 below their small letters, so 0xC0 becomes 0xE0;
    // the letters outside that block need the pairs below.
    for (int c = 0xC0; c <= 0xDF; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c + 32);
    constexpr uint8_t pairs[][2] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
                                    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
                                    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}
constexpr std::array<uint8_t, 256> kLowerTable = MakeLowerTable();

// One byte maps to one byte, so length and offsets stay the same and a command's argument can be
// cut out by position.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(LowerCp1251(static_cast<uint8_t>(c)));
    return out;
}

// The status line names the player after the text, or before it (name_first).
void PutPlayerOut(int player, const char* label, bool name_first) {
    PLAYER_STATE& record = PLAYERS[player];
    record.state = kPlayerOut;
    SessionMessageView& view = GetSessionMessageView();
    if (name_first)
        view.ShowStatus(record.name + ' ' + view.LanguageText(label));
    else
        view.ShowStatus(view.LanguageText(label) + ' ' + record.name);
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) StopPlayerObjects(*pool, player);
}

// Runs once the last character is in. The text is copied out first because state.text is cleared
// even when this machine is not a recipient.
void CompleteChat(SESSION_MESSAGE_STATE& state, uint16_t mask) {
    String text(state.text);
    const int sender = state.sender;
    state.text.clear();
    // The sender sees its own message without being in the mask; others need their bit. With mask
    // 9 (1 + 8), players 0 and 3 see it.
    if (sender != LOCAL_PLAYER && (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= static_cast<int32_t>(PLAYER_BITS.size()) ||
                                   !(mask & PLAYER_BITS[static_cast<size_t>(LOCAL_PLAYER)])))
        return;
    // Chat commands run only outside network games. Text that passes through here is shown in
    // lower case, while network chat keeps its case.
    if (!NetworkGameMode() && !ExecuteChatCommand(text, sender)) return;
    SessionMessageView& view = GetSessionMessageView();
    view.AppendMessageHistory(sender, text);
    for (const String& line : view.SplitChatLines(text)) view.AddChatMessage(line, sender);
}

// With expected at 0 a record is a head: x is the character count and y the sender. The records
// after it carry one character each, so "hi" takes expected from 2 to 1 to 0 and then completes.
// If a head is refused, its characters, sent with x = -1, fail the same range check and are
// skipped too.
bool ExecuteChat(const STREAM_ORDER& record, SESSION_MESSAGE_STATE& state) {
    const int32_t x = SignExtend(record.x), y = SignExtend(record.y);
    if (state.expected == 0) {
        if (x < 1 || x > kMaxChatCharacters || !IsPlayerRecord(y)) return false;
        state.expected = x;
        state.sender = y;
        state.text.clear();
        return true;
    }
    // The low byte alone is the character; the sender's sign extension is dropped, 0xFFE0 giving
    // 0xE0.
    state.text.push_back(static_cast<char>(record.typeIndex & 0xFF));
    // The recipients come from the last character's record; the masks in the earlier ones are not
    // read.
    if (--state.expected == 0) CompleteChat(state, record.y);
    return true;
}

}  // namespace

void SetSessionMessageView(SessionMessageView* view) { message_view = view ? view : &null_view; }
SessionMessageView& GetSessionMessageView() { return *message_view; }
bool LocalMapShownWhole() {
    return LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount && PLAYERS[LOCAL_PLAYER].revealed != 0;
}
void OpenLocalMap() { ShowWholeMap(LOCAL_PLAYER); }
void CloseLocalMap() { HideWholeMap(LOCAL_PLAYER); }

SESSION_MESSAGE_SERVICES& GetSessionMessageServices() { return services; }
void ResetSessionMessageServices() { services = SESSION_MESSAGE_SERVICES{}; }

uint8_t LowerCp1251(uint8_t c) { return kLowerTable[c]; }

bool ExecuteSessionMessage(const STREAM_ORDER& record, GAME_OBJECT* carrier, SESSION_MESSAGE_STATE& state) {
    const int32_t x = SignExtend(record.x), y = SignExtend(record.y);
    switch (record.code) {
        case kStreamDiplomacy: {
            if (!IsPlayerRecord(x) || !IsPlayerRecord(y)) return false;
            QUEUED_COMMAND command;
            command.code = record.code;
            command.type_index = record.typeIndex;
            command.x = x;
            command.y = y;
            SetDiplomacy(command);
            return true;
        }
        case kStreamChat:
            return ExecuteChat(record, state);
        case kStreamTeamLeft:
            if (!IsPlayerRecord(x)) return false;
            PutPlayerOut(x, "Отсоединение команды"_cp.text, true);
            return true;
        case kStreamSpeed:
            if (x < kMinGameSpeed || x > kMaxGameSpeed) return false;
            SetGameSpeed(x);
            {
                SessionMessageView& view = GetSessionMessageView();
                // Speeds count from 0 but are shown from 1, so speed 0 reads "[1]".
                const String line = view.LanguageText("Изменение скорости"_cp.text) + String(" [") +
                                    String(std::to_string(x + 1)) + ']';
                view.AddChatMessage(line, LOCAL_PLAYER);
            }
            return true;
        case kStreamPause:
            // This must come before OPEN_MENU is overwritten, since its old value tells whether a
            // widget menu has to be closed.
            if (OPEN_MENU >= kFirstWidgetMenu) GetSessionMessageView().CloseGameMenu();
            state.restoreMouseMode = kMenuMouseMode;
            OPEN_MENU = kPauseMenu;
            GetSessionMessageView().SwitchChatInputOff();
            MENU_PAUSE = 1;
            return true;
        case kStreamResume:
            state.restoreMouseMode = 0;
            OPEN_MENU = -1;
            MENU_PAUSE = 0;
            return true;
        case kStreamLanding: {
            const int32_t slot = record.typeIndex;
            // The record holds no player number: the landing slot belongs to the carrier's owner,
            // so without a carrier the order cannot be placed.
            if (carrier == nullptr || carrier->owner >= kPlayerRecordCount || slot >= kLandingSlots) return false;
            // A type of -1 is accepted and stored as it is; any other must name an existing type.
            // Counts run from 0 to 9.
            if (x < -1 || (x >= 0 && SessionTypeAt(x) == nullptr) || y < 0 || y > kMaxLandingCount) return false;
            PLAYERS[carrier->owner].landingOrder[static_cast<size_t>(slot)] = LANDING_SLOT{x, y};
            return true;
        }
        default:
            return true;
    }
}

void FinishChat(SESSION_MESSAGE_STATE& state) {
    state.text.clear();
    state.text.shrink_to_fit();
    // With expected back at 0 the next chat record is taken as a head, not as a character of the
    // dropped message.
    state.expected = 0;
}

// Changes only p's record, so an alliance is one-sided until the other player's own message
// arrives. The flags are bit 0 alliance, bit 1 shared view and bit 2 joint victory: 5 means
// alliance and joint victory without shared view.
void SetDiplomacy(const QUEUED_COMMAND& command) {
    const int p = command.x, a = command.y;
    if (!IsPlayerRecord(p) || !IsPlayerRecord(a)) return;
    const uint8_t flags = static_cast<uint8_t>(command.type_index & 0xFF);
    const uint8_t alliance = flags & 1, shared = (flags >> 1) & 1;
    PLAYER_STATE& record = PLAYERS[p];
    record.jointVictory = (flags >> 2) & 1;
    // Acting only on a change keeps a repeated message from stopping attacks again.
    if (record.allied[static_cast<size_t>(a)] != alliance) {
        // A new alliance stops every attack under way, not only the two players' own.
        if (alliance) {
            if (OBJECT_POOL* pool = GetPool(kPoolMain)) {
                const int32_t end = std::clamp(pool->count, 0, pool->capacity);
                for (int32_t slot = 0; slot < end; ++slot) {
                    GAME_OBJECT& object = (*pool)[slot];
                    if (object.inUse && !object.hidden && object.command.code == kAttackCode) PopCommand(object);
                }
            }
        }
        record.allied[static_cast<size_t>(a)] = alliance;
    }
    if (record.sharedView[static_cast<size_t>(a)] != shared) {
        SessionMessageView& view = GetSessionMessageView();
        view.TakeMinimapBatch();
        // Every machine stores the flag, but the map is revealed or hidden only where the deciding
        // player is the local one.
        if (p == LOCAL_PLAYER) {
            if (shared)
                RevealMap(a);
            else
                UnrevealMap(a);
        }
        record.sharedView[static_cast<size_t>(a)] = shared;
        view.DropMinimapBatch();
    }
}

bool ExecuteChatCommand(String& text, int sender) {
    const std::string lower = Lower(text.view());
    text = String(std::string_view(lower));
    // The map and store commands act only for the local player. From another sender they do
    // nothing, yet still return false and are not shown as chat.
    const bool own = sender == LOCAL_PLAYER;
    if (lower == "open map") {
        if (own && !services.mapShownWhole()) services.openMap();
        return false;
    }
    if (lower == "close map") {
        if (own && services.mapShownWhole()) services.closeMap();
        return false;
    }
    if (lower == "disable store") {
        if (own) services.disableStores();
        return false;
    }
    if (lower == "enable store") {
        if (own) services.enableStores();
        return false;
    }
    // Six characters are the five of "kill " and at least one more, so the argument is not empty:
    // "kill bob" leaves "bob".
    if (lower.size() >= 6 && lower.compare(0, 5, "kill ") == 0) {
        const std::string_view rest = std::string_view(lower).substr(5);
        if (rest == "selected") {
            SELECTION* selection = services.selectionOf(sender);
            if (selection != nullptr && selection->items && selection->kind == kSelectionObjects) {
                // Only this machine holds the sender's selection and no stream carries one, so
                // a replay cannot repeat this. Killing may take objects out of it: a copy.
                const int32_t count = std::clamp(selection->count, 0, kSelectionCapacity);
                std::vector<GAME_OBJECT*> objects(selection->items.get(), selection->items.get() + count);
                for (GAME_OBJECT* object : objects)
                    if (object != nullptr && object->inUse) KillGameObject(*object);
            }
            return false;
        }
        // Names are compared in lower case among players still playing, and only the first match
        // is put out. An unknown name is swallowed silently.
        for (int p = 0; p < kPlayerCount; ++p) {
            if (PLAYERS[p].state != kPlayerPlaying || Lower(PLAYERS[p].name.view()) != rest) continue;
            PutPlayerOut(p, "Смерть команды"_cp.text, false);
            break;
        }
        return false;
    }
    return true;
}

GAME_OBJECT* MessageCarrier() {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return nullptr;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& object = (*pool)[slot];
        if (object.inUse && object.owner == LOCAL_PLAYER) return &object;
    }
    // With no object of its own the local player borrows the last one in use, whoever owns it.
    // This works for messages that name their player in x or y, but not for landing orders, which
    // go by the carrier's owner.
    for (int32_t slot = end - 1; slot >= 0; --slot)
        if ((*pool)[slot].inUse) return &(*pool)[slot];
    return nullptr;
}

// True means the order was recorded, not that it has taken effect; false means no object could
// carry it.
bool SendSessionMessage(uint8_t code, uint16_t type_index, int32_t x, int32_t y, int32_t mode, GAME_OBJECT* carrier) {
    if (carrier == nullptr) carrier = MessageCarrier();
    if (carrier == nullptr) return false;
    QUEUED_COMMAND command;
    command.code = code;
    command.type_index = type_index;
    command.x = x;
    command.y = y;
    command.target = nullptr;
    RecordOrder(*carrier, command, mode, kNoAbilityItem);
    return true;
}

void SendChatText() { SendChatText(CHAT_TEXT); }

void SendChatText(const String& text) {
    if (text.IsEmpty()) return;
    GAME_OBJECT* carrier = MessageCarrier();
    if (carrier == nullptr) return;
    // A count of 32768 would be read back as -32768 and the head refused, hence the cap.
    const int32_t n = std::min(text.Length(), kMaxChatCharacters);
    uint16_t mask = 0;
    if (LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount) {
        const PLAYER_STATE& local = PLAYERS[LOCAL_PLAYER];
        for (int i = 0; i < kPlayerCount; ++i)
            if (local.chatTo[static_cast<size_t>(i)]) mask = static_cast<uint16_t>(mask + PLAYER_BITS[static_cast<size_t>(i)]);
    }
    SendSessionMessage(kStreamChat, kNoTypeIndex, n, LOCAL_PLAYER, 0, carrier);
    // A text of n characters takes n + 1 records, all on the carrier chosen above.
    for (int32_t i = 0; i < n; ++i) {
        // The byte sign-extended, as a signed character widens.
        const auto c = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(text.c_str()[i])));
        SendSessionMessage(kStreamChat, c, -1, mask, 0, carrier);
    }
}

void SendDiplomacyOrder(int other, bool alliance, bool shared_view, bool joint_victory) {
    const auto flags = static_cast<uint16_t>((alliance ? 1 : 0) | (shared_view ? 2 : 0) | (joint_victory ? 4 : 0));
    SendSessionMessage(kStreamDiplomacy, flags, LOCAL_PLAYER, other);
}

void SendGameSpeed(int32_t speed) { SendSessionMessage(kStreamSpeed, kNoTypeIndex, speed, -1); }

void SendLandingOrder() {
    if (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= kPlayerRecordCount) return;
    const PLAYER_STATE& local = PLAYERS[LOCAL_PLAYER];
    // The main object is passed explicitly because the executor files the slots under the
    // carrier's owner; without a live one nothing is sent.
    GAME_OBJECT* carrier = local.mainObject;
    if (carrier == nullptr || !carrier->inUse) return;
    for (int k = 0; k < kLandingRecords; ++k) {
        const LANDING_SLOT& slot = local.landingOrder[static_cast<size_t>(k)];
        SendSessionMessage(kStreamLanding, static_cast<uint16_t>(k), slot.type, slot.count, 2, carrier);
    }
}
