#pragma once
// Holds the raster drawing state and the raster routines.
// The software rasteriser that draws sprites, landscape textures, markers and status bars
// straight into 16-bit pixel buffers. It keeps one drawing state: the target (pixels, pitch,
// height), the clip window and the saved marker windows, the depth buffer, the palette table,
// the shade tables (gradations, transparency pair), the single colour, the texturing colour, the
// hit point and the last placement. The routines keep the names their callers use.
//
// Every drawing routine is written twice: a plain reference form (raster_reference.cpp) that
// says what a pixel becomes, and the fast form that the game calls; a test keeps the two equal
// pixel for pixel. The meaning of every draw mode is in draw_modes.h.
#include <cstddef>
#include <cstdint>

// The part of a sprite entry the rasteriser reads; the sprite hands it over by address. The
// first eight fields are the sprite's geometry; the last three say what `pixels` holds.
struct SPRITE_GEOMETRY {
    int32_t anchor_x = 0;
    int32_t anchor_y = 0;
    int32_t lift = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t extra = 0;  // carried from the archive, not interpreted
    const uint8_t* pixels = nullptr;
    int32_t palette_base = 0;  // global number of the archive's first palette
    uint32_t data_size = 0;    // bytes at pixels; nothing past them is read
    uint8_t form = 0;          // RUN_FORM
    int32_t run_pitch = 0;     // target pitch in bytes the runs were encoded with
};

// What SPRITE_GEOMETRY::pixels holds.
enum RUN_FORM : uint8_t {
    kFormCodes = 0,       // archive pixel codes through the palettes (pixel_codes.h)
    kFormShapeRuns = 1,   // {u8 n, i32 offset}..., 0 (texture_runs.h)
    kFormPixelRuns = 2,   // {u8 n, i32 offset, n x u16}..., 0
};

// The placement made by IfOnWindow: what the next AsmSprite / AsmLandscapeTexture draws.
// CGetIfOnWindowData / CSetIfOnWindowData copy it out and back in whole.
struct IF_ON_WINDOW_DATA {
    const SPRITE_GEOMETRY* geometry = nullptr;
    const uint8_t* pixels = nullptr;  // geometry->pixels when placed (callers may fill it later)
    uint32_t data_size = 0;           // bytes at pixels
    int32_t mode = 0;                 // the IfOnWindow mode (its bit 0 mirrors)
    int32_t origin_x = 0;             // target column of image column 0 (mirrored: rightmost)
    int32_t origin_y = 0;             // target row of image row 0
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the image's rectangle, right and bottom inclusive
    uint8_t visible = 0;              // IfOnWindow's answer bits
};

// A selection-marker image: an ellipse outline as a list of points of one quadrant, and the
// ellipse two pixels larger after it. Width and height are the half-axes (the reach of the
// points from the centre). Made from the ellipse cache (data/ellipse_cache.h).
struct MARKER_IMAGE {
    int32_t width = 0;
    int32_t height = 0;
    int32_t count = 0;
    const uint8_t* points = nullptr;  // count pairs (x, y), quadrant offsets from the centre
    int32_t outer_width = 0;
    int32_t outer_height = 0;
    int32_t outer_count = 0;
    const uint8_t* outer_points = nullptr;
};

// A shade table maps each 15-bit colour (bit 15 ignored) to a colour; 32768 entries.
using SHADE_TABLE = const uint16_t*;
constexpr int kShadeTableSize = 32768;
constexpr int kGradationRows = 6;
constexpr int kGradationColumns = 8;
constexpr int kMarkerWindows = 256;

struct RASTER_STATE {
    uint8_t* target = nullptr;
    int32_t pitch = 0;   // bytes a row
    int32_t height = 0;  // rows
    int32_t clip_x = 0, clip_y = 0, clip_width = 0, clip_height = 0;
    // Clip windows remembered by IfOnWindowMarker, selected again by CSetWin.
    struct WINDOW {
        int32_t x = 0, y = 0, width = 0, height = 0;
    } windows[kMarkerWindows];
    int32_t window_count = 0;
    uint8_t* depth = nullptr;  // 16-bit depth values
    int32_t depth_pitch = 0;
    uint16_t* const* palettes = nullptr;  // palette table: one pointer a palette, null = not loaded
    const uint16_t* palette_sizes = nullptr;  // entries of each palette (bounds every index)
    int32_t palette_count = 0;
    SHADE_TABLE gradations[kGradationRows][kGradationColumns] = {};
    SHADE_TABLE transparent_a = nullptr;  // applied to the sprite's colour
    SHADE_TABLE transparent_b = nullptr;  // applied to what lies under it
    uint16_t colour = 0;                   // CSetColor
    uint16_t texturing_colour = 0x09CE;    // texels of this value are not drawn
    int32_t bits_per_pixel = 15;           // CSetBit1516
    uint16_t transparent_colour = 0x09CE;  // CSetBit1516
    int32_t hit_x = 0, hit_y = 0;          // CSetIfKrd
    IF_ON_WINDOW_DATA placement;
};

// The one drawing state.
RASTER_STATE& GetRasterState();

// --- State ---------------------------------------------------------------------------------
void CSetVideoAdr(void* pixels);
void CSetWidthHeight(int pitch, int height);
// Clip window, cut to nothing when width or height is not positive.
void CSetWindow(int x, int y, int width, int height);
// Selects a window remembered by IfOnWindowMarker; an unknown number selects nothing.
void CSetWin(int window);
void CSetColor(int colour);
// The palette table and, in parallel, the number of entries of each palette.
void CSetPalitra(uint16_t* const* palettes, const uint16_t* sizes, int count);
// kGradationRows x kGradationColumns shade tables, row by row; null entries shade nothing.
void CSetGradations(const SHADE_TABLE* table);
void CSetTransparents(SHADE_TABLE a, SHADE_TABLE b);
void CSetTexturingColor(int colour);
void CSetZ(void* depth);
void CSetWidthZ(int pitch);
void CSetBit1516(int bits_per_pixel, int transparent_colour);
// The point that hit tests ask about, in target pixels.
void CSetIfKrd(int x, int y);
// Top-left corner (x, y) of the image placed last.
void GetBeginWindow(int* out);
void CGetIfOnWindowData(IF_ON_WINDOW_DATA* destination);
void CSetIfOnWindowData(const IF_ON_WINDOW_DATA* source);

// --- Placement and drawing -----------------------------------------------------------------
// Places the sprite's anchor at (x, y): the image's top-left corner goes to
// (x - anchor x, y - anchor y - lift); with mode bit 0 the image is mirrored and covers the
// columns x + anchor x - width .. x + anchor x - 1. Answers bit 0 when some of it lies in the
// clip window, bit 1 when the clip window cuts it. `scratch` (may be null, else at least 8
// bytes) receives the image's rectangle as four int16 x0, y0, x1, y1 (inclusive); the whole
// placement is read with CGetIfOnWindowData; the last argument is unused.
int IfOnWindow(int mode, const SPRITE_GEOMETRY* geometry, int x, int y, void* scratch, int unused);
// Draws the placed sprite in code form; hit modes answer 1 in the low byte on a hit.
int AsmSprite(int mode, int key);
// Draws the placed sprite in run form. a, b: the texture of the texture modes (texel origin,
// its pitch in bytes); key: the depth key, or the mask origin of the masked texture modes.
int AsmLandscapeTexture(int mode, const void* a, int b, intptr_t key);

// One tile of AsmLandscapeTiles: the shape-run sprite's anchor at (x, y), its texels from
// `texels` (the texel on the image's top-left corner; null draws the shape black), shaded through
// `mask` (the mask pixel on that corner) when not null; texels of value `skip` are not drawn.
struct LANDSCAPE_TILE {
    const SPRITE_GEOMETRY* geometry = nullptr;
    int32_t x = 0, y = 0;
    const void* texels = nullptr;
    const void* mask = nullptr;
    uint16_t skip = 0;
};
// Draws the tiles in turn, each as IfOnWindow(0, geometry, x, y) followed by
// AsmLandscapeTexture mode 0 (no texels), 16 (no mask) or 24 with the texturing colour `skip`
// would; texel_pitch: of the texels and masks, in bytes. Afterwards the placement is the last
// tile's and the texturing colour is as it was.
void AsmLandscapeTiles(const LANDSCAPE_TILE* tiles, size_t count, int texel_pitch);

// --- Markers and bars ----------------------------------------------------------------------
// Places a marker centred at (x, y); bit 0 of the answer = visible, bits 8-15 = the number of
// the window (the clip window now) that CSetWin selects again before TVPictPoint draws it.
int IfOnWindowMarker(int x, int y, const MARKER_IMAGE* image, void* scratch, int mode);
// Draws a marker centred at (x, y): style 1 normal (first colour), 2 highlighted (second colour,
// and the larger ellipse in the first), 0 marked (every other point).
void TVPictPoint(int x, int y, const MARKER_IMAGE* image, int style, int ground, int colour,
                 int second_colour);
// A status bar: frame in frame colour, the inside filled to percent with the bar colour and
// black behind. height, border, one: as the callers pass (3, 3, 1).
void TVAmpula(int x, int y, int width, int height, int border, int one, int percent, int, int,
              int bar_colour, int frame_colour, int air);

namespace kl::raster_reference {
// The plain forms of the drawing routines, reading and writing the same state.
int AsmSprite(int mode, int key);
int AsmLandscapeTexture(int mode, const void* a, int b, intptr_t key);
}  // namespace kl::raster_reference
