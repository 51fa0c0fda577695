#pragma once
// The records of a player's profile that the catalogue reads and writes: the result of a
// finished game (GAME_RESULT, also the best-results list of "menu.ctl") and the list of played
// missions and maps. Texts are short strings in the files (an 8-bit length and the bytes),
// numbers 32-bit little-endian, flags single bytes.
#include <cstddef>
#include <cstdint>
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

// The current player: its name and the missions and maps it has played.
struct PLAYER_PROFILE {
    int32_t version = 1;
    CMagicString playerName;  // empty while no player is chosen
    std::vector<PLAYED_MISSION> playedMissions;

    // The first entry whose three texts equal the arguments byte for byte; none when absent.
    const PLAYED_MISSION* FindPlayedMission(const CMagicString& campaign, const CMagicString& mission,
                                            const CMagicString& file) const;
    // Appends the entry, or marks a listed one won; true when the list changed.
    bool AddPlayedMission(const CMagicString& campaign, const CMagicString& mission, const CMagicString& file,
                          bool won);
};
