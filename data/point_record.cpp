/*
 * Copies a point record's list or table into another record with the coordinates of its points
 * either negated or swapped.
 */
#include "data/point_record.h"

#include <algorithm>

namespace {

// Negation that wraps for the lowest value instead of overflowing.
int32_t Negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

template <typename Entry>
void MirrorEntries(Entry* destination, int32_t& destination_count, const Entry* source,
                   int32_t source_count, bool negate) {
    // A count outside 0 to 100 is clamped: -1 copies nothing, 150 copies 100 entries.
    const int32_t count = std::clamp(source_count, int32_t{0}, POINT_RECORD::kCapacity);
    destination_count = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Both coordinates are read before either is written; otherwise swapping (3, 5) within one
        // record would give (5, 5).
        const int32_t x = source[i].x;
        const int32_t y = source[i].y;
        const int32_t value = source[i].value;
        Entry& out = destination[destination_count++];
        out.x = negate ? Negate(x) : y;
        out.y = negate ? Negate(y) : x;
        out.value = value;
    }
}

}  // namespace

void MirrorPointList(POINT_RECORD& destination, const POINT_RECORD& source, bool negate) {
    MirrorEntries(destination.list, destination.listCount, source.list, source.listCount, negate);
}

void MirrorPointTable(POINT_RECORD& destination, const POINT_RECORD& source, bool negate) {
    MirrorEntries(destination.table, destination.tableCount, source.table, source.tableCount, negate);
}
