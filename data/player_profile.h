#pragma once
// The records of a player's profile that the catalogue reads and writes: the result of a
// finished game (GAME_RESULT, also the best-results list of "menu.ctl") and the list of played
// missions and maps. Texts are short strings in the files (an 8-bit length and the bytes),
// numbers 32-bit little-endian, flags single bytes.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/text/magic_string.h"

constexpr int kResultPlayerCount = 8;
constexpr int kPlayerResultValues = 22;
// A result with its twelve texts empty.
constexpr size_t kMinGameResultBytes = 736;

// One player's line of a finished game. values: [0] colour, [1] race (1 Rovivadi, 2 Karvon),
// [2] to [9] the resource pairs (wood, stones, minerals, energy), [10] to [21] six counters in
// pairs of number and score.
struct PLAYER_RESULT {
    CMagicString name;  // empty: no such player
    uint8_t won = 0;
    uint8_t ally = 0;
    int32_t values[kPlayerResultValues] = {};

    bool Read(kl::ByteReader& in);
    // False when the name was longer than a short string holds (its low 8 bits were stored).
    bool Write(kl::ByteWriter& out) const;
};
void CopyPlayerResult(PLAYER_RESULT& to, const PLAYER_RESULT& from);

// One finished game. A record never filled has empty texts and zeros.
struct GAME_RESULT {
    CMagicString player;  // profile name of the local player
    CMagicString map;     // map or mission name
    CMagicString file;    // map or campaign file, without folder
    CMagicString time;    // hours ":" minutes, no leading zeros
    int32_t score = 0;
    PLAYER_RESULT players[kResultPlayerCount];

    // False when the input ends inside the record (the reader then fails).
    bool Read(kl::ByteReader& in);
    bool Write(kl::ByteWriter& out) const;
    void Clear() { *this = GAME_RESULT(); }
};
void CopyGameResult(const GAME_RESULT& from, GAME_RESULT& to);

// A growing list of results in list order (the player's own results; game_result_list.cpp). The
// entries are held by pointer, so that an insertion moves pointers rather than records, and an
// index of their map texts and whether their scores fall answers the questions of an ordered
// insertion without walking the list. Writing through the non-const operator[] (or resize)
// makes the index be built again at its next use.
class GAME_RESULT_LIST {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GAME_RESULT;
        using difference_type = std::ptrdiff_t;
        using pointer = const GAME_RESULT*;
        using reference = const GAME_RESULT&;
        explicit const_iterator(std::vector<std::unique_ptr<GAME_RESULT>>::const_iterator at) : at_(at) {}
        const GAME_RESULT& operator*() const { return **at_; }
        const GAME_RESULT* operator->() const { return at_->get(); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        std::vector<std::unique_ptr<GAME_RESULT>>::const_iterator at_;
    };

    GAME_RESULT_LIST() = default;
    GAME_RESULT_LIST(const GAME_RESULT_LIST& other);
    GAME_RESULT_LIST& operator=(const GAME_RESULT_LIST& other);
    GAME_RESULT_LIST(GAME_RESULT_LIST&&) noexcept = default;
    GAME_RESULT_LIST& operator=(GAME_RESULT_LIST&&) noexcept = default;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const GAME_RESULT& operator[](size_t index) const { return *entries_[index]; }
    GAME_RESULT& operator[](size_t index) {
        stale_ = true;
        return *entries_[index];
    }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }
    void clear();
    void reserve(size_t count) { entries_.reserve(count); }
    void push_back(GAME_RESULT result);
    // New entries are never-filled records.
    void resize(size_t count);

    // The first entry whose map text equals the text byte for byte; -1 when none does.
    int FindMap(std::string_view map) const;
    // The first entry whose score is lower than the score; size() when none is.
    size_t FirstLowerScore(int32_t score) const;
    // The entry at index becomes a copy of the result, in its place.
    void Replace(size_t index, const GAME_RESULT& result);
    // A copy of the result goes in at index (at most size()); the entries from there move down.
    void Insert(size_t index, const GAME_RESULT& result);
    void PopBack();

private:
    struct MAP_ENTRIES {
        size_t count = 0;
        const GAME_RESULT* first = nullptr;
    };
    void BuildIndex() const;
    void Forget(const GAME_RESULT& entry);
    // Whether the entry at index scores no more than the one before and no less than the next.
    bool InOrderAt(size_t index) const;

    std::vector<std::unique_ptr<GAME_RESULT>> entries_;
    mutable std::unordered_map<std::string, MAP_ENTRIES> maps_;
    mutable bool stale_ = false;
    mutable bool falling_ = true;  // every score at most the one before it
};

// A campaign mission (campaign, mission, campaign file) or a map (empty, map, map file) that
// the player has played.
struct PLAYED_MISSION {
    CMagicString campaign;
    CMagicString mission;
    CMagicString file;
    uint8_t won = 0;

    void Assign(const PLAYED_MISSION& other) { *this = other; }
    bool Read(kl::ByteReader& in);
    bool Write(kl::ByteWriter& out) const;
};

// Screen modes are width * 10000 + height.
constexpr int32_t kDefaultScreenMode = 8000600;

// The player's remembered choices: the campaign and map selections and nine numbers.
struct PROFILE_SETTINGS {
    CMagicString campaignName;
    CMagicString missionName;
    CMagicString campaignFile;
    CMagicString campaignFolder;
    uint8_t campaignSelected = 0;
    CMagicString mapName;
    CMagicString mapFile;
    CMagicString mapFolder;
    uint8_t mapSelected = 0;
    int32_t raceFilter = 3;  // 3 both races, 1 Karvon, 2 Rovivadi
    int32_t colour = 5006;   // no colour; only kept
    int32_t digitalVolume = 3;
    int32_t musicVolume = 3;
    int32_t gameSpeed = 2;
    int32_t mouseSpeed = 3;
    int32_t mouseScroll = 1;
    int32_t keyScroll = 3;
    int32_t screenMode = kDefaultScreenMode;  // width * 10000 + height

    // Everything but the two folders back to the defaults; the screen mode becomes the display
    // device's current mode (800 x 600 without a device).
    void SetDefaults();
    // Four texts, a flag, three texts, a flag, nine numbers. A screen mode below 4 is the older
    // form, an index: 0 800 x 600, 1 1024 x 768, 3 1280 x 1024, any other 1152 x 864.
    bool Read(kl::ByteReader& in);
    bool Write(kl::ByteWriter& out) const;
};
// The marker after the settings of "control.usr"; without it the file is of the oldest form.
constexpr int32_t kProfileMarker = -523465;

// A player name that can become a folder name: not empty, at most 255 bytes (what the file
// holds), not ".", without "..", separators or control bytes.
bool IsValidPlayerName(std::string_view name);

// The current player ("control.usr" in the player's folder under the Users folder).
struct PLAYER_PROFILE {
    int32_t version = 1;
    CMagicString playerName;  // empty while no player is chosen
    CMagicString currentServer;
    PROFILE_SETTINGS settings;
    GAME_RESULT_LIST ownResults;
    std::vector<PLAYED_MISSION> playedMissions;
    std::vector<CMagicString> servers;

    PLAYER_PROFILE();
    PLAYER_PROFILE(const PLAYER_PROFILE&) = default;
    PLAYER_PROFILE& operator=(const PLAYER_PROFILE&) = default;
    // Saves the current player's file.
    ~PLAYER_PROFILE();

    const CMagicString& GetName() const { return playerName; }
    // Settings to their defaults, the three lists emptied; name, server and version stay.
    void Clear();
    // The "control.usr" body. A file that ends after a whole part (an older, shorter file)
    // leaves the rest as it was and answers true; a file cut inside a record, or with an
    // impossible count, answers false (the lists read so far are kept).
    bool Read(kl::ByteReader& in);
    void Write(kl::ByteWriter& out) const;
    // Reads the player's "control.usr"; a missing folder or file clears the profile, a damaged
    // file clears it and writes a line to "error.log". Nothing with an empty name or without a
    // platform.
    void Load();
    // Writes the player's "control.usr" through a temporary file renamed over the old one,
    // making the player's folder; false when nothing was written (no name, no platform, a name
    // that cannot be a folder, a folder or file that cannot be made).
    bool Save() const;
    // Saves the old player, then makes name current (the platform's user too), clears and
    // loads. A name that cannot be a folder name is refused with a line in "error.log" and
    // nothing changes: answers false.
    bool SetPlayer(const CMagicString& name);

    // The first entry whose three texts equal the arguments byte for byte; none when absent.
    const PLAYED_MISSION* FindPlayedMission(const CMagicString& campaign, const CMagicString& mission,
                                            const CMagicString& file) const;
    // Appends the entry, or marks a listed one won; true when the list changed.
    bool AddPlayedMission(const CMagicString& campaign, const CMagicString& mission, const CMagicString& file,
                          bool won);
    // Appends the name when it is not listed; it becomes the current server either way.
    void AddServer(const CMagicString& name);
    // Takes the first equal entry out; the current server empties when it was that name.
    void RemoveServer(const CMagicString& name);
    // A copy of server index, or of the current server for -1.
    CMagicString GetServer(int index) const;
};

// The history copies of a map's game in the current player's folder: name + ".hsr" (the order
// history) and name + ".inp" (the frame history). Empty without a current player, or for a name
// that may not become part of a path.
std::string GetHistoryHsrPath(std::string_view name);
std::string GetHistoryInpPath(std::string_view name);

// The catalogue's player change: the named profile becomes current (PLAYER_PROFILE::SetPlayer).
bool SelectProfile(PLAYER_PROFILE& profile, const CMagicString& name);
