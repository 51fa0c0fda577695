#include "map/slope_system.h"

#include <algorithm>
#include <string>

#include "data/sprite_binding.h"
#include "engine/base/error_sink.h"
#include "engine/raster/raster.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "map/map_grid.h"
#include "map/texture_atlas.h"

int32_t SlopeTexturePitch = 0;

namespace {

// Drawer numbers live in 16-bit slope fields, and 0xFFFF means none.
constexpr size_t kMaxDrawers = 0xFFFF;

struct TEXTURE_TABLE {
    const SLOPE_TEXTURE* entries = nullptr;
    int count = 0;
    int pitch = 0;
};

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
    const auto base = reinterpret_cast<uintptr_t>(texels);
    return reinterpret_cast<const uint16_t*>(base + static_cast<uintptr_t>(rows * pitch + pixels * 2));
}

// The entry a layer draws for a fog state, null when there is none to draw.
const SLOPE_TEXTURE* EntryOf(const TEXTURE_TABLE& table, const SLOPE_LAYER& layer, uint8_t fog_state) {
    if (layer.layer == kNoSlopeLayer || table.entries == nullptr || table.pitch <= 0) return nullptr;
    const int index = layer.layer + (fog_state != 0 ? 1 : 0);
    if (index >= table.count) return nullptr;
    const SLOPE_TEXTURE& entry = table.entries[index];
    if (entry.pixels == nullptr || entry.width == 0 || entry.height == 0) return nullptr;
    return &entry;
}

const uint16_t* SourceOf(const SLOPE_DRAW_RECORD& record, const SLOPE_LAYER& layer, CLIP_RECT& out) {
    out = CLIP_RECT{};
    const TEXTURE_TABLE table = TableOf(record);
    const SLOPE_TEXTURE* entry = EntryOf(table, layer, record.fog_state);
    if (entry == nullptr) return nullptr;
    out = {record.image_x - layer.dx, record.image_y - layer.dy, entry->width, entry->height};
    return Advance(entry->pixels, layer.dy, layer.dx, table.pitch);
}

CLIP_RECT Intersect(const CLIP_RECT& a, const CLIP_RECT& b) {
    const int64_t x0 = std::max<int64_t>(a.x, b.x);
    const int64_t y0 = std::max<int64_t>(a.y, b.y);
    const int64_t x1 = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    const int64_t y1 = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    if (x1 <= x0 || y1 <= y0) return CLIP_RECT{static_cast<int>(x0), static_cast<int>(y0), 0, 0};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

}  // namespace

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

void DrawSlopeLayerPlain(const SLOPE_DRAW_RECORD& record, const uint16_t* source, const CLIP_RECT* clip) {
    if (record.ground == nullptr || source == nullptr) return;
    RASTER_STATE& s = GetRasterState();
    const CLIP_RECT saved{s.clip_x, s.clip_y, s.clip_width, s.clip_height};
    if (clip != nullptr) {
        const CLIP_RECT narrowed = Intersect(saved, *clip);
        if (narrowed.width <= 0 || narrowed.height <= 0) return;
        CSetWindow(narrowed.x, narrowed.y, narrowed.width, narrowed.height);
    }
    const TEXTURE_TABLE table = TableOf(record);
    if (IfOnWindow(0, record.ground, record.x, record.y, nullptr, 0) & 1) {
        // The texture is addressed from the placed image's corner.
        const IF_ON_WINDOW_DATA& p = s.placement;
        const uint16_t* at = Advance(source, p.y0 - record.image_y, p.x0 - record.image_x, table.pitch);
        AsmLandscapeTexture(clip != nullptr ? 18 : 16, at, table.pitch, 0);
    }
    if (clip != nullptr) CSetWindow(saved.x, saved.y, saved.width, saved.height);
}

SLOPE_LAYER* SlopeSystem::Layer(int i) {
    return const_cast<SLOPE_LAYER*>(static_cast<const SlopeSystem*>(this)->Layer(i));
}

const SLOPE_LAYER* SlopeSystem::Layer(int i) const {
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
    if (source == nullptr) return;
    const SLOPE_LAYER_DRAWER draw = record.draw_layer != nullptr ? record.draw_layer : DrawSlopeLayerPlain;
    draw(record, source, &rect);
}

const uint16_t* SlopeSystem::GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const {
    return SourceOf(record, layer1, out);
}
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
void SlopeSystem4::Draw(const SLOPE_DRAW_RECORD& record) const {
    SlopeSystem2::Draw(record);
    DrawLayer(record, layer3);
    DrawLayer(record, layer4);
}

int SlopeSystemGlobal::UsedLayers() const {
    if (layer1.layer == kNoSlopeLayer) return 0;
    if (layer2.layer == kNoSlopeLayer) return 1;
    if (layer3.layer == kNoSlopeLayer) return 2;
    if (layer4.layer == kNoSlopeLayer) return 3;
    return 4;
}

const uint16_t* GetSlopeLayerTexel(const SLOPE_DRAW_RECORD& record, const SlopeSystem& drawer) {
    CLIP_RECT rect;
    return SourceOf(record, drawer.layer1, rect);
}

SlopePool::SlopePool() { drawers_.reserve(kSlopePoolBlock); }

SlopeSystemGlobal* SlopePool::Add(int16_t row, int16_t column) {
    if (drawers_.size() >= kMaxDrawers) return nullptr;
    if (drawers_.size() == drawers_.capacity()) drawers_.reserve(drawers_.size() + kSlopePoolBlock);
    SlopeSystemGlobal& drawer = drawers_.emplace_back();
    drawer.row = row;
    drawer.column = column;
    return &drawer;
}

SlopeSystemGlobal* SlopePool::Find(int16_t row, int16_t column) {
    for (SlopeSystemGlobal& d : drawers_)
        if (d.row == row && d.column == column) return &d;
    return nullptr;
}

const SlopeSystem* SLOPE_DRAWERS::Find(uint32_t n) const {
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

bool DrawSlopeCell(const MapGrid& map, const SLOPE_DRAW_RECORD& record) {
    if (!map.InMap(record.row, record.column)) return false;
    const MAP_CELL& cell = map.Cell(record.row, record.column);
    if (cell.slope == kNoSlope) return false;
    const SlopeSystem* drawer = map.slope_drawers.Find(cell.slope);
    if (drawer == nullptr) return false;
    if ((cell.ground & kGroundCovered) != 0 && drawer->LayerSlots() == 1) {
        const SLOPE_LAYER_DRAWER draw = record.draw_layer != nullptr ? record.draw_layer : DrawSlopeLayerPlain;
        draw(record, GetSlopeLayerTexel(record, *drawer), nullptr);
        return true;
    }
    drawer->Draw(record);
    return true;
}

int FindSlopeTexture(const SpriteManager& manager, uint16_t slope_word) {
    const auto word = static_cast<uint16_t>(slope_word & ~kSlopeRising);
    for (int i = 0; i < kSlopeTextureEntries; ++i) {
        const SLOPE_TEXTURE& entry = manager.slope_textures[i];
        if (entry.sprite == word && entry.pixels != nullptr) return i;
    }
    return -1;
}

int PrepareSlopeTextures(SpriteManager& manager, TextureAtlas& atlas) {
    for (SLOPE_TEXTURE& entry : manager.slope_textures) entry = SLOPE_TEXTURE{};
    SlopeTexturePitch = atlas.GetPagePitch();
    return 0;
}

void BuildSlopes(MapGrid& map, SpriteManager& manager) {
    (void)manager;
    map.slope_drawers.Clear();
}

void BuildSlopes(MapGrid& map) {
    if (CurrentSpriteManager != nullptr) BuildSlopes(map, *CurrentSpriteManager);
}
