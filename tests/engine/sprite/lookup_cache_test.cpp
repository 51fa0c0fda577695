/*
 * Runs SpriteManager several times over the same small archives and checks which lookup answers a
 * later start replays from disk and which it searches. A typical test makes a first start that
 * records answers, changes the answer file, the archive list or the archives, then starts again
 * and compares the answers, IsCacheValid and GetSearchCount. Both files lie in the data folder.
 * The order of lifetimes matters: a manager is destroyed or its cache closed before the answer
 * file is read or another start uses it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/base/file_io.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

// The lookups of one start, in a fixed order, and their answers.
std::vector<int> AskFixedLookups(SpriteManager& m) {
    SPRITE_FAMILY family, missing;
    // A braced list is evaluated from left to right, which fixes the order in which the questions
    // are recorded. With a0, a1, b0, b1 and b2 numbered 0 to 4, these answers are 3, -1, 2, 2 and
    // 4.
    std::vector<int> answers = {
        m.GetSpriteIndex("b1"),
        m.GetSpriteIndex("none"),
        m.CountSpritesWithPrefix("a"),
        m.FindFirstSpriteWithPrefix("b", 0),
        m.FindFirstSpriteWithPrefix("b", 4),
    };
    // The seven calls leave eight records, so a start that replays nothing counts 8 searches.
    // Family "b" starts at 2 and has 3 members; for "zz" only the count of 0 is compared.
    m.FindSpriteFamily("b", family);
    m.FindSpriteFamily("zz", missing);
    answers.insert(answers.end(), {family.first, family.count, missing.count});
    return answers;
}

class LookupCacheTest : public ::testing::Test {
protected:
    LookupCacheTest() {
        fs::create_directories(archives_);
        EXPECT_TRUE(NamedSprites({"a0", "a1"}, 2).WriteFile(archives_ + "a.gia"));
        EXPECT_TRUE(NamedSprites({"b0", "b1", "b2"}).WriteFile(archives_ + "b.gia"));
    }
    std::unique_ptr<SpriteManager> Start(bool editor = false) {
        return StartManager(archives_, data_, true, editor);
    }
    // A first start that writes the cache; answers its lookups.
    std::vector<int> FirstStart() {
        auto m = Start();
        // This holds only if no usable answer file is there. A test that calls FirstStart
        // repeatedly removes listgia.lig before each call, which makes the answers left from the
        // last round invalid.
        EXPECT_FALSE(m->IsCacheValid());
        std::vector<int> answers = AskFixedLookups(*m);
        EXPECT_GT(m->GetSearchCount(), 0);
        return answers;
    }
    std::vector<uint8_t> Read(const std::string& path) {
        std::vector<uint8_t> bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }

    TestFolder folder_{"lookup-cache"};
    std::string archives_ = folder_.Path() + "Object/";
    std::string data_ = folder_.Path();
    std::string answers_ = data_ + "rizud_game.aac";
    ErrorLines errors_;
};

TEST_F(LookupCacheTest, ASecondStartReplaysTheAnswersWithoutSearching) {
    const std::vector<int> first = FirstStart();
    EXPECT_EQ(first, (std::vector<int>{3, -1, 2, 2, 4, 2, 3, 0}));
    // The key of the look-up list, three counts, then one {question, answer} record per cached
    // lookup.
    EXPECT_EQ(Read(answers_).size(), 16u + 8u * 8u);

    auto m = Start();
    EXPECT_TRUE(m->IsCacheValid());
    EXPECT_EQ(m->GetSpriteCount(), 5);
    EXPECT_EQ(AskFixedLookups(*m), first);
    EXPECT_EQ(m->GetSearchCount(), 0);
    // A bypassed lookup is searched and leaves the answers alone.
    EXPECT_EQ(m->GetSpriteIndex("a1", true), 1);
    EXPECT_EQ(m->GetSearchCount(), 1);
    // After closing, lookups are searched and nothing is written.
    m->CloseLookupCache();
    EXPECT_EQ(m->GetSpriteIndex("a0"), 0);
    EXPECT_EQ(Read(answers_).size(), 16u + 8u * 8u);
    EXPECT_EQ(errors_.Count(), 0u);
}

TEST_F(LookupCacheTest, ChangedArchivesInvalidateTheCache) {
    // The size case adds a palette and then puts the old write time back, so only the size can
    // give the change away. Renaming keeps size and time, which leaves the name as the only
    // difference.
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"touched",
         [](const std::string& dir) {
             fs::last_write_time(dir + "a.gia", fs::last_write_time(dir + "a.gia") + std::chrono::hours(1));
         }},
        {"size changed",
         [](const std::string& dir) {
             const auto time = fs::last_write_time(dir + "b.gia");
             EXPECT_TRUE(NamedSprites({"b0", "b1", "b2"}, 2).WriteFile(dir + "b.gia"));
             fs::last_write_time(dir + "b.gia", time);
         }},
        {"added", [](const std::string& dir) { EXPECT_TRUE(NamedSprites({"c0"}).WriteFile(dir + "c.gia")); }},
        {"removed", [](const std::string& dir) { fs::remove(dir + "b.gia"); }},
        {"renamed", [](const std::string& dir) { fs::rename(dir + "b.gia", dir + "c.gia"); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(archives_);
        fs::create_directories(archives_);
        EXPECT_TRUE(NamedSprites({"a0", "a1"}, 2).WriteFile(archives_ + "a.gia"));
        EXPECT_TRUE(NamedSprites({"b0", "b1", "b2"}).WriteFile(archives_ + "b.gia"));
        fs::remove(data_ + "listgia.lig");
        FirstStart();
        c.change(archives_);
        auto m = Start();
        EXPECT_FALSE(m->IsCacheValid()) << c.what;
        EXPECT_EQ(m->GetSpriteIndex("a1"), 1) << c.what;
        EXPECT_EQ(m->GetSearchCount(), 1) << c.what;
        m.reset();
        EXPECT_TRUE(Start()->IsCacheValid()) << c.what;  // the list was written anew
    }
}

// Another look-up list (another build, or two programs taking turns on one data folder) is no
// fault: the start searches from the first other question on, says nothing, and writes the
// file anew for its own list.
TEST_F(LookupCacheTest, AnswersAskedInAnotherOrderAreSearchedAndRewritten) {
    // The stored questions begin with b1 and "none". The next start asks b1, which is replayed,
    // then a prefix count, which meets the record for "none"; from there it searches, giving 2
    // searches for 3 lookups.
    const std::vector<int> first = FirstStart();
    {
        auto m = Start();
        EXPECT_EQ(m->GetSpriteIndex("b1"), 3);  // replayed
        EXPECT_EQ(m->CountSpritesWithPrefix("b"), 3);  // the file holds another question here
        EXPECT_EQ(m->GetSpriteIndex("a1"), 1);
        EXPECT_EQ(m->GetSearchCount(), 2);
        EXPECT_FALSE(m->IsCacheValid());
    }
    auto m = Start();
    EXPECT_TRUE(m->IsCacheValid());
    EXPECT_EQ(m->GetSpriteIndex("b1"), 3);
    EXPECT_EQ(m->CountSpritesWithPrefix("b"), 3);
    EXPECT_EQ(m->GetSpriteIndex("a1"), 1);
    EXPECT_EQ(m->GetSearchCount(), 0);
    EXPECT_EQ(errors_.Count(), 0u);
}

TEST_F(LookupCacheTest, TwoProgramsTakingTurnsGetTheirOwnAnswersAndNoLine) {
    // This list opens with a prefix count where AskFixedLookups opens with b1, so neither can use
    // the other's first record. Each start in the loop replaces the file written by the one before
    // it.
    const auto other = [](SpriteManager& m) {
        return std::vector<int>{m.CountSpritesWithPrefix("b"), m.GetSpriteIndex("a0"), m.GetSpriteIndex("b2")};
    };
    const std::vector<int> first = FirstStart();
    for (int turn = 0; turn < 3; ++turn) {
        {
            auto m = Start();
            EXPECT_EQ(other(*m), (std::vector<int>{3, 0, 4})) << turn;
        }
        auto m = Start();
        EXPECT_EQ(AskFixedLookups(*m), first) << turn;
    }
    EXPECT_EQ(errors_.Count(), 0u);
}

// A start that asks more than the last one did searches what the file lacks and adds it.
TEST_F(LookupCacheTest, LookupsBeyondTheAnswersAreSearchedAndAdded) {
    {
        auto m = Start();
        EXPECT_EQ(m->GetSpriteIndex("b1"), 3);
        EXPECT_EQ(m->GetSpriteIndex("none"), -1);
    }
    {
        auto m = Start();
        EXPECT_TRUE(m->IsCacheValid());
        EXPECT_EQ(AskFixedLookups(*m), (std::vector<int>{3, -1, 2, 2, 4, 2, 3, 0}));
        // The file holds two of the eight records needed, so 8 - 2 = 6 are searched.
        EXPECT_EQ(m->GetSearchCount(), 6);
    }
    auto m = Start();
    AskFixedLookups(*m);
    EXPECT_EQ(m->GetSearchCount(), 0);
    EXPECT_EQ(errors_.Count(), 0u);
}

// A file cut short, one whose start never finished (its key still 0), one whose key names
// another list, or one in the form before the key: none answers a lookup; it is written anew.
TEST_F(LookupCacheTest, AnAnswerFileThatDoesNotKeepItsKeyIsWrittenAnew) {
    const std::vector<int> first = FirstStart();
    const std::vector<uint8_t> good = Read(answers_);
    // The intact file has 80 bytes. Cutting 11 leaves 69, which ends inside the seventh record;
    // cutting 8 leaves seven whole records, so the length alone looks plausible. Byte 16 belongs
    // to the first question, so flipping it changes the questions while the stored key stays the
    // same.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"cut inside a record", [](std::vector<uint8_t>& b) { b.resize(b.size() - 8 - 3); }},
        {"cut between records", [](std::vector<uint8_t>& b) { b.resize(b.size() - 8); }},
        {"never finished", [](std::vector<uint8_t>& b) { b[0] = b[1] = b[2] = b[3] = 0; }},
        {"another list", [](std::vector<uint8_t>& b) { b[16] ^= 1; }},
        {"without a key", [](std::vector<uint8_t>& b) { b.erase(b.begin(), b.begin() + 4); }},
        {"nothing but the head", [](std::vector<uint8_t>& b) { b.resize(16); }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ASSERT_TRUE(WriteFileReplacing(answers_, bytes.data(), bytes.size()));
        {
            auto m = Start();
            EXPECT_FALSE(m->IsCacheValid()) << c.what;
            EXPECT_EQ(AskFixedLookups(*m), first) << c.what;
            EXPECT_EQ(m->GetSearchCount(), 8) << c.what;
        }
        // Equality byte for byte means the file may depend only on the archives and the questions,
        // not on the time of writing.
        EXPECT_EQ(Read(answers_), good) << c.what;
    }
    EXPECT_EQ(errors_.Count(), 0u);
}

TEST_F(LookupCacheTest, AnswersOutsideTheTableAreNotTrusted) {
    const std::vector<int> first = FirstStart();
    std::vector<uint8_t> bytes = Read(answers_);
    // The answer changes from 3 to 119 while its question still matches. A changed question is
    // passed over silently, but this costs one error line for the whole start.
    bytes[16 + 4] = 0x77;  // the first answer: sprite 0x77 of five
    ASSERT_TRUE(WriteFileReplacing(answers_, bytes.data(), bytes.size()));
    auto m = Start();
    EXPECT_EQ(AskFixedLookups(*m), first);
    EXPECT_EQ(errors_.Count(), 1u);
}

TEST_F(LookupCacheTest, CountsThatLieAreCaughtBeforeTheyCanHarm) {
    // A count of 2 has room for the two sprites of a.gia but not for the three of b.gia; this is
    // the case in which the list must be gone afterwards. The other two values leave the list in
    // place.
    const struct {
        const char* what;
        int32_t sprites;
        bool list_removed;
    } cases[] = {
        {"fewer sprites than there are", 2, true},
        {"more sprites than the archives could hold", 1 << 30, false},
        {"negative", -4, false},
    };
    for (const auto& c : cases) {
        fs::remove(data_ + "listgia.lig");
        const std::vector<int> first = FirstStart();
        std::vector<uint8_t> bytes = Read(answers_);
        // Stores the count low byte first in bytes 8 to 11 of the head. For -4 that gives FC FF FF
        // FF, for 1 << 30 it gives 00 00 00 40.
        for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.sprites) >> (8 * i));
        ASSERT_TRUE(WriteFileReplacing(answers_, bytes.data(), bytes.size()));
        // The collected lines outlive a turn of the loop, so the one reported for the previous
        // case would be counted again.
        errors_.Lines().clear();
        {
            auto m = Start();
            EXPECT_EQ(errors_.Count(), 1u) << c.what;
            EXPECT_EQ(fs::exists(data_ + "listgia.lig"), !c.list_removed) << c.what;
            // Whatever was registered answers by searching, never through stale answers.
            EXPECT_EQ(m->GetSpriteIndex("a1"), 1) << c.what;
            EXPECT_EQ(m->GetSearchCount(), 1) << c.what;
        }
        auto m = Start();
        EXPECT_EQ(m->GetSpriteCount(), 5) << c.what;
        EXPECT_EQ(AskFixedLookups(*m), first) << c.what;
    }
}

TEST_F(LookupCacheTest, AnEmptyFolderWithoutAListIsValid) {
    fs::remove_all(archives_);
    fs::create_directories(archives_);
    {
        auto m = Start();
        EXPECT_FALSE(m->IsCacheValid());  // no answer file yet: written
        EXPECT_EQ(m->GetSpriteIndex("x"), -1);
    }
    EXPECT_TRUE(fs::exists(answers_));
    auto m = Start();
    EXPECT_TRUE(m->IsCacheValid());
    // An answer of -1 is replayed like any other: a name that was not found needs no second
    // search.
    EXPECT_EQ(m->GetSpriteIndex("x"), -1);
    EXPECT_EQ(m->GetSearchCount(), 0);
}

TEST_F(LookupCacheTest, TheEditorKeepsItsOwnAnswerFile) {
    // The returned manager is a temporary that dies at the end of this statement, so its file is
    // complete before the checks. The last start is invalid because the game looks for its own
    // file name, which does not exist yet.
    Start(true);
    EXPECT_TRUE(fs::exists(data_ + "rizud.aac"));
    EXPECT_FALSE(fs::exists(answers_));
    EXPECT_TRUE(Start(true)->IsCacheValid());
    EXPECT_FALSE(Start(false)->IsCacheValid());
}

TEST_F(LookupCacheTest, TheListHoldsDirectoryRecordsAndThePreviousOneIsKept) {
    FirstStart();
    std::vector<uint8_t> bytes = Read(data_ + "listgia.lig");
    ByteReader in(bytes);
    ASSERT_EQ(in.I32(), 2);
    GIA_LIST_ENTRY entry;
    ASSERT_TRUE(ReadGiaListEntry(entry, in));
    struct stat info;
    ASSERT_EQ(stat((archives_ + "a.gia").c_str(), &info), 0);
    // Converts Unix time to Windows file time: 11644473600 seconds separate the starts of 1601 and
    // 1970, and the unit is 100 nanoseconds. One second into 1970 gives 116444736010000000.
    const uint64_t write = (uint64_t(info.st_mtim.tv_sec) + 11644473600u) * 10000000u +
                           uint64_t(info.st_mtim.tv_nsec) / 100;
    EXPECT_EQ(entry.attributes, 0x20);
    EXPECT_EQ(entry.write_low, uint32_t(write));
    EXPECT_EQ(entry.write_high, uint32_t(write >> 32));
    EXPECT_EQ(entry.creation_low, entry.write_low);
    EXPECT_EQ(entry.creation_high, entry.write_high);
    EXPECT_EQ(entry.size_high, 0u);
    EXPECT_EQ(entry.size_low, uint32_t(info.st_size));
    EXPECT_EQ(entry.name, "a.gia");
    EXPECT_EQ(entry.short_name, "");
    ASSERT_TRUE(ReadGiaListEntry(entry, in));
    EXPECT_EQ(entry.name, "b.gia");
    EXPECT_TRUE(in.AtEnd());

    // The folder now holds one archive, yet the previous list must still name two. At this point
    // entry is b.gia, the last record read above.
    fs::remove(archives_ + "a.gia");
    auto m = Start();
    ASSERT_EQ(m->GetPreviousArchiveList().size(), 2u);
    EXPECT_EQ(m->GetPreviousArchiveList()[0].name, "a.gia");
    EXPECT_EQ(m->GetPreviousArchiveList()[1].size_low, entry.size_low);
}

TEST_F(LookupCacheTest, ListEntriesRoundTripAndAreCutToTheirFields) {
    GIA_LIST_ENTRY entry;
    entry.attributes = 0x20;
    entry.creation_low = 1;
    entry.creation_high = 2;
    entry.access_low = 3;
    entry.access_high = 4;
    entry.write_low = 5;
    entry.write_high = 6;
    entry.size_high = 7;
    entry.size_low = 8;
    entry.name = "name.gia";
    entry.short_name = "ABCDEFGHIJKLMNOPQ";  // 17 bytes: longer than its field
    ByteWriter out;
    WriteGiaListEntry(entry, out);
    // Nine 32-bit numbers take 36 bytes, and each name a length byte plus its characters: 36 + 9 +
    // 18 = 63. The writer stores the 17 characters in full; the cut to 13 happens on reading.
    EXPECT_EQ(out.size(), 9u * 4 + 1 + 8 + 1 + 17);
    ByteReader in(out.bytes());
    GIA_LIST_ENTRY back;
    ASSERT_TRUE(ReadGiaListEntry(back, in));
    EXPECT_EQ(back.write_high, 6u);
    EXPECT_EQ(back.size_low, 8u);
    EXPECT_EQ(back.name, "name.gia");
    EXPECT_EQ(back.short_name, "ABCDEFGHIJKLM");
    // One missing byte fails the read although the 13 characters to be kept are there, because the
    // length byte announces 17.
    ByteReader cut(out.bytes().data(), out.size() - 1);
    EXPECT_FALSE(ReadGiaListEntry(back, cut));
}

TEST_F(LookupCacheTest, ADamagedListInvalidatesTheCache) {
    FirstStart();
    // Lengths 0 and 3 end before the 4-byte entry count is complete, and 30 ends within the
    // numbers of the first entry. The first start of each turn writes the list anew, so the second
    // is valid and the next turn cuts a whole list again.
    for (size_t keep : {size_t(0), size_t(3), size_t(30)}) {
        std::vector<uint8_t> bytes = Read(data_ + "listgia.lig");
        bytes.resize(keep);
        ASSERT_TRUE(WriteFileReplacing(data_ + "listgia.lig", bytes.data(), bytes.size()));
        EXPECT_FALSE(Start()->IsCacheValid()) << keep;
        EXPECT_TRUE(Start()->IsCacheValid()) << keep;
    }
}

}  // namespace
}  // namespace kl::test
