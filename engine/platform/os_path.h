#pragma once
// Path helpers between the system's CP1251 names and the OS's UTF-8 paths.
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// The UTF-8 form of a CP1251 name, with every "\" turned into "/".
std::string NameToOsPath(std::string_view cp1251_name);
// The CP1251 text of an OS path (characters outside CP1251 become '?').
std::string OsPathToText(std::string_view utf8_path);

// name made absolute against base (absolute, UTF-8) and normalised: no ".", no "..", no
// doubled or trailing separators ("/" stays "/").
std::string AbsoluteOsPath(std::string_view utf8_name, std::string_view base);

// An absolute normalised path with every part that does not exist replaced by an existing
// entry of its folder whose name differs only in case (the first in name order); from the
// first part that has no such entry on, the parts stay as given.
std::string ResolveIgnoringCase(const std::string& absolute_path);

// Names (UTF-8) compared ignoring the case of Latin and Cyrillic letters.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// Order for listings: ignoring case first, then by bytes.
bool NameLessForListing(std::string_view a, std::string_view b);
// "*" and "?" wildcards, ignoring case.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// The rule of a file search by extension (UTF-8): "*" takes every name, an empty extension
// the names without a dot, any other e the names matching "*." + e ignoring case.
bool MatchesExtension(std::string_view name, std::string_view extension);
// The names of an OS folder's entries as CP1251 texts, in listing order: its sub-folders but
// "." and "..", or with folders false its other entries whose UTF-8 name passes
// MatchesExtension (extension in UTF-8). None when the folder cannot be read.
std::vector<std::string> ListOsFolder(const std::string& os_folder, bool folders, std::string_view extension = "*");

// Creates every missing folder of an absolute normalised path, existing parts found ignoring
// case. When a part cannot be made, the folders made by this call are removed again (last
// first, stopping at the first that cannot be removed) and the answer is false.
bool CreateOsFolderPath(const std::string& absolute_path);

// The shared application-data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
// Empty when neither can be found.
std::string SharedDataFolder();

}  // namespace kl
