/*
 * Moves short strings between binary data and String, cuts paths to their file names, collects
 * deferred minimap marks and mirrors the start-up offset table. ReadShortString hands back one
 * shared buffer, so a second read replaces the first result. Marks go to whichever batch the
 * global pointer names, and the list and the table are mirrored by one template.
 */
#include "data/file_strings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

MINIMAP_MARK_BATCH* CURRENT_MINIMAP_MARKS = nullptr;

namespace {

String& SharedShortString() {
    static String buffer;
    return buffer;
}

// Negation that wraps for the lowest value instead of overflowing.
int32_t Negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

template <typename Entry>
void MirrorEntries(Entry* destination, int32_t& destination_count, const Entry* source,
                   int32_t source_count, bool negate) {
    // A count outside 0 to 100 is clamped, which keeps the loop inside the fixed arrays.
    const int32_t count = std::clamp(source_count, int32_t{0}, POINT_RECORD::kCapacity);
    destination_count = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The point is copied out before the writes: with one record as both source and
        // destination, writing out.x would spoil the x the swap still needs.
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

const String& ReadShortString(kl::ByteReader& in) {
    String& buffer = SharedShortString();
    const uint8_t length = in.U8();
    if (length == 0 || !in.ok() || in.remaining() < length) {
        in.Skip(length);  // fails and moves to the end when the bytes are not all there
        buffer = String();
        return buffer;
    }
    buffer = String(reinterpret_cast<const char*>(in.Current()), length);
    in.Skip(length);
    return buffer;
}

bool WriteShortString(kl::ByteWriter& out, const String& text) {
    const uint8_t length = static_cast<uint8_t>(text.length);
    out.U8(length);
    out.Bytes(text.text, length);
    return text.length == length;
}

String GetFileName(const String& path) {
    const std::string_view all = path.view();
    const size_t separator = all.find_last_of("\\/");
    if (separator == std::string_view::npos) return path;
    return String(all.substr(separator + 1));
}

MINIMAP_MARK* MINIMAP_MARK_BATCH::Append() {
    // Growing moves the marks to a new array, so a pointer from an earlier Append is no longer
    // valid afterwards.
    if (count >= capacity) {
        auto grown = std::make_unique<MINIMAP_MARK[]>(static_cast<size_t>(capacity) + kGrowth);
        std::copy(items.get(), items.get() + count, grown.get());
        items = std::move(grown);
        capacity += kGrowth;
    }
    // Clear resets just the count, so a reused place still holds its old mark and is zeroed here.
    MINIMAP_MARK* mark = &items[count++];
    *mark = MINIMAP_MARK{};
    return mark;
}

MINIMAP_MARK* AppendCellChange() {
    return CURRENT_MINIMAP_MARKS != nullptr ? CURRENT_MINIMAP_MARKS->Append() : nullptr;
}

void MirrorPointList(POINT_RECORD& destination, const POINT_RECORD& source, bool negate) {
    MirrorEntries(destination.list, destination.listCount, source.list, source.listCount, negate);
}

void MirrorPointTable(POINT_RECORD& destination, const POINT_RECORD& source, bool negate) {
    MirrorEntries(destination.table, destination.tableCount, source.table, source.tableCount, negate);
}
