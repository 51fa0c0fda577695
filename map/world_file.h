#pragma once
// The world file (".klm"): one world's landscape body followed by the units and buildings
// placed on it. WORLD_MAP is what a loaded world keeps (its map layer and the placed-object
// list); the map cache holds up to eight loaded maps for the running game.
//
// The file has no header: the map's size comes from the world's header in the campaign file
// or saved game, and the layer is made with it before the file is read. Only units and
// buildings are stored; trees, stones and the other landscape objects live in the landscape
// body and become records of the list after reading.
//
// Placing a record creates a live object. The simulation does that through MAP_OBJECT_CREATION,
// filled at start-up; until then placing reads and validates every record and creates nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/mission.h"
#include "data/object_type.h"
#include "data/players.h"
#include "engine/base/byte_io.h"
#include "engine/text/string.h"
#include "map/landscape_body.h"
#include "map/map_grid.h"

constexpr int kMapObjectCapacity = 1200;
constexpr int32_t kDrawnFacing = -1;  // the object's creation draws its facing
constexpr int32_t kMaxMapId = 999;    // ids are drawn from 0 to 999

// One object placed on a map.
struct MAP_OBJECT {
    int32_t type = 0;  // index into the type database; the type name decides in files
    int32_t row = 0, column = 0;
    int32_t facing = 0;  // 0 to 7, or kDrawnFacing
    int32_t owner = 0;   // 0 to 7 or kNeutralOwner
    uint8_t mirrored = 0;
    int32_t hitPoints = 0, maxHitPoints = 0;
    int32_t strength = 0, defence = 0;
    int32_t teleportNumber = 0, teleportTarget = 0;  // used as bytes
    uint8_t hero = 0;
    String objectName;  // a name gives the object a user-object trigger
    String typeName;
};
void InitMapObject(MAP_OBJECT& record);
// The record form: type name, type index, row, column, facing, owner, mirrored, hit points,
// maximum hit points, strength, defence, teleport number and target, hero, object name.
bool WriteMapObject(kl::ByteWriter& out, const MAP_OBJECT& record);
bool ReadMapObject(kl::ByteReader& in, MAP_OBJECT& record);
constexpr size_t kMinMapObjectBytes = 2 + 4 * 5 + 1 + 4 * 6 + 1 + 2;

struct MAP_OBJECT_LIST {
    int32_t reserved = 0;
    int32_t count = 0;
    std::vector<MAP_OBJECT> records;  // kMapObjectCapacity, the first count in use

    MAP_OBJECT_LIST() : records(kMapObjectCapacity) {}
    // Appends a record; false when the list is full.
    bool Append(const MAP_OBJECT& record);
};
// Empty: reserved word 0, count 0, every record new.
void InitMapObjectList(MAP_OBJECT_LIST& list);

// One per loaded world, owned by its World.
struct WORLD_MAP {
    std::unique_ptr<MapGrid> layer;  // none until made
    MAP_OBJECT_LIST objects;
};

// The records whose type (by index in `types`) is a unit or building: the reserved word, their
// number, then those records in list order. Without types nothing is known to be either.
bool WriteMapObjects(const MAP_OBJECT_LIST& list, kl::ByteWriter& out, const OBJECT_TYPE_LIST* types);
// The reserved word, the count and that many records. A count beyond the capacity keeps the
// first kMapObjectCapacity records; a count the bytes left cannot hold, or a damaged record,
// ends the list there. Each writes one line naming `what`; false on either.
bool ReadMapObjects(MAP_OBJECT_LIST& list, kl::ByteReader& in, const char* what);
// Drops the records whose owner (0 to 8), cell (inside rows x columns) or facing (0 to 7 or
// kDrawnFacing) is out of range, keeping the order; one line naming `what` when any went.
// Answers how many were dropped.
int32_t DropBadMapObjects(MAP_OBJECT_LIST& list, int32_t rows, int32_t columns, const char* what);

// ---- What placing and collecting need of the rest of the program ----------------------

// The parts of a live object (the first object pool's) that the map code reads.
struct LIVE_MAP_OBJECT {
    bool alive = false;
    int32_t mapNumber = 0;
    bool removed = false;     // taken off the map (kept out of the map's list)
    bool heldByUndo = false;  // kept by the editor's undo (kept out of the map's list)
    int32_t type = -1;
    int32_t row = 0, column = 0;
    int32_t facing = 0;
    int32_t owner = 0;
    uint8_t mirrored = 0;
    int32_t hitPoints = 0, maxHitPoints = 0;
    int32_t strength = 0, defence = 0;
    int32_t teleportNumber = 0, teleportTarget = 0;
    uint8_t hero = 0;
    String name;
};

// The narrow creation interface, filled by the simulation; each default does nothing (no
// objects exist, creating fails quietly).
struct MAP_OBJECT_CREATION {
    // The number of entries of the first object pool, and entry i of it (false: no entry).
    std::function<int32_t()> objectCount;
    std::function<bool(int32_t index, LIVE_MAP_OBJECT& out)> objectAt;
    // Whether live objects exist at all (a game is running).
    std::function<bool()> objectsExist;
    // The facing and mirrored flag the next creation takes (kDrawnFacing again afterwards).
    std::function<void(int32_t facing, uint8_t mirrored)> setCreationFacing;
    // A complete unit or building, with the placement test off for the call.
    std::function<bool(int32_t type, int32_t row, int32_t column, int32_t owner, int32_t map)> createFinished;
    // Any other object.
    std::function<bool(int32_t row, int32_t column, int32_t type, int32_t owner, int32_t map)> create;
    // The first-pool index of the object made last, -1 none.
    std::function<int32_t()> lastCreated;
    // Gives the new object the record's values (and, in the game, counts it in its owner's
    // statistics).
    std::function<void(int32_t object, const MAP_OBJECT& record, bool game)> applyRecord;
    // Names the object (after its user-object trigger was made).
    std::function<void(int32_t object, const String& name)> setName;
    // The session's start points: emptied, then one per start-point record.
    std::function<void()> clearStartPoints;
    std::function<void(int32_t row, int32_t column, int32_t owner)> addStartPoint;
    // Whether the player may receive objects (network join with the menu installed).
    std::function<bool(int32_t player)> mayReceiveObjects;
    // The editor's removal of a map's objects (marked dead in the pools).
    std::function<void(int32_t map)> removeLayerObjects;
    // The objects on maps above `map` move one map number down.
    std::function<void(int32_t map)> shiftLayerIndices;
};
MAP_OBJECT_CREATION& GetMapObjectCreation();
void ResetMapObjectCreation();

// The type the linking pass noted on a sprite of the current sprite manager, -1 none.
int32_t LinkedSpriteType(int32_t sprite);

// What the world-file code takes from start-up.
struct WORLD_FILE_SETUP {
    const OBJECT_TYPE_LIST* types = nullptr;
    bool editor = false;
    LANDSCAPE_OPTIONS landscape;  // how landscape bodies are read and written
    // The object type a landscape sprite stands for, -1 none: by default the type the linking
    // pass noted on the current sprite manager's sprite.
    std::function<int32_t(int32_t sprite)> spriteType = LinkedSpriteType;
    // The mission whose user-object triggers named objects get; none: no triggers.
    Mission* mission = nullptr;
    // The folder of saved-game copies of world files (with its closing separator).
    std::function<std::string()> workFolder;
};
WORLD_FILE_SETUP& GetWorldFileSetup();
void ResetWorldFileSetup();

// The folder of the campaign or map file being played (set by the session's loader), and the
// file a world's map is copied from when written without being loaded (only the editor sets it).
extern std::string CurrentMapFolder;
extern std::string SourceMapPath;

// ---- Files ----------------------------------------------------------------------------

// For a saved game: the work folder + "~"; otherwise the current map folder + "/"; then the
// world's name, the map id in decimal and ".klm" (a world without a name: its id alone). Empty,
// with a line, when the name holds a separator, ".." or a control byte.
std::string GetWorldMapPath(const World& world, bool saved_game);
// True when the world's name can be part of a map file's name (see GetWorldMapPath).
bool IsMapFileName(std::string_view world_name);
// The path in a folder: the folder + "/" (unless it is empty or ends in a separator), "~" for a
// saved game's copy, the world's name, the map id in decimal and ".klm". The name is not checked.
std::string MapFilePath(std::string_view folder, std::string_view world_name, int32_t map_id, bool saved_game);

// The file's bytes for the map: landscape body, then the placed objects. The list is first
// rebuilt from the live objects when the layer is cached.
void WriteMapFileBytes(WORLD_MAP& map, kl::ByteWriter& out);
// Reads into a map whose layer was made with the world's size; then validates the records and
// adds the landscape objects (PlaceMapSpriteObjects). False, with a line naming `what`, when
// the landscape is short or the object list damaged (what was read whole stays).
bool ReadMapFileBytes(kl::ByteReader& in, WORLD_MAP& map, const char* what);
// The same through a file (written through a temporary file and a rename). False, with a line,
// when there is no layer or the file cannot be read or written.
bool WriteMapFile(const std::string& path, WORLD_MAP& map);
bool ReadMapFile(const std::string& path, WORLD_MAP& map);
// Copies a world file without loading it: the source read whole, its first byte set to 0
// unless `exact` (the editor copies byte for byte). False, with a line, without a source or
// when it cannot be read, is empty or cannot be written.
bool CopyWorldMapFile(const std::string& source, const std::string& path, bool exact = false);

// A new map id: drawn from 1 to 999 (0 stands for none) with RandomInt, each draw added to
// RANDOM_DRAW_SUM, again while `taken` answers true (a file of the world's name and that id
// exists, say); after 999 draws the lowest id not taken. 0 when every id is taken.
int32_t DrawMapId(const std::function<bool(int32_t id)>& taken);

// The map step of a world's write: in the editor a world of map id 0 first draws one
// (DrawMapId, avoiding the ids of existing files of its name); the game never draws for it.
// Then the loaded map is written, or without one the source map is copied.
bool WriteWorldMap(World& world, bool saved_game);

// ---- Records and live objects ---------------------------------------------------------

// Fills a record from a live object (the type name is left as it is).
void MakeMapObject(const LIVE_MAP_OBJECT& object, MAP_OBJECT& record);
// Empties the list and appends a record (with its type name) for every live object of the
// first pool on the map of the slot that is neither removed nor held by the undo.
void CollectMapObjects(MAP_OBJECT_LIST& list, int32_t slot);
// The world's 16 counts from the records: a known type owned by a player 0 to 7 adds to the
// owner's start points (the start-point type) or objects.
void CountMapObjects(MAP_OBJECT_LIST& list, World& world);
void UpdateWorldCounts(WORLD_MAP& map, World& world);

// Makes live objects from the records of a map about to take the next cache slot.
void PlaceMapObjects(MAP_OBJECT_LIST& list);
// Makes one live object on the map of the slot; false when none was made.
bool PlaceMapObject(const MAP_OBJECT& record, int32_t slot);
// Appends one neutral record per origin of a landscape object whose sprite stands for a type.
void PlaceMapSpriteObjects(MAP_OBJECT_LIST& list, MapGrid& layer);

// ---- Layers and the map cache ---------------------------------------------------------

// UnloadWorldMap, then a new layer of rows x columns.
void CreateWorldMapLayer(WORLD_MAP& map, int32_t rows, int32_t columns);
// Takes the layer out of the cache when it is there, destroys it and empties the list.
void UnloadWorldMap(WORLD_MAP& map);
// UnloadWorldMap, and every record back to new.
void FreeWorldMap(WORLD_MAP& map);

// The cached lists beside LoadedMaps (map/map_grid.h); LoadedMapCount is the cache's count.
extern MAP_OBJECT_LIST* CachedMapLists[kMaxLoadedMaps];
// The map's slot, caching it (and placing its objects) when it is not yet cached. A full cache
// evicts slot 0 unless objects of that map exist; then -1 with a line. -1 without a layer.
int32_t CacheWorldMap(WORLD_MAP& map);
// The slot of a cached layer, -1 when it is not cached.
int32_t FindCachedMap(const MapGrid* layer);
// The editor first collects the map's objects and removes them; the objects of later maps move
// one map number down, and so do the later slots.
void RemoveMapFromCache(int32_t slot);
// Empties the cache without touching any layer (session end, tests).
void ClearMapCache();

// Fills the world seam of data/mission.h: writing, recounting and freeing a world's map.
void InstallWorldMapSeam();
