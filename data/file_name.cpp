/*
 * Searches back for either separator: "a\b/c.klc" gives "c.klc", and "maps\" an empty text.
 */
#include "data/file_name.h"

#include <string_view>

String GetFileName(const String& path) {
    const std::string_view all = path.view();
    const size_t separator = all.find_last_of("\\/");
    if (separator == std::string_view::npos) return path;
    return String(all.substr(separator + 1));
}
