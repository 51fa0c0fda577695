#pragma once
// The campaign file (".klc"; the editor's autosave has the same layout), shared by the editor
// and the game: a chain of node records, each after a marker byte 1, ended by a byte 0. A
// record is a header (label, kind, the editor's selected image, top-level byte) and the body
// of its Company, Mission or World. Records come depth first: a campaign, then each of its
// missions followed by that mission's worlds; a single mission is a top-level mission node
// followed by its worlds. No magic number, no version.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/mission.h"
#include "engine/base/byte_io.h"
#include "engine/text/string.h"

enum CampaignNodeKind : int32_t {
    kCampaignNodeCampaign = 0,
    kCampaignNodeMission = 1,
    kCampaignNodeWorld = 2,
};
constexpr uint8_t kCampaignNodeFollows = 1;  // any byte but 0 is read as this
constexpr uint8_t kCampaignFileEnd = 0;

struct CAMPAIGN_NODE_HEADER {
    String label;  // the node's name, by which the game finds campaigns and missions
    int32_t kind = kCampaignNodeCampaign;
    int32_t selectedImage = kCampaignNodeCampaign;  // the editor's; the game ignores it
    uint8_t topLevel = 0;  // the node has no parent
};
constexpr size_t kCampaignNodeHeaderBytes = 2 + 4 + 4 + 1;  // with an empty label

// False when the label was too long to store (an empty one stands in its place).
bool WriteCampaignNodeHeader(kl::ByteWriter& out, const CAMPAIGN_NODE_HEADER& header);
bool ReadCampaignNodeHeader(kl::ByteReader& in, CAMPAIGN_NODE_HEADER& header);

// The record a node of the kind is read into: a Company, a Mission on the types (none: empty
// race tables) or a World without a mission. None for any other kind.
std::unique_ptr<CMW> MakeCampaignNodeRecord(int32_t kind, const OBJECT_TYPE_LIST* types = nullptr);

enum class CampaignWalkEnd {
    kEndByte,      // the closing byte 0
    kInputEnded,   // the input ended before the closing byte
    kUnknownKind,  // a kind other than 0, 1, 2: its body cannot be told, so the walk stops
    kBadBody,      // a header or body that does not fit the bytes left
    kStopped,      // the visitor asked to stop
};

// One node read whole, as the walk hands it over.
struct CAMPAIGN_NODE {
    const CAMPAIGN_NODE_HEADER& header;
    CMW& record;  // Company, Mission or World (whatever the walk's maker gave)
    size_t offset;      // of the marker byte
    size_t bodyOffset;  // of the body
    size_t end;         // just past the body
};

struct CAMPAIGN_WALK {
    // Makes the record a body is read into (none: MakeCampaignNodeRecord on `types`); a maker
    // that gives no record stops the walk.
    std::function<std::unique_ptr<CMW>(const CAMPAIGN_NODE_HEADER&)> makeRecord;
    const OBJECT_TYPE_LIST* types = nullptr;
    // Called once per node read whole; false stops the walk. The record is deleted afterwards
    // unless the visitor took it (moved it out of `owned`).
    std::function<bool(const CAMPAIGN_NODE& node, std::unique_ptr<CMW>& owned)> visit;
    // Names the file in the error lines; no lines when empty.
    String fileName;
};

struct CAMPAIGN_WALK_RESULT {
    CampaignWalkEnd end = CampaignWalkEnd::kEndByte;
    int32_t nodes = 0;  // visited
    size_t offset = 0;  // where the walk stopped
};

// Reads node after node until the closing byte; anything after it is left unread. Every way
// of ending but the closing byte and the visitor's stop writes one error line. Bodies are read
// with the saved-game switch clear.
CAMPAIGN_WALK_RESULT WalkCampaignFile(kl::ByteReader& in, const CAMPAIGN_WALK& walk);

// Writes campaigns, missions and worlds from the mission records, in the order the editor's
// tree gives them. Records and headers are not owned and must live until Write.
class CampaignFileWriter {
public:
    // Each answers false and adds nothing when the node has no place there. A node's header
    // holds the record's name and its kind as the selected image, or with `shown` that header's
    // label and selected image (the editor's tree item: a map's label need not be its world's
    // name); the kind and the top-level byte are always the writer's.
    bool AddCampaign(Company& campaign, const CAMPAIGN_NODE_HEADER* shown = nullptr);
    // A mission of the campaign added last; false unless that campaign's missions and worlds
    // are the last nodes added.
    bool AddMission(Mission& mission, const CAMPAIGN_NODE_HEADER* shown = nullptr);
    bool AddSingleMission(Mission& mission, const CAMPAIGN_NODE_HEADER* shown = nullptr);
    // A world of the mission added last (the world's owner), after it or its other worlds.
    bool AddWorld(World& world, const CAMPAIGN_NODE_HEADER* shown = nullptr);

    // As the editor saves: every node's Update first (a mission's players recount their start
    // points and objects from its worlds), then each record after its marker, then the end
    // byte. False when a text was too long to store (the file stays well formed).
    bool Write(kl::ByteWriter& out, bool autosave = false);
    // Write into the named file through a temporary file and a rename. False when the file
    // could not be written (the old one then stays) or when Write answered false.
    bool WriteToFile(const char* name, bool autosave = false);

private:
    struct NODE {
        CMW* record;
        int32_t kind;
        bool topLevel;
        const CAMPAIGN_NODE_HEADER* shown;
    };
    std::vector<NODE> nodes_;
    bool inCampaign_ = false;
    Mission* lastMission_ = nullptr;
    bool worldsMayFollow_ = false;
};
