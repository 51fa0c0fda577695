#pragma once
// The building placement cursor: while a building waits for its place, its sprite follows the
// mouse, plain, or as a solid blue (allowed) or red (refused) silhouette. The split frame renders
// each silhouette once into a surface of its own holder and copies it; the combined frame draws
// the sprite in one colour directly.
#include <cstdint>
#include <vector>

class GSurface;
struct PLACEMENT_CELL;

// The sprite of the building being placed, 0xFFFF none; the mouse modes set it.
extern uint16_t PLACE_SPRITE;

enum PlacementPreview : int32_t { kPreviewPlain = 0, kPreviewAllowed = 1, kPreviewRefused = 2 };

class CURSOR_BUILDING_SURFACE {
public:
    CURSOR_BUILDING_SURFACE() = default;
    CURSOR_BUILDING_SURFACE(const CURSOR_BUILDING_SURFACE&) = delete;
    CURSOR_BUILDING_SURFACE& operator=(const CURSOR_BUILDING_SURFACE&) = delete;
    virtual ~CURSOR_BUILDING_SURFACE();

    // Renders the sprite's silhouette (silhouette_colour as 0x00BBGGRR) into the holder's surface,
    // colour-keyed so that only the silhouette is opaque. Nothing when the holder shows that
    // sprite already: a change of team colour alone does not render anew, nor need it, since the
    // silhouette has one colour.
    static void SetSprite(int32_t sprite, CURSOR_BUILDING_SURFACE& holder, uint16_t team_colour,
                          int32_t silhouette_colour);
    // Deletes the surface through the sprite manager's device (a device that went first took its
    // surfaces with it) and forgets the sprite.
    void Release();

    GSurface* surface = nullptr;  // owned
    int32_t spriteIndex = -1;
};

extern CURSOR_BUILDING_SURFACE RefusedBuildingCursor;  // red
extern CURSOR_BUILDING_SURFACE AllowedBuildingCursor;  // blue

// Draws PLACE_SPRITE at (x, y) onto the frame: state 0 plain, 1 allowed, 2 refused; any other
// state draws nothing. team_colour: the local player's colour16.
void DrawBuildingPlacement(int32_t x, int32_t y, uint16_t team_colour, int32_t state);
// At the end of a session: both holders forget their images.
void ReleaseBuildingCursors();
// The same at program exit, the allowed holder first.
void ReleaseBuildingCursorSurfaces();

// The preview's state from what MarkPlacementCells answered (bit 0 the place is explored, bit 1
// the required neighbour is near) and the footprint cells it listed: 1 when both bits are set, a
// cell is listed and every listed cell is good; 0 when both are set and no cell is listed; else 2.
int32_t PlacementPreviewState(int marks, const std::vector<PLACEMENT_CELL>& cells);
