#include "sim/targets.h"

#include <algorithm>
#include <climits>

#include "data/game_config.h"
#include "data/mission.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/sprite/sprite_manager.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_init.h"
#include "sim/object_passes.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/type_flags.h"

namespace {

// Borrowed, not owned: a list given to SetTargetTypes must stay alive while it is set here.
const OBJECT_TYPE_LIST* TargetTypes = nullptr;

// Stands in for a building site or a landscape object while it is measured; the landscape
// pseudo-type takes the sprite's footprint.
GAME_OBJECT ScratchObject;
OBJECT_TYPE ScratchLandscapeType;

// Commands aimed at objects whose masks name only some object kinds (repair, heal, the
// spells): they reach own and allied objects the owner need not see through fog.
constexpr uint32_t kObjectKindBits = 0x3FFFE0;
constexpr int kRaiseDead = 46;
constexpr int kInvisibleReach = 16;

const OBJECT_TYPE_LIST* Types() { return TargetTypes != nullptr ? TargetTypes : GetObjectCreationHooks().types; }

const OBJECT_TYPE* TypeAt(int index) {
    // The index must be below both typeCount and the length of the vector, so a count larger than
    // the stored list cannot read past its end.
    const OBJECT_TYPE_LIST* list = Types();
    if (list == nullptr || index < 0 || index >= list->typeCount || index >= static_cast<int>(list->types.size()))
        return nullptr;
    return &list->types[static_cast<size_t>(index)];
}

LANDSCAPE_SPRITE DescribeSprite(uint16_t sprite) {
    const auto& describe = GetCellQueryHooks().describe_sprite;
    return describe ? describe(sprite) : LANDSCAPE_SPRITE{};
}

// map_out is written only on success, so a caller that starts it at null can tell a missing map or
// an off-map cell from a real one.
const MAP_CELL* CellOf(int layer, int32_t x, int32_t y, const MapGrid** map_out = nullptr) {
    const MapGrid* map = MapOfLayer(layer);
    if (map == nullptr || !map->InMap(x, y)) return nullptr;
    if (map_out) *map_out = map;
    return &map->Cell(x, y);
}

// The scratch object is reused, so position, layer, height, hidden mark and parent are all
// rewritten; otherwise a value left from an earlier measurement could bend the next one.
void PlaceScratch(const OBJECT_TYPE* type, int32_t x, int32_t y, int layer) {
    ScratchObject.type = type;
    ScratchObject.cellX = static_cast<int16_t>(x);
    ScratchObject.cellY = static_cast<int16_t>(y);
    ScratchObject.layer = static_cast<uint8_t>(layer);
    ScratchObject.height = 0;
    ScratchObject.hidden = 0;
    ScratchObject.parent = nullptr;
}

// The scratch object as the landscape object covering the command's cell.
void PlaceScratchOnLandscape(const QUEUED_COMMAND& command, int layer) {
    const MapGrid* map = nullptr;
    const MAP_CELL* cell = CellOf(layer, command.x, command.y, &map);
    int32_t x = command.x, y = command.y;
    const LANDSCAPE_SPRITE sprite = cell ? DescribeSprite(cell->object_sprite) : LANDSCAPE_SPRITE{};
    if (map) FindObjectOrigin(*map, x, y);
    // The clamp keeps at least one cell when no sprite is described and makes the size fit a byte:
    // 300 rows become 255, where the bare cast would give 44.
    ScratchLandscapeType.footprintWidth = static_cast<uint8_t>(std::clamp(sprite.rows, 1, 255));
    ScratchLandscapeType.footprintHeight = static_cast<uint8_t>(std::clamp(sprite.columns, 1, 255));
    PlaceScratch(&ScratchLandscapeType, x, y, layer);
}

// The stand-in for a site or landscape target; null for object and plain-cell targets.
const GAME_OBJECT* StandIn(const QUEUED_COMMAND& command, int32_t kind, const GAME_OBJECT& object) {
    // The returned pointer is to the shared scratch object, so it must be used before the next
    // call. A site type that is not in the list would leave it without a type, which is why the
    // callers turn such a site into a cell target first.
    if (kind == kTargetSite) {
        PlaceScratch(TypeAt(command.type_index), command.x, command.y, object.layer);
        return &ScratchObject;
    }
    if (kind != kTargetObject && kind != kTargetCell) {
        PlaceScratchOnLandscape(command, object.layer);
        return &ScratchObject;
    }
    return nullptr;
}

bool IsAirType(const OBJECT_TYPE* type) { return type != nullptr && (type->moveClass == 8 || type->moveClass == 10); }

// An owner sees its own objects; another player's object counts as seen while it holds a link for
// that owner. An owner number beyond the link array sees nothing.
bool SeenByOwnerOf(const GAME_OBJECT& target, const GAME_OBJECT& object) {
    if (target.owner == object.owner) return true;
    return object.owner < target.playerLinks.size() && target.playerLinks[object.owner] != nullptr;
}

// The question has a direction: it reads what player a has recorded about b, not the reverse.
// Equal numbers are allied even when they lie outside the player records.
bool Allied(int a, int b) {
    if (a == b) return true;
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

bool Invisible(const GAME_OBJECT& o) { return o.invisibleMode != 0; }

const EFFECT_RECORD* CurrentUseEntry(const GAME_OBJECT& object) {
    if (object.type == nullptr) return nullptr;
    // A slot outside the table, such as -1, falls back to slot 0.
    const int slot = object.toolSlot >= 0 && object.toolSlot < kEffectKindCount ? object.toolSlot : 0;
    return object.type->effects[slot].get();
}

}  // namespace

TARGET_SERVICES& GetTargetServices() {
    static TARGET_SERVICES services = [] {
        TARGET_SERVICES s;
        s.defaultSprite = [](const OBJECT_TYPE& type) { return GetTypeInitTraits(type).defaultSprite; };
        s.spriteBox = [](uint16_t sprite, SPRITE_BOX& box) {
            // The sprite manager is looked up at each call, so one created or replaced after the
            // services were built is still used.
            const Sprite* entry = CurrentSpriteManager ? CurrentSpriteManager->GetSprite(sprite) : nullptr;
            if (entry == nullptr) return false;
            box = {entry->geometry.width, entry->geometry.height, entry->geometry.anchor_x, entry->geometry.anchor_y};
            return true;
        };
        return s;
    }();
    return services;
}

// The tool factor is the use chain's wind-up count: set here, counted down by the chain.
uint8_t& ToolFactorByte(GAME_OBJECT& object) { return object.useWindUp; }

void SetTargetTypes(const OBJECT_TYPE_LIST* types) { TargetTypes = types; }

int32_t GetTargetKind(const QUEUED_COMMAND& command, int layer) {
    // The order matters: a type index makes the command a site even if it also carries a target
    // object, and the map is consulted only when neither is set.
    if (command.type_index != kNoTypeIndex) return kTargetSite;
    if (command.target != nullptr) return kTargetObject;
    const MAP_CELL* cell = CellOf(layer, command.x, command.y);
    // A walkable or occupied cell is a plain cell whatever sprite it carries; only a blocked,
    // unoccupied cell can stand for a landscape object.
    if (cell == nullptr || (cell->flags & (kCellWalkable | kCellOccupied)) != 0) return kTargetCell;
    if (cell->object_sprite == kNoSprite) return kTargetCell;
    // Bits 4-6 hold the class: a kind of 0x20 gives class 2, which the table turns into target
    // kind 4.
    return LandscapeClassKinds[(DescribeSprite(cell->object_sprite).kind >> 4) & 7];
}

int32_t GetDistanceToTarget(const QUEUED_COMMAND& command, const GAME_OBJECT& object, bool* exact_range) {
    int32_t kind = GetTargetKind(command, object.layer);
    if (kind == kTargetSite && TypeAt(command.type_index) == nullptr) kind = kTargetCell;
    if (kind == kTargetObject) return GetObjectDistance(object, *command.target);
    if (kind == kTargetCell) return GetDistanceToCell(object, command.x, command.y);
    // The flag is only ever set, not cleared, so the caller must start it at false. A site
    // measured as its cell leaves it alone.
    if (kind == kTargetSite && exact_range) *exact_range = true;
    return GetObjectDistance(object, *StandIn(command, kind, object));
}

int GetDirectionToTarget(const QUEUED_COMMAND& command, const GAME_OBJECT& object) {
    int32_t kind = GetTargetKind(command, object.layer);
    // Must stay the same fallback as in GetDistanceToTarget, or distance and direction would refer
    // to different things.
    if (kind == kTargetSite && TypeAt(command.type_index) == nullptr) kind = kTargetCell;
    if (kind == kTargetObject) return GetDirectionToObject(object, *command.target);
    if (kind == kTargetCell) return GetDirectionToCell(object, command.x, command.y);
    return GetDirectionToObject(object, *StandIn(command, kind, object));
}

bool IsCommandTargetValid(const QUEUED_COMMAND& command, const GAME_OBJECT& object) {
    // Sites, cells and landscape have no object that could die or vanish, so they pass here; their
    // state is not looked at.
    if (command.type_index != kNoTypeIndex || command.target == nullptr) return true;
    const GAME_OBJECT& target = *command.target;
    // A slot freed and handed to a newcomer is never the target the command was given.
    if (!LinkStillAims(&target, command.targetTick)) return false;
    const uint32_t mask =
        command.code >= 0 && command.code < kCommandCodeCount ? CommandInfoTable[command.code].target_mask : 0;
    // This command turns the usual rule round: its target must be hidden and not carried, so it
    // has to be decided before the next line rejects hidden objects.
    if (command.code == kRaiseDead) return target.hidden && target.parent == nullptr;
    if (target.hidden || target.parent != nullptr) return false;
    // For these masks a target that is not invisible passes without a sight link, whoever owns it;
    // an invisible one needs the link or the same owner.
    if ((mask & kObjectKindBits) != 0 && mask != kAnyTarget)
        return !Invisible(target) || SeenByOwnerOf(target, object);
    if (SeenByOwnerOf(target, object) || Allied(object.owner, target.owner)) return true;
    // An invisible target under attack or followed is kept a little beyond sight.
    if ((command.code == 4 || command.code == 2) && Invisible(target))
        return GetObjectDistance(object, target) < GetSightRange(object) + kInvisibleReach;
    return false;
}

bool IsPickable(const GAME_OBJECT& object, bool flag) {
    // With a separate graphics thread this visibility test is skipped and the remaining rules
    // decide alone.
    if (!GAME_CONFIG.separateGraphicsThread && !GetObjectPassServices().isVisibleToLocalPlayer(object)) return false;
    if (!IsLivingType(object.type)) return false;
    if (object.type->kind != kObjectUnit) return GetTargetServices().constructionCounter(object) == 0;
    if (!Invisible(object) || flag) return true;
    // An invisible unit can still be picked if some revealed player owns it or holds a link to it.
    for (int p = 0; p < kPlayerCount; ++p)
        if (PLAYERS[p].revealed && (p == object.owner || object.playerLinks[static_cast<size_t>(p)] != nullptr))
            return true;
    return false;
}

namespace {

// The rectangle of the object's sprite drawn at the point (its hot spot there); false without
// a sprite box.
bool SpriteRectAt(const GAME_OBJECT& object, int32_t x, int32_t y, bool mirrored, PICTURE_RECT& rect) {
    uint16_t sprite = object.sprite;
    if (sprite == kNoSprite && object.type != nullptr) sprite = GetTargetServices().defaultSprite(*object.type);
    SPRITE_BOX box;
    if (sprite == kNoSprite || !GetTargetServices().spriteBox(sprite, box)) return false;
    if (box.width <= 0 || box.height <= 0) return false;
    // Mirroring puts the hot spot at the same distance from the other edge: width 40 and anchor 10
    // drawn at x 100 cover 90 to 129 plain and 70 to 109 mirrored.
    rect.x0 = mirrored ? x + box.anchorX - box.width : x - box.anchorX;
    rect.y0 = y - box.anchorY;
    rect.x1 = rect.x0 + box.width - 1;
    rect.y1 = rect.y0 + box.height - 1;
    return true;
}

}  // namespace

bool IsInsideLocation(const GAME_OBJECT& object, const MISSION_LOCATION& location) {
    PICTURE_RECT r;
    if (!SpriteRectAt(object, object.screenX, object.screenY, false, r)) return false;
    // Both rectangles include their corners, so sharing a single pixel column or row is already an
    // overlap.
    return r.x0 <= location.x1 && r.x1 >= location.x0 && r.y0 <= location.y1 && r.y1 >= location.y0;
}

bool GetPictureRect(const GAME_OBJECT& object, PICTURE_RECT& rect) {
    if (object.type == nullptr) return false;
    // Only the position is wanted: the shared height the drawing reads stays as it was.
    const int32_t shared_height = SHARED_SCREEN_HEIGHT;
    const SCREEN_POSITION p = ComputeScreenPosition(const_cast<GAME_OBJECT&>(object), false);
    SHARED_SCREEN_HEIGHT = shared_height;
    if (SpriteRectAt(object, p.x, p.y - p.height, object.mirrored != 0, rect)) return true;
    // A footprint of w rows and h columns covers these tiles' diamonds.
    const int32_t w = std::max<int32_t>(1, object.type->footprintWidth);
    const int32_t h = std::max<int32_t>(1, object.type->footprintHeight);
    // For 2 rows and 3 columns the box is 16 * 5 = 80 pixels wide and runs from 16 above the point
    // to 23 below it, 40 pixels high.
    rect.x0 = p.x;
    rect.y0 = p.y - p.height - 8 * w;
    rect.x1 = p.x + 16 * (w + h) - 1;
    rect.y1 = p.y - p.height + 8 * h - 1;
    return true;
}

const EFFECT_ENTRY* SelectTool(const GAME_OBJECT& object, int32_t distance, bool air, int32_t* range) {
    const EFFECT_RECORD* entry = CurrentUseEntry(object);
    if (entry == nullptr) return nullptr;
    const std::vector<EFFECT_ENTRY>& tools = air ? entry->secondWeapons : entry->firstWeapons;
    const EFFECT_ENTRY* melee = nullptr;
    const EFFECT_ENTRY* nearest = nullptr;
    const EFFECT_ENTRY* longest = nullptr;
    int32_t nearest_range = INT32_MAX, longest_range = INT32_MIN;
    const int32_t sight = GetSightRange(object);
    for (const EFFECT_ENTRY& tool : tools) {
        if (tool.fixedWeapon) {
            // A fixed weapon wins at once at distance 0 or 1, even over a ranged tool found
            // earlier in the list. Farther off it is only remembered as the last resort.
            if (distance < 2) {
                if (range) *range = 1;
                return &tool;
            }
            if (melee == nullptr) melee = &tool;
            continue;
        }
        const OBJECT_TYPE* shot = TypeAt(tool.weaponType);
        const int32_t reach = sight + (shot != nullptr ? shot->radius.At(object.owner) : 0);
        // The shortest reach that still covers the distance wins, and the earlier tool on a tie.
        // With reaches 5 and 9, distance 4 takes the first and distance 7 the second; distance 12
        // is covered by neither and falls to the longest, 9.
        if (reach >= distance && reach < nearest_range) nearest = &tool, nearest_range = reach;
        if (reach > longest_range) longest = &tool, longest_range = reach;
    }
    const EFFECT_ENTRY* chosen = nearest ? nearest : (longest ? longest : melee);
    if (range && chosen) *range = chosen == nearest ? nearest_range : (chosen == longest ? longest_range : 1);
    return chosen;
}

bool CanReachWithTool(GAME_OBJECT& object, const QUEUED_COMMAND& command) {
    const bool attached = IsLiveObject(object.parent);
    if (attached && !GetTargetServices().partMayAct(object)) return false;
    const int32_t distance = GetDistanceToTarget(command, object);
    // The minimum itself is still too close: with a minimum of 2 the first usable distance is 3.
    // This return and the one above leave the previous use record in place.
    if (object.type != nullptr && distance <= MinimumToolRange(*object.type)) return false;
    const bool air = command.target != nullptr && IsAirType(command.target->type);
    int32_t range = 0;
    const EFFECT_ENTRY* tool = SelectTool(object, distance, air, &range);
    object.useRecord = tool;
    // Stored as a byte, so a reach of 300 is kept as 255; the test below uses the full value.
    object.trajectoryFlags = static_cast<uint8_t>(std::clamp(range, 0, 255));
    if (tool == nullptr) return false;
    // A free object gets true even when the target lies beyond the range, so true does not mean
    // within reach. An attached part must already have the target in range.
    return !attached || distance <= range;
}

void SetToolFactor(GAME_OBJECT& object) {
    // Relies on the record CanReachWithTool chose, so the tool must be selected before this is
    // called.
    const auto* tool = static_cast<const EFFECT_ENTRY*>(object.useRecord);
    if (object.type == nullptr) return;
    // A tool whose weapon type is the holder's own type gets factor 1 instead of the type's
    // factor.
    ToolFactorByte(object) =
        tool != nullptr && tool->weaponType == object.typeIndex ? 1 : ToolFactor(*object.type, object.owner);
}
