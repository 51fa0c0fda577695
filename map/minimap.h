#pragma once
// Minimap: the small picture of one map, composed in four surfaces so that only what changed
// is repainted: terrain, landscape objects, the framed picture and the output (the frame).
// The first three take kMinimapClear as colour key, the output black.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/raster/raster.h"
#include "engine/surface/surface_kl.h"

class MapGrid;

constexpr uint16_t kMinimapClear = 0x09CE;
constexpr int kMinimapAlerts = 15;
constexpr int kPingLimit = 16;
constexpr int kOrderTargetLimit = 6;

// Relation colours of the block rings, 15-bit.
constexpr uint16_t kMinimapAllied = 0x0318;
constexpr uint16_t kMinimapEnemy = 0x7C00;
constexpr uint16_t kMinimapOwn = 0x03E0;
// A building under attack flashes in this colour.
constexpr uint16_t kMinimapAttacked = 0x7C00;

// A transparent pixel: the key colour, or one the colour key has marked.
inline bool IsMinimapClear(uint16_t p) { return (p & 0x8000) != 0 || p == kMinimapClear; }

// The first frame of a terrain texture: the picture is read with x and y wrapped, so a picture
// larger than the frame repeats it instead of reading past it.
struct MINIMAP_TERRAIN_FRAME {
    const uint16_t* pixels = nullptr;
    int32_t width = 0, height = 0, pitch = 0;  // pitch in pixels
    uint16_t Texel(int32_t x, int32_t y) const;
};

struct MINIMAP_PULSE {
    int32_t row = -1, column = -1, counter = 0;
    bool building = false;
};

struct MINIMAP_POINT {
    int32_t x = 0, y = 0;
    bool operator==(const MINIMAP_POINT&) const = default;
};

enum class MinimapRelation { kOwn, kAllied, kEnemy };

// What the simulation's minimap update hands over for one unit or building that passed its
// own tests (kind, representative, visibility).
struct MINIMAP_OBJECT {
    int32_t row = 0, column = 0;
    bool building = false;
    uint16_t colour = 0;        // the owner's player colour, 15-bit
    bool held = false;          // the holder link is set: drawn white
    bool under_attack = false;  // a building under attack flashes
    MinimapRelation relation = MinimapRelation::kEnemy;
};

class Minimap {
public:
    Minimap();
    Minimap(const Minimap&) = delete;
    Minimap& operator=(const Minimap&) = delete;

    // Sizes are made odd (an even size grows by one); the map waits for the next Render.
    bool Create(int32_t height, int32_t width, const MapGrid* map, int32_t border);
    void Release();

    MINIMAP_POINT MapCellToPixel(int32_t row, int32_t column) const;
    // Composes the framed surface, binds a waiting map and does the due repaints.
    void Render();
    // Outside a render or draw the whole-map repaints are only marked for the next render.
    // frame_only clears the map's cells of the frame instead.
    void PaintTerrain(bool frame_only);
    // A landscape object's block at its cell: class 0x10 tree, 0x20 stone, 0x30 mineral deposit
    // (3 x 3), 0x50 mountain (4 x 4); other classes nothing. draw false erases the block.
    void PaintLandscapeObject(int32_t row, int32_t column, int32_t cls, bool draw);
    // Clears the landscape surface and paints every origin cell landscape_class names.
    void PaintLandscape();
    // One cell's landscape object after a map change, drawn or erased; class 0 takes the
    // cell's class from landscape_class.
    void RepaintLandscapeCell(int32_t cls, int32_t row, int32_t column, bool draw);
    void SetCellVisibility(int32_t half_column, int32_t half_row, uint8_t value);
    // A unit (4 x 4) or building (5 x 5) block onto the framed surface; tick is the game tick
    // counter the attacked building flashes by.
    void PlotObject(const MINIMAP_OBJECT& object, uint32_t tick);
    void RebuildFrame();
    void SetFrameColour(uint32_t colour);
    void SetScreenCentre(int32_t x, int32_t y);
    // A screen point on the picture to a map cell (x row, y column); (-1, -1) elsewhere.
    MINIMAP_POINT PickMapPoint(int32_t x, int32_t y) const;
    // Finishes the picture and copies it onto the target; without refresh only copies.
    void Draw(GSurface* target, bool without_refresh = false);
    // The view window of the map as a white frame on the framed surface.
    void DrawViewFrame();

    void Ping(int32_t row, int32_t column);
    // False when all 15 alert markers are in use.
    bool AddAlert(int32_t row, int32_t column, bool building);
    // One step of a pulse marker; false once it has ended.
    bool DrawPulse(MINIMAP_PULSE& pulse, int32_t limit, uint16_t colour);

    int32_t width = 0, height = 0;
    int32_t offset_x = 0, offset_y = 0;
    bool shown = true;
    int32_t screen_x = 0, screen_y = 0;
    int32_t side = 0;
    int32_t map_pixel_width = 0, map_pixel_height = 0;
    int32_t border = 0;
    uint32_t frame_colour = 0x31F42C;
    bool frame_shown = true;
    bool terrain_shown = true, landscape_shown = true;
    bool explored_applied = false;
    bool view_frame_shown = true;
    // The ring of each block in its relation colour.
    bool relation_colours = false;
    // The editor's "Diagnostic map" switch (on at first); no drawing reads it yet.
    uint8_t diagnostic = 1;
    GSurfaceKL terrain, landscape, framed, output;
    std::vector<uint8_t> explored;  // width columns of height bytes: [x * height + y]
    std::vector<MINIMAP_POINT> cell_shape;
    std::array<MINIMAP_TERRAIN_FRAME, 6> terrain_frames{};
    // Maps a 15-bit colour to its darkened one; none halves the channels.
    SHADE_TABLE darkening = nullptr;
    // The landscape class of the object whose origin is the cell (0 none), for PaintLandscape.
    std::function<int32_t(int32_t row, int32_t column)> landscape_class;
    // The view window's size on the screen; 0 takes the current clip window.
    int32_t view_width = 0, view_height = 0;
    bool locked = false;
    bool terrain_due = false, landscape_due = false;
    uint8_t draw_bits = 0;  // 1 checked, 2 copy by pixels
    MINIMAP_PULSE ping, order_target;
    std::array<MINIMAP_PULSE, kMinimapAlerts> alerts{};
    MINIMAP_POINT last_alert{-1, -1};
    const MapGrid* map = nullptr;
    const MapGrid* waiting = nullptr;

private:
    void Bind();
    void MakeCellShape();
    void PaintCell(int32_t row, int32_t column, uint16_t colour, GSurfaceKL& surface, int32_t d);
    void PaintTerrainNow(bool frame_only);
    void PaintLandscapeNow();
    MINIMAP_POINT PicturePos(int32_t row, int32_t column) const;
};

// The minimap the game screen draws; none until the session makes one.
extern Minimap* CurrentMinimap;
// The alert sound's sample ("Signal.wav"), -1 none.
extern int MinimapSignalSample;
// Loads the alert sound through the sound manager when sound is on.
void LoadMinimapSignal();
// The ping marker at a cell of the current minimap, with the alert sound.
void PingMinimap(int32_t row, int32_t column);
// An alert marker for an object's cell on the current minimap; false when none is free.
bool AddMinimapAlert(int32_t row, int32_t column, bool building);
