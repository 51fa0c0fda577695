#pragma once
// Holds the slope drawers (SlopeSystem ... SlopeSystemGlobal), their per-map arrays, the slope
// pool, the slope builder and the preparation of the slope textures.
// A slope is a sprite lying over the ground of several cells. Drawn as a sprite it would cover
// fog and objects, so after a map is loaded the builder cuts every slope into the cells it
// covers: each sloped cell's slope texture is rasterised, cell by cell, into per-cell drawers
// of up to four layers. The view draws a cell's ground, then its drawer's layers, as textures
// through the cell's diamond with the cell's fog.
//
// A layer is an entry of the slope-texture table (the sprite manager's slope_textures, packed
// into the texture atlas by PrepareSlopeTextures) and the place of the cell inside that
// texture. Entry l is drawn for visible cells, l + 1 (its darkened copy) for the others.
#include <cstdint>
#include <vector>

#include "engine/surface/surface.h"

class MapGrid;
class SpriteManager;
class TextureAtlas;
struct SPRITE_GEOMETRY;
struct SLOPE_TEXTURE;

constexpr uint8_t kNoSlopeLayer = 255;
constexpr int kSlopeLayers = 4;           // layers a drawer can hold
constexpr int kMaxSlopeCells = 5000;      // sloped cells one map collects
constexpr int kSlopePoolBlock = 5000;     // drawers the pool starts with and grows by
constexpr uint16_t kSlopeMirrored = 0x8000;  // slope word: drawn mirrored
constexpr uint16_t kSlopeRising = 0x4000;    // slope word: a rising family
constexpr uint16_t kSlopeSpriteMask = 0x3FFF;

// One layer: the slope-texture entry (kNoSlopeLayer none) and the offset of the cell inside
// that texture (where the top-left of the cell's ground image lies in it).
struct SLOPE_LAYER {
    uint8_t layer = kNoSlopeLayer;
    int16_t dx = -1;
    int16_t dy = -1;
    bool operator==(const SLOPE_LAYER&) const = default;
};

struct SLOPE_DRAW_RECORD;

// Draws one texture through the cell's diamond: source is the texel that lands on the top-left
// of the cell's ground image; clip, when not null, is the layer's rectangle on the target (the
// drawing stays inside it and inside the clip window). A null clip draws the layer in place of
// the ground (a fully covered cell).
using SLOPE_LAYER_DRAWER = void (*)(const SLOPE_DRAW_RECORD& record, const uint16_t* source,
                                    const CLIP_RECT* clip);

// What a drawer needs of the cell it draws. The view fills one per cell (MakeSlopeDrawRecord
// does the geometry) and sets draw_layer to its own cell-texture drawing; left null, layers are
// drawn plainly (DrawSlopeLayerPlain).
struct SLOPE_DRAW_RECORD {
    int32_t row = 0;
    int32_t column = 0;
    int32_t x = 0;        // target position of the cell's reference point (the ground sprite's anchor)
    int32_t y = 0;
    int32_t image_x = 0;  // target position of the top-left of the cell's ground image
    int32_t image_y = 0;
    uint8_t fog_state = 0;  // 0 visible, 1 unexplored, 2 explored but not visible
    const SPRITE_GEOMETRY* ground = nullptr;  // the cell's ground sprite in shape-run form
    // The slope-texture table and the pitch of its texels (bytes a row); null / 0: the current
    // sprite manager's table and SlopeTexturePitch.
    const SLOPE_TEXTURE* textures = nullptr;
    int32_t texture_count = 0;
    int32_t pitch = 0;
    SLOPE_LAYER_DRAWER draw_layer = nullptr;
    void* context = nullptr;  // the view's, for draw_layer
};

// A record for cell (row, column) whose reference point lies at (x, y) on the target, with the
// ground sprite's geometry (null leaves the image corner at the point).
SLOPE_DRAW_RECORD MakeSlopeDrawRecord(int32_t row, int32_t column, int32_t x, int32_t y,
                                      uint8_t fog_state, const SPRITE_GEOMETRY* ground);

// Draws a layer texture through the cell's ground shape with AsmLandscapeTexture mode 16
// (18 when clipped to the layer), no fog; the clip window is narrowed to clip and put back.
void DrawSlopeLayerPlain(const SLOPE_DRAW_RECORD& record, const uint16_t* source,
                         const CLIP_RECT* clip);

// The drawers, one layer more at each step. GetSource answers the texel of the structure's own
// (last) layer for the record's fog state and sets out to the layer texture's rectangle on the
// target; null (out empty) when the layer is empty or its texture is missing. Draw draws the
// layers in order.
class SlopeSystem {
public:
    virtual ~SlopeSystem() = default;
    virtual const uint16_t* GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const;
    virtual void Draw(const SLOPE_DRAW_RECORD& record) const;

    // The layers this structure holds, and layer i (0-based) of them (null beyond).
    virtual int LayerSlots() const { return 1; }
    SLOPE_LAYER* Layer(int i);
    const SLOPE_LAYER* Layer(int i) const;

    SLOPE_LAYER layer1;

protected:
    // One layer drawn on its own, clipped to its texture's rectangle.
    void DrawLayer(const SLOPE_DRAW_RECORD& record, const SLOPE_LAYER& layer) const;
};

class SlopeSystem2 : public SlopeSystem {
public:
    const uint16_t* GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const override;
    void Draw(const SLOPE_DRAW_RECORD& record) const override;
    int LayerSlots() const override { return 2; }
    SLOPE_LAYER layer2;
};

class SlopeSystem3 : public SlopeSystem2 {
public:
    const uint16_t* GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const override;
    void Draw(const SLOPE_DRAW_RECORD& record) const override;
    int LayerSlots() const override { return 3; }
    SLOPE_LAYER layer3;
};

class SlopeSystem4 : public SlopeSystem3 {
public:
    const uint16_t* GetSource(const SLOPE_DRAW_RECORD& record, CLIP_RECT& out) const override;
    void Draw(const SLOPE_DRAW_RECORD& record) const override;
    int LayerSlots() const override { return 4; }
    SLOPE_LAYER layer4;
};

// The builder's working drawer.
class SlopeSystemGlobal : public SlopeSystem4 {
public:
    uint8_t ground_visible = 0;   // the ground still shows through the layers
    uint8_t rasterisations = 0;   // layers rasterised into it (saturates)
    int16_t row = 0;
    int16_t column = 0;
    // Layers in use (counted up to the first empty one).
    int UsedLayers() const;
};

// The texel of layer 1 for the record's fog state at the cell (null when missing): a fully
// covered cell's single layer drawn as its ground.
const uint16_t* GetSlopeLayerTexel(const SLOPE_DRAW_RECORD& record, const SlopeSystem& drawer);

// The builder's growable array of working drawers (kSlopePoolBlock at a time), with an index
// by cell so that finding a cell's drawer does not walk the pool.
class SlopePool {
public:
    // For a map of rows x cols cells.
    SlopePool(int32_t rows, int32_t cols);
    // A fresh drawer for a cell inside the map that has none; null otherwise or when the pool
    // is full (drawer numbers must fit a slope field).
    SlopeSystemGlobal* Add(int16_t row, int16_t column);
    // The drawer of a cell; null when it has none.
    SlopeSystemGlobal* Find(int16_t row, int16_t column);
    size_t size() const { return drawers_.size(); }
    std::vector<SlopeSystemGlobal>& drawers() { return drawers_; }

private:
    int32_t rows_;
    int32_t cols_;
    std::vector<SlopeSystemGlobal> drawers_;
    std::vector<int32_t> index_;  // per cell, the drawer's place in drawers_, -1 none
};

// A map's drawers, sized exactly: a cell's drawer number indexes the four arrays one after the
// other (the one-layer drawers first, then the two-, three- and four-layer ones).
struct SLOPE_DRAWERS {
    std::vector<SlopeSystem> one;
    std::vector<SlopeSystem2> two;
    std::vector<SlopeSystem3> three;
    std::vector<SlopeSystem4> four;
    // True once the builder has replaced the cells' slope words by drawer numbers.
    bool built = false;

    size_t Count() const { return one.size() + two.size() + three.size() + four.size(); }
    // Drawer n, null outside the arrays or before building.
    const SlopeSystem* Find(uint32_t n) const;
    void Clear();
};

// Draws what lies over a cell's ground: its drawer's layers, or, when the cell's ground is
// covered (bit 15) and its drawer has one layer, that layer in place of the ground. The view
// calls it for every cell it draws (after the ground unless the ground is covered). False,
// drawing nothing, when the cell has no drawer.
bool DrawSlopeCell(const MapGrid& map, const SLOPE_DRAW_RECORD& record);

// The pitch (bytes a row) of the slope textures' texels: the atlas's page pitch, set by
// PrepareSlopeTextures.
extern int32_t SlopeTexturePitch;

// Fills the manager's slope-texture table from slope families 0, 1, 2 and 4 (four entries a
// sprite: plain, darkened, mirrored, mirrored darkened) and 6 and 8 (plain, darkened), packing
// each texture into the atlas, while entries remain; the rest stay empty. Answers the entries
// filled.
int PrepareSlopeTextures(SpriteManager& manager, TextureAtlas& atlas);
// The first table entry whose word equals the slope word (bit 14 ignored), -1 when none.
int FindSlopeTexture(const SpriteManager& manager, uint16_t slope_word);

// Rasterises the map's slopes into its drawers and replaces each sloped cell's slope word by
// its drawer number (kNoSlope for a cell no slope texel reaches); a slope without a prepared
// texture is no slope. Runs once per map after loading (again after a saved game's Load). Uses
// the manager's work surface, and keeps the view origin and the clip window.
void BuildSlopes(MapGrid& map, SpriteManager& manager);
void BuildSlopes(MapGrid& map);  // over CurrentSpriteManager; nothing without one
