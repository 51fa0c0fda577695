#pragma once
// Reading the session's mission from a campaign or single-map file: the entries in file order
// (the campaign-file framing of data/campaign_file.h), the chosen mission built as the running
// GameMission with its worlds, every other entry read into a temporary record and dropped.
//
// A mission entry comes after its campaign entry and a world entry after its mission entry, so
// the names passed before decide which entries belong to the chosen mission. When nothing
// matched, a second pass builds every mission and world it meets; each mission built deletes
// the one before, so only the last remains.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/text/string.h"

class GameMission;
struct OBJECT_TYPE_LIST;

extern String LAST_CAMPAIGN_READ;
extern String LAST_MISSION_READ;
// The mission being played; none outside a session. Set together with the running mission
// the laws read (SetRunningMission).
extern std::unique_ptr<GameMission> CURRENT_MISSION;

// Deletes the current mission; the running mission goes with it.
void DeleteCurrentMission();

struct SESSION_MISSION_HOOKS {
    // The type database the missions are built on and that the mission's six object tables
    // are applied to before each chosen world (none: empty race tables, nothing applied).
    OBJECT_TYPE_LIST* types = nullptr;
    // First of all before a chosen world: the lobby's players into the mission. Nothing by
    // default.
    std::function<void(GameMission&)> beforeWorld = [](GameMission&) {};
};
SESSION_MISSION_HOOKS& GetSessionMissionHooks();

// Deletes the current mission, clears the last names read, then both passes over a session
// file's bytes; file_name names it in the "error.log" lines. A file
// that ends early, an unknown entry kind or a body that does not fit stops the pass with a
// line; what was built before stays. True when the entries were read to the end byte.
bool ReadSessionMission(std::string_view bytes, const String& campaign, const String& mission,
                        const String& file_name);

// Deletes the current mission, reads the file (false, with a line, when it cannot be opened),
// sets the map folder to the file's folder and reads the entries. True otherwise, also when no
// mission matched or the file is damaged.
bool LoadSessionMission(const char* path, const String& campaign, const String& mission);
