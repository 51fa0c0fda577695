// One campaign file read as the catalogue reads it, both passes: the walk never reads past the
// input, the filling pass fills exactly what the counting pass counted, and no campaign holds
// more missions than its room.
#include <cstddef>
#include <cstdint>

#include "data/campaign_file.h"
#include "data/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        kl::ByteReader in(data, size);
        const CAMPAIGN_WALK_RESULT result = WalkCampaignFile(in, CAMPAIGN_WALK());
        if (result.offset > size || in.position() > size) __builtin_trap();
    }
    CEditKLDoc doc;
    const CMagicString name = "fuzz.klc";
    kl::ByteReader counting(data, size);
    doc.ReadCatalogueFile(counting, name, false);
    const int32_t campaigns = doc.campaignCount, maps = doc.mapCount;
    doc.PrepareFillingPass();
    kl::ByteReader filling(data, size);
    doc.ReadCatalogueFile(filling, name, true);
    doc.FinishScan();
    if (doc.campaignCount != campaigns || doc.mapCount != maps) __builtin_trap();
    if (doc.campaigns.size() != size_t(campaigns) || doc.maps.size() != size_t(maps)) __builtin_trap();
    for (const CAMPAIGN_ENTRY& c : doc.campaigns)
        if (c.missionCount > kCampaignMissionCapacity || c.missions.size() != size_t(c.missionCount)) __builtin_trap();
    doc.SortMapCatalogue();
    doc.SortCampaignCatalogue();
    doc.RefreshPlayedStates();
    return 0;
}
