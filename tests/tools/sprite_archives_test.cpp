// The generated sprite archives against the manifest: every name there once and in its
// archive, families contiguous and found by their prefixes across all archives, the fog palette
// fit for the shade ranking, and archives that register and load without a complaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/raster/pixel_codes.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/harness/test_folder.h"
#include "tools/gen_data/generator.h"
#include "tools/gen_data/sprite_manifest.h"

// Checks sprite archives at two levels. The fixture registers the archives already in the program
// folder with a fresh SpriteManager for each test, and the tests built on it compare that
// manager's tables, palettes and decoded pixel spans with the manifest and with fixed tables. A
// plain test instead runs the generator twice into temporary folders and compares the files. Error
// lines go to a list shared by the whole file, which the fixture empties before each of its tests.
// Names stay in CP1251 for lookups and comparisons and become UTF-8 only in messages.
bool GenerateSprites(const GEN_CONTEXT& ctx);

namespace {

// Lives at file scope because the sink is a plain function with no object to write to. SetUp
// empties it, so the lines seen by a fixture test come from that test alone.
std::vector<std::string> error_lines;
void CollectErrorLine(const char* line) { error_lines.emplace_back(line); }

std::string NameOf(Sprite& sprite) { return std::string(sprite.name.view()); }

// The sample archives of the program folder, registered the way start-up registers them.
class SpriteArchives : public ::testing::Test {
protected:
    // The collecting sink goes in before the manager exists, so complaints made during
    // registration are caught too. The old sink is saved before the first assertion, because
    // TearDown runs even when an assertion here fails and must have the right sink to put back.
    void SetUp() override {
        error_lines.clear();
        previous_sink_ = kl::GetErrorLineSink();
        kl::SetErrorLineSink(CollectErrorLine);
        const std::filesystem::path folder = std::filesystem::path(KL_PROGRAM_DIR) / "Object";
        ASSERT_TRUE(std::filesystem::exists(folder / "landscape.gia"))
            << "no archives in " << folder << " (the sample_data test writes them)";
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(folder.string());
        ASSERT_GT(manager_->AllocateSpriteTables(), 0);
        manager_->LoadSpriteArchives();
    }
    // The manager goes first, while the collector is still installed; only then does the earlier
    // sink return.
    void TearDown() override {
        manager_.reset();
        kl::SetErrorLineSink(previous_sink_);
    }

    // Entries whose name is exactly `name`.
    std::vector<int> EntriesNamed(const std::string& name) {
        // Scans the whole table instead of using the manager's own lookup, so duplicates show up
        // as extra entries and the lookup can be checked against the result.
        std::vector<int> found;
        for (int i = 0; i < manager_->GetSpriteCount(); ++i)
            if (NameOf(*manager_->GetSprite(i)) == name) found.push_back(i);
        return found;
    }

    std::string ArchiveOf(int sprite) {
        // A sprite holds only the number of its archive, which indexes the manager's
        // archive_names.
        const int archive = manager_->GetSprite(sprite)->archive;
        return std::string(manager_->archive_names[archive].view());
    }

    std::unique_ptr<SpriteManager> manager_;
    kl::ErrorLineSink previous_sink_ = nullptr;
};

TEST_F(SpriteArchives, RegisterAndLoadWithoutAComplaint) {
    EXPECT_EQ(manager_->GetArchiveCount(), static_cast<int>(SpriteManifestArchives().size()));
    for (int i = 0; i < manager_->GetSpriteCount(); ++i) {
        Sprite& sprite = *manager_->GetSprite(i);
        ASSERT_TRUE(sprite.LoadPixels()) << NameOf(sprite);
        kl::PixelCodeReader reader(sprite.pixel_data.data(), sprite.pixel_data.size());
        kl::PIXEL_SPAN span;
        while (reader.Next(span)) {
            ASSERT_GE(span.palette, 0) << NameOf(sprite);
            // Palette numbers in a span are relative to the sprite: with palette_base 40, span
            // palette 2 means palette 42 of the manager. Each pixel byte must then be a valid
            // index into that palette.
            const int palette = sprite.geometry.palette_base + span.palette;
            for (int k = 0; k < span.count; ++k)
                ASSERT_LT(span.bytes[k], manager_->GetPaletteSize(palette)) << NameOf(sprite);
            ASSERT_GE(span.column, 0);
            // The end of a span is exclusive, so it may equal the width: in a sprite 32 wide,
            // column 30 with 2 pixels gives 32 and passes. The row is an index and must stay below
            // the height.
            ASSERT_LE(span.column + span.count, sprite.Width()) << NameOf(sprite);
            ASSERT_LT(span.row, sprite.Height()) << NameOf(sprite);
        }
        // The loop ending shows only that no further span came; whether the codes ended properly
        // is asked separately.
        EXPECT_TRUE(reader.EndedCleanly()) << NameOf(sprite);
    }
    // Covers lines from SetUp's registration as well as from the loads above. A failed ASSERT in
    // the loop leaves the test before this point, so the collected lines are not printed then.
    for (const std::string& line : error_lines) ADD_FAILURE() << "error line: " << line;
}

TEST_F(SpriteArchives, EveryManifestNameOnceInItsArchive) {
    for (const SPRITE_MANIFEST_ROW& row : SpriteManifest())
        for (const std::string& name : SpriteManifestNames(row)) {
            const std::vector<int> found = EntriesNamed(name);
            // Must be an ASSERT: found[0] is read next and does not exist when the name is
            // missing.
            ASSERT_EQ(found.size(), 1u) << kl::Cp1251ToUtf8(name);
            EXPECT_EQ(ArchiveOf(found[0]), row.archive) << kl::Cp1251ToUtf8(name);
            EXPECT_EQ(manager_->GetSpriteIndex(name.c_str(), true), found[0]) << kl::Cp1251ToUtf8(name);
        }
}

// A family lookup counts the first run of names with the prefix from entry 0 on: the family's
// sprites must be that run, with nothing earlier (or later) sharing the prefix.
TEST_F(SpriteArchives, FamiliesAreOneRunFoundByTheirPrefix) {
    for (const SPRITE_MANIFEST_ROW& row : SpriteManifest()) {
        // Single names have no run to check.
        if (row.names == SPRITE_NAMES::kSingle) continue;
        const std::string prefix = row.prefix;
        SCOPED_TRACE(kl::Cp1251ToUtf8(prefix));
        const std::vector<std::string> names = SpriteManifestNames(row);
        const int first = manager_->FindFirstSpriteWithPrefix(prefix.c_str(), 0);
        ASSERT_GE(first, 0);
        EXPECT_EQ(manager_->CountSpritesWithPrefix(prefix.c_str()), row.count);
        for (int i = 0; i < row.count; ++i) EXPECT_EQ(NameOf(*manager_->GetSprite(first + i)), names[i]);
        for (int i = 0; i < manager_->GetSpriteCount(); ++i) {
            // rfind with position 0 can match only at the start, so this is a starts-with test.
            // With first 10 and count 3, entries 10, 11 and 12 must have the prefix and every
            // other entry must not.
            const bool has_prefix = NameOf(*manager_->GetSprite(i)).rfind(prefix, 0) == 0;
            EXPECT_EQ(has_prefix, i >= first && i < first + row.count) << "entry " << i;
        }
    }
}

// Pickers draw RandomInt(count - 2) for trees and decorations and RandomInt(count - 1) for the
// rest; tree binding walks kind digits upward from a fixed first one and stops at a gap.
TEST_F(SpriteArchives, FamiliesAreLargeEnoughForTheirPickers) {
    for (const SPRITE_MANIFEST_ROW& row : SpriteManifest()) {
        if (row.art == SPRITE_ART::kTree || row.art == SPRITE_ART::kElement) {
            // Two is the least count that keeps count - 2 from going negative; a family of two
            // gives RandomInt(0).
            EXPECT_GE(row.count, 2) << kl::Cp1251ToUtf8(row.prefix);
        }
    }
    struct TreeTerrain {
        const char* tail;
        char first_digit;
    };
    const TreeTerrain terrains[] = {{"_Дерево_Земля"_cp, '3'}, {"_Дерево_Песок"_cp, '4'},
                                    {"_Дерево_Трава"_cp, '3'}, {"_Дерево_Гравий"_cp, '1'},
                                    {"_Дерево_КГлина"_cp, '1'}};
    for (const TreeTerrain& t : terrains) {
        int kinds = 0;
        // Counts kinds up to the first missing digit. Starting at '3', sprites for 3 and 4 but
        // none for 5 give two kinds, which passes; starting at '1', having 1 and 3 without 2 gives
        // only one and fails.
        for (char d = t.first_digit; d <= '9'; ++d) {
            const std::string prefix = std::string(1, d) + t.tail;
            if (manager_->CountSpritesWithPrefix(prefix.c_str()) == 0) break;
            ++kinds;
        }
        EXPECT_GE(kinds, 2) << kl::Cp1251ToUtf8(t.tail);
    }
}

// The binding ranks entries 2-8 of the palette of "Тень156" into shade numbers; equal values
// would make two entries one shade. All 256 tiles share that palette, in mask order.
TEST_F(SpriteArchives, FogTilesShareAPaletteThatRanksIntoSevenShades) {
    Sprite* tile = manager_->FindSprite("Тень156"_cp);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->LoadPixels());
    ASSERT_FALSE(tile->palette_refs.empty());
    const int palette = tile->palette_refs[0];
    // Entry 8 is read below, so the palette needs at least nine entries.
    ASSERT_GE(manager_->GetPaletteSize(palette), 9);
    const uint16_t* colours = manager_->GetPalette(palette);
    std::set<int> shades;
    for (int e = 2; e <= 8; ++e) {
        int rank = 0;
        // The rank is how many of the seven entries have a smaller colour value, 0 to 6 when all
        // differ.
        for (int o = 2; o <= 8; ++o) rank += colours[o] < colours[e];
        // Rank 0 becomes shade 1, rank 6 shade 0, and ranks 1 to 5 shades 3 to 7; shade 2 is never
        // produced. If the two lowest values were equal, both would get rank 0, nobody rank 1, and
        // shade 3 would be missing from the set.
        shades.insert(rank == 0 ? 1 : rank == 6 ? 0 : rank + 2);
    }
    EXPECT_EQ(shades, (std::set<int>{0, 1, 3, 4, 5, 6, 7}));

    // The tiles are stored with their name numbers descending: 255 comes first, 156 lies 255 - 156
    // = 99 entries on, and 000 is last at 255.
    const int base = manager_->GetSpriteIndex("Тень255"_cp, true);
    ASSERT_GE(base, 0);
    EXPECT_EQ(manager_->GetSpriteIndex("Тень000"_cp, true), base + 255);
    EXPECT_EQ(manager_->GetSpriteIndex("Тень156"_cp, true), base + 99);
    for (int m = 0; m < 256; ++m) {
        Sprite& s = *manager_->GetSprite(base + m);
        ASSERT_TRUE(s.LoadPixels());
        EXPECT_EQ(s.Width(), 64);
        EXPECT_EQ(s.Height(), 32);
        // Passes without a check for a tile that refers to no palette, which is why the two end
        // tiles are tested separately below.
        for (uint16_t p : s.palette_refs) EXPECT_EQ(p, palette) << NameOf(s);
        // Mask 0 is the full shadow, mask 255 hides nothing.
        if (m == 0 || m == 255) {
            EXPECT_EQ(s.palette_refs.empty(), m == 255);
        }
    }
}

// Sizes and anchors the map code relies on, and the team-coloured parts.
TEST_F(SpriteArchives, ShapesAnchorsAndTeamColour) {
    struct Case {
        const char* name;
        int width, height, anchor_x, anchor_y, rows, columns;
        bool team_coloured;
    };
    // Rows with anchor_x 0 and a footprint follow one pattern: 32 pixels of width per column and
    // an anchor_y of 8 per row, so a 3 by 3 building is 96 wide with anchor_y 24. The other rows
    // with a footprint, and the projectiles, are anchored at half their width.
    const Case cases[] = {
        {"Земля1"_cp, 32, 16, 0, 8, 1, 1, false},
        {"ЛП_Вода2"_cp, 32, 16, 0, 8, 1, 1, false},
        {"За картой"_cp, 32, 16, 0, 8, 1, 1, false},
        {"Тень255"_cp, 64, 32, 0, 16, 2, 2, false},
        {"Работник стоит1"_cp, 32, 36, 16, 32, 1, 1, true},
        {"Пращник бьёт10"_cp, 32, 36, 16, 32, 1, 1, true},
        {"Собиратель гибель3"_cp, 32, 36, 16, 32, 1, 1, true},
        {"Жилище3"_cp, 64, 62, 0, 16, 2, 2, true},
        {"Сторожевая башня1"_cp, 64, 108, 0, 16, 2, 2, true},
        {"Сторожевая башня3"_cp, 64, 108, 0, 16, 2, 2, true},
        {"Казарма3"_cp, 96, 88, 0, 24, 3, 3, true},
        {"Цитадель1"_cp, 96, 104, 0, 24, 3, 3, true},
        {"Точка старта"_cp, 96, 82, 0, 24, 3, 3, true},
        {"Значок Цитадель"_cp, 48, 40, 0, 0, 0, 0, false},
        {"Стрела3"_cp, 20, 20, 10, 10, 0, 0, false},
        {"Камень пращи1"_cp, 12, 12, 6, 6, 0, 0, false},
        {"Огонь1"_cp, 24, 32, 12, 31, 1, 1, false},
        {"Обломки1"_cp, 64, 60, 0, 16, 2, 2, false},
    };
    for (const Case& c : cases) {
        Sprite* s = manager_->FindSprite(c.name);
        ASSERT_NE(s, nullptr) << kl::Cp1251ToUtf8(c.name);
        SCOPED_TRACE(kl::Cp1251ToUtf8(c.name));
        EXPECT_EQ(s->Width(), c.width);
        EXPECT_EQ(s->Height(), c.height);
        EXPECT_EQ(s->geometry.anchor_x, c.anchor_x);
        EXPECT_EQ(s->geometry.anchor_y, c.anchor_y);
        EXPECT_EQ(s->footprint_rows, c.rows);
        EXPECT_EQ(s->footprint_columns, c.columns);
        ASSERT_TRUE(s->LoadPixels());
        bool team = false;
        kl::PixelCodeReader reader(s->pixel_data.data(), s->pixel_data.size());
        kl::PIXEL_SPAN span;
        // Palette index 0 marks team colour here: one zero byte in any span is enough, so a span
        // of 5, 0, 7 makes the sprite team-coloured.
        while (reader.Next(span))
            team = team || std::find(span.bytes, span.bytes + span.count, 0) != span.bytes + span.count;
        EXPECT_EQ(team, c.team_coloured);
    }
}

// Two runs of the step write the same bytes.
TEST(SpriteGeneration, WritesTheSameBytesEveryRun) {
    kl::TestFolder first("sprites_a");
    kl::TestFolder second("sprites_b");
    // Both runs get the same source folder and differ only in where they write, so an output path
    // leaking into an archive would show as a difference.
    ASSERT_TRUE(GenerateSprites({first.Path(), KL_SOURCE_DIR}));
    ASSERT_TRUE(GenerateSprites({second.Path(), KL_SOURCE_DIR}));
    for (const std::string& archive : SpriteManifestArchives()) {
        std::vector<uint8_t> a, b;
        // The reads are asserted because two files that both failed to load could leave two empty
        // vectors, which would compare equal.
        ASSERT_TRUE(kl::ReadWholeFile(std::filesystem::path(first.Path()) / "Object" / archive, a)) << archive;
        ASSERT_TRUE(kl::ReadWholeFile(std::filesystem::path(second.Path()) / "Object" / archive, b)) << archive;
        EXPECT_EQ(a, b) << archive;
    }
}

}  // namespace
