/*
 * Keeps up to 30 markers that confirm orders on the map and draws them until they run out.
 * AddOrderMarker and FindOrAddMarker build entries through MarkerOf and Append; DrawOrderMarkers
 * lets DrawMarker draw and age each one, then closes the gaps that expired ones leave. While a
 * command waits for a target, HighlightCommandTarget keeps an entry in the same list and remembers
 * it in HoverMarker, a copy compared by target rather than a pointer, because entries move when
 * the list shrinks.
 */
#include "view/order_markers.h"

#include <algorithm>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "map/area_scans.h"
#include "map/cell_queries.h"
#include "map/iso_view.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/game_object.h"
#include "sim/object_init.h"
#include "sim/route_probes.h"
#include "sim/selection_orders.h"
#include "view/cursor_predicates.h"
#include "view/draw_list.h"

ORDER_MARKER OrderMarkers[kMaxOrderMarkers];
int32_t OrderMarkerCount = 0;
ORDER_MARKER HoverMarker;
SELECTION MarkerOutlineSelection;

namespace {

constexpr int kResourcePredicate = 2;
constexpr uint16_t kSeenFog = 2;

ORDER_MARKER_SERVICES services;

bool MousePosition(int32_t& x, int32_t& y) {
    if (services.mousePosition) return services.mousePosition(x, y);
    return GetDrawListServices().mousePosition(x, y);
}

// The screen point of map pixel (0, 0): the view window's corner less the view origin and margins.
ISO_POINT ScreenOffset(const MapGrid& map) {
    const CLIP_RECT window = ViewWindow(map);
    return {window.x - map.view_x - map.margin_x, window.y - map.view_y - map.margin_y};
}

// Objects are identified by the pointer alone: x and y may differ, since several cells can lead to
// the same object.
bool SameTarget(const ORDER_MARKER& m, int32_t kind, const GAME_OBJECT* object, int32_t x, int32_t y,
                int32_t layer) {
    if (m.kind != kind) return false;
    if (kind == kMarkerObject) return m.object == object;
    return m.x == x && m.y == y && m.layer == layer;
}
bool SameTarget(const ORDER_MARKER& a, const ORDER_MARKER& b) {
    return SameTarget(a, b.kind, b.object, b.x, b.y, b.layer);
}

ORDER_MARKER MarkerOf(const ORDER_TARGET& target) {
    ORDER_MARKER m;
    m.kind = target.kind;
    m.layer = CurrentMapIndex;
    if (target.kind == kMarkerObject) m.object = target.object;
    m.x = target.x;
    m.y = target.y;
    return m;
}

ORDER_MARKER* Append(const ORDER_MARKER& m) {
    // A full list refuses the new marker instead of pushing out an old one. The pointer answered
    // is good only until the list next shrinks, because entries then move.
    if (OrderMarkerCount >= kMaxOrderMarkers) return nullptr;
    ORDER_MARKER& entry = OrderMarkers[OrderMarkerCount++];
    entry = m;
    entry.frameCounter = 0;
    entry.phase = 0;
    return &entry;
}

Sprite* LoadedPaletteSprite(int32_t n) {
    Sprite* s = CurrentSpriteManager != nullptr && n >= 0 ? CurrentSpriteManager->GetSprite(n) : nullptr;
    if (s == nullptr || s->IsEmpty()) return nullptr;
    if (s->state >= 2) s->Unload();
    if (s->state != 1 && !s->LoadPixels()) return nullptr;
    return s;
}

// At once into the current target (the combined frame).
void DrawSpriteAt(int32_t n, int32_t x, int32_t y) {
    Sprite* s = LoadedPaletteSprite(n);
    if (s == nullptr) return;
    uint8_t scratch[8] = {};
    if ((IfOnWindow(0, &s->geometry, x, y, scratch, 0) & 1) == 0) return;
    AsmSprite(0, 0);
}

// Into the last row of pass A, without a pick code.
void AddSpriteEntry(DRAW_LIST& list, int32_t n, int32_t x, int32_t y) {
    Sprite* s = LoadedPaletteSprite(n);
    if (s == nullptr) return;
    uint8_t scratch[8] = {};
    if ((IfOnWindow(0, &s->geometry, x, y, scratch, 0) & 1) == 0) return;
    // With no rows yet the index would be -1, so the first row is taken. CGetIfOnWindowData is
    // given no sprite or position, so no other window test may come between the one above and it.
    auto* entry = static_cast<DRAW_ENTRY*>(list.passA[std::max(list.rowCount, 1) - 1].AddItem(kRowSprite));
    CGetIfOnWindowData(&entry->placement);
    entry->x = entry->y = -1;
    entry->sprite = s;
    entry->kind = kEntryPalette;
    entry->mode = kDrawNormal;
}

bool HoldsLandscapeObject(const MapGrid& map, int32_t x, int32_t y) {
    if (!map.InMap(x, y)) return false;
    const MAP_CELL& cell = map.Cell(x, y);
    return cell.object_sprite != kNoSprite && !(cell.flags & kCellOccupied);
}

int32_t LandscapeClass(const MapGrid& map, int32_t x, int32_t y) {
    const auto& describe = GetCellQueryHooks().describe_sprite;
    return describe ? describe(map.Cell(x, y).object_sprite).kind & kLandscapeKindMask : 0;
}

void DrawOutline(const MapGrid& map, ORDER_MARKER& m) {
    if (GAME_CONFIG.separateGraphicsThread) {
        SELECTION& s = MarkerOutlineSelection;
        if (m.kind == kMarkerObject) {
            // Filled by hand: the object keeps its back-pointer (it is not selected anyway).
            s.items[0] = m.object;
            s.count = 1;
            s.kind = kSelectionObjects;
        } else {
            s.cellX = m.x;
            s.cellY = m.y;
            s.kind = kSelectionCell;
        }
        s.layer = m.layer;
        DrawSelectionMarkers(s, true, false);
        // Cleared at once, so that the shared selection holds no pointer to the object after the
        // call.
        s.items[0] = nullptr;
        s.count = 0;
        s.cellX = s.cellY = -1;
        s.kind = kSelectionNone;
        return;
    }
    const ISO_POINT offset = ScreenOffset(map);
    if (m.kind == kMarkerObject) {
        const int32_t sprite = m.object->type != nullptr ? services.objectOutline(*m.object->type) : -1;
        if (sprite < 0) return;
        const SCREEN_POSITION at = ComputeScreenPosition(*m.object, false);
        DrawSpriteAt(sprite, at.x + offset.x, at.y - at.height + offset.y);
    } else {
        const ISO_POINT at = CellToScreen(map, m.x, m.y);
        DrawSpriteAt(services.landscapeOutlines[size_t(LandscapeOutlineIndex(LandscapeClass(map, m.x, m.y)))], at.x,
                     at.y);
    }
}

// Draws one marker; false when it has expired.
bool DrawMarker(const MapGrid& map, ORDER_MARKER& m) {
    if (m.layer != CurrentMapIndex) return false;
    if (m.kind == kMarkerPoint) {
        // Every frame of the run once, from the first one down.
        if (m.frameCounter >= services.pointFrameCount) return false;
        const ISO_POINT offset = ScreenOffset(map);
        const int32_t frame = services.pointFirstFrame - m.frameCounter;
        const int32_t x = m.x + offset.x, y = m.y + offset.y;
        DRAW_LIST* list = SESSION_DRAW_LIST.get();
        if (GAME_CONFIG.separateGraphicsThread && list != nullptr)
            AddSpriteEntry(*list, frame, x, y);
        else
            DrawSpriteAt(frame, x, y);
        // With pointFirstFrame 100 and three frames, successive calls draw 100, 99 and 98. The
        // third call already answers false, so the entry leaves the list in the frame that drew
        // its last picture.
        return ++m.frameCounter < services.pointFrameCount;
    }
    if (m.kind == kMarkerLandscape) {
        if (!HoldsLandscapeObject(map, m.x, m.y)) return false;
    } else if (m.kind == kMarkerObject) {
        const GAME_OBJECT* o = m.object;
        // An object that is its own parent counts as having none. Selecting the object ends its
        // marker.
        if (o == nullptr || !o->inUse || o->hidden || (o->parent != nullptr && o->parent != o) ||
            o->selectionSlot != nullptr)
            return false;
    } else {
        return false;
    }
    // Drawn before the counters move on. At 5 frames a phase the outline shows in calls 1 to 5 and
    // 11 to 15; call 20 raises phase to 4, past kMarkerLastPhase, and ends the marker.
    if (m.phase % 2 == 0) DrawOutline(map, m);
    if (++m.frameCounter >= kMarkerPhaseFrames) {
        m.frameCounter = 0;
        ++m.phase;
    }
    return m.phase <= kMarkerLastPhase;
}

}  // namespace

ORDER_MARKER_SERVICES& GetOrderMarkerServices() { return services; }
void ResetOrderMarkerServices() { services = ORDER_MARKER_SERVICES{}; }

// The answer stays within 0 to 4 whatever the class, so it can index the five landscapeOutlines
// directly. An unset describe_sprite hook gives class 0 and thus the last entry.
int LandscapeOutlineIndex(int32_t landscapeClass) {
    switch (landscapeClass) {
        case 16: return 0;
        case 32: return 1;
        case 48: return 2;
        case 80: return 3;
        default: return 4;
    }
}

void AddOrderMarker(const ORDER_TARGET& target) {
    ORDER_MARKER m = MarkerOf(target);
    if (target.kind == kMarkerPoint) {
        const MapGrid* map = CurrentMap();
        int32_t mx = 0, my = 0;
        if (map == nullptr || !MousePosition(mx, my)) return;
        // The target's own x and y give way to the mouse, stored as a map pixel so that the marker
        // stays on its spot while the view scrolls. With the window at 8, view_x 400 and margin_x
        // 32 the offset is -424: mouse 300 is stored as 724 and drawn at 300 again.
        const ISO_POINT offset = ScreenOffset(*map);
        m.x = mx - offset.x;
        m.y = my - offset.y;
    } else if (target.kind != kMarkerLandscape && target.kind != kMarkerObject) {
        return;
    }
    if (m.kind == kMarkerObject && m.object == nullptr) return;
    Append(m);
}

// Without the kind test a cleared hover, at (0, 0) on layer 0, could match and remove an order's
// point marker there. An entry that is found keeps its counters, so highlighting the same target
// again does not restart its blink.
ORDER_MARKER* FindOrAddMarker(const ORDER_MARKER& hover, const ORDER_TARGET& target) {
    const ORDER_MARKER m = MarkerOf(target);
    // A cleared hover (kind 0) stands for no entry.
    if (hover.kind != kMarkerPoint && !SameTarget(hover, m)) RemoveMarker(hover);
    for (int32_t i = 0; i < OrderMarkerCount; ++i)
        if (SameTarget(OrderMarkers[i], m)) return &OrderMarkers[i];
    return Append(m);
}

void RemoveMarker(const ORDER_MARKER& marker) {
    for (int32_t i = 0; i < OrderMarkerCount; ++i) {
        if (!SameTarget(OrderMarkers[i], marker)) continue;
        std::copy(OrderMarkers + i + 1, OrderMarkers + OrderMarkerCount, OrderMarkers + i);
        --OrderMarkerCount;
        return;
    }
}

void MakeTargetFromCell(ORDER_TARGET& target, int32_t x, int32_t y) {
    target = ORDER_TARGET{};
    target.x = x;
    target.y = y;
    target.kind = kMarkerLandscape;
    const MapGrid* map = CurrentMap();
    if (map == nullptr || !map->InMap(x, y)) return;
    const MAP_CELL& cell = map->Cell(x, y);
    GAME_OBJECT* object = nullptr;
    // A number that yields no air object falls through to the ground object, and then to the cell
    // itself.
    if (TARGET_IN_AIR != 0 && cell.air_object != 0) object = ObjectOfNumber(cell.air_object);
    if (object == nullptr && (cell.flags & kCellOccupied)) object = ObjectOfNumber(cell.amount);
    if (object == nullptr) return;
    target.object = object;
    target.kind = kMarkerObject;
}

void DrawOrderMarkers() {
    const MapGrid* map = CurrentMap();
    int32_t kept = 0;
    for (int32_t i = 0; i < OrderMarkerCount; ++i) {
        ORDER_MARKER& m = OrderMarkers[i];
        if (map == nullptr || !DrawMarker(*map, m)) continue;
        // kept never passes i, so a survivor only moves into a slot already dealt with and the
        // order holds. Without a map every entry is dropped.
        if (kept != i) OrderMarkers[kept] = m;
        ++kept;
    }
    OrderMarkerCount = kept;
}

void HighlightCommandTarget(int32_t x, int32_t y) {
    const COMMAND_INFO* info =
        PendingCommand >= 0 && PendingCommand < kCommandCodeCount ? &CommandInfoTable[PendingCommand] : nullptr;
    const int32_t predicate = info != nullptr ? info->cursor_predicate : -1;
    const MapGrid* map = CurrentMap();
    // Only the hover copy is cleared; its entry in the list blinks out by itself. The empty-map
    // test also keeps the clamps below from getting an upper bound of -1.
    if (predicate < 0 || predicate >= kCursorPredicateCount || map == nullptr || map->IsEmpty()) {
        HoverMarker = ORDER_MARKER{};
        return;
    }
    x = std::clamp(x, 0, map->rows() - 1);
    y = std::clamp(y, 0, map->cols() - 1);
    const CursorPredicate accepts = CursorPredicates[predicate];
    for (int32_t radius = 0; radius <= kHighlightRadius; ++radius) {
        // Rings grow outward and the first accepted cell wins, so nearness goes by ring and,
        // within one, by the order of SharedCells.
        const int32_t count = CollectMapRingCells(x, radius, y, radius, CurrentMapIndex);
        for (int32_t i = 0; i < count; ++i) {
            int32_t cx = SharedCells.cells[i].row, cy = SharedCells.cells[i].column;
            if (!accepts(map->Cell(cx, cy))) continue;
            if (predicate == kResourcePredicate) {
                // One fog entry covers two by two cells: cells 10 and 11 both read entry 5. The
                // object's origin then replaces the cell, so that moving over one resource keeps
                // the same target.
                if (map->Fog(cx / 2, cy / 2) < kSeenFog) continue;
                FindObjectOrigin(*map, cx, cy);
            }
            ORDER_TARGET target;
            // This reads TARGET_IN_AIR as the last predicate call left it, so no other predicate
            // may run between the test of this cell and here.
            MakeTargetFromCell(target, cx, cy);
            FindOrAddMarker(HoverMarker, target);
            // Remembered even when the list was full. An entry that has run out is appended anew
            // by the next call, so the highlight blinks as long as the calls go on.
            HoverMarker = MarkerOf(target);
            return;
        }
    }
    HoverMarker = ORDER_MARKER{};
}

void ClearOrderMarkers() {
    OrderMarkerCount = 0;
    HoverMarker = ORDER_MARKER{};
}
