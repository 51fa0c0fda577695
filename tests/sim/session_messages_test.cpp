/*
 * Drives chat, diplomacy, speed, pause, team and landing messages through the turn stream and
 * checks what they leave behind. A test either calls a Send function, which appends records to a
 * player's packet, or puts hand-made records there; Stream().RunTurnOrders() then executes them.
 * Results are read from PLAYERS, from globals such as GAME_SPEED and MOUSE_MODE, and from view_,
 * which collects the lines shown. The command tests skip the stream and call ExecuteChatCommand,
 * whose answer says whether the text is still to be shown as chat. Since view_ and the globals
 * keep their values, looping tests reset them for each case.
 */
#include "sim/session_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "sim/selection.h"
#include "stream_fixture.h"

namespace {

using kl::test::StreamTest;

constexpr uint8_t kAttack = 4, kStand = 3;

class SessionMessages : public StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        // The name is Cyrillic in code page 1251, so that finding player 0 by name needs more than
        // ASCII case folding.
        PLAYERS[0].name = String("Север"_cp.text);
        PLAYERS[1].name = String("South");
    }
    // The local player sends the text to the players whose chat flags are set.
    void Chat(const std::string& text, std::initializer_list<int> to = {}) {
        // With an empty list no flag is set and the text travels with a recipients mask of 0.
        for (int p : to) PLAYERS[LOCAL_PLAYER].chatTo[static_cast<size_t>(p)] = 1;
        SendChatText(String(std::string_view(text)));
        // The flags live in the player's record, so they are cleared or the next Chat() would
        // inherit these recipients.
        PLAYERS[LOCAL_PLAYER].chatTo.fill(0);
    }
    // The chat records of another player's packet, as its machine sent them.
    void ChatFrom(int sender, const std::string& text, uint16_t mask) {
        // The head record has the text length in x and the sender in y. Unit 5 carries it because
        // it belongs to player 1, the only sender used here.
        Put(sender, Record(5, kStreamChat, static_cast<int32_t>(text.size()), sender));
        // One record follows per byte, with -1 in x, the mask in y and the byte in typeIndex. The
        // cast through int8_t sign-extends it, as the sending side does.
        for (char c : text)
            Put(sender, Record(5, kStreamChat, -1, mask, kNoStreamIndex, static_cast<uint16_t>(static_cast<int8_t>(c))));
    }
};

TEST_F(SessionMessages, OwnChatIsShownWhateverTheMask) {
    Chat("hello");
    Stream().RunTurnOrders();
    ASSERT_EQ(view_.chat.size(), 1u);
    // A shown line is the sender's number, a space and the text.
    EXPECT_EQ(view_.chat[0], "0 hello");
    EXPECT_EQ(view_.history, std::vector<std::string>{"0 hello"});
}

TEST_F(SessionMessages, OtherPlayersChatNeedsTheLocalBit) {
    struct Case {
        uint16_t mask;
        bool shown;
    };
    // The local player is 0 and has the bit of value 1: mask 2 misses it, while 3 = 2 + 1 holds
    // it.
    const Case cases[] = {{0, false}, {2, false}, {1, true}, {3, true}, {0x3FF, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        view_.chat.clear();
        ChatFrom(1, "hi", c.mask);
        Stream().RunTurnOrders();
        EXPECT_EQ(view_.chat.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(view_.chat[0], "1 hi");
        }
    }
}

TEST_F(SessionMessages, RecipientsMaskComesFromTheChatFlags) {
    Chat("x", {1, 3});
    // One character makes two records, the head and the character itself.
    ASSERT_EQ(Packet(0).count, 2u);
    EXPECT_EQ(Packet(0).records[0].x, 1);
    EXPECT_EQ(Packet(0).records[0].y, 0);
    EXPECT_EQ(Packet(0).records[1].y, PLAYER_BITS[1] + PLAYER_BITS[3]);
    EXPECT_EQ(Packet(0).records[1].typeIndex, 'x');
    // A byte above 127 travels sign-extended.
    Chat("\xC0");
    // The turn was not run in between, so the second message lies behind the first: records 0 and
    // 1 are "x", 2 is the new head and 3 its character. 0xC0 is -64 as int8_t, which is 0xFFC0 in
    // 16 bits.
    EXPECT_EQ(Packet(0).records[3].typeIndex, 0xFFC0);
}

TEST_F(SessionMessages, CommandsAreNotInterpretedInNetworkGames) {
    int opened = 0;
    GetSessionMessageServices().openMap = [&] { ++opened; };
    struct Case {
        int32_t game_mode;
        bool shown;
    };
    // In modes 0 and 1 the text is carried out and swallowed; in modes 2 and 3 the same text is
    // plain chat and opens nothing.
    for (const Case& c : {Case{1, false}, Case{0, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.game_mode);
        view_.chat.clear();
        opened = 0;
        GAME_MODE = c.game_mode;
        Stream().BeginSession(1, false, 0);
        Chat("Open Map");
        // A network game fills slot 17; the turn runs the copy in the player's slot.
        if (c.game_mode >= 2) Stream().CopyTurnPacket(kStreamFillingSlot, LOCAL_PLAYER);
        Stream().RunTurnOrders();
        EXPECT_EQ(view_.chat.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(opened, c.shown ? 0 : 1);
        if (c.shown) {
            EXPECT_EQ(view_.chat[0], "0 Open Map");
        }
    }
}

TEST_F(SessionMessages, ChatCommandsTable) {
    bool whole = false;
    std::vector<std::string> calls;
    SESSION_MESSAGE_SERVICES& s = GetSessionMessageServices();
    // The hook reads the local variable by reference, so each row sets the map state just by
    // assigning it before the call.
    s.mapShownWhole = [&] { return whole; };
    s.openMap = [&] { calls.push_back("open"); };
    s.closeMap = [&] { calls.push_back("close"); };
    s.disableStores = [&] { calls.push_back("disable"); };
    s.enableStores = [&] { calls.push_back("enable"); };
    struct Case {
        const char* text;
        int sender;
        bool whole;
        bool shown;
        const char* call;  // "" none
    };
    // Map and store commands call a service for sender 0 only, and a map command only when it
    // would change the map. From another sender, or with nothing to change, they are still
    // swallowed. The whole text must match, so "open map now" is chat. "kill " without a name is
    // chat too, but "kill nobody" is a command that finds no one.
    const Case cases[] = {
        {"open map", 0, false, false, "open"},   {"open map", 0, true, false, ""},
        {"open map", 1, false, false, ""},       {"CLOSE MAP", 0, true, false, "close"},
        {"close map", 0, false, false, ""},      {"Disable Store", 0, false, false, "disable"},
        {"disable store", 2, false, false, ""},  {"enable store", 0, false, false, "enable"},
        {"open map now", 0, false, true, ""},    {"kill ", 0, false, true, ""},
        {"kill nobody", 0, false, false, ""},    {"hello", 3, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        calls.clear();
        whole = c.whole;
        // ExecuteChatCommand lowers the text in place, so it needs a String of its own and not the
        // table's literal.
        String text(c.text);
        EXPECT_EQ(ExecuteChatCommand(text, c.sender), c.shown);
        EXPECT_EQ(calls, c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

TEST_F(SessionMessages, KillByNameInAnyCase) {
    Unit(1).command.code = kAttack;
    Unit(1).queue[0] = Command(kAttack);
    Unit(1).queueCount = 1;
    for (const char* typed : {"kill СЕВЕР", "KILL север", "Kill СеВеР"}) {
        SCOPED_TRACE(typed);
        // Each pass puts player 0 out, and a player who is out is not matched again, so the state
        // is set back first.
        PLAYERS[0].state = kPlayerPlaying;
        view_.status.clear();
        String text(kl::Utf8ToCp1251(typed).c_str());
        // The sender is player 1 and the victim player 0: the kill command is not tied to the
        // sender's own team.
        EXPECT_FALSE(ExecuteChatCommand(text, 1));
        EXPECT_EQ(PLAYERS[0].state, kPlayerOut);
        ASSERT_EQ(view_.status.size(), 1u);
        // The line has the name as the record spells it, not as it was typed.
        EXPECT_EQ(view_.status[0], std::string("Смерть команды"_cp.text) + " " + "Север"_cp.text);
    }
    // A player out already is not named again.
    view_.status.clear();
    String again(kl::Utf8ToCp1251("kill север").c_str());
    // The text still counts as a command and is swallowed, though it has no effect.
    EXPECT_FALSE(ExecuteChatCommand(again, 1));
    EXPECT_TRUE(view_.status.empty());
}

TEST_F(SessionMessages, KillSelectedKillsTheSendersSelectionAsThisMachineHoldsIt) {
    SELECTION selection;
    AddToSelection(selection, Unit(6));
    int asked = -1;
    // The lambda holds references to locals of this test, so nothing may call the hook after the
    // test returns.
    GetSessionMessageServices().selectionOf = [&](int player) {
        asked = player;
        return &selection;
    };
    String text("Kill Selected");
    EXPECT_FALSE(ExecuteChatCommand(text, 1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(text.view(), "kill selected");  // lowered in place
    // The sum is 0 only for a unit that is in use and not dying. A running death gives its ticks,
    // and a slot already freed gives at least 1, so both count as killed.
    EXPECT_NE(Unit(6).dyingTicks + (Unit(6).inUse ? 0 : 1), 0);
    ClearSelection(selection);
}

TEST_F(SessionMessages, LowerCaseTable) {
    struct Case {
        const char* upper;
        const char* lower;
    };
    // One fixed distance cannot lower all of these. In code page 1251 А to Я lie 0x20 below their
    // small letters, Ё (0xA8) lies 0x10 below, І (0xB2) 1 below and Ѓ (0x81) 2 below. The last row
    // must come back unchanged.
    const Case cases[] = {{"ABCZ", "abcz"}, {"АБВЯ", "абвя"}, {"Ё", "ё"}, {"ЄІЇЎ", "єіїў"},
                          {"ЂЃЉЊЌЋЏ", "ђѓљњќћџ"}, {"ЈҐЅ", "јґѕ"}, {"az09 ёя!", "az09 ёя!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        const std::string upper = kl::Utf8ToCp1251(c.upper), lower = kl::Utf8ToCp1251(c.lower);
        // Equal lengths are asserted first because the loop indexes both strings with one counter.
        ASSERT_EQ(upper.size(), lower.size());
        for (size_t i = 0; i < upper.size(); ++i)
            EXPECT_EQ(LowerCp1251(static_cast<uint8_t>(upper[i])), static_cast<uint8_t>(lower[i])) << i;
    }
}

TEST_F(SessionMessages, ChatAtTheBoundTravelsWholeAndPastItIsCut) {
    for (int32_t length : {kMaxChatCharacters, kMaxChatCharacters + 1}) {
        SCOPED_TRACE(length);
        view_.chat.clear();
        Chat(std::string(static_cast<size_t>(length), 'a'));
        // The head and kMaxChatCharacters characters, for both lengths: the extra character gets
        // no record. The exact count in the second pass also shows that running the turn emptied
        // the packet.
        ASSERT_EQ(Packet(0).count, static_cast<uint32_t>(kMaxChatCharacters) + 1);
        EXPECT_EQ(static_cast<int16_t>(Packet(0).records[0].x), kMaxChatCharacters);
        Stream().RunTurnOrders();
        ASSERT_EQ(view_.chat.size(), 1u);
        // The 2 is the sender's number and the space in front of the text.
        EXPECT_EQ(view_.chat[0].size(), 2u + static_cast<size_t>(kMaxChatCharacters));
    }
}

TEST_F(SessionMessages, DiplomacyAllianceStopsEveryAttackInThePool) {
    for (int slot : {1, 5, 7}) {  // player 0's, and player 1's who is not involved
        Unit(slot).queue[0] = Command(kAttack);
        Unit(slot).queueCount = 1;
        Unit(slot).command.code = kAttack;
    }
    // Unit 7 goes to player 3, so the pool holds attackers from the sender's side and from two
    // players the alliance does not name.
    Unit(7).owner = 3;
    Unit(8).hidden = 1;
    Unit(8).queue[0] = Command(kAttack);
    Unit(8).queueCount = 1;
    Unit(8).command.code = kAttack;
    SendDiplomacyOrder(2, true, false, true);
    ASSERT_EQ(Packet(0).count, 1u);
    // The three flags travel packed in one number: 5 = 4 + 1, two of them set and the middle one
    // clear.
    EXPECT_EQ(Packet(0).records[0].typeIndex, 5);
    Stream().RunTurnOrders();
    EXPECT_EQ(PLAYERS[0].allied[2], 1);
    EXPECT_EQ(PLAYERS[0].jointVictory, 1);
    for (int slot : {1, 5, 7}) EXPECT_NE(Top(slot).code, kAttack) << slot;
    EXPECT_EQ(Top(8).code, kAttack);  // hidden objects keep theirs
    // Breaking it stops nothing.
    Unit(1).queue[0] = Command(kAttack);
    Unit(1).queueCount = 1;
    Unit(1).command.code = kAttack;
    SendDiplomacyOrder(2, false, false, false);
    Stream().RunTurnOrders();
    EXPECT_EQ(PLAYERS[0].allied[2], 0);
    // The attack was ordered anew after the first turn, and an order with all flags clear leaves
    // it running.
    EXPECT_EQ(Top(1).code, kAttack);
}

TEST_F(SessionMessages, ParametersAreChecked) {
    struct Case {
        const char* name;
        STREAM_ORDER record;
        bool ok;
    };
    // The rows sit on both sides of each limit: players up to 8, speeds 0 to 4, landing slots up
    // to 5 and counts up to 9. Landing type -1 with count 0 is valid and means no type. A chat
    // head needs a length above 0, and 0x8000 is one more than int16_t holds.
    const Case cases[] = {
        {"diplomacy", Record(1, kStreamDiplomacy, 0, 8, kNoStreamIndex, 1), true},
        {"diplomacy player 9", Record(1, kStreamDiplomacy, 9, 1, kNoStreamIndex, 1), false},
        {"diplomacy other -1", Record(1, kStreamDiplomacy, 0, -1, kNoStreamIndex, 1), false},
        {"team left 8", Record(1, kStreamTeamLeft, 8), true},
        {"team left 9", Record(1, kStreamTeamLeft, 9), false},
        {"speed 4", Record(1, kStreamSpeed, 4), true},
        {"speed 5", Record(1, kStreamSpeed, 5), false},
        {"speed -1", Record(1, kStreamSpeed, -1), false},
        {"landing", Record(1, kStreamLanding, 1, 9, kNoStreamIndex, 5), true},
        {"landing none", Record(1, kStreamLanding, -1, 0, kNoStreamIndex, 0), true},
        {"landing slot 6", Record(1, kStreamLanding, 1, 1, kNoStreamIndex, 6), false},
        {"landing type 2", Record(1, kStreamLanding, 2, 1, kNoStreamIndex, 0), false},
        {"landing type -2", Record(1, kStreamLanding, -2, 1, kNoStreamIndex, 0), false},
        {"landing count 10", Record(1, kStreamLanding, 1, 10, kNoStreamIndex, 0), false},
        {"landing no carrier", Record(70, kStreamLanding, 1, 1, kNoStreamIndex, 0), false},
        {"chat head of none", Record(1, kStreamChat, 0, 0), false},
        {"chat head too long", Record(1, kStreamChat, 0x8000, 0), false},
        {"chat head sender 9", Record(1, kStreamChat, 1, 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SESSION_MESSAGE_STATE state;
        // An index past the pool gets no carrier, which is how the row with object 70 reaches the
        // null case.
        GAME_OBJECT* carrier = c.record.objectIndex <= kUnits ? &Unit(c.record.objectIndex) : nullptr;
        EXPECT_EQ(ExecuteSessionMessage(c.record, carrier, state), c.ok);
        if (!c.ok) {
            // A refused chat head must not leave the state waiting for characters, or the records
            // after it would be taken as text.
            EXPECT_EQ(state.expected, 0);
        }
    }
    // Slot 5 still holds the accepted row's values, so the refused rows after it wrote nothing
    // there.
    EXPECT_EQ(PLAYERS[0].landingOrder[5].type, 1);
    EXPECT_EQ(PLAYERS[0].landingOrder[5].count, 9);
}

TEST_F(SessionMessages, SpeedShowsTheNewSpeedAsALocalChatLine) {
    GAME_SPEED = 0;
    SendGameSpeed(2);
    Stream().RunTurnOrders();
    EXPECT_EQ(GAME_SPEED, 2);
    EXPECT_EQ(CountActiveSlots(GAME_SPEED_PATTERN), 9);
    ASSERT_EQ(view_.chat.size(), 1u);
    // Speeds count from 0 but are shown from 1, so speed 2 reads [3].
    EXPECT_EQ(view_.chat[0], std::string("0 ") + "Изменение скорости [3]"_cp.text);
}

TEST_F(SessionMessages, PauseLeavesTheMenuMouseModeAfterTheTurn) {
    MOUSE_MODE = 2;
    OPEN_MENU = 103;
    SendSessionMessage(kStreamPause, kNoStreamIndex, -1, -1);
    Stream().RunTurnOrders();
    // A turn with the pause record turns the menu mode 2 into mode 4 and replaces menu 103 with
    // menu 5.
    EXPECT_EQ(MOUSE_MODE, 4);
    EXPECT_EQ(OPEN_MENU, 5);
    EXPECT_EQ(MENU_PAUSE, 1);
    EXPECT_EQ(view_.menus_closed, 1);
    EXPECT_EQ(view_.chat_off, 1);
    SendSessionMessage(kStreamResume, kNoStreamIndex, -1, -1);
    Stream().RunTurnOrders();
    EXPECT_EQ(MOUSE_MODE, 0);
    // Resuming leaves no menu open, which -1 stands for.
    EXPECT_EQ(OPEN_MENU, -1);
    EXPECT_EQ(MENU_PAUSE, 0);
}

TEST_F(SessionMessages, TeamLeftPutsThePlayerOut) {
    // The record lies in player 0's packet but names player 1 in x, so the one who leaves need not
    // be the one whose packet tells it.
    Put(0, Record(1, kStreamTeamLeft, 1));
    Stream().RunTurnOrders();
    EXPECT_EQ(PLAYERS[1].state, kPlayerOut);
    ASSERT_EQ(view_.status.size(), 1u);
    // Here the name comes before the phrase; the kill line has them the other way round.
    EXPECT_EQ(view_.status[0], std::string("South ") + "Отсоединение команды"_cp.text);
}

TEST_F(SessionMessages, CarrierIsTheLocalPlayersFirstObjectElseThePoolsLast) {
    LOCAL_PLAYER = 1;
    // A record travels under an object's index, so even chat needs an object. Player 1's first is
    // unit 5, and player 4 owns none, so the pool's last object steps in.
    EXPECT_EQ(MessageCarrier(), &Unit(5));
    LOCAL_PLAYER = 4;
    EXPECT_EQ(MessageCarrier(), &Unit(kUnits));
    Chat("a");  // travels in the last object's owner's packet
    EXPECT_EQ(Packet(1).count, 2u);
    LOCAL_PLAYER = 0;
}

TEST_F(SessionMessages, LandingOrderTravelsWithTheMainObject) {
    PLAYERS[0].mainObject = &Unit(3);
    PLAYERS[0].landingOrder[0] = LANDING_SLOT{0, 2};
    PLAYERS[0].landingOrder[2] = LANDING_SLOT{1, 4};
    SendLandingOrder();
    // All six slots are sent, the empty ones too, so the receiver's whole order is replaced.
    ASSERT_EQ(Packet(0).count, 6u);
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(Packet(0).records[k].objectIndex, 3);
        EXPECT_EQ(Packet(0).records[k].mode, 2);
        EXPECT_EQ(Packet(0).records[k].typeIndex, k);
    }
    // The order is wiped and slot 0 spoiled before the turn runs, so the values checked below can
    // only come from the packet.
    PLAYERS[0].landingOrder = {};
    PLAYERS[0].landingOrder[0] = LANDING_SLOT{-1, 0};
    Stream().RunTurnOrders();
    EXPECT_EQ(PLAYERS[0].landingOrder[2].type, 1);
    EXPECT_EQ(PLAYERS[0].landingOrder[2].count, 4);
    EXPECT_EQ(PLAYERS[0].landingOrder[0].type, 0);
    EXPECT_EQ(PLAYERS[0].landingOrder[0].count, 2);
}

}  // namespace
