// Holds Minimap: binding, terrain, explored mask, objects, frame, pulse markers, drawing, picking.
#include "map/minimap.h"

#include <algorithm>
#include <cmath>

#include "map/map_grid.h"

namespace {

// Truncated toward zero, then up by one when the part cut off is above one half.
int32_t RoundPicture(double v) {
    const double t = std::trunc(v);
    return int32_t(t) + (v - t > 0.5 ? 1 : 0);
}

uint16_t Rgb15(uint32_t rgb) {
    return uint16_t((((rgb >> 19) & 31) << 10) | (((rgb >> 11) & 31) << 5) | ((rgb >> 3) & 31));
}
uint16_t ColourRef15(uint32_t ref) {
    return uint16_t((((ref >> 3) & 31) << 10) | (((ref >> 11) & 31) << 5) | ((ref >> 19) & 31));
}
uint16_t Darken(uint16_t p) { return uint16_t((p >> 1) & 0x3DEF); }

void Line(MINIMAP_PLANE& plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        if (plane.Inside(x0, y0)) plane.At(x0, y0) = colour;
        if (x0 == x1 && y0 == y1) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

}  // namespace

uint16_t MINIMAP_TERRAIN_FRAME::Texel(int32_t x, int32_t y) const {
    if (!pixels || width <= 0 || height <= 0) return 0;
    const int32_t u = ((x % width) + width) % width, v = ((y % height) + height) % height;
    return pixels[size_t(v) * size_t(pitch > 0 ? pitch : width) + size_t(u)];
}

bool Minimap::Create(int32_t h, int32_t w, const MapGrid* m, int32_t b) {
    width = std::max<int32_t>(1, w) | 1;
    height = std::max<int32_t>(1, h) | 1;
    border = std::max<int32_t>(0, b);
    terrain.Make(width, height, kMinimapClear);
    landscape.Make(width, height, kMinimapClear);
    framed.Make(width + 2 * border, height + 2 * border, kMinimapClear);
    output.Make(width + 2 * border, height + 2 * border, kMinimapClear);
    explored.assign(size_t(width) * size_t(height), 255);
    waiting = m;
    return true;
}

void Minimap::Release() {
    terrain = landscape = framed = output = MINIMAP_PLANE{};
    explored.clear();
    map = waiting = nullptr;
}

MINIMAP_POINT Minimap::MapCellToPixel(int32_t row, int32_t column) const {
    if (map_pixel_width <= 0 || map_pixel_height <= 0) return {};
    const int64_t X = 16 * (int64_t(row) + column);
    int64_t Y = 8 * (int64_t(column) - row);
    if (Y < 0) Y += 1;
    return {RoundPicture(double(X) * width / map_pixel_width), RoundPicture(double(Y) * height / map_pixel_height)};
}

MINIMAP_POINT Minimap::PicturePos(int32_t row, int32_t column) const {
    const MINIMAP_POINT p = MapCellToPixel(row, column);
    return {p.x + offset_x, p.y + offset_y + height / 2};
}

void Minimap::Bind() {
    for (MINIMAP_PULSE& a : alerts) a.counter = 0;
    map = waiting;
    waiting = nullptr;
    if (!map || map->IsEmpty()) return;
    side = std::max(map->rows(), map->cols());
    map_pixel_width = 32 * side + 30;
    map_pixel_height = 16 * side + 16;
    // The cell's shape: the points of a 30 x 16 diamond with its left corner at (0, 7), mapped
    // to the picture and taken relative to that corner.
    cell_shape.clear();
    auto map_point = [&](int32_t x, int32_t y) {
        return MINIMAP_POINT{RoundPicture(double(x) * width / map_pixel_width),
                             RoundPicture(double(y) * height / map_pixel_height)};
    };
    const MINIMAP_POINT corner = map_point(0, 7);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            if (std::abs(2 * x - 29) * 16 + std::abs(2 * y - 15) * 30 > 30 * 16) continue;
            MINIMAP_POINT p = map_point(x, y);
            p.x -= corner.x;
            p.y -= corner.y;
            if (std::find(cell_shape.begin(), cell_shape.end(), p) == cell_shape.end()) cell_shape.push_back(p);
        }
    offset_x = offset_y = 0;
    const MINIMAP_POINT off = map->rows() == side ? MapCellToPixel(0, (side - map->cols()) / 2)
                                                  : MapCellToPixel((side - map->rows()) / 2, 0);
    offset_x = off.x;
    offset_y = off.y;
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            const MINIMAP_POINT p = MapCellToPixel(r, c);
            for (const MINIMAP_POINT s : cell_shape) {
                const int32_t x = p.x + s.x, y = p.y + s.y + height / 2;
                if (terrain.Inside(x, y)) terrain.At(x, y) = 0;
            }
        }
    if (explored_applied)
        for (int32_t i = 0; i < map->half_rows(); ++i)
            for (int32_t j = 0; j < map->half_cols(); ++j)
                SetCellVisibility(j, i, uint8_t(std::min<uint16_t>(map->Fog(i, j), 2)));
    PaintTerrain(false);
    if (frame_shown) RebuildFrame();
}

void Minimap::Render() {
    if (waiting) Bind();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t l = landscape.At(x, y);
            framed.At(x + border, y + border) = l != kMinimapClear ? l : terrain.At(x, y);
        }
}

void Minimap::PaintCell(int32_t row, int32_t column, uint16_t colour, MINIMAP_PLANE& plane, int32_t dx,
                        int32_t dy) {
    const MINIMAP_POINT p = PicturePos(row, column);
    for (const MINIMAP_POINT s : cell_shape) {
        const int32_t x = p.x + s.x, y = p.y + s.y;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        if (plane.Inside(x + dx, y + dy)) plane.At(x + dx, y + dy) = colour;
    }
}

void Minimap::PaintTerrain(bool frame_only) {
    if (!map || map->IsEmpty()) return;
    MINIMAP_PLANE& plane = frame_only ? output : terrain;
    const int32_t d = frame_only ? border : 0;
    for (int32_t r = 0; r < map->rows(); ++r)
        for (int32_t c = 0; c < map->cols(); ++c) {
            const int32_t t = map->Cell(r, c).Terrain() % int32_t(terrain_frames.size());
            const MINIMAP_TERRAIN_FRAME& f = terrain_frames[size_t(t)];
            const MINIMAP_POINT p = PicturePos(r, c);
            for (const MINIMAP_POINT s : cell_shape) {
                const int32_t x = p.x + s.x, y = p.y + s.y;
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                plane.At(x + d, y + d) = f.Texel(x, y);
            }
        }
    if (frame_only) return;
    for (int32_t r = 0; r < map->rows(); ++r)
        for (int32_t c = 0; c < map->cols(); ++c)
            if (map->Cell(r, c).slope != kNoSlope) {
                const MINIMAP_POINT p = PicturePos(r, c);
                if (terrain.Inside(p.x, p.y)) terrain.At(p.x, p.y) = 0x7FFF;
            }
}

void Minimap::PaintLandscapeObject(int32_t row, int32_t column, int32_t cls, bool draw) {
    uint32_t ref = 0;
    int32_t n = 3;
    switch (cls & 0x70) {
        case 0x10: ref = 0x00A000; break;
        case 0x20: ref = 0xB0B0B0; break;
        case 0x30: ref = 0xF08000; break;
        case 0x50: ref = 0; n = 4; break;
        default: return;
    }
    const uint16_t colour = draw ? ColourRef15(ref) : kMinimapClear;
    const MINIMAP_POINT p = PicturePos(row, column);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            if (landscape.Inside(p.x + x, p.y + y)) landscape.At(p.x + x, p.y + y) = colour;
}

void Minimap::PaintLandscape(const std::function<int32_t(int32_t row, int32_t column)>& class_at) {
    landscape.pixels.assign(landscape.pixels.size(), kMinimapClear);
    if (!map || !class_at) return;
    for (int32_t r = 0; r < map->rows(); ++r)
        for (int32_t c = 0; c < map->cols(); ++c)
            if (const int32_t cls = class_at(r, c)) PaintLandscapeObject(r, c, cls, true);
}

void Minimap::SetCellVisibility(int32_t half_column, int32_t half_row, uint8_t value) {
    if (!map) return;
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t row = 2 * half_row + a, column = 2 * half_column + c;
            if (!map->InMap(row, column)) continue;
            const MINIMAP_POINT p = PicturePos(row, column);
            for (const MINIMAP_POINT s : cell_shape) {
                const int32_t x = p.x + s.x, y = p.y + s.y;
                if (x >= 0 && y >= 0 && x < width && y < height) explored[size_t(x) * size_t(height) + size_t(y)] = value;
            }
        }
}

void Minimap::PlotObject(int32_t row, int32_t column, bool building, uint16_t colour) {
    const int32_t n = building ? 5 : 4;
    const MINIMAP_POINT p = PicturePos(row, column);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const int32_t px = p.x + x, py = p.y + y;
            if (px >= 0 && py >= 0 && px < width && py < height) framed.At(px + border, py + border) = colour;
        }
}

void Minimap::RebuildFrame() {
    const int32_t w = output.width, h = output.height;
    output.pixels.assign(output.pixels.size(), kMinimapClear);
    const uint16_t line = Rgb15(frame_colour);
    auto outline = [&] {
        for (int32_t k = 0; k < 2; ++k) {
            const MINIMAP_POINT p[4] = {{2 + k, h / 2}, {w / 2, 2 + k}, {w - 3 - k, h / 2}, {w / 2, h - 3 - k}};
            for (int32_t i = 0; i < 4; ++i) Line(output, p[i].x, p[i].y, p[(i + 1) % 4].x, p[(i + 1) % 4].y, line);
        }
    };
    outline();
    // Flood fill from the centre up to the outline; the stack never holds more than the plane.
    std::vector<MINIMAP_POINT> stack{{w / 2, h / 2}};
    const uint16_t dot = ColourRef15(frame_colour);
    while (!stack.empty()) {
        const MINIMAP_POINT q = stack.back();
        stack.pop_back();
        if (!output.Inside(q.x, q.y)) continue;
        uint16_t& px = output.At(q.x, q.y);
        if (px == line || px == 0 || px == dot) continue;
        px = (q.x % 5 == 0 && q.y % 5 == 0) ? dot : 0;
        stack.push_back({q.x + 1, q.y});
        stack.push_back({q.x - 1, q.y});
        stack.push_back({q.x, q.y + 1});
        stack.push_back({q.x, q.y - 1});
    }
    // The map's own cells are left black (the output's colour key), so that the terrain, the
    // objects and the markers of the framed plane show through the frame.
    if (map)
        for (int32_t r = 0; r < map->rows(); ++r)
            for (int32_t c = 0; c < map->cols(); ++c) PaintCell(r, c, 0, output, border, border);
    outline();
}

void Minimap::SetFrameColour(uint32_t colour) {
    if (colour == frame_colour) return;
    frame_colour = colour;
    if (frame_shown) RebuildFrame();
}

void Minimap::SetScreenCentre(int32_t x, int32_t y) {
    screen_x = x - (width + 2 * border) / 2;
    screen_y = y - (height + 2 * border) / 2;
}

MINIMAP_POINT Minimap::PickMapPoint(int32_t x, int32_t y) const {
    const int32_t px = x - screen_x - border, py = y - screen_y - border;
    if (!map || map->IsEmpty() || px < 0 || py < 0 || px >= width || py >= height ||
        terrain.At(px, py) == kMinimapClear)
        return {-1, -1};
    const int64_t ix = int64_t(px - offset_x) * map_pixel_width / width;
    const int64_t iy = int64_t(py - offset_y - height / 2) * map_pixel_height / height;
    const CELL_POINT cell = ScreenToCell(int32_t(ix), int32_t(iy));
    return {std::clamp(cell.row, 0, map->rows() - 1), std::clamp(cell.column, 0, map->cols() - 1)};
}

bool Minimap::DrawPulse(MINIMAP_PULSE& pulse, int32_t limit, uint16_t colour) {
    if (pulse.counter <= 0) return false;
    const int32_t r = int32_t(float(pulse.counter) * 0.13f);
    if (r >= limit) {
        pulse.counter = 0;
        return false;
    }
    ++pulse.counter;
    const MINIMAP_POINT p = PicturePos(pulse.row, pulse.column);
    auto put = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint16_t& px = framed.At(x + border, y + border);
        if (px != kMinimapClear) px = colour;
    };
    for (int32_t i = -r; i <= r; ++i) {
        put(p.x + i, p.y - r);
        put(p.x + i, p.y + r);
        put(p.x - r, p.y + i);
        put(p.x + r, p.y + i);
    }
    return true;
}

void Minimap::Ping(int32_t row, int32_t column) {
    ping = MINIMAP_PULSE{row, column, 1, false};
    last_alert = {row, column};
}

bool Minimap::AddAlert(int32_t row, int32_t column, bool building) {
    for (MINIMAP_PULSE& a : alerts)
        if (a.counter == 0) {
            a = MINIMAP_PULSE{row, column, 1, building};
            last_alert = {row, column};
            return true;
        }
    return false;
}

void Minimap::Draw(uint16_t* target, int32_t pitch, int32_t w, int32_t h) {
    if (explored_applied && shown)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) {
                const uint8_t m = explored[size_t(x) * size_t(height) + size_t(y)];
                uint16_t& px = framed.At(x + border, y + border);
                if (m == 1) px = Darken(px);
                else if (m == 0) px = 0;
            }
    for (MINIMAP_PULSE& a : alerts) DrawPulse(a, kPingLimit, a.building ? ColourRef15(0x00FFFF) : ColourRef15(0xFFFF00));
    DrawPulse(ping, kPingLimit, ColourRef15(0x0000FF));
    DrawPulse(order_target, kOrderTargetLimit, 0x7FFF);
    if (!shown) return;
    for (size_t i = 0; i < output.pixels.size(); ++i) {
        const uint16_t o = output.pixels[i];
        if (o != 0 && o != kMinimapClear) framed.pixels[i] = o;
    }
    // A position left or above the target cuts the image and is kept at 0 from then on.
    int32_t skip_x = 0, skip_y = 0;
    if (screen_x < 0) { skip_x = -screen_x; screen_x = 0; }
    if (screen_y < 0) { skip_y = -screen_y; screen_y = 0; }
    if (!target) return;
    for (int32_t y = skip_y; y < framed.height; ++y) {
        const int32_t ty = screen_y + y - skip_y;
        if (ty >= h) break;
        for (int32_t x = skip_x; x < framed.width; ++x) {
            const int32_t tx = screen_x + x - skip_x;
            if (tx >= w) break;
            const uint16_t p = framed.At(x, y);
            if (p != kMinimapClear) target[size_t(ty) * size_t(pitch) + size_t(tx)] = p;
        }
    }
}
