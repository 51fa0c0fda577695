/*
 * Keeps a short newest-first list of paths without duplicates or empty entries.
 */
#include "editor/recent_files.h"

#include <algorithm>

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    Remove(path);
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kCapacity) paths_.resize(kCapacity);
}

void RecentFileList::Remove(const std::string& path) { std::erase(paths_, path); }

void RecentFileList::Assign(std::vector<std::string> paths) {
    paths_.clear();
    // Adding from the back leaves the first path on top.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) Add(*it);
}
