#pragma once
// Minimap: the small picture of one map, composed in four planes so that only what changed is
// repainted: terrain, landscape objects, the framed picture and the output (the frame). Pixels
// are 15-bit; kMinimapClear marks a transparent pixel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class MapGrid;

constexpr uint16_t kMinimapClear = 0x09CE;
constexpr int kMinimapAlerts = 15;
constexpr int kPingLimit = 16;
constexpr int kOrderTargetLimit = 6;

struct MINIMAP_PLANE {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
    void Make(int32_t w, int32_t h, uint16_t fill) {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h), fill);
    }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint16_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint16_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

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

class Minimap {
public:
    // Sizes are made odd (an even size grows by one); the map waits for the next Render.
    bool Create(int32_t height, int32_t width, const MapGrid* map, int32_t border);
    void Release();

    MINIMAP_POINT MapCellToPixel(int32_t row, int32_t column) const;
    // Binds a waiting map and repaints what is due.
    void Render();
    void PaintTerrain(bool frame_only);
    // A landscape object's block at its cell: class 0x10 tree, 0x20 stone, 0x30 mineral deposit
    // (3 x 3), 0x50 mountain (4 x 4); other classes nothing. draw false erases the block.
    void PaintLandscapeObject(int32_t row, int32_t column, int32_t cls, bool draw);
    // Clears the landscape plane and paints every origin cell that class_at names (0 none).
    void PaintLandscape(const std::function<int32_t(int32_t row, int32_t column)>& class_at);
    void SetCellVisibility(int32_t half_column, int32_t half_row, uint8_t value);
    // A unit (4 x 4) or building (5 x 5) block at a cell onto the framed plane.
    void PlotObject(int32_t row, int32_t column, bool building, uint16_t colour);
    void RebuildFrame();
    void SetFrameColour(uint32_t colour);
    void SetScreenCentre(int32_t x, int32_t y);
    // A screen point on the picture to a map cell; (-1, -1) elsewhere.
    MINIMAP_POINT PickMapPoint(int32_t x, int32_t y) const;
    // Finishes the picture and copies it onto a 15-bit target of w x h (pitch in pixels).
    void Draw(uint16_t* target, int32_t pitch, int32_t w, int32_t h);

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
    bool explored_applied = false;
    MINIMAP_PLANE terrain, landscape, framed, output;
    std::vector<uint8_t> explored;  // width columns of height bytes: [x * height + y]
    std::vector<MINIMAP_POINT> cell_shape;
    std::array<MINIMAP_TERRAIN_FRAME, 6> terrain_frames{};
    std::array<uint16_t, 16> shade{};  // unused; darkening halves the channels
    MINIMAP_PULSE ping, order_target;
    std::array<MINIMAP_PULSE, kMinimapAlerts> alerts{};
    MINIMAP_POINT last_alert{-1, -1};
    const MapGrid* map = nullptr;
    const MapGrid* waiting = nullptr;

private:
    void Bind();
    void PaintCell(int32_t row, int32_t column, uint16_t colour, MINIMAP_PLANE& plane, int32_t dx, int32_t dy);
    MINIMAP_POINT PicturePos(int32_t row, int32_t column) const;
};
