#pragma once
// GMessageBoxQuit: the main menu's quit question. OK stops the main loop (the program then
// ends); Cancel only closes the box.
#include "engine/gui/message_box.h"

class GMessageBoxQuit : public GMessageBox {
public:
    GMessageBoxQuit() = default;

    void OnConfirm() override;
};
