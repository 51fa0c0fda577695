#pragma once
// Reading the session's mission from a campaign or single-map file: the entries in file order,
// the chosen mission built as the running GameMission with its worlds, every other entry read
// into a temporary record and dropped.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/base/byte_io.h"
#include "engine/text/string.h"

class GameMission;
struct OBJECT_TYPE_LIST;

enum SessionEntryKind : int32_t { kEntryCampaign = 0, kEntryMission = 1, kEntryWorld = 2 };

extern String LAST_CAMPAIGN_READ;
extern String LAST_MISSION_READ;
// The mission being played; none outside a session.
extern std::unique_ptr<GameMission> CURRENT_MISSION;

// What happens around a chosen world before it is loaded (the lobby's players into the mission,
// the object tables onto the types). The session installs it; nothing by default.
struct SESSION_MISSION_HOOKS {
    const OBJECT_TYPE_LIST* types = nullptr;
    std::function<void(GameMission&)> beforeWorld = [](GameMission&) {};
};
SESSION_MISSION_HOOKS& GetSessionMissionHooks();

// The outcome of one entry.
enum class EntryResult { kRead, kEnd, kFailed };

// Reads one entry after its continue byte. An unknown kind, or a body that does not read, is
// kFailed with an "error.log" line.
EntryResult ReadSessionEntry(kl::ByteReader& in, const String& campaign, const String& mission, bool build_all);

// Both passes over the file's bytes (the worlds folder must already be set). True when the
// entries were read to the end (a mission may still be missing).
bool ReadSessionMission(std::string_view bytes, const String& campaign, const String& mission);

// Deletes the current mission, opens the file (false when it cannot be opened, with a line),
// sets the worlds folder and reads the entries. True otherwise, also when nothing matched.
bool LoadSessionMission(const char* path, const String& campaign, const String& mission);
