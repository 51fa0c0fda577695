#pragma once
// The file form of ".que" records, one description shared by the reader and kl::QueWriter:
// a type record is a head and the optional rows, each present when its flag bit is set, in
// the order of kQueRows (not the order of the bits); an extension record adds an animation,
// a command button and picture sequences to a type read before it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/object_type.h"
#include "engine/base/byte_io.h"

enum class QueForm : uint8_t {
    I32,       // one i32 (or u32)
    FlagWord,  // u32: the next flag word (flags3, flags4)
    Text,      // a short string
    Picture,   // a short string path; its file-name part names a sprite
    Names,     // i32 n and n short strings
    Sounds,    // per flags3 bit 0 to 4: i32 n and min(n, 10) short strings
    Groups,    // five times i32 n and n TYPE_SUB_RECORD
};

struct QUE_ROW {
    uint8_t word;  // 0 flags, 1 flags2, 2 flags3, 3 flags4
    uint8_t bit;
    QueForm form;
};

constexpr int kQueRowCount = 80;
// Row r (1 to 80) at index r - 1.
extern const QUE_ROW kQueRows[kQueRowCount];

// A type record as the file holds it. values[r] and texts[r] hold row r's value (1 to 80).
struct QUE_TYPE_RECORD {
    String name;
    uint32_t flags[4] = {};
    int32_t side = 0;
    int32_t kind = 0;
    int32_t values[kQueRowCount + 1] = {};
    String texts[kQueRowCount + 1];
    std::vector<String> unitNames;
    int32_t soundCounts[kSoundListCount] = {};  // as written; only ten names follow at most
    std::vector<String> soundNames[kSoundListCount];
    std::vector<TYPE_SUB_RECORD> groups[2][kGroupLevels];  // rows 66 and 67

    // A row of flags3 or flags4 is there only when the word itself is (rows 50 and 72).
    bool Has(int row) const {
        const QUE_ROW& r = kQueRows[row - 1];
        if (r.word >= 2 && !((flags[1] >> 26) & 1u)) return false;
        if (r.word == 3 && !((flags[2] >> 31) & 1u)) return false;
        return (flags[r.word] >> r.bit) & 1u;
    }
    // Sets the row's bit (and, for rows behind flags3 or flags4, the bits that bring the word).
    void Set(int row, int32_t value);
    void SetText(int row, const String& text);
};

struct QUE_FRAME {
    uint32_t frameFlags = 0;
    uint32_t ignored = 0;
    int32_t value = 0;
    String text;
    int32_t bitValues[10] = {};  // bits 2 to 9 at their bit number
};

struct QUE_PICTURE {
    int32_t ignored[4] = {};
    String path;
    int32_t group = 0;
    int32_t offset = 0;
    size_t pairPosition = 0;  // file position of group and offset, set by the reader
};

struct QUE_SEQUENCE {
    uint32_t flags = 0;
    QUE_PICTURE picture;  // bit 7
    int32_t soundIgnored = 0;
    String sound;  // bit 9
    int32_t pair[2] = {};  // bit 0
    std::vector<QUE_FRAME> frames;  // bit 3
    std::vector<QUE_FRAME> spawns;  // bit 5
    QUE_FRAME frame10, frame11, frame12;
};

struct QUE_EXTENSION_RECORD {
    String setName;
    String typeName;
    String listName;
    int32_t ignored[5] = {};
    int32_t actionNumber = 0;
    int32_t rate = 0;
    int32_t listValue = 0;
    int32_t animation = 0;
    std::vector<QUE_SEQUENCE> sequences;
    int32_t animationKind = 0;
    int32_t kindValue = 0;  // kinds 2 and 7
    String kindText;        // kind 3
    int32_t commandFlags = 0;
    int32_t value6 = 0;
    int32_t value4 = 0;  // commandFlags bit 0
    int32_t value2 = 0;
    String text;
    String commandPicture;
    uint8_t commandByte = 0;
    int32_t params[7] = {};
    uint8_t hasNext = 0;
    int32_t next = 0;
};

// Why a record could not be read. Anything but Ok means the bytes that follow cannot be
// trusted, so the rest of the file is dropped.
enum class QueReadError : uint8_t { Ok, Truncated, BadCount };

QueReadError ReadQueTypeRecord(kl::ByteReader& in, QUE_TYPE_RECORD& record);
QueReadError ReadQueExtensionRecord(kl::ByteReader& in, QUE_EXTENSION_RECORD& record);
void WriteQueTypeRecord(kl::ByteWriter& out, const QUE_TYPE_RECORD& record);
void WriteQueExtensionRecord(kl::ByteWriter& out, const QUE_EXTENSION_RECORD& record);

// Smallest sizes in the file, against which counts are checked before anything is sized.
constexpr size_t kMinQueTypeRecord = 1 + 4 * 4;
constexpr size_t kMinQueExtensionRecord = 3 + 4 * 10 + 4 * 4 + 2 + 1 + 4 * 7 + 1 + 4;
constexpr size_t kMinQueSubRecord = 1 + 4 + 2 + 24 + 1 + 4 + 1 + 1 + 4;
constexpr size_t kMinQueFrame = 8;
constexpr size_t kMinQueSequence = 4;
constexpr int32_t kMaxQueNames = kMaxNameListCount;
