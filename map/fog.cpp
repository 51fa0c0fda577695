/*
 * Keeps count, per player and half-cell, of who is watching, and turns those counts into fog
 * tiles, visibility answers and the remembered look of objects. AddViewer and RemoveViewer change
 * the counts; players in FogViewingPlayers also feed one shared fog count. When that count first
 * reaches visible, RevealObjectsAt copies the real objects over the remembered ones. Drawing reads
 * the shared count through GetFogTile, which keeps computed tiles in FogTiles until RefreshFog
 * moves the cache to a new generation. In both counters 0 means unexplored, 1 explored but
 * unwatched, and n + 1 means n viewers.
 */
#include "map/fog.h"

#include <algorithm>
#include <unordered_set>

#include "data/minimap_marks.h"
#include "data/sprite_binding.h"
#include "engine/base/error_sink.h"
#include "engine/sprite/sprite_manager.h"
#include "map/iso_view.h"
#include "map/landscape_body.h"

FogTileCache FogTiles;
// Bit p set means player p's viewers also count in the shared fog. The mask is read at each add
// and remove, so changing it while viewers stand leaves the shared counts out of step until they
// are rebuilt.
uint8_t FogViewingPlayers = 0;
// Hooks may be empty, so each one is tested before it is called.
FOG_HOOKS FogHooks;

namespace {

// Bits a visible half-cell loses for each neighbour that is not visible (neighbour 0 is
// handled by the start value).
constexpr uint8_t kHiddenNeighbourClears[8] = {
    0x00,                          // up-left: the start value
    0x01 | 0x02 | 0x04,            // left
    0x04,                          // down-left
    0x01 | 0x08 | 0x20,            // up
    0x04 | 0x10 | 0x80,            // down
    0x20,                          // up-right
    0x20 | 0x40 | 0x80,            // right
    0x80,                          // down-right
};

// Bits an unexplored half-cell gains for each neighbour that is explored.
constexpr uint8_t kExploredNeighbourSets[8] = {0x0B, 0x1F, 0x16, 0x6B, 0xD6, 0x68, 0xF8, 0xD0};

}  // namespace

// Neighbours below 2 count as hidden for a visible half-cell, whether explored or not, while an
// unexplored one looks for neighbours above 0. Example: visible with only the left neighbour
// hidden gives 0xFF & ~0x07 = 0xF8; unexplored with only the left one explored gives 0x1F plus
// kFogUnexploredBit.
uint16_t ComputeFogTileBits(uint16_t value, const uint16_t neighbours[8]) {
    if (value == 1) return 0;
    if (value >= 2) {
        unsigned mask = neighbours[0] >= 2 ? 0xFF : 0xFE;
        for (int n = 1; n < 8; ++n)
            if (neighbours[n] < 2) mask &= ~unsigned(kHiddenNeighbourClears[n]);
        // Bit 0x40 may stay only while 0x20 or 0x80 does. With just up-right and down-right
        // hidden, 0xFF becomes 0x5F, and this step makes it 0x1F.
        if ((mask & 0xA0) == 0) mask &= ~0x40u;
        return static_cast<uint16_t>(mask);
    }
    unsigned mask = 0;
    for (int n = 0; n < 8; ++n)
        if (neighbours[n] > 0) mask |= kExploredNeighbourSets[n];
    return static_cast<uint16_t>(mask | kFogUnexploredBit);
}

// Takes the finished tile, base included, so the bit test relies on FogFullSprite itself having
// kFogUnexploredBit clear.
int GetFogTileState(uint16_t tile) {
    if (tile == static_cast<uint16_t>(FogFullSprite)) return kFogExplored;
    if (tile & kFogUnexploredBit) return kFogUnexplored;
    return kFogVisible;
}

// Compares both sides, not the area, because the index depends on the row width: 4 x 6 turning
// into 6 x 4 must drop all entries too. Negative sizes become an empty cache.
void FogTileCache::Fit(int half_rows, int half_columns) {
    half_rows = std::max(half_rows, 0);
    half_columns = std::max(half_columns, 0);
    if (half_rows == half_rows_ && half_columns == half_columns_) return;
    half_rows_ = half_rows;
    half_columns_ = half_columns;
    entries_.assign(size_t(half_rows) * size_t(half_columns), kStale);
}

// Makes all stored tiles miss at once by changing the generation they are compared with, without
// touching the entries.
void FogTileCache::Advance() {
    FogCacheGeneration = static_cast<uint16_t>(FogCacheGeneration + kGenerationStep);
    // "At least": a generation set to the stale value from outside steps beyond it and must
    // still wrap.
    if (FogCacheGeneration >= kStale) {
        // After the wrap, old generation numbers come round again. Without the fill, an entry left
        // from the previous cycle would match and show an outdated tile.
        FogCacheGeneration = 0;
        std::fill(entries_.begin(), entries_.end(), kStale);
    }
}

// Answers the stored bits, or -1 for a miss; 0 is a valid hit. The position is not checked, so
// callers must call Fit and test the map bounds first.
int FogTileCache::Cached(int half_row, int half_column) const {
    // Between a reset and the next step the generation is the stale value itself, which the
    // cleared entries carry: nothing may match then.
    if (FogCacheGeneration >= kStale) return -1;
    // One 16-bit entry holds both the generation and the tile bits, split by the two masks.
    const uint16_t entry =
        entries_[size_t(half_row) * size_t(half_columns_) + size_t(half_column)];
    if ((entry & kGenerationMask) != FogCacheGeneration) return -1;
    return entry & kBitsMask;
}

void FogTileCache::Store(int half_row, int half_column, uint16_t bits) {
    Entry(half_row, half_column) = static_cast<uint16_t>(FogCacheGeneration | (bits & kBitsMask));
}

// Subtracting 1 borrows from the generation part, as the low bits of a generation are clear, so
// the entry carries another generation and misses. At generation 0 the cast wraps the value to
// 0xFFFF.
void FogTileCache::MarkStale(int half_row, int half_column) {
    Entry(half_row, half_column) = static_cast<uint16_t>(FogCacheGeneration - 1);
}

namespace {

// The player number must already be checked, since it is used directly as a shift count.
bool IsViewingSide(int player) { return (FogViewingPlayers >> player) & 1; }

// Reports only in debug builds; with NDEBUG the unmatched removal is ignored silently.
void ReportRestingRemoval(const char* what) {
#ifndef NDEBUG
    kl::ReportErrorLine(what);
#else
    (void)what;
#endif
}

// Halves and rounds up: 3 gives 2, 4 gives 2, 0 gives 0.
int32_t HalfUp(int32_t n) { return n / 2 + (n & 1); }

// Calls visit(half_row, half_column) for every half-cell of the tested cell range that lies in
// the map, until visit answers true; answers whether it did.
template <typename Visit>
bool AnyTestedHalfCell(const MapGrid& map, int32_t first_row, int32_t row_count,
                       int32_t first_column, int32_t column_count, Visit visit) {
    // The range counts cells, not half-cells, so one half-cell may be visited several times. InMap
    // is tested before halving because -1 / 2 is 0 and would otherwise pass for the first
    // half-row.
    for (int32_t r = first_row; r < first_row + row_count; ++r)
        for (int32_t c = first_column; c < first_column + column_count; ++c)
            if (map.InMap(r, c) && visit(r / 2, c / 2)) return true;
    return false;
}

uint16_t SpriteAt(const MAP_CELL& cell, bool seen) {
    return seen ? cell.seen_sprite : cell.object_sprite;
}

// An object found by the reveal: its origin and footprint.
struct FOUND_OBJECT {
    int32_t row = 0;
    int32_t column = 0;
    int32_t rows = 1;
    int32_t columns = 1;
    uint16_t sprite = kNoSprite;  // as found, before the reveal copies anything
};

// The objects found, in the order found. Chains of overlapping objects can spread far on a
// map whose memory differs much from what is there, so membership is kept in a set.
struct FOUND_LIST {
    std::vector<FOUND_OBJECT> objects;
    std::unordered_set<uint32_t> origins;
};

// Adds the origin of the object (real or remembered) covering the cell, once.
void AddOrigin(const MapGrid& map, int32_t row, int32_t column, bool seen, FOUND_LIST& list) {
    FOUND_OBJECT found;
    if (!FindFootprintOrigin(map, row, column, seen, found.row, found.column)) return;
    // Row and column are packed into one key, 16 bits each. A large object is met once for each
    // cell it covers, and the set lets only the first meeting through, which is also what ends the
    // search in RevealObjectsAt.
    if (!list.origins.insert(uint32_t(found.row) << 16 | uint32_t(found.column)).second) return;
    // The sprite is noted now because ShowRealObjects later overwrites seen_sprite, and the
    // minimap still needs the remembered one.
    found.sprite = SpriteAt(map.Cell(row, column), seen);
    SpriteFootprint(found.sprite, found.rows, found.columns);
    list.objects.push_back(found);
}

// Visits the cells of an object's footprint that lie in the map.
template <typename Visit>
void ForFootprint(MapGrid& map, const FOUND_OBJECT& f, Visit visit) {
    for (int32_t r = f.row; r < f.row + f.rows; ++r)
        for (int32_t c = f.column; c < f.column + f.columns; ++c)
            if (map.InMap(r, c)) visit(r, c, map.Cell(r, c));
}

// Copying kNoSprite is intended as well: it makes a remembered object that is gone disappear from
// these cells.
void ShowRealObjects(MapGrid& map, const FOUND_OBJECT& f) {
    ForFootprint(map, f, [](int32_t, int32_t, MAP_CELL& cell) {
        cell.seen_sprite = cell.object_sprite;
        cell.flags &= static_cast<uint8_t>(~kCellUnseen);
    });
}

}  // namespace

// Falls back to 1 x 1 when there is no manager, no sprite or no entry, so callers can loop over
// the result without a check.
void SpriteFootprint(int32_t sprite, int32_t& rows, int32_t& columns) {
    rows = 1;
    columns = 1;
    if (CurrentSpriteManager == nullptr || sprite == kNoSprite) return;
    if (const Sprite* s = CurrentSpriteManager->GetSprite(sprite)) {
        // Footprints come from archives: keep them to what a map can hold.
        rows = std::clamp<int32_t>(s->footprint_rows, 1, kMaxMapSide);
        columns = std::clamp<int32_t>(s->footprint_columns, 1, kMaxMapSide);
    }
}

// Leaves the origin arguments untouched when it answers false. Otherwise they start at the given
// cell, which FindObjectOrigin then moves in place.
bool FindFootprintOrigin(const MapGrid& map, int32_t row, int32_t column, bool seen,
                         int32_t& origin_row, int32_t& origin_column) {
    if (!map.InMap(row, column) || SpriteAt(map.Cell(row, column), seen) == kNoSprite) return false;
    origin_row = row;
    origin_column = column;
    FindObjectOrigin(map, origin_row, origin_column, seen);
    return true;
}

// Answers false only for a bad player or a place outside the half-map. Each call needs a later
// RemoveViewer with the same arguments, including detects.
bool AddViewer(MapGrid& map, int player, int32_t half_row, int32_t half_column, bool detects) {
    if (player < 0 || player >= kMapPlayerSlots || !map.InHalfMap(half_row, half_column))
        return false;
    uint16_t& counter = map.Visibility(player, half_row, half_column);
    // The first viewer takes an unexplored half-cell from 0 through 1 to 2, so that removing the
    // viewer later leaves 1, explored.
    if (counter == 0) counter = 1;
    if (counter < 0xFFFF) ++counter;
    if (detects) {
        uint8_t& detection = map.Detection(player, half_row, half_column);
        if (detection < 0xFF) ++detection;
    }
    if (!IsViewingSide(player)) return true;
    uint16_t& fog = map.Fog(half_row, half_column);
    if (fog == 0) fog = 1;
    if (fog < 0xFFFF) ++fog;
    // Exactly 2 means the shared count has just become visible; a second viewer makes it 3 and
    // skips the reveal. The flag is read afresh for each of the four cells, so an object already
    // revealed through one of them is not handled again.
    if (fog == 2) {
        for (int32_t r = 2 * half_row; r < 2 * half_row + 2; ++r)
            for (int32_t c = 2 * half_column; c < 2 * half_column + 2; ++c)
                if (map.Cell(r, c).flags & kCellUnseen) RevealObjectsAt(map, c, r);
        if (FogHooks.minimap_half_cell) FogHooks.minimap_half_cell(map, half_row, half_column, 2);
    }
    return true;
}

// Lowers the count but never below 1, so what was explored stays explored. Remembered sprites are
// left alone and go on showing what was last seen.
bool RemoveViewer(MapGrid& map, int player, int32_t half_row, int32_t half_column, bool detects) {
    if (player < 0 || player >= kMapPlayerSlots || !map.InHalfMap(half_row, half_column))
        return false;
    uint16_t& counter = map.Visibility(player, half_row, half_column);
    if (counter <= 1) {
        // No viewer is there: taking one away would make a seen half-cell unexplored.
        ReportRestingRemoval("RemoveViewer: no viewer on the half-cell");
        return false;
    }
    --counter;
    if (detects) {
        uint8_t& detection = map.Detection(player, half_row, half_column);
        if (detection > 0)
            --detection;
        else
            ReportRestingRemoval("RemoveViewer: no detecting viewer on the half-cell");
    }
    if (!IsViewingSide(player)) return true;
    uint16_t& fog = map.Fog(half_row, half_column);
    if (fog <= 1) {
        ReportRestingRemoval("RemoveViewer: no viewer of the viewing side on the half-cell");
        // Still true, because the player's own counter has already been lowered.
        return true;
    }
    --fog;
    if (fog == 1 && FogHooks.minimap_half_cell)
        FogHooks.minimap_half_cell(map, half_row, half_column, 1);
    return true;
}

// Offsets that fall outside the map are dropped by AddViewer, so sight is simply cut off at the
// edges.
void AddSight(MapGrid& map, int player, const SIGHT_OFFSETS& sight, int32_t half_row,
              int32_t half_column, bool detects) {
    for (const SIGHT_OFFSET& o : sight.offsets)
        AddViewer(map, player, half_row + o.half_row, half_column + o.half_column, detects);
}

// Must get the same sight, place and detects as the matching AddSight, or counts stay raised on
// some half-cells and drop too far on others.
void RemoveSight(MapGrid& map, int player, const SIGHT_OFFSETS& sight, int32_t half_row,
                 int32_t half_column, bool detects) {
    for (const SIGHT_OFFSET& o : sight.offsets)
        RemoveViewer(map, player, half_row + o.half_row, half_column + o.half_column, detects);
}

// Reads the players' own counters, so the answer does not depend on FogViewingPlayers. Explored
// ground with a count of 1 does not count as seen.
bool IsSeenByTeam(int32_t row, uint8_t allies, int32_t column, const MapGrid& map) {
    if (!map.InMap(row, column)) return false;
    for (int p = 0; p < kMapPlayerSlots; ++p)
        if (((allies >> p) & 1) && map.Visibility(p, row / 2, column / 2) > 1) return true;
    return false;
}

uint16_t GetFogTile(const MapGrid& map, int32_t half_column, int32_t half_row) {
    const uint16_t base = static_cast<uint16_t>(FogFullSprite);
    if (!map.InHalfMap(half_row, half_column)) return static_cast<uint16_t>(base + kFogUnexploredBit);
    // Fit must come before Cached, which indexes by the current width.
    FogTiles.Fit(map.half_rows(), map.half_cols());
    int bits = FogTiles.Cached(half_row, half_column);
    if (bits < 0) {
        uint16_t neighbours[8];
        // On the border this asks for half-cells one step outside the map, so Fog has to accept
        // them.
        for (int n = 0; n < 8; ++n)
            neighbours[n] = map.Fog(half_row + kFogNeighbourRow[n], half_column + kFogNeighbourColumn[n]);
        bits = ComputeFogTileBits(map.Fog(half_row, half_column), neighbours);
        FogTiles.Store(half_row, half_column, static_cast<uint16_t>(bits));
    }
    return static_cast<uint16_t>(base + bits);
}

// A change in the fog counts does not itself drop cached tiles; they are computed anew after this
// call or a MarkStale.
void RefreshFog(MapGrid& map, bool full_redraw_pass) {
    if (!full_redraw_pass && FogHooks.invalidate_view) FogHooks.invalidate_view(map);
    FogTiles.Fit(map.half_rows(), map.half_cols());
    FogTiles.Advance();
}

// Never answers unexplored: a remembered object without a viewer counts as explored, and so does a
// cell outside the map.
int GetSeenObjectFogState(const MapGrid& map, int32_t row, int32_t column) {
    if (!map.InMap(row, column)) return kFogExplored;
    int32_t rows = 1, columns = 1;
    SpriteFootprint(map.Cell(row, column).seen_sprite, rows, columns);
    const bool visible = AnyTestedHalfCell(
        map, row, HalfUp(rows) + (row & 1), column, HalfUp(columns) + (column & 1),
        [&](int32_t hr, int32_t hc) { return map.Fog(hr, hc) > 1; });
    return visible ? kFogVisible : kFogExplored;
}

int GetFootprintFogState(const MapGrid& map, int32_t sprite, int32_t row, int32_t column) {
    int32_t rows = 1, columns = 1;
    SpriteFootprint(sprite, rows, columns);
    // An odd start adds one cell to reach the next half-row: 3 rows from row 5 give 2 + 1 = 3,
    // testing rows 5 to 7, half-rows 2 and 3.
    const int32_t row_count = HalfUp(rows) + (row & 1);
    const int32_t column_count = HalfUp(columns) + (column & 1);
    if (AnyTestedHalfCell(map, row, row_count, column, column_count,
                          [&](int32_t hr, int32_t hc) { return map.Fog(hr, hc) > 1; }))
        return kFogVisible;
    // A second pass is needed because one visible half-cell anywhere outranks explored ones found
    // earlier. If no tested cell lies in the map, both passes fail and the answer is unexplored.
    if (AnyTestedHalfCell(map, row, row_count, column, column_count,
                          [&](int32_t hr, int32_t hc) { return map.Fog(hr, hc) > 0; }))
        return kFogExplored;
    return kFogUnexplored;
}

// A size of zero or less tests nothing and answers false.
bool IsRectVisible(const MapGrid& map, int32_t rows, int32_t row, int32_t column, int32_t cols) {
    rows = std::clamp<int32_t>(rows, 0, kMaxMapSide);
    cols = std::clamp<int32_t>(cols, 0, kMaxMapSide);
    return AnyTestedHalfCell(map, row, HalfUp(rows), column, HalfUp(cols),
                             [&](int32_t hr, int32_t hc) { return map.Fog(hr, hc) > 1; });
}

void RevealObjectsAt(MapGrid& map, int32_t column, int32_t row) {
    if (!map.InMap(row, column)) return;
    MAP_CELL& start = map.Cell(row, column);
    if (start.object_sprite == kNoSprite && start.seen_sprite == kNoSprite) {
        start.flags &= static_cast<uint8_t>(~kCellUnseen);
        return;
    }
    FOUND_LIST real_list, remembered_list;
    std::vector<FOUND_OBJECT>& real = real_list.objects;
    std::vector<FOUND_OBJECT>& remembered = remembered_list.objects;
    // One starting object is enough: a real object's footprint leads to the remembered ones under
    // it in the loop below.
    if (start.object_sprite != kNoSprite)
        AddOrigin(map, row, column, false, real_list);
    else
        AddOrigin(map, row, column, true, remembered_list);

    // Objects overlap each other's footprints in chains: follow them until nothing new comes.
    size_t real_done = 0, remembered_done = 0;
    // Each list can add to the other, so both are worked off until neither has unvisited entries.
    while (real_done < real.size() || remembered_done < remembered.size()) {
        for (; real_done < real.size(); ++real_done) {
            const FOUND_OBJECT f = real[real_done];
            ForFootprint(map, f, [&](int32_t r, int32_t c, MAP_CELL& cell) {
                if (cell.seen_sprite != kNoSprite) AddOrigin(map, r, c, true, remembered_list);
            });
        }
        for (; remembered_done < remembered.size(); ++remembered_done) {
            const FOUND_OBJECT f = remembered[remembered_done];
            ForFootprint(map, f, [&](int32_t r, int32_t c, MAP_CELL& cell) {
                if (cell.object_sprite != kNoSprite) AddOrigin(map, r, c, false, real_list);
            });
        }
    }

    // Remembered objects go first, so that their removal from the minimap cannot follow, and undo,
    // the marks of real objects on the same cells.
    for (const FOUND_OBJECT& f : remembered) {
        // The span drawing owns the minimap between frames: it takes the change from the batch.
        if (SpanMode())
            AppendCellChange(f.row, f.column, kMarkLandscapeRemoved);
        else if (FogHooks.minimap_object)
            FogHooks.minimap_object(map, f.row, f.column, f.sprite, false);
        ShowRealObjects(map, f);
    }
    // Covers cells of real objects that no remembered footprint touched, so that newly arrived
    // objects enter the memory whole.
    for (const FOUND_OBJECT& f : real) {
        ShowRealObjects(map, f);
        if (FogHooks.minimap_object)
            FogHooks.minimap_object(map, f.row, f.column, f.sprite, true);
    }
}
