/*
 * Builds and drives the map lobby: a list of maps, eight slot pictures with labels, and buttons
 * that take turns at the same places. The chosen map, its description and the slots live in
 * CurrentDocument, and the scene redraws itself from there. Selecting a list item passes its map
 * to the document and calls ShowMapDescription, which refreshes texts, buttons and slots; a double
 * click goes on to ShowMissionSetup. In the setup stage a click on a slot picture loads that slot
 * into the scene's popup menu. The constructor creates the children once, and Reset relies on
 * their order to restore what was visible.
 */
#include "frontend/scene_map.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/catalogue.h"
#include "data/union_colours.h"
#include "engine/base/cp1251.h"
#include "engine/base/random.h"
#include "engine/game/game.h"
#include "engine/gui/edit.h"
#include "engine/gui/static_text.h"
#include "engine/gui/widget_painter.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/language_texts.h"
#include "frontend/button_kl.h"
#include "frontend/game_karvonia.h"
#include "frontend/session_globals.h"
#include "map/game_resources.h"

namespace {

constexpr int kMapList = 52;
constexpr int kMapTitle = 54;
constexpr int kMapText = 55;
constexpr int kAuthorText = 56;
constexpr int kChatLine = 53;
constexpr int kSelect = 58;
constexpr int kStart = 57;
constexpr int kCreate = 59;
constexpr int kJoin = 60;
constexpr int kReady = 51;
constexpr int kNotReady = 23;
constexpr int kBackToMenu = 61;
constexpr int kBackToMaps = 62;
constexpr int kMarkLength = 5;
constexpr int kChoiceLabelColour = 0x405030;
constexpr int32_t kMaxLobbySeed = 3000000;

// Indexed by GSceneMap::Marker, so an entry moved here without its enumerator would give slots the
// wrong picture.
const char* const kMarkerSprites[GSceneMap::kMarkerCount] = {
    "М_Запрещено"_cp,           "М_Закрыто"_cp,              "М_Открыто"_cp,
    "М_Аборигены_Готовность"_cp, "М_Аборигены_Неготовность"_cp, "М_Карвоны_Готовность"_cp,
    "М_Карвоны_Неготовность"_cp, "М_Все_Готовность"_cp,       "М_Все_Неготовность"_cp,
};
constexpr const char* kPickerSprite = "М_Цвет"_cp;

// Null without a current game and also when the current game is of another class, so callers test
// the result.
GGameKarvonia* Karvonia() { return dynamic_cast<GGameKarvonia*>(CurrentGame); }

// Built from the globals at each call, so SelectMap gets the player and game mode of that moment.
LOBBY_SETTINGS Lobby() { return LOBBY_SETTINGS{LOCAL_PLAYER, GameMode}; }

// Forbidden, or a state no slot should have.
bool IsForbidden(int32_t state) { return state < kSlotMapPlayer || state > kSlotClosed; }

// Choices 1 and 2 have their own pair of markers; every other value, 0 included, falls to the
// random pair.
int RaceMarker(const PLAYER_SLOT& slot) {
    const bool ready = slot.ready != 0;
    if (slot.raceChoice == 1) return ready ? GSceneMap::kMarkerRovivadiReady : GSceneMap::kMarkerRovivadiNotReady;
    if (slot.raceChoice == 2) return ready ? GSceneMap::kMarkerKarvonReady : GSceneMap::kMarkerKarvonNotReady;
    return ready ? GSceneMap::kMarkerRandomReady : GSceneMap::kMarkerRandomNotReady;
}

// The leading space lets the result be appended straight to a name: 64 columns and 48 rows give "
// (64x48)".
std::string SizeText(int32_t columns, int32_t rows) {
    return " (" + std::to_string(columns) + "x" + std::to_string(rows) + ")";
}

// A missing id is skipped silently, because a control whose Create failed was deleted and is not
// among the children.
void SetChildText(GComponent* scene, int id, const std::string& text) {
    if (GComponent* child = GComponent::FindChildById(scene, id)) child->SetText(text.c_str());
}

void SetChildShown(GComponent* scene, int id, bool shown) {
    if (GComponent* child = GComponent::FindChildById(scene, id)) child->SetVisible(shown);
}

// On success the pointer is dropped and the button is reached by its id from then on. On failure
// it is deleted here, and later lookups by that id have to cope with null.
void AddButton(GComponent* scene, uint32_t style, int x, int y, int id, const char* key) {
    auto* button = new GButtonKL;
    if (!button->Create(scene, style | STYLE_BORDER, x, y, 100, 19, id, key)) delete button;
}

GStatic* AddStatic(GComponent* scene, uint32_t style, int x, int y, int width, int height, int id, const char* text) {
    auto* label = new GStatic;
    if (label->Create(scene, style, x, y, width, height, id, text)) return label;
    delete label;
    return nullptr;
}

// Two 5-pixel lines into the picture from each corner.
void DrawUnionMark(GSurface& s, int32_t colour) {
    // On a 56 x 51 picture the horizontal lines lie at y 0 and 50 and start at x 0 and 51; the
    // vertical ones lie at x 0 and 55 and start at y 0 and 46.
    const int w = s.GetWidth(), h = s.GetHeight();
    for (const int y : {0, h - 1}) {
        s.DrawHLine(0, y, kMarkLength, colour);
        s.DrawHLine(w - kMarkLength, y, kMarkLength, colour);
    }
    for (const int x : {0, w - 1}) {
        s.DrawVLine(x, 0, kMarkLength, colour);
        s.DrawVLine(x, h - kMarkLength, kMarkLength, colour);
    }
}

}  // namespace

// Four players on a 64 x 48 map named Lake give "(4) Lake (64x48)".
std::string MapListText(const MAP_ENTRY& entry) {
    return "(" + std::to_string(entry.playerCount) + ") " + std::string(entry.name.view()) +
           SizeText(entry.columns, entry.rows);
}

std::string MapTitleText(const MAP_DESCRIPTION& map) {
    // An empty name means that no map is chosen; without this test the title would still show a
    // size.
    if (map.name.IsEmpty()) return {};
    return std::string(map.name.view()) + SizeText(map.columns, map.rows);
}

int PlayedStateIcon(int32_t played_state, int played_icon) {
    GGameKarvonia* game = Karvonia();
    if (!game) return -1;
    if (played_state == kPlayed) return game->GetIconIndex(played_icon);
    if (played_state == kWon) return game->GetIconIndex(kIconWon);
    // Not only 0 ends here: a state other than kPlayed and kWon counts as not played.
    return game->GetIconIndex(kIconNotPlayed);
}

int MissionStateIcon(int32_t played_state) { return PlayedStateIcon(played_state, kIconLost); }

void GListMission::OnSelect(GItem* item) {
    auto* scene = dynamic_cast<GSceneMap*>(GetParent());
    CEditKLDoc* document = CurrentDocument;
    // In the setup stage the selection is ignored, so the map whose slots are being set stays the
    // chosen one.
    if (!scene || !document || scene->GetStage() == GSceneMap::kPlayerSetup) return;
    // Without an item the map is -1, the same value OnEnter passes for no choice. The profile
    // keeps its remembered map in that case.
    const int map = item ? item->GetValue() : -1;
    document->SelectMap(map, Lobby());
    if (item) document->SetProfileMap(map);
    scene->ShowMapDescription();
}

void GListMission::OnDoubleClick(int, int, int) {
    auto* scene = dynamic_cast<GSceneMap*>(GetParent());
    CEditKLDoc* document = CurrentDocument;
    if (!scene || !document || scene->GetStage() != GSceneMap::kMapChoice) return;
    // An empty description name is what ShowMapDescription also takes for no chosen map, so the
    // setup cannot be entered without one.
    if (GetSelection() && !document->mapDescription.name.IsEmpty()) scene->ShowMissionSetup();
}

GPicturePlayer::GPicturePlayer() { surface_.Allocate(kWidth, kHeight); }

// ShowPlayerSlot has already drawn the slot into surface_, so painting only copies it and then
// lets OnPaint run on top.
void GPicturePlayer::PaintContent() {
    if (GSurface* surface = GetPaintSurface()) surface->Blit(&surface_, 0, 0, 0, 0, 0, 0, false);
    OnPaint();
}

void GPicturePlayer::OnLeftDown(int, int x, int y) {
    auto* scene = dynamic_cast<GSceneMap*>(GetParent());
    CEditKLDoc* document = CurrentDocument;
    // The picture ids run from 35 to 42 in slot order, so id 38 is row 3. An id outside that range
    // is rejected by the test below.
    const int row = GetId() - GSceneMap::kFirstPicture;
    if (!scene || !document || scene->GetStage() != GSceneMap::kPlayerSetup || row < 0 || row >= kPlayerSlotCount)
        return;
    const PLAYER_SLOT& slot = document->slots[row];
    if (IsForbidden(slot.state)) return;
    GMenuCfg& menu = scene->GetSlotMenu();
    // One menu serves all eight pictures and still holds the slot it was last opened for, so slot,
    // row and preview colour are replaced before its items are filled.
    menu.GetSlot() = slot;
    menu.SetRow(row);
    menu.SetPreviewColour(slot.colour);
    menu.FillItems();
    // A slot that offers no choice opens no empty popup.
    if (menu.GetItemCount() == 0) return;
    int sx = 0, sy = 0;
    GetScreenPosition(sx, sy);
    // The game knows the pointer's position; without a game it is worked out from the picture's
    // screen position plus the click's offset within the picture.
    if (CurrentGame) {
        menu.Popup(CurrentGame->GetMouseX(), CurrentGame->GetMouseY());
    } else {
        menu.Popup(sx + x, sy + y);
    }
}

GSceneMap::GSceneMap() : menu_(this) {
    const int width = GetWidth();
    const int height = GetHeight();
    // The layout hangs on a centred block of 400 x 500. At 1024 x 768 this gives lx 312 and ly
    // 134, so the list, 100 higher, starts at y 34.
    const int lx = (width - 400) / 2;
    const int ly = (height - 500) / 2;
    // Without a sprite manager the markers keep their -1 and the picker picture is not allocated.
    if (SpriteManager* sprites = GetGameResources().sprites.get()) {
        for (int i = 0; i < kMarkerCount; ++i) markers_[i] = sprites->GetSpriteIndex(kMarkerSprites[i]);
        Sprite* picker = sprites->GetSprite(sprites->GetSpriteIndex(kPickerSprite));
        if (picker && picker_.Allocate(picker->Width(), picker->Height())) {
            DrawSpriteOnSurface(0, &picker_, picker, 0, 0, kNoColourRef, kNoColourRef);
            // What the wheel leaves of the black background is no colour to pick.
            picker_.SetColourKey(0);
            picker_.SetKeyChanged(true);
            picker_.ApplyColourKey();
        }
    }
    GGameKarvonia* game = Karvonia();
    list_ = new GListMission;
    if (!list_->Create(this, STYLE_VISIBLE | STYLE_BORDER, lx, ly - 100, 400, kListHeight, kMapList,
                       game ? &game->GetIconList() : nullptr)) {
        delete list_;
        // The other methods test list_ for null, so the pointer must not outlive the deleted list.
        list_ = nullptr;
    }
    AddStatic(this, 0, lx, ly + 410, 0, 0, kMapTitle, "");
    AddStatic(this, 0, lx, ly + 436, 400, 60, kMapText, "");
    // Eight pictures at a step of 96 span 7 * 96 + 56 = 728 pixels.
    const int x0 = (width - 728) / 2;
    for (int k = 0; k < kPlayerSlotCount; ++k) {
        auto* picture = new GPicturePlayer;
        // Pictures start disabled; ShowPlayerSlot enables them according to the slot's state.
        if (!picture->Create(this, STYLE_VISIBLE | STYLE_DISABLED, x0 + 96 * k, ly + 510, GPicturePlayer::kWidth,
                             GPicturePlayer::kHeight, kFirstPicture + k))
            delete picture;
    }
    for (int k = 0; k < kPlayerSlotCount; ++k) {
        // A label is 112 wide and starts 28 left of its picture, so both share a middle: 28 + 56 /
        // 2 is half of 112.
        if (GStatic* label = AddStatic(this, 0, x0 + 96 * k - 28, ly + 561, 112, 0, kFirstLabel + k, "Player")) {
            label->SetAlign(1);
            label->SetText("Player");
        }
    }
    // Two buttons of 100 with a gap of 20 make 220, which puts the second one at bx + 120.
    const int bx = (width - 220) / 2;
    AddButton(this, STYLE_VISIBLE | STYLE_DEFAULT_BUTTON, bx, ly + 601, kSelect, LngLabel("Menu Select"));
    // Start shares its place with Select and is made hidden; ShowMissionSetup swaps the two.
    AddButton(this, STYLE_DEFAULT_BUTTON, bx, ly + 601, kStart, LngLabel("Menu Start"));
    AddButton(this, STYLE_VISIBLE | STYLE_CANCEL_BUTTON, bx + 120, ly + 601, kBackToMenu, LngLabel("Отмена"_cp));
    // Made after 61 at its place, so that it takes the clicks while both show.
    AddButton(this, STYLE_CANCEL_BUTTON, bx + 120, ly + 601, kBackToMaps, LngLabel("Отмена"_cp));
    // Network play's controls: made, never shown in the single-machine game.
    AddButton(this, 0, bx, ly + 601, kCreate, LngLabel("Menu Create"));
    AddButton(this, 0, bx, ly + 601, kJoin, LngLabel("Menu Join"));
    AddButton(this, 0, bx, ly + 601, kReady, LngLabel("Menu Ready"));
    AddButton(this, 0, bx, ly + 601, kNotReady, LngLabel("Menu Not ready"));
    auto* chat = new GEdit;
    if (!chat->Create(this, 0, lx, ly + 436, 400, 20, kChatLine, "")) delete chat;
    AddStatic(this, 0, lx, ly + 436, 400, 60, kAuthorText, "");
    // This has to come after the last child is made. The flags are stored by child index, so
    // inserting or removing a child later would make Reset show the wrong controls.
    for (int i = 0; i < GetChildCount(); ++i) shown_at_start_.push_back((GetChild(i)->GetStyle() & STYLE_VISIBLE) != 0);
}

bool GSceneMap::WasShownAtStart(int child) const {
    // A child beyond the recorded ones counts as hidden, so Reset leaves it hidden.
    return child >= 0 && child < static_cast<int>(shown_at_start_.size()) && shown_at_start_[size_t(child)];
}

void GSceneMap::OnEnter() {
    // The session takes it as its seed only when started directly; not one of the game's draws.
    LobbySeed = RandomInt(kMaxLobbySeed, 0);
    // The stage must be set before OnSelect is called below, since OnSelect does nothing in the
    // setup stage.
    stage_ = kMapChoice;
    CEditKLDoc* document = CurrentDocument;
    if (!list_ || !document) return;
    list_->DeleteAllItems();
    const PROFILE_SETTINGS& settings = document->profile.settings;
    GItem* chosen = nullptr;
    GItem* last = nullptr;
    // The smaller of the stated count and the real size keeps the index within maps.
    const int count = std::min<int>(document->mapCount, static_cast<int>(document->maps.size()));
    for (int i = 0; i < count; ++i) {
        const MAP_ENTRY& entry = document->maps[size_t(i)];
        GItemText* item = GListBox::CreateItem(COLOR_DEFAULT, -1, list_, MapListText(entry).c_str());
        item->SetImageIndex(MissionStateIcon(entry.playedState));
        item->SetValue(i);
        GListBase::InsertItem(last, list_, item);
        last = item;
        // Name and file must both match, so two maps of the same name are told apart; with full
        // duplicates the first one wins.
        if (!chosen && entry.name == settings.mapName && entry.fileName == settings.mapFile) chosen = item;
    }
    // The new items are laid out before EnsureVisible, which has to work with their positions.
    if (list_->NeedsLayout()) list_->UpdateLayout();
    if (chosen) {
        list_->SetSelection(chosen);
        GListBase::EnsureVisible(chosen, list_);
        // Called directly so that the document takes the map and the description and slots are
        // refreshed for it.
        list_->OnSelect(chosen);
    } else {
        // Nothing of an earlier choice stays on show.
        document->SelectMap(-1, Lobby());
        ShowMapDescription();
    }
    MarkDirty();
}

void GSceneMap::Reset() {
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->SetVisible(false);
    // Set before ShowMapDescription at the end, which reads the stage for the buttons, the label
    // colour and the slot pictures.
    stage_ = kMapChoice;
    for (int i = 0; i < GetChildCount(); ++i)
        if (WasShownAtStart(i)) GetChild(i)->SetVisible(true);
    if (list_) {
        if (list_->GetHeight() != list_height_) {
            list_->SetSize(list_->GetWidth(), list_height_);
            list_->SetLayoutNeeded();
        }
        // Undoes the disabling done by ShowMissionSetup.
        list_->SetEnabled(true);
    }
    ShowMapDescription();
}

void GSceneMap::ShowMapDescription() {
    CEditKLDoc* document = CurrentDocument;
    std::string title, text;
    bool enable = false;
    if (document && !document->mapDescription.name.IsEmpty()) {
        title = MapTitleText(document->mapDescription);
        text = document->mapDescription.description.IsEmpty()
                   ? std::string(GetLanguageTexts()->GetText("Description map empty"))
                   : std::string(document->mapDescription.description.view());
        // In the map choice a description alone is not enough; the profile must also have its map
        // marked as selected.
        enable = document->profile.settings.mapSelected != 0;
    }
    // In the setup this replaces the result above altogether: what counts is that the slots form
    // opposing teams.
    if (stage_ == kPlayerSetup) enable = document && document->HasOpposingTeams();
    SetChildText(this, kMapTitle, title);
    SetChildText(this, kMapText, text);
    // The four buttons get the same state, whether they are visible or not, so a later swap needs
    // no update.
    for (int id : {kStart, kSelect, kCreate, kJoin})
        if (GComponent* button = FindChildById(this, id)) button->SetEnabled(enable);
    // Redrawing with kOwnColour also ends a colour preview that was still on show.
    for (int row = 0; row < kPlayerSlotCount; ++row) ShowPlayerSlot(row, kOwnColour);
}

void GSceneMap::ShowPlayerSlot(int row, int32_t colour) {
    if (row < 0 || row >= kPlayerSlotCount) return;
    auto* picture = dynamic_cast<GPicturePlayer*>(FindChildById(this, kFirstPicture + row));
    GComponent* label = FindChildById(this, kFirstLabel + row);
    CEditKLDoc* document = CurrentDocument;
    // Stands in for the slot when there is no document. It is a local of the whole method because
    // slot refers to it until the end.
    PLAYER_SLOT absent;
    absent.state = kSlotAbsent;
    const PLAYER_SLOT& slot = document ? document->slots[row] : absent;

    // These starting values are those of a forbidden slot: its marker, no text and no union mark.
    // The branches below change only what differs.
    int marker = kMarkerForbidden;
    std::string text;
    bool enabled = true;
    int32_t union_colour = 0;
    bool union_mark = false;
    if (IsForbidden(slot.state)) {
        enabled = false;
    } else if (slot.state == kSlotClosed) {
        marker = kMarkerClosed;
        text = GetLanguageTexts()->GetText("Closed");
    } else if (slot.state == kSlotOpen) {
        marker = kMarkerOpen;
        text = GetLanguageTexts()->GetText("Opened");
    } else {
        marker = RaceMarker(slot);
        // Only the local player's slot shows its name; the remaining player states, kSlotMapPlayer
        // among them, read as computer.
        text = slot.state == kSlotLocalPlayer ? std::string(slot.name)
                                               : std::string(GetLanguageTexts()->GetText("Config computer"));
        // An alliance outside 1-8 (an observer's 9) has no colour: no mark.
        union_mark = slot.alliance != 0 && GetUnionColour(slot.alliance, union_colour);
    }
    if (stage_ == kMapChoice) {
        char tag[32];
        // 0x405030 becomes "<color=0x405030>", 16 characters, put in front of the text. In the
        // setup stage the label keeps its default colour.
        std::snprintf(tag, sizeof tag, "<color=0x%06X>", kChoiceLabelColour);
        text = tag + text;
    }
    if (label) label->SetText(text.c_str());
    if (picture) {
        picture->SetEnabled(enabled);
        GSurfaceKL& surface = picture->GetSurface();
        // The surface keeps its last picture, so it is cleared first; otherwise an old marker or
        // old union corners could remain around the new one.
        surface.FillRect(0, 0, surface.GetWidth(), surface.GetHeight(), 0);
        SpriteManager* sprites = GetGameResources().sprites.get();
        if (Sprite* sprite = sprites ? sprites->GetSprite(markers_[marker]) : nullptr) {
            // The map choice shows every slot in one colour; the setup in the slot's own.
            DrawSpriteOnSurface(0, &surface, sprite, 0, 0, stage_ == kMapChoice ? 0 : kNoColourRef,
                                colour == kOwnColour ? slot.colour : colour);
        }
        // Drawn after the sprite, which would otherwise cover the corners.
        if (union_mark) DrawUnionMark(surface, union_colour);
        picture->MarkDirty();
    }
    // A change to one slot can create or remove the opposing teams, so in a map game Start follows
    // at each redraw. It is touched only when its state really differs.
    if (GameMode == kGameModeMap && document) {
        GComponent* start = FindChildById(this, kStart);
        const bool opposing = document->HasOpposingTeams();
        if (start && start->IsEnabled() != opposing) start->SetEnabled(opposing);
    }
    if (label) label->MarkDirty();
}

void GSceneMap::ShowMissionSetup() {
    CEditKLDoc* document = CurrentDocument;
    if (GameMode == kGameModeMap && document) {
        // All computer players against the human, unless the map presets a union.
        int computers = 0;
        bool preset = false;
        // Row 0 is left out as the human's. The search ends at the first slot with a union,
        // because a single preset is enough to leave the map's alliances alone.
        for (int row = 1; row < kPlayerSlotCount && !preset; ++row) {
            const PLAYER_SLOT& slot = document->slots[row];
            if (slot.state != kSlotMapPlayer) continue;
            if (!IsUnionFree(slot)) preset = true;
            ++computers;
        }
        // A lone computer player has nobody to be allied with. With map players in rows 1, 2 and 3
        // and no preset, all three get alliance 1; if row 2 has a preset union, none is changed.
        if (!preset && computers >= 2) {
            for (int row = 1; row < kPlayerSlotCount; ++row) {
                if (document->slots[row].state != kSlotMapPlayer) continue;
                document->slots[row].alliance = 1;
                ShowPlayerSlot(row, kOwnColour);
            }
        }
    }
    // Set before the closing ShowMapDescription, so that the slots are redrawn in their own
    // colours and Start is judged by the teams. The redraws above still used the map choice's
    // look.
    stage_ = kPlayerSetup;
    for (int id : {kSelect, kCreate, kJoin}) SetChildShown(this, id, false);
    for (int k = 0; k < kPlayerSlotCount; ++k) {
        SetChildShown(this, kFirstPicture + k, true);
        SetChildShown(this, kFirstLabel + k, true);
    }
    for (int id : {kMapTitle, kMapText, kStart}) SetChildShown(this, id, true);
    // The map must not change while its slots are being set.
    if (list_) list_->SetEnabled(false);
    SetChildShown(this, kBackToMaps, true);
    ShowMapDescription();
}
