/*
 * Keeps a campaign file as raw bytes: reading walks a fresh buffer to its closing byte before that
 * buffer replaces the held one, and writing puts the held bytes back unchanged.
 */
#include "editor/campaign_content.h"

#include "data/campaign_file.h"
#include "engine/base/byte_io.h"
#include "engine/base/file_io.h"
#include "engine/platform/os_path.h"

namespace {

// The maps lie beside the campaign file, so it holds only the tree's headers and bodies.
constexpr size_t kMaxCampaignFileSize = size_t(64) << 20;

}  // namespace

CampaignFileContent::CampaignFileContent() { Clear(); }

void CampaignFileContent::Clear() { bytes_.assign(1, kCampaignFileEnd); }

bool CampaignFileContent::Read(const std::string& os_path) {
    std::vector<uint8_t> bytes;
    if (!kl::ReadWholeFile(os_path, bytes, kMaxCampaignFileSize)) return false;
    kl::ByteReader in(bytes);
    CAMPAIGN_WALK walk;
    // Only the walk's verdict matters here, so the visitor keeps no node and just lets the walk go
    // on to the end.
    walk.visit = [](const CAMPAIGN_NODE&, std::unique_ptr<CMW>&) { return true; };
    walk.fileName = String(kl::OsPathToText(os_path).c_str());
    const CAMPAIGN_WALK_RESULT result = WalkCampaignFile(in, walk);
    if (result.end != CampaignWalkEnd::kEndByte) return false;
    bytes_ = std::move(bytes);
    return true;
}

bool CampaignFileContent::Write(const std::string& os_path) const {
    return kl::WriteFileReplacing(os_path, bytes_.data(), bytes_.size());
}
