/*
 * Loads a world's map from its file, makes it current and builds the route zones over it, and puts
 * that loader into the game-world seam.
 */
#include "map/game_world_loader.h"

#include <memory>
#include <string>

#include "map/map_grid.h"
#include "map/route_planner.h"
#include "map/world_file.h"

bool LoadGameWorldMap(GameWorld& world) {
    const std::string name(world.name.view());
    if (!CheckMapSize(world.rows, world.columns, ("World \"" + name + "\"").c_str())) return false;
    const std::string path = GetWorldMapPath(world, false);
    if (path.empty()) return false;
    auto map = std::make_unique<WORLD_MAP>();
    CreateWorldMapLayer(*map, world.rows, world.columns);
    // The one planner describes the world loaded last.
    GameRoutePlanner.Allocate(world.rows + 12, world.columns + 12);
    WORLD_FILE_SETUP& setup = GetWorldFileSetup();
    Mission* const previous = setup.mission;
    // The reading and caching find the mission through this shared setup; it is put back below
    // whether they succeed or not.
    setup.mission = world.owner;
    bool loaded = ReadMapFile(path, *map);
    if (loaded) {
        // From here the world owns the map, also when caching fails.
        world.map = map.release();
        // Placing the objects happens here, so the named ones find the world's mission.
        loaded = CacheWorldMap(*world.map) >= 0;
        if (loaded && world.map->layer) GameRoutePlanner.BuildZones(*world.map->layer);
    } else {
        FreeWorldMap(*map);
    }
    setup.mission = previous;
    return loaded;
}

void InstallGameWorldLoader() {
    InstallWorldMapSeam();
    InstallRoutePlanner();
    GetGameWorldSeam().loadMap = [](GameWorld& world) { return LoadGameWorldMap(world); };
}
