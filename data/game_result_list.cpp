/*
 * Keeps a list of game results with an index, built only when needed, that tells where a map first
 * occurs and where the scores drop below a given one. The entries own their results on the heap,
 * so the index can hold plain pointers that survive the vector growing or shifting. While stale_
 * is set the index must not be read, and both look-ups rebuild it first; falling_ means that no
 * score exceeds the one before it. Changes patch the index where that is cheap and otherwise mark
 * it stale.
 */
#include <algorithm>

#include "data/player_profile.h"

namespace {

std::string MapKey(const GAME_RESULT& result) { return std::string(result.map.view()); }

}  // namespace

// Only the results are copied: the other list's index points at its own entries.
GAME_RESULT_LIST::GAME_RESULT_LIST(const GAME_RESULT_LIST& other) : stale_(true) {
    entries_.reserve(other.entries_.size());
    for (const auto& entry : other.entries_) entries_.push_back(std::make_unique<GAME_RESULT>(*entry));
}

GAME_RESULT_LIST& GAME_RESULT_LIST::operator=(const GAME_RESULT_LIST& other) {
    // The copy is complete before this list changes, and the temporary is then moved in.
    if (this != &other) *this = GAME_RESULT_LIST(other);
    return *this;
}

void GAME_RESULT_LIST::clear() {
    entries_.clear();
    maps_.clear();
    stale_ = false;
    falling_ = true;
}

void GAME_RESULT_LIST::push_back(GAME_RESULT result) {
    if (!entries_.empty() && entries_.back()->score < result.score) falling_ = false;
    entries_.push_back(std::make_unique<GAME_RESULT>(std::move(result)));
    if (stale_) return;
    MAP_ENTRIES& entries = maps_[MapKey(*entries_.back())];
    if (entries.count++ == 0) entries.first = entries_.back().get();
}

void GAME_RESULT_LIST::resize(size_t count) {
    while (entries_.size() > count) entries_.pop_back();
    while (entries_.size() < count) entries_.push_back(std::make_unique<GAME_RESULT>());
    stale_ = true;
}

void GAME_RESULT_LIST::BuildIndex() const {
    maps_.clear();
    falling_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const GAME_RESULT& entry = *entries_[i];
        MAP_ENTRIES& entries = maps_[MapKey(entry)];
        if (entries.count++ == 0) entries.first = &entry;
        if (i > 0 && entries_[i - 1]->score < entry.score) falling_ = false;
    }
    stale_ = false;
}

// Call this before the entry leaves the list or changes its map: it is found by its old key and
// compared by address.
void GAME_RESULT_LIST::Forget(const GAME_RESULT& entry) {
    if (stale_) return;
    const auto found = maps_.find(MapKey(entry));
    if (found == maps_.end()) return;
    if (--found->second.count == 0) {
        maps_.erase(found);
    } else if (found->second.first == &entry) {
        stale_ = true;  // the next entry with that map is not known
    }
}

int GAME_RESULT_LIST::FindMap(std::string_view map) const {
    if (stale_) BuildIndex();
    const auto found = maps_.find(std::string(map));
    if (found == maps_.end()) return -1;
    const GAME_RESULT* first = found->second.first;
    // Positions shift on insertion, so the index stores an address and the position is searched
    // for here.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == first) return static_cast<int>(i);
    return -1;
}

size_t GAME_RESULT_LIST::FirstLowerScore(int32_t score) const {
    if (stale_) BuildIndex();
    if (falling_) {
        // Equal scores count as not lower: among 90, 70, 70, 40 a score of 70 gives 3, 95 gives 0
        // and 10 gives 4, the size.
        const auto place = std::partition_point(entries_.begin(), entries_.end(),
                                                [score](const auto& entry) { return entry->score >= score; });
        return static_cast<size_t>(place - entries_.begin());
    }
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->score < score) return i;
    return entries_.size();
}

// In a list that was falling, one changed entry can break the order only against its neighbours.
bool GAME_RESULT_LIST::InOrderAt(size_t index) const {
    const int32_t score = entries_[index]->score;
    if (index > 0 && entries_[index - 1]->score < score) return false;
    if (index + 1 < entries_.size() && entries_[index + 1]->score > score) return false;
    return true;
}

void GAME_RESULT_LIST::Replace(size_t index, const GAME_RESULT& result) {
    if (index >= entries_.size()) return;
    GAME_RESULT& entry = *entries_[index];
    if (!(entry.map == result.map)) {
        Forget(entry);
        stale_ = true;
    }
    CopyGameResult(result, entry);
    if (!stale_ && falling_) falling_ = InOrderAt(index);
}

void GAME_RESULT_LIST::Insert(size_t index, const GAME_RESULT& result) {
    index = std::min(index, entries_.size());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::make_unique<GAME_RESULT>(result));
    if (stale_) return;
    if (falling_) falling_ = InOrderAt(index);
    MAP_ENTRIES& entries = maps_[MapKey(result)];
    // A later entry of the same map may have been the first of it until now.
    if (entries.count++ == 0) {
        entries.first = entries_[index].get();
    } else {
        // Which of the two comes first is not worked out, so the next look-up rebuilds.
        stale_ = true;
    }
}

void GAME_RESULT_LIST::PopBack() {
    if (entries_.empty()) return;
    Forget(*entries_.back());
    entries_.pop_back();
}
