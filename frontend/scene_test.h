#pragma once
// GSceneTest, scene 9: a screen of the toolkit's widgets (a list, a tree, an edit field, a combo
// box, a marked-up static text and a button that opens a message box) with a popup menu on the
// right button. It is built with the other scenes; nothing switches to it.
#include "engine/game/scene.h"
#include "engine/gui/button.h"
#include "engine/gui/menu.h"
#include "engine/gui/message_box.h"

class GSceneTest;

// The test scene's button: shows the scene's message box.
class CCButtonMB : public GButton {
public:
    void OnClick(int flags, int x, int y) override;
};

class GSceneTest : public GScene {
public:
    GSceneTest();

    // The popup opens at the pointer.
    void OnRightDown(int flags, int x, int y) override;

    GMenu& GetPopup() { return popup_; }
    GMessageBox& GetMessageBox() { return message_box_; }

private:
    GMenu popup_;
    GMessageBox message_box_;
};
