#pragma once
// Short strings of the binary files (an 8-bit length and the bytes), the file-name helper,
// and two small helpers shared by the map code and the start-up tables: the batch of deferred
// minimap marks and the mirroring of the start-up offset table.
#include <cstdint>
#include <memory>

#include "engine/base/byte_io.h"
#include "engine/text/string.h"

// Reads a length byte and that many bytes into the one shared short-string buffer and answers
// it; the text stays valid until the next call, so callers copy it. A length of 0, or bytes
// missing at the end of the input (the reader then fails), leave the buffer empty.
const String& ReadShortString(kl::ByteReader& in);

// Writes the low 8 bits of the length and that many bytes, as the files have it: a text of
// 256 bytes is stored as an empty one, one of 300 as its first 44 bytes. Answers false when
// the text was not stored whole, so a caller can tell.
bool WriteShortString(kl::ByteWriter& out, const String& text);

// The part of a path after its last "\" (or "/"); the whole path when it has neither.
String GetFileName(const String& path);

// A deferred change of one minimap cell, applied after the frame by the game view.
struct MINIMAP_MARK {
    int16_t row = 0;
    int16_t column = 0;
    int16_t code = 0;
};

struct MINIMAP_MARK_BATCH {
    static constexpr int32_t kGrowth = 20;

    int32_t count = 0;
    int32_t capacity = 0;
    std::unique_ptr<MINIMAP_MARK[]> items;

    // A new mark at the end (zeroed, for the caller to fill); a full batch grows by 20.
    MINIMAP_MARK* Append();
    void Clear() { count = 0; }
};

// The batch the running simulation step has made current; none outside such a step.
extern MINIMAP_MARK_BATCH* CURRENT_MINIMAP_MARKS;

// Appends a mark to the current batch and answers it; none when no batch is current.
MINIMAP_MARK* AppendCellChange();

// The start-up table of offsets: a list of up to 100 entries of four values and a table of
// up to 100 entries of three. The first two values of an entry are a point (x, y).
struct POINT_LIST_ENTRY {
    int32_t x = 0;
    int32_t y = 0;
    int32_t value = 0;
    int32_t extra = 0;  // never touched by the mirroring
};

struct POINT_TABLE_ENTRY {
    int32_t x = 0;
    int32_t y = 0;
    int32_t value = 0;
};

struct POINT_RECORD {
    static constexpr int32_t kCapacity = 100;

    int32_t listCount = 0;
    POINT_LIST_ENTRY list[kCapacity];
    int32_t tableCount = 0;
    POINT_TABLE_ENTRY table[kCapacity];
};

// The destination's list becomes the source's list with every point (x, y) turned into
// (-x, -y) when negate is set and into (y, x) when it is clear; the third value is copied.
// Applied with negate set and then clear, a point (x, y) ends as (-y, -x). Destination and
// source may be the same record.
void MirrorPointList(POINT_RECORD& destination, const POINT_RECORD& source, bool negate);
// The same for the table.
void MirrorPointTable(POINT_RECORD& destination, const POINT_RECORD& source, bool negate);
