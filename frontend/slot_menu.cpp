/*
 * Builds and runs the popup menu that edits one player slot: colour, union, state and race.
 * Entries derives the rows from the slot's state and the permission checks, and both the real menu
 * and the plain text listing are made from it. Mouse moves over the colour picture update a
 * preview that the scene shows, while the menu edits its own copy of the slot. Releasing the left
 * button on an item applies that row to the copy, writes the copy into the current document, and
 * closes the menu. Closing drops the preview and puts the scene back to the slot's own colour.
 */
#include "frontend/slot_menu.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/union_colours.h"
#include "engine/game/game.h"
#include "engine/gui/component_host.h"
#include "engine/gui/widget_painter.h"
#include "engine/surface/colour.h"
#include "engine/text/language_texts.h"
#include "frontend/scene_map.h"
#include "frontend/session_globals.h"

namespace {

constexpr const char* kPickerText = "COLOR PLAYER";

const char* const kUnionLabels[kUnionCount] = {
    LngLabel("Config first union"), LngLabel("Config second union"), LngLabel("Config third union"),
    LngLabel("Config fourth union"), LngLabel("Config fifth union"), LngLabel("Config sixth union"),
    LngLabel("Config seventh union"), LngLabel("Config eighth union"),
};

// The slot colours are the map's colour values (0x00BBGGRR); the picker's pixels are 0xRRGGBB.
int32_t SwapRedBlue(int32_t colour) {
    // Green stays in place while the outer bytes trade places, so 0x112233 becomes 0x332211. The
    // same swap works in both directions, and the top byte is dropped.
    return (colour & 0x00FF00) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16);
}

// OnLeftUp holds the reverse mapping, so the two must change together. Any value other than 1 or 2
// counts as random.
int RaceItem(int32_t race_choice) {
    if (race_choice == 1) return GMenuCfg::kRovivadiRace;
    if (race_choice == 2) return GMenuCfg::kKarvonRace;
    return GMenuCfg::kRandomRace;
}

// For a separator the label is null, so callers test for a negative value before asking for the
// text.
struct ENTRY {
    int value;  // -1: a separator
    const char* label;
    bool current;
};

// The popup's rows for a slot, in order.
std::vector<ENTRY> Entries(const PLAYER_SLOT& slot) {
    std::vector<ENTRY> entries;
    const bool local = slot.state == kSlotLocalPlayer;
    // Colour, union and race rows appear just for a local or map player; a closed slot gets at
    // most the state rows.
    const bool own = local || slot.state == kSlotMapPlayer;
    if (own) entries.push_back({GMenuCfg::kColourPicker, kPickerText, false});
    if (own && IsUnionFree(slot)) {
        // Unions are listed from the highest down to 1, with the free choice last. The row value
        // is kFreeUnion plus the union number, while the label array counts from 0, so union 8
        // uses kUnionLabels[7].
        for (int u = kUnionCount; u >= 1; --u)
            entries.push_back({GMenuCfg::kFreeUnion + u, kUnionLabels[u - 1], slot.alliance == u});
        entries.push_back({GMenuCfg::kFreeUnion, LngLabel("Config free union"), slot.alliance == 0});
    }
    // The local player's own slot gets no state rows, so it cannot be closed or given to the
    // computer from here.
    if (!local && IsStateChangeable(slot)) {
        entries.push_back({-1, nullptr, false});
        entries.push_back({GMenuCfg::kClose, LngLabel("Config close"), slot.state == kSlotClosed});
        entries.push_back({GMenuCfg::kComputer, LngLabel("Config computer"), slot.state == kSlotMapPlayer});
    }
    if (own && IsRaceChoosable(slot)) {
        const int race = RaceItem(slot.raceChoice);
        entries.push_back({-1, nullptr, false});
        entries.push_back({GMenuCfg::kRovivadiRace, LngLabel("Config rovivadi"), race == GMenuCfg::kRovivadiRace});
        entries.push_back({GMenuCfg::kKarvonRace, LngLabel("Config karvon"), race == GMenuCfg::kKarvonRace});
        entries.push_back({GMenuCfg::kRandomRace, LngLabel("Config random"), race == GMenuCfg::kRandomRace});
    }
    return entries;
}

// The item's text: "* " before the current choice, two blanks before the others, so that the
// texts line up.
std::string EntryText(const ENTRY& entry) {
    std::string text = entry.value == GMenuCfg::kColourPicker ? kPickerText : GetLanguageTexts()->GetText(entry.label);
    return (entry.current ? "* " : "  ") + text;
}

}  // namespace

// Gives one line per row in menu order; a separator becomes an empty line.
std::string SlotMenuTexts(const PLAYER_SLOT& slot) {
    std::string texts;
    for (const ENTRY& entry : Entries(slot)) texts += (entry.value < 0 ? std::string() : EntryText(entry)) + "\n";
    return texts;
}

void GMenuCfg::AddEntry(int value, const std::string& text, int colour) {
    if (value < 0) {
        auto* separator = new GItemMenuSeparator(*painter_);
        separator->SetValue(-1);
        InsertItem(GetLastItem(), this, separator);
        return;
    }
    // Without a scene there is no picture to size for, so the picker falls back to an ordinary
    // text row.
    if (value != kColourPicker || !scene_) {
        GTree::AddItem(-1, nullptr, this, text.c_str(), colour, value);
        return;
    }
    // The picker's row holds its picture.
    GItemTree* item = CreateItem(text.c_str(), -1, colour, value);
    item->SetOwner(this);
    G_RECT padding;
    painter_->GetItemPadding(item, padding);
    const GSurfaceKL& picture = scene_->GetPickerPicture();
    // The row grows to hold the picture plus its padding but never shrinks below its text size.
    // This happens before insertion, so FitToItems later measures the enlarged row.
    item->SetSize(std::max(item->GetWidth(), picture.GetWidth() + padding.left + padding.right),
                  std::max(item->GetHeight(), picture.GetHeight() + padding.top + padding.bottom));
    InsertItem(GetLastItem(), this, item);
}

void GMenuCfg::FillItems() {
    DeleteAllItems();
    for (const ENTRY& entry : Entries(slot_)) {
        int32_t colour = COLOR_DEFAULT;
        // The free row is excluded by the strict lower bound and keeps the default colour.
        if (entry.value > kFreeUnion && entry.value <= kLastUnion) GetUnionColour(entry.value - kFreeUnion, colour);
        AddEntry(entry.value, entry.value < 0 ? std::string() : EntryText(entry), colour);
    }
    // Sized once, for all the rows.
    FitToItems(this);
}

// With a height of 100 and a click at y 300, a menu that opened at 300 moves up to 200. At y 80 it
// stays, since moving would put its top off the screen.
void GMenuCfg::Popup(int x, int y) {
    GMenu::Popup(x, y);
    // Below the point the popup would hide the slots it is about; it opens above them.
    if (std::abs(GetY() - y) < height_ / 2 && y - height_ >= 0) SetPosition(GetX(), GetY() - height_);
    GGame* game = CurrentGame;
    if (game && (game->GetButtons() & GGame::kBitLeft)) game->TakeOverPress(this, HIT_CONTENT);
}

// Returns null outside the menu's rectangle or between items, and then leaves item_x and item_y
// untouched.
GItem* GMenuCfg::ItemAtScreen(int x, int y, int& item_x, int& item_y) {
    int sx = 0, sy = 0;
    GetScreenPosition(sx, sy);
    if (x < sx || y < sy || x >= sx + width_ || y >= sy + height_) return nullptr;
    int cx = 0, cy = 0, ox = 0, oy = 0;
    GetClientOffset(cx, cy);
    GetContentOffset(ox, oy);
    int ix = x - sx - cx - ox;
    int iy = y - sy - cy - oy;
    GItem* item = ItemAt(ix, this, iy);
    if (!item) return nullptr;
    item_x = ix;
    item_y = iy;
    return item;
}

// On false the colour is left as it was, which OnMouseMove relies on for its fallback. The picture
// is centred in the row: 100 pixels wide in a row of 120, it starts at 10, so item_x 30 reads
// column 20.
bool GMenuCfg::PickerColourAt(GItem* item, int item_x, int item_y, int32_t& colour) {
    if (!item || !scene_) return false;
    GSurfaceKL& picture = scene_->GetPickerPicture();
    G_RECT rect;
    item->GetRect(rect);
    const int px = item_x - (rect.right - rect.left - picture.GetWidth()) / 2;
    const int py = item_y - (item->GetHeight() - picture.GetHeight()) / 2;
    // The picture is read only inside its bounds.
    if (px < 0 || py < 0 || px >= picture.GetWidth() || py >= picture.GetHeight()) return false;
    if (!picture.IsOpaque(px, py)) return false;
    const uint16_t* pixels = picture.GetPixels();
    if (!pixels) return false;
    colour = SwapRedBlue(PixelToColour(pixels[size_t(py) * size_t(picture.GetWidth()) + size_t(px)]));
    return true;
}

void GMenuCfg::OnMouseMove(int, int x, int y) {
    if (CurrentGame) {
        x = CurrentGame->GetMouseX();
        y = CurrentGame->GetMouseY();
    }
    // Starting from the slot's own colour makes the preview revert when the pointer leaves the
    // picture or crosses a transparent pixel.
    int32_t colour = slot_.colour;
    int ix = 0, iy = 0;
    GItem* item = ItemAtScreen(x, y, ix, iy);
    if (item && item->GetValue() == kColourPicker) PickerColourAt(item, ix, iy, colour);
    // The scene is told only when the colour changes, not on each mouse move.
    if (colour == preview_) return;
    preview_ = colour;
    if (scene_) scene_->ShowPlayerSlot(row_, preview_);
}

void GMenuCfg::OnLeftUp(int, int x, int y) {
    GEventScope scope;
    if (CurrentGame) {
        x = CurrentGame->GetMouseX();
        y = CurrentGame->GetMouseY();
    }
    int ix = 0, iy = 0;
    GItem* item = ItemAtScreen(x, y, ix, iy);
    CEditKLDoc* document = CurrentDocument;
    if (item && document && row_ >= 0 && row_ < kPlayerSlotCount) {
        switch (const int value = item->GetValue()) {
            case kRandomRace: slot_.raceChoice = 0; break;
            case kKarvonRace: slot_.raceChoice = 2; break;
            case kRovivadiRace: slot_.raceChoice = 1; break;
            // Takes the colour last previewed by OnMouseMove rather than reading the picture
            // again.
            case kColourPicker: slot_.colour = preview_; break;
            case kComputer:
                // Choosing the computer again for a slot it already holds must not refill the
                // slot, which could overwrite its settings.
                if (slot_.state != kSlotMapPlayer)
                    document->FillPlayerSlot(row_, LOBBY_SETTINGS{LOCAL_PLAYER, GameMode}, &slot_);
                break;
            case kClose: slot_.state = kSlotClosed; break;
            default:
                if (value >= kFreeUnion && value <= kLastUnion) slot_.alliance = value - kFreeUnion;
                break;
        }
        // Written before EndModal, so the document already holds the new values when the scene is
        // asked to show the slot's own colour.
        document->slots[row_] = slot_;
    }
    EndModal();
}

void GMenuCfg::EndModal() {
    GMenu::EndModal();
    preview_ = slot_.colour;
    if (scene_) scene_->ShowPlayerSlot(row_, GSceneMap::kOwnColour);
}

void GMenuCfg::DrawItem(GItem* item) {
    GSurface* surface = GetPaintSurface();
    if (!item || item->GetValue() != kColourPicker || !scene_ || !surface) {
        GMenu::DrawItem(item);
        return;
    }
    GSurfaceKL& picture = scene_->GetPickerPicture();
    G_RECT content;
    GetContentRect(content);
    // This centring has to agree with PickerColourAt, or the colour picked would differ from the
    // one under the pointer.
    const int x = GetHPosition() + (content.right - content.left - picture.GetWidth()) / 2;
    const int y = (item->GetHeight() - picture.GetHeight()) / 2;
    surface->Blit(&picture, x, y, 0, 0, 0, 0, true);
}
