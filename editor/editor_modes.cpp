#include "editor/editor_modes.h"

#include "editor/campaign_tree_file.h"
#include "map/world_file.h"
#include "sim/session.h"

void EnterEditorMode() {
    EditorMode = true;
    WORLD_FILE_SETUP& setup = GetWorldFileSetup();
    setup.editor = true;
    setup.landscape.game = false;
    // The "~" copies of maps go to the editor's own folder, not to the game's saved games.
    setup.workFolder = GetEditorWorkFolder;
}

void LeaveEditorMode() {
    EditorMode = false;
    ResetWorldFileSetup();
}
