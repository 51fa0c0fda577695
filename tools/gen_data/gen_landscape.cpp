#include "tools/gen_data/gen_landscape.h"

#include <string>

#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "tools/gen_data/generator.h"
#include "tools/gen_data/sprite_manifest.h"

namespace {

enum Terrain { kEarth = 0, kSand = 1, kGrass = 2, kGravel = 3, kClay = 4, kWater = 5 };

const char* const kTerrainNames[6] = {"Земля"_cp, "Песок"_cp, "Трава"_cp,
                                      "Гравий"_cp, "КГлина"_cp, "Вода"_cp};
const char* const kGroupPrefixes[4] = {"", "Л_"_cp, "П_"_cp, "ЛП_"_cp};
const char* const kMountainTerrains[4] = {"Песок"_cp, "Гравий"_cp, "КГлина"_cp, "Вода"_cp};

int ManifestCount(const std::string& prefix) {
    for (const SPRITE_MANIFEST_ROW& row : SpriteManifest())
        if (prefix == row.prefix) return row.count;
    return 0;
}

// A lake, an island or a patch: an ellipse of terrain.
struct AREA {
    int row, column, radius_rows, radius_columns;
    Terrain terrain;
    bool Holds(int r, int c) const {
        const double dr = double(r - row) / radius_rows, dc = double(c - column) / radius_columns;
        return dr * dr + dc * dc <= 1.0;
    }
};

class Builder {
public:
    Builder(int rows, int cols, uint32_t seed) : seed_(seed) {
        land_.rows = rows;
        land_.cols = cols;
        land_.records.resize(size_t(rows) * cols);
        terrain_.assign(size_t(rows) * cols, kGrass);
        taken_.assign(size_t(rows) * cols, false);
    }

    // Later areas paint over earlier ones.
    void Paint(const AREA& a) {
        for (int r = 0; r < land_.rows; ++r)
            for (int c = 0; c < land_.cols; ++c)
                if (a.Holds(r, c)) terrain_[Index(r, c)] = a.terrain;
    }

    // Sand on every land cell that touches water.
    void Shores() {
        std::vector<Terrain> next = terrain_;
        for (int r = 0; r < land_.rows; ++r)
            for (int c = 0; c < land_.cols; ++c) {
                if (terrain_[Index(r, c)] == kWater) continue;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        if (In(r + dr, c + dc) && terrain_[Index(r + dr, c + dc)] == kWater)
                            next[Index(r, c)] = kSand;
            }
        terrain_ = next;
    }

    // Lays the ground of every cell.
    void Ground() {
        for (int r = 0; r < land_.rows; ++r)
            for (int c = 0; c < land_.cols; ++c) {
                LANDSCAPE_RECORD& rec = At(r, c);
                const Terrain t = terrain_[Index(r, c)];
                rec.cell_class = static_cast<uint8_t>(t << kTerrainShift);
                rec.flags = t == kWater ? kCellWalkable | kCellWater : kCellWalkable;
                rec.texture_group = 0;
                rec.texture_variant = static_cast<uint8_t>(Hash(r, c, 1) % SampleGroundFamilyCount(t, 0));
            }
    }

    Terrain TerrainAt(int r, int c) const { return terrain_[Index(r, c)]; }
    uint32_t Hash(int r, int c, int salt) const { return PixelHash(c, r, int(seed_) * 31 + salt); }

    // Places an object of the code with its origin at (r, c) when its footprint is free land of
    // one terrain; answers whether it did.
    bool Place(int r, int c, int code, int variant) {
        int rows = 1, columns = 1;
        SampleObjectFootprint(code, variant, rows, columns);
        const Terrain t = terrain_[Index(r, c)];
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                if (!In(r + i, c + j) || taken_[Index(r + i, c + j)]) return false;
                if (terrain_[Index(r + i, c + j)] != t || t == kWater) return false;
            }
        const bool decoration = code >= kElementCode;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                taken_[Index(r + i, c + j)] = true;
                LANDSCAPE_RECORD& cell = At(r + i, c + j);
                cell.flags = decoration ? kCellWalkable : 0;
            }
        LANDSCAPE_RECORD& store = At(r + rows - 1, c + columns - 1);
        store.object_code = static_cast<uint8_t>(code);
        store.object_variant = static_cast<uint8_t>(variant);
        store.footprint_rows = static_cast<uint8_t>(rows);
        store.footprint_columns = static_cast<uint8_t>(columns);
        if (code < kStoneCode)  // trees: as the tree picker gives them on terrains 0-2, else 3
            store.amount = static_cast<uint16_t>((variant + 1) * (code / 10 <= kGrass ? 25 : 3));
        else if (code < kMountainCode)
            store.amount = static_cast<uint16_t>(((code - kStoneCode) % 4 + 1) * 70);
        return true;
    }

    // The tree code of a terrain: its first kind with sample sprites, -1 for none.
    static int TreeCode(Terrain t) {
        if (t > kClay) return -1;
        for (int k = 0; k < 10; ++k)
            if (SampleObjectFamilyCount(10 * t + k) > 0) return 10 * t + k;
        return -1;
    }

    // At most this many trees from now on (-1: no limit).
    void LimitTrees(int count) { tree_budget_ = count; }

    // Trees on the cells of the area where the hash says so.
    void Grove(const AREA& a, int density) {
        for (int r = 0; r < land_.rows; ++r)
            for (int c = 0; c < land_.cols; ++c) {
                if (tree_budget_ == 0) return;
                if (!a.Holds(r, c) || Hash(r, c, 2) % 100 >= uint32_t(density)) continue;
                const int code = TreeCode(TerrainAt(r, c));
                if (code < 0) continue;
                // The grove mixes the terrain's first two kinds.
                const int kind = Hash(r, c, 3) % 3 == 0 && SampleObjectFamilyCount(code + 1) > 0 ? code + 1 : code;
                if (Place(r, c, kind, int(Hash(r, c, 4) % SampleObjectFamilyCount(kind))) && tree_budget_ > 0)
                    --tree_budget_;
            }
    }

    // Stones (or minerals) of all four sizes around a centre.
    void Rocks(const AREA& a, int first_code, int density) {
        for (int r = 0; r < land_.rows; ++r)
            for (int c = 0; c < land_.cols; ++c) {
                if (!a.Holds(r, c) || Hash(r, c, 5) % 100 >= uint32_t(density)) continue;
                const int code = first_code + int(Hash(r, c, 6) % 4);
                Place(r, c, code, int(Hash(r, c, 7) % SampleObjectFamilyCount(code)));
            }
    }

    // Decorations of each cell's terrain, sparsely everywhere.
    void Decorations(int per_thousand) {
        for (int r = 0; r < land_.rows; ++r)
            for (int c = 0; c < land_.cols; ++c) {
                if (Hash(r, c, 8) % 1000 >= uint32_t(per_thousand)) continue;
                const int code = kElementCode + TerrainAt(r, c);
                // The decoration picker never draws the family's last sprite; neither do we.
                const int count = SampleObjectFamilyCount(code);
                if (count > 1) Place(r, c, code, int(Hash(r, c, 9) % (count - 1)));
            }
    }

    // A slope of a family's variant lying over the cells from (r, c).
    void Slope(int r, int c, int family, int variant, bool mirrored) {
        LANDSCAPE_RECORD& rec = At(r, c);
        rec.slope_family = static_cast<uint8_t>(family);
        rec.slope_variant = static_cast<uint8_t>(variant | (mirrored ? 0x80 : 0));
    }

    // Trees down a column, one a cell from the first row to the last, so that nothing walks
    // through; a decoration standing there makes way.
    void TreeLine(int column, int first_row, int last_row) {
        for (int r = first_row; r <= last_row; ++r) {
            if (!In(r, column)) continue;
            LANDSCAPE_RECORD& cell = At(r, column);
            if (taken_[Index(r, column)] && cell.object_code >= kElementCode && cell.object_code != kNoFamily &&
                cell.footprint_rows == 1 && cell.footprint_columns == 1) {
                taken_[Index(r, column)] = false;
                cell.object_code = cell.object_variant = kNoFamily;
                cell.footprint_rows = cell.footprint_columns = 0;
                cell.flags = kCellWalkable;
            }
            const int code = TreeCode(TerrainAt(r, column));
            if (code >= 0) Place(r, column, code, 0);
        }
    }

    GENERATED_LANDSCAPE Take() { return std::move(land_); }

private:
    bool In(int r, int c) const { return r >= 0 && c >= 0 && r < land_.rows && c < land_.cols; }
    size_t Index(int r, int c) const { return size_t(r) * land_.cols + c; }
    LANDSCAPE_RECORD& At(int r, int c) { return land_.records[Index(r, c)]; }

    uint32_t seed_;
    GENERATED_LANDSCAPE land_;
    std::vector<Terrain> terrain_;
    std::vector<bool> taken_;
    int tree_budget_ = -1;
};

}  // namespace

int SampleObjectFamilyCount(int code) {
    if (code < 0) return 0;
    if (code < kStoneCode) {
        const int terrain = code / 10, kind = code % 10;
        if (terrain > kClay) return 0;
        return ManifestCount(std::string(1, char('1' + kind)) + "_Дерево_"_cp.text + kTerrainNames[terrain]);
    }
    if (code < kMineralCode) return ManifestCount(std::to_string(code - kStoneCode + 1) + "_Камни"_cp.text);
    if (code < kMountainCode) return ManifestCount(std::to_string(code - kMineralCode + 1) + "_Алмазы"_cp.text);
    if (code < kElementCode) return ManifestCount("Гора_"_cp.text + std::string(kMountainTerrains[code - kMountainCode]));
    if (code < kRepeatCode) return ManifestCount("Элементы_"_cp.text + std::string(kTerrainNames[code - kElementCode]));
    return 0;
}

void SampleObjectFootprint(int code, int variant, int& rows, int& columns) {
    // The mountain pictures stand on 3 x 3 cells (sprite 0) and 2 x 2 (sprite 1); every other
    // sample object on one cell.
    rows = columns = 1;
    if (code >= kMountainCode && code < kElementCode) rows = columns = variant % 2 == 0 ? 3 : 2;
}

int SampleSlopeFamilyCount(int family) {
    static const char* const kPrefixes[9] = {
        "Передний склон"_cp, "Задний склон"_cp, "Боковой склон"_cp, "Задний склон"_cp,
        "Передний закрытый склон"_cp, "ПодъемСправаСверху"_cp, "ПодъемСправаСнизу"_cp,
        "ПодъемСлеваСверху"_cp, "ПодъемСлеваСнизу"_cp};
    return family < 0 || family > 8 ? 0 : ManifestCount(kPrefixes[family]);
}

int SampleGroundFamilyCount(int terrain, int group) {
    if (terrain < 0 || terrain > kWater || group < 0 || group > 3) return 0;
    return ManifestCount(std::string(kGroupPrefixes[group]) + kTerrainNames[terrain]);
}

namespace {

Builder SampleBuilder() {
    Builder b(64, 64, 64);
    b.Paint({40, 22, 11, 14, kWater});   // the lake
    b.Paint({40, 22, 3, 4, kSand});      // its island
    b.Paint({12, 44, 6, 7, kSand});      // the mountain's foot
    b.Shores();
    b.Ground();
    b.Place(10, 42, kMountainCode, 0);  // a 3 x 3 sand mountain
    b.Grove({12, 14, 7, 9, kGrass}, 55);
    b.Grove({40, 22, 3, 4, kSand}, 40);  // trees on the island
    b.Rocks({52, 52, 5, 6, kGrass}, kStoneCode, 30);
    b.Rocks({56, 8, 3, 3, kGrass}, kMineralCode, 35);
    b.Decorations(25);
    // Slopes on the grass east of the lake: a front slope (whose upper cells hide their
    // ground), a side slope drawn mirrored, and a rise.
    b.Slope(22, 44, 0, 0, false);
    b.Slope(26, 50, 2, 1, true);
    b.Slope(30, 40, 6, 2, false);
    return b;
}

}  // namespace

GENERATED_LANDSCAPE GenerateSampleLandscape() { return SampleBuilder().Take(); }

GENERATED_LANDSCAPE GenerateDuelLandscape() {
    Builder b = SampleBuilder();
    b.TreeLine(kDuelWallColumn, kDuelWallFirstRow, kDuelWallLastRow);
    // Each base has all three resources within a short walk: the west has the grove and gets
    // stones and minerals on its western edge; the east has the stone field and gets a grove
    // to its north and minerals to its west. None lies where a base is placed.
    b.Rocks({22, 4, 2, 3, kGrass}, kStoneCode, 45);
    b.Rocks({28, 4, 2, 3, kGrass}, kMineralCode, 45);
    b.Grove({36, 56, 3, 5, kGrass}, 55);
    b.Rocks({57, 40, 2, 3, kGrass}, kMineralCode, 45);
    // Rich fields by both stores, so that each store finds more than 12,000 within its survey:
    // the west's south-west of its store, the east's north of it.
    b.Rocks({19, 4, 2, 4, kGrass}, kStoneCode, 70);
    b.Rocks({8, 32, 4, 6, kGrass}, kMineralCode, 40);
    b.Rocks({25, 12, 2, 5, kGrass}, kMineralCode, 75);
    b.Rocks({34, 44, 2, 6, kGrass}, kMineralCode, 75);
    b.Rocks({37, 46, 1, 4, kGrass}, kStoneCode, 75);
    return b.Take();
}

GENERATED_LANDSCAPE GenerateLargeLandscape(const std::vector<LANDSCAPE_SPOT>& bases) {
    Builder b(256, 256, 256);
    for (int i = 0; i < 9; ++i) {
        const int r = 28 + 100 * (i / 3) + int(b.Hash(i, 0, 10) % 24);
        const int c = 28 + 100 * (i % 3) + int(b.Hash(i, 1, 10) % 24);
        b.Paint({r, c, 10 + int(b.Hash(i, 2, 10) % 10), 10 + int(b.Hash(i, 3, 10) % 10), kWater});
        if (i % 2 == 0) b.Paint({r, c, 3, 3, kSand});
    }
    for (int i = 0; i < 6; ++i)
        b.Paint({int(b.Hash(i, 4, 10) % 240) + 8, int(b.Hash(i, 5, 10) % 240) + 8, 8, 10,
                 i % 2 ? kGravel : kEarth});
    b.Shores();
    b.Ground();
    for (int i = 0; i < 24; ++i) {
        const int r = int(b.Hash(i, 6, 11) % 250), c = int(b.Hash(i, 7, 11) % 250);
        const Terrain t = b.TerrainAt(r, c);
        const int code = t == kGravel ? kMountainCode + 1 : t == kSand ? kMountainCode : -1;
        if (code >= 0) b.Place(r, c, code, i % 2);
    }
    b.LimitTrees(kLargeLandscapeTrees);
    // A grove north of each base and stones and minerals west of it, before the others.
    for (const LANDSCAPE_SPOT& base : bases) b.Grove({base.row - 12, base.column + 10, 4, 8, kGrass}, 45);
    for (int i = 0; i < 30; ++i)
        b.Grove({int(b.Hash(i, 8, 12) % 256), int(b.Hash(i, 9, 12) % 256), 6 + i % 5, 8 + i % 4, kGrass}, 50);
    for (int i = 0; i < 12; ++i)
        b.Rocks({int(b.Hash(i, 10, 13) % 256), int(b.Hash(i, 11, 13) % 256), 4, 4, kGrass},
                i % 3 ? kStoneCode : kMineralCode, 30);
    for (const LANDSCAPE_SPOT& base : bases) {
        b.Rocks({base.row + 4, base.column - 10, 4, 4, kGrass}, kStoneCode, 45);
        b.Rocks({base.row + 14, base.column - 9, 3, 4, kGrass}, kMineralCode, 45);
    }
    b.Decorations(15);
    return b.Take();
}

GENERATED_LANDSCAPE GenerateOpenLandscape() {
    Builder b(kBattleSide, kBattleSide, 128);
    b.Ground();
    return b.Take();
}

std::vector<uint8_t> LandscapeBodyBytes(const GENERATED_LANDSCAPE& landscape) {
    kl::ByteWriter out;
    for (const LANDSCAPE_RECORD& r : landscape.records) WriteLandscapeRecord(r, out);
    return out.bytes();
}
