/*
 * Makes game objects, from one pool entry up to a top object with a whole tree of parts, and
 * copies existing ones into fog ghosts. PlaceNewObject checks the request, takes a pool slot and
 * fills in the basic links; CreateObject adds attachment to a parent and the expansion of parts,
 * and CreateFinishedObject wraps that for complete buildings and units. Results and extra
 * arguments travel through globals: LAST_CREATED_OBJECT carries the new object out, the CREATION_
 * variables carry link data and facing in. Type lookups read creation_hooks.types, which
 * StartObjectCreation sets, so that call comes before any creation.
 */
#include "sim/object_create.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "data/error_log.h"
#include "engine/base/cp1251.h"
#include "data/object_derived.h"
#include "data/object_type.h"
#include "data/object_type_link.h"
#include "data/players.h"
#include "map/cell_queries.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "map/world_file.h"
#include "sim/game_step.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/type_flags.h"
#include "sim/object_init.h"

// Overwritten at the start of PlaceNewObject, with null too, and not cleared afterwards, so it
// keeps the parent of the latest request.
GAME_OBJECT* CREATION_PARENT = nullptr;
// PlaceNewObject reads this and the record below only when it is given a parent, so they must be
// set before such a call.
const TYPE_SLOT_ENTRY* CREATION_LINK_SLOT = &EmptySlotEntry;
const TYPE_LINK_RECORD* CREATION_LINK_RECORD = &EmptyLinkEntry;
// Switched off around a creation that must ignore the map and then put back to its former value.
// It matters only for parentless objects that occupy cells.
bool PLACEMENT_CHECK = true;
// Written only when a test really runs; after a creation that skipped the test it still holds an
// earlier answer.
int32_t PLACEMENT_RESULT = kPlacementAllowed;
// The creation callbacks for the map set this back to -1 after use, so a facing applies to one
// object; the mirrored flag below stays until the next setCreationFacing or session start.
int32_t CREATION_FACING = -1;
uint8_t CREATION_MIRRORED = 0;

// Shared empty entries: an object placed without a parent points at these instead of null.
const TYPE_SLOT_ENTRY EmptySlotEntry{};
const TYPE_LINK_RECORD EmptyLinkEntry{};

namespace {

OBJECT_CREATION_HOOKS creation_hooks;
// Indexed by type index. Objects keep pointers to the slots and links stored in here, so the table
// must not be resized or reordered while such objects exist.
std::vector<TYPE_PARTS> type_parts;

// The types whose living and commanded flags a part cleared, with what they were.
struct CLEARED_TYPE {
    // Tells which type list the index belongs to; RestorePartTypeFlags skips entries whose list is
    // no longer the current one.
    const OBJECT_TYPE_LIST* list;
    int32_t index;
    uint8_t active;
    uint8_t playable;
};
std::vector<CLEARED_TYPE> cleared_types;

// The hooks hold the list as const, but part flags and construction stages have to be changed in
// it, and those writes go through here.
OBJECT_TYPE_LIST* Types() { return const_cast<OBJECT_TYPE_LIST*>(creation_hooks.types); }

OBJECT_TYPE* TypeAt(int32_t index) {
    OBJECT_TYPE_LIST* list = Types();
    return list != nullptr && index >= 0 && static_cast<size_t>(index) < list->types.size()
               ? &list->types[static_cast<size_t>(index)]
               : nullptr;
}

MapGrid* LayerMap(int32_t layer) { return layer >= 0 && layer < kMaxLoadedMaps ? LoadedMaps[layer] : nullptr; }

void Log(const String& line) { WriteErrorLog(line); }

String TypeName(const GAME_OBJECT& object) { return object.type != nullptr ? object.type->name : String(); }

// The parts' types take no part in play: not living, not commanded.
void ClearPartTypeFlags(int32_t index) {
    OBJECT_TYPE* type = TypeAt(index);
    if (type == nullptr) return;
    // Only the first clearing of a type is recorded. By the second part of that type the flags are
    // already 0, and recording them again would lose the original values.
    const bool known = std::any_of(cleared_types.begin(), cleared_types.end(), [&](const CLEARED_TYPE& c) {
        return c.list == creation_hooks.types && c.index == index;
    });
    if (!known) cleared_types.push_back({creation_hooks.types, index, type->active, type->playable});
    type->active = 0;
    type->playable = 0;
}

// The test moves its own scan cursor; the object goes where it was asked for, not there.
int32_t DefaultPlacement(int32_t row, int32_t column, int32_t type, int32_t player, int32_t layer) {
    const MapGrid* map = LayerMap(layer);
    if (map == nullptr) return 12;
    return TestPlacement(*map, row, column, type, player, false, creation_hooks.gameBuild, -1);
}

// The order of tests matters: projectiles and effects go first, research has its own pool only in
// the game, and what is left is split into passive and main. AttachToParentSlot uses the same
// passive test to find siblings.
OBJECT_POOL* PoolFor(const OBJECT_TYPE& type) {
    if (type.kind == kObjectProjectile || type.kind == kObjectEffect) return GetPool(kPoolProjectiles);
    if (type.kind == kObjectResearch && creation_hooks.gameBuild) return GetPool(kPoolResearch);
    return GetPool(IsPassiveObjectType(type, !creation_hooks.gameBuild) ? kPoolPassive : kPoolMain);
}

bool SameName(const String& a, const String& b) { return a.view() == b.view(); }

// Returns the first slot with that name, or the shared empty entry, so the result is never null.
const TYPE_SLOT_ENTRY* SlotNamed(int32_t type_index, const String& name) {
    if (const TYPE_PARTS* parts = PartsOf(type_index))
        for (const TYPE_SLOT_ENTRY& slot : parts->slots)
            if (SameName(slot.name, name)) return &slot;
    return &EmptySlotEntry;
}

// A passenger's size: the type's size value, 2 for a living type without one.
int32_t SizeOf(const GAME_OBJECT& object) {
    return object.type != nullptr ? PassengerSize(*object.type, object.owner) : 0;
}

// Clears LAST_CREATED_OBJECT so that no caller takes an older object for the new one; the null it
// returns becomes false in functions that return bool.
GAME_OBJECT* FailCreation() {
    LAST_CREATED_OBJECT = nullptr;
    return nullptr;
}

bool NumbersParts(const OBJECT_TYPE* type) { return type != nullptr && NumbersItsParts(*type); }

// Depth-first expansion of the parts of `top`, on a stack of fixed depth; a link whose part
// cannot be made is tried kPartTries times, then skipped.
void ExpandParts(GAME_OBJECT& top, int32_t layer) {
    const TYPE_PARTS* top_parts = PartsOf(top.typeIndex);
    if (top_parts == nullptr || top_parts->links.empty()) return;
    // One level of the walk: the object whose links are being handled, the next link to handle,
    // and the failures so far on that link.
    struct FRAME {
        GAME_OBJECT* object;
        size_t link;
        int tries;
    };
    FRAME stack[kPartStackDepth];
    int depth = 0;
    stack[depth++] = {&top, 0, 0};
    // Parts are placed with no forced slot; the caller's value comes back once the whole tree is
    // done.
    const int32_t saved_forced = FORCED_SLOT_INDEX;
    FORCED_SLOT_INDEX = -1;
    // One counter runs through the whole tree, not one per owner. With links A, self, B on the top
    // object and no nested parts, A gets 0, the top object 1 and B 2.
    int32_t order = 0;
    bool depth_reported = false;
    while (depth > 0) {
        FRAME& frame = stack[depth - 1];
        GAME_OBJECT& owner = *frame.object;
        TYPE_PARTS* parts = owner.typeIndex < type_parts.size() ? &type_parts[owner.typeIndex] : nullptr;
        if (parts == nullptr || frame.link >= parts->links.size()) {
            --depth;
            continue;
        }
        TYPE_LINK_RECORD& link = parts->links[frame.link];
        // Stored in a byte and capped at 254, so link 300 is kept as 254 and the value 255 is
        // never written here.
        const auto link_index = static_cast<uint8_t>(std::min<size_t>(frame.link, 254));
        // The self entry marks where the owner itself stands among its parts; it takes the next
        // order number and makes no object.
        if (link.selfEntry) {
            owner.childOrder = order++;
            owner.parentSlotNumber = link_index;
            ++frame.link;
            continue;
        }
        if (!link.active) {
            ++frame.link;
            continue;
        }
        if (link.alternatives.empty()) {
            Log(String("Объект "_cp.text) + TypeName(owner) + String(": Не найдена связь "_cp.text));
            // This switches the link off in the shared type data, so later objects of the type
            // skip it without logging again.
            link.active = 0;
            ++frame.link;
            continue;
        }
        const int count = static_cast<int>(link.alternatives.size());
        // The draw is repeated on each try, so a retry may pick another alternative of the same
        // link.
        const int32_t part_type = link.alternatives[static_cast<size_t>(SimRandom(count - 1, 0))];
        // The slot comes from the part's type and the record from the owner's type, matched by
        // name. PlaceNewObject copies both pointers into the part, so they are set just before the
        // call.
        CREATION_LINK_SLOT = SlotNamed(part_type, link.name);
        CREATION_LINK_RECORD = &link;
        // With a parent given there is no placement test, so a failure here means a bad type,
        // player or layer, or a pool that is absent or full.
        if (!PlaceNewObject(owner.cellX, owner.cellY, part_type, owner.owner, layer, &owner)) {
            if (++frame.tries >= kPartTries) {
                Log(String("Объект "_cp.text) + TypeName(owner) + String(": часть не создана, связь "_cp.text) + link.name);
                frame.tries = 0;
                ++frame.link;
            }
            continue;
        }
        frame.tries = 0;
        GAME_OBJECT& part = *LAST_CREATED_OBJECT;
        // The root is the top object at every depth, while parent, set by PlaceNewObject, is the
        // direct owner. The tick is written along with the pointer.
        part.root = &top;
        part.rootTick = top.creationTick;
        part.direction = top.direction;
        part.mirrored = top.mirrored;
        part.nextMirrored = top.nextMirrored;
        // Counts parts of all depths on the top object, not only its direct ones.
        if (NumbersParts(top.type)) ++top.childCount;
        ClearPartTypeFlags(part_type);
        // Moved on before a nested part is pushed, so that the walk resumes at the owner's next
        // link when that part is finished.
        ++frame.link;
        const TYPE_PARTS* own = PartsOf(part_type);
        if (own != nullptr && !own->links.empty()) {
            // A part beyond the depth limit is still made and numbered like a plain part, but its
            // own parts are not; this is logged once per top object.
            if (depth < kPartStackDepth) {
                stack[depth++] = {&part, 0, 0};
                // A part with links of its own gets no number here; its self entry gives it one
                // when the walk reaches it, after the parts listed before that entry.
                continue;
            }
            if (!depth_reported) {
                Log(String("Объект "_cp.text) + TypeName(top) + String(": части вложены слишком глубоко"_cp.text));
                depth_reported = true;
            }
        }
        part.childOrder = order++;
        part.parentSlotNumber = link_index;
    }
    // The globals go back to neutral values, so that a later placement with a parent does not pick
    // up the link of the last part.
    FORCED_SLOT_INDEX = saved_forced;
    CREATION_LINK_SLOT = &EmptySlotEntry;
    CREATION_LINK_RECORD = &EmptyLinkEntry;
}

// Limits instead of wrapping: 300 becomes 255 and -5 becomes 0.
uint8_t ClampByte(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

int32_t MainSlotOf(const GAME_OBJECT* object) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    return pool != nullptr && object != nullptr ? pool->SlotOf(object) : -1;
}

// Checks the slot range only. The entry may be unused or dying, so callers that care must test
// inUse and dyingTicks.
GAME_OBJECT* MainObject(int32_t slot) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || slot < 0 || slot >= pool->count || slot >= pool->capacity) return nullptr;
    return &(*pool)[slot];
}

// Copies `source` into a new ghost of pool 2; none when the pool is full.
GAME_OBJECT* MakeGhost(const GAME_OBJECT& source) {
    OBJECT_POOL* pool = GetPool(kPoolGhosts);
    if (pool == nullptr || creation_hooks.types == nullptr) return nullptr;
    GAME_OBJECT* ghost = AddObjectToPool(*pool, *creation_hooks.types, source.cellX, source.cellY, source.typeIndex,
                                         source.owner, source.layer, false);
    if (ghost == nullptr) return nullptr;
    // CopyObjectState leaves the owned queue and route alone, so whatever the new entry owns is
    // released here; the copied queue count is then zeroed because the ghost has no queue.
    ghost->ReleaseOwned();
    CopyObjectState(*ghost, source);
    ghost->queueCount = 0;
    // A ghost starts with empty sight, is its own root, lies off screen and is in no player link,
    // whatever the source had.
    ghost->sight = OBJECT_SIGHT{};
    ghost->root = ghost;
    ghost->screenX = ghost->screenY = kOffScreen;
    ghost->playerLinks.fill(nullptr);
    return ghost;
}

}  // namespace

// Prefers the loaded resource list when it differs from the one the session was started with; with
// nothing loaded, the session's list is returned.
const OBJECT_TYPE_LIST* CurrentTypeList() {
    const OBJECT_TYPE_LIST* loaded = GetGameResources().types.get();
    return loaded == nullptr || creation_hooks.types == loaded ? creation_hooks.types : loaded;
}

// Stricter than TypeAt: the index must also lie below typeCount, not just inside the vector.
const OBJECT_TYPE* SessionTypeAt(int32_t index) {
    const OBJECT_TYPE_LIST* list = creation_hooks.types;
    if (list == nullptr || index < 0 || index >= list->typeCount || static_cast<size_t>(index) >= list->types.size())
        return nullptr;
    return &list->types[static_cast<size_t>(index)];
}

std::vector<TYPE_PARTS>& TypeParts() { return type_parts; }

// Null means the index is outside the table; a type inside it without parts gives an entry with
// empty lists.
const TYPE_PARTS* PartsOf(int32_t type_index) {
    return type_index >= 0 && static_cast<size_t>(type_index) < type_parts.size()
               ? &type_parts[static_cast<size_t>(type_index)]
               : nullptr;
}

OBJECT_CREATION_HOOKS& GetObjectCreationHooks() { return creation_hooks; }


bool OccupiesCells(const OBJECT_TYPE& type) {
    return !IsOffMapType(type) && (type.kind == kObjectUnit || type.kind == kObjectBuilding);
}

// Makes exactly one object, without its parts and without updating the parent's counts. x is the
// row and y the column. On success LAST_CREATED_OBJECT is the new object, on failure it is null.
bool PlaceNewObject(int32_t x, int32_t y, int32_t type_index, int32_t player, int32_t layer, GAME_OBJECT* parent) {
    CREATION_PARENT = parent;
    const OBJECT_TYPE* type = TypeAt(type_index);
    // The neutral owner is the highest player number accepted, and the layer has to fit the byte
    // it is stored in.
    if (type == nullptr || player < 0 || player > kNeutralOwner || layer < 0 || layer > 255) return FailCreation();
    // A part stands on its owner's cell, so it is neither tested for placement nor entered in the
    // map grid.
    const bool occupies = OccupiesCells(*type) && parent == nullptr;
    if (occupies && PLACEMENT_CHECK) {
        // An installed hook replaces the built-in test; any answer other than kPlacementAllowed
        // stops the creation before a pool slot is taken.
        PLACEMENT_RESULT = creation_hooks.testPlacement
                               ? creation_hooks.testPlacement(x, y, parent, type_index, player, layer)
                               : DefaultPlacement(x, y, type_index, player, layer);
        if (PLACEMENT_RESULT != kPlacementAllowed) return FailCreation();
    }
    OBJECT_POOL* pool = PoolFor(*type);
    if (pool == nullptr) return FailCreation();
    GAME_OBJECT* object = AddObjectToPool(*pool, *creation_hooks.types, x, y, static_cast<uint16_t>(type_index),
                                          static_cast<uint8_t>(player), static_cast<uint8_t>(layer), true);
    if (object == nullptr) return FailCreation();  // a full pool refuses like a refused placement
    object->creationTick = GAME_TICK;
    object->removed = object->undoHold = 0;
    object->parent = parent;
    // Links to other objects are stored as a pointer plus that object's creation tick; change both
    // together.
    object->parentTick = parent != nullptr ? parent->creationTick : 0;
    object->linkSlot = parent != nullptr ? CREATION_LINK_SLOT : &EmptySlotEntry;
    object->linkRecord = parent != nullptr ? CREATION_LINK_RECORD : &EmptyLinkEntry;
    // Without a parent an object is always its own root. This comes before the next line, which
    // reads through root.
    if (object->root == nullptr || parent == nullptr) object->root = object;
    object->rootTick = object->root->creationTick;
    if (object->partner == nullptr) object->partner = object;
    object->sight = OBJECT_SIGHT{};
    if (type->kind == kObjectProjectile || type->kind == kObjectEffect) object->hitPoints = 0;
    if (parent != nullptr) object->parentTypeIndex = parent->typeIndex;
    // Equal points mean a complete object, for example 400 built of 400; a building still under
    // construction does not report its type here.
    if (object->builtPoints == object->maxHitPoints) creation_hooks.setTypeState(player, type_index, 2);
    if (occupies) {
        const int32_t number = pool->SlotOf(object);
        MapGrid* map = LayerMap(layer);
        // The grid stores main pool slot numbers, so objects of other pools stay out. A footprint
        // of 2 by 3 at 10, 20 is passed with the far corner 12, 23.
        if (map != nullptr && pool == GetPool(kPoolMain))
            PlaceObject(*map, number, type_index, x, y, x + type->footprintWidth, y + type->footprintHeight);
        if (type->kind == kObjectBuilding) {
            object->moveFramesDone = object->runFramesLeft = 0;
            object->visibleToLocal = creation_hooks.isVisibleToLocal(*object) ? 1 : 0;
            // A new building has at least one built point: 0 of 500 becomes 1 of 500. A type with
            // no hit points stays at 0 and so counts as complete below.
            if (object->builtPoints == 0 && object->maxHitPoints != 0) object->builtPoints = 1;
            // A building sees once complete; one under construction gets its sight later.
            if (object->builtPoints == object->maxHitPoints) AddObjectSight(*object);
        } else {
            AddObjectSight(*object);
        }
    }
    if (type->kind == kObjectResearch && !creation_hooks.gameBuild) creation_hooks.researchBookkeeping(*object);
    if (IsMainObjectType(*type)) creation_hooks.refreshMainObject(player);
    LAST_CREATED_OBJECT = object;
    return true;
}

// Places the object, hangs it on the parent if there is one, then builds its parts. A failed part
// does not undo the object: the result is still true.
bool CreateObject(int32_t x, int32_t y, int32_t type_index, int32_t player, int32_t layer, GAME_OBJECT* parent) {
    // The object starts with empty link entries even under a parent; AttachToParentSlot picks the
    // real ones.
    CREATION_LINK_SLOT = &EmptySlotEntry;
    CREATION_LINK_RECORD = &EmptyLinkEntry;
    if (!PlaceNewObject(x, y, type_index, player, layer, parent)) {
        LAST_CREATED_OBJECT = nullptr;
        return false;
    }
    GAME_OBJECT& top = *LAST_CREATED_OBJECT;
    creation_hooks.noteTypeMet(player, type_index);
    if (parent != nullptr) {
        top.parent = nullptr;
        // This call sets the link, order, counts and AI membership but not parent, root or their
        // ticks, which is why those are written right after it.
        AttachToParentSlot(top, *parent);
        top.parent = parent;
        top.parentTick = parent->creationTick;
        // A parent that is itself a part passes on its own root; one without a root becomes the
        // root.
        top.root = parent->root != nullptr ? parent->root : parent;
        top.rootTick = top.root->creationTick;
        creation_hooks.recomputeHeightOffset(top);
    }
    ExpandParts(top, layer);
    // Expansion leaves the global at the last part, or at null after a failed one, so it is
    // pointed back at the top object.
    LAST_CREATED_OBJECT = &top;
    return true;
}

// Only buildings and units can be made this way; any other kind fails. Placement rules apply as in
// CreateObject, so PLACEMENT_CHECK still counts.
bool CreateFinishedObject(int32_t type_index, int32_t x, int32_t y, int32_t player, int32_t layer,
                          bool set_population) {
    OBJECT_TYPE* type = TypeAt(type_index);
    if (type == nullptr) return FailCreation() != nullptr;
    if (type->kind == kObjectBuilding) {
        // One stage for the duration, so that the initialisation makes it complete.
        const uint8_t stages = type->constructionFrames;
        const uint16_t first = type->firstProductionFrame;
        if (stages > 1) {
            // With 4 stages and first production frame 10, the type briefly has 1 stage and
            // production frame 13. Types with 0 or 1 stages are left alone.
            type->firstProductionFrame = static_cast<uint16_t>(first + stages - 1);
            type->constructionFrames = 1;
        }
        const bool made = CreateObject(x, y, type_index, player, layer, nullptr);
        // The type is shared by all its objects, so both values are restored whether or not the
        // creation worked.
        type->constructionFrames = stages;
        type->firstProductionFrame = first;
        return made;
    }
    if (type->kind == kObjectUnit) {
        if (!CreateObject(x, y, type_index, player, layer, nullptr)) return false;
        // The share is the unit's passenger size, limited to 255.
        if (set_population) LAST_CREATED_OBJECT->populationShare = ClampByte(SizeOf(*LAST_CREATED_OBJECT));
        return true;
    }
    // FailCreation returns null, so this is always false; the call is there to clear
    // LAST_CREATED_OBJECT.
    return FailCreation() != nullptr;
}

GAME_OBJECT* CreateTreeFire(int32_t row, int32_t column, int32_t layer, int32_t burn_time) {
    const OBJECT_TYPE* fire = TypeAt(creation_hooks.treeFireType);
    int32_t width = 1;
    int16_t anchor_x = 0, anchor_y = 0;
    // The hook fills in width and anchor for the tree in that cell; without a fire type, a hook or
    // a tree nothing is made.
    if (fire == nullptr || !creation_hooks.treeAt || !creation_hooks.treeAt(row, column, layer, width, anchor_x, anchor_y))
        return nullptr;
    // The fire is placed at the tree's last column and moved back below: a tree of width 3 at
    // column 20 places it at 22, then cellY is set to 20. A width below 1 counts as 1.
    if (!PlaceNewObject(row, column + std::max(width, 1) - 1, creation_hooks.treeFireType, kNeutralOwner, layer, nullptr))
        return nullptr;
    GAME_OBJECT& object = *LAST_CREATED_OBJECT;
    object.pixelX = anchor_x;
    object.pixelY = anchor_y;
    object.flightX = object.flightY = 0;
    object.cellX = static_cast<int16_t>(row);
    object.cellY = static_cast<int16_t>(column);
    object.effectMode = 2;
    // A one-frame fire burns in one stage.
    const int32_t frames = creation_hooks.fireFrames ? creation_hooks.fireFrames(*fire) : 1;
    const int32_t stages = frames > 1 ? frames - 1 : 1;
    // flightDX holds the burn time per stage here, not a movement. A burn time of 90 with 10
    // frames gives 9 stages of 10.0 and a frameWait of 9; the division keeps fractions.
    object.flightDX = static_cast<double>(burn_time) / static_cast<double>(stages);
    object.frameWait = static_cast<uint16_t>(std::max(frames - 1, 0));
    // Started last, after the position, mode and timing fields have their final values.
    creation_hooks.startAnimation(object);
    return &object;
}

// Copies the building, then its direct parts that are not living, then its fire. If the building's
// own ghost cannot be made, nothing else is copied; a part that finds no room is skipped.
void CreateFogGhost(GAME_OBJECT& building) {
    // Saved and put back at the end, so making ghosts does not disturb a caller that still uses
    // the last created object.
    GAME_OBJECT* const last = LAST_CREATED_OBJECT;
    GAME_OBJECT* ghost = MakeGhost(building);
    if (ghost != nullptr) {
        ghost->sourceObject = &building;
        ghost->sourceTick = building.creationTick;
        if (NumbersParts(building.type)) {
            if (OBJECT_POOL* passive = GetPool(kPoolPassive)) {
                for (int32_t slot = 0; slot < passive->count && slot < passive->capacity; ++slot) {
                    GAME_OBJECT& part = (*passive)[slot];
                    // Nested parts are not reached, since only those whose parent is the building
                    // itself pass; free entries, dying parts and living ones are left out.
                    if (part.parent != &building || !part.inUse || part.dyingTicks != 0 || IsLivingType(part.type))
                        continue;
                    if (GAME_OBJECT* copy = MakeGhost(part)) {
                        // The copied pointers still lead to the real building, so the part's copy
                        // is moved under the ghost. The tick equals the building's, because
                        // CopyObjectState copies creationTick.
                        copy->parent = copy->root = ghost;
                        copy->parentTick = copy->rootTick = ghost->creationTick;
                        copy->sourceObject = &part;
                        copy->sourceTick = part.creationTick;
                    }
                }
            }
        }
        if (building.effectMode != 0 && building.type != nullptr) {
            if (OBJECT_POOL* effects = GetPool(kPoolProjectiles)) {
                // A fire is matched by place: for a building at column 20 with width 3 it is
                // looked for at column 22 of the same row. Mode 1 is required, so tree fires,
                // which have mode 2, are not taken.
                const int32_t fire_column = building.cellY + building.type->footprintWidth - 1;
                for (int32_t slot = 0; slot < effects->count && slot < effects->capacity; ++slot) {
                    GAME_OBJECT& fire = (*effects)[slot];
                    if (!fire.inUse || fire.type == nullptr || fire.type->kind != kObjectEffect || fire.effectMode != 1 ||
                        fire.cellX != building.cellX || fire.cellY != fire_column)
                        continue;
                    if (GAME_OBJECT* copy = MakeGhost(fire)) {
                        // Unlike the part copies, which refer to the original part, the fire's
                        // copy has the building's ghost as its source.
                        copy->sourceObject = ghost;
                        copy->sourceTick = ghost->creationTick;
                    }
                }
            }
        }
    }
    LAST_CREATED_OBJECT = last;
}

// The owned queue and route stay the destination's: a shared pointer would be freed twice.
void CopyObjectState(GAME_OBJECT& d, const GAME_OBJECT& s) {
    if (&d == &s) return;
    // The copy goes field by field, and a field that is not listed keeps the destination's value,
    // as sight does. New state has to be added here by hand unless the object owns it.
    d.type = s.type;
    d.typeIndex = s.typeIndex;
    d.creationTick = s.creationTick;
    d.owner = s.owner;
    d.layer = s.layer;
    d.hitPoints = s.hitPoints;
    d.hitPointDrift = s.hitPointDrift;
    d.maxHitPoints = s.maxHitPoints;
    d.builtPoints = s.builtPoints;
    d.strength = s.strength;
    d.defence = s.defence;
    d.magic = s.magic;
    d.magicCountdown = s.magicCountdown;
    d.populationGrown = s.populationGrown;
    d.growthCountdown = s.growthCountdown;
    d.populationShare = s.populationShare;
    d.hitKind = s.hitKind;
    d.stateByte15 = s.stateByte15;
    d.invisibility = s.invisibility;
    d.invisibilityCountdown = s.invisibilityCountdown;
    d.invisibleMode = s.invisibleMode;
    d.transparency = s.transparency;
    d.transparencyCountdown = s.transparencyCountdown;
    d.revealCountdown = s.revealCountdown;
    d.shownTo = s.shownTo;
    d.groups = s.groups;
    std::copy(std::begin(s.heroBytes), std::end(s.heroBytes), std::begin(d.heroBytes));
    d.teleportNumber = s.teleportNumber;
    d.teleportTarget = s.teleportTarget;
    d.name = s.name;
    d.inUse = s.inUse;
    d.removed = s.removed;
    d.undoHold = s.undoHold;
    d.dyingTicks = s.dyingTicks;
    d.deathCountdown = s.deathCountdown;
    d.hidden = s.hidden;
    d.keepSlot = s.keepSlot;
    d.visibleToLocal = s.visibleToLocal;
    d.rallyX = s.rallyX;
    d.rallyY = s.rallyY;
    d.carriedAmount = s.carriedAmount;
    d.carriedKind = s.carriedKind;
    d.patrolAX = s.patrolAX;
    d.patrolAY = s.patrolAY;
    d.patrolBX = s.patrolBX;
    d.patrolBY = s.patrolBY;
    d.cellX = s.cellX;
    d.cellY = s.cellY;
    d.pixelX = s.pixelX;
    d.pixelY = s.pixelY;
    d.screenX = s.screenX;
    d.screenY = s.screenY;
    d.animation = s.animation;
    d.animSequence = s.animSequence;
    d.animFrame = s.animFrame;
    d.speedPattern = s.speedPattern;
    d.speedPatternPosition = s.speedPatternPosition;
    d.runNow = s.runNow;
    d.moveFramesDone = s.moveFramesDone;
    d.runFramesLeft = s.runFramesLeft;
    d.moveFramesLeft = s.moveFramesLeft;
    d.moveSwitchFrame = s.moveSwitchFrame;
    d.scriptPosition = s.scriptPosition;
    d.frameWait = s.frameWait;
    d.stateWord51 = s.stateWord51;
    d.lastWait = s.lastWait;
    d.sprite = s.sprite;
    d.sound = s.sound;
    d.runLoop = s.runLoop;
    d.endMode = s.endMode;
    d.nextAnimation = s.nextAnimation;
    d.repeatsDone = s.repeatsDone;
    d.direction = s.direction;
    d.mirrored = s.mirrored;
    d.nextMirrored = s.nextMirrored;
    d.turnState = s.turnState;
    d.turnSavedAnimation = s.turnSavedAnimation;
    d.reservedCellX = s.reservedCellX;
    d.reservedCellY = s.reservedCellY;
    d.cellWordA = s.cellWordA;
    d.cellWordB = s.cellWordB;
    d.height = s.height;
    d.cruiseHeight = s.cruiseHeight;
    d.idleHeightOffset = s.idleHeightOffset;
    d.settledHeight = s.settledHeight;
    d.landingState = s.landingState;
    d.idleCountdown = s.idleCountdown;
    d.verticalOffset = s.verticalOffset;
    d.placementByte = s.placementByte;
    std::copy(std::begin(s.placementWords), std::end(s.placementWords), std::begin(d.placementWords));
    // The count is copied without the queue it describes, so the caller must make the two agree;
    // MakeGhost sets it to 0.
    d.queueCount = s.queueCount;
    d.command = s.command;
    d.commandValue = s.commandValue;
    d.actionCount = s.actionCount;
    d.actionStep = s.actionStep;
    d.commandCodeByte = s.commandCodeByte;
    d.commandCode = s.commandCode;
    d.previousCommandCode = s.previousCommandCode;
    d.turnIdleState = s.turnIdleState;
    d.effectValue = s.effectValue;
    d.targetChecksOn = s.targetChecksOn;
    d.retargetHandler = s.retargetHandler;
    d.checkHandler = s.checkHandler;
    d.tickHandler = s.tickHandler;
    d.blockingObject = s.blockingObject;
    std::copy(std::begin(s.stateWords79), std::end(s.stateWords79), std::begin(d.stateWords79));
    d.storeX = s.storeX;
    d.storeY = s.storeY;
    d.storeObject = s.storeObject;
    d.alarmDelay = s.alarmDelay;
    d.stateByte106 = s.stateByte106;
    d.queueChanged = s.queueChanged;
    d.resourceWait = s.resourceWait;
    d.passengerRelease = s.passengerRelease;
    d.hasOrders = s.hasOrders;
    d.useWindUp = s.useWindUp;
    d.useRepeat = s.useRepeat;
    d.holdsPosition = s.holdsPosition;
    d.pendingType = s.pendingType;
    d.hitState131 = s.hitState131;
    d.sightingCountdown = s.sightingCountdown;
    d.stateValue133 = s.stateValue133;
    d.stateValue134 = s.stateValue134;
    d.waitTicks = s.waitTicks;
    d.stuckTicks = s.stuckTicks;
    d.driverState = s.driverState;
    d.neutralPairMark = s.neutralPairMark;
    d.toolSlot = s.toolSlot;
    d.useRecord = s.useRecord;
    d.lastUseRecord = s.lastUseRecord;
    d.savedAnimation = s.savedAnimation;
    d.pendingTool = s.pendingTool;
    d.weaponSwap = s.weaponSwap;
    d.actionStarted = s.actionStarted;
    d.stateByte148 = s.stateByte148;
    std::copy(std::begin(s.fireCounters), std::end(s.fireCounters), std::begin(d.fireCounters));
    d.aiPointFlag = s.aiPointFlag;
    d.stateByte160 = s.stateByte160;
    d.transportTicks = s.transportTicks;
    d.autoSpellState = s.autoSpellState;
    d.madnessTicks = s.madnessTicks;
    d.falling = s.falling;
    d.allySpell = s.allySpell;
    d.enemySpell = s.enemySpell;
    d.aiGuard = s.aiGuard;
    d.stateByte169 = s.stateByte169;
    d.settleFlags[0] = s.settleFlags[0];
    d.settleFlags[1] = s.settleFlags[1];
    d.queueRefunded = s.queueRefunded;
    d.hitFlash = s.hitFlash;
    d.invulnerable = s.invulnerable;
    d.noFlight = s.noFlight;
    d.hitState170 = s.hitState170;
    std::copy(std::begin(s.carrierState), std::end(s.carrierState), std::begin(d.carrierState));
    std::copy(std::begin(s.stateWords173), std::end(s.stateWords173), std::begin(d.stateWords173));
    // These pointers are copied as they are and still lead to the source's relations. The ticks
    // paired with parent, root and source are not copied; CreateFogGhost sets them for the part
    // copies.
    d.parent = s.parent;
    d.root = s.root;
    d.partner = s.partner;
    d.linkSlot = s.linkSlot;
    d.linkRecord = s.linkRecord;
    d.childOrder = s.childOrder;
    d.parentSlotNumber = s.parentSlotNumber;
    d.childCount = s.childCount;
    d.carriedLoad = s.carriedLoad;
    d.parentTypeIndex = s.parentTypeIndex;
    d.sourceObject = s.sourceObject;
    std::copy(std::begin(s.hitLinks), std::end(s.hitLinks), std::begin(d.hitLinks));
    d.attacker = s.attacker;
    d.lastHostile = s.lastHostile;
    d.playerLinks = s.playerLinks;
    d.aiBase = s.aiBase;
    d.aiGroup = s.aiGroup;
    d.aiCommand = s.aiCommand;
    d.layerTarget = s.layerTarget;
    d.attackTarget = s.attackTarget;
    d.spellTarget = s.spellTarget;
    d.flightX = s.flightX;
    d.flightY = s.flightY;
    d.flightDX = s.flightDX;
    d.flightDY = s.flightDY;
    d.speedX = s.speedX;
    d.speedY = s.speedY;
    d.scatterX = s.scatterX;
    d.scatterY = s.scatterY;
    d.flightStep = s.flightStep;
    d.trajectoryFlags = s.trajectoryFlags;
    d.impactHeight = s.impactHeight;
    d.buildingFogState = s.buildingFogState;
    d.effectMode = s.effectMode;
}

// Finds the parent link that the object fits, renumbers the children where the parent's type asks
// for it, and adds to the parent's count and load. The object must already have its type, owner
// and typeIndex.
void AttachToParentSlot(GAME_OBJECT& object, GAME_OBJECT& parent) {
    const TYPE_PARTS* own = PartsOf(object.typeIndex);
    TYPE_PARTS* parent_parts =
        parent.typeIndex < type_parts.size() ? &type_parts[parent.typeIndex] : nullptr;
    const bool passive = object.type != nullptr && IsPassiveObjectType(*object.type, !creation_hooks.gameBuild);
    OBJECT_POOL* pool = GetPool(passive ? kPoolPassive : kPoolMain);
    // Counts the parent's live children on one link, leaving out the object itself. Links are
    // compared by address, so each record counts separately even when names are equal.
    auto children_of = [&](const TYPE_LINK_RECORD* link) {
        int32_t n = 0;
        if (pool == nullptr) return n;
        for (int32_t slot = 0; slot < pool->count && slot < pool->capacity; ++slot) {
            const GAME_OBJECT& other = (*pool)[slot];
            if (&other != &object && other.inUse && other.dyingTicks == 0 && other.parent == &parent &&
                other.linkRecord == link)
                ++n;
        }
        return n;
    };
    if (own != nullptr && parent_parts != nullptr) {
        bool found = false;
        // The first of the object's slots that has a matching parent link wins. Among links of
        // that name the one with the fewest children is taken, the earliest on a tie: with 2, 1
        // and 1 children the second link is chosen.
        for (const TYPE_SLOT_ENTRY& slot : own->slots) {
            const TYPE_LINK_RECORD* best = nullptr;
            size_t best_index = 0;
            int32_t fewest = 0;
            for (size_t i = 0; i < parent_parts->links.size(); ++i) {
                const TYPE_LINK_RECORD& link = parent_parts->links[i];
                if (!SameName(link.name, slot.name)) continue;
                const int32_t n = children_of(&link);
                if (best == nullptr || n < fewest) {
                    best = &link;
                    best_index = i;
                    fewest = n;
                }
            }
            if (best != nullptr) {
                object.linkSlot = &slot;
                object.linkRecord = best;
                object.parentSlotNumber = static_cast<uint8_t>(std::min<size_t>(best_index, 254));
                found = true;
                break;
            }
        }
        (void)found;
    }
    if (NumbersParts(parent.type) && pool != nullptr) {
        // The new object is put in first and the sort is stable, so it comes before siblings with
        // the same slot number: joining slots 0, 2, 2 with slot 2, it gets order 1.
        std::vector<GAME_OBJECT*> children{&object};
        for (int32_t slot = 0; slot < pool->count && slot < pool->capacity; ++slot) {
            GAME_OBJECT& other = (*pool)[slot];
            if (&other != &object && other.inUse && other.dyingTicks == 0 && other.parent == &parent)
                children.push_back(&other);
        }
        std::stable_sort(children.begin(), children.end(), [](const GAME_OBJECT* a, const GAME_OBJECT* b) {
            return a->parentSlotNumber < b->parentSlotNumber;
        });
        for (size_t i = 0; i < children.size(); ++i) children[i]->childOrder = static_cast<int32_t>(i);
        // The object counts together with the parts it already has: a parent with 3 and an object
        // with 2 give 6, limited to 255.
        parent.childCount = ClampByte(parent.childCount + object.childCount + 1);
    } else {
        object.childOrder = parent.childCount;
    }
    parent.carriedLoad = ClampByte(parent.carriedLoad + SizeOf(object));
    // The owner is compared first because it indexes PLAYER_AI. Under a computer player the object
    // joins its parent's base and group.
    if (object.owner < kPlayerCount && PLAYER_AI[object.owner]) {
        object.aiBase = parent.aiBase;
        object.aiGroup = parent.aiGroup;
    }
}

// Gives the part types back the flags they had before their first clearing. Entries of another
// list are dropped without being restored, and the record is empty afterwards.
void RestorePartTypeFlags() {
    for (const CLEARED_TYPE& c : cleared_types) {
        if (c.list != creation_hooks.types) continue;
        if (OBJECT_TYPE* type = TypeAt(c.index)) {
            type->active = c.active;
            type->playable = c.playable;
        }
    }
    cleared_types.clear();
}

// Connects the map code to the objects. The indices in these callbacks are slots of the main pool.
void InstallObjectCreation() {
    MAP_OBJECT_CREATION& c = GetMapObjectCreation();
    c.objectCount = [] {
        const OBJECT_POOL* pool = GetPool(kPoolMain);
        return pool != nullptr ? pool->count : 0;
    };
    // False only means that the slot is out of range; an unused or dying entry gives true with
    // alive set to false.
    c.objectAt = [](int32_t index, LIVE_MAP_OBJECT& out) {
        const GAME_OBJECT* o = MainObject(index);
        if (o == nullptr) return false;
        out.alive = o->inUse && o->dyingTicks == 0 && o->type != nullptr;
        out.mapNumber = o->layer;
        out.removed = o->removed != 0;
        out.heldByUndo = o->undoHold != 0;
        out.type = o->type != nullptr ? o->typeIndex : -1;
        out.row = o->cellX;
        out.column = o->cellY;
        // Mirrored directions 1 to 3 are reported as their opposite side: 1 becomes 7, 2 becomes 6
        // and 3 becomes 5. Other directions pass unchanged.
        out.facing = o->mirrored && o->direction > 0 && o->direction < 4 ? 8 - o->direction : o->direction;
        out.owner = o->owner;
        out.mirrored = o->mirrored;
        out.hitPoints = o->hitPoints;
        out.maxHitPoints = o->maxHitPoints;
        out.strength = o->strength;
        out.defence = o->defence;
        out.teleportNumber = o->teleportNumber;
        out.teleportTarget = o->teleportTarget;
        out.hero = o->heroBytes[0];
        out.name = o->name;
        return true;
    };
    c.objectsExist = [] { return GetPool(kPoolMain) != nullptr; };
    c.setCreationFacing = [](int32_t facing, uint8_t mirrored) {
        CREATION_FACING = facing;
        CREATION_MIRRORED = mirrored;
    };
    // Skips the placement test and puts the switch back afterwards, while create below obeys
    // whatever PLACEMENT_CHECK says.
    c.createFinished = [](int32_t type, int32_t row, int32_t column, int32_t owner, int32_t map) {
        const bool check = PLACEMENT_CHECK;
        PLACEMENT_CHECK = false;
        const bool made = CreateFinishedObject(type, row, column, owner, map, false);
        PLACEMENT_CHECK = check;
        CREATION_FACING = -1;
        return made;
    };
    c.create = [](int32_t row, int32_t column, int32_t type, int32_t owner, int32_t map) {
        const bool made = CreateObject(row, column, type, owner, map, nullptr);
        CREATION_FACING = -1;
        return made;
    };
    // Gives -1 when the last creation failed.
    c.lastCreated = [] { return MainSlotOf(LAST_CREATED_OBJECT); };
    c.applyRecord = [](int32_t index, const MAP_OBJECT& record, bool game) {
        (void)game;
        GAME_OBJECT* o = MainObject(index);
        if (o == nullptr) return;
        // Record values are limited to the field's range, so 70000 is stored as 65535.
        o->hitPoints = static_cast<uint16_t>(std::clamp(record.hitPoints, 0, 0xFFFF));
        o->maxHitPoints = static_cast<uint16_t>(std::clamp(record.maxHitPoints, 0, 0xFFFF));
        // Makes the object complete whatever its state was, since built points equal to the
        // maximum mean finished.
        o->builtPoints = o->maxHitPoints;
        o->strength = static_cast<uint16_t>(std::clamp(record.strength, 0, 0xFFFF));
        o->defence = static_cast<uint16_t>(std::clamp(record.defence, 0, 0xFFFF));
        o->teleportNumber = ClampByte(record.teleportNumber);
        o->teleportTarget = ClampByte(record.teleportTarget);
        o->heroBytes[0] = record.hero;
    };
    c.setName = [](int32_t index, const String& name) {
        if (GAME_OBJECT* o = MainObject(index)) o->name = name;
    };
}

// Starts a session: sets the hooks, brings the type data back to its starting values, resets the
// globals and installs the callbacks. The hooks come first because the steps after them read the
// current type list.
void StartObjectCreation() {
    GAME_RESOURCES& resources = GetGameResources();
    creation_hooks.types = resources.types.get();
    creation_hooks.gameBuild = !EditorMode;
    // Without type links the index is -1, which TypeAt turns into null, so CreateTreeFire makes
    // nothing.
    creation_hooks.treeFireType = resources.typeLinks ? resources.typeLinks->known.burningTrees : -1;
    // Done after the list is set, because only flags recorded for that same list are restored.
    RestorePartTypeFlags();
    if (OBJECT_TYPE_LIST* types = Types()) {
        // A negative typeCount is raised to 0 before the cast; as an unsigned value, -1 would be a
        // huge count and the whole vector would be reset.
        const size_t count = std::min(types->types.size(), static_cast<size_t>(std::max(types->typeCount, 0)));
        for (size_t i = 0; i < count; ++i) ResetObjectTypePlayerValues(types->types[i]);
    }
    PLACEMENT_CHECK = true;
    PLACEMENT_RESULT = kPlacementAllowed;
    FORCED_SLOT_INDEX = -1;
    CREATION_FACING = -1;
    CREATION_MIRRORED = 0;
    InstallObjectCreation();
    InstallObjectInit();
    GetSessionServices().createAlwaysVisibleObject = [] {
        const OBJECT_TYPE_LIST* list = creation_hooks.types;
        if (list == nullptr) return false;
        for (size_t i = 0; i < list->types.size(); ++i) {
            // Only the first type of this sort is tried; its result ends the search even when the
            // creation fails.
            if (!IsAlwaysVisibleType(list->types[i])) continue;
            const bool check = PLACEMENT_CHECK;
            PLACEMENT_CHECK = false;
            const bool made = CreateObject(1000, 1000, static_cast<int32_t>(i), kNeutralOwner, 0, nullptr);
            PLACEMENT_CHECK = check;
            // The object must land in slot 0 of the main pool, so this has to run before another
            // object takes that slot; otherwise the answer is false although the object exists.
            return made && MainSlotOf(LAST_CREATED_OBJECT) == 0;
        }
        return false;
    };
}
