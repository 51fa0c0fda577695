#pragma once
// The type database asks the simulation a few questions while it derives costs, sight and
// command states (data/simulation_hooks.h). InstallTypeDatabaseHooks answers them with the
// simulation's own rules; the program calls it before the game resources are loaded.

void InstallTypeDatabaseHooks();
