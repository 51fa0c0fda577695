/*
 * Tests how the landscape section of a map is read and written: twelve-byte cell records are
 * stamped into a MapGrid and encoded from it again. Records name sprites by family and variant,
 * and the sprite numbers come from global tables that the LandscapeBody fixture saves, clears and
 * restores around a test. A variant its family does not hold is replaced by a random draw, so some
 * tests save RANDOM_STATE, stamp, rewind and repeat the draws to learn the expected sprites.
 * Caught error lines show what was counted as lost. The last test uses sprites loaded from
 * archives instead of the hand-made lookup.
 */
#include "map/landscape_body.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "tools/gen_data/gen_landscape.h"

namespace {

// The sprites the lookup knows: landscape objects only (ground and slope sprites are never
// looked up).
std::map<int32_t, LANDSCAPE_SPRITE>& Sprites() {
    // Lookup is a plain function without access to the fixture, so its table lives in a function
    // static. SetUp and TearDown empty it, which keeps one test's sprites out of the next.
    static std::map<int32_t, LANDSCAPE_SPRITE> sprites;
    return sprites;
}
// Gives false for an unknown number and leaves out as it was, so the caller may use out only after
// true.
bool Lookup(int32_t sprite, LANDSCAPE_SPRITE& out) {
    const auto it = Sprites().find(sprite);
    if (it == Sprites().end()) return false;
    out = it->second;
    return true;
}

// The sink set in SetUp is a lambda without captures and needs a place it can reach without the
// fixture. Tests clear the list again when earlier messages should not count.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

constexpr MAP_VIEW_SETUP kSetup{};

// Sprite numbers of the hand-made families.
constexpr int kTree = 100;       // grass trees, kind 2: 2 sprites, 1 x 1
constexpr int kStone = 110;      // stones of size 1: 2 sprites
constexpr int kStoneCopy = 200;  // three stage copies of kStone, linked 200 -> 201 -> 202 -> 110
constexpr int kMountain = 120;   // sand mountains: 120 on 2 x 3 cells, 121 on 1 x 1
constexpr int kElement = 130;    // grass decorations: 3 sprites
constexpr int kFelled = 140;     // felled trees, in no family
constexpr int kBuilding = 150;
constexpr int kFitting = 160;    // earth trees kind 0: 160 on 2 x 2, 161 on 1 x 1
constexpr int kTooLarge = 170;   // earth trees kind 1: both 2 x 2
// Leaves ten numbers per group and forty per terrain, so terrain 1, group 2 starts at 1000 + 10 *
// 6 = 1060. With families of 4, a variant counted too far lands in a gap and not in the next
// family.
int GroundFirst(int terrain, int group) { return 1000 + 10 * (4 * terrain + group); }
int SlopeFirst(int family) { return 3000 + 10 * family; }

// Gives a test empty family tables, a fixed random state and a list of error lines. All of these
// are globals, so the earlier values are kept in the fixture and put back in TearDown.
class LandscapeBody : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to run before ClearTables, or the empty tables would be saved and later restored in
        // place of the real ones.
        SaveTables();
        saved_state_ = RANDOM_STATE;
        saved_sum_ = RANDOM_DRAW_SUM;
        // A fixed start makes the draws the same in each run. The sum starts at 0, so a test can
        // compare it directly with the draws it expects.
        RANDOM_STATE = 77001u;
        RANDOM_DRAW_SUM = 0;
        saved_sink_ = kl::GetErrorLineSink();
        Lines().clear();
        kl::SetErrorLineSink([](const char* line) { Lines().emplace_back(line); });
        ClearTables();
        Sprites().clear();
        // The starting options of a test: the hand-made lookup, the game's way of reading, and a
        // map whose objects are not yet seen. Tests that need open_map or the editor's way change
        // the fields before stamping.
        options_.sprites = Lookup;
        options_.game = true;
        options_.open_map = false;
    }
    void TearDown() override {
        RestoreTables();
        RANDOM_STATE = saved_state_;
        RANDOM_DRAW_SUM = saved_sum_;
        kl::SetErrorLineSink(saved_sink_);
        Sprites().clear();
    }

    static void ClearTables() {
        for (auto& f : SlopeFamilies) f = {};
        for (auto& g : GroundTextureFamilies) g = {};
        RockFamilies = {};
        for (auto& t : TreeFamilies) t = {};
        for (auto& m : MountainFamilies) m = {};
        for (auto& e : ElementFamilies) e = {};
    }

    // The hand-made families, every ground group 4 sprites and every slope family 5.
    static void InstallFamilies() {
        for (int t = 0; t < kGroundTerrainCount; ++t)
            for (int g = 0; g < kGroundGroupCount; ++g) GroundTextureFamilies[t].groups[g] = {GroundFirst(t, g), 4};
        for (int f = 0; f < kSlopeFamilyCount; ++f) SlopeFamilies[f] = {SlopeFirst(f), 5};
        // A tree's object code is 10 * the first index + the second, so this family is code 22.
        // The two below are codes 0 and 1.
        TreeFamilies[2].kinds[2] = {kTree, 2};
        TreeFamilies[0].kinds[0] = {kFitting, 2};
        TreeFamilies[0].kinds[1] = {kTooLarge, 2};
        // The first stone, mountain and decoration entries answer to kStoneCode, kMountainCode and
        // kElementCode. The decorations sit at index 2 and are therefore kElementCode + 2.
        RockFamilies.stones[0] = {kStone, 2};
        MountainFamilies[0] = {kMountain, 2, nullptr};
        ElementFamilies[2] = {kElement, 3, nullptr};
        // The link defaults to -1, the end of a chain. Sprites with a link lead on to another
        // sprite number, which the writer follows when a sprite is in no family itself.
        auto add = [](int n, int kind, int rows, int columns, int link = -1) {
            Sprites()[n] = {kind, rows, columns, link};
        };
        add(kTree, 0x10, 1, 1);
        add(kTree + 1, 0x10, 1, 1);
        // Together with the three copies this link closes a ring: 110, 200, 201, 202 and back to
        // 110. Following links must therefore stop at the family's own sprite and cannot wait for
        // a -1.
        add(kStone, 0x20, 1, 1, kStoneCopy);
        add(kStone + 1, 0x20, 1, 1);
        add(kStoneCopy, 0x20, 1, 1, kStoneCopy + 1);
        add(kStoneCopy + 1, 0x20, 1, 1, kStoneCopy + 2);
        add(kStoneCopy + 2, 0x20, 1, 1, kStone);
        add(kMountain, 0x50, 2, 3);
        add(kMountain + 1, 0x50, 1, 1);
        for (int i = 0; i < 3; ++i) add(kElement + i, 0x60, 1, 1);
        // The chain of the felled tree goes from 140 to 141 and ends there. Neither number lies in
        // a family, so no stored code can be found for it.
        add(kFelled, 0x10, 1, 1, kFelled + 1);
        add(kFelled + 1, 0x10, 1, 1);
        add(kBuilding, 0x70, 1, 1);
        add(kFitting, 0x10, 2, 2);
        add(kFitting + 1, 0x10, 1, 1);
        add(kTooLarge, 0x10, 2, 2);
        add(kTooLarge + 1, 0x10, 2, 2);
    }

    // The sample families, laid out one after another with the sample counts and footprints.
    static void InstallSampleFamilies() {
        int next = 1;
        // Hands out consecutive number runs and moves next past each. Counts of 3, 0 and 2 give
        // first numbers 1, -1 and 4: an empty family takes no numbers and is marked by -1.
        auto family = [&](int count) {
            const SPRITE_FAMILY f{count > 0 ? next : -1, count};
            next += count;
            return f;
        };
        for (int t = 0; t < kGroundTerrainCount; ++t)
            for (int g = 0; g < kGroundGroupCount; ++g)
                GroundTextureFamilies[t].groups[g] = family(SampleGroundFamilyCount(t, g));
        // Walks the object codes in their stored order, trees, stones, minerals, mountains and
        // decorations. The comparisons below rely on the limits rising in that order, since each
        // one only tests the upper bound.
        for (int code = 0; code < kRepeatCode; ++code) {
            const SPRITE_FAMILY f = family(SampleObjectFamilyCount(code));
            const int kind = code < kStoneCode ? 0x10 : code < kMineralCode ? 0x20
                           : code < kMountainCode ? 0x30 : code < kElementCode ? 0x50 : 0x60;
            for (int v = 0; v < f.count; ++v) {
                int rows = 0, columns = 0;
                SampleObjectFootprint(code, v, rows, columns);
                Sprites()[f.first + v] = {kind, rows, columns, -1};
            }
            // Splits a tree code back into its indices, so code 22 fills TreeFamilies[2].kinds[2].
            // The other classes subtract the first code of their range.
            if (code < kStoneCode) TreeFamilies[code / 10].kinds[code % 10] = f;
            else if (code < kMineralCode) RockFamilies.stones[code - kStoneCode] = f;
            else if (code < kMountainCode) RockFamilies.minerals[code - kMineralCode] = f;
            else if (code < kElementCode) MountainFamilies[code - kMountainCode] = {f.first, f.count, nullptr};
            else ElementFamilies[code - kElementCode] = {f.first, f.count, nullptr};
        }
        // Slope family 3 shares the sprites of family 1, which the loop has already filled by
        // then, and takes no numbers of its own.
        for (int f = 0; f < kSlopeFamilyCount; ++f)
            SlopeFamilies[f] = f == 3 ? SlopeFamilies[1] : family(SampleSlopeFamilyCount(f));
    }

    // A grass cell record with ground variant 1 of group 0 and no object or slope.
    static LANDSCAPE_RECORD Grass() {
        // The terrain number 2 goes into the upper bits of cell_class. Variant 1 exists in the
        // hand-made ground families, so plain grass cells cause no draw that would disturb the
        // expected random sequence.
        LANDSCAPE_RECORD r;
        r.flags = kCellWalkable;
        r.cell_class = 2 << kTerrainShift;
        r.texture_variant = 1;
        return r;
    }

    // The records of a rows x cols body, all grass.
    static std::vector<LANDSCAPE_RECORD> Body(int rows, int cols) {
        return std::vector<LANDSCAPE_RECORD>(size_t(rows) * cols, Grass());
    }

    static std::vector<uint8_t> Bytes(const std::vector<LANDSCAPE_RECORD>& records) {
        kl::ByteWriter out;
        for (const LANDSCAPE_RECORD& r : records) WriteLandscapeRecord(r, out);
        return out.bytes();
    }

    LANDSCAPE_OPTIONS options_;

private:
    void SaveTables() {
        for (int i = 0; i < kSlopeFamilyCount; ++i) slopes_[i] = SlopeFamilies[i];
        for (int i = 0; i < kGroundTerrainCount; ++i) grounds_[i] = GroundTextureFamilies[i];
        rocks_ = RockFamilies;
        for (int i = 0; i < kTreeTerrainCount; ++i) trees_[i] = TreeFamilies[i];
        for (int i = 0; i < kMountainFamilyCount; ++i) mountains_[i] = MountainFamilies[i];
        for (int i = 0; i < kElementFamilyCount; ++i) elements_[i] = ElementFamilies[i];
    }
    void RestoreTables() {
        for (int i = 0; i < kSlopeFamilyCount; ++i) SlopeFamilies[i] = slopes_[i];
        for (int i = 0; i < kGroundTerrainCount; ++i) GroundTextureFamilies[i] = grounds_[i];
        RockFamilies = rocks_;
        for (int i = 0; i < kTreeTerrainCount; ++i) TreeFamilies[i] = trees_[i];
        for (int i = 0; i < kMountainFamilyCount; ++i) MountainFamilies[i] = mountains_[i];
        for (int i = 0; i < kElementFamilyCount; ++i) ElementFamilies[i] = elements_[i];
    }
    SPRITE_FAMILY slopes_[kSlopeFamilyCount];
    GROUND_TEXTURE_FAMILY grounds_[kGroundTerrainCount];
    ROCK_FAMILIES rocks_;
    TREE_FAMILY trees_[kTreeTerrainCount];
    LANDSCAPE_FAMILY mountains_[kMountainFamilyCount];
    LANDSCAPE_FAMILY elements_[kElementFamilyCount];
    uint32_t saved_state_ = 0;
    uint32_t saved_sum_ = 0;
    kl::ErrorLineSink saved_sink_ = nullptr;
};

TEST_F(LandscapeBody, RecordIsTwelveBytesInFieldOrder) {
    LANDSCAPE_RECORD r{0x18, 0x43, 58, 1, 2, 3, 4, 2, 0x1234, 0x81, 7};
    kl::ByteWriter out;
    WriteLandscapeRecord(r, out);
    // Single bytes follow the field order, and the one 16-bit value, 0x1234, is stored low byte
    // first as 34 12 at offset 8. That makes 8 + 2 + 2 = 12 bytes.
    const std::vector<uint8_t> expected = {0x18, 0x43, 58, 1, 2, 3, 4, 2, 0x34, 0x12, 0x81, 7};
    EXPECT_EQ(out.bytes(), expected);
    static_assert(kLandscapeRecordBytes == 12);
    kl::ByteReader in(out.bytes().data(), out.size());
    LANDSCAPE_RECORD back;
    ReadLandscapeRecord(back, in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(back, r);
}

// The generated maps use only variants the sample families hold: read and written again they
// give the same bytes without a single random draw.
TEST_F(LandscapeBody, GeneratedLandscapesRoundTripWithoutDraws) {
    InstallSampleFamilies();
    options_.open_map = true;  // otherwise every object comes back marked not yet seen
    for (const GENERATED_LANDSCAPE& land : {GenerateSampleLandscape(), GenerateLargeLandscape()}) {
        SCOPED_TRACE(land.rows);
        const std::vector<uint8_t> body = LandscapeBodyBytes(land);
        ASSERT_EQ(body.size(), size_t(land.rows) * land.cols * kLandscapeRecordBytes);
        MapGrid map(land.rows, land.cols, kSetup);
        kl::ByteReader in(body.data(), body.size());
        // Both the state and the sum are checked after reading. The sum alone would miss draws
        // that happened to give 0.
        const uint32_t state = RANDOM_STATE;
        ASSERT_TRUE(ReadLandscape(map, in, options_));
        EXPECT_EQ(RANDOM_STATE, state);
        EXPECT_EQ(RANDOM_DRAW_SUM, 0u);
        kl::ByteWriter out;
        WriteLandscape(map, out, Lookup);
        EXPECT_EQ(out.bytes(), body);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Lines().empty()) << Lines().front();
    }
}

TEST_F(LandscapeBody, GeneratedSampleHoldsEveryKindOfLand) {
    const GENERATED_LANDSCAPE land = GenerateSampleLandscape();
    ASSERT_EQ(land.rows, 64);
    ASSERT_EQ(land.cols, 64);
    std::map<int, int> terrains, objects;
    std::vector<std::pair<int, int>> slopes;  // family, variant
    for (const LANDSCAPE_RECORD& r : land.records) {
        ++terrains[r.cell_class >> kTerrainShift];
        // Folds each object code to the first code of its class, with trees under 0, so that the
        // checks below can ask for a class rather than for a single family.
        if (r.object_code != kNoFamily) ++objects[r.object_code < kStoneCode ? 0 : r.object_code < kMineralCode ? kStoneCode
                                                : r.object_code < kMountainCode ? kMineralCode
                                                : r.object_code < kElementCode ? kMountainCode : kElementCode];
        if (r.slope_family != kNoFamily) slopes.emplace_back(r.slope_family, r.slope_variant);
    }
    // A front slope, a mirrored side slope and a rise.
    const std::vector<std::pair<int, int>> expected_slopes = {{0, 0}, {2, 0x81}, {6, 2}};
    EXPECT_EQ(slopes, expected_slopes);
    for (int t : {1, 2, 5}) EXPECT_GT(terrains[t], 0) << t;
    for (int code : {0, kStoneCode, kMineralCode, kElementCode}) EXPECT_GT(objects[code], 0) << code;
    // Counts records, not covered cells: an object over several cells has its code in one record
    // only.
    EXPECT_EQ(objects[kMountainCode], 1);
    // Generating twice must give the same bytes, since other tests compare what they write with a
    // generated body.
    EXPECT_EQ(LandscapeBodyBytes(land), LandscapeBodyBytes(GenerateSampleLandscape()));
}

TEST_F(LandscapeBody, TreeWithVanishedVariantIsDrawnAndCounted) {
    InstallFamilies();
    std::vector<LANDSCAPE_RECORD> body = Body(2, 2);
    // Record 3 of a 2 x 2 body is cell 1, 1. Variant 3 does not exist in a family of 2, which
    // forces the draw.
    body[3].object_code = 22;  // grass trees kind 2, 2 sprites
    body[3].object_variant = 3;
    body[3].footprint_rows = body[3].footprint_columns = 1;
    body[3].flags = 0;
    const uint32_t state = RANDOM_STATE;
    MapGrid map(2, 2, kSetup);
    StampLandscape(map, body, options_);
    // Rewinds the generator to repeat the draw made while stamping. RandomInt takes the highest
    // value first and includes it, so RandomInt(1, 0) picks one of two sprites.
    RANDOM_STATE = state;
    const int drawn = RandomInt(1, 0);
    EXPECT_EQ(map.Cell(1, 1).object_sprite, kTree + drawn);
    // Checked after the replay, so the replay's own RandomInt call must not count here: the sum
    // holds only what the stamping drew.
    EXPECT_EQ(RANDOM_DRAW_SUM, uint32_t(drawn));
    EXPECT_EQ(map.Cell(1, 1).flags & kCellWalkable, 0);
    EXPECT_NE(map.Cell(1, 1).flags & kCellUnseen, 0);
    EXPECT_EQ(map.Cell(1, 1).seen_sprite, kNoSprite);
}

// Draws go in cell order and, inside a cell, object before texture before slope.
TEST_F(LandscapeBody, DrawsFollowCellOrderObjectTextureSlope) {
    InstallFamilies();
    std::vector<LANDSCAPE_RECORD> body = Body(2, 2);
    for (LANDSCAPE_RECORD& r : body) {
        r.object_code = 22;
        r.object_variant = 200;
        // Object, texture and slope all hold variants beyond their families of 2, 4 and 5 sprites,
        // so each needs a draw. Both tree sprites are 1 x 1 and fit at once, which keeps it at one
        // draw per object.
        r.footprint_rows = r.footprint_columns = 1;
        r.texture_variant = 9;
        r.slope_family = 2;
        // Only the lower bits, 50, are out of range. The mirror bit 0x80 survives the draw and
        // becomes 0x8000 in the slope word.
        r.slope_variant = 0x80 | 50;
    }
    const uint32_t state = RANDOM_STATE;
    MapGrid map(2, 2, kSetup);
    StampLandscape(map, body, options_);
    RANDOM_STATE = state;
    uint32_t sum = 0;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // Declarators in one declaration are evaluated from left to right, so this line
            // repeats the order object, texture, slope. Splitting it up in another order would
            // change the expected values.
            const int object = RandomInt(1, 0), texture = RandomInt(3, 0), slope = RandomInt(4, 0);
            sum += object + texture + slope;
            EXPECT_EQ(map.Cell(r, c).object_sprite, kTree + object);
            EXPECT_EQ(map.Cell(r, c).ground, GroundFirst(2, 0) + texture);
            EXPECT_EQ(map.Cell(r, c).slope, (SlopeFirst(2) + slope) | 0x8000);
        }
    EXPECT_EQ(RANDOM_DRAW_SUM, sum);
}

TEST_F(LandscapeBody, RedrawnVariantMustFitTheStoredFootprintAndIsBounded) {
    InstallFamilies();
    std::vector<LANDSCAPE_RECORD> body = Body(2, 2);
    body[0].object_code = 0;  // earth trees kind 0: only sprite 161 fits 1 x 1
    body[0].object_variant = 9;
    body[0].footprint_rows = body[0].footprint_columns = 1;
    body[3].object_code = 1;  // earth trees kind 1: nothing fits 1 x 1
    body[3].object_variant = 9;
    body[3].footprint_rows = body[3].footprint_columns = 1;
    MapGrid map(2, 2, kSetup);
    const uint32_t state = RANDOM_STATE;
    StampLandscape(map, body, options_);
    const uint32_t after = RANDOM_STATE;
    EXPECT_EQ(map.Cell(0, 0).object_sprite, kFitting + 1);
    // A cell whose draws run out gets no object and keeps the walkable flag of its record.
    EXPECT_EQ(map.Cell(1, 1).object_sprite, kNoSprite);
    EXPECT_NE(map.Cell(1, 1).flags & kCellWalkable, 0);
    // Replay: draws for cell 0 until 1 comes up, then exactly the bound for cell 3.
    RANDOM_STATE = state;
    // Sprite 160 is 2 x 2 and does not fit, so each 0 is drawn again until 1 picks sprite 161.
    // Cells 1 and 2 are plain grass and draw nothing, so the bounded draws of cell 3 follow
    // directly.
    while (RandomInt(1, 0) != 1) {
    }
    for (int i = 0; i < kMaxVariantDraws; ++i) RandomInt(1, 0);
    EXPECT_EQ(RANDOM_STATE, after);
    ASSERT_FALSE(Lines().empty());
    // Only the object that found no fitting sprite is counted as lost; the one that needed several
    // draws is not.
    EXPECT_NE(Lines().back().find("1 landscape objects"), std::string::npos) << Lines().back();
}

TEST_F(LandscapeBody, MultiCellMountainIsStoredOnceAndReadOnEveryCell) {
    InstallFamilies();
    MapGrid map(4, 4, kSetup);
    std::vector<LANDSCAPE_RECORD> body = Body(4, 4);
    // Stamps plain grass first, so that the cells have valid ground and the encoder can give back
    // their terrain and texture.
    StampLandscape(map, body, options_);
    // A 2 x 3 mountain with origin (1, 0) and a decoration at (0, 3).
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            map.Cell(r, c).object_sprite = kMountain;
            map.Cell(r, c).flags = 0;
        }
    map.Cell(0, 3).object_sprite = kElement + 1;
    const std::vector<LANDSCAPE_RECORD> written = EncodeLandscape(map, Lookup);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const LANDSCAPE_RECORD& rec = written[r * 4 + c];
            // The record sits on the last cell of the footprint, not at the origin: 1 + 2 - 1 = 2
            // for the row and 0 + 3 - 1 = 2 for the column. The other five covered cells are
            // written as if they held no object.
            if (r == 2 && c == 2) {
                EXPECT_EQ(rec.object_code, kMountainCode);
                EXPECT_EQ(rec.object_variant, 0);
                EXPECT_EQ(rec.footprint_rows, 2);
                EXPECT_EQ(rec.footprint_columns, 3);
            } else if (r == 0 && c == 3) {
                EXPECT_EQ(rec.object_code, kElementCode + 2);
                EXPECT_EQ(rec.object_variant, 1);
            } else {
                EXPECT_EQ(rec.object_code, kNoFamily) << r << "," << c;
                EXPECT_EQ(rec.object_variant, kNoFamily);
                EXPECT_EQ(rec.footprint_rows, 0);
            }
        }
    MapGrid back(4, 4, kSetup);
    options_.open_map = true;  // no "not yet seen" marks, so that the records come back alike
    StampLandscape(back, written, options_);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Reading counts back from the cell holding the record to rows 1 to 2 and columns 0 to
            // 2. The mountain takes the walkable flag from each of its cells, while the decoration
            // at 0, 3 leaves it.
            const bool mountain = r >= 1 && r <= 2 && c <= 2;
            EXPECT_EQ(back.Cell(r, c).object_sprite, mountain ? kMountain : r == 0 && c == 3 ? kElement + 1 : kNoSprite);
            EXPECT_EQ((back.Cell(r, c).flags & kCellWalkable) != 0, !mountain) << r << "," << c;
        }
    EXPECT_EQ(EncodeLandscape(back, Lookup), written);
}

TEST_F(LandscapeBody, OccupiedCellIsWrittenWalkableWithoutAmount) {
    InstallFamilies();
    MapGrid map(2, 2, kSetup);
    StampLandscape(map, Body(2, 2), options_);
    MAP_CELL& cell = map.Cell(0, 1);
    // The cell is occupied and not walkable. The writer drops the occupation and both queue marks,
    // writes it as walkable and keeps the reserved flag.
    cell.flags = kCellOccupied | kCellReserved | kCellObjectQueued | kCellGroundQueued;
    cell.amount = 4711;  // the object number
    // An amount on a cell that is not occupied belongs to the land and is written as it stands.
    map.Cell(1, 0).amount = 55;
    const std::vector<LANDSCAPE_RECORD> written = EncodeLandscape(map, Lookup);
    EXPECT_EQ(written[1].flags, kCellWalkable | kCellReserved);
    EXPECT_EQ(written[1].amount, 0);
    EXPECT_EQ(written[2].amount, 55);
}

TEST_F(LandscapeBody, SlopeWordsRoundTrip) {
    InstallFamilies();
    struct Case {
        uint8_t family, variant;  // as stored
        // The word joins the sprite number with two flags: 0x8000 for the stored mirror bit and
        // 0x4000 for families from 5 up. Family 7 with 0x80 | 4 gives 3074 | 0xC000. Families 9
        // and 254 are read as family 8 and so come back as 8.
        uint16_t word;            // as read
        uint8_t family_back;      // as written again
    } cases[] = {
        {0, 2, uint16_t(SlopeFirst(0) + 2), 0},
        {4, 0x80 | 1, uint16_t((SlopeFirst(4) + 1) | 0x8000), 4},
        {5, 3, uint16_t((SlopeFirst(5) + 3) | 0x4000), 5},
        {7, 0x80 | 4, uint16_t((SlopeFirst(7) + 4) | 0xC000), 7},
        {8, 0, uint16_t((SlopeFirst(8)) | 0x4000), 8},
        {9, 1, uint16_t((SlopeFirst(8) + 1) | 0x4000), 8},
        {254, 0x80, uint16_t(SlopeFirst(8) | 0xC000), 8},
        {255, 0, kNoSlope, 255},
    };
    std::vector<LANDSCAPE_RECORD> body = Body(2, 4);
    for (int i = 0; i < 8; ++i) {
        body[i].slope_family = cases[i].family;
        body[i].slope_variant = cases[i].variant;
    }
    MapGrid map(2, 4, kSetup);
    StampLandscape(map, body, options_);
    const std::vector<LANDSCAPE_RECORD> written = EncodeLandscape(map, Lookup);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(map.Cell(i / 4, i % 4).slope, cases[i].word);
        EXPECT_EQ(written[i].slope_family, cases[i].family_back);
        // A cell without a slope has no variant worth comparing, so only its family is checked.
        if (cases[i].family != 255) {
            EXPECT_EQ(written[i].slope_variant, cases[i].variant);
        }
    }
    EXPECT_EQ(RANDOM_DRAW_SUM, 0u);
    // The game keeps the sloped cells with their world-file words.
    ASSERT_EQ(map.SlopeCells().size(), 7u);
    // Index 6 is the record with family 254 at cell 1, 2. The record with 255 has no slope and is
    // missing from the list, which leaves seven entries in cell order.
    EXPECT_EQ(map.SlopeCells()[6], (SLOPE_CELL{1, 2, cases[6].word}));
}

TEST_F(LandscapeBody, OpenMapShowsObjectsAtOnce) {
    InstallFamilies();
    std::vector<LANDSCAPE_RECORD> body = Body(2, 2);
    body[2].object_code = kStoneCode;
    body[2].object_variant = 1;
    body[2].footprint_rows = body[2].footprint_columns = 1;
    for (bool open : {false, true}) {
        options_.open_map = open;
        MapGrid map(2, 2, kSetup);
        StampLandscape(map, body, options_);
        EXPECT_EQ(map.Cell(1, 0).object_sprite, kStone + 1);
        EXPECT_EQ(map.Cell(1, 0).seen_sprite, open ? kStone + 1 : kNoSprite);
        EXPECT_EQ((map.Cell(1, 0).flags & kCellUnseen) != 0, !open);
    }
}

// Codes and families that leave nothing to draw from give no object, texture or slope, and
// never a draw.
TEST_F(LandscapeBody, NoFamilyMeansNothingAndNoDraw) {
    InstallFamilies();
    // Two forms of an empty family are tried: here the first number is -1, while slope family 6
    // below keeps a valid first number and has a count of 0. Neither may lead to a draw.
    GroundTextureFamilies[3].groups[0] = {-1, 0};
    SlopeFamilies[6] = {SlopeFirst(6), 0};
    std::vector<LANDSCAPE_RECORD> body = Body(2, 4);
    body[0].object_code = 70;  // repeats the last family before any object
    body[0].object_variant = 0;
    body[0].footprint_rows = body[0].footprint_columns = 1;
    body[1].object_code = 30;  // gravel trees: no sprites bound
    body[1].footprint_rows = body[1].footprint_columns = 1;
    body[2].cell_class = 3 << kTerrainShift;  // gravel ground, family of 0
    body[3].slope_family = 6;
    body[4].cell_class = 7 << kTerrainShift;  // no such terrain
    MapGrid map(2, 4, kSetup);
    const uint32_t state = RANDOM_STATE;
    StampLandscape(map, body, options_);
    EXPECT_EQ(RANDOM_STATE, state);
    EXPECT_EQ(RANDOM_DRAW_SUM, 0u);
    EXPECT_EQ(map.Cell(0, 0).object_sprite, kNoSprite);
    EXPECT_EQ(map.Cell(0, 1).object_sprite, kNoSprite);
    EXPECT_EQ(map.Cell(0, 2).ground & kGroundSpriteMask, kNoGroundTexture);
    EXPECT_EQ(map.Cell(0, 3).slope, kNoSlope);
    EXPECT_EQ(map.Cell(1, 0).ground & kGroundSpriteMask, kNoGroundTexture);
    // Two objects and two textures are lost here, but losses of one sort share a line, so the
    // count stays at three.
    EXPECT_EQ(Lines().size(), 3u);  // objects, textures, slopes: one line each
}

TEST_F(LandscapeBody, RepeatCodeTakesTheFamilyReadLast) {
    InstallFamilies();
    std::vector<LANDSCAPE_RECORD> body = Body(2, 2);
    body[0].object_code = kElementCode + 2;  // decorations
    body[0].object_variant = 2;
    body[0].footprint_rows = body[0].footprint_columns = 1;
    body[1] = body[0];
    // 100 lies beyond the object families, so it takes the decorations from the record before it
    // and only its own variant 1 is used. The copied record still carries the walkable flag, which
    // stamping then clears.
    body[1].object_code = 100;
    body[1].object_variant = 1;
    MapGrid map(2, 2, kSetup);
    StampLandscape(map, body, options_);
    EXPECT_EQ(map.Cell(0, 0).object_sprite, kElement + 2);
    EXPECT_NE(map.Cell(0, 0).flags & kCellWalkable, 0);
    EXPECT_EQ(map.Cell(0, 1).object_sprite, kElement + 1);
    EXPECT_EQ(map.Cell(0, 1).flags & kCellWalkable, 0);  // a repeat is never a decoration
}

TEST_F(LandscapeBody, GameClearsViewAndQueueFlagsEditorKeepsItsOwn) {
    InstallFamilies();
    std::vector<LANDSCAPE_RECORD> body = Body(2, 2);
    body[0].flags = 0xFF & ~kCellOccupied;
    body[0].slope_family = 1;
    for (bool game : {true, false}) {
        options_.game = game;
        MapGrid map(2, 2, kSetup);
        StampLandscape(map, body, options_);
        // The game also drops the unseen and reserved flags from the record, while the editor
        // keeps them. Both drop the two queue bits 0xC0, which belong to a running view and must
        // not come from a file.
        const uint8_t expected = game ? 0xFF & ~(kCellOccupied | kCellUnseen | kCellReserved | 0xC0)
                                      : 0xFF & ~(kCellOccupied | 0xC0);
        EXPECT_EQ(map.Cell(0, 0).flags, expected) << game;
        // Only the game's reading collects the sloped cells in a list.
        EXPECT_EQ(map.SlopeCells().size(), game ? 1u : 0u);
        EXPECT_EQ(EncodeLandscape(map, Lookup)[0].flags & 0xC0, 0);
    }
}

// Under a building placed from a world file the class bits hold the owner: the writer takes
// the terrain from the ground sprite.
TEST_F(LandscapeBody, WriterTakesTerrainFromTheGroundSprite) {
    InstallFamilies();
    MapGrid map(2, 2, kSetup);
    StampLandscape(map, Body(2, 2), options_);
    map.Cell(0, 0).cell_class = (6 << kTerrainShift) | 0x05;  // owner 6, placement class 5
    // The sprite number is 1000 + 10 * 6 + 3 = 1063, which belongs to terrain 1, group 2, variant
    // 3. The covered bit has to be masked off before the families are searched.
    map.Cell(0, 0).ground = static_cast<uint16_t>(GroundFirst(1, 2) + 3) | kGroundCovered;
    map.Cell(0, 0).object_sprite = kBuilding;
    const LANDSCAPE_RECORD rec = EncodeLandscape(map, Lookup)[0];
    // The owner 6 in the upper bits gives way to terrain 1, and the lower bits 0x05 are kept.
    EXPECT_EQ(rec.cell_class, (1 << kTerrainShift) | 0x05);
    EXPECT_EQ(rec.texture_group, 2);
    EXPECT_EQ(rec.texture_variant, 3);
    EXPECT_EQ(rec.object_code, kNoFamily);  // buildings belong to the object section
    // Leaving out a building is expected and is not reported, unlike the felled tree in the next
    // test.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(LandscapeBody, StageCopiesAreWrittenAsTheFullEntryFelledTreesAsNothing) {
    InstallFamilies();
    MapGrid map(2, 2, kSetup);
    StampLandscape(map, Body(2, 2), options_);
    // The chain runs from 201 over 202 to 110, the first stone, so the record holds that stone
    // with variant 0. The amount comes from the cell itself and keeps the stage's 20.
    map.Cell(0, 0).object_sprite = kStoneCopy + 1;
    map.Cell(0, 0).amount = 20;
    map.Cell(0, 1).object_sprite = kFelled;
    const std::vector<LANDSCAPE_RECORD> written = EncodeLandscape(map, Lookup);
    EXPECT_EQ(written[0].object_code, kStoneCode);
    EXPECT_EQ(written[0].object_variant, 0);
    EXPECT_EQ(written[0].amount, 20);
    EXPECT_EQ(written[1].object_code, kNoFamily);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("1 landscape objects"), std::string::npos) << Lines()[0];
}

TEST_F(LandscapeBody, ShortOrEmptyBodiesAreRefusedAndLeaveTheMap) {
    InstallFamilies();
    const std::vector<uint8_t> bytes = Bytes(Body(4, 4));
    // A 4 x 4 body takes 16 * 12 = 192 bytes. The sizes tried are none, part of a record, one
    // whole record and one byte too few.
    for (size_t size : {size_t(0), size_t(1), size_t(12), bytes.size() - 1}) {
        SCOPED_TRACE(size);
        Lines().clear();
        MapGrid map(4, 4, kSetup);
        kl::ByteReader in(bytes.data(), size);
        EXPECT_FALSE(ReadLandscape(map, in, options_));
        // A refusal must come before any cell is written, so the first cell still equals a fresh
        // one even where a complete first record was there.
        EXPECT_EQ(map.Cell(0, 0), MAP_CELL{});
        EXPECT_EQ(Lines().size(), 1u);
    }
    // Three rows of four cells would need only 144 of the 192 bytes, so this refusal comes from
    // the map's odd size and not from a short body.
    MapGrid empty(3, 4, kSetup);
    kl::ByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(ReadLandscape(empty, in, options_));
    MapGrid map(4, 4, kSetup);
    kl::ByteReader whole(bytes.data(), bytes.size());
    EXPECT_TRUE(ReadLandscape(map, whole, options_));
    EXPECT_TRUE(whole.AtEnd());
}

// Stored footprints reaching off the map, and sprites larger than their stored footprint, are
// stamped only inside the map.
TEST_F(LandscapeBody, StampsStayInsideTheMap) {
    InstallFamilies();
    std::vector<LANDSCAPE_RECORD> body = Body(2, 2);
    body[0].object_code = kMountainCode;
    body[0].object_variant = 0;  // 2 x 3 sprite
    // Counting back 255 x 255 cells from cell 0, 0 puts the origin at -254, -254. Almost all of
    // that footprint lies off the map, and the part outside must be skipped.
    body[0].footprint_rows = 255;
    body[0].footprint_columns = 255;
    body[3].object_code = kMountainCode;
    body[3].object_variant = 0;
    // The stored variant exists and is taken although its 2 x 3 sprite does not match the stored 1
    // x 1. The fit to the footprint matters only for drawn variants.
    body[3].footprint_rows = 1;
    body[3].footprint_columns = 1;
    MapGrid map(2, 2, kSetup);
    StampLandscape(map, body, options_);
    EXPECT_EQ(map.Cell(1, 1).object_sprite, kMountain);
    // Looks through the frame of cells that MapGrid keeps around the map. A stamp over the edge
    // would land there without failing, so each frame cell must still equal a fresh one.
    for (int r = -kMapFrame; r < 2 + kMapFrame; ++r)
        for (int c = -kMapFrame; c < 2 + kMapFrame; ++c)
            if (!map.InMap(r, c)) {
                EXPECT_EQ(map.Cell(r, c), MAP_CELL{}) << r << "," << c;
            }
}

TEST_F(LandscapeBody, OriginOfSideBySideObjectsIsCutIntoFootprints) {
    InstallFamilies();
    // Makes the mountain 2 x 2, so that the 4 x 4 block of one sprite number below stands for four
    // objects side by side.
    Sprites()[kMountain] = {0x50, 2, 2, -1};
    MapGrid map(4, 6, kSetup);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) map.Cell(r, c).object_sprite = kMountain;
    struct Case {
        // Going back to the first cell with the same sprite would give 0, 0 for the whole block.
        // The footprint cuts it instead, so 3, 3 leads to 2, 2. Cell 3, 5 holds no object and
        // stays where it is.
        int row, column, origin_row, origin_column;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 3, 2, 2}, {2, 1, 2, 0}, {1, 3, 0, 2}, {3, 5, 3, 5}};
    for (const Case& k : cases) {
        int r = k.row, c = k.column;
        FindObjectOrigin(map, r, c, false, Lookup);
        EXPECT_EQ(r, k.origin_row) << k.row << "," << k.column;
        EXPECT_EQ(c, k.origin_column) << k.row << "," << k.column;
    }
}

}  // namespace

namespace {

// The generated landscapes over the generated sprite archives, bound as the game binds them:
// every stored variant exists and every stored footprint is its sprite's.
class GeneratedLandscapes : public LandscapeBody {
protected:
    // The base goes first, so the family tables are saved before the test binds real sprites into
    // them. The shade tables are held as pointers, and only these are kept, since loading archives
    // may set others.
    void SetUp() override {
        LandscapeBody::SetUp();
        const RASTER_STATE& s = GetRasterState();
        for (int r = 0; r < kGradationRows; ++r)
            for (int c = 0; c < kGradationColumns; ++c) saved_gradations_[r][c] = s.gradations[r][c];
        saved_a_ = s.transparent_a;
        saved_b_ = s.transparent_b;
    }
    void TearDown() override {
        // Undoes the set-up in reverse: the manager goes first, then the earlier shade tables
        // return, and the base restores the family tables last.
        manager_.reset();
        CSetGradations(&saved_gradations_[0][0]);
        CSetTransparents(saved_a_, saved_b_);
        LandscapeBody::TearDown();
    }
    std::unique_ptr<SpriteManager> manager_;

private:
    SHADE_TABLE saved_gradations_[kGradationRows][kGradationColumns] = {};
    SHADE_TABLE saved_a_ = nullptr;
    SHADE_TABLE saved_b_ = nullptr;
};

TEST_F(GeneratedLandscapes, ReadOverTheSampleSpritesWithoutDraws) {
    const std::filesystem::path folder = std::filesystem::path(KL_PROGRAM_DIR) / "Object";
    ASSERT_TRUE(std::filesystem::exists(folder / "landscape.gia")) << folder;
    manager_ = std::make_unique<SpriteManager>();
    manager_->SetArchiveFolder(folder.string());
    // The order matters from here on: tables are allocated, archives are loaded into them, and
    // only then can sprites be bound to families. The lines are cleared afterwards so that only
    // messages from reading and writing count.
    ASSERT_GT(manager_->AllocateSpriteTables(), 0);
    manager_->LoadSpriteArchives();
    BindGameSprites();
    Lines().clear();
    LANDSCAPE_OPTIONS options;  // the game's reading over the manager's sprites
    options.open_map = true;
    for (const GENERATED_LANDSCAPE& land : {GenerateSampleLandscape(), GenerateLargeLandscape()}) {
        SCOPED_TRACE(land.rows);
        const std::vector<uint8_t> body = LandscapeBodyBytes(land);
        MapGrid map(land.rows, land.cols, kSetup);
        kl::ByteReader in(body.data(), body.size());
        const uint32_t state = RANDOM_STATE;
        ASSERT_TRUE(ReadLandscape(map, in, options));
        EXPECT_EQ(RANDOM_STATE, state);
        for (int r = 0; r < land.rows; ++r)
            for (int c = 0; c < land.cols; ++c) {
                // The cell that carries the record is the last one of the footprint and so always
                // holds the object's sprite. It can be compared directly without searching for the
                // origin.
                const LANDSCAPE_RECORD& rec = land.records[size_t(r) * land.cols + c];
                if (rec.object_code == kNoFamily) continue;
                const Sprite* s = manager_->GetSprite(map.Cell(r, c).object_sprite);
                ASSERT_NE(s, nullptr) << r << "," << c;
                EXPECT_EQ(s->footprint_rows, rec.footprint_rows) << r << "," << c;
                EXPECT_EQ(s->footprint_columns, rec.footprint_columns) << r << "," << c;
            }
        kl::ByteWriter out;
        // No lookup is passed, here or in the options above, so reading and writing both take
        // footprints and links from the loaded sprites.
        WriteLandscape(map, out);
        EXPECT_EQ(out.bytes(), body);
    }
    EXPECT_TRUE(Lines().empty()) << Lines().front();
}

}  // namespace
