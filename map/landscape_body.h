#pragma once
// The landscape body of world files: one 12-byte record per cell, row by row, that names
// landscape objects, ground textures and slopes by family code and variant instead of sprite
// number. Reading resolves the codes through the family tables bound at start-up
// (data/sprite_binding.h) and draws a variant through RandomInt wherever the stored one no
// longer exists; writing finds each sprite's family again.
//
// Only the cell of a multi-cell object with the largest row and column of its footprint (the
// storing cell, origin + footprint - 1) stores the object; the footprint's other cells store
// code 255.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_grid.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

constexpr size_t kLandscapeRecordBytes = 12;
constexpr uint8_t kNoFamily = 255;
// Object family codes.
constexpr int kStoneCode = 50;      // 50-53: sizes 1-4
constexpr int kMineralCode = 54;    // 54-57
constexpr int kMountainCode = 58;   // 58-61
constexpr int kElementCode = 62;    // 62-67: decorations
constexpr int kRepeatCode = 68;     // 68-254: the family of the object read last in this body
// A stored variant that names no sprite is drawn again; a drawn sprite must fit the stored
// footprint. The draws are bounded so that a family without a fitting sprite gives no object.
constexpr int kMaxVariantDraws = 32;

// One cell record as stored.
struct LANDSCAPE_RECORD {
    uint8_t flags = 0;
    uint8_t cell_class = 0;
    uint8_t object_code = kNoFamily;
    uint8_t object_variant = kNoFamily;
    uint8_t footprint_rows = 0;
    uint8_t footprint_columns = 0;
    uint8_t texture_variant = 0;
    uint8_t texture_group = 0;
    uint16_t amount = 0;
    uint8_t slope_variant = kNoFamily;  // bit 7: mirrored
    uint8_t slope_family = kNoFamily;
    bool operator==(const LANDSCAPE_RECORD&) const = default;
};

void WriteLandscapeRecord(const LANDSCAPE_RECORD& record, kl::ByteWriter& out);
void ReadLandscapeRecord(LANDSCAPE_RECORD& record, kl::ByteReader& in);

// What the body needs to know of a sprite: its landscape kind (LandscapeKind), its footprint
// and its stage link (a resource's stage copies lead back to the full entry).
struct LANDSCAPE_SPRITE {
    int32_t kind = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t stage_link = -1;
};
// False when the sprite does not exist.
using LandscapeSpriteLookup = bool (*)(int32_t sprite, LANDSCAPE_SPRITE& out);
// Over CurrentSpriteManager.
bool LookupManagerSprite(int32_t sprite, LANDSCAPE_SPRITE& out);

struct LANDSCAPE_OPTIONS {
    // The game clears flags 0x01 and 0x02 of every cell and builds the slope-cell list; the
    // editor keeps them.
    bool game = true;
    bool open_map = false;  // objects are seen at once
    LandscapeSpriteLookup sprites = LookupManagerSprite;
};
// The game's options with the "Открыть карту" setting.
LANDSCAPE_OPTIONS GameLandscapeOptions();

// Reads rows x cols records into a freshly built map. False, with a line in the error log and
// the map untouched, when the input holds fewer records. Every random draw goes through
// RandomInt in cell order (object, texture, slope) and is added to RANDOM_DRAW_SUM.
bool ReadLandscape(MapGrid& map, kl::ByteReader& in, const LANDSCAPE_OPTIONS& options);
// Resolves decoded records (rows x cols of them) into the map, as ReadLandscape does.
void StampLandscape(MapGrid& map, const std::vector<LANDSCAPE_RECORD>& records,
                    const LANDSCAPE_OPTIONS& options);

// Writes rows x cols records. Sprites that belong to no family (felled trees, unknown
// sprites) are written as no object, with one line in the error log for the body.
void WriteLandscape(const MapGrid& map, kl::ByteWriter& out,
                    LandscapeSpriteLookup sprites = LookupManagerSprite);
std::vector<LANDSCAPE_RECORD> EncodeLandscape(const MapGrid& map,
                                              LandscapeSpriteLookup sprites = LookupManagerSprite);

// Moves (row, column) to the origin of the object that covers the cell: the footprint cell with
// the smallest row and column. `seen` takes the seen object sprite instead of the real one.
void FindObjectOrigin(const MapGrid& map, int32_t& row, int32_t& column, bool seen,
                      LandscapeSpriteLookup sprites = LookupManagerSprite);
