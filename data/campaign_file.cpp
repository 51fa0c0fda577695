/*
 * Reads and writes a campaign file as a flat chain of nodes. The walk takes each node through
 * marker, header, record, body and visitor, and tells in its result how it ended. The writer works
 * in two steps: the Add calls accept nodes in file order and track where in the tree the last one
 * stands, then Write updates missions and worlds and puts all nodes out. Both directions go
 * through the header functions here, so their field order is the file layout.
 */
#include "data/campaign_file.h"

#include <string>

#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/platform.h"

namespace {

void Report(const String& file, const std::string& what, size_t offset) {
    if (file.IsEmpty()) return;
    const std::string line =
        "Campaign file \"" + std::string(file.view()) + "\": " + what + " at byte " + std::to_string(offset);
    kl::ReportErrorLine(line.c_str());
}

const char* KindName(int32_t kind) {
    switch (kind) {
        case kCampaignNodeCampaign: return "campaign";
        case kCampaignNodeMission: return "mission";
        default: return "world";
    }
}

}  // namespace

// A label that fails is followed by an empty one, so the kind still comes right after a string and
// a reader stays in step. Only the result tells that the text was lost.
bool WriteCampaignNodeHeader(kl::ByteWriter& out, const CAMPAIGN_NODE_HEADER& header) {
    bool whole = WriteString(out, header.label);
    if (!whole) WriteString(out, String());
    out.I32(header.kind);
    out.I32(header.selectedImage);
    out.U8(header.topLevel);
    return whole;
}

// Asks ok() once, after all four fields, so on false the header may be half filled and must not be
// used. The range of the kind is left to the walk.
bool ReadCampaignNodeHeader(kl::ByteReader& in, CAMPAIGN_NODE_HEADER& header) {
    header.label.Read(in);
    header.kind = in.I32();
    header.selectedImage = in.I32();
    header.topLevel = in.U8();
    return in.ok();
}

std::unique_ptr<CMW> MakeCampaignNodeRecord(int32_t kind, const OBJECT_TYPE_LIST* types) {
    switch (kind) {
        case kCampaignNodeCampaign: return std::make_unique<Company>();
        case kCampaignNodeMission: return std::make_unique<Mission>(types);
        case kCampaignNodeWorld: return std::make_unique<World>(nullptr);
        default: return nullptr;
    }
}

CAMPAIGN_WALK_RESULT WalkCampaignFile(kl::ByteReader& in, const CAMPAIGN_WALK& walk) {
    CAMPAIGN_WALK_RESULT result;
    for (;;) {
        const size_t offset = in.position();
        // Set at the marker, so a failure reports where the bad node starts, not the byte where
        // reading broke off. The closing byte and a visitor's stop move it past what was read.
        result.offset = offset;
        if (!in.ok() || in.AtEnd()) {
            result.end = CampaignWalkEnd::kInputEnded;
            Report(walk.fileName, "the file ends before its closing byte", offset);
            return result;
        }
        if (in.U8() == kCampaignFileEnd) {
            result.offset = in.position();
            result.end = CampaignWalkEnd::kEndByte;
            return result;
        }
        CAMPAIGN_NODE_HEADER header;
        if (!ReadCampaignNodeHeader(in, header)) {
            result.end = CampaignWalkEnd::kBadBody;
            Report(walk.fileName, "a node header is cut off", offset);
            return result;
        }
        if (header.kind < kCampaignNodeCampaign || header.kind > kCampaignNodeWorld) {
            result.end = CampaignWalkEnd::kUnknownKind;
            Report(walk.fileName, "node \"" + std::string(header.label.view()) + "\" has the unknown kind " +
                                      std::to_string(header.kind) + "; the rest of the file is skipped",
                   offset);
            return result;
        }
        std::unique_ptr<CMW> record =
            walk.makeRecord ? walk.makeRecord(header) : MakeCampaignNodeRecord(header.kind, walk.types);
        if (!record) {
            result.end = CampaignWalkEnd::kStopped;
            return result;
        }
        const size_t body = in.position();
        if (!record->Read(in, false) || !in.ok()) {
            result.end = CampaignWalkEnd::kBadBody;
            Report(walk.fileName, std::string("the body of ") + KindName(header.kind) + " \"" +
                                      std::string(header.label.view()) + "\" does not fit the file",
                   offset);
            return result;
        }
        // Counted before the visitor is asked, so the node at which it stops is included: a stop
        // at the third node gives 3.
        ++result.nodes;
        if (walk.visit && !walk.visit(CAMPAIGN_NODE{header, *record, offset, body, in.position()}, record)) {
            result.offset = in.position();
            result.end = CampaignWalkEnd::kStopped;
            return result;
        }
    }
}

bool CampaignFileWriter::AddCampaign(Company& campaign, const CAMPAIGN_NODE_HEADER* shown) {
    nodes_.push_back({&campaign, kCampaignNodeCampaign, true, shown});
    inCampaign_ = true;
    lastMission_ = nullptr;
    worldsMayFollow_ = false;
    return true;
}

bool CampaignFileWriter::AddMission(Mission& mission, const CAMPAIGN_NODE_HEADER* shown) {
    if (!inCampaign_) return false;
    nodes_.push_back({&mission, kCampaignNodeMission, false, shown});
    lastMission_ = &mission;
    worldsMayFollow_ = true;
    return true;
}

// Leaves the campaign: AddMission is refused from here until the next AddCampaign.
bool CampaignFileWriter::AddSingleMission(Mission& mission, const CAMPAIGN_NODE_HEADER* shown) {
    nodes_.push_back({&mission, kCampaignNodeMission, true, shown});
    inCampaign_ = false;
    lastMission_ = &mission;
    worldsMayFollow_ = true;
    return true;
}

bool CampaignFileWriter::AddWorld(World& world, const CAMPAIGN_NODE_HEADER* shown) {
    // Position alone ties a world to its mission in the file. Once a second mission is added, a
    // world owned by the first is refused, as it would be read as the second's.
    if (!worldsMayFollow_ || !lastMission_ || world.owner != lastMission_) return false;
    nodes_.push_back({&world, kCampaignNodeWorld, false, shown});
    return true;
}

bool CampaignFileWriter::Write(kl::ByteWriter& out, bool autosave) {
    // Missions first clear their players' counts, then each of their worlds adds its own.
    for (const NODE& n : nodes_)
        if (n.kind == kCampaignNodeMission) n.record->Update();
    for (const NODE& n : nodes_)
        if (n.kind == kCampaignNodeWorld) n.record->Update();
    bool whole = true;
    for (const NODE& n : nodes_) {
        out.U8(kCampaignNodeFollows);
        CAMPAIGN_NODE_HEADER header;
        header.label = n.shown ? n.shown->label : n.record->name;
        header.kind = n.kind;
        header.selectedImage = n.shown ? n.shown->selectedImage : n.kind;
        header.topLevel = n.topLevel ? 1 : 0;
        // The call stands left of && so that it runs even after an earlier text failed; the other
        // way round, later headers and bodies would be missing from the file.
        whole = WriteCampaignNodeHeader(out, header) && whole;
        whole = n.record->Write(out, autosave) && whole;
    }
    out.U8(kCampaignFileEnd);
    return whole;
}

bool CampaignFileWriter::WriteToFile(const char* name, bool autosave) {
    kl::ByteWriter out;
    const bool whole = Write(out, autosave);
    // The write comes before the test of whole, so a text that was too long still replaces the
    // file, and false does not prove that the old one is still there.
    return kl::WriteFileReplacing(OsPathOfName(name), out.bytes().data(), out.size()) && whole;
}
