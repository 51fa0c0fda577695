#pragma once
// Writes ".que" files: the type records, then the extension records, each with its count in
// front. The inverse of the reader, for fixtures and the sample data.
#include <cstdint>
#include <vector>

#include "data/que_records.h"

namespace kl {

class QueWriter {
public:
    void AddType(const QUE_TYPE_RECORD& record) { types_.push_back(record); }
    void AddExtension(const QUE_EXTENSION_RECORD& record) { extensions_.push_back(record); }
    // The whole file.
    std::vector<uint8_t> Bytes() const;
    // Written through a temporary file and a rename; false when it could not be written.
    bool WriteTo(const char* file_name) const;

private:
    std::vector<QUE_TYPE_RECORD> types_;
    std::vector<QUE_EXTENSION_RECORD> extensions_;
};

}  // namespace kl
