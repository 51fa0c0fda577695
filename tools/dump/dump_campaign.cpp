// Prints the node tree of a campaign file (".klc") as the game reads it: each node's kind,
// name, place and size in the file, and for missions their players.
// Usage: dump_campaign FILE
#include <cstdio>
#include <string>
#include <vector>

#include "data/campaign_file.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"

namespace {

// The quotes make an empty name visible as "". Callers pass c_str() of the returned temporary
// straight to printf, which works because it lives until that call ends.
std::string Utf8(const String& s) { return "\"" + kl::Cp1251ToUtf8(s.view()) + "\""; }

// Two different numbers mean Karvon, the constant and a plain 2. Any other value is printed as
// Rovivadi, unknown ones included.
const char* RaceName(int32_t race) { return race == kRaceKarvon || race == 2 ? "Karvon" : "Rovivadi"; }

// The switch has no default, so a compiler can warn when a new way of ending is added. The "?" is
// for a value outside the enumeration.
const char* EndText(CampaignWalkEnd end) {
    switch (end) {
        case CampaignWalkEnd::kEndByte: return "ends with its closing byte";
        case CampaignWalkEnd::kInputEnded: return "ends before its closing byte";
        case CampaignWalkEnd::kUnknownKind: return "stops at a node of unknown kind";
        case CampaignWalkEnd::kBadBody: return "stops at a node that does not fit the file";
        case CampaignWalkEnd::kStopped: return "stopped";
    }
    return "?";
}

void PrintPlayers(const Mission& m, const std::string& indent) {
    for (int i = 0; i < kMissionPlayerCount; ++i) {
        // Absent players are printed too, marked as such, so the numbering stays that of the file.
        const MISSION_PLAYER& p = m.players[i];
        std::printf("%splayer %d %s: %s%s, colour 0x%06X, alliance %d, stocks %d/%d/%d/%d, start points %d, objects %d\n",
                    indent.c_str(), i, Utf8(p.name).c_str(), p.present ? "" : "absent, ", RaceName(p.race),
                    static_cast<unsigned>(p.colour), p.alliance, p.minerals, p.stones, p.wood, p.energy,
                    p.startPoints, p.objects);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dump_campaign FILE\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!kl::ReadWholeFile(argv[1], bytes)) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    // Outlives the single visit: a world is indented below the mission met last, and only that
    // earlier visit knew its depth.
    int mission_depth = 0;
    CAMPAIGN_WALK walk;
    walk.visit = [&](const CAMPAIGN_NODE& node, std::unique_ptr<CMW>&) {
        const CAMPAIGN_NODE_HEADER& h = node.header;
        int depth = 0;
        // A top level mission stands at 0 and its worlds at 1; a mission inside a campaign stands
        // at 1 and its worlds at 2, which is four spaces.
        if (h.kind == kCampaignNodeMission) depth = mission_depth = h.topLevel ? 0 : 1;
        if (h.kind == kCampaignNodeWorld) depth = mission_depth + 1;
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        // Indexed by the kind itself, so the order has to follow the values of the kind constants.
        const char* kinds[] = {"campaign", "mission", "world"};
        std::printf("%s%s %s: bytes %zu to %zu, body %zu bytes%s\n", indent.c_str(), kinds[h.kind], Utf8(h.label).c_str(),
                    node.offset, node.end, node.end - node.bodyOffset, h.topLevel ? ", top level" : "");
        const std::string inner = indent + "  ";
        switch (h.kind) {
            case kCampaignNodeCampaign: {
                // The casts in this switch are unchecked: the kind alone decides which class the
                // record is taken for, so each case must match it.
                const auto& c = static_cast<const Company&>(node.record);
                std::printf("%s%s, level %d, author %s, description %s\n", inner.c_str(), RaceName(c.race), c.level,
                            Utf8(c.author.name).c_str(), Utf8(c.description).c_str());
                break;
            }
            case kCampaignNodeMission: {
                const auto& m = static_cast<const Mission&>(node.record);
                // User-object triggers are those from firstUserTrigger on, so with 10 triggers and
                // a first one at 4 the line says 6.
                std::printf("%sflags 0x%X, %d locations, %d laws, %d user-object triggers, last world number %d\n",
                            inner.c_str(), static_cast<unsigned>(m.flags), m.locationCount, m.lawCount,
                            m.triggerCount - m.firstUserTrigger, m.lastWorldNumber);
                std::printf("%sdescription %s, tasks %s\n", inner.c_str(), Utf8(m.description).c_str(),
                            Utf8(m.tasks).c_str());
                PrintPlayers(m, inner);
                break;
            }
            // Worlds are handled here, as is any kind other than the two above.
            default: {
                const auto& w = static_cast<const World&>(node.record);
                std::printf("%s%d rows x %d columns, number %d, map id %d\n", inner.c_str(), w.rows, w.columns, w.number,
                            w.mapId);
                std::string counts;
                for (int i = 0; i < kMissionPlayerCount; ++i)
                    counts += (i ? ", " : "") + std::to_string(w.startPoints[i]) + "/" + std::to_string(w.objects[i]);
                std::printf("%sstart points/objects by player: %s\n", inner.c_str(), counts.c_str());
                break;
            }
        }
        // True for each node, so the visitor never asks for an early end and the whole tree is
        // printed.
        return true;
    };
    // The reader is given a pointer into bytes, so the vector must stay unchanged during the walk.
    kl::ByteReader in(bytes.data(), bytes.size());
    const CAMPAIGN_WALK_RESULT result = WalkCampaignFile(in, walk);
    std::printf("%s: %zu bytes, %d nodes; the file %s at byte %zu\n", argv[1], bytes.size(), result.nodes,
                EndText(result.end), result.offset);
    // Only the closing byte counts as success. A file that ends early or cannot be followed gives
    // 1, like an unreadable one, though the nodes up to there are already printed; wrong usage
    // gives 2.
    return result.end == CampaignWalkEnd::kEndByte ? 0 : 1;
}
