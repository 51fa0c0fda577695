// The input bridge as the window feeds it: keys from whatever widget has the focus, the undo
// key once, the right pane's buttons at its own positions, and the window's deactivation.
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/editor_commands.h"
#include "editor/qt/view_left.h"
#include "editor/qt/view_right.h"
#include "engine/platform/key_numbers.h"
#include "sim/session.h"
#include "tests/editor/qt/editor_window_fixture.h"

namespace kl::test {
namespace {

// Sends Qt key and mouse events to the real editor window and checks that they arrive in the
// engine's input state or run the matching command. Key tests move the focus first and let Qt
// process it, since the point is that the result does not depend on which widget has the focus.
// Key tables are cleared between targets, because they are global and would otherwise still show
// the previous target's entries. The last test takes activation away during a drag and checks that
// neither the engine nor Qt keeps hold of the mouse.
class EditorWindowBridge : public EditorWindowTest {
protected:
    static void ClearKeys() {
        KEY_HELD.fill(0);
        KEY_PRESSED.fill(0);
        KEY_RELEASED.fill(0);
    }
};

TEST_F(EditorWindowBridge, OneCtrlZUndoesOnceWhateverHasTheFocus) {
    CMainFrame& frame = Start();
    // A panel's edit field with an undo of its own.
    auto* edit = new QLineEdit(LeftPaneView);
    // The left pane is the parent and so owns the field, which is why it is never deleted here.
    edit->setText(QStringLiteral("typed"));
    edit->show();
    QWidget* targets[] = {LeftPaneView, RightPaneView, edit, &frame};
    int undone = 0;
    for (QWidget* target : targets) {
        target->setFocus(Qt::OtherFocusReason);
        // Lets the focus change take effect before the key is sent.
        QApplication::processEvents();
        ClearKeys();
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        // The expected count rises by one per target, from 1 to 4. Two handlers reacting to the
        // same key would give 2 on the first pass.
        EXPECT_EQ(frame.GetUndoCount(), ++undone) << target->metaObject()->className();
    }
    EXPECT_EQ(edit->text(), QStringLiteral("typed")) << "the edit field did not undo instead";
    // With Shift held the same key has to count as a redo alone, so the undo count stays at 4.
    QTest::keyClick(RightPaneView, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame.GetRedoCount(), 1);
    EXPECT_EQ(frame.GetUndoCount(), undone);
}

TEST_F(EditorWindowBridge, KeysReachTheEngineFromEveryPaneAndKeysWithoutACodeChangeNothing) {
    Start();
    // The casts give both panes one pointer type, which the braced list needs for its element type
    // to be deduced.
    for (QWidget* pane : {static_cast<QWidget*>(LeftPaneView), static_cast<QWidget*>(RightPaneView)}) {
        pane->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ClearKeys();
        QTest::keyPress(pane, Qt::Key_A);
        EXPECT_EQ(KEY_HELD[kKeyA], 1);
        EXPECT_EQ(KEY_PRESSED[kKeyA], 1);
        QTest::keyRelease(pane, Qt::Key_A);
        EXPECT_EQ(KEY_HELD[kKeyA], 0);
        EXPECT_EQ(KEY_RELEASED[kKeyA], 1);

        ClearKeys();
        // A click is a press and a release, so a key wrongly let through would leave entries in
        // the pressed or released table even after it is up again.
        QTest::keyClick(pane, Qt::Key_VolumeUp);
        QTest::keyClick(pane, Qt::Key_CapsLock);
        int entries = 0;
        for (int i = 0; i < kKeyCount; ++i) entries += KEY_HELD[i] + KEY_PRESSED[i] + KEY_RELEASED[i];
        EXPECT_EQ(entries, 0);
    }
}

TEST_F(EditorWindowBridge, F6AndShiftF6GoToTheOtherPane) {
    Start();
    LeftPaneView->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(LeftPaneView, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), RightPaneView);
    QTest::keyClick(RightPaneView, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), LeftPaneView);
}

TEST_F(EditorWindowBridge, DeactivationMidDragLeavesNoButtonHeld) {
    CMainFrame& frame = Start();
    const QPoint at(40, 30);
    QTest::mousePress(RightPaneView, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(SESSION_INPUT_STATE.held[0], 1);
    EXPECT_EQ(SESSION_INPUT_STATE.mouseX, 40) << "the pane's own position";
    EXPECT_EQ(SESSION_INPUT_STATE.mouseY, 30);
    MOUSE_MODE = 5;  // the map view's rubber band
    // Grabs the mouse explicitly, and the next line confirms it, so that the null grabber at the
    // end proves the deactivation let it go.
    RightPaneView->grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), RightPaneView);

    // A second window is needed to take the activation; the frame then gets its deactivation
    // through Qt and not through a direct call to the bridge.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_FALSE(frame.isActiveWindow());
    EXPECT_EQ(MOUSE_MODE, 0);
    EXPECT_EQ(SESSION_INPUT_STATE.held[0], 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace
}  // namespace kl::test
