/*
 * Composes a frame of the game view and works out what lies under the mouse. DrawGameView first
 * queues cells, objects and markers in the session's draw list, then renders it, and afterwards
 * settles mouse target and selection before drawing band, buttons, icons and minimaps on top. The
 * picked target is known only after rendering, so LAST_MOUSE_TARGET carries it to the next frame's
 * highlight. Drawing steps that can be exchanged are called through one table of functions, which
 * is filled when the program starts.
 */
#include "view/objects_layer.h"

#include <algorithm>
#include <string>

#include "data/object_type.h"
#include "data/sprite_binding.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface.h"
#include "map/fog.h"
#include "map/iso_view.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "sim/fog_ghosts.h"
#include "sim/object_death.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/type_flags.h"

PICK_TARGET LAST_MOUSE_TARGET;
int32_t PLACEMENT_STATE = kPlacementRefusedState;
int32_t MULTISEL_COUNT = 0;
int32_t IDLE_WORKER_COUNTS[2] = {};
// -1 stands for no picture: SpriteOf answers null for negative numbers and the button is then not
// drawn.
int32_t IDLE_WORKER_SPRITES[2] = {-1, -1};

namespace {

constexpr int32_t kMouseModeCommandTarget = 2;
constexpr int32_t kIdleButtonTop = 40;
constexpr int32_t kIdleButtonX = 15;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

OBJECTS_LAYER_SERVICES services;

Sprite* SpriteOf(int32_t n) {
    return CurrentSpriteManager != nullptr && n >= 0 ? CurrentSpriteManager->GetSprite(n) : nullptr;
}

// With a single map only the main minimap is visited; with several, the layers' own come first and
// the main one last.
void ForEachMinimap(const std::function<void(Minimap&)>& visit) {
    if (LoadedMapCount > 1)
        for (int i = 0; i < LoadedMapCount && i < kMaxLoadedMaps; ++i)
            if (LAYER_MINIMAPS[i]) visit(*LAYER_MINIMAPS[i]);
    if (MAIN_MINIMAP) visit(*MAIN_MINIMAP);
}

// A computer player never passes, not even as an ally. As in the panel, it is the owner's alliance
// towards the local player that counts.
bool AlliedHumanOwner(int owner) {
    if (owner < 0 || owner >= kPlayerCount || PLAYER_AI[owner]) return false;
    return owner == LOCAL_PLAYER ||
           (LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount && PLAYERS[owner].allied[size_t(LOCAL_PLAYER)]);
}

// The objects of the local player when the selection holds any, then the units when it holds
// any: removal swaps the last entry in, so the walk goes down.
void KeepPreferredObjects(SELECTION& selection) {
    // Removes the unwanted only if at least one wanted object exists, so a selection of foreign
    // objects alone survives the first filter. If it holds the player's building and foreign
    // units, the first filter leaves the building, and the second finds no unit and keeps it.
    auto keep_only = [&selection](const std::function<bool(const GAME_OBJECT&)>& wanted) {
        bool any = false;
        for (int32_t i = 0; i < selection.count; ++i) any = any || wanted(*selection.items[i]);
        if (!any) return;
        for (int32_t i = selection.count - 1; i >= 0; --i)
            if (!wanted(*selection.items[i])) RemoveFromSelection(selection, *selection.items[i]);
    };
    keep_only([](const GAME_OBJECT& o) { return o.owner == LOCAL_PLAYER; });
    keep_only([](const GAME_OBJECT& o) { return o.type == nullptr || o.type->kind != kObjectBuilding; });
    if (selection.count == 0) selection.kind = kSelectionNone;
}

// Puts the corners in order and makes the right and bottom edges exclusive. A drag from x 90 to 40
// becomes 40 to 91, 51 pixels wide; a click without movement still covers one pixel.
void OrderRubberBand() {
    RUBBER_BAND_RECT& b = RUBBER_BAND;
    if (b.x1 <= b.x0) std::swap(b.x0, b.x1);
    if (b.y1 <= b.y0) std::swap(b.y0, b.y1);
    ++b.x1;
    ++b.y1;
}

// The band's frame straight into the frame: the top and bottom rows two pixels at a time, the
// columns one pixel at a time.
void DrawRubberBandFrame() {
    GSurface* frame = CurrentSpriteManager != nullptr ? CurrentSpriteManager->frame_surface : nullptr;
    if (frame == nullptr || frame->GetPixels() == nullptr) return;
    const int32_t width = frame->GetWidth(), height = frame->GetHeight();
    uint16_t* pixels = frame->GetPixels();
    const RUBBER_BAND_RECT& b = RUBBER_BAND;
    // Clips pixel by pixel, so a band reaching beyond the frame cannot write outside it.
    auto put = [&](int32_t x, int32_t y, uint16_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    };
    // An odd width leaves a pixel over: 51 gives 25 pairs for 50 pixels, and the right column
    // drawn below fills the last.
    const int32_t pairs = (b.x1 - b.x0) / 2;
    for (int32_t row : {int32_t(b.y0), int32_t(b.y1) - 1})
        for (int32_t i = 0; i < pairs; ++i) {
            // The pair packs two 16-bit pixels, the low half for the left one.
            put(b.x0 + 2 * i, row, static_cast<uint16_t>(SelectionFramePair));
            put(b.x0 + 2 * i + 1, row, static_cast<uint16_t>(SelectionFramePair >> 16));
        }
    for (int32_t column : {int32_t(b.x0), int32_t(b.x1) - 1})
        for (int32_t y = b.y0; y < b.y1; ++y) put(column, y, SelectionFrameColour);
}

}  // namespace

OBJECTS_LAYER_SERVICES& GetObjectsLayerServices() { return services; }

void ResetObjectsLayerServices() {
    // Starts from a fresh table, so entries replaced earlier do not survive a reset.
    services = OBJECTS_LAYER_SERVICES{};
    services.renderMinimaps = [] { ForEachMinimap([](Minimap& m) { m.Render(); }); };
    services.drawMinimaps = [] {
        // Looked up at each call and not at the reset, because the sprite manager or its frame may
        // have changed since.
        GSurface* frame = CurrentSpriteManager != nullptr ? CurrentSpriteManager->frame_surface : nullptr;
        if (frame != nullptr) ForEachMinimap([frame](Minimap& m) { m.Draw(frame); });
    };
    services.playSelectionSound = [](GAME_OBJECT& o) { PlayObjectSound(o); };
    services.isCarrier = [](const OBJECT_TYPE& t) { return t.optB6.base > 0 || CarrierCapacity(t, LOCAL_PLAYER) > 0; };
}

namespace {
// The initialiser is run for its effect: it fills the table during start-up. It has to stand below
// the definition of the table, which is thereby constructed first.
const bool services_ready = [] {
    ResetObjectsLayerServices();
    return true;
}();
}  // namespace

void DrawGameView(SELECTION& selection, bool mouseOverInterface) {
    DRAW_LIST* list = SESSION_DRAW_LIST.get();
    MapGrid* map = CurrentMap();
    if (list == nullptr || map == nullptr) return;
    const DRAW_LIST_SERVICES& draw = GetDrawListServices();

    services.renderMinimaps();
    DrawList::Clear(*list);
    const CELL_POINT corner = ScreenToCell(map->view_x + map->margin_x, map->view_y + map->margin_y);
    DrawList::SetViewCell(*list, *map, corner.row, corner.column);

    // The marks and the minimap batch are set up before the pools are walked, so that they belong
    // to this frame alone.
    ClearSelection(MARKED_OBJECTS);
    CURRENT_MINIMAP_MARKS = DrawList::GetFreeMinimapMarks(*list);

    const CLIP_RECT window = ViewWindow(*map);
    const G_RECT area{window.x, window.y, window.x + window.width, window.y + window.height + map->margin_y};
    QueueRectObjects(*map, area, [list](int32_t row, int32_t column, uint16_t) {
        DrawList::AddCellSprite(*list, row, column);
    });

    // Emptied every frame. A carrier is named only if exactly one object is selected and its owner
    // is the local player or an allied human; the main panel shows cargo for that object alone.
    CARRIED_OBJECTS.carrier = nullptr;
    CARRIED_OBJECTS.count = 0;
    if (selection.kind == kSelectionObjects && selection.count == 1) {
        GAME_OBJECT* only = selection.items[0];
        if (only != nullptr && only->type != nullptr && services.isCarrier(*only->type) &&
            AlliedHumanOwner(only->owner))
            CARRIED_OBJECTS.carrier = only;
    }

    DrawListObjects objects(*list);
    auto add = [list](GAME_OBJECT& o) {
        if (o.type) DrawList::AddObject(*list, o, false, false);
    };
    if (OBJECT_POOL* pool = GetPool(kPoolPassive)) DrawPassivePool(*pool, add);
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) DrawUnitPool(*pool, add);
    if (OBJECT_POOL* pool = GetPool(kPoolProjectiles)) DrawProjectilePool(*pool, add);
    if (OBJECT_POOL* pool = GetPool(kPoolGhosts)) DrawFogGhosts(*pool, objects);

    if (draw.tildeHeld()) {
        DrawSelectionMarkers(MARKED_OBJECTS, false, true);
        ClearSelection(MARKED_OBJECTS);
    }

    // Uses the pick of the previous frame, as this frame's is settled only after rendering. A
    // plain cell gets no highlight, nor does anything while a command target is being chosen.
    if (MOUSE_MODE != kMouseModeCommandTarget && LAST_MOUSE_TARGET.kind != kPickCell) {
        // Filled by hand: the object keeps its back-pointer into the player's selection.
        static SELECTION highlight;
        highlight.count = 0;
        highlight.kind = kSelectionNone;
        if (LAST_MOUSE_TARGET.kind == kPickObject && MOUSE_TARGET.kind == kPickObject && LAST_MOUSE_TARGET.object) {
            highlight.items[0] = LAST_MOUSE_TARGET.object;
            highlight.count = 1;
            highlight.kind = kSelectionObjects;
        } else if (LAST_MOUSE_TARGET.kind == kPickLandscape) {
            highlight.kind = kSelectionCell;
            highlight.cellX = LAST_MOUSE_TARGET.x;
            highlight.cellY = LAST_MOUSE_TARGET.y;
        }
        DrawSelectionMarkers(highlight, true, false);
        // The highlight is static, so the pointer is cleared to keep it from outliving the object.
        highlight.items[0] = nullptr;
    }

    DrawSelectionMarkers(selection, false, false);
    services.drawOrderMarkers();
    CURRENT_MINIMAP_MARKS = nullptr;

    if (RUBBER_BAND.y1 != 0) OrderRubberBand();
    // Only bits 20 to 23 are kept; any of them set means a selection action is under way in this
    // frame.
    SELECTION_ACTION &= 0xF00000;
    // Reset before rendering: if the kind is still kPickCell afterwards, nothing else was hit and
    // the cell below the mouse is worked out instead.
    MOUSE_TARGET.kind = kPickCell;
    const bool action = SELECTION_ACTION != 0;
    if (action) {
        selection.flag = 1;
        // Without shift the old selection goes before rendering; with shift it stays, to be
        // extended.
        if (!draw.shiftHeld()) ClearSelection(selection);
    } else {
        services.validateSelection(selection);
        // Mouse modes 1 to 3 need selected objects, so losing them returns the mouse to mode 0.
        if (selection.kind != kSelectionObjects && MOUSE_MODE >= 1 && MOUSE_MODE <= 3) MOUSE_MODE = 0;
    }

    int32_t mouse_x = 0, mouse_y = 0;
    const bool has_mouse = draw.mousePosition(mouse_x, mouse_y);
    if (CurrentSpriteManager != nullptr) CurrentSpriteManager->SelectFrameSurface();
    const RASTER_STATE& raster = GetRasterState();
    // Both bytes of the pixel must lie within the row: a pitch of 1600 allows x up to 799. The
    // value is read before the list is rendered, so it holds the pixel from before that drawing.
    if (has_mouse && raster.target != nullptr && mouse_x >= 0 && mouse_y >= 0 && mouse_y < raster.height &&
        int64_t(mouse_x) * 2 + 2 <= raster.pitch) {
        const uint8_t* p = raster.target + int64_t(mouse_y) * raster.pitch + int64_t(mouse_x) * 2;
        PICK_VALUE = static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    DrawList::Render(*list);

    if (MOUSE_TARGET.kind == kPickCell && has_mouse) {
        const CELL_POINT cell = ScreenToCell(mouse_x + map->view_x + map->margin_x - window.x,
                                             mouse_y + map->view_y + map->margin_y - window.y);
        MOUSE_TARGET.object = nullptr;
        // A mouse beyond the map's edge gives the nearest border cell. The inner maximum keeps the
        // upper bound from falling below 0 on an empty map, where clamp would be undefined.
        MOUSE_TARGET.x = std::clamp(cell.row, 0, std::max(map->rows() - 1, 0));
        MOUSE_TARGET.y = std::clamp(cell.column, 0, std::max(map->cols() - 1, 0));
    }
    LAST_MOUSE_TARGET = MOUSE_TARGET;
    // Over the interface the target counts as a plain cell, so the next frame highlights nothing
    // behind a panel.
    if (mouseOverInterface) LAST_MOUSE_TARGET.kind = kPickCell;

    if (action) {
        // Ends the band, so its frame is not drawn below.
        RUBBER_BAND.y1 = 0;
        if (selection.kind == kSelectionObjects && selection.count > 0) {
            KeepPreferredObjects(selection);
            if (selection.count > 0) services.playSelectionSound(*selection.items[0]);
        }
    }

    PLACEMENT_STATE = services.drawPlacementPreview();
    if (RUBBER_BAND.y1 != 0) DrawRubberBandFrame();

    const bool first_shown = IDLE_WORKER_COUNTS[0] > 0 && SpriteOf(IDLE_WORKER_SPRITES[0]) != nullptr;
    if (first_shown) DrawIdleWorkerButton(IDLE_WORKER_SPRITES[0], kIdleButtonX, IDLE_WORKER_COUNTS[0]);
    if (IDLE_WORKER_COUNTS[1] > 0) {
        // The second button stands to the right of the first: at width 32 it starts at 52, 5
        // pixels after the first ends at 47. Alone, it takes the first one's place.
        const int32_t x = first_shown ? SpriteOf(IDLE_WORKER_SPRITES[0])->Width() + 20 : kIdleButtonX;
        DrawIdleWorkerButton(IDLE_WORKER_SPRITES[1], x, IDLE_WORKER_COUNTS[1]);
    }

    if (CurrentSpriteManager != nullptr) CurrentSpriteManager->ReleaseFrameSurface();
    MULTISEL_COUNT = 0;
    if (services.bottomPanelLayout()) {
        services.drawBottomPanel();
    } else if (selection.kind == kSelectionObjects && selection.count > 0 && selection.items[0]->type != nullptr &&
               !draw.neverShown(*selection.items[0]->type)) {
        MULTISEL_COUNT = services.drawSelectionIcons(selection);
    }

    MINIMAP_MARK_LIST& marks = list->minimapMarks;
    // Marks are applied before the minimaps are drawn below, and each applied batch is emptied so
    // that its marks do not return in a later frame.
    for (int32_t i = 0; i < marks.count; ++i) {
        MINIMAP_MARK_BATCH& batch = *marks.batches[size_t(i)];
        if (&batch == CURRENT_MINIMAP_MARKS) continue;
        ApplyMinimapMarks(batch);
        batch.Clear();
    }
    services.drawMinimaps();
}

void DrawIdleWorkerButton(int32_t sprite_number, int32_t x, int32_t count) {
    Sprite* sprite = SpriteOf(sprite_number);
    if (sprite == nullptr) return;
    sprite->Draw(0, x + sprite->geometry.anchor_x, kIdleButtonTop + sprite->geometry.anchor_y + sprite->geometry.lift,
                 0);
    // The frame surface is given back before the caption is measured and drawn through the
    // services.
    if (CurrentSpriteManager != nullptr) CurrentSpriteManager->ReleaseFrameSurface();
    const std::string text = std::to_string(count);
    int32_t width = 0, height = 0;
    services.measureCaptionText(text.c_str(), width, height);
    // Centres the number on the button: x 15, a sprite 40 wide and a text 10 wide give 30.
    const int32_t cx = x + (sprite->Width() - width) / 2;
    const int32_t base = sprite->Height() - height + 37;
    // Four black copies shifted diagonally by one pixel form the outline; the white text must come
    // last to lie on top.
    services.drawText(cx - 1, base + 1, text.c_str(), kBlack);
    services.drawText(cx + 1, base + 1, text.c_str(), kBlack);
    services.drawText(cx - 1, base - 1, text.c_str(), kBlack);
    services.drawText(cx + 1, base - 1, text.c_str(), kBlack);
    services.drawText(cx, base, text.c_str(), kWhite);
}
