#pragma once
// The first-run check made at the end of GGame::Init: the marker "nofirst.ctl" in the settings
// folder tells that the first run is over.
class GPlatform;

// False when the marker exists. Otherwise writes it (empty; a marker that cannot be written
// is reported to "error.log"), runs the game object's OnFirstRun and answers true.
bool CheckFirstRun(GPlatform* platform);
