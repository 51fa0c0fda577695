#pragma once
// Object creation: the pool by kind, the place on the map, the parts a type links to (composite
// objects), complete buildings, the tree fire, fog ghosts and the state copy they use. Every
// creator leaves its result in LastCreatedObject (sim/object_pool.h), none after a failure.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/text/string.h"
#include "sim/game_object.h"
#include "sim/type_flags.h"

struct OBJECT_TYPE;
struct OBJECT_TYPE_LIST;

// A link of a type to its parts: the parts take a slot of that name.
struct TYPE_LINK_RECORD {
    String name;
    uint8_t selfEntry = 0;  // the composite object's own place among its parts
    uint8_t active = 1;
    std::vector<int16_t> alternatives;  // the part types, one drawn per creation
};
// A slot of a part type by which it attaches to a parent's link of the same name.
struct TYPE_SLOT_ENTRY {
    String name;
    int16_t x = 0, y = 0;  // the slot's offset from the owner
};
struct TYPE_PARTS {
    std::vector<TYPE_LINK_RECORD> links;
    std::vector<TYPE_SLOT_ENTRY> slots;
};
// The parts of every type, by type index; filled with the type database, before any creation
// (objects point into it). A type beyond the table has no parts.
std::vector<TYPE_PARTS>& TypeParts();
const TYPE_PARTS* PartsOf(int32_t type_index);
extern const TYPE_SLOT_ENTRY EmptySlotEntry;
extern const TYPE_LINK_RECORD EmptyLinkEntry;

// The creation context, read by AddObjectToPool and the type initialisation.
extern GAME_OBJECT* CREATION_PARENT;
extern const TYPE_SLOT_ENTRY* CREATION_LINK_SLOT;
extern const TYPE_LINK_RECORD* CREATION_LINK_RECORD;
extern bool PLACEMENT_CHECK;    // off while the world loader places a map's objects
extern int32_t PLACEMENT_RESULT;  // the last placement test, 10 allowed
// The facing the next creation takes (-1 drawn) and its mirror flag.
extern int32_t CREATION_FACING;
extern uint8_t CREATION_MIRRORED;

constexpr int32_t kPlacementAllowed = 10;
// The expansion stack of a composite object; deeper parts are skipped with a line.
constexpr int kPartStackDepth = 16;
// Rounds a part that cannot be created is tried before it is skipped with a line.
constexpr int kPartTries = 4;

// What creation asks of the rest of the simulation; each default does nothing.
struct OBJECT_CREATION_HOOKS {
    const OBJECT_TYPE_LIST* types = nullptr;
    bool gameBuild = true;
    // The placement test (a result of 10 allows; row and column may move).
    std::function<int32_t(int32_t& row, int32_t& column, const GAME_OBJECT* parent, int32_t type, int32_t player,
                          int32_t layer)>
        testPlacement;
    // The player's type-state table: state 2 has one.
    std::function<void(int32_t player, int32_t type, int32_t state)> setTypeState = [](int32_t, int32_t, int32_t) {};
    std::function<void(int32_t player, int32_t type)> noteTypeMet = [](int32_t, int32_t) {};
    std::function<void(int32_t player)> refreshMainObject = [](int32_t) {};
    std::function<void(GAME_OBJECT&)> recomputeHeightOffset = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> startAnimation = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> researchBookkeeping = [](GAME_OBJECT&) {};
    std::function<bool(const GAME_OBJECT&)> isVisibleToLocal = [](const GAME_OBJECT&) { return false; };
    // The landscape sprite at a tree cell, its width and the frames of the fire type's animation.
    std::function<bool(int32_t row, int32_t column, int32_t layer, int32_t& sprite_width, int16_t& anchor_x,
                       int16_t& anchor_y)>
        treeAt;
    std::function<int32_t(const OBJECT_TYPE&)> fireFrames = [](const OBJECT_TYPE&) { return 1; };
    int32_t treeFireType = -1;
};
OBJECT_CREATION_HOOKS& GetObjectCreationHooks();
// The type of that index in the session's types; none outside the table or without types.
const OBJECT_TYPE* SessionTypeAt(int32_t index);
// The types figures are taken from: the loaded ones, or the creation's own when nothing is loaded
// or they are the loaded ones. After a session ends the creation still names its freed types,
// which a later load must not read.
const OBJECT_TYPE_LIST* CurrentTypeList();

// Whether objects of the type stand on map cells (kind 3 or 4, flag bit 0 clear).
bool OccupiesCells(const OBJECT_TYPE& type);

// One object without its parts. False when placement refuses or the pool is full.
bool PlaceNewObject(int32_t x, int32_t y, int32_t type_index, int32_t player, int32_t layer, GAME_OBJECT* parent);
// PlaceNewObject, the attachment to the parent, then the parts depth first.
bool CreateObject(int32_t x, int32_t y, int32_t type_index, int32_t player, int32_t layer, GAME_OBJECT* parent);
// A unit, or a building already complete (created as if its type had one stage).
bool CreateFinishedObject(int32_t type_index, int32_t x, int32_t y, int32_t player, int32_t layer,
                          bool set_population);
// The fire on a burning tree; none when the tree or the fire type is missing.
GAME_OBJECT* CreateTreeFire(int32_t row, int32_t column, int32_t layer, int32_t burn_time);
// Copies a building that leaves the local player's sight (and its parts and fires) into pool 2.
void CreateFogGhost(GAME_OBJECT& building);
// Copies every saved field; queue and route pointers are copied as they are (see the .cpp).
void CopyObjectState(GAME_OBJECT& destination, const GAME_OBJECT& source);
// Attaches an object to the parent's link record that its slot names, the one with the fewest
// children, and renumbers the parent's children when its type numbers them.
void AttachToParentSlot(GAME_OBJECT& object, GAME_OBJECT& parent);

// A part clears its type's living and commanded flags; a new session puts them back.
void RestorePartTypeFlags();
// The session start: type flags and the types' per-player values back as loaded (research and
// saved games change them), the world loader's creation interface and the session's
// always-visible object filled.
void StartObjectCreation();
// Fills MAP_OBJECT_CREATION from these creators.
void InstallObjectCreation();
