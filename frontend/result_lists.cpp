/*
 * Ranks finished games by score in two kinds of list and decides where a confirmed result goes.
 * One template does the insertion for both, through small adapters over the fixed array of best
 * results and the profile's growing list. EnterGameResult offers a result to the best list only
 * for a win, then to the player's own list regardless, and reports the higher of the two that took
 * it.
 */
#include "frontend/result_lists.h"

#include <algorithm>

#include "data/catalogue.h"
#include "frontend/scenes.h"

namespace {

// The ordered insertion over a list's few operations.
template <class LIST>
bool InsertOrdered(const GAME_RESULT& result, LIST& list, size_t count, size_t limit) {
    const int same = list.FindMap(result.map.view());
    if (same >= 0) {
        // An equal score changes nothing. A better one keeps the old place, so the list need not
        // stay sorted: 90, 50, 40 with the last raised to 70 reads 90, 50, 70.
        if (result.score <= list.Score(static_cast<size_t>(same))) return false;
        list.Replace(static_cast<size_t>(same), result);
        return true;
    }
    const size_t place = list.FirstLowerScore(result.score);
    if (place < count) {
        // The place stays valid after the drop: in a full list of 10 it is at most 9, which is
        // just the end of the 9 entries left.
        if (count >= limit) list.DropLast();
        list.Insert(place, result);
        return true;
    }
    if (count >= limit) return false;
    list.Insert(count, result);
    return true;
}

// A fixed array of which the first count entries are the list.
struct FIXED_LIST {
    GAME_RESULT* entries;
    // A reference, so that drops and insertions change the caller's count too.
    int& count;

    int FindMap(std::string_view map) const {
        for (int i = 0; i < count; ++i)
            if (entries[i].map.view() == map) return i;
        return -1;
    }
    int32_t Score(size_t index) const { return entries[index].score; }
    size_t FirstLowerScore(int32_t score) const {
        // An equal score is passed over, so of two ties the earlier entry keeps the better place.
        for (int i = 0; i < count; ++i)
            if (entries[i].score < score) return size_t(i);
        return size_t(count);
    }
    void Replace(size_t index, const GAME_RESULT& result) { CopyGameResult(result, entries[index]); }
    void DropLast() { entries[--count].Clear(); }
    void Insert(size_t place, const GAME_RESULT& result) {
        // Swapping carries the spare entry behind the list down to the place, where the copy
        // overwrites it; the array must have room for one more.
        for (int i = count; i > int(place); --i) std::swap(entries[i], entries[i - 1]);
        CopyGameResult(result, entries[place]);
        ++count;
    }
};

// The profile's list, answering from its index.
struct GROWING_LIST {
    GAME_RESULT_LIST& entries;

    int FindMap(std::string_view map) const { return entries.FindMap(map); }
    int32_t Score(size_t index) const { return entries[index].score; }
    size_t FirstLowerScore(int32_t score) const { return entries.FirstLowerScore(score); }
    void Replace(size_t index, const GAME_RESULT& result) { entries.Replace(index, result); }
    void DropLast() { entries.PopBack(); }
    void Insert(size_t place, const GAME_RESULT& result) { entries.Insert(place, result); }
};

}  // namespace

bool InsertGameResult(const GAME_RESULT& result, GAME_RESULT* list, int& count, int limit) {
    if (!list || limit <= 0) return false;
    count = std::clamp(count, 0, limit);
    FIXED_LIST fixed{list, count};
    return InsertOrdered(result, fixed, size_t(count), size_t(limit));
}

bool InsertGameResult(const GAME_RESULT& result, GAME_RESULT_LIST& list, int limit) {
    if (limit <= 0) return false;
    GROWING_LIST growing{list};
    return InsertOrdered(result, growing, list.size(), size_t(limit));
}

int CountBestResults(const CEditKLDoc& document) {
    int count = 0;
    while (count < kBestResultCount && !document.bestResults[count].map.IsEmpty()) ++count;
    return count;
}

bool IsRecordedResult(const GAME_RESULT& result, int32_t game_mode) {
    if (game_mode < 1 || game_mode > 3) return false;
    for (const PLAYER_RESULT& line : result.players)
        if (!line.name.IsEmpty() && line.won) return true;
    return false;
}

int ResultReturnScene(int32_t game_mode) {
    switch (game_mode) {
        case kGameModeCampaign: return kSceneCampaign;
        case kGameModeMap: return kSceneMap;
        default: return kSceneMenuMain;
    }
}

RESULT_ENTERED EnterGameResult(const GAME_RESULT& result, CEditKLDoc& document, int local_player) {
    int best = CountBestResults(document);
    const int local = std::clamp(local_player, 0, kResultPlayerCount - 1);
    const bool to_best = result.players[local].won && InsertGameResult(result, document.bestResults, best, kBestResultCount);
    // A statement of its own, so that a result the best list took is still offered to the own
    // list.
    const bool to_own = InsertGameResult(result, document.profile.ownResults, kOwnResultLimit);
    return to_best ? kEnteredBest : to_own ? kEnteredOwn : kEnteredNone;
}
