#include "frontend/button_kl.h"

#include <algorithm>
#include <iterator>

#include "data/catalogue.h"
#include "engine/game/game.h"
#include "engine/text/language_texts.h"
#include "frontend/game_replay.h"
#include "frontend/scene_menu_main.h"
#include "frontend/scene_results.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"

namespace {

using ButtonAction = void (*)(GButtonKL& button);

void SwitchTo(int scene) {
    if (CurrentGame) CurrentGame->SwitchScene(scene);
}

// The parent back to its first state, this button hidden and its two sub-buttons shown.
template <int Left, int Right>
void OpenRow(GButtonKL& button) {
    GComponent* parent = button.GetParent();
    if (!parent) return;
    if (auto* scene = dynamic_cast<GScene*>(parent)) scene->Reset();
    button.SetVisible(false);
    for (int id : {Left, Right})
        if (GComponent* child = GComponent::FindChildById(parent, id)) child->SetVisible(true);
}

void AskQuit(GButtonKL& button) {
    auto* menu = dynamic_cast<GSceneMenuMain*>(button.GetParent());
    if (!menu) return;
    // The title's text is copied before the second lookup overwrites the answer.
    const CMagicString title = GetLanguageTexts()->GetText("KL");
    const CMagicString question = GetLanguageTexts()->GetText("Quit Windows");
    menu->GetQuitBox().Show(title.c_str(), question.c_str(), 3);
}

void ChooseMap(GButtonKL&) {
    GameMode = kGameModeMap;
    SwitchTo(kSceneMap);
}

template <int Scene>
void Enter(GButtonKL&) {
    SwitchTo(Scene);
}

void PlayDemo(GButtonKL&) { StartDemo(CurrentGame); }

// The campaign and lobby's Start: the game starts in the profile's screen mode.
void StartChosenGame(GButtonKL&) {
    if (CurrentDocument) RUNNING_OPTIONS.screenMode = CurrentDocument->profile.settings.screenMode;
    SwitchTo(kSceneStarting);
}

// Another filter of the campaigns' sides fills the tree again; the current one does nothing.
template <int Filter>
void ChooseRaceFilter(GButtonKL& button) {
    CEditKLDoc* document = CurrentDocument;
    if (!document || document->profile.settings.raceFilter == Filter) return;
    document->profile.settings.raceFilter = Filter;
    if (auto* scene = dynamic_cast<GSceneCampaign*>(button.GetParent())) scene->FillTree();
}

// Select confirms the map as a double click on the map list does (the list's hook takes no
// notice of where or with which keys).
void ConfirmMap(GButtonKL& button) {
    if (GComponent* list = GComponent::FindChildById(button.GetParent(), 52)) list->OnDoubleClick(0, -1, -1);
}

void BackToMapChoice(GButtonKL& button) {
    auto* scene = dynamic_cast<GScene*>(button.GetParent());
    if (!scene) return;
    scene->Reset();
    scene->MarkDirty();
}

void ShowBadServer(GButtonKL& button) {
    if (auto* menu = dynamic_cast<GSceneMenuMain*>(button.GetParent())) menu->ShowBadServer();
}

// The selected row of the scene's list opens as a double click on it would.
void ShowSelectedResult(GButtonKL& button) {
    if (GComponent* list = GComponent::FindChildById(button.GetParent(), kResultsList))
        list->HandleDoubleClick(0, -1, -1);
}

void ReplayHistory(GButtonKL& button) {
    auto* scene = dynamic_cast<GSceneResultsAdvanced*>(button.GetParent());
    if (!scene) return;
    const int screen_mode = CurrentDocument ? CurrentDocument->profile.settings.screenMode : kDefaultScreenMode;
    StartHistoryReplay(CurrentGame, scene->HeldResult(), screen_mode);
}

void AskDeleteHistory(GButtonKL& button) {
    if (auto* scene = dynamic_cast<GSceneResultsAdvanced*>(button.GetParent())) scene->AskDeleteHistory();
}

struct BUTTON_ROW {
    int id;
    ButtonAction action;
};

// In id order.
constexpr BUTTON_ROW kButtonRows[] = {
    {1, OpenRow<7, 8>},
    {2, OpenRow<113, 103>},
    {5, OpenRow<12, 13>},
    {kButtonMenuExit, AskQuit},
    {7, ChooseMap},
    {8, Enter<kSceneCampaign>},
    {12, Enter<kSceneResultsOwn>},
    {13, Enter<kSceneResultsBest>},
    {26, ChooseRaceFilter<3>},
    {27, ChooseRaceFilter<1>},
    {28, ChooseRaceFilter<2>},
    {29, StartChosenGame},
    {30, Enter<kSceneMenuMain>},
    {kResultsAdvanced, ShowSelectedResult},
    {kResultsCancel, Enter<kSceneMenuMain>},
    {57, StartChosenGame},
    {58, ConfirmMap},
    {61, Enter<kSceneMenuMain>},
    {62, BackToMapChoice},
    {kButtonMenuDemo, PlayDemo},
    {113, ShowBadServer},
    {kResultsHistory, ReplayHistory},
    {kResultsDelete, AskDeleteHistory},
};

const BUTTON_ROW* FindRow(int id) {
    const auto row = std::lower_bound(std::begin(kButtonRows), std::end(kButtonRows), id,
                                      [](const BUTTON_ROW& r, int wanted) { return r.id < wanted; });
    return row != std::end(kButtonRows) && row->id == id ? row : nullptr;
}

}  // namespace

bool GButtonKL::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height, int identifier,
                       const char* caption_key) {
    const char* caption = caption_key ? GetLanguageTexts()->GetText(caption_key) : nullptr;
    return GButton::Create(parent, style, x, y, width, height, identifier, caption);
}

void GButtonKL::OnClick(int, int, int) {
    if (const BUTTON_ROW* row = FindRow(GetId())) row->action(*this);
}

std::vector<int> ButtonActionIds() {
    std::vector<int> ids;
    for (const BUTTON_ROW& row : kButtonRows) ids.push_back(row.id);
    return ids;
}
