// The event slots as the game object's routing drives them, on components with frames.
#include <gtest/gtest.h>

#include "tests/engine/gui/gui_fixtures.h"
#include "tests/harness/ui_driver.h"

namespace {

// Drives mouse and key input through a running game and checks which event slots of a dialog fire,
// read back from the dialog's text log. SetUp builds the same 300 x 200 dialog for each test, so
// the literal screen points can be checked against one layout. Input goes from the driver through
// the game to the component under the cursor, or to the one that holds the capture while a button
// is down. Logged coordinates count from the outer corner, but moves and releases under capture
// count from the client origin.
class EventsTest : public ::testing::Test {
protected:
    EventsTest() : game("events"), driver(game), painter(5, 30, 4) {}

    void SetUp() override {
        ASSERT_TRUE(game.Start());
        scene = new ProbeScene;
        game.AddScene(scene);
        // Outer (200, 100)-(500, 300); client origin (205, 130); content origin (209, 134).
        dialog = new Probe(&painter);
        dialog->Create(scene, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 200, 100, 300, 200, 9);
        // The cursor starts outside the dialog, so the first move onto it in a test produces the
        // enter events.
        driver.MoveTo(10, 10);
    }

    // The driver is built from the game, so the game has to be declared before it: members are
    // constructed in declaration order.
    GTestGame game;
    GUiDriver driver;
    TestPainter painter;
    ProbeScene* scene = nullptr;
    Probe* dialog = nullptr;
};

TEST_F(EventsTest, APressInTheFrameReleasedOverTheContentGivesTheFrameUpAndNoClick) {
    driver.MoveTo(250, 110);  // caption bar
    driver.Press();
    EXPECT_EQ(dialog->Last(), "LeftDownFrame 50,10 f0");
    driver.MoveTo(300, 200);
    driver.Release();
    // Counted from the client origin (205, 130): 300 - 205 = 95 and 200 - 130 = 70.
    EXPECT_EQ(dialog->Count("LeftUpFrame 95,70"), 1);  // client coordinates while captured
    // Count tells LeftUp from LeftUpFrame. The release goes to the part that took the press, and
    // no click follows because the cursor is over another part by then.
    EXPECT_EQ(dialog->Count("LeftUp"), 0);
    EXPECT_EQ(dialog->Count("ClickFrame"), 0);
    EXPECT_EQ(dialog->Count("Click"), 0);
}

struct PartCase {
    int x, y;
    const char* down;
    const char* click;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << "at_" << c.x << "_" << c.y; }

class HitPartTest : public EventsTest, public ::testing::WithParamInterface<PartCase> {};

// The points sit near the borders of the parts. Right and bottom lose 5 pixels to the frame and 4
// to the padding, so (494, 294) is the last client pixel and (490, 290) the last content pixel.
TEST_P(HitPartTest, EachPartHasItsOwnHandlersWithOuterCornerCoordinates) {
    const PartCase& c = GetParam();
    driver.Click(c.x, c.y);
    EXPECT_EQ(dialog->Count(c.down), 1) << testing::PrintToString(dialog->log);
    EXPECT_EQ(dialog->Count(c.click), 1) << testing::PrintToString(dialog->log);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, HitPartTest,
    ::testing::Values(PartCase{202, 200, "LeftDownFrame 2,100", "ClickFrame 2,100"},
                      PartCase{499, 299, "LeftDownFrame 299,199", "ClickFrame 299,199"},
                      PartCase{206, 131, "LeftDownClient 6,31", "ClickClient 6,31"},
                      PartCase{494, 294, "LeftDownClient 294,194", "ClickClient 294,194"},
                      PartCase{209, 134, "LeftDown 9,34", "Click 9,34"},
                      PartCase{490, 290, "LeftDown 290,190", "Click 290,190"}));

TEST_F(EventsTest, AChildInTheContentTakesTheEventInItsOwnCoordinates) {
    auto* child = new Probe;
    child->Create(dialog, STYLE_VISIBLE, 10, 20, 40, 30, 10);
    // The child's corner on screen is the content origin plus its position: 209 + 10 = 219 and 134
    // + 20 = 154.
    driver.Click(219 + 3, 154 + 4);
    EXPECT_EQ(child->Count("Click 3,4"), 1);
    EXPECT_EQ(dialog->Count("Click"), 0);
}

TEST_F(EventsTest, RightAndMiddleButtonsHaveTheirOwnSlots) {
    driver.Click(300, 200, GUiDriver::kRight);
    EXPECT_EQ(dialog->Count("RightDown 100,100"), 1);
    EXPECT_EQ(dialog->Count("RightUp"), 1);
    EXPECT_EQ(dialog->Count("RightClick 100,100"), 1);
    driver.Click(300, 200, GUiDriver::kMiddle);
    EXPECT_EQ(dialog->Count("MiddleDown"), 1);
    EXPECT_EQ(dialog->Count("MiddleClick 100,100"), 1);
    driver.DoubleClick(300, 200);
    EXPECT_EQ(dialog->Count("DoubleClick 100,100"), 1);
    EXPECT_EQ(dialog->Count("LeftUp"), 1);  // the second release of a double click is dropped
}

TEST_F(EventsTest, ASecondButtonWhileOneIsHeldSendsNoDownButItsUp) {
    driver.MoveTo(300, 200);
    driver.Press(GUiDriver::kLeft);
    driver.Press(GUiDriver::kRight);
    EXPECT_EQ(dialog->Count("RightDown"), 0);
    // The key table follows the real button even though the component was told nothing about the
    // press.
    EXPECT_TRUE(game.GetKeyTable()[GPlatformClient::kKeyRightButton]);
    driver.Release(GUiDriver::kRight);
    EXPECT_EQ(dialog->Count("RightUp"), 1);
    driver.Release(GUiDriver::kLeft);
    EXPECT_EQ(dialog->Count("LeftUp"), 1);
}

TEST_F(EventsTest, MovingBetweenPartsLeavesTheOldPartAndEntersTheNew) {
    driver.MoveTo(300, 110);
    EXPECT_EQ(dialog->Count("Enter"), 1);
    EXPECT_EQ(dialog->Count("EnterFrame"), 1);
    // Client rows 130 to 133 are padding above the content, so this point is in the client part
    // but not yet in the content.
    driver.MoveTo(300, 132);
    EXPECT_EQ(dialog->Count("LeaveFrame"), 1);
    EXPECT_EQ(dialog->Count("EnterClient"), 1);
    EXPECT_EQ(dialog->Last(), "MoveClient 100,32 f0");
    driver.MoveTo(300, 200);
    EXPECT_EQ(dialog->Count("LeaveClient"), 1);
    EXPECT_EQ(dialog->Count("EnterContent"), 1);
    // Enter and Leave concern the whole component, so crossing its parts must not repeat them.
    EXPECT_EQ(dialog->Count("Enter"), 1);
    EXPECT_EQ(dialog->Count("Leave"), 0);
    EXPECT_EQ(game.GetHoverPart(), HIT_CONTENT);
}

// Overrides only the first key hook: the key still goes on.
class FirstHookOnly : public GComponent {
public:
    void OnKeyDownFirst(int, int, int) override { ++seen; }
    int seen = 0;
};

TEST_F(EventsTest, AClassThatOverridesOnlyAHookNeverSwallowsTheKey) {
    auto* field = new FirstHookOnly;
    field->Create(dialog, STYLE_VISIBLE, 0, 0, 50, 20, 11);
    // The field covers (209, 134) to (258, 153), so the click lands on it and gives it the focus.
    driver.Click(215, 140);
    EXPECT_EQ(game.GetFocus(), field);
    dialog->Clear();
    scene->Clear();
    driver.Key(30);
    EXPECT_EQ(field->seen, 1);
    EXPECT_EQ(dialog->Count("KeyDownFirst 30"), 1);
    EXPECT_EQ(scene->Count("KeyDownFirst 30"), 1);
    // No component claimed the key, so it passed field, dialog and scene and left no receiver
    // behind.
    EXPECT_EQ(game.GetKeyReceiver(), nullptr);
}

TEST_F(EventsTest, TheCapturedPartKeepsItsCursorQuestionsInClientCoordinates) {
    driver.MoveTo(300, 200);
    driver.Press();
    EXPECT_EQ(game.GetCapture(), dialog);
    EXPECT_EQ(game.GetCapturePart(), HIT_CONTENT);
    driver.MoveTo(600, 600);
    // Far outside the dialog the capture still delivers: 600 - 205 = 395 and 600 - 130 = 470.
    EXPECT_EQ(dialog->Last(), "Move 395,470 f1");
    driver.Release();
}

}  // namespace
