#pragma once
// The objects layer of the game view on the separate-graphics frame: everything over the
// landscape, drawn once a frame through the draw list (view/draw_list.h): minimaps, the cells'
// landscape objects and the pools' objects, selection and highlight markers, the order markers,
// the pick under the mouse and the selection action, the placement preview, the rubber band,
// the idle-worker buttons, the bottom panel or the selection icons, and the deferred minimap
// changes.
#include <cstdint>
#include <functional>

#include "sim/selection.h"
#include "view/draw_list.h"
#include "view/order_markers.h"
#include "view/selection_groups.h"

struct GAME_OBJECT;
class GSurface;

// The pick of the previous frame, for the highlight marker.
extern PICK_TARGET LAST_MOUSE_TARGET;
// Read by the building cursor: 10 the building under the preview may be placed, 12 it may not
// or nothing is being placed.
extern int32_t PLACEMENT_STATE;
// Icons of a multiple selection drawn this frame.
extern int32_t MULTISEL_COUNT;
// Idle workers of the two worker kinds (counted by the object update) and their buttons' sprites.
extern int32_t IDLE_WORKER_COUNTS[2];
extern int32_t IDLE_WORKER_SPRITES[2];

constexpr int32_t kPlacementAllowedState = 10;
constexpr int32_t kPlacementRefusedState = 12;

// Draws the layer. selection: the local player's; mouseOverInterface: the mouse is over the
// interface or a minimap.
void DrawGameView(SELECTION& selection, bool mouseOverInterface);
// One idle-worker button: its sprite with the top at y = 40 and the count on it.
void DrawIdleWorkerButton(int32_t sprite, int32_t x, int32_t count);

// What the layer asks of the other parts of the view. Each default does what the part's own
// layer can do alone, or nothing where the part is not there yet.
struct OBJECTS_LAYER_SERVICES {
    // Minimap::Render of every layer's minimap (several layers only), then of the main one.
    std::function<void()> renderMinimaps;
    // Minimap::Draw of the same into the frame.
    std::function<void()> drawMinimaps;
    std::function<void(SELECTION&)> validateSelection = ValidateSelection;
    std::function<void()> drawOrderMarkers = DrawOrderMarkers;
    std::function<void(GAME_OBJECT&)> playSelectionSound;
    // The building placement preview; answers PLACEMENT_STATE.
    std::function<int32_t()> drawPlacementPreview = [] { return kPlacementRefusedState; };
    // The bottom-panel layout is on: its background and the radar; else the selection icons.
    std::function<bool()> bottomPanelLayout = [] { return false; };
    std::function<void()> drawBottomPanel = [] {};
    // The selection-icon row; answers the icons drawn.
    std::function<int32_t(const SELECTION&)> drawSelectionIcons = [](const SELECTION&) { return 0; };
    // A text's width and height in the caption font.
    std::function<void(const char* text, int32_t& width, int32_t& height)> measureCaptionText =
        [](const char*, int32_t& width, int32_t& height) { width = height = 0; };
    // A text in the caption font with its top-left at (x, y).
    std::function<void(int32_t x, int32_t y, const char* text, uint32_t rgb)> drawText =
        [](int32_t, int32_t, const char*, uint32_t) {};
    // The carrier mark of a type.
    std::function<bool(const OBJECT_TYPE&)> isCarrier;
};
OBJECTS_LAYER_SERVICES& GetObjectsLayerServices();
void ResetObjectsLayerServices();
