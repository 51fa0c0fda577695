/*
 * Builds the session's mission by walking a campaign file's entries and choosing, for each, the
 * record its body is read into. Campaign and mission names are remembered as they pass, and
 * entries matching the requested pair go into CURRENT_MISSION, the rest into temporary records.
 * ReadSessionMission repeats the walk taking every mission if the first one built none.
 * CURRENT_MISSION owns the mission, while the running mission is a plain pointer to it, so the two
 * are changed together.
 */
#include "sim/session_mission.h"

#include <vector>

#include "data/campaign_file.h"
#include "data/error_log.h"
#include "data/game_mission.h"
#include "engine/base/byte_io.h"
#include "engine/platform/platform.h"
#include "map/world_file.h"

String LAST_CAMPAIGN_READ;
String LAST_MISSION_READ;
std::unique_ptr<GameMission> CURRENT_MISSION;

namespace {

// The record a chosen world entry is read into: the world is loaded into the running mission.
class ChosenWorld : public CMW {
public:
    explicit ChosenWorld(GameMission& mission) : mission_(mission) {}
    bool Read(kl::ByteReader& in, bool) override {
        SESSION_MISSION_HOOKS& hooks = GetSessionMissionHooks();
        // The order matters: beforeWorld and the object tables act on the mission before
        // LoadGameWorld fills in the world.
        if (hooks.beforeWorld) hooks.beforeWorld(mission_);
        if (hooks.types != nullptr) {
            for (int i = 0; i < kRaceTableCount; ++i) ApplyObjectTableStates(mission_.RaceTable(i), *hooks.types);
        }
        // A world the mission has no room for was read and dropped: the file stays in step.
        LoadGameWorld(mission_, in);
        return in.ok();
    }

private:
    GameMission& mission_;
};

void MakeCurrent(std::unique_ptr<GameMission> mission) {
    // The running pointer moves to the new mission before the assignment below frees the old one,
    // so it does not point at a deleted mission.
    SetRunningMission(mission.get());
    CURRENT_MISSION = std::move(mission);  // the one built before goes
}

bool ReadPass(kl::ByteReader& in, const String& campaign, const String& mission, bool build_all,
              const String& file_name) {
    const OBJECT_TYPE_LIST* types = GetSessionMissionHooks().types;
    CAMPAIGN_WALK walk;
    walk.types = types;
    walk.fileName = file_name;
    // Unchosen entries still get a record, since their bodies must be read for the walk to reach
    // the next entry.
    walk.makeRecord = [&](const CAMPAIGN_NODE_HEADER& header) -> std::unique_ptr<CMW> {
        switch (header.kind) {
        case kCampaignNodeCampaign:
            LAST_CAMPAIGN_READ = header.label;
            break;
        case kCampaignNodeMission: {
            const bool chosen = build_all || (campaign == LAST_CAMPAIGN_READ && mission == header.label);
            LAST_MISSION_READ = header.label;
            if (chosen) {
                auto built = std::make_unique<GameMission>(types);
                MakeCurrent(std::move(built));
                // The walk reads the body into it and deletes the proxy only.
                struct Proxy : CMW {
                    GameMission& target;
                    explicit Proxy(GameMission& m) : target(m) {}
                    bool Read(kl::ByteReader& r, bool saved_game) override { return target.Read(r, saved_game); }
                };
                return std::make_unique<Proxy>(*CURRENT_MISSION);
            }
            break;
        }
        case kCampaignNodeWorld: {
            // A world is matched by the names of the entries before it, not by its own label. In a
            // build-all pass a world met before any mission goes to a temporary record.
            const bool chosen = build_all || (campaign == LAST_CAMPAIGN_READ && mission == LAST_MISSION_READ);
            if (chosen && CURRENT_MISSION) return std::make_unique<ChosenWorld>(*CURRENT_MISSION);
            break;
        }
        default:
            break;
        }
        return MakeCampaignNodeRecord(header.kind, types);
    };
    return WalkCampaignFile(in, walk).end == CampaignWalkEnd::kEndByte;
}

}  // namespace

void DeleteCurrentMission() {
    // The running pointer is cleared only if it is this mission; one set elsewhere stays.
    if (CURRENT_MISSION && GetRunningMission() == CURRENT_MISSION.get()) SetRunningMission(nullptr);
    CURRENT_MISSION.reset();
}

SESSION_MISSION_HOOKS& GetSessionMissionHooks() {
    static SESSION_MISSION_HOOKS hooks;
    return hooks;
}

bool ReadSessionMission(std::string_view bytes, const String& campaign, const String& mission,
                        const String& file_name) {
    DeleteCurrentMission();
    // Names left from an earlier file could otherwise match a world entry that comes before any
    // mission.
    LAST_CAMPAIGN_READ = "";
    LAST_MISSION_READ = "";
    kl::ByteReader first(bytes.data(), bytes.size());
    bool whole = ReadPass(first, campaign, mission, false, file_name);
    if (!CURRENT_MISSION) {
        // The first reader has already moved through the bytes, so the second pass starts a new
        // one; its result replaces the first.
        kl::ByteReader second(bytes.data(), bytes.size());
        whole = ReadPass(second, campaign, mission, true, file_name);
    }
    return whole;
}

bool LoadSessionMission(const char* path, const String& campaign, const String& mission) {
    DeleteCurrentMission();
    LAST_CAMPAIGN_READ = "";
    LAST_MISSION_READ = "";
    std::vector<uint8_t> bytes;
    if (path == nullptr || !ReadNamedFile(path, bytes)) {
        WriteErrorLog(String("Cannot open the session file \"") + String(path) + String("\""));
        return false;
    }
    std::string_view folder(path);
    const size_t cut = folder.find_last_of("/\\");
    // The separator is kept: "maps/a" gives "maps/", and a bare file name gives an empty folder.
    CurrentMapFolder = cut == std::string_view::npos ? std::string() : std::string(folder.substr(0, cut + 1));
    ReadSessionMission(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), campaign,
                       mission, String(path));
    return true;
}
