#pragma once
// Saved games: a running session written completely, in 21 sections, and read back into the
// running session. The save is built in memory and put in place through a temporary file, so
// a failing save never damages the old one.
//
// The view's and the computer players' parts go through one narrow provider per section. The
// null providers write the layout of the empty state and, when reading, accept only that
// layout; the upper layers put in real ones without changing the format.
//
// Loading restarts the random state at SESSION_SEED (0 during play) and leaves RANDOM_DRAW_SUM
// as the running session has it (no section holds it; a session started for the load begins
// at 0); STATS_COUNTDOWN starts again as the session start sets it. Everything else that plays
// is saved or rebuilt alike, so a loaded game with these three put back (SetLoadedGameHook)
// goes on tick for tick as the saved one.
//
// What the save does not hold is rebuilt from what it does: the objects' records of the sight
// they put on the map and whose sight the display shows (from the players' records), so that
// the fog and the counters after a load are those of the save.
//
// The players' section holds one research byte per object type without a count: a save from a
// different type set misaligns it. What catches that: each player record checks its own
// counts and bounds, the object section checks every type index against the type list, and
// the section sizes must add up to the file; a set of the same size with other types loads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "data/mission.h"
#include "engine/text/string.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

constexpr int kSavedSectionCount = 21;
// The message log's entries a reader accepts per shown and fading list.
constexpr int32_t kMessageListCapacity = 32;
constexpr int32_t kRadarBlipCapacity = 7;
// The day-and-night value the cursor state stores while day and night change.
constexpr int32_t kDayNightValue = 5;
// A law's view request that asks for nothing.
constexpr int32_t kNoViewRequest = -1000000;

// The platform tick (ms) at which the session's playing time began; the session sets it at
// its start, a load sets it so that the saved playing time goes on.
extern uint32_t SESSION_START_TIME;
// The point a law asked the view to move to; kNoViewRequest none.
struct VIEW_REQUEST_POINT {
    int32_t x = kNoViewRequest, y = kNoViewRequest;
};
extern VIEW_REQUEST_POINT VIEW_REQUEST;
extern uint8_t VIEW_LOCKED;
extern uint8_t ORDERS_LOCKED;
extern uint8_t LAW_TEXT_SHOWN;
extern String LAW_TEXT;
// True once the running session came from a saved game (the result screen reads it).
extern bool SESSION_FROM_SAVED_GAME;

// Sections 3 and 4 are the catalogue's map and campaign descriptions (data/catalogue.h).

// Section 6's two cursor values: the cursor-set byte and the day-and-night value.
class SavedCursorState {
public:
    virtual ~SavedCursorState() = default;
    virtual uint8_t CursorSet() const { return 0; }
    virtual int32_t DayNightValue() const;  // kDayNightValue with "Менять день и ночь", else 0
    // False refuses the file.
    virtual bool Restore(uint8_t cursor_set, int32_t day_night) {
        (void)cursor_set;
        return day_night == 0 || day_night == kDayNightValue;
    }
};

// Section 13: the 8 present bytes, each followed by its computer player when 1. The null
// provider writes eight 0 bytes and refuses a present byte 1.
class SavedComputerPlayers {
public:
    virtual ~SavedComputerPlayers() = default;
    virtual void Write(kl::ByteWriter& out) const;
    // PLAYER_AI is emptied before the call.
    virtual bool Read(kl::ByteReader& in);
};

// Section 17. The null provider writes capacity 20, no entries and scroll 0, and reads a log
// with its counts in bounds, dropping the entries.
class SavedMessageLog {
public:
    virtual ~SavedMessageLog() = default;
    virtual void Write(kl::ByteWriter& out) const;
    virtual bool Read(kl::ByteReader& in);
};

// Section 21, present exactly while the local player's race is 2. The null provider writes no
// blips and reads blips as dropped ones; a file that ends before it reads as no blips.
class SavedRadar {
public:
    virtual ~SavedRadar() = default;
    virtual void Write(kl::ByteWriter& out) const;
    virtual bool Read(kl::ByteReader& in);
    virtual void Clear() {}
};

// Null puts the null provider back; the caller keeps ownership.
void SetSavedCursorState(SavedCursorState* provider);
void SetSavedComputerPlayers(SavedComputerPlayers* provider);
void SetSavedMessageLog(SavedMessageLog* provider);
void SetSavedRadar(SavedRadar* provider);

// Where each section starts in a built save, and the two fields that differ between a save
// and a save of its load (the playing time, FRAME_COUNTER).
struct SAVED_GAME_LAYOUT {
    size_t sectionStart[kSavedSectionCount + 1] = {};  // [21]: the end
    size_t playingTimeOffset = 0;
    size_t frameCounterOffset = 0;
    bool hasRadar = false;
};

// The whole save of the running session.
std::vector<uint8_t> BuildSavedGame(SAVED_GAME_LAYOUT* layout = nullptr);
// The bytes a save digest covers: the sections without section 1, the playing time,
// FRAME_COUNTER and sections 15, 17 and 21.
std::vector<uint8_t> SavedGameHashBytes(std::span<const uint8_t> save, const SAVED_GAME_LAYOUT& layout);

// Reads a save into the running session. False, with one "error.log" line naming the section
// (`name` names the file), leaving a state FreeSession frees; the caller ends the session.
bool ReadSavedGame(std::span<const uint8_t> bytes, const char* name = "");

// False when the file could not be written; the old file is then untouched.
bool SaveGame(const String& path);
// A load that fails (no file, or a damaged one) ends the session as a missing file does.
bool LoadGame(const String& path);
// Puts SaveGame and LoadGame into the session's services.
void InstallSavedGames();
// A test seam: runs after LoadGame has read a saved game, before the game plays on, so that a
// test can put back what no section holds (the random state, the draw sum, STATS_COUNTDOWN).
// None by default; an empty function removes it.
void SetLoadedGameHook(std::function<void()> hook);
