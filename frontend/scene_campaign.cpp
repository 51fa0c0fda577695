/*
 * Fills a tree with the catalogue's campaigns and missions, and turns a selection in it into the
 * document's current choice, a description text and the state of the Start button. FillTree packs
 * catalogue indexes into each item's value; GTreeCampaign::OnSelect unpacks them, hands them to
 * the document and then has the scene show the description through ShowDescription. The refill on
 * entering ends with the same OnSelect call, so the text and the button follow the tree. Widgets
 * other than the tree are found again by id, and a missing one is skipped.
 */
#include "frontend/scene_campaign.h"

#include <algorithm>

#include "data/catalogue.h"
#include "data/game_config.h"
#include "engine/base/cp1251.h"
#include "engine/game/game.h"
#include "engine/gui/static_text.h"
#include "engine/text/language_texts.h"
#include "frontend/button_kl.h"
#include "frontend/game_karvonia.h"
#include "frontend/scene_map.h"
#include "frontend/session_globals.h"

namespace {

constexpr int kKarvonFilterButton = 27;
constexpr int kRovivadiFilterButton = 28;
constexpr int kBothFilterButton = 26;
constexpr int kCancel = 30;
constexpr int32_t kKarvonSide = 2;
constexpr int kMissionStep = 65536;

// Null when there is no current game or it is of another class, so the result has to be tested.
GGameKarvonia* Karvonia() { return dynamic_cast<GGameKarvonia*>(CurrentGame); }

// Some missions won: the campaign is being played.
int CampaignIcon(int32_t played_state) { return PlayedStateIcon(played_state, kIconPlaying); }

std::string Text(const char* label) { return GetLanguageTexts()->GetText(label); }

// Any level outside 0 to 2, a negative one included, reads as the hardest.
std::string DifficultyText(int32_t level) {
    switch (level) {
        case 0: return Text(LngLabel("Легко"_cp));
        case 1: return Text(LngLabel("Средне"_cp));
        case 2: return Text(LngLabel("Трудно"_cp));
        default: return Text(LngLabel("Очень трудно"_cp));
    }
}

// name ":" and a line feed, then the text or, when it is empty, the language's text for none.
std::string Section(const char* heading, const String& name, const String& body, const char* empty) {
    // The name stands in single quotes after the heading, and the body starts on a line of its
    // own.
    return Text(heading) + " '" + std::string(name.view()) + "':\n" +
           (body.IsEmpty() ? Text(empty) : std::string(body.view()));
}

void AddButton(GComponent* scene, uint32_t style, int x, int y, int id, const char* key) {
    auto* button = new GButtonKL;
    // A button that could not be created is deleted here; no pointer is kept, as later code looks
    // buttons up by id.
    if (!button->Create(scene, style | STYLE_VISIBLE | STYLE_BORDER, x, y, 80, 19, id, key)) delete button;
}

}  // namespace

int EffectiveRaceFilter(int32_t filter) { return filter == 1 || filter == 2 ? filter : 3; }

// Side 2 alone counts as Karvon: filter 1 passes just that side, filter 2 every other value.
bool PassesRaceFilter(int32_t race_side, int32_t filter) {
    switch (EffectiveRaceFilter(filter)) {
        case 1: return race_side == kKarvonSide;
        case 2: return race_side != kKarvonSide;
        default: return true;
    }
}

std::string CampaignItemText(const CAMPAIGN_ENTRY& campaign) {
    return std::string(campaign.name.view()) + " (" + DifficultyText(campaign.level) + ")";
}

int ListedMissionCount(const CAMPAIGN_ENTRY& campaign, bool all_missions) {
    const int count = static_cast<int>(campaign.missions.size());
    if (all_missions) return count;
    // The first mission not yet won is the last one listed: the rest wait until it is won.
    for (int j = 0; j < count; ++j)
        if (campaign.missions[size_t(j)].playedState < kWon) return j + 1;
    // Reached when every mission is won, or when the campaign has none and the count is 0. With
    // the states won, won, not won, the loop returns 3 instead.
    return count;
}

std::string CampaignDescriptionText(const CAMPAIGN_DESCRIPTION& d) {
    if (d.campaignName.IsEmpty()) return {};
    std::string text;
    if (!d.missionName.IsEmpty()) {
        text = Section(LngLabel("Description mission"), d.missionName, d.missionDescription,
                       LngLabel("Description mission empty")) +
               "\n\n" + Section(LngLabel("Tasks mission"), d.missionName, d.tasks, LngLabel("Tasks mission empty"));
    }
    // Without a mission name the text starts with these three line feeds, followed by the campaign
    // section alone.
    return text + "\n\n\n" +
           Section(LngLabel("Description campaign"), d.campaignName, d.campaignDescription,
                   LngLabel("Description campaign empty"));
}

void GTreeCampaign::OnSelect(GItem* item) {
    CEditKLDoc* document = CurrentDocument;
    if (!document) return;
    int campaign = -1, mission = -1;
    if (item) {
        const auto value = static_cast<uint32_t>(item->GetValue());
        // The item of campaign 3 holds 3 - 65536, which is 0xFFFF0003 unsigned: campaign 3,
        // mission 65535. Its mission 2 holds 131075, which gives 3 and 2. The unsigned type keeps
        // the shift from spreading the sign.
        campaign = static_cast<int>(value & 0xFFFF);
        mission = static_cast<int>(value >> 16);
    }
    // Without an item both are -1, and the profile keeps its last choice. The description is shown
    // last because it depends on the document's selection and on the profile's settings.
    document->SelectCampaign(campaign, mission);
    if (item) document->SetProfileCampaign(campaign, mission);
    if (auto* scene = dynamic_cast<GSceneCampaign*>(GetParent())) scene->ShowDescription();
}

// Lays everything out around the middle of the scene. At 1024 by 768, tx is 312 and ty 234: the
// tree spans y 34 to 334, the filter buttons stand at 350, the description spans 400 to 700, and
// Start and Cancel stand at 716. Those two are 80 wide with a gap of 20, hence the 180 that
// centres them as a pair.
GSceneCampaign::GSceneCampaign() {
    const int width = GetWidth();
    const int height = GetHeight();
    const int tx = (width - 400) / 2;
    const int ty = (height - 300) / 2;
    GGameKarvonia* game = Karvonia();
    tree_ = new GTreeCampaign;
    if (!tree_->Create(this, STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_IMAGES, tx, ty - 200, 400, 300, kTree,
                       game ? &game->GetIconList() : nullptr)) {
        delete tree_;
        // FillTree tests this pointer, so a scene without a tree stays empty instead of using a
        // deleted one.
        tree_ = nullptr;
    }
    AddButton(this, 0, tx + 60, ty + 116, kKarvonFilterButton, LngLabel("Config karvon"));
    AddButton(this, 0, tx + 160, ty + 116, kRovivadiFilterButton, LngLabel("Config rovivadi"));
    AddButton(this, 0, tx + 260, ty + 116, kBothFilterButton, LngLabel("Menu Both"));
    auto* description = new GStatic;
    if (!description->Create(this, STYLE_VISIBLE | STYLE_BORDER, (width - 700) / 2, ty + 166, 700, 300, kDescription,
                             GetLanguageTexts()->GetText("Description")))
        delete description;
    AddButton(this, STYLE_DEFAULT_BUTTON, (width - 180) / 2, ty + 482, kStart, LngLabel("Menu Start"));
    AddButton(this, STYLE_CANCEL_BUTTON, (width - 180) / 2 + 100, ty + 482, kCancel, LngLabel("Отмена"_cp));
}

void GSceneCampaign::OnEnter() {
    GameMode = kGameModeCampaign;
    FillTree();
}

void GSceneCampaign::FillTree() {
    CEditKLDoc* document = CurrentDocument;
    if (!tree_ || !document) return;
    // The old description is dropped first: if nothing gets selected below, an empty campaign name
    // keeps Start disabled.
    document->campaignDescription.campaignName = String();
    document->campaignDescription.missionName = String();
    const PROFILE_SETTINGS& settings = document->profile.settings;
    const int32_t filter = EffectiveRaceFilter(settings.raceFilter);
    tree_->DeleteAllItems();
    const bool all_missions = GAME_CONFIG.openAllMissions;
    GItemTree* chosen = nullptr;
    // The smaller of the stored count and the list's real size keeps the index in range.
    const int count = std::min<int>(document->campaignCount, static_cast<int>(document->campaigns.size()));
    for (int i = 0; i < count; ++i) {
        const CAMPAIGN_ENTRY& campaign = document->campaigns[size_t(i)];
        if (!PassesRaceFilter(campaign.raceSide, filter)) continue;
        // The value carries the catalogue index i, not the place in the tree, since filtered
        // campaigns leave gaps.
        GItemTree* item = GTree::AddItem(-1, nullptr, tree_, CampaignItemText(campaign).c_str(), COLOR_DEFAULT,
                                         i - kMissionStep);
        item->SetImageIndex(CampaignIcon(campaign.playedState));
        // Both name and file must match, and once an item is chosen no later campaign can replace
        // it.
        const bool profile_campaign =
            !chosen && campaign.name == settings.campaignName && campaign.fileName == settings.campaignFile;
        // An empty mission name means the profile chose the campaign itself; otherwise the loop
        // below looks for the mission among the listed ones.
        if (profile_campaign && settings.missionName.IsEmpty()) chosen = item;
        const int listed = ListedMissionCount(campaign, all_missions);
        for (int j = 0; j < listed; ++j) {
            const MAP_ENTRY& mission = campaign.missions[size_t(j)];
            GItemTree* child = GTree::AddItem(-1, item, tree_, mission.name.c_str(), COLOR_DEFAULT, i + kMissionStep * j);
            child->SetImageIndex(MissionStateIcon(mission.playedState));
            if (profile_campaign && !chosen && mission.name == settings.missionName) chosen = child;
        }
    }
    if (chosen) {
        if (GItemTree* parent = chosen->GetParentItem()) GItemTree::Expand(parent);
        tree_->SetSelection(chosen);
        GListBase::EnsureVisible(chosen, tree_);
    }
    // Called even with no selection, so that the document and the Start button are brought up to
    // date in that case too.
    tree_->OnSelect(tree_->GetSelection());
    // The button of the filter in force is disabled and the other two enabled; a stored filter of
    // 0 has become 3 and disables the one for both.
    const int current = filter == 1 ? kKarvonFilterButton : filter == 2 ? kRovivadiFilterButton : kBothFilterButton;
    for (int id : {kKarvonFilterButton, kRovivadiFilterButton, kBothFilterButton})
        if (GComponent* button = FindChildById(this, id)) button->SetEnabled(id != current);
    tree_->MarkDirty();
}

void GSceneCampaign::ShowDescription() {
    CEditKLDoc* document = CurrentDocument;
    GComponent* start = FindChildById(this, kStart);
    // Disabled before any early return, so Start comes back only for a described mission with a
    // campaign selected in the profile.
    if (start) start->SetEnabled(false);
    if (!document) return;
    const CAMPAIGN_DESCRIPTION& d = document->campaignDescription;
    const std::string text = CampaignDescriptionText(d);
    if (text.empty()) return;
    if (GComponent* area = FindChildById(this, kDescription)) area->SetText(text.c_str());
    if (start && !d.missionName.IsEmpty() && document->profile.settings.campaignSelected) start->SetEnabled(true);
}
