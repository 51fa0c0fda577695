/*
 * Cuts the slopes of a map into per-cell drawers once, then draws each cell from its drawer
 * without looking at the slope sprites again. The texture table and its pitch have to be filled
 * first, because the builder looks up each slope's texture there and skips those it does not find.
 * The builder lifts the slope words out of the cells, rasterises each slope over the cells near it
 * into a temporary pool, then packs the pool into four arrays and writes drawer numbers into the
 * same cell field. Drawing goes from that number to a drawer, and from each of its layers to a
 * texel address and a clip rectangle. Building and drawing share the raster state, so window,
 * target and placement calls must keep their order.
 */
#include "map/slope_system.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <string>

#include "data/sprite_binding.h"
#include "engine/base/error_sink.h"
#include "engine/raster/raster.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "map/map_grid.h"
#include "map/texture_atlas.h"

// Stays 0 until the textures are prepared. With no pitch in the record either, EntryOf then finds
// nothing to draw, and the builder passes over every slope.
int32_t SlopeTexturePitch = 0;

namespace {

// Drawer numbers live in 16-bit slope fields, and 0xFFFF means none.
constexpr size_t kMaxDrawers = 0xFFFF;

// The defaults describe a table with nothing in it: EntryOf answers null for null entries or a
// pitch of 0.
struct TEXTURE_TABLE {
    const SLOPE_TEXTURE* entries = nullptr;
    int count = 0;
    int pitch = 0;
};

// The record's own table wins and brings its own count. The pitch falls back separately, so a
// record may name a table and still use the shared pitch.
TEXTURE_TABLE TableOf(const SLOPE_DRAW_RECORD& record) {
    TEXTURE_TABLE table;
    if (record.textures != nullptr) {
        table.entries = record.textures;
        table.count = record.texture_count;
    } else if (CurrentSpriteManager != nullptr) {
        table.entries = CurrentSpriteManager->slope_textures;
        table.count = kSlopeTextureEntries;
    }
    table.pitch = record.pitch > 0 ? record.pitch : SlopeTexturePitch;
    return table;
}

// A texel address moved by whole rows and pixels. The offsets may reach before the texture's
// first texel (a cell at its edge); only texels inside the layer's rectangle are ever read.
const uint16_t* Advance(const uint16_t* texels, int64_t rows, int64_t pixels, int pitch) {
    // The sum is done on integers because an address before the texture's start is not valid
    // pointer arithmetic. A negative offset wraps and still lands right: rows -1, pixels 2 and
    // pitch 1024 give -1024 + 4, so 1020 bytes back.
    const auto base = reinterpret_cast<uintptr_t>(texels);
    return reinterpret_cast<const uint16_t*>(base + static_cast<uintptr_t>(rows * pitch + pixels * 2));
}

// The entry a layer draws for a fog state, null when there is none to draw.
const SLOPE_TEXTURE* EntryOf(const TEXTURE_TABLE& table, const SLOPE_LAYER& layer, uint8_t fog_state) {
    if (layer.layer == kNoSlopeLayer || table.entries == nullptr || table.pitch <= 0) return nullptr;
    // Fog states 1 and 2 share the darkened copy: layer 4 draws entry 4 when visible and entry 5
    // otherwise.
    const int index = layer.layer + (fog_state != 0 ? 1 : 0);
    // Tested after the fog step, so that a fogged layer on the last entry does not read past the
    // table.
    if (index >= table.count) return nullptr;
    const SLOPE_TEXTURE& entry = table.entries[index];
    if (entry.pixels == nullptr || entry.width == 0 || entry.height == 0) return nullptr;
    return &entry;
}

const uint16_t* SourceOf(const SLOPE_DRAW_RECORD& record, const SLOPE_LAYER& layer, CLIP_RECT& out) {
    // Emptied first, so every null answer leaves an empty rectangle behind.
    out = CLIP_RECT{};
    const TEXTURE_TABLE table = TableOf(record);
    const SLOPE_TEXTURE* entry = EntryOf(table, layer, record.fog_state);
    if (entry == nullptr) return nullptr;
    // The offset says where the cell lies in the texture, so subtracting it gives the texture's
    // corner on the target. An image at x 100 with dx 30 puts the texture's left edge at 70, and
    // the source texel 30 pixels into its row.
    out = {record.image_x - layer.dx, record.image_y - layer.dy, entry->width, entry->height};
    return Advance(entry->pixels, layer.dy, layer.dx, table.pitch);
}

CLIP_RECT Intersect(const CLIP_RECT& a, const CLIP_RECT& b) {
    // The edges are worked out in 64 bits so that position plus width cannot overflow. Rectangles
    // that only touch count as empty, and both sizes then become 0.
    const int64_t x0 = std::max<int64_t>(a.x, b.x);
    const int64_t y0 = std::max<int64_t>(a.y, b.y);
    const int64_t x1 = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    const int64_t y1 = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    if (x1 <= x0 || y1 <= y0) return CLIP_RECT{static_cast<int>(x0), static_cast<int>(y0), 0, 0};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

}  // namespace

// The table, pitch and drawing function keep their defaults, which select the shared table, the
// shared pitch and plain drawing. With x 200 and anchor_x 32 the image starts at 168; the lift
// raises it further in y only.
SLOPE_DRAW_RECORD MakeSlopeDrawRecord(int32_t row, int32_t column, int32_t x, int32_t y,
                                      uint8_t fog_state, const SPRITE_GEOMETRY* ground) {
    SLOPE_DRAW_RECORD record;
    record.row = row;
    record.column = column;
    record.x = x;
    record.y = y;
    record.image_x = x;
    record.image_y = y;
    if (ground != nullptr) {
        record.image_x = x - ground->anchor_x;
        record.image_y = y - ground->anchor_y - ground->lift;
    }
    record.fog_state = fog_state;
    record.ground = ground;
    return record;
}

// Needs the window the caller wants as outer limit to be set already, since clip can only narrow
// it.
void DrawSlopeLayerPlain(const SLOPE_DRAW_RECORD& record, const uint16_t* source, const CLIP_RECT* clip) {
    if (record.ground == nullptr || source == nullptr) return;
    RASTER_STATE& s = GetRasterState();
    const CLIP_RECT saved{s.clip_x, s.clip_y, s.clip_width, s.clip_height};
    if (clip != nullptr) {
        const CLIP_RECT narrowed = Intersect(saved, *clip);
        // Returns before the window has been changed, so there is nothing to put back here.
        if (narrowed.width <= 0 || narrowed.height <= 0) return;
        CSetWindow(narrowed.x, narrowed.y, narrowed.width, narrowed.height);
    }
    const TEXTURE_TABLE table = TableOf(record);
    // IfOnWindow must come first: the placement read below and the landscape drawing both rely on
    // it.
    if (IfOnWindow(0, record.ground, record.x, record.y, nullptr, 0) & 1) {
        // The texture is addressed from the placed image's corner.
        const IF_ON_WINDOW_DATA& p = s.placement;
        // Source belongs to the image corner, so it moves by the distance from there to the
        // placement. A placement starting at x 104 for a corner at 100 moves it 4 texels to the
        // right.
        const uint16_t* at = Advance(source, p.y0 - record.image_y, p.x0 - record.image_x, table.pitch);
        AsmLandscapeTexture(clip != nullptr ? 18 : 16, at, table.pitch, 0);
    }
    if (clip != nullptr) CSetWindow(saved.x, saved.y, saved.width, saved.height);
}

SLOPE_LAYER* SlopeSystem::Layer(int i) {
    // Shares the const lookup. Dropping const again is legal because this overload is only reached
    // through a non-const drawer.
    return const_cast<SLOPE_LAYER*>(static_cast<const SlopeSystem*>(this)->Layer(i));
}

const SLOPE_LAYER* SlopeSystem::Layer(int i) const {
    // The casts below depend on this test: LayerSlots is virtual, so i = 2 gets through only for a
    // class that reports at least three layers. A new subclass must not report more layers than it
    // holds.
    if (i < 0 || i >= LayerSlots()) return nullptr;
    switch (i) {
        case 0: return &layer1;
        case 1: return &static_cast<const SlopeSystem2*>(this)->layer2;
        case 2: return &static_cast<const SlopeSystem3*>(this)->layer3;
        default: return &static_cast<const SlopeSystem4*>(this)->layer4;
    }
}

void SlopeSystem::DrawLayer(const SLOPE_DRAW_RECORD& record, const SLOPE_LAYER& layer) const {
    CLIP_RECT rect;
    const uint16_t* source = SourceOf(record, layer, rect);
    // An empty layer is skipped here, which lets the builder draw a four-layer working drawer that
    // is only partly filled.
    if (source == nullptr) return;
    const SLOPE_LAYER_DRAWER draw = record.draw_layer != nullptr ? record.draw_layer : DrawSlopeLayerPlain;
    draw(record, source, &rect);
}

const uint16_t* SlopeSystem::GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const {
    return SourceOf(record, layer1, out);
}
// Calls DrawLayer directly, so the drawing function in the record is chosen anew for each layer.
void SlopeSystem::Draw(const SLOPE_DRAW_RECORD& record) const { DrawLayer(record, layer1); }

const uint16_t* SlopeSystem2::GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const {
    return SourceOf(record, layer2, out);
}
void SlopeSystem2::Draw(const SLOPE_DRAW_RECORD& record) const {
    DrawLayer(record, layer1);
    DrawLayer(record, layer2);
}

const uint16_t* SlopeSystem3::GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const {
    return SourceOf(record, layer3, out);
}
void SlopeSystem3::Draw(const SLOPE_DRAW_RECORD& record) const {
    SlopeSystem2::Draw(record);
    DrawLayer(record, layer3);
}

const uint16_t* SlopeSystem4::GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const {
    return SourceOf(record, layer4, out);
}
// Layers go down from 1 to 4, and a later one paints over an earlier one. The order is the
// stacking order the builder recorded.
void SlopeSystem4::Draw(const SLOPE_DRAW_RECORD& record) const {
    SlopeSystem2::Draw(record);
    DrawLayer(record, layer3);
    DrawLayer(record, layer4);
}

// Correct only while layers are filled without gaps. The builder keeps to that by always using the
// first empty slot.
int SlopeSystemGlobal::UsedLayers() const {
    if (layer1.layer == kNoSlopeLayer) return 0;
    if (layer2.layer == kNoSlopeLayer) return 1;
    if (layer3.layer == kNoSlopeLayer) return 2;
    if (layer4.layer == kNoSlopeLayer) return 3;
    return 4;
}

const uint16_t* GetSlopeLayerTexel(const SLOPE_DRAW_RECORD& record, const SlopeSystem& drawer) {
    CLIP_RECT rect;
    // Reads layer1 directly instead of calling the virtual GetSource, which would answer the last
    // layer of a larger drawer.
    return SourceOf(record, drawer.layer1, rect);
}

// Negative sizes become 0, which leaves an empty index, and Add and Find then refuse every cell.
SlopePool::SlopePool(int32_t rows, int32_t cols) : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)) {
    drawers_.reserve(kSlopePoolBlock);
    index_.assign(size_t(rows_) * size_t(cols_), -1);
}

// The pointer holds only until the next Add, because growing the array can move all drawers.
SlopeSystemGlobal* SlopePool::Add(int16_t row, int16_t column) {
    if (row < 0 || column < 0 || row >= rows_ || column >= cols_) return nullptr;
    // This refers into the index, not the drawers, so it stays valid when the drawers move below.
    int32_t& slot = index_[size_t(row) * size_t(cols_) + size_t(column)];
    // A second drawer for the same cell is refused. The limit of 65535 drawers gives the numbers 0
    // to 65534 and keeps 0xFFFF free to mean none.
    if (slot >= 0 || drawers_.size() >= kMaxDrawers) return nullptr;
    if (drawers_.size() == drawers_.capacity()) drawers_.reserve(drawers_.size() + kSlopePoolBlock);
    slot = static_cast<int32_t>(drawers_.size());
    SlopeSystemGlobal& drawer = drawers_.emplace_back();
    drawer.row = row;
    drawer.column = column;
    return &drawer;
}

SlopeSystemGlobal* SlopePool::Find(int16_t row, int16_t column) {
    if (row < 0 || column < 0 || row >= rows_ || column >= cols_) return nullptr;
    const int32_t slot = index_[size_t(row) * size_t(cols_) + size_t(column)];
    return slot < 0 ? nullptr : &drawers_[static_cast<size_t>(slot)];
}

// Takes off the size of each array in turn. With 10 one-layer and 5 two-layer drawers, number 12
// becomes 2 and answers two[2]. The order must match the offsets used in BuildSlopes.
const SlopeSystem* SLOPE_DRAWERS::Find(uint32_t n) const {
    // Before building, the cells' slope field holds slope words, which must not be taken for
    // drawer numbers.
    if (!built) return nullptr;
    if (n < one.size()) return &one[n];
    n -= static_cast<uint32_t>(one.size());
    if (n < two.size()) return &two[n];
    n -= static_cast<uint32_t>(two.size());
    if (n < three.size()) return &three[n];
    n -= static_cast<uint32_t>(three.size());
    if (n < four.size()) return &four[n];
    return nullptr;
}

void SLOPE_DRAWERS::Clear() {
    one.clear();
    two.clear();
    three.clear();
    four.clear();
    built = false;
}

// True means that the cell has a drawer, not that a pixel was drawn: a missing texture still
// answers true.
bool DrawSlopeCell(const MapGrid& map, const SLOPE_DRAW_RECORD& record) {
    if (!map.InMap(record.row, record.column)) return false;
    const MAP_CELL& cell = map.Cell(record.row, record.column);
    if (cell.slope == kNoSlope) return false;
    const SlopeSystem* drawer = map.slope_drawers.Find(cell.slope);
    if (drawer == nullptr) return false;
    // Only a single layer can stand in for the ground. Covered cells with more layers take the
    // normal path and are drawn clipped, layer by layer.
    if ((cell.ground & kGroundCovered) != 0 && drawer->LayerSlots() == 1) {
        const SLOPE_LAYER_DRAWER draw = record.draw_layer != nullptr ? record.draw_layer : DrawSlopeLayerPlain;
        draw(record, GetSlopeLayerTexel(record, *drawer), nullptr);
        return true;
    }
    drawer->Draw(record);
    return true;
}

// The mirrored bit stays in the comparison, so mirrored and plain words find different entries. A
// plain entry comes before its darkened copy, which carries the same word, so the upward search
// meets the plain one first.
int FindSlopeTexture(const SpriteManager& manager, uint16_t slope_word) {
    const auto word = static_cast<uint16_t>(slope_word & ~kSlopeRising);
    for (int i = 0; i < kSlopeTextureEntries; ++i) {
        const SLOPE_TEXTURE& entry = manager.slope_textures[i];
        if (entry.sprite == word && entry.pixels != nullptr) return i;
    }
    return -1;
}

// Run this before BuildSlopes. Layers keep entry numbers, so refilling the table changes what
// drawers built earlier point at.
int PrepareSlopeTextures(SpriteManager& manager, TextureAtlas& atlas) {
    for (SLOPE_TEXTURE& entry : manager.slope_textures) entry = SLOPE_TEXTURE{};
    SlopeTexturePitch = atlas.GetPagePitch();
    // Families with mirrored copies first, then the rising ones without.
    struct PASS {
        int family;
        int flags;    // RenderSlopeTexture: bit 0 darkened, bit 1 mirrored
        int entries;  // entries a sprite takes
    };
    static constexpr PASS kPasses[] = {{0, 3, 4}, {1, 3, 4}, {2, 3, 4}, {4, 3, 4}, {6, 1, 2}, {8, 1, 2}};
    const auto allocate = [&atlas](GSurface& image) { return atlas.Allocate(image); };
    int next = 0;
    for (const PASS& pass : kPasses) {
        const SPRITE_FAMILY family = SlopeFamilies[pass.family];
        for (int i = 0; i < family.count; ++i) {
            // Tested for the whole group, so a sprite never gets only some of its entries. With 2
            // entries left, a sprite needing 4 ends the whole preparation, and later families are
            // not tried.
            if (next + pass.entries > kSlopeTextureEntries) return next;  // the table is full
            const int number = family.first + i;
            Sprite* sprite = manager.GetSprite(number);
            // A number above the mask would run into the flag bits of the slope word. Skipped
            // sprites take no entries.
            if (sprite == nullptr || number < 0 || number > kSlopeSpriteMask) continue;
            SLOPE_TEXTURE* entries = &manager.slope_textures[next];
            sprite->RenderSlopeTexture(pass.flags, entries, allocate);
            for (int k = 0; k < pass.entries; ++k) {
                SLOPE_TEXTURE& entry = entries[k];
                // A texture the atlas refused is no texture at all.
                if (entry.pixels == nullptr) {
                    // The slot is cleared but not reused, so the entries after it keep their
                    // places and a darkened copy stays one above its plain entry.
                    entry = SLOPE_TEXTURE{};
                    continue;
                }
                // The mirrored bit is read back from what RenderSlopeTexture left in the entry,
                // and the sprite number is written around it.
                entry.sprite = static_cast<uint16_t>(number | (entry.sprite & kSlopeMirrored));
            }
            next += pass.entries;
        }
    }
    // Counts the slots handed out, including those whose texture was refused.
    return next;
}

namespace {

constexpr int kCheckSide = 400;      // the square the covering test draws a cell in
constexpr int kCheckPoint = 200;     // where it puts the cell
constexpr int kWidenX = 64;          // the walk's margin around a slope texture
constexpr int kWidenY = 32;

// Rounds down, where C++ division rounds towards zero: -31 / 16 gives -1, but -2 is needed.
// Without this, tile ranges left of or above the map's origin would come out too small.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b) != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The cell's ground sprite in shape-run form, converted when needed; null without one.
const SPRITE_GEOMETRY* GroundShape(SpriteManager& manager, uint16_t ground) {
    Sprite* sprite = manager.GetSprite(ground & kGroundSpriteMask);
    if (sprite == nullptr || sprite->Width() <= 0 || sprite->Height() <= 0) return nullptr;
    const auto ready = [sprite] {
        return sprite->state == 2 && sprite->geometry.form == kFormShapeRuns && !sprite->pixel_data.empty();
    };
    // Conversion may fail, so the same test runs again afterwards before the geometry is given
    // out.
    if (!ready()) sprite->ConvertToTexture(false, false);
    return ready() ? &sprite->geometry : nullptr;
}

// The builder's scratch target: the cut-out of a cell and the covering test are drawn here.
class WorkArea {
public:
    // Never smaller than the covering test's square, even when all textures are smaller. Pixels_
    // is sized from the other two members, so they must stay declared before it.
    WorkArea(int width, int height)
        : width_(std::max(width, kCheckSide)), height_(std::max(height, kCheckSide)),
          pixels_(size_t(width_) * size_t(height_), kTransparentColour) {}
    // Makes it the raster target (converting a sprite to runs draws elsewhere).
    void Select() {
        CSetVideoAdr(pixels_.data());
        // The row length is given in bytes, two for each 16-bit pixel.
        CSetWidthHeight(width_ * 2, height_);
        CSetZ(nullptr);
    }
    uint16_t& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    // The placed image cut to the window (0, 0, w, h), right and bottom exclusive.
    CLIP_RECT Placed(int w, int h) const {
        const IF_ON_WINDOW_DATA& p = GetRasterState().placement;
        // The placement's right and bottom edges are inclusive, hence the + 1: x0 10 and x1 41
        // make a width of 32.
        return Intersect({p.x0, p.y0, p.x1 - p.x0 + 1, p.y1 - p.y0 + 1}, {0, 0, w, h});
    }
    // Draws the placed ground shape black over a transparent box: the cell's pixels are 0.
    void CutOut(const CLIP_RECT& box) {
        // Only the box is reset. Pixels outside it may be left from an earlier cell, so callers
        // must look inside the box only.
        for (int y = box.y; y < box.y + box.height; ++y)
            std::fill_n(&At(box.x, y), box.width, kTransparentColour);
        AsmLandscapeTexture(0, nullptr, 0, 0);
    }

private:
    int width_;
    int height_;
    std::vector<uint16_t> pixels_;
};

// Lives for one build. The texture, its position and the cell list change as the build goes on;
// the rest stays fixed.
struct BUILD {
    MapGrid& map;
    SpriteManager& manager;
    SlopePool& pool;
    WorkArea& work;
    const SLOPE_TEXTURE* texture = nullptr;  // the current layer's entry
    int pitch = 0;
    int64_t texture_x = 0;  // map position of the texture's top-left texel
    int64_t texture_y = 0;
    std::vector<std::pair<int, int>> cell;  // the covering test's cell pixels, kept for reuse
};

// Adds the current layer to a drawer that has layers already, and judges whether the ground
// still shows: the cell is marked with the atlas fill colour, every layer drawn over it.
void AddLayer(BUILD& b, SlopeSystemGlobal& drawer, const SPRITE_GEOMETRY* ground, const SLOPE_LAYER& layer) {
    CSetWindow(0, 0, kCheckSide, kCheckSide);
    // A cell that cannot be placed leaves the drawer as it was.
    if (!(IfOnWindow(0, ground, kCheckPoint, kCheckPoint, nullptr, 0) & 1)) return;
    const CLIP_RECT box = b.work.Placed(kCheckSide, kCheckSide);
    b.work.CutOut(box);
    std::vector<std::pair<int, int>>& cell = b.cell;
    cell.clear();
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if (b.work.At(x, y) == 0) {
                // Replaces the 0 of the cut-out with a marker colour and notes the position, so
                // only the cell's own pixels are examined after drawing.
                b.work.At(x, y) = TextureAtlas::kFillColour;
                cell.emplace_back(x, y);
            }
    // A fifth layer pushes out the oldest, bottom one. The others move down a place, which keeps
    // their order and leaves slot 4 for the new layer.
    if (drawer.layer4.layer != kNoSlopeLayer) {
        drawer.layer1 = drawer.layer2;
        drawer.layer2 = drawer.layer3;
        drawer.layer3 = drawer.layer4;
        drawer.layer4 = SLOPE_LAYER{};
    }
    for (int i = 0; i < kSlopeLayers; ++i) {
        SLOPE_LAYER* slot = drawer.Layer(i);
        if (slot->layer == kNoSlopeLayer) {
            *slot = layer;
            break;
        }
    }
    // Fog state 0 selects the plain entries, and the unset drawing function selects plain drawing
    // into the work area.
    SLOPE_DRAW_RECORD record = MakeSlopeDrawRecord(drawer.row, drawer.column, kCheckPoint, kCheckPoint, 0, ground);
    record.textures = b.manager.slope_textures;
    record.texture_count = kSlopeTextureEntries;
    record.pitch = b.pitch;
    drawer.Draw(record);
    // Judged afresh with all layers drawn, since the new layer can cover more and a dropped one
    // can uncover ground. One pixel still in the marker colour is enough to call the ground
    // visible.
    drawer.ground_visible = 0;
    for (const auto& [x, y] : cell)
        if (b.work.At(x, y) == TextureAtlas::kFillColour) {
            drawer.ground_visible = 1;
            break;
        }
}

// Tests one cell against the current slope and records a layer only if an opaque texel falls
// inside the cell's shape.
void RasteriseCell(BUILD& b, int32_t row, int32_t column, uint8_t layer) {
    MAP_CELL& cell = b.map.Cell(row, column);
    const SPRITE_GEOMETRY* ground = GroundShape(b.manager, cell.ground);
    if (ground == nullptr) return;
    // Must follow GroundShape, whose conversion may have left another raster target selected.
    b.work.Select();
    const int w = b.texture->width;
    const int h = b.texture->height;
    // Map position of the cell relative to the texture's corner. Row 10, column 20 lies at (480,
    // 80); with the texture at (450, 60) that gives (30, 20).
    const int64_t x = 16 * (int64_t{row} + column) - b.texture_x;
    const int64_t y = 8 * (int64_t{column} - row) - b.texture_y;
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return;
    // The window is as large as the texture, so window coordinates double as texel coordinates in
    // the scan below.
    CSetWindow(0, 0, w, h);
    const int visible = IfOnWindow(0, ground, static_cast<int>(x), static_cast<int>(y), nullptr, 0);
    if (!(visible & 1)) return;
    const IF_ON_WINDOW_DATA placed = GetRasterState().placement;
    const CLIP_RECT box = b.work.Placed(w, h);
    b.work.CutOut(box);
    bool opaque = false;
    // Bit 1 of the answer counts the cell as partly uncovered from the start, even if every texel
    // scanned is opaque.
    bool transparent = (visible & 2) != 0;
    const uint16_t key = GetRasterState().texturing_colour;
    // The pitch is in bytes, the texel pointer steps in 16-bit units: a pitch of 1024 is 512
    // texels.
    const size_t stride = size_t(b.pitch) / 2;
    // Stops as soon as both kinds have been seen, since further texels cannot change the result.
    for (int ty = box.y; ty < box.y + box.height && !(opaque && transparent); ++ty) {
        const uint16_t* texels = b.texture->pixels + size_t(ty) * stride;
        for (int tx = box.x; tx < box.x + box.width; ++tx) {
            if (b.work.At(tx, ty) != 0) continue;
            (texels[tx] == key ? transparent : opaque) = true;
            if (opaque && transparent) break;
        }
    }
    if (!opaque) return;
    SlopeSystemGlobal* drawer = nullptr;
    // During a build this flag means that the cell has a drawer in the pool. It is set only after
    // Add succeeds, so a full pool leaves the cell unmarked.
    if (cell.flags & kCellGroundQueued) {
        drawer = b.pool.Find(static_cast<int16_t>(row), static_cast<int16_t>(column));
    } else {
        drawer = b.pool.Add(static_cast<int16_t>(row), static_cast<int16_t>(column));
        if (drawer != nullptr) cell.flags |= kCellGroundQueued;
    }
    if (drawer == nullptr) return;
    if (drawer->rasterisations < 255) ++drawer->rasterisations;
    // The window starts at the texture's corner, so the placed corner is itself the cell's offset
    // in the texture. It is negative when the cell sticks out to the left or top.
    const SLOPE_LAYER here{layer, Clamp16(placed.x0), Clamp16(placed.y0)};
    // For a first layer the scan already tells whether ground shows, so the drawing test is left
    // to later layers.
    if (drawer->layer1.layer == kNoSlopeLayer) {
        drawer->layer1 = here;
        drawer->ground_visible = transparent ? 1 : 0;
        return;
    }
    AddLayer(b, *drawer, ground, here);
}

// Every map cell whose tile may touch the rectangle (map pixels, right and bottom exclusive),
// column by column, each column from its highest row down.
template <typename Visit>
void WalkRect(const MapGrid& map, int64_t left, int64_t top, int64_t right, int64_t bottom, Visit visit) {
    // A tile spans x .. x + 31 and y - 8 .. y + 7 around x = 16 (r + c), y = 8 (c - r).
    const int64_t sum_lo = FloorDiv(left - 31, 16), sum_hi = FloorDiv(right - 1, 16);
    // A 64 x 32 rectangle at the origin gives r + c from -2 to 3 and c - r from -1 to 4.
    const int64_t diff_lo = FloorDiv(top - 7, 8), diff_hi = FloorDiv(bottom - 1 + 8, 8);
    // Adding the two ranges gives 2c, so half the sums bound the columns: 0 to 4 in that example.
    // The rounding may let in a column without rows.
    const int64_t col_lo = std::max<int64_t>(0, FloorDiv(sum_lo + diff_lo, 2));
    const int64_t col_hi = std::min<int64_t>(map.cols() - 1, FloorDiv(sum_hi + diff_hi + 1, 2));
    for (int64_t c = col_lo; c <= col_hi; ++c) {
        // Both ranges limit the row. In the example, column 2 runs from min(3 - 2, 2 + 1) = 1 down
        // to 0, while column 4 starts at -1 and visits nothing.
        const int64_t row_hi = std::min<int64_t>({map.rows() - 1, sum_hi - c, c - diff_lo});
        const int64_t row_lo = std::max<int64_t>({0, sum_lo - c, c - diff_hi});
        for (int64_t r = row_hi; r >= row_lo; --r) visit(static_cast<int32_t>(r), static_cast<int32_t>(c));
    }
}

// Keeps the word and its place, because the cell's slope field is emptied as soon as it has been
// collected.
struct COLLECTED {
    uint16_t word;
    int32_t row;
    int32_t column;
};

void ClearBuildMarks(MapGrid& map) {
    for (int32_t r = 0; r < map.rows(); ++r) {
        MAP_CELL* cells = map.CellRow(r);
        for (int32_t c = 0; c < map.cols(); ++c) cells[c].flags &= static_cast<uint8_t>(~kCellGroundQueued);
    }
}

// A map whose slopes were built holds drawer numbers: the slope words come back from its
// slope-cell list, and no ground stays covered.
void RestoreSlopeWords(MapGrid& map) {
    for (int32_t r = 0; r < map.rows(); ++r) {
        MAP_CELL* cells = map.CellRow(r);
        for (int32_t c = 0; c < map.cols(); ++c) {
            cells[c].slope = kNoSlope;
            // Strips everything but the sprite number, which removes the covered bit of the
            // earlier build.
            cells[c].ground &= kGroundSpriteMask;
        }
    }
    for (const SLOPE_CELL& s : map.SlopeCells())
        if (map.InMap(s.row, s.column)) map.Cell(s.row, s.column).slope = s.slope;
}

}  // namespace

void BuildSlopes(MapGrid& map, SpriteManager& manager) {
    // Must come before Clear, which resets the very flag that tells whether the cells hold drawer
    // numbers.
    if (map.slope_drawers.built) RestoreSlopeWords(map);
    map.slope_drawers.Clear();
    if (map.IsEmpty()) {
        // An empty map counts as built with no drawers, so every lookup answers null.
        map.slope_drawers.built = true;
        return;
    }
    const kl::RasterTargetScope keep_target;  // the clip window and target come back
    const int32_t view_x = map.view_x, view_y = map.view_y;

    std::vector<COLLECTED> list;
    list.reserve(kMaxSlopeCells);
    int64_t left_out = 0;
    // This order decides the stacking: slopes collected later are rasterised later and lie on top.
    // Higher rows come first, and columns rise within a row.
    for (int32_t r = map.rows() - 1; r >= 0; --r)
        for (int32_t c = 0; c < map.cols(); ++c) {
            MAP_CELL& cell = map.Cell(r, c);
            cell.flags &= static_cast<uint8_t>(~kCellGroundQueued);
            if (cell.slope == kNoSlope) continue;
            if (list.size() < size_t(kMaxSlopeCells))
                list.push_back({static_cast<uint16_t>(cell.slope & ~kSlopeRising), r, c});
            else
                ++left_out;
            // Done for cells beyond the limit too, so no slope word is left to be read as a drawer
            // number.
            cell.slope = kNoSlope;
        }
    if (left_out > 0)
        kl::ReportErrorLine(("Map " + std::to_string(map.map_number) + ": " + std::to_string(left_out) +
                             " sloped cells beyond " + std::to_string(kMaxSlopeCells) + " are drawn without their slope")
                                .c_str());

    int largest_width = 0, largest_height = 0;
    // The work area must hold the largest texture, because each cell is cut out at its place
    // within the texture.
    for (const SLOPE_TEXTURE& t : manager.slope_textures) {
        largest_width = std::max<int>(largest_width, t.width);
        largest_height = std::max<int>(largest_height, t.height);
    }
    auto pool = std::make_unique<SlopePool>(map.rows(), map.cols());
    // The map only borrows the pool. The pointer is reset before the function ends and the pool is
    // destroyed.
    map.slope_pool = pool.get();
    WorkArea work(largest_width, largest_height);
    BUILD b{map, manager, *pool, work, nullptr, 0, 0, 0, {}};
    b.pitch = SlopeTexturePitch;

    for (const COLLECTED& item : list) {
        const Sprite* s = manager.GetSprite(item.word & kSlopeSpriteMask);
        const int layer = FindSlopeTexture(manager, item.word);
        // Without a sprite, a texture or a pitch the slope is dropped, and its cell keeps the
        // empty value set above.
        if (s == nullptr || layer < 0 || b.pitch <= 0) continue;
        const SLOPE_TEXTURE& texture = manager.slope_textures[layer];
        // A row wider than the pitch would run into the next one.
        if (b.pitch / 2 < texture.width) continue;
        const int64_t fr = s->footprint_rows, fc = s->footprint_columns;
        const SPRITE_GEOMETRY& g = s->geometry;
        int64_t e = item.row;
        int64_t x = 16 * (item.column + e) - g.anchor_x;
        // A mirrored slope starts from a row shifted by the footprint's difference and measures
        // its anchor from the other side. Row 10, column 20, footprint 2 x 3, anchor_x 40 and
        // width 100 give e = 11 and x = 64 + 40 + 496 - 100 - 2 = 498; unmirrored, x is 440.
        if (item.word & kSlopeMirrored) {
            e = item.row + fc - fr;
            x = 32 * fr + g.anchor_x + 16 * (item.column + e) - g.width - 2;
        }
        const int64_t y = 8 * (item.column - e) - g.lift - g.anchor_y;
        b.texture = &texture;
        b.texture_x = x;
        b.texture_y = y;
        map.slope_layer = static_cast<uint8_t>(layer);
        // The margin only brings in extra candidates. Cells that miss the texture are turned away
        // in RasteriseCell.
        WalkRect(map, x - kWidenX, y - kWidenY, x + texture.width + kWidenX, y + texture.height + kWidenY,
                 [&](int32_t r, int32_t c) { RasteriseCell(b, r, c, static_cast<uint8_t>(layer)); });
    }
    // The marks refer to drawers in the pool and mean nothing once it is gone.
    ClearBuildMarks(map);

    SLOPE_DRAWERS& drawers = map.slope_drawers;
    // Counted in a first pass, so the arrays can be reserved at their final size and the offsets
    // are known before any number is written.
    size_t counts[kSlopeLayers] = {};
    for (const SlopeSystemGlobal& d : pool->drawers())
        if (d.UsedLayers() > 0) ++counts[d.UsedLayers() - 1];
    drawers.one.reserve(counts[0]);
    drawers.two.reserve(counts[1]);
    drawers.three.reserve(counts[2]);
    drawers.four.reserve(counts[3]);
    const size_t offsets[kSlopeLayers] = {0, counts[0], counts[0] + counts[1], counts[0] + counts[1] + counts[2]};
    for (const SlopeSystemGlobal& d : pool->drawers()) {
        const int used = d.UsedLayers();
        if (used == 0) continue;
        MAP_CELL& cell = map.Cell(d.row, d.column);
        // Lets DrawSlopeCell draw a single layer in place of the ground.
        if (d.ground_visible == 0) cell.ground |= kGroundCovered;
        size_t index = 0;
        SlopeSystem* copy = nullptr;
        switch (used) {
            case 1: index = drawers.one.size(); copy = &drawers.one.emplace_back(); break;
            case 2: index = drawers.two.size(); copy = &drawers.two.emplace_back(); break;
            case 3: index = drawers.three.size(); copy = &drawers.three.emplace_back(); break;
            default: index = drawers.four.size(); copy = &drawers.four.emplace_back(); break;
        }
        // Only the layers move over; the working drawer's position and counters stay behind in the
        // pool.
        for (int i = 0; i < used; ++i) *copy->Layer(i) = *d.Layer(i);
        // Position in its own array plus the sizes of the arrays before it. With 10 one-layer
        // drawers, the third two-layer one gets 10 + 2 = 12, which Find turns back into two[2].
        cell.slope = static_cast<uint16_t>(offsets[used - 1] + index);
    }
    // Set only after every cell has its number, since lookups trust the slope field from here on.
    drawers.built = true;
    map.slope_pool = nullptr;
    map.slope_layer = kNoSlopeLayer;
    map.view_x = view_x;
    map.view_y = view_y;
}

void BuildSlopes(MapGrid& map) {
    // Without a manager the map is left untouched: slope words stay in place and the built flag
    // does not change.
    if (CurrentSpriteManager != nullptr) BuildSlopes(map, *CurrentSpriteManager);
}
