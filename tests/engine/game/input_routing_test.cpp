/*
 * Sends mouse, key, character, wheel and activation input through the driver and checks which
 * component the game hands it to. Mouse input goes to the component under the pointer, to the one
 * that captured it at the press, or to the top modal component; keys start at the focus and may
 * climb to its parents. The probes log each call with its arguments, and the tests compare these
 * logs with the game's own state of capture, focus, held keys and repeat. Tests often clear a log
 * after the preparing click, so that only later events count.
 */
#include <gtest/gtest.h>

#include "tests/engine/game/game_fixture.h"

namespace {

constexpr int kUp = 200;
constexpr int kA = 30;

// The button lies at 100,100, so 110,112 reaches it as 10,12. While it has the capture it receives
// moves beyond its own 80 x 30 area, here 200,200. Released out there it gets the LeftUp, but
// nobody gets a Click; back inside at 150,120 the release clicks at 50,20. Leaving in between
// costs nothing, since only the place of the release decides.
TEST_F(GameTest, MovingOffBeforeTheReleaseGivesNoClickAndMovingBackDoes) {
    driver.MoveTo(110, 112);
    driver.Press();
    EXPECT_EQ(button->Last(), "LeftDown 10,12 f0");
    EXPECT_EQ(game.GetCapture(), button);
    driver.MoveTo(300, 300);
    EXPECT_EQ(button->Last(), "Move 200,200 f1");  // captured: client coordinates
    driver.Release();
    EXPECT_EQ(button->Count("LeftUp"), 1);
    EXPECT_EQ(button->Count("Click"), 0);
    EXPECT_EQ(scene->Count("Click"), 0);
    EXPECT_EQ(scene->Count("LeftUp"), 0);
    EXPECT_EQ(game.GetCapture(), nullptr);

    driver.MoveTo(120, 110);
    driver.Press();
    driver.MoveTo(400, 10);
    driver.MoveTo(150, 120);
    driver.Release();
    EXPECT_EQ(button->Count("LeftUp"), 2);
    EXPECT_EQ(button->Count("Click 50,20 f0"), 1);
    EXPECT_EQ(button->Count("Click"), 1);
}

TEST_F(GameTest, APressTakesTheFocusAndAPressOutsideEveryComponentOnlyKillsIt) {
    driver.Click(110, 110);
    EXPECT_EQ(game.GetFocus(), button);
    EXPECT_EQ(scene->Last(), "KillFocus");
    button->Clear();
    scene->SetVisible(false);  // nothing under the mouse any more
    driver.Click(500, 500);
    EXPECT_EQ(button->Last(), "KillFocus");
    // The button is told that it lost the focus, yet the game still names it, because there was no
    // component to take over.
    EXPECT_EQ(game.GetFocus(), button);
}

TEST_F(GameTest, AltTabMinimisesWithoutAKeyEventAndTabAloneReachesTheFocus) {
    driver.Click(110, 110);
    button->Clear();
    driver.KeyDown(GGame::kKeyAlt);
    driver.KeyDown(GGame::kKeyTab);
    EXPECT_EQ(game.GetTestPlatform()->GetMinimiseCount(), 1);
    driver.KeyUp(GGame::kKeyTab);
    driver.KeyUp(GGame::kKeyAlt);
    EXPECT_EQ(button->Count("KeyDown"), 0);
    EXPECT_EQ(button->Count("KeyUp"), 0);
    // If Alt were still recorded as down, the Tab pressed alone below would minimise the window a
    // second time.
    EXPECT_FALSE(game.IsKeyDown(GGame::kKeyAlt));

    driver.Key(GGame::kKeyTab);
    EXPECT_EQ(button->Count("KeyDown"), 1);
    EXPECT_EQ(button->Count("KeyUp"), 1);
    EXPECT_EQ(game.GetTestPlatform()->GetMinimiseCount(), 1);
}

TEST_F(GameTest, AHeldKeyRepeatsAfter350MsThenEvery75Ms) {
    driver.Click(110, 110);
    button->Clear();
    const uint32_t t0 = game.GetClock().GetTime();
    driver.KeyDown(kUp);
    EXPECT_EQ(button->Count("KeyDown"), 1);
    // A repeat needs more than the delay to pass, and each delay runs from the previous repeat:
    // nothing at 350 but one at 351, then 351 + 75 = 426 is still too early and 427 fires, then
    // 502 and 503 likewise. The number after r rises with each repeat, starting from 0 for the
    // press itself.
    const struct {
        uint32_t at;
        int events;
    } steps[] = {{0, 1}, {350, 1}, {351, 2}, {426, 2}, {427, 3}, {502, 3}, {503, 4}};
    for (const auto& step : steps) {
        driver.TickAt(t0 + step.at);
        EXPECT_EQ(button->Count("KeyDown"), step.events) << "at " << step.at;
    }
    EXPECT_EQ(button->Count("KeyDown 200 r0"), 1);
    EXPECT_EQ(button->Count("KeyDown 200 r1"), 1);
    EXPECT_EQ(button->Count("KeyDown 200 r2"), 1);
    EXPECT_EQ(button->Count("KeyDown 200 r3"), 1);
    driver.KeyUp(kUp);
    EXPECT_EQ(button->Count("KeyUp"), 1);
    driver.TickAt(t0 + 1000);
    EXPECT_EQ(button->Count("KeyDown"), 4);
    EXPECT_EQ(game.GetRepeatKey(), -1);
}

// The tick at 425 is past the 350 ms and repeats the key, but the count of held keys must stay 1.
// Otherwise one release would not bring it to 0, the button would remain the key receiver, and it
// would get the KeyUp meant for the component focused later.
TEST_F(GameTest, RepeatsAreNotCountedSoTheKeyUpReceiverIsReleased) {
    auto* other = new Probe;
    other->Create(scene, STYLE_VISIBLE, 300, 100, 50, 50, 2);
    driver.Click(110, 110);
    const uint32_t t0 = game.GetClock().GetTime();
    driver.KeyDown(kUp);
    driver.TickAt(t0 + 350);
    driver.TickAt(t0 + 425);
    EXPECT_EQ(game.GetKeysDown(), 1);
    driver.KeyUp(kUp);
    EXPECT_EQ(game.GetKeysDown(), 0);
    EXPECT_EQ(game.GetKeyReceiver(), nullptr);

    driver.Click(310, 110);
    button->Clear();
    driver.Key(kA);
    EXPECT_EQ(button->Count("KeyUp"), 0);
    EXPECT_EQ(other->Count("KeyUp"), 1);
}

TEST_F(GameTest, KeyNumbersOutsideTheTableAreDropped) {
    driver.Click(110, 110);
    button->Clear();
    for (int key : {-1, -1000, 241, 255, 100000}) {
        driver.KeyDown(key);
        driver.KeyUp(key);
        // The query must accept such numbers too and answer false.
        EXPECT_FALSE(game.IsKeyDown(key));
    }
    EXPECT_TRUE(button->log.empty());
    EXPECT_EQ(game.GetKeysDown(), 0);
}

TEST_F(GameTest, TheKeyClimbsFromTheFocusThroughItsParentsAndStopsAtADialog) {
    auto* panel = new Probe;
    panel->Create(scene, STYLE_VISIBLE, 400, 400, 200, 200, 2);
    auto* field = new Probe;
    field->Create(panel, STYLE_VISIBLE, 10, 10, 50, 20, 3);
    driver.Click(415, 415);
    EXPECT_EQ(game.GetFocus(), field);
    field->Clear();
    scene->Clear();
    driver.KeyDown(kA);
    EXPECT_EQ(field->log, (std::vector<std::string>{"KeyDownFirst 30 r0 f0",
                                                    "KeyDownSecond 30 r0 f0", "KeyDown 30 r0 f0"}));
    EXPECT_EQ(panel->Count("KeyDownFirst"), 1);
    EXPECT_EQ(panel->Count("KeyDownSecond"), 1);
    EXPECT_EQ(scene->Count("KeyDownSecond"), 1);
    // Nobody took the key on the way up, so the focus is the receiver and will get the KeyUp.
    EXPECT_EQ(game.GetKeyReceiver(), field);
    driver.KeyUp(kA);
    EXPECT_EQ(field->Count("KeyUp"), 1);
    EXPECT_EQ(game.GetKeyReceiver(), nullptr);
}

class KeyTaker : public Probe {
public:
    bool HandleKeyDownSecond(int key, int repeat, int flags) override {
        Probe::HandleKeyDownSecond(key, repeat, flags);
        // False means the key is taken: the climb ends here and this component becomes the key
        // receiver.
        return false;
    }
};

TEST_F(GameTest, AComponentThatTakesTheKeyReceivesItsKeyUp) {
    auto* panel = new KeyTaker;
    panel->Create(scene, STYLE_VISIBLE, 400, 400, 200, 200, 2);
    auto* field = new Probe;
    field->Create(panel, STYLE_VISIBLE, 10, 10, 50, 20, 3);
    driver.Click(415, 415);
    scene->Clear();
    driver.KeyDown(kA);
    EXPECT_EQ(field->Count("KeyDown"), 0);
    // The scene does not even see the first hook, so both hooks are called on one component before
    // its parent's turn comes.
    EXPECT_EQ(scene->Count("KeyDownFirst"), 0);
    EXPECT_EQ(game.GetKeyReceiver(), panel);
    driver.KeyUp(kA);
    EXPECT_EQ(panel->Count("KeyUp"), 1);
    EXPECT_EQ(field->Count("KeyUp"), 0);
}

TEST_F(GameTest, CharactersBelow32NeverReachTheComponents) {
    driver.Click(110, 110);
    button->Clear();
    driver.Type("\x08\x0d\x1b");
    EXPECT_EQ(button->Count("Char"), 0);
    // The byte C0 must arrive as 192, although a plain char may be signed and hold -64.
    driver.Type("a\xC0");
    EXPECT_EQ(button->Count("Char 97 r0"), 1);
    EXPECT_EQ(button->Count("Char 192 r0"), 1);
    // Type can only send bytes, so values outside 0 to 255 go straight to the game.
    game.OnChar(300, 0, 0);
    game.OnChar(-5, 0, 0);
    EXPECT_EQ(button->Count("Char"), 2);
}

// Once a character follows the key press, the repeat sends that character and no more key events:
// r0 from the typing, r1 at 351, r2 at 427, three in all. The KeyDown count therefore stays 1.
TEST_F(GameTest, AHeldCharacterKeyRepeatsAsACharacterNotAsAKey) {
    driver.Click(110, 110);
    button->Clear();
    const uint32_t t0 = game.GetClock().GetTime();
    driver.KeyDown(kA);
    driver.Type("a");
    driver.TickAt(t0 + 351);
    driver.Type("a");  // the system's own repetition while the game repeats: dropped
    driver.TickAt(t0 + 427);
    EXPECT_EQ(button->Count("KeyDown"), 1);
    EXPECT_EQ(button->Count("Char 97 r0"), 1);
    EXPECT_EQ(button->Count("Char 97 r1"), 1);
    EXPECT_EQ(button->Count("Char 97 r2"), 1);
    driver.KeyUp(kA);
    driver.TickAt(t0 + 1000);
    EXPECT_EQ(button->Count("Char"), 3);
    // Without a key down (a character from nowhere) nothing repeats.
    driver.Type("b");
    driver.TickAt(t0 + 2000);
    EXPECT_EQ(button->Count("Char 98"), 1);
}

TEST_F(GameTest, TheWheelGoesToTheFocusOnly) {
    driver.Click(110, 110);
    driver.MoveTo(600, 600);
    driver.Wheel(120);
    EXPECT_EQ(button->Count("Wheel 120"), 1);
    EXPECT_EQ(scene->Count("Wheel"), 0);
}

TEST_F(GameTest, RawMotionIsClampedToThePicture) {
    game.SetMousePosition(1023, 10);
    driver.MoveBy(5, 0);
    EXPECT_EQ(game.GetMouseX(), 1023);
    driver.MoveBy(-5000, -50);
    EXPECT_EQ(game.GetMouseX(), 0);
    EXPECT_EQ(game.GetMouseY(), 0);
    // The fraction is kept between moves: from 0, 3 * 0.5 = 1.5 shows as 1, and another 0.5 makes
    // 2. Rounded after each move, the position would stay at 1 and slow motion would be lost.
    game.SetMouseSpeed(0.5f);
    driver.MoveBy(3, 3);
    EXPECT_EQ(game.GetMouseX(), 1);
    driver.MoveBy(1, 1);
    EXPECT_EQ(game.GetMouseX(), 2);
}

TEST_F(GameTest, EnteringAndLeavingAComponentCallsEachHookOnce) {
    driver.MoveTo(600, 600);
    button->Clear();
    driver.MoveTo(120, 110);
    driver.MoveTo(125, 112);
    EXPECT_EQ(button->Count("Enter"), 1);
    EXPECT_EQ(button->Count("EnterContent"), 1);
    EXPECT_EQ(button->Count("Move"), 2);
    driver.MoveTo(600, 600);
    EXPECT_EQ(button->Count("Leave"), 1);
    EXPECT_EQ(button->Count("LeaveContent"), 1);
    EXPECT_EQ(game.GetHover(), scene);
}

TEST_F(GameTest, AModalComponentCatchesEveryClick) {
    auto* dialog = new Probe;
    dialog->Create(nullptr, STYLE_VISIBLE, 300, 300, 200, 100, 50);
    auto* inner = new Probe;
    inner->Create(dialog, STYLE_VISIBLE, 10, 10, 50, 20, 51);
    dialog->DoModal();
    EXPECT_EQ(dialog->GetParent(), scene);

    driver.Click(110, 110);  // on the scene's button
    EXPECT_EQ(button->Count("LeftDown"), 0);
    EXPECT_EQ(button->Count("Click"), 0);
    // A click outside the dialog still goes to it, as a frame event with coordinates relative to
    // its corner: 110 - 300 = -190.
    EXPECT_EQ(dialog->Count("LeftDownFrame -190,-190"), 1);
    EXPECT_EQ(dialog->Count("ClickFrame"), 1);
    driver.Click(5, 700);
    EXPECT_EQ(scene->Count("LeftDown"), 0);
    EXPECT_EQ(dialog->Count("ClickFrame"), 2);

    driver.Click(315, 312);
    // A Move without a held button follows the click. The inner component starts at 310,310, so
    // 315,312 arrives as 5,2.
    EXPECT_EQ(inner->Last(), "Move 5,2 f0");
    EXPECT_EQ(inner->Count("Click 5,2"), 1);
    driver.Click(400, 350);
    EXPECT_EQ(dialog->Count("Click 100,50"), 1);

    dialog->EndModal();
    driver.Click(110, 110);
    EXPECT_EQ(button->Count("Click"), 1);
    delete dialog;
}

TEST_F(GameTest, DeactivationForgetsTheInputAndActivationRepaints) {
    driver.Click(110, 110);
    driver.KeyDown(kUp);
    driver.Press();
    button->Clear();
    const int presents = game.GetTestDevice()->GetPresentCount();
    driver.Activate(false);
    EXPECT_EQ(button->Last(), "KillFocus");
    EXPECT_FALSE(game.IsKeyDown(kUp));
    EXPECT_EQ(game.GetButtons(), 0);
    EXPECT_EQ(game.GetFocus(), nullptr);
    EXPECT_EQ(game.GetCapture(), nullptr);
    EXPECT_EQ(game.GetRepeatKey(), -1);
    EXPECT_EQ(game.GetRepaintCount(), 0);
    EXPECT_EQ(game.GetTestPlatform()->GetMinimiseCount(), 1);
    EXPECT_TRUE(game.GetTestDevice()->IsCursorVisible());
    driver.KeyUp(kUp);  // the forgotten key sends nothing
    EXPECT_EQ(button->Count("KeyUp"), 0);

    const int frames = scene->frames;
    driver.Tick();
    driver.Tick();
    EXPECT_EQ(scene->frames, frames + 2);  // the scene still runs
    // While inactive the scene's frames go on, but nothing is presented; the window is already
    // minimised and is not minimised again.
    EXPECT_EQ(game.GetTestDevice()->GetPresentCount(), presents);
    EXPECT_EQ(game.GetTestPlatform()->GetMinimiseCount(), 1);

    driver.Activate(true);
    EXPECT_FALSE(game.GetTestDevice()->IsCursorVisible());
    EXPECT_TRUE(scene->IsQueued());
    driver.Tick();
    EXPECT_EQ(game.GetTestDevice()->GetPresentCount(), presents + 1);
}

TEST_F(GameTest, AnInactiveWindowThatIsNotIconicIsMinimisedByTheTick) {
    // Only the platform's state changes and no activation event is sent, so the tick itself has to
    // notice it.
    game.GetTestPlatform()->SetActive(false);
    driver.Tick();
    EXPECT_EQ(game.GetTestPlatform()->GetMinimiseCount(), 1);
    driver.Tick();
    EXPECT_EQ(game.GetTestPlatform()->GetMinimiseCount(), 1);
}

// A button that deletes the dialog it sits on when it is clicked.
class CloseButton : public Probe {
public:
    void OnClick(int flags, int x, int y) override {
        // The click is logged before the removal; after it, nothing of this object is touched any
        // more.
        Probe::OnClick(flags, x, y);
        GComponent::RemoveChild(dialog, dialog->GetParent(), true);
    }
    GComponent* dialog = nullptr;
};

TEST_F(GameTest, AClickHandlerMayDeleteItsOwnDialog) {
    auto* dialog = new Probe;
    dialog->Create(scene, STYLE_VISIBLE, 300, 300, 200, 100, 50);
    auto* close = new CloseButton;
    close->Create(dialog, STYLE_VISIBLE, 10, 10, 50, 20, 51);
    close->dialog = dialog;
    dialog->DoModal();
    // The reference turns null once the button is destroyed. Together with the pending count of 0
    // this shows that the deletion is complete when the click returns, without waiting for a tick.
    GComponentRef watch(close);
    driver.Click(315, 315);
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_EQ(game.GetTopModal(), nullptr);
    EXPECT_EQ(game.GetPendingDeleteCount(), 0);
    driver.Tick();
    driver.Click(110, 110);
    EXPECT_EQ(button->Count("Click"), 1);
}

}  // namespace
