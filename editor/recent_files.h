#pragma once
// The recent-file list of the File menu: the last four campaign files opened or saved, the
// newest first, each once.
#include <string>
#include <vector>

class RecentFileList {
public:
    static constexpr size_t kCapacity = 4;

    // The path comes first; an older entry of the same path goes, and the oldest beyond four.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    void Assign(std::vector<std::string> paths);  // as kept between runs, trimmed to four
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};
