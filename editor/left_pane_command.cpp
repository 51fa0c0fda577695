/*
 * Holds the single pending command, none until one is recorded.
 */
#include "editor/left_pane_command.h"

int32_t LEFT_PANE_COMMAND = kLeftPaneNone;
