// One campaign file read as the catalogue reads it, both passes: the walk never reads past the
// input, the filling pass fills exactly what the counting pass counted, and no campaign holds
// more missions than its room. Then what the lobby and the campaign choice make of every entry:
// each map chosen, its slots filled for a single-map and a network game, the teams and the texts
// of the map list and the slots' popups; each campaign with every mission (and none) chosen, its
// tree texts and descriptions.
#include <cstddef>
#include <cstdint>

#include "data/campaign_file.h"
#include "data/catalogue.h"
#include "frontend/scene_campaign.h"
#include "frontend/scene_map.h"
#include "frontend/slot_menu.h"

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

    size_t texts = 0;
    const LOBBY_SETTINGS lobbies[] = {{0, 1}, {2, 2}};
    for (int i = 0; i < doc.mapCount; ++i) {
        for (const LOBBY_SETTINGS& lobby : lobbies) {
            doc.SelectMap(i, lobby);
            doc.RebuildPlayerSlots(lobby);
            texts += doc.HasOpposingTeams();
            for (const PLAYER_SLOT& slot : doc.slots) {
                if (slot.name[kPlayerSlotNameBytes - 1] != 0) __builtin_trap();
                texts += SlotMenuTexts(slot).size();
            }
        }
        texts += MapListText(doc.maps[size_t(i)]).size() + MapTitleText(doc.mapDescription).size();
    }
    doc.SelectMap(-1, lobbies[0]);
    for (const PLAYER_SLOT& slot : doc.slots)
        if (slot.state != kSlotAbsent) __builtin_trap();
    for (int c = 0; c < doc.campaignCount; ++c) {
        const CAMPAIGN_ENTRY& campaign = doc.campaigns[size_t(c)];
        texts += CampaignItemText(campaign).size();
        if (ListedMissionCount(campaign, false) > campaign.missionCount) __builtin_trap();
        for (int j = -1; j <= campaign.missionCount; ++j) {
            doc.SelectCampaign(c, j == campaign.missionCount ? 0xFFFF : j);
            doc.SetProfileCampaign(c, j);
            if (doc.profile.settings.campaignSelected != (j >= 0 && j < campaign.missionCount)) __builtin_trap();
            texts += CampaignDescriptionText(doc.campaignDescription).size();
        }
    }
    doc.SelectCampaign(doc.campaignCount, 0);
    if (!CampaignDescriptionText(doc.campaignDescription).empty()) __builtin_trap();
    static volatile size_t made;  // the texts are made, not optimised away
    made = texts;
    return 0;
}
