/*
 * Flips the editor's view flags: the minimap flag is copied over at once if a minimap exists, the
 * left pane is only asked to refresh.
 */
#include "editor/view_switches.h"

#include "map/minimap.h"
#include "sim/session.h"

bool DiagnosticMapShown = true;
bool MissionTreeShown = true;
bool LeftPaneRefreshRequested = false;

void ToggleDiagnosticMap() {
    DiagnosticMapShown = !DiagnosticMapShown;
    if (MAIN_MINIMAP) MAIN_MINIMAP->diagnostic = DiagnosticMapShown ? 1 : 0;
}

void ToggleMissionTree() {
    MissionTreeShown = !MissionTreeShown;
    LeftPaneRefreshRequested = true;
}
