#include "editor/editor_modes.h"

#include "map/world_file.h"
#include "sim/session.h"

void EnterEditorMode() {
    EditorMode = true;
    WORLD_FILE_SETUP& setup = GetWorldFileSetup();
    setup.editor = true;
    setup.landscape.game = false;
}

void LeaveEditorMode() {
    EditorMode = false;
    ResetWorldFileSetup();
}
