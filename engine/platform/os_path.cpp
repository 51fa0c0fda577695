/*
 * Turns CP1251 names into absolute UTF-8 paths and finds existing entries on a case-sensitive file
 * system as if case did not matter. A name usually passes through NameToOsPath, then
 * AbsoluteOsPath, then ResolveIgnoringCase or CreateOsFolderPath, which walk the path from the
 * root part by part. Comparison, sorting and wildcards share one folding to code points, so they
 * agree on which names are equal.
 */
#include "engine/platform/os_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/base/cp1251.h"

namespace kl {
namespace {

// The first value past the last Unicode code point, so a malformed byte can never equal a real
// character.
constexpr char32_t kMalformed = 0x110000;  // plus the byte: malformed bytes compare as themselves

// Cyrillic capitals lie in two blocks with different distances to their small letters: 0x410
// becomes 0x430, but 0x401 becomes 0x451. The pair 0x490 and 0x491 are neighbours.
char32_t FoldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x490) return 0x491;
    return c;
}

std::u32string FoldedCodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        char32_t c = DecodeUtf8(s, i);
        if (c == 0xFFFFFFFF) c = kMalformed + static_cast<unsigned char>(s[start]);
        out.push_back(FoldCase(c));
    }
    return out;
}

// lstat does not follow links, so a link whose target is gone still counts as an existing entry.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a folder passes as a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> SplitParts(std::string_view path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        const size_t j = path.find('/', i);
        const size_t end = j == std::string_view::npos ? path.size() : j;
        // Empty parts are dropped: "/a//b/" gives "a" and "b".
        if (end > i) parts.emplace_back(path.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The entry of folder whose name matches name ignoring case; empty when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    const std::u32string wanted = FoldedCodePoints(name);
    std::string best;
    while (dirent* entry = readdir(dir)) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..") continue;
        if (FoldedCodePoints(entry_name) != wanted) continue;
        // readdir returns entries in no fixed order; taking the smallest by bytes makes the choice
        // repeatable when several names differ only in case.
        if (best.empty() || entry_name < best) best = entry_name;
    }
    closedir(dir);
    return best;
}

}  // namespace

std::string NameToOsPath(std::string_view cp1251_name) {
    std::string utf8 = Cp1251ToUtf8(cp1251_name);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
}

std::string OsPathToText(std::string_view utf8_path) { return Utf8ToCp1251(utf8_path); }

std::string AbsoluteOsPath(std::string_view utf8_name, std::string_view base) {
    std::string joined;
    if (!utf8_name.empty() && utf8_name[0] == '/')
        joined = utf8_name;
    else
        joined = std::string(base) + "/" + std::string(utf8_name);
    std::vector<std::string> parts;
    for (std::string& part : SplitParts(joined)) {
        if (part == ".") continue;
        if (part == "..") {
            // At the root ".." is ignored, and links are not consulted: "../x" against "/a/b"
            // gives "/a/x", while "../../../x" gives "/x".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// An exact path wins at once. Otherwise each missing part is looked up in the folder found so far:
// with only "/data/Maps" on disk, "/Data/MAPS/new.txt" becomes "/data/Maps/new.txt".
std::string ResolveIgnoringCase(const std::string& absolute_path) {
    if (Exists(absolute_path)) return absolute_path;
    const std::vector<std::string> parts = SplitParts(absolute_path);
    std::string path = "/";
    size_t i = 0;
    for (; i < parts.size(); ++i) {
        std::string next = Join(path, parts[i]);
        if (!Exists(next)) {
            const std::string found = FindIgnoringCase(path, parts[i]);
            if (found.empty()) break;
            next = Join(path, found);
        }
        path = std::move(next);
    }
    // Nothing can exist below a missing part, so the rest is appended without looking.
    for (; i < parts.size(); ++i) path = Join(path, parts[i]);
    return path;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return FoldedCodePoints(a) == FoldedCodePoints(b);
}

bool NameLessForListing(std::string_view a, std::string_view b) {
    const std::u32string fa = FoldedCodePoints(a);
    const std::u32string fb = FoldedCodePoints(b);
    if (fa != fb) return fa < fb;
    return a < b;
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    const std::u32string n = FoldedCodePoints(name);
    const std::u32string p = FoldedCodePoints(pattern);
    // Greedy matching with one back-tracking point for the last "*".
    size_t ni = 0, pi = 0, star = std::u32string::npos, star_n = 0;
    // A "*" in the pattern is a wildcard even where the name holds a "*" too.
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            star = pi++;
            star_n = ni;
        } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++ni;
            ++pi;
        } else if (star != std::u32string::npos) {
            // On a mismatch the last "*" swallows one more character and matching restarts behind
            // it. For "aab" and "*ab", the first try fails at the second "a"; the star then takes
            // the first "a" and "ab" matches.
            pi = star + 1;
            ni = ++star_n;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

bool MatchesExtension(std::string_view name, std::string_view extension) {
    // Both special cases are needed because the general pattern demands a dot: "*.*" would miss
    // "readme", and "*." would take only names ending in a dot.
    if (extension == "*") return true;
    if (extension.empty()) return name.find('.') == std::string_view::npos;
    return MatchesWildcard(name, "*." + std::string(extension));
}

std::vector<std::string> ListOsFolder(const std::string& os_folder, bool folders, std::string_view extension) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms do not throw; an error ends the loop, and names gathered before it are
    // still returned.
    for (std::filesystem::directory_iterator it(os_folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code type_error;
        if (it->is_directory(type_error) != folders) continue;
        std::string name = it->path().filename().string();
        if (folders || MatchesExtension(name, extension)) names.push_back(std::move(name));
    }
    // Sorting comes before the conversion, because the ordering decodes UTF-8 and the conversion
    // can turn different characters into the same '?'.
    std::sort(names.begin(), names.end(), NameLessForListing);
    for (std::string& name : names) name = OsPathToText(name);
    return names;
}

bool CreateOsFolderPath(const std::string& absolute_path) {
    const std::vector<std::string> parts = SplitParts(absolute_path);
    std::vector<std::string> made;
    std::string path = "/";
    bool ok = true;
    for (const std::string& part : parts) {
        std::string next = Join(path, part);
        if (!Exists(next)) {
            const std::string found = FindIgnoringCase(path, part);
            if (!found.empty()) next = Join(path, found);
        }
        if (!IsFolder(next)) {
            if (mkdir(next.c_str(), 0777) == 0) {
                // Only folders made here are recorded, so the roll-back leaves those that were
                // there before.
                made.push_back(next);
            } else if (errno != EEXIST || !IsFolder(next)) {
                ok = false;
                break;
            }
        }
        path = std::move(next);
    }
    if (ok) return true;
    // Deepest first, since rmdir removes only empty folders.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (rmdir(it->c_str()) != 0) break;
    return false;
}

std::string SharedDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as it would depend on the process's current folder.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    std::string home_folder = home && home[0] == '/' ? home : "";
    if (home_folder.empty()) {
        // Without an absolute HOME the user database supplies the home folder.
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
            home_folder = user->pw_dir;
    }
    if (home_folder.empty()) return {};
    return AbsoluteOsPath(".local/share", home_folder);
}

}  // namespace kl
