#pragma once
// GSceneCampaign, scene 3: the campaign choice. A tree of the catalogue's campaigns, filtered by
// side, with the missions the player has reached under each; the text area describes the chosen
// campaign and mission. Entering the scene makes the next game a campaign mission.
#include <cstdint>
#include <string>

#include "engine/game/scene.h"
#include "engine/gui/tree.h"

struct CAMPAIGN_DESCRIPTION;
struct CAMPAIGN_ENTRY;

// Campaign item i carries i - 65536, mission j of campaign i carries i + 65536 * j: the low 16
// bits are the campaign, the high 16 the mission (65535 for the campaign itself).
class GTreeCampaign : public GTree {
public:
    // The item's campaign and mission become the catalogue's and the profile's choice.
    void OnSelect(GItem* item) override;
};

class GSceneCampaign : public GScene {
public:
    static constexpr int kTree = 21;
    static constexpr int kDescription = 24;
    static constexpr int kStart = 29;

    GSceneCampaign();

    // The next game is a campaign mission; the tree is filled again.
    void OnEnter() override;
    // The tree from the catalogue, the profile's campaign and mission chosen.
    void FillTree();
    // The text area and the Start button from the catalogue's campaign description.
    void ShowDescription();

    GTreeCampaign* GetTree() const { return tree_; }

private:
    GTreeCampaign* tree_ = nullptr;
};

// The race filter as the scene applies it: 1 Karvon campaigns, 2 the others, 3 (and any value
// outside 1-3) both.
int EffectiveRaceFilter(int32_t filter);
bool PassesRaceFilter(int32_t race_side, int32_t filter);
// The tree's text of a campaign: name " (" difficulty ")".
std::string CampaignItemText(const CAMPAIGN_ENTRY& campaign);
// How many of a campaign's missions the tree lists: up to the first one not yet won, or all.
int ListedMissionCount(const CAMPAIGN_ENTRY& campaign, bool all_missions);
// The text area's text for a described campaign and mission; empty without a campaign name.
std::string CampaignDescriptionText(const CAMPAIGN_DESCRIPTION& description);
