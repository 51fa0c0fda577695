/*
 * Turns a flat list of fixed-size records, one per cell in row order, into map cells and back.
 * Loading parses the records, then stamps them: family codes and variants are resolved to sprite
 * numbers through the shared family tables, which must be filled before either direction runs. An
 * object is recorded at the bottom-right cell of its footprint, so the cells above and to the left
 * have already been reset when it is stamped over them. Saving searches the same tables backwards,
 * from sprite to code and variant. Variants a record does not name are drawn at random, so the
 * order of the walk affects the result.
 */
#include "map/landscape_body.h"

#include <algorithm>
#include <string>

#include "data/game_config.h"
#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"
#include "engine/sprite/sprite_manager.h"

namespace {

constexpr uint16_t kNoGround = 0x7FFF;  // a ground word naming no sprite
// A slope word holds the sprite number in bits 0-13, this mark in bit 14 and the mirror mark in
// bit 15. Sprite 300, rising and mirrored, gives 0x012C + 0x4000 + 0x8000 = 0xC12C.
constexpr uint16_t kRisingSlope = 0x4000;
constexpr uint16_t kMirroredSlope = 0x8000;
// In a record the mirror mark is bit 7 of the variant byte, leaving 0-127 for the variant itself:
// 0x83 is variant 3, mirrored.
constexpr uint8_t kMirroredVariant = 0x80;
constexpr int kFirstRisingFamily = 5;
constexpr int kLastSlopeFamily = kSlopeFamilyCount - 1;
// Stage copies of a resource lead back to their full entry within three steps.
constexpr int kMaxStageSteps = 4;

// A run of consecutive sprite numbers. A default one is unusable and holds nothing, which is how
// the lookups below answer "none". With first 100 and count 4 it holds 100 to 103.
struct FAMILY {
    int32_t first = -1;
    int32_t count = 0;
    bool Usable() const { return first >= 0 && count > 0; }
    bool Holds(int32_t sprite) const { return Usable() && sprite >= first && sprite - first < count; }
};

FAMILY Of(const SPRITE_FAMILY& f) { return {f.first, f.count}; }
FAMILY Of(const LANDSCAPE_FAMILY& f) { return {f.first, f.count}; }

// The family of an object code 0-67; none for the others.
FAMILY CodeFamily(int code) {
    // The tests run in ascending order, so each subtraction starts its table at index 0. Tree
    // codes pack two digits, terrain then kind: 23 is kind 3 of terrain 2. FindObjectFamily is the
    // inverse and has to change together with this.
    if (code < kStoneCode) return Of(TreeFamilies[code / 10].kinds[code % 10]);
    if (code < kMineralCode) return Of(RockFamilies.stones[code - kStoneCode]);
    if (code < kMountainCode) return Of(RockFamilies.minerals[code - kMineralCode]);
    if (code < kElementCode) return Of(MountainFamilies[code - kMountainCode]);
    if (code < kRepeatCode) return Of(ElementFamilies[code - kElementCode]);
    return {};
}

FAMILY GroundFamily(int terrain, int group) {
    if (terrain < 0 || terrain >= kGroundTerrainCount) return {};
    // An unknown group falls back to the last one, while an unknown terrain gives no family at
    // all.
    if (group < 0 || group >= kGroundGroupCount) group = kGroundGroupCount - 1;
    return Of(GroundTextureFamilies[terrain].groups[group]);
}

// Needs a count of at least 1, which callers ensure by testing Usable() first. Each draw is also
// passed to AddRandomDraw, so an added or skipped call changes both the random sequence and what
// is recorded there.
int DrawVariant(int32_t count) {
    const int v = RandomInt(count - 1, 0);
    AddRandomDraw(v);
    return v;
}

// The stored variant, or a drawn one when it names no sprite of the family.
int32_t PickVariant(const FAMILY& f, int stored) {
    // With a count of 6, a stored 4 is kept and a stored 200 leads to a draw. Only the second case
    // uses up a random number.
    return stored < f.count ? stored : DrawVariant(f.count);
}

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

// Losses are tallied during the walk and reported at its end, so a map with thousands of
// unresolved cells gives at most three lines.
struct BODY_COUNTS {
    int objects = 0;
    int textures = 0;
    int slopes = 0;
};

void ReportDropped(const char* what, const BODY_COUNTS& c) {
    if (c.objects > 0)
        Report(std::string(what) + ": " + std::to_string(c.objects) +
               " landscape objects have no sprite to stand for them and were left out");
    if (c.textures > 0)
        Report(std::string(what) + ": " + std::to_string(c.textures) +
               " ground textures have no sprite to stand for them");
    if (c.slopes > 0)
        Report(std::string(what) + ": " + std::to_string(c.slopes) +
               " slopes have no sprite to stand for them and were left out");
}

// The cells r0 .. r0 + rows - 1, c0 .. c0 + columns - 1 that lie in the map.
template <typename Action>
void ForFootprint(MapGrid& map, int64_t r0, int64_t c0, int64_t rows, int64_t columns, Action act) {
    // Bounds are computed in 64 bits and clipped to the map, so a footprint that hangs over an
    // edge touches only its inside part and a size of 0 touches nothing.
    const int64_t r_end = std::min<int64_t>(r0 + rows, map.rows());
    const int64_t c_end = std::min<int64_t>(c0 + columns, map.cols());
    for (int64_t r = std::max<int64_t>(r0, 0); r < r_end; ++r)
        for (int64_t c = std::max<int64_t>(c0, 0); c < c_end; ++c)
            act(map.Cell(static_cast<int32_t>(r), static_cast<int32_t>(c)));
}

// Resolves the object of one record and stamps it; false when no sprite can stand for it.
bool StampObject(MapGrid& map, int32_t row, int32_t column, const LANDSCAPE_RECORD& rec,
                 FAMILY& last, bool& have_last, const LANDSCAPE_OPTIONS& options) {
    const int code = rec.object_code;
    FAMILY f;
    bool decoration = false;
    if (code >= kRepeatCode) {
        // A repeat code takes the family of the latest record that named one, even from an earlier
        // row. Before the first such record there is nothing to repeat and the object is dropped.
        if (!have_last) return false;
        f = last;
    } else {
        f = CodeFamily(code);
        decoration = code >= kElementCode;
        // Remembered before the Usable() test, so repeats after an unusable family are dropped too
        // and do not fall back to an older one.
        last = f;
        have_last = true;
    }
    if (!f.Usable()) return false;

    int32_t variant = rec.object_variant;
    LANDSCAPE_SPRITE info;
    // A stored variant inside the family is used as it stands. Otherwise variants are drawn until
    // one fits the recorded footprint, giving up after kMaxVariantDraws; each failed attempt still
    // uses up a random number.
    if (variant < f.count) {
        if (!options.sprites(f.first + variant, info)) return false;
    } else {
        bool fits = false;
        for (int attempt = 0; attempt < kMaxVariantDraws && !fits; ++attempt) {
            variant = DrawVariant(f.count);
            fits = options.sprites(f.first + variant, info) && info.rows <= rec.footprint_rows &&
                   info.columns <= rec.footprint_columns;
        }
        if (!fits) return false;
    }
    const int64_t sprite = int64_t(f.first) + variant;
    // kNoSprite marks an empty cell, so a number from there on cannot be stored as an object.
    if (sprite >= kNoSprite) return false;

    // The record sits at the footprint's last cell, so the origin is found by going back: 2 x 3
    // recorded at (10, 20) starts at (9, 18). It may be negative near the edges; ForFootprint
    // clips it.
    const int64_t r0 = int64_t(row) - rec.footprint_rows + 1;
    const int64_t c0 = int64_t(column) - rec.footprint_columns + 1;
    // The whole recorded footprint is emptied first, because a drawn sprite may be smaller: with 2
    // x 2 in a 3 x 3 footprint, the five cells left over end up walkable and without an object.
    ForFootprint(map, r0, c0, rec.footprint_rows, rec.footprint_columns, [](MAP_CELL& cell) {
        cell.flags |= kCellWalkable;
        cell.object_sprite = kNoSprite;
    });
    const uint16_t number = static_cast<uint16_t>(sprite);
    const bool open = options.open_map;
    ForFootprint(map, r0, c0, info.rows, info.columns, [&](MAP_CELL& cell) {
        if (decoration)
            cell.flags |= kCellWalkable;
        else
            cell.flags = static_cast<uint8_t>(cell.flags & ~kCellWalkable);
        cell.object_sprite = number;
        // On an open map the player's remembered picture gets the object at once. Otherwise
        // seen_sprite is left alone and the cell is flagged as holding something not yet seen.
        if (open)
            cell.seen_sprite = number;
        else
            cell.flags |= kCellUnseen;
    });
    return true;
}

// The slope word of a record, or kNoSlope.
uint16_t ResolveSlope(const LANDSCAPE_RECORD& rec, bool& dropped) {
    dropped = false;
    if (rec.slope_family == kNoFamily) return kNoSlope;
    // Family codes past the end of the table are taken as the last family.
    const int family = rec.slope_family <= kLastSlopeFamily - 1 ? rec.slope_family : kLastSlopeFamily;
    const FAMILY f = Of(SlopeFamilies[family]);
    const bool mirrored = (rec.slope_variant & kMirroredVariant) != 0;
    if (!f.Usable()) {
        dropped = true;
        return kNoSlope;
    }
    const int32_t variant = PickVariant(f, rec.slope_variant & ~kMirroredVariant);
    const int64_t sprite = int64_t(f.first) + variant;
    // A larger number would run into the rising and mirror bits and read back as another slope, so
    // it is dropped.
    if (sprite >= kRisingSlope) {  // the word keeps 14 bits of sprite number
        dropped = true;
        return kNoSlope;
    }
    uint16_t word = static_cast<uint16_t>(sprite);
    if (family >= kFirstRisingFamily) word |= kRisingSlope;
    if (mirrored) word |= kMirroredSlope;
    return word;
}

// The terrain and group whose family holds a ground sprite, the cell's own terrain first.
bool FindGround(int32_t ground, int own_terrain, int& terrain, int& group, FAMILY& family) {
    // Step -1 tries the cell's own terrain and the later steps the others, skipping the own one. A
    // sprite shared by several terrains therefore keeps the cell's terrain where it can.
    for (int k = -1; k < kGroundTerrainCount; ++k) {
        const int t = k < 0 ? own_terrain : k;
        if (t < 0 || t >= kGroundTerrainCount || (k >= 0 && t == own_terrain)) continue;
        for (int g = 0; g < kGroundGroupCount; ++g) {
            const FAMILY f = GroundFamily(t, g);
            if (f.Holds(ground)) {
                terrain = t;
                group = g;
                family = f;
                return true;
            }
        }
    }
    return false;
}

// The family code and family of a landscape object's sprite of that kind; false when none
// holds it.
bool FindObjectFamily(int32_t sprite, int kind, int& code, FAMILY& family) {
    // The kind selects which tables are searched. Kind 0x40 has none, so the encoder counts such
    // an object as dropped.
    switch (kind) {
        case 0x10:
            for (int t = 0; t < kTreeTerrainCount; ++t)
                for (int k = 0; k < kTreeKindCount; ++k)
                    if (Of(TreeFamilies[t].kinds[k]).Holds(sprite)) {
                        // Packs terrain and kind as CodeFamily unpacks them: terrain 2, kind 3
                        // gives 23.
                        code = 10 * t + k;
                        family = Of(TreeFamilies[t].kinds[k]);
                        return true;
                    }
            return false;
        case 0x20:
        case 0x30:
        case 0x50:
        case 0x60: {
            const int base = kind == 0x20 ? kStoneCode : kind == 0x30 ? kMineralCode
                           : kind == 0x50 ? kMountainCode : kElementCode;
            const int count = kind == 0x20 || kind == 0x30 ? kRockSizeCount
                            : kind == 0x50 ? kMountainFamilyCount : kElementFamilyCount;
            for (int i = 0; i < count; ++i) {
                const FAMILY f = CodeFamily(base + i);
                if (f.Holds(sprite)) {
                    code = base + i;
                    family = f;
                    return true;
                }
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace

// The order and widths here are the stored format, 12 bytes a record, and must match
// ReadLandscapeRecord field for field.
void WriteLandscapeRecord(const LANDSCAPE_RECORD& r, kl::ByteWriter& out) {
    out.U8(r.flags);
    out.U8(r.cell_class);
    out.U8(r.object_code);
    out.U8(r.object_variant);
    out.U8(r.footprint_rows);
    out.U8(r.footprint_columns);
    out.U8(r.texture_variant);
    out.U8(r.texture_group);
    out.U16(r.amount);
    out.U8(r.slope_variant);
    out.U8(r.slope_family);
}

void ReadLandscapeRecord(LANDSCAPE_RECORD& r, kl::ByteReader& in) {
    r.flags = in.U8();
    r.cell_class = in.U8();
    r.object_code = in.U8();
    r.object_variant = in.U8();
    r.footprint_rows = in.U8();
    r.footprint_columns = in.U8();
    r.texture_variant = in.U8();
    r.texture_group = in.U8();
    r.amount = in.U16();
    r.slope_variant = in.U8();
    r.slope_family = in.U8();
}

// On failure `out` is left as it was, so callers must go by the result before using it.
bool LookupManagerSprite(int32_t sprite, LANDSCAPE_SPRITE& out) {
    if (!CurrentSpriteManager || sprite < 0 || sprite >= CurrentSpriteManager->GetSpriteCount())
        return false;
    const Sprite* s = CurrentSpriteManager->GetSprite(sprite);
    if (!s) return false;
    out.kind = s->landscape_kind;
    out.rows = s->footprint_rows;
    out.columns = s->footprint_columns;
    out.stage_link = s->stage_link;
    return true;
}

LANDSCAPE_OPTIONS GameLandscapeOptions() {
    LANDSCAPE_OPTIONS options;
    options.open_map = GAME_CONFIG.openMap;
    return options;
}

// Within a cell the draws come in the order object, ground, slope. Changing that order, or the row
// by row walk, gives different variants for the same random seed.
void StampLandscape(MapGrid& map, const std::vector<LANDSCAPE_RECORD>& records,
                    const LANDSCAPE_OPTIONS& options) {
    const size_t needed = size_t(map.rows()) * size_t(map.cols());
    // Too few records or no sprite lookup leaves the map untouched; surplus records are ignored.
    if (records.size() < needed || !options.sprites) return;
    BODY_COUNTS dropped;
    FAMILY last;
    bool have_last = false;
    size_t i = 0;
    for (int32_t row = 0; row < map.rows(); ++row)
        for (int32_t column = 0; column < map.cols(); ++column) {
            const LANDSCAPE_RECORD& rec = records[i++];
            MAP_CELL& cell = map.Cell(row, column);
            cell.air_object = 0;
            uint8_t flags = rec.flags;
            // In a game the recorded unseen and reserved bits are discarded. This must come before
            // StampObject, which sets the unseen bit anew for cells that receive an object.
            if (options.game) flags = static_cast<uint8_t>(flags & ~(kCellUnseen | kCellReserved));
            // The redraw queues are empty for a new map.
            cell.flags = static_cast<uint8_t>(flags & ~kCellRedrawFlags);
            cell.cell_class = rec.cell_class;
            cell.seen_sprite = kNoSprite;
            cell.object_sprite = kNoSprite;
            // The cell's flags and object are reset above because this call writes to this cell as
            // well as to earlier ones; resetting afterwards would wipe part of the object.
            if (rec.object_code != kNoFamily &&
                !StampObject(map, row, column, rec, last, have_last, options))
                ++dropped.objects;

            cell.amount = rec.amount;
            const FAMILY ground = GroundFamily(cell.Terrain(), rec.texture_group);
            if (ground.Usable()) {
                const int64_t sprite = int64_t(ground.first) + PickVariant(ground, rec.texture_variant);
                // Bit 15 of a ground word marks a cell covered by its slope, so sprite numbers
                // must stay below 0x7FFF, the value for no ground.
                cell.ground = sprite < kNoGround ? static_cast<uint16_t>(sprite) : kNoGround;
                if (sprite >= kNoGround) ++dropped.textures;
            } else {
                cell.ground = kNoGround;
                ++dropped.textures;
            }
            bool slope_dropped = false;
            cell.slope = ResolveSlope(rec, slope_dropped);
            if (slope_dropped) ++dropped.slopes;
        }

    if (options.game) {
        std::vector<SLOPE_CELL>& list = map.SlopeCells();
        // Emptied first, so stamping the same map again does not list its slopes twice.
        list.clear();
        for (int32_t row = 0; row < map.rows(); ++row)
            for (int32_t column = 0; column < map.cols(); ++column) {
                const uint16_t slope = map.Cell(row, column).slope;
                if (slope != kNoSlope)
                    list.push_back({static_cast<uint16_t>(row), static_cast<uint16_t>(column), slope});
            }
    }
    ReportDropped("Landscape", dropped);
}

bool ReadLandscape(MapGrid& map, kl::ByteReader& in, const LANDSCAPE_OPTIONS& options) {
    const size_t count = size_t(map.rows()) * size_t(map.cols());
    // The size is checked before anything is allocated or stamped, so a short body leaves the map
    // unchanged and the reader marked as failed.
    if (map.IsEmpty() || !in.Require(count * kLandscapeRecordBytes)) {
        Report("Landscape: " + std::to_string(map.rows()) + " x " + std::to_string(map.cols()) +
               " cells need " + std::to_string(count * kLandscapeRecordBytes) + " bytes, " +
               std::to_string(in.remaining()) + " left");
        in.Fail();
        return false;
    }
    std::vector<LANDSCAPE_RECORD> records(count);
    for (LANDSCAPE_RECORD& r : records) ReadLandscapeRecord(r, in);
    StampLandscape(map, records, options);
    return in.ok();
}

void FindObjectOrigin(const MapGrid& map, int32_t& row, int32_t& column, bool seen,
                      LandscapeSpriteLookup sprites) {
    // When no origin can be worked out, row and column keep the caller's values.
    if (!map.InMap(row, column) || !sprites) return;
    auto sprite_at = [&](int32_t r, int32_t c) {
        const MAP_CELL& cell = map.Cell(r, c);
        return seen ? cell.seen_sprite : cell.object_sprite;
    };
    const uint16_t s = sprite_at(row, column);
    LANDSCAPE_SPRITE info;
    if (s == kNoSprite || !sprites(s, info)) return;
    // At least 1, since the sizes are divisors below.
    const int32_t R = std::max(info.rows, 1);
    const int32_t C = std::max(info.columns, 1);
    if (R == 1 && C == 1) return;
    // Identical objects side by side form one run: cut it into whole footprints.
    int32_t r0 = row;
    while (r0 > 0 && sprite_at(r0 - 1, column) == s) --r0;
    // Rounds down to a whole number of footprints from the start of the run. With R = 2 and a run
    // starting at row 4, row 7 gives 4 + 3 / 2 * 2 = 6, the object on rows 6 and 7.
    r0 += (row - r0) / R * R;
    int32_t c0 = column;
    while (c0 > 0 && sprite_at(r0, c0 - 1) == s) --c0;
    // The run of columns is followed along the origin row found above, not the row passed in, so
    // the rows must be settled first.
    c0 += (column - c0) / C * C;
    row = r0;
    column = c0;
}

// The inverse of StampLandscape: one record per cell in the same row order. What no family can
// express is left out of its record and counted.
std::vector<LANDSCAPE_RECORD> EncodeLandscape(const MapGrid& map, LandscapeSpriteLookup sprites) {
    std::vector<LANDSCAPE_RECORD> records;
    records.reserve(size_t(map.rows()) * size_t(map.cols()));
    BODY_COUNTS dropped;
    for (int32_t row = 0; row < map.rows(); ++row)
        for (int32_t column = 0; column < map.cols(); ++column) {
            const MAP_CELL& cell = map.Cell(row, column);
            LANDSCAPE_RECORD rec;
            uint8_t flags = cell.flags;
            rec.amount = cell.amount;
            // An occupied cell is written as free ground: walkable, with no amount.
            if (flags & kCellOccupied) {
                flags = static_cast<uint8_t>((flags & ~kCellOccupied) | kCellWalkable);
                rec.amount = 0;
            }
            // The redraw marks describe the state of the view's queues, not the map, so they are
            // not stored.
            rec.flags = static_cast<uint8_t>(flags & ~kCellRedrawFlags);
            rec.cell_class = cell.cell_class;

            // Object.
            LANDSCAPE_SPRITE info;
            const uint16_t sprite = cell.object_sprite;
            // Kinds whose bits 4-6 are all clear or all set are not landscape objects of the
            // record format and are passed over without being counted.
            if (sprite != kNoSprite && sprites && sprites(sprite, info) && (info.kind & 0x70) != 0 &&
                (info.kind & 0x70) != 0x70) {
                int32_t r0 = row, c0 = column;
                FindObjectOrigin(map, r0, c0, false, sprites);
                const int32_t R = std::max(info.rows, 1), C = std::max(info.columns, 1);
                // Only the bottom-right cell carries the object, as StampObject expects: a 2 x 3
                // object with its origin at (9, 18) is recorded at (10, 20) and its other five
                // cells name none.
                if (r0 + R - 1 == row && c0 + C - 1 == column) {
                    // A resource's stage copy is stored as its full entry.
                    int32_t full = sprite;
                    LANDSCAPE_SPRITE full_info = info;
                    int code = 0;
                    FAMILY family;
                    bool found = FindObjectFamily(full, info.kind & 0x70, code, family);
                    for (int step = 0; !found && step < kMaxStageSteps; ++step) {
                        if (full_info.stage_link < 0 || full_info.stage_link == full ||
                            !sprites(full_info.stage_link, full_info))
                            break;
                        full = full_info.stage_link;
                        found = FindObjectFamily(full, info.kind & 0x70, code, family);
                    }
                    // The variant has to fit in a byte and stay below kNoFamily.
                    if (found && full - family.first < kNoFamily) {
                        rec.object_code = static_cast<uint8_t>(code);
                        rec.object_variant = static_cast<uint8_t>(full - family.first);
                        rec.footprint_rows = static_cast<uint8_t>(std::clamp(full_info.rows, 0, 255));
                        rec.footprint_columns = static_cast<uint8_t>(std::clamp(full_info.columns, 0, 255));
                    } else {
                        ++dropped.objects;
                    }
                }
            } else if (sprite != kNoSprite && sprites && !sprites(sprite, info)) {
                // The lookup is asked again to tell a sprite it does not know, which is a loss,
                // from one of a kind that is left out on purpose.
                ++dropped.objects;
            }

            // Ground: the terrain comes from the ground sprite, since the class bits hold the
            // owner under a building placed from a world file.
            int terrain = 0, group = 0;
            FAMILY ground;
            // The mask removes the mark for ground covered by its slope, which would otherwise
            // keep the sprite from matching a family.
            if (FindGround(cell.ground & kGroundSpriteMask, cell.Terrain(), terrain, group, ground)) {
                rec.texture_variant = static_cast<uint8_t>(std::min<int32_t>((cell.ground & kGroundSpriteMask) - ground.first, 255));
                rec.texture_group = static_cast<uint8_t>(group);
                rec.cell_class = static_cast<uint8_t>((terrain << kTerrainShift) |
                                                      (cell.cell_class & kPlacementClassMask));
            } else {
                rec.texture_variant = kNoFamily;  // read back as a drawn variant
                rec.texture_group = 0;
                ++dropped.textures;
            }

            // Slope.
            if (cell.slope != kNoSlope) {
                // Removes the mirror bit but keeps the rising bit, so a rising word is 0x4000 or
                // more and is not mistaken for a flat family's sprite: rising sprite 300 is
                // compared as 16684 here and as 300 only once the bit is removed below.
                uint16_t word = cell.slope & 0x7FFF;
                int family = -1;
                for (int f = 0; f < kFirstRisingFamily && family < 0; ++f)
                    if (Of(SlopeFamilies[f]).Holds(word)) family = f;
                if (family < 0) {
                    word &= static_cast<uint16_t>(~kRisingSlope);
                    for (int f = kFirstRisingFamily; f < kLastSlopeFamily && family < 0; ++f)
                        if (Of(SlopeFamilies[f]).Holds(word)) family = f;
                }
                // The last family also stands for unknown codes when read, so it is tried only
                // after the others.
                if (family < 0 && Of(SlopeFamilies[kLastSlopeFamily]).Holds(word)) family = kLastSlopeFamily;
                const int32_t variant = family < 0 ? -1 : word - SlopeFamilies[family].first;
                // The variant shares its byte with the mirror bit, so 127 is the highest that can
                // be stored; a slope without a family arrives here as -1 and is counted as
                // dropped.
                if (variant >= 0 && variant < kMirroredVariant) {
                    rec.slope_family = static_cast<uint8_t>(family);
                    rec.slope_variant = static_cast<uint8_t>(variant | ((cell.slope & kMirroredSlope) ? kMirroredVariant : 0));
                } else {
                    ++dropped.slopes;
                }
            }
            records.push_back(rec);
        }
    ReportDropped("Landscape written", dropped);
    return records;
}

// No count or size is written ahead of the records: ReadLandscape works out the number from the
// map's dimensions, which must therefore be known before reading.
void WriteLandscape(const MapGrid& map, kl::ByteWriter& out, LandscapeSpriteLookup sprites) {
    for (const LANDSCAPE_RECORD& r : EncodeLandscape(map, sprites)) WriteLandscapeRecord(r, out);
}
