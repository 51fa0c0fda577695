// The computer players' section of a saved game: the layout of one Intellect record walked
// field by field, the section read and written again byte for byte, and files cut at a record
// boundary or holding values no game writes refused with one "error.log" line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ai/intellect.h"
#include "ai/intellect_base.h"
#include "ai/intellect_commands.h"
#include "data/error_log.h"
#include "data/game_config.h"
#include "engine/base/byte_io.h"
#include "intellect_fixture.h"
#include "sim/saved_game.h"
#include "tests/harness/test_folder.h"

namespace kl::test {
namespace {

using ai::Intellect;

// Players below this one must have no Intellect in the cut and bad value tests, because they
// reckon the record's place in the section as kPlayer + 1 bytes.
constexpr int kPlayer = 2;

// Reads a record at its offsets: the marks name where its parts begin.
class Walk {
public:
    // Keeps a reference, so the bytes must outlive the reads. The marks are a copy of their own
    // and can be used later.
    explicit Walk(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int32_t I32() {
        int32_t v = 0;
        // Past the end it gives 0 but still moves on, so a record that is too short shows up in
        // wrong values and in the final comparison of position and size.
        if (at_ + 4 <= bytes_.size()) std::memcpy(&v, bytes_.data() + at_, 4);
        at_ += 4;
        return v;
    }
    int32_t U16() {
        // The low byte comes first: the bytes 7 and 0 give 7.
        const int32_t v = at_ + 2 <= bytes_.size() ? bytes_[at_] | bytes_[at_ + 1] << 8 : 0;
        at_ += 2;
        return v;
    }
    int32_t U8() { return at_ < bytes_.size() ? bytes_[at_++] : -1; }
    void Skip(size_t n) { at_ += n; }
    // A reference: -1, or its pool and slot; the slot (-1 for none).
    int32_t Ref() {
        // A reference has no fixed length: 4 bytes for none, 8 for an object. That is why
        // references are read one by one and not included in the skips.
        const int32_t pool = I32();
        return pool == -1 ? -1 : I32();
    }
    // A command record, read by the command itself.
    template <typename Kind>
    bool Command(int32_t slot) {
        // Made with the slot it was saved under, since Read refuses a record of another slot or
        // kind.
        Kind command(slot);
        kl::ByteReader in(bytes_.data() + at_, bytes_.size() - at_);
        const bool ok = command.Read(in);
        // The position is taken from what the reader has left, so the walk need not know how many
        // bytes a kind adds to the base state.
        at_ = bytes_.size() - in.remaining();
        return ok;
    }
    void Mark(const std::string& name) { marks[name] = at_; }
    size_t at() const { return at_; }
    std::map<std::string, size_t> marks;

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// Builds on the fixture that clears PLAYER_AI after each test, and adds the provider that writes
// and reads the section and an error log in a folder of its own.
class IntellectSaveTest : public IntellectTest {
protected:
    IntellectSaveTest() {
        ai::InstallComputerPlayers();
        // The refusal tests count log lines, so the log must be switched on.
        GAME_CONFIG.disableErrorLog = false;
    }
    ~IntellectSaveTest() override {
        ai::RemoveComputerPlayers();
        SetErrorLogFolder("");
    }

    // Bases 0 and 2 with 1 empty between them, base 0 heading a group for its store and
    // expecting 7 flyers while it owns 9, dynamic commands in slots 4 and 6 with 5 empty, a
    // pending request without an object and one unit waiting to be placed.
    Intellect& Golden() {
        Intellect& ai = MakeIntellect(kPlayer);
        for (int i = 0; i < 3; ++i) ai::AddIntellectBase(ai.bases, kPlayer, 0);
        // The middle one is removed because an empty entry at the end of the list would be cut
        // off. With base 2 behind it, entry 1 stays as a gap and must be saved as absent.
        ai::RemoveIntellectBase(ai.bases, 1, kPlayer, -1);
        ai::INTELLECT_BASE& base = *ai.Base(0);
        // The position (5, 5) comes back in the walk as the two numbers after the group leader's
        // reference.
        store_ = Unit(kStore, kPlayer, 1, 5, 5);
        ai::SetBaseIndex(*store_, 0);
        ai::CreateGroup(base, *store_);
        base.staticObjects.Append(store_);
        // 7 and 9 differ so that the two tables cannot be swapped without notice.
        base.coming[kFlyer] = 7;
        base.owned[kFlyer] = 9;
        // Slot 6 puts the highest slot mark at 7, and slot 5 between the two has to be written as
        // an empty entry.
        ai.CreateCommand(ai::kIntellectWait, 4);
        ai.CreateCommand(ai::kIntellectSpy, 6);
        ai.pendingRequest = ai::INTELLECT_REQUEST{70, kFlyer, kFlyer, 0, -1, 5, 6, {}};
        waiting_ = Unit(kGatherer, kPlayer, -1, 9, 9);
        ai.unassigned[0].Set(waiting_);
        ai.unassignedCount = 1;
        return ai;
    }
    // The slot is the distance from the first object of the main pool, so the object must come
    // from that pool.
    static int32_t SlotOf(const GAME_OBJECT* o) { return static_cast<int32_t>(o - &(*GetPool(kPoolMain))[0]); }
    static std::vector<uint8_t> Record(const Intellect& ai) {
        kl::ByteWriter out;
        ai.Write(out);
        return out.bytes();
    }
    static std::vector<uint8_t> Section() {
        kl::ByteWriter out;
        ai::SavedIntellectProvider().Write(out);
        return out.bytes();
    }
    static bool ReadSection(const std::vector<uint8_t>& bytes) {
        // The old Intellects go first, so what is found afterwards can only come from the bytes.
        for (auto& ai : PLAYER_AI) ai.reset();
        kl::ByteReader in(bytes);
        return ai::SavedIntellectProvider().Read(in);
    }

    void StartLog() {
        // A log left by the case before would add to the count of lines.
        std::filesystem::remove(folder_.Path() + "error.log");
        SetErrorLogFolder(folder_.Path().c_str());
    }
    std::string Logged() const {
        // Binary mode keeps the \r\n that LoggedLines looks for. If no log was written the stream
        // is empty, the text too, and the count is 0.
        std::ifstream file(folder_.Path() + "error.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    int LoggedLines() const {
        const std::string text = Logged();
        int lines = 0;
        // Counts line ends, so a last line without \r\n would not be counted. The search goes on 2
        // characters further, behind the pair just found.
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
        return lines;
    }

    // Walks the golden record, checking what it holds, and marks its parts.
    static Walk WalkGolden(const std::vector<uint8_t>& bytes, int32_t store_slot, int32_t waiting_slot) {
        // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and
        // cannot be used in a function that returns one.
        Walk w(bytes);
        const int32_t types = kSearchTypeCount;
        w.Mark("header");
        EXPECT_EQ(w.I32(), kPlayer);
        // 52 + 8 + 2 + 20 + 1 = 83 bytes, which with the 4 of the player number puts the request
        // at 87.
        w.Skip(13 * 4 + 8 + 2 + 5 * 4 + 1);
        w.Mark("request");
        EXPECT_EQ(w.at(), 87u);
        for (int32_t v : {70, static_cast<int32_t>(kFlyer), static_cast<int32_t>(kFlyer), 0, -1, 5, 6})
            EXPECT_EQ(w.I32(), v);
        EXPECT_EQ(w.Ref(), -1) << "a request without an object";
        w.Mark("player tables");
        w.Skip(static_cast<size_t>(types) * 5);
        w.Skip(3 * 4 + 1);
        w.Mark("free transports");
        // With a count of 0 no references follow, so the next skip can start right behind the
        // count.
        EXPECT_EQ(w.I32(), 0);
        w.Skip(8 * 4 + 2 + 4 + 1 + 6 * 4 + 4);
        EXPECT_EQ(w.Ref(), -1) << "no scout";
        w.Skip(1 + 3 * 4);
        EXPECT_EQ(w.Ref(), -1) << "no order given";
        w.Skip(4 + 1 + 4 + 8 * 4);
        w.Mark("bases");
        EXPECT_EQ(w.I32(), 3);
        EXPECT_EQ(w.I32(), ai::kBaseListStep);
        EXPECT_EQ(w.I32(), ai::kBaseListStep);
        for (int32_t b = 0; b < 3; ++b) {
            w.Mark("base presence " + std::to_string(b));
            EXPECT_EQ(w.U8(), b == 1 ? 0 : 1) << b;
            // An absent base is its presence byte and nothing more.
            if (b == 1) continue;
            const std::string base = "base " + std::to_string(b);
            w.Mark(base);
            EXPECT_EQ(w.U8(), 1);
            w.Skip(1);
            EXPECT_EQ(w.I32(), b);
            EXPECT_EQ(w.I32(), kPlayer);
            w.Skip(4 * 4 + 1 + 4 + 4 + 1);
            w.Mark(base + " tables");
            w.Skip(static_cast<size_t>(types) * 3);
            std::vector<int32_t> coming, owned;
            // All types' coming counts are written before the first owned count, two bytes per
            // type, so they take two loops and not one.
            for (int32_t t = 0; t < types; ++t) coming.push_back(w.U16());
            for (int32_t t = 0; t < types; ++t) owned.push_back(w.U16());
            EXPECT_EQ(coming[kFlyer], b == 0 ? 7 : 0) << "coming before owned";
            EXPECT_EQ(owned[kFlyer], b == 0 ? 9 : 0);
            w.Mark(base + " static objects");
            const int32_t listed = w.I32();
            EXPECT_EQ(listed, b == 0 ? 1 : 0);
            for (int32_t i = 0; i < listed; ++i) EXPECT_EQ(w.Ref(), store_slot);
            EXPECT_EQ(w.I32(), 0) << "last round's list";
            w.Skip(11 * 4 + 1);
            w.Mark(base + " groups");
            const int32_t groups = w.I32();
            EXPECT_EQ(groups, b == 0 ? 1 : 0);
            w.Skip(8);
            for (int32_t g = 0; g < groups; ++g) {
                EXPECT_EQ(w.U8(), 1);
                w.Mark(base + " leader");
                EXPECT_EQ(w.Ref(), store_slot);
                EXPECT_EQ(w.I32(), 5);
                EXPECT_EQ(w.I32(), 5);
                w.Skip(7 * 4 + 1 + 4 + 1);
            }
            w.Mark(base + " standing");
            // The four standing commands have no slot of their own and are read with -1. Their
            // order matters: Read refuses another kind, so an exchange of the second and third
            // would fail here.
            EXPECT_TRUE(w.Command<ai::IntellectCommandWait>(-1));
            EXPECT_TRUE(w.Command<ai::IntellectCommandBuilding>(-1));
            EXPECT_TRUE(w.Command<ai::IntellectCommandGuard>(-1));
            EXPECT_TRUE(w.Command<ai::IntellectCommandWait>(-1));
        }
        w.Mark("slots");
        // The highest slot mark, 6 + 1, and not the number of entries. The entries begin at slot
        // 4, the first dynamic one, so three follow: 4, 5 and 6.
        EXPECT_EQ(w.I32(), 7);
        w.Mark("slot 4");
        EXPECT_EQ(w.I32(), ai::kIntellectWait);
        EXPECT_TRUE(w.Command<ai::IntellectCommandWait>(4));
        w.Mark("slot 5");
        // An empty slot is the kind -1 without a command record behind it.
        EXPECT_EQ(w.I32(), -1);
        w.Mark("slot 6");
        EXPECT_EQ(w.I32(), ai::kIntellectSpy);
        EXPECT_TRUE(w.Command<ai::IntellectCommandSpy>(6));
        w.Mark("tail");
        w.Skip(8);
        w.Mark("unassigned");
        EXPECT_EQ(w.I32(), 1);
        EXPECT_EQ(w.Ref(), waiting_slot);
        w.Mark("flags");
        w.Skip(4);
        // Catches a field added to or dropped from the end of the record, which no check above
        // would notice.
        EXPECT_EQ(w.at(), bytes.size());
        return w;
    }

    kl::TestFolder folder_{"intellect_save"};
    GAME_OBJECT* store_ = nullptr;
    GAME_OBJECT* waiting_ = nullptr;
};

TEST_F(IntellectSaveTest, TheRecordKeepsItsLayout) {
    const Intellect& ai = Golden();
    const std::vector<uint8_t> bytes = Record(ai);
    WalkGolden(bytes, SlotOf(store_), SlotOf(waiting_));
}

// The section read back writes the same bytes; the store-site cooldown is not saved.
TEST_F(IntellectSaveTest, TheSectionReadsBackToTheSameBytes) {
    Golden();
    // A second record behind the first shows that reading player 2 stops exactly where that record
    // ends.
    MakeIntellect(5);
    const std::vector<uint8_t> saved = Section();
    // A value other than 0, so that the 0 below shows the read has reset it.
    ai::SetStoreSiteCooldown(100);
    ASSERT_TRUE(ReadSection(saved));
    EXPECT_EQ(ai::StoreSiteCooldown(), 0);
    for (int p = 0; p < kPlayerCount; ++p) EXPECT_EQ(ai::IntellectOf(p) != nullptr, p == kPlayer || p == 5) << p;
    const Intellect& read = *ai::IntellectOf(kPlayer);
    // The pools are not touched between writing and reading, so the saved pool and slot lead back
    // to the same object.
    EXPECT_EQ(read.Base(0)->groups.At(0)->leader.Get(), store_);
    EXPECT_EQ(read.Base(1), nullptr);
    EXPECT_EQ(read.Command(5), nullptr);
    EXPECT_EQ(read.Command(6)->typeId, ai::kIntellectSpy);
    EXPECT_EQ(read.unassigned[0].Get(), waiting_);
    EXPECT_EQ(Section(), saved);
}

// Cut at the start of any part, or just before its end, the section is refused: one line.
TEST_F(IntellectSaveTest, ACutSectionIsRefusedWithOneLine) {
    const Intellect& ai = Golden();
    const std::vector<uint8_t> record = Record(ai);
    const Walk walk = WalkGolden(record, SlotOf(store_), SlotOf(waiting_));
    const std::vector<uint8_t> saved = Section();
    const size_t start = kPlayer + 1;  // the presence bytes of players 0 to 2
    // The marks are offsets in the record. The map gives them sorted by name, not by place, which
    // does not matter as each cut starts from the full section.
    std::vector<std::pair<std::string, size_t>> cuts(walk.marks.begin(), walk.marks.end());
    cuts.emplace_back("the last flag", record.size() - 1);
    // Here the record itself is complete and just the bytes after it are missing.
    cuts.emplace_back("the later players' presence bytes", record.size());
    for (const auto& [name, at] : cuts) {
        StartLog();
        // For example the cut at the request keeps 3 + 87 = 90 bytes of the section.
        const std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(start + at));
        EXPECT_FALSE(ReadSection(cut)) << name;
        EXPECT_EQ(LoggedLines(), 1) << name << ": " << Logged();
        // Reading is all or nothing: even with player 2's record complete, a section that ends too
        // early leaves no Intellect behind.
        for (int p = 0; p < kPlayerCount; ++p) EXPECT_EQ(ai::IntellectOf(p), nullptr) << name;
    }
}

// Counts beyond their capacities, kinds and types that do not exist, presence bytes but 0 and
// 1, references outside the pools: refused, one line naming the player.
TEST_F(IntellectSaveTest, ValuesNoGameWritesAreRefused) {
    const Intellect& ai = Golden();
    const std::vector<uint8_t> record = Record(ai);
    const Walk walk = WalkGolden(record, SlotOf(store_), SlotOf(waiting_));
    const std::vector<uint8_t> saved = Section();
    const auto& m = walk.marks;
    // The offset is a mark plus the way to one field. The request's type and base are its third
    // and fourth numbers, at 8 and 12; a base's index stands 2 bytes in; and 4 bytes past the
    // leader's mark is the slot half of the reference, whose pool stays valid.
    struct CASE {
        const char* name;  // as the line gives it
        size_t at;
        int32_t value;
        bool byte;
    } const cases[] = {
        {"a record of another player", m.at("header"), 3, false},
        {"a type not in the database", m.at("header") + 12 * 4, kSearchTypeCount, false},
        {"a request for a type not in the database", m.at("request") + 8, kSearchTypeCount, false},
        {"a request for a base out of range", m.at("request") + 12, -2, false},
        {"free transports beyond their capacity", m.at("free transports"), ai::kFreeTransportCapacity + 1, false},
        {"a list beyond its capacity", m.at("bases"), ai::kBaseListStep + 1, false},
        {"a list beyond its capacity", m.at("bases") + 4, ai::kMaxListCapacity + 1, false},
        {"a presence byte other than 0 and 1", m.at("base presence 1"), 2, true},
        {"a base out of its place", m.at("base 0") + 2, 1, false},
        {"a static object list beyond its capacity", m.at("base 0 static objects"), ai::kBaseStaticCapacity + 1,
         false},
        {"a reference outside the pools", m.at("base 0 leader") + 4, 3999, false},
        {"a command table beyond its capacity", m.at("slots"), ai::kCommandSlotCount + 1, false},
        {"a command of a kind not known", m.at("slot 5"), ai::kIntellectCommandTypeCount, false},
        {"unassigned units beyond their capacity", m.at("unassigned"), ai::kUnassignedCapacity + 1, false},
    };
    const size_t start = kPlayer + 1;
    for (const CASE& c : cases) {
        std::vector<uint8_t> bad = saved;
        // A presence byte is patched alone. Four bytes would also spoil the fields behind it, and
        // a different fault could be reported first.
        if (c.byte)
            bad[start + c.at] = static_cast<uint8_t>(c.value);
        else
            std::memcpy(bad.data() + start + c.at, &c.value, 4);
        StartLog();
        EXPECT_FALSE(ReadSection(bad)) << c.name;
        EXPECT_EQ(LoggedLines(), 1) << c.name << ": " << Logged();
        // The names in the table are the very words of the log line, so a change of wording in the
        // reader must be made here as well.
        EXPECT_NE(Logged().find(std::string("Computer player 2: ") + c.name), std::string::npos) << Logged();
        EXPECT_EQ(ai::IntellectOf(kPlayer), nullptr) << c.name;
    }
}

}  // namespace
}  // namespace kl::test
