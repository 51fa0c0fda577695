#include "sim/session_mission.h"

#include "data/game_mission.h"

String LAST_CAMPAIGN_READ;
String LAST_MISSION_READ;
std::unique_ptr<GameMission> CURRENT_MISSION;

SESSION_MISSION_HOOKS& GetSessionMissionHooks() {
    static SESSION_MISSION_HOOKS hooks;
    return hooks;
}

EntryResult ReadSessionEntry(kl::ByteReader& in, const String& campaign, const String& mission, bool build_all) {
    (void)in, (void)campaign, (void)mission, (void)build_all;
    return EntryResult::kEnd;
}

bool ReadSessionMission(std::string_view bytes, const String& campaign, const String& mission) {
    (void)bytes, (void)campaign, (void)mission;
    return true;
}

bool LoadSessionMission(const char* path, const String& campaign, const String& mission) {
    (void)path, (void)campaign, (void)mission;
    return false;
}
