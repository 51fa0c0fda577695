/*
 * Ends the game's loop, then lets the box confirm as usual.
 */
#include "frontend/message_box_quit.h"

#include "engine/game/game.h"

void GMessageBoxQuit::OnConfirm() {
    if (CurrentGame) CurrentGame->QuitLoop();
    GMessageBox::OnConfirm();
}
