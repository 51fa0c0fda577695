#pragma once
// Mirroring of the start-up offset table (POINT_RECORD).
#include <cstdint>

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
