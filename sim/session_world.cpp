// The map layer's loaders that the session's mission reading needs. Kept apart from the pool
// code, whose owner constant shares a name with the world file's.
#include "map/game_world_loader.h"
#include "map/world_file.h"
#include "sim/session.h"

void InstallSessionWorldLoaders() {
    InstallWorldMapSeam();
    InstallGameWorldLoader();
}
