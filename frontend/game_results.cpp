/*
 * Turns the session's player records into the lines of a game result, scores them and records the
 * finished game in the profile. FillGameResult lays out each line's values as colour, race,
 * resource pairs (2-9) and counters (10-21), and the score functions read those same positions, so
 * the two must change together. RecordGameResults saves the running options, has the result filled
 * and then takes the local player's win flag and the file name from it. Filling also shortens the
 * shared SessionWorldPath to its last part.
 */
#include "frontend/game_results.h"

#include <algorithm>
#include <limits>

#include "data/catalogue.h"
#include "data/file_name.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"
#include "frontend/text_operations.h"
#include "sim/player_state.h"

namespace {

constexpr int32_t kKarvonRace = 2;
constexpr int kColourValue = 0;
constexpr int kRaceValue = 1;
constexpr int kFirstPairValue = 2;      // four pairs (received, spent): wood, stone, minerals, energy
constexpr int kFirstCounterValue = 10;  // six pairs (count, score) of units and buildings
constexpr int kResourceKinds = 4;
constexpr int kSpentResults = 4;        // the player record's results: received 0-3, spent 4-7
constexpr int kFirstCounterResult = 8;
constexpr int kCounterValues = 12;

// Two scores of 2000000000 add up to 4000000000, which comes back as 2147483647 rather than a
// negative number.
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Answers 64 bits so that the sums and the doubling in the score functions are done wide, before
// Clamp32 narrows them.
int64_t Value(const PLAYER_RESULT& result, int index) { return result.values[index]; }

bool TakesPart(const PLAYER_STATE& record) {
    return record.state == kPlayerPlaying || record.state == kPlayerOut || record.state == kPlayerWon;
}

}  // namespace

// Positions 2 to 7 are wood, stone and minerals, 8 and 9 energy, each received then spent. Wood
// 100 and 50, minerals 40 and 10, energy 30 and 20 give 200 + 2 * 50 = 300.
int32_t ResourceScore(const PLAYER_RESULT& r) {
    int64_t sum = 0;
    for (int i = 2; i <= 7; ++i) sum += Value(r, i);
    return Clamp32(sum + 2 * (Value(r, 8) + Value(r, 9)));
}

// The odd positions hold the scores of the (count, score) pairs; the counts beside them are not
// used. Made 500, destroyed 200 and lost 300 give 400; heavy losses can make the result negative.
int32_t UnitScore(const PLAYER_RESULT& r) { return Clamp32(Value(r, 11) + Value(r, 15) - Value(r, 19)); }

int32_t BuildingScore(const PLAYER_RESULT& r) { return Clamp32(Value(r, 13) + Value(r, 17) - Value(r, 21)); }

// The parts arrive already clamped, and their sum is taken wide and clamped again.
int32_t TotalScore(const PLAYER_RESULT& r) {
    return Clamp32(int64_t(ResourceScore(r)) + int64_t(UnitScore(r)) + int64_t(BuildingScore(r)));
}

void FillGameResult(GAME_RESULT& result, const PLAYER_PROFILE& profile, uint32_t start_time, uint32_t now) {
    // The number is used as an index below, into the allied entries and the result lines, so it is
    // forced into range first.
    const int local = std::clamp(LOCAL_PLAYER, 0, kPlayerCount - 1);
    for (int p = 0; p < kResultPlayerCount && p < kPlayerCount; ++p) {
        PLAYER_RESULT& line = result.players[p];
        // A line without a name stands for no player; nothing of an earlier game stays in it.
        line = PLAYER_RESULT();
        const PLAYER_STATE& record = PLAYERS[p];
        if (!TakesPart(record)) continue;
        line.values[kColourValue] = record.colour;
        line.values[kRaceValue] = record.race;
        // Received and spent lie four apart in the record but side by side in the line: for
        // minerals, k = 2, results 2 and 6 go to values 6 and 7.
        for (int k = 0; k < kResourceKinds; ++k) {
            // The Karvon have no wood and stone to count.
            if (record.race == kKarvonRace && k < 2) continue;
            line.values[kFirstPairValue + 2 * k] = record.results[static_cast<size_t>(k)];
            line.values[kFirstPairValue + 2 * k + 1] = record.results[static_cast<size_t>(kSpentResults + k)];
        }
        // Results 8 to 19 go to values 10 to 21 in the same order.
        for (int i = 0; i < kCounterValues; ++i)
            line.values[kFirstCounterValue + i] = record.results[static_cast<size_t>(kFirstCounterResult + i)];
        const uint8_t ally = record.allied[static_cast<size_t>(local)];
        // A player still in the game also counts as a winner when its allied entry for the local
        // player is 0. One that is out does not, whatever that entry says.
        line.won = record.state == kPlayerWon || (record.state == kPlayerPlaying && ally == 0);
        line.ally = ally;
        line.name = CMagicString(record.name.view());
    }
    result.player = profile.GetName();
    // Must follow the loop, which resets the line and gives it the record's name.
    result.players[local].name = profile.GetName();
    result.map = CMagicString(SessionMissionName.view());
    SessionWorldPath = GetFileName(SessionWorldPath);
    result.file = CMagicString(SessionWorldPath.view());
    result.score = TotalScore(result.players[local]);
    // Unsigned subtraction stays right when the millisecond clock wraps once: from 4294967000 to
    // 704 is 1000.
    const uint32_t played = now - start_time;
    // Whole hours, then the minutes left over, with the seconds dropped: 5430000 ms gives 1 and 90
    // % 60 = 30.
    result.time = FormatNumberPair(static_cast<int>(played / 3600000), static_cast<int>(played / 60000 % 60), ':');
}

void RecordGameResults(GAME_RESULT& result, PLAYER_PROFILE& profile, const RUNNING_OPTIONS_RECORD& options,
                       CEditKLDoc* document, uint32_t start_time, uint32_t now) {
    PROFILE_SETTINGS& settings = profile.settings;
    settings.screenMode = options.screenMode;
    settings.digitalVolume = options.digitalVolume;
    settings.musicVolume = options.musicVolume;
    settings.gameSpeed = options.gameSpeed;
    settings.mouseSpeed = options.mouseSpeed;
    settings.mouseScroll = options.mouseScroll;
    settings.keyScroll = options.keyScroll;
    FillGameResult(result, profile, start_time, now);
    // Read from the filled result, so FillGameResult has to run first.
    const bool won = result.players[std::clamp(LOCAL_PLAYER, 0, kPlayerCount - 1)].won != 0;
    bool changed = false;
    if (GameMode == kGameModeCampaign) {
        settings.campaignName = CMagicString(SessionCampaignName.view());
        settings.missionName = CMagicString(SessionMissionName.view());
        settings.campaignFile = result.file;
        changed = profile.AddPlayedMission(settings.campaignName, settings.missionName, result.file, won);
    } else {
        settings.mapName = CMagicString(SessionMissionName.view());
        settings.mapFile = result.file;
        // The empty campaign name marks the entry as a single map rather than a campaign mission.
        changed = profile.AddPlayedMission(CMagicString(), settings.mapName, result.file, won);
    }
    if (changed && document) document->RefreshPlayedStates();
}
