/*
 * Builds the whole file image in memory before any of it goes to disk, with type records ahead of
 * the extensions that add to them.
 */
#include "data/que_writer.h"

#include "engine/base/file_io.h"
#include "engine/platform/platform.h"

namespace kl {

std::vector<uint8_t> QueWriter::Bytes() const {
    ByteWriter out;
    // The count is written even when zero, so an empty writer still yields two counts.
    out.I32(static_cast<int32_t>(types_.size()));
    for (const QUE_TYPE_RECORD& r : types_) WriteQueTypeRecord(out, r);
    out.I32(static_cast<int32_t>(extensions_.size()));
    for (const QUE_EXTENSION_RECORD& r : extensions_) WriteQueExtensionRecord(out, r);
    return out.bytes();
}

bool QueWriter::WriteTo(const char* file_name) const {
    const std::vector<uint8_t> bytes = Bytes();
    return WriteFileReplacing(OsPathOfName(file_name), bytes.data(), bytes.size());
}

}  // namespace kl
