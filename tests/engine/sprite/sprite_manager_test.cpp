/*
 * Builds small sprite archives, lets a sprite manager register them and checks the resulting
 * table: entry order, name lookup, pixel and palette loading, team colours, resource stages and
 * refusal of damaged files. Archives have to be on disk before the manager counts them, because
 * the tables get their size from that count. Tests of single steps set the folder, allocate the
 * tables and then register by hand; the rest start a ready manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"

namespace kl::test {
namespace {

class SpriteManagerTest : public ::testing::Test {
protected:
    // ASSERT_TRUE leaves only this helper when a write fails: the test is marked as failed, but
    // its body goes on.
    void Write(const char* name, const GiaArchiveWriter& writer) {
        ASSERT_TRUE(writer.WriteFile(folder_.Path() + name));
    }
    void WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileReplacing(folder_.Path() + name, bytes.data(), bytes.size()));
    }
    std::unique_ptr<SpriteManager> Start() { return StartManager(folder_.Path(), "", false); }

    TestFolder folder_{"sprite-manager"};
    ErrorLines errors_;
};

TEST_F(SpriteManagerTest, RegistersArchivesInNameOrderWithTheirPaletteBases) {
    // b.gia is written first, so the expected order can't come from the order of creation. It has
    // one palette, a.gia has two.
    Write("b.gia", NamedSprites({"b0", "b1", "b2"}, 1, 3, 5));
    Write("a.gia", NamedSprites({"a0", "a1"}, 2, 4, 4));
    auto m = Start();
    EXPECT_EQ(m->GetArchiveCount(), 2);
    EXPECT_EQ(m->GetSpriteCount(), 5);
    EXPECT_EQ(m->GetPaletteCount(), 3);
    EXPECT_EQ(m->archive_names[0].view(), "a.gia");
    EXPECT_EQ(m->archive_first_sprite[1], 2);
    const struct {
        int sprite;
        const char* name;
        int archive;
        int palette_base;
    } expected[] = {{0, "a0", 0, 0}, {1, "a1", 0, 0}, {2, "b0", 1, 2}, {4, "b2", 1, 2}};
    // palette_base is the number of palettes in earlier archives: 0 for a.gia and 2 for b.gia,
    // whose own palette brings the total to 3.
    for (const auto& e : expected) {
        const Sprite* s = m->GetSprite(e.sprite);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name.view(), e.name);
        EXPECT_EQ(s->archive, e.archive);
        EXPECT_EQ(s->geometry.palette_base, e.palette_base);
        EXPECT_EQ(s->link, -1);
        EXPECT_EQ(s->state, 0);
    }
    // 4 x 4 has the larger area; the widest and the tallest are kept apart.
    EXPECT_EQ(m->largest_width, 4);
    EXPECT_EQ(m->largest_height, 4);
    EXPECT_EQ(m->largest_any_width, 4);
    EXPECT_EQ(m->largest_any_height, 5);
    EXPECT_TRUE(m->GetSprite(5)->IsEmpty());  // the spare entry
    EXPECT_EQ(m->GetSprite(6), nullptr);
    EXPECT_EQ(errors_.Count(), 0u);
}

TEST_F(SpriteManagerTest, RegisteringTwiceAddsNothing) {
    Write("a.gia", NamedSprites({"a0", "a1"}));
    Write("b.gia", NamedSprites({"b0"}));
    SpriteManager m;
    m.SetArchiveFolder(folder_.Path());
    EXPECT_EQ(m.AllocateSpriteTables(), 2);
    // The results 0, 2, 2 and 3 are each the sprite count before the call. A repeated or missing
    // archive gets the same kind of answer as a new one, so only the unchanged counts tell them
    // apart.
    EXPECT_EQ(m.RegisterSpriteArchive("a.gia"), 0);
    EXPECT_EQ(m.RegisterSpriteArchive("a.gia"), 2);
    EXPECT_EQ(m.RegisterSpriteArchive("b.gia"), 2);
    EXPECT_EQ(m.RegisterSpriteArchive("missing.gia"), 3);
    EXPECT_EQ(m.GetSpriteCount(), 3);
    EXPECT_EQ(m.GetArchiveCount(), 2);
}

TEST_F(SpriteManagerTest, AFolderWithoutArchivesHasEmptyTables) {
    auto m = Start();
    EXPECT_EQ(m->GetArchiveCount(), 0);
    EXPECT_EQ(m->GetSpriteCount(), 0);
    EXPECT_EQ(m->GetSpriteIndex("x"), -1);
    EXPECT_EQ(m->CountSpritesWithPrefix("x"), 0);
    EXPECT_TRUE(m->GetSprite(0)->IsEmpty());
}

TEST_F(SpriteManagerTest, LooksUpNamesPrefixesAndFamilies) {
    const std::string tree = "Дерево"_cp.c_str();
    // Rock at index 2 splits the tree family into a run at 0 and 1 and a lone entry at 3. Tre is
    // shorter than the prefix Trees, which checks that the comparison stops at the end of a name.
    Write("a.gia", NamedSprites({tree + "1", tree + "2", "Rock", tree + "3", "Tre"}));
    auto m = Start();
    const struct {
        const char* what;
        std::function<int()> lookup;
        int expected;
    } cases[] = {
        {"exact name", [&] { return m->GetSpriteIndex((tree + "2").c_str()); }, 1},
        {"missing name", [&] { return m->GetSpriteIndex("Rock1"); }, -1},
        {"a prefix is no name", [&] { return m->GetSpriteIndex("Roc"); }, -1},
        {"empty name", [&] { return m->GetSpriteIndex(""); }, -1},
        {"split family counts its first run", [&] { return m->CountSpritesWithPrefix(tree.c_str()); }, 2},
        {"prefix longer than names", [&] { return m->CountSpritesWithPrefix("Trees"); }, 0},
        {"empty prefix counts none", [&] { return m->CountSpritesWithPrefix(""); }, 0},
        {"first with prefix", [&] { return m->FindFirstSpriteWithPrefix(tree.c_str(), 0); }, 0},
        {"first at or after start", [&] { return m->FindFirstSpriteWithPrefix(tree.c_str(), 2); }, 3},
        {"none after start", [&] { return m->FindFirstSpriteWithPrefix("Rock", 3); }, -1},
        {"empty prefix finds none", [&] { return m->FindFirstSpriteWithPrefix("", 0); }, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lookup(), c.expected) << c.what;

    SPRITE_FAMILY family;
    // A hit fills both fields. The failed search below must replace the count of 2 with 0, or a
    // caller would go on with the old family.
    EXPECT_TRUE(m->FindSpriteFamily(tree.c_str(), family));
    EXPECT_EQ(family.first, 0);
    EXPECT_EQ(family.count, 2);
    EXPECT_FALSE(m->FindSpriteFamily("Stone", family));
    EXPECT_EQ(family.count, 0);

    EXPECT_EQ(m->FindSprite("Rock"), m->GetSprite(2));
    EXPECT_EQ(m->FindSprite(""), nullptr);  // never an empty entry
    EXPECT_EQ(m->FindSprite("Tr"), nullptr);
}

TEST_F(SpriteManagerTest, DollarNamesFlagTheEntryBeforeThemAcrossArchives) {
    Write("a.gia", NamedSprites({"$first", "x", "y"}));
    Write("b.gia", NamedSprites({"$z", "w", "$v"}));
    auto m = Start();
    // In table order the names are $first, x, y, $z, w, $v. $z marks y at index 2 although they
    // come from different archives, $v marks w at index 4, and $first has no entry before it to
    // mark.
    const int flagged[] = {0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m->GetSprite(i)->followed_by_companion, flagged[i]) << i;
}

TEST_F(SpriteManagerTest, SixteenBitPalettesLoseGreensLowBitAndFifteenBitOnesStay) {
    const std::vector<uint16_t> colours = {0x0000, 0xFFFF, 0x07E0, 0x0020, 0xF81F};
    for (uint8_t depth : {uint8_t(15), uint8_t(16)}) {
        TestFolder folder("sprite-depth");
        GiaArchiveWriter writer(depth);
        GIA_SPRITE_HEADER h;
        h.name = "s";
        writer.AddImage(h, SolidImage(1, 1, 0));
        writer.AddPalette(colours);
        ASSERT_TRUE(writer.WriteFile(folder.Path() + "a.gia"));
        auto m = StartManager(folder.Path(), "", false);
        Sprite* s = m->GetSprite(0);
        // Palettes come in with the pixels: before any load GetPalette would answer null, so this
        // has to precede the reads below.
        ASSERT_TRUE(s->LoadPixels());
        ASSERT_EQ(s->palette_refs, std::vector<uint16_t>{0});
        ASSERT_EQ(m->GetPaletteSize(0), 5);
        const uint16_t* p = m->GetPalette(0);
        for (size_t i = 0; i < colours.size(); ++i) {
            const uint16_t c = colours[i];
            // The shift moves red and green down one bit and the mask drops green's lowest bit,
            // while blue is added back unshifted. 0x07E0 becomes 0x03E0, 0xF81F becomes 0x7C1F,
            // and 0x0020, which is only that lowest bit, becomes 0.
            const uint16_t expected =
                depth == 16 ? static_cast<uint16_t>(((c >> 1) & 0x7FE0) + (c & 0x1F)) : c;
            EXPECT_EQ(p[i], expected) << int(depth) << " " << i;
        }
    }
}

TEST_F(SpriteManagerTest, LoadsPixelsAndCollectsPaletteReferencesInOrder) {
    Write("a.gia", NamedSprites({"a"}, 1));
    // Palettes 2 then 0 (relative), used twice each; the archive has three.
    CODE_IMAGE image = SolidImage(3, 2, 2);
    // Pixels 1 and 4 are the middle column of both rows, so palette 2 is met first. With the one
    // palette of a.gia as base, the references become 1 + 2 = 3 and then 1 + 0 = 1, in order of
    // first use and without repeats.
    image.palette[1] = 0;
    image.palette[4] = 0;
    GiaArchiveWriter writer;
    GIA_SPRITE_HEADER h;
    h.name = "b";
    writer.AddImage(h, image);
    for (int p = 0; p < 3; ++p) writer.AddPalette({0, 1, 2});
    Write("b.gia", writer);
    auto m = Start();
    Sprite* s = m->GetSprite(1);
    ASSERT_TRUE(s->LoadPixels());
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->palette_refs, (std::vector<uint16_t>{3, 1}));
    EXPECT_EQ(s->pixel_data, EncodePixelCodes(image));
    // geometry.pixels points into pixel_data and is valid only as long as that buffer is, so
    // Unload has to reset it.
    EXPECT_EQ(s->geometry.pixels, s->pixel_data.data());
    EXPECT_EQ(s->geometry.data_size, s->pixel_data.size());
    EXPECT_EQ(s->geometry.width, 3);
    EXPECT_EQ(m->GetPalette(0), nullptr);  // the first archive's palettes are still unused

    s->Unload();
    EXPECT_EQ(s->state, 0);
    EXPECT_EQ(s->geometry.pixels, nullptr);
    EXPECT_TRUE(s->palette_refs.empty());
    ASSERT_TRUE(s->LoadPixels());
    EXPECT_EQ(s->palette_refs.size(), 2u);
}

TEST_F(SpriteManagerTest, APaletteBeyondTheArchivesIsIgnoredWithOneLine) {
    // The archive has one palette, so 0 is the only valid number. Pixels 0 and 2 ask for 5 and 7;
    // both are left out of palette_refs, the load still succeeds, and the two bad numbers share
    // one error line.
    CODE_IMAGE image = SolidImage(3, 1, 5);
    image.palette[1] = 0;
    image.palette[2] = 7;
    GiaArchiveWriter writer;
    GIA_SPRITE_HEADER h;
    h.name = "s";
    writer.AddImage(h, image);
    writer.AddPalette({0, 1});
    Write("a.gia", writer);
    auto m = Start();
    ASSERT_TRUE(m->GetSprite(0)->LoadPixels());
    EXPECT_EQ(m->GetSprite(0)->palette_refs, std::vector<uint16_t>{0});
    EXPECT_EQ(errors_.Count(), 1u);
}

TEST_F(SpriteManagerTest, TeamColourGoesIntoEntryZeroOfEveryReferencedPalette) {
    CODE_IMAGE image = SolidImage(2, 1, 0);
    image.palette[1] = 1;
    GiaArchiveWriter writer;
    GIA_SPRITE_HEADER h;
    h.name = "s";
    writer.AddImage(h, image);
    // Only t uses palette 2. It is never loaded here, yet the palette can be read below, so
    // loading s brings in palettes of the archive that s does not reference itself.
    h.name = "t";
    writer.AddImage(h, SolidImage(1, 1, 2));
    for (int p = 0; p < 3; ++p) writer.AddPalette({0x1111, 0x2222});
    Write("a.gia", writer);
    auto m = Start();
    Sprite* s = m->GetSprite(0);
    s->SetTeamColour(0x7C00, false, false);  // loads the pixels first
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(m->GetPalette(0)[0], 0x7C00);
    EXPECT_EQ(m->GetPalette(1)[0], 0x7C00);
    EXPECT_EQ(m->GetPalette(2)[0], 0x1111);
    EXPECT_EQ(m->GetPalette(0)[1], 0x2222);
    s->SetTeamColour(kTransparentColour, false, false);  // the sprite's own field: skipped
    EXPECT_EQ(m->GetPalette(0)[0], 0x7C00);
}

TEST_F(SpriteManagerTest, StagesLinkResourceCyclesAndFelledTrees) {
    const std::string felled = "Дерево добытое"_cp.c_str();
    Write("a.gia", NamedSprites({"tree", "stone", felled + "1", felled + "2", felled + "3", "ore"}));
    auto m = Start();
    // The kinds are set before linking because LinkSpriteStages chooses by them: 0x10 is linked to
    // the felled sprites, while 0x21 and 0x30 get copies.
    m->GetSprite(0)->landscape_kind = 0x10;
    m->GetSprite(1)->landscape_kind = 0x21;
    m->GetSprite(1)->capacity = 500;
    m->GetSprite(5)->landscape_kind = 0x30;
    m->GetSprite(5)->link = 7;
    ASSERT_TRUE(m->GetSprite(1)->LoadPixels());
    m->LinkSpriteStages();
    // Six sprites plus three copies each for stone and ore make 12; the tree uses existing entries
    // and adds none.
    ASSERT_EQ(m->GetSpriteCount(), 12);

    // Fetched only after linking: the table has grown, and pointers taken before may no longer be
    // valid.
    const Sprite* stone = m->GetSprite(1);
    EXPECT_EQ(stone->stage_link, 6);
    EXPECT_EQ(stone->state, 1);  // moved, not reloaded
    EXPECT_FALSE(stone->pixel_data.empty());
    // Each pair is an entry and the one it leads to. Stone runs 1, 6, 7, 8 and back to 1; the ore
    // copies 9, 10 and 11 lead back to 5.
    const int cycle[][2] = {{6, 7}, {7, 8}, {8, 1}, {9, 10}, {10, 11}, {11, 5}};
    for (const auto& c : cycle) {
        const Sprite* copy = m->GetSprite(c[0]);
        const Sprite* full = m->GetSprite(c[0] < 9 ? 1 : 5);
        EXPECT_EQ(copy->stage_link, c[1]) << c[0];
        EXPECT_TRUE(copy->name.IsEmpty());
        EXPECT_EQ(copy->link, -1);
        EXPECT_EQ(copy->state, 0);
        // Stone was loaded before linking, but its copies hold no pixels of their own; archive and
        // data_position tell them where to load from.
        EXPECT_TRUE(copy->pixel_data.empty());
        EXPECT_EQ(copy->archive, full->archive);
        EXPECT_EQ(copy->data_position, full->data_position);
        EXPECT_EQ(copy->landscape_kind, full->landscape_kind);
        EXPECT_EQ(copy->capacity, full->capacity);
        EXPECT_EQ(copy->Width(), full->Width());
    }
    EXPECT_EQ(m->GetSprite(0)->stage_link, 2);
    EXPECT_EQ(m->GetSprite(2)->stage_link, 3);
    EXPECT_EQ(m->GetSprite(3)->stage_link, 4);
    for (int i : {2, 3, 4}) EXPECT_EQ(m->GetSprite(i)->landscape_kind, 0x10);
    EXPECT_EQ(m->GetSprite(12)->archive, -1);  // a spare entry stays
    // A copy loads the full sprite's pixels.
    ASSERT_TRUE(m->GetSprite(7)->LoadPixels());
    EXPECT_EQ(m->GetSprite(7)->pixel_data, stone->pixel_data);
}

TEST_F(SpriteManagerTest, ResourceStages) {
    Write("a.gia", NamedSprites({"tree", "stone", "empty", "plain"}));
    auto m = Start();
    m->GetSprite(0)->landscape_kind = 0x10;
    m->GetSprite(1)->landscape_kind = 0x20;
    m->GetSprite(1)->capacity = 100;
    m->GetSprite(2)->landscape_kind = 0x30;  // capacity 0
    // Trees use fixed limits: above 400 is stage 0, above 200 stage 1, above 100 stage 2, the rest
    // stage 3. With capacity 100 the amounts 74, 48 and 22 are 26, 52 and 78 below full and reach
    // stages 1, 2 and 3.
    const struct {
        int sprite, amount, stage;
    } cases[] = {
        {0, 401, 0}, {0, 400, 1}, {0, 201, 1}, {0, 200, 2}, {0, 101, 2}, {0, 100, 3}, {0, 0, 3},
        {1, 100, 0}, {1, 75, 0},  {1, 74, 1},  {1, 48, 2},  {1, 22, 3},  {1, 0, 3},
        {1, 150, 0},  // more than the capacity
        {1, -1000, 3},  // kept within the four stages
        {2, 10, 0},     // no capacity
        {3, 10, 0},     {-1, 10, 0}, {99, 10, 0},
    };
    // The table lists the sprite first, while GetResourceStage takes the amount first.
    for (const auto& c : cases)
        EXPECT_EQ(m->GetResourceStage(c.amount, c.sprite), c.stage) << c.sprite << " " << c.amount;
}

// One sound archive: a sprite "s" with a 2 x 1 image, a palette of two colours.
std::vector<uint8_t> SoundArchive() {
    GiaArchiveWriter writer;
    GIA_SPRITE_HEADER h;
    h.name = "s";
    writer.AddImage(h, SolidImage(2, 1, 0));
    writer.AddPalette({1, 2});
    return writer.Bytes();
}

TEST_F(SpriteManagerTest, MalformedArchivesAreRefusedWhole) {
    const std::vector<uint8_t> sound = SoundArchive();
    // Depth, sprite count, name length, the one-letter name and eight 32-bit fields come first: 1
    // + 4 + 1 + 1 + 32 = 39. A longer name or another header field would move every offset below.
    const size_t data_size_at = 1 + 4 + 1 + 1 + 8 * 4;
    const size_t data_at = data_size_at + 4;
    // Reads the low byte of the four-byte size, enough while the two-pixel image encodes to fewer
    // than 256 bytes.
    const size_t codes = sound[data_size_at];
    const size_t palettes_at = data_at + codes;
    // Stores the low byte first. The cast to unsigned makes the shifts well defined for negative
    // values: -5 becomes FB FF FF FF.
    auto put_i32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"depth 14", [](auto& b) { b[0] = 14; }},
        {"depth 0", [](auto& b) { b[0] = 0; }},
        {"negative sprite count", [&](auto& b) { put_i32(b, 1, -1); }},
        {"huge sprite count", [&](auto& b) { put_i32(b, 1, 0x7FFFFFFF); }},
        {"one sprite too many", [&](auto& b) { put_i32(b, 1, 2); }},
        {"name of 128 bytes", [](auto& b) { b[5] = 128; }},
        {"name of 255 bytes", [](auto& b) { b[5] = 255; }},
        {"data beyond the file", [&](auto& b) { put_i32(b, data_size_at, 1000); }},
        {"negative data size", [&](auto& b) { put_i32(b, data_size_at, -5); }},
        {"no end code", [&](auto& b) { b[palettes_at - 1] = 0x00; }},
        {"no pixel data", [&](auto& b) {
             // Size and bytes are removed together, so the palettes still follow directly and the
             // missing data is the only thing wrong.
             put_i32(b, data_size_at, 0);
             b.erase(b.begin() + data_at, b.begin() + palettes_at);
         }},
        {"cut in the header", [](auto& b) { b.resize(20); }},
        {"cut before the palettes", [&](auto& b) { b.resize(palettes_at + 2); }},
        {"negative palette count", [&](auto& b) { put_i32(b, palettes_at, -1); }},
        {"huge palette count", [&](auto& b) { put_i32(b, palettes_at, 0x10000000); }},
        {"palette cut off", [](auto& b) { b.pop_back(); }},
        {"palette count one too many", [&](auto& b) { put_i32(b, palettes_at, 2); }},
    };
    for (const auto& c : cases) {
        TestFolder folder("sprite-malformed");
        std::vector<uint8_t> bytes = sound;
        c.damage(bytes);
        ASSERT_TRUE(WriteFileReplacing(folder.Path() + "a.gia", sound.data(), sound.size()));
        ASSERT_TRUE(WriteFileReplacing(folder.Path() + "b.gia", bytes.data(), bytes.size()));
        ErrorLines errors;
        SpriteManager m;
        m.SetArchiveFolder(folder.Path());
        int sprites = 0, palettes = 0;
        EXPECT_EQ(m.CountArchiveSprites("b.gia", sprites, palettes), 0) << c.what;
        EXPECT_EQ(sprites + palettes, 0) << c.what;
        EXPECT_EQ(m.AllocateSpriteTables(), 2) << c.what;
        EXPECT_EQ(m.RegisterSpriteArchive("a.gia"), 0) << c.what;
        // A refused archive gives -1, unlike a repeated or missing one, which gives the sprite
        // count.
        EXPECT_EQ(m.RegisterSpriteArchive("b.gia"), -1) << c.what;
        EXPECT_EQ(m.GetSpriteCount(), 1) << c.what;
        EXPECT_EQ(m.GetPaletteCount(), 1) << c.what;
        EXPECT_EQ(m.GetArchiveCount(), 1) << c.what;
        // One line for the whole sequence: b.gia is counted, allocated for and registered, but
        // reported once.
        EXPECT_EQ(errors.Count(), 1u) << c.what;
        EXPECT_TRUE(m.archive_names[1].IsEmpty()) << c.what;
    }
}

TEST_F(SpriteManagerTest, TrailingBytesAfterThePalettesAreAccepted) {
    std::vector<uint8_t> bytes = SoundArchive();
    bytes.push_back(0xEE);
    WriteBytes("a.gia", bytes);
    auto m = Start();
    EXPECT_EQ(m->GetSpriteCount(), 1);
    EXPECT_EQ(errors_.Count(), 0u);
}

TEST_F(SpriteManagerTest, ATableTooSmallForAnArchiveRefusesIt) {
    Write("a.gia", NamedSprites({"a0"}));
    Write("b.gia", NamedSprites({"b0", "b1"}));
    SpriteManager m;
    m.SetArchiveFolder(folder_.Path());
    m.AllocateSpriteTables();
    // c0 would fit into the spare entry, so the checks below also show that this entry is not
    // handed out.
    Write("c.gia", NamedSprites({"c0"}));  // arrived after counting
    m.LoadSpriteArchives();
    EXPECT_EQ(m.GetSpriteCount(), 3);
    EXPECT_EQ(m.GetArchiveCount(), 2);
    EXPECT_EQ(m.GetSpriteIndex("c0"), -1);
    EXPECT_EQ(errors_.Count(), 1u);
    EXPECT_TRUE(m.GetSprite(3)->IsEmpty());  // the spare entry stays empty
}

TEST_F(SpriteManagerTest, MovingAnEntryKeepsItsPixelsAndEmptiesTheSource) {
    Write("a.gia", NamedSprites({"a"}));
    auto m = Start();
    Sprite* s = m->GetSprite(0);
    ASSERT_TRUE(s->LoadPixels());
    // Comparing the address, not the content, proves that the buffer itself moved and
    // geometry.pixels went with it.
    const uint8_t* pixels = s->pixel_data.data();
    Sprite moved(std::move(*s));
    EXPECT_EQ(moved.geometry.pixels, pixels);
    EXPECT_EQ(moved.state, 1);
    EXPECT_EQ(moved.name.view(), "a");
    EXPECT_TRUE(s->pixel_data.empty());
    EXPECT_EQ(s->state, 0);
    *s = std::move(moved);
    EXPECT_EQ(s->geometry.pixels, pixels);
}

}  // namespace
}  // namespace kl::test
