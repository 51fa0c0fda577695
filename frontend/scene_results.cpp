/*
 * Shows stored game results: one scene lists the best, one the player's own, and an advanced scene
 * shows a single result in detail. The list scenes share the base constructor and FillRows, and a
 * row's value leads back to its result through GetListedResult. The advanced scene replaces the
 * base's two buttons and works on the result held by its list, which therefore has to be there
 * before OnEnter. Its OK button returns to the list it came from or, after a game, enters the
 * result, reports it and saves the profile.
 */
#include "frontend/scene_results.h"

#include <string>
#include <utility>

#include "data/catalogue.h"
#include "data/game_config.h"
#include "data/player_profile.h"
#include "engine/base/cp1251.h"
#include "engine/game/game.h"
#include "engine/gui/item.h"
#include "engine/gui/static_text.h"
#include "engine/text/language_texts.h"
#include "frontend/button_kl.h"
#include "frontend/game_karvonia.h"
#include "frontend/game_replay.h"
#include "frontend/result_lists.h"
#include "frontend/result_table.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"
#include "sim/command_log.h"

namespace {

constexpr int kStaticHeight = 22;
constexpr int kTitleAbove = 60;
constexpr int kPageTitleAbove = 30;
constexpr int kButtonGap = 16;
constexpr int kHistoryGap = 20;

GGameKarvonia* Karvonia() { return dynamic_cast<GGameKarvonia*>(CurrentGame); }

// The caller makes the button, so that its class can vary; from here on it belongs to this
// function, which deletes it if Create fails.
void AddButton(GComponent* parent, GButton* button, uint32_t style, int x, int y, int id, const char* caption) {
    if (!button->Create(parent, style, x, y, GSceneResults::kButtonWidth, GSceneResults::kButtonHeight, id, caption))
        delete button;
}

// The frame history was recorded: the session chose it from the settings (a map game of the
// menus never records one).
bool FrameHistoryRecorded() {
    const COMMAND_LOG_CHOICE choice = ChooseCommandLogMode(GAME_CONFIG, GameMode, false);
    // The frame log being on is not enough: the mode must also be one of the two that record.
    return choice.frameLogOn && (choice.mode == COMMAND_LOG_RECORD || choice.mode == COMMAND_LOG_REPLAY_AND_RECORD);
}

// A box titled with the text of "KL".
void ShowBox(GMessageBox& box, const char* text_label, int flags) {
    const CMagicString title = GetLanguageTexts()->GetText("KL");
    const CMagicString text = GetLanguageTexts()->GetText(text_label);
    box.Show(title.c_str(), text.c_str(), flags);
}

}  // namespace

// A map named Lake and a time of 12:30 give "Lake (12:30)".
CMagicString ResultTitleText(const GAME_RESULT& result) {
    std::string text(result.map.view());
    text += " (";
    text += result.time.view();
    text += ")";
    return CMagicString(std::string_view(text));
}

// --- Scenes 6 and 7 ---------------------------------------------------------------------------

GSceneResults::GSceneResults(PLAYER_PROFILE* profile) : profile_(profile) {
    const int width = GetWidth();
    const int height = GetHeight();
    const int top = (height - kListHeight) / 2;
    GGameKarvonia* game = Karvonia();
    auto* list = new GResults;
    if (!list->Create(this, STYLE_VISIBLE | STYLE_BORDER, (width - kListWidth) / 2, top, kListWidth, kListHeight,
                      kResultsList, game ? &game->GetIconList() : nullptr)) {
        delete list;
        // The buttons take their places from the list, so without it none are made. GetList then
        // returns null, which the other methods check.
        return;
    }
    if (game) list->SetIcons(game->GetIconIndex(kIconWon), game->GetIconIndex(kIconLost));
    list->SetSelectable(true);
    list->SetListHeader();
    list->LayOut(top);
    // Read back from the list after LayOut, which may have moved or resized it. The buttons are
    // measured leftwards from its right edge.
    const int x = list->GetX() + list->GetWidth();
    const int y = list->GetY() + list->GetHeight() + kButtonGap;
    AddButton(this, new GButtonKL, STYLE_VISIBLE | STYLE_BORDER, x - 220, y, kResultsAdvanced, LngLabel("Menu Advanced"));
    AddButton(this, new GButtonKL, STYLE_VISIBLE | STYLE_BORDER, x - kButtonWidth, y, kResultsCancel,
              LngLabel("Отмена"_cp));
}

// Looked up by id at each call, and null when the list could not be made. The const_cast is there
// only because FindChildById is given a non-const component.
GResults* GSceneResults::GetList() const { return dynamic_cast<GResults*>(FindChildById(const_cast<GSceneResults*>(this), kResultsList)); }

// The base has no results of its own; the two list scenes override this with their sources.
const GAME_RESULT* GSceneResults::GetListedResult(int) { return nullptr; }

template <class LIST>
void GSceneResults::FillRows(const LIST& results, int count) {
    GResults* list = GetList();
    if (!list) return;
    // The rows are rebuilt on each entry, so results added since the last visit appear.
    list->DeleteAllItems();
    const int font = list->GetPainter()->GetFont(list);
    for (int i = 0; i < count; ++i) {
        const GAME_RESULT& result = results[static_cast<size_t>(i)];
        // An entry without a map name is unused and gets no row. Row number and index can
        // therefore differ: if entry 1 is empty, entry 2 becomes the second row but keeps the
        // value 2.
        if (result.map.IsEmpty()) continue;
        // The row is marked as won or lost by the first player's outcome alone.
        if (GItemText* row = AddResultRow(result, *list, font, result.players[0].won != 0)) row->SetValue(i);
    }
}

void GSceneResultsBest::OnEnter() {
    if (CurrentDocument) FillRows(CurrentDocument->bestResults, kBestResultCount);
}

const GAME_RESULT* GSceneResultsBest::GetListedResult(int index) {
    if (!CurrentDocument || index < 0 || index >= kBestResultCount) return nullptr;
    // Points into the document's own array, not to a copy, so a later change to the best results
    // shows through it.
    return &CurrentDocument->bestResults[index];
}

void GSceneResultsOwn::OnEnter() {
    if (profile_) FillRows(profile_->ownResults, static_cast<int>(profile_->ownResults.size()));
}

const GAME_RESULT* GSceneResultsOwn::GetListedResult(int index) {
    // The sign is tested before the conversion to size_t, which would turn -1 into a huge index.
    if (!profile_ || index < 0 || size_t(index) >= profile_->ownResults.size()) return nullptr;
    const GAME_RESULT_LIST& results = profile_->ownResults;
    return &results[size_t(index)];
}

// --- Scene 8 ----------------------------------------------------------------------------------

GSceneResultsAdvanced::GSceneResultsAdvanced(PLAYER_PROFILE* profile) : GSceneResults(profile) {
    GComponent* cancel = FindChildById(this, kResultsCancel);
    GComponent* advanced = FindChildById(this, kResultsAdvanced);
    if (cancel) {
        // The new button takes over Cancel's position, so it is made before Cancel is removed. It
        // also has the cancel style, so one button serves for both.
        AddButton(this, new GButtonAdvancedOK,
                  STYLE_VISIBLE | STYLE_BORDER | STYLE_DEFAULT_BUTTON | STYLE_CANCEL_BUTTON, cancel->GetX(),
                  cancel->GetY(), kResultsOk, GetLanguageTexts()->GetText("Готово"_cp));
        RemoveChild(cancel, this, true);
    }
    if (advanced) {
        // History and Delete start at the same place; OnEnter moves them apart once the list has
        // its final size.
        AddButton(this, new GButtonKL, STYLE_VISIBLE | STYLE_BORDER, advanced->GetX(), advanced->GetY(),
                  kResultsHistory, LngLabel("Menu History"));
        AddButton(this, new GButtonKL, STYLE_VISIBLE | STYLE_BORDER, advanced->GetX(), advanced->GetY(),
                  kResultsDelete, LngLabel("Menu Delete"));
        RemoveChild(advanced, this, true);
    }
    GResults* list = GetList();
    GTable* header = list ? list->GetHeader() : nullptr;
    // The two titles are placed relative to the header, so without one they are not made.
    if (!header) return;
    for (const auto& [id, above] : {std::pair{kResultsTitle, kTitleAbove}, std::pair{kResultsPageTitle, kPageTitleAbove}}) {
        auto* text = new GStatic;
        if (!text->Create(this, STYLE_VISIBLE, header->GetX(), header->GetY() - above, list->GetWidth(), kStaticHeight,
                          id, ""))
            delete text;
    }
}

GAME_RESULT& GSceneResultsAdvanced::HeldResult() {
    // Lets the method return a reference even when there is no list. It is one shared object, so
    // it should not be written to.
    static GAME_RESULT none;
    GResults* list = GetList();
    return list ? list->GetResult() : none;
}

// The previous scene decides two things: whether the history buttons are offered and what the OK
// button does.
bool GSceneResultsAdvanced::EnteredFromGame() const { return GetPreviousSceneIndex() == kSceneGame; }

void GSceneResultsAdvanced::ShowHistoryButtons(bool shown) {
    for (int id : {kResultsHistory, kResultsDelete})
        if (GComponent* button = FindChildById(this, id)) button->SetVisible(shown);
}

void GSceneResultsAdvanced::OnEnter() {
    GResults* list = GetList();
    if (!list) return;
    // The base constructor made the rows selectable for the list scenes; here they are only read.
    list->SetSelectable(false);
    list->ShowPage(kResultPageTotals, list->GetResult());
    // This first layout gives the page its row heights, from which the list's own height is worked
    // out below.
    list->LayOut(list->GetTopLine());
    // The list ends 2 pixels below its last row.
    int cx = 0, cy = 0, ox = 0, oy = 0;
    list->GetClientOffset(cx, cy);
    list->GetContentOffset(ox, oy);
    // Client offset 1, content offset 20 and rows of 180 give a height of 203. The changed size is
    // why the list is laid out a second time.
    list->SetSize(list->GetWidth(), cy + oy + list->GetTotalHeight() + 2);
    list->LayOut(list->GetTopLine());

    // Taken only now that the list has its final height; earlier values would put the buttons at
    // the wrong distance from it.
    const int x = list->GetX();
    const int y = list->GetY() + list->GetHeight() + kButtonGap;
    int ok_width = kButtonWidth;
    if (GComponent* ok = FindChildById(this, kResultsOk)) {
        ok_width = ok->GetWidth();
        ok->SetPosition(x + list->GetWidth() - ok_width, y);
    }
    if (GComponent* history = FindChildById(this, kResultsHistory)) history->SetPosition(x, y);
    // History has no separate measurement: it is made with the same width as OK, so OK's width
    // plus the gap gives the place of Delete.
    if (GComponent* erase = FindChildById(this, kResultsDelete)) erase->SetPosition(x + ok_width + kHistoryGap, y);
    // Right after a game an older game's copy of the same map would be offered: only copies
    // kept by a confirmed game are.
    ShowHistoryButtons(!EnteredFromGame() && HasHistoryCopy(list->GetResult().map.view()));

    if (GTable* header = list->GetHeader()) {
        if (GComponent* title = FindChildById(this, kResultsTitle)) {
            // The header moves with the layout, so the titles are placed again on every entry.
            title->SetPosition(header->GetX(), header->GetY() - kTitleAbove);
            title->SetText(ResultTitleText(list->GetResult()).c_str());
        }
        if (GComponent* page = FindChildById(this, kResultsPageTitle))
            page->SetPosition(header->GetX(), header->GetY() - kPageTitleAbove);
    }
    MarkDirty();
}

// Only asks; the deletion waits for GMessageBoxHistoryDel::OnConfirm.
void GSceneResultsAdvanced::AskDeleteHistory() { ShowBox(history_box_, LngLabel("Dialog delete history"), 3); }

void GSceneResultsAdvanced::DeleteHistory() {
    // The copies are found by map name, so the request covers the map rather than one particular
    // game. The buttons are hidden afterwards because they would have nothing left to act on.
    RemoveHistoryCopies(CurrentGame ? CurrentGame->GetPlatform() : nullptr, HeldResult().map.view());
    ShowHistoryButtons(false);
}

void GMessageBoxHistoryDel::OnConfirm() {
    // The copies are removed before the base class finishes its own confirm handling.
    if (scene_) scene_->DeleteHistory();
    GMessageBox::OnConfirm();
}

// The change to the main menu happens here, not in GButtonAdvancedOK::OnClick, so that the notice
// can be read before the scene goes.
void GMessageBoxAddedResult::OnConfirm() {
    GMessageBox::OnConfirm();
    if (CurrentGame) CurrentGame->SwitchScene(kSceneMenuMain);
}

void GButtonAdvancedOK::OnClick(int, int, int) {
    auto* scene = dynamic_cast<GSceneResultsAdvanced*>(parent_);
    GGame* game = CurrentGame;
    if (!scene || !game) return;
    // Entered from a list: back to it.
    if (!scene->EnteredFromGame()) {
        game->SwitchScene(scene->GetPreviousSceneIndex());
        return;
    }
    // Where to go after a game depends on its mode, and is used only when there is nothing to
    // report.
    const int back = ResultReturnScene(GameMode);
    const GAME_RESULT& result = scene->HeldResult();
    CEditKLDoc* document = CurrentDocument;
    // Campaign missions, saved games and replays add no result.
    if (!document || !IsRecordedResult(result, GameMode)) {
        game->SwitchScene(back);
        return;
    }
    const RESULT_ENTERED entered = EnterGameResult(result, *document, LOCAL_PLAYER);
    // The result entered no table, so there is no notice, no history copy and no save.
    if (entered == kEnteredNone) {
        game->SwitchScene(back);
        return;
    }
    // The scene is not switched after this, because the box's own confirmation does it. The best
    // table takes precedence in the wording; any other entry is reported as an own result.
    ShowBox(added_box_, entered == kEnteredBest ? LngLabel("Best results") : LngLabel("Own results"), 1);
    // Copies are kept only for a session that was recorded from its beginning rather than
    // continued from a saved game. The last argument tells whether a frame history goes with them.
    if (!SessionFromSavedGame && SessionRecordFlag)
        KeepHistoryCopies(game->GetPlatform(), result.map.view(), FrameHistoryRecorded());
    // Reached only after a result was entered, so leaving without a new entry does not write the
    // profile.
    document->profile.Save();
}
