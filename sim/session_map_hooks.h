#pragma once
// What the map code asks of the session's objects: the cell queries' view of a type and of a
// live object, and what unit routes read and do to the unit they move (describe it, turn it,
// step it into the next cell, make it wait). StartSession installs them; tests that run the map
// code alone keep its defaults.

void InstallSessionMapHooks();
