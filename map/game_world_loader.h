#pragma once
// The map part of loading a running mission's world (LoadGameWorld, data/game_mission.h), which
// needs the world-file code of this layer.
#include "data/game_mission.h"

// Gives the world a WORLD_MAP with a layer of its size, reads its world file from beside the
// campaign or map file and caches the map, which becomes the current map. Named map objects get
// their triggers in the world's mission. False when the size or the name is refused or the file
// does not read (the world then has no map), or when the cache has no room; each with a line.
bool LoadGameWorldMap(GameWorld& world);
// Fills the game-world seam with LoadGameWorldMap, and the world seam (data/mission.h) that
// frees such maps with their worlds.
void InstallGameWorldLoader();
