#pragma once
// Order markers: the short-lived confirmation of an order of the local player, a small
// animation at the clicked point or a blinking outline of the landscape object or object the
// order aims at, and the highlight of the best target near the mouse while a command waits
// for one (HoverMarker).
#include <array>
#include <cstdint>
#include <functional>

#include "sim/selection.h"

struct GAME_OBJECT;
struct OBJECT_TYPE;
struct ORDER_TARGET;

enum OrderMarkerKind : int32_t { kMarkerPoint = 0, kMarkerLandscape = 1, kMarkerObject = 2 };

struct ORDER_MARKER {
    GAME_OBJECT* object = nullptr;  // kind 2
    int32_t x = 0, y = 0;           // kind 1 the cell; kind 0 the world pixel point
    int32_t layer = 0;
    int32_t kind = kMarkerPoint;
    int32_t frameCounter = 0;
    int32_t phase = 0;
};

constexpr int32_t kMaxOrderMarkers = 30;
// A blink phase lasts this many frames; the outline shows in phases 0 and 2.
constexpr int32_t kMarkerPhaseFrames = 5;
constexpr int32_t kMarkerLastPhase = 3;
// Rings searched around the mouse for a command's target: radius 0 to 24.
constexpr int32_t kHighlightRadius = 24;

extern ORDER_MARKER OrderMarkers[kMaxOrderMarkers];
extern int32_t OrderMarkerCount;
// The target accepted for the pending command; kind 0 means none.
extern ORDER_MARKER HoverMarker;
// Hands the marked cell or object to the draw list on the separate-graphics frame.
extern SELECTION MarkerOutlineSelection;

// Appends a marker for an order's target on the current layer; nothing when 30 are held.
void AddOrderMarker(const ORDER_TARGET& target);
// Drops hover's entry when the target is another one, then answers the entry equal to the
// target, appending it with cleared counters when there is none (null when the list is full).
ORDER_MARKER* FindOrAddMarker(const ORDER_MARKER& hover, const ORDER_TARGET& target);
// Removes the first entry equal to the marker; the later ones move down.
void RemoveMarker(const ORDER_MARKER& marker);
// The target a cell of the current map stands for: its air unit (when the last cursor
// predicate answered about it) or ground object as kind 2, otherwise the cell as kind 1.
void MakeTargetFromCell(ORDER_TARGET& target, int32_t x, int32_t y);
// Once a frame after the objects: draws the markers and drops the expired ones in order.
void DrawOrderMarkers();
// The nearest cell to (x, y) that the pending command's cursor predicate accepts, kept in
// HoverMarker; HoverMarker cleared when the command has none or nothing is near enough.
void HighlightCommandTarget(int32_t x, int32_t y);
// Empties the list and HoverMarker (a new session).
void ClearOrderMarkers();

// Outline sprite index by landscape class: tree 16, stone 32, mineral 48, class 80, any other.
int LandscapeOutlineIndex(int32_t landscapeClass);

struct ORDER_MARKER_SERVICES {
    // The mouse on the screen; false when there is none. Null asks the draw list's services.
    std::function<bool(int32_t& x, int32_t& y)> mousePosition;
    // The point animation runs downward from its first frame; set at start-up.
    int32_t pointFirstFrame = -1;
    int32_t pointFrameCount = 0;
    // Outline sprites of the landscape classes, in LandscapeOutlineIndex order; -1 none.
    std::array<int32_t, 5> landscapeOutlines{-1, -1, -1, -1, -1};
    // The outline sprite of an object's type; no type field holds one, so none by default.
    std::function<int32_t(const OBJECT_TYPE&)> objectOutline = [](const OBJECT_TYPE&) { return -1; };
};
ORDER_MARKER_SERVICES& GetOrderMarkerServices();
void ResetOrderMarkerServices();
