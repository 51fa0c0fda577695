#pragma once
// The editor's view switches of the View menu, for the whole run.

// The minimap's diagnostic drawing (on at first); copied into the session minimap's switch.
extern bool DiagnosticMapShown;
// The left pane shows the campaign tree (on at first).
extern bool MissionTreeShown;
// The left pane must refresh its panels on its next timer tick.
extern bool LeftPaneRefreshRequested;

// View > Diagnostic map: the flag turns over and the minimap follows.
void ToggleDiagnosticMap();
// View > Tree of the missions: the flag turns over and the left pane is asked to refresh.
void ToggleMissionTree();
