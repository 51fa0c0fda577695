// A small running session built in code for the saved-game tests and the fuzz target: three
// types (unit, building, research), one or two layers of different sizes, a named unit with a
// queue and a route carried by a building (which it follows and last fought), a free slot below
// the used count, a research in progress and a selection. The session and the three types must be there already.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "data/game_mission.h"
#include "data/object_type.h"
#include "data/trigger.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "map/route_planner.h"
#include "map/unit_route.h"
#include "map/world_file.h"
#include "sim/combat.h"
#include "sim/command_queue.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_mission.h"
#include "tests/map/sample_route.h"

namespace kl::test {

enum SavedSceneType : uint16_t { kSceneUnitType, kSceneBuildingType, kSceneResearchType, kSceneTypeCount };

// A fresh object in the slot, of the type, made at the tick.
inline GAME_OBJECT& PutSceneObject(int pool, int32_t slot, uint16_t type, int32_t tick) {
    GAME_OBJECT& o = (*OBJECT_POOLS[pool])[slot];
    o.ReleaseOwned();
    o.~GAME_OBJECT();
    new (&o) GAME_OBJECT();
    o.type = &GetGameResources().types->types[type];
    o.typeIndex = type;
    o.inUse = 1;
    o.creationTick = tick;
    o.root = o.partner = &o;
    o.linkSlot = &EmptySlotEntry;
    o.linkRecord = &EmptyLinkEntry;
    return o;
}

// A layer of the mission; false when the map cache does not give it the layer's index.
inline bool AddSceneLayer(GameMission& mission, int index, int32_t rows, int32_t columns) {
    mission.worlds[index] = std::make_unique<GameWorld>(index == 0 ? &mission : nullptr);
    GameWorld& world = *mission.worlds[index];
    if (index == 0) world.name = "Plains";
    world.map = new WORLD_MAP();
    world.map->layer = std::make_unique<MapGrid>(rows, columns);
    if (CacheWorldMap(*world.map) != index) return false;
    // Something for the map state to carry.
    LoadedMaps[index]->FogGrid()[3] = static_cast<uint16_t>(0x1234 + index);
    return true;
}

// The scene at the tick (2000 gives the tests' figures; others move the unit and the research).
inline bool BuildSavedGameScene(int layers, int32_t tick = 2000) {
    CURRENT_MISSION = std::make_unique<GameMission>(GetGameResources().types.get());
    SetRunningMission(CURRENT_MISSION.get());
    CURRENT_MISSION->name = "First";
    if (!AddSceneLayer(*CURRENT_MISSION, 0, 24, 32)) return false;
    if (layers > 1 && !AddSceneLayer(*CURRENT_MISSION, 1, 16, 20)) return false;
    SwitchMap(0);
    GameRoutePlanner.BuildZones(*LoadedMaps[0]);

    GAME_OBJECT& unit = PutSceneObject(kPoolMain, 0, kSceneUnitType, 5);
    GAME_OBJECT& building = PutSceneObject(kPoolMain, 2, kSceneBuildingType, 6);
    GAME_OBJECT& free_slot = PutSceneObject(kPoolMain, 1, kSceneUnitType, 3);
    free_slot.inUse = 0;
    OBJECT_POOL& main = *OBJECT_POOLS[kPoolMain];
    main.count = 3;
    main.freeNext.Clear();
    main.freeNext.Append(1);
    const int32_t moved = tick % 1000;
    unit.owner = 1;
    unit.hitPoints = static_cast<uint16_t>(70 - moved / 100);
    unit.cellX = static_cast<int16_t>(4 + moved / 500);
    unit.cellY = 5;
    unit.name = "Scout";
    // A named object is known to the laws; the load registers it again from the record.
    AddUserObjectTrigger(*CURRENT_MISSION, unit.name, unit.type->selectPicture, -1, 0, false);
    unit.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
    unit.queue[0].code = 2;
    unit.queue[0].x = 5;
    unit.queue[0].y = 6;
    unit.queueCount = 1;
    SetRouteDeleter([](UnitRoute* route) { delete route; });
    unit.route = new UnitRoute(SampleRoute());
    unit.parent = unit.root = &building;
    unit.parentTick = building.creationTick;
    unit.parentTypeIndex = kSceneBuildingType;
    unit.hidden = 1;
    // What the route step and combat go on from: the last wait, the blocker, the engaged enemy,
    // the followed object and, when the type has a tool, the record last aimed with.
    unit.lastWait = 3;
    unit.blockingObject = 2;
    unit.lastHostile = &building;
    unit.sourceObject = &building;
    unit.sourceTick = building.creationTick;
    if (const EFFECT_RECORD* tool = unit.type->effects[0].get(); tool != nullptr && !tool->firstWeapons.empty())
        unit.lastUseRecord = &tool->firstWeapons.back();
    building.owner = 1;
    building.childCount = 1;
    building.carriedLoad = 1;
    if (layers > 1) building.layer = 1;
    building.cellX = 8;
    building.cellY = 9;
    // A complete building on the map sees, as in a running game.
    AddObjectSight(building);

    GAME_OBJECT& research = PutSceneObject(kPoolResearch, 0, kSceneResearchType, 12);
    research.owner = 1;
    research.hitPoints = research.builtPoints = static_cast<uint16_t>(tick / 50);
    OBJECT_POOLS[kPoolResearch]->count = 1;

    PLAYERS[1].research[kSceneResearchType] = 1;
    ClearSelection(PlayerSelection(1));
    AddToSelection(PlayerSelection(1), building);
    AI_ALARM = {2, 10, 11, 34, 1};
    GAME_TICK = tick;
    FRAME_COUNTER = 2 * tick;
    GAME_SECONDS = tick / 24;
    SESSION_SEED = 77;
    LAW_TEXT = "Hold the bridge";
    VIEW_REQUEST = {300, 400};
    MISSION_TASK_TEXT = "Win";
    return true;
}

}  // namespace kl::test
