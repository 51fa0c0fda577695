#pragma once
// GMenuCfg: the popup of one lobby slot. It works on a copy of the slot: the colour picker
// previews the colour under the pointer, and the release of the press that opened it (or of a
// later press) chooses an item, which changes the copy and writes it back into the catalogue's
// slot. The popup closes on every release.
#include <cstdint>
#include <string>

#include "data/catalogue.h"
#include "engine/gui/menu.h"

class GSceneMap;

class GMenuCfg : public GMenu {
public:
    // The values the items carry.
    enum Item : int {
        kRandomRace = 0,
        kKarvonRace = 1,
        kRovivadiRace = 2,
        kFreeUnion = 4,  // union u is kFreeUnion + u, 1 to 8
        kLastUnion = 12,
        kColourPicker = 13,
        kComputer = 15,
        kClose = 17,
    };
    static constexpr int32_t kStartPreview = 0xFFFFFF;

    explicit GMenuCfg(GSceneMap* scene) : scene_(scene) {}

    // The items for the working copy, the current union, state and race marked "* ".
    void FillItems();
    // Opens at the screen point: above it unless it already opens above; the press that is held
    // goes on to the menu, so that its release chooses.
    void Popup(int x, int y) override;
    // Items are chosen on release, not on press.
    void OnCommand(GItem*) override {}
    void OnMouseMove(int flags, int x, int y) override;
    void OnLeftUp(int flags, int x, int y) override;
    // The picker item as its picture, the others as the theme draws menu items.
    void DrawItem(GItem* item) override;
    // However it closes (a release, Escape, a press outside, a scene switch), the slot shows its
    // own colour again.
    void EndModal() override;

    PLAYER_SLOT& GetSlot() { return slot_; }
    int GetRow() const { return row_; }
    void SetRow(int row) { row_ = row; }
    int32_t GetPreviewColour() const { return preview_; }
    void SetPreviewColour(int32_t colour) { preview_ = colour; }
    // The item under the screen point and the point in the item; none outside the items.
    GItem* ItemAtScreen(int x, int y, int& item_x, int& item_y);
    // The picker picture's pixel under a point of the picker item; false where it is
    // transparent or outside the picture.
    bool PickerColourAt(GItem* item, int item_x, int item_y, int32_t& colour);

private:
    void AddEntry(int value, const std::string& text, int colour);

    GSceneMap* scene_;
    PLAYER_SLOT slot_;
    int row_ = 0;
    int32_t preview_ = kStartPreview;
};

// The texts of the popup's items as FillItems makes them for a slot, a line each (an empty line
// for a separator).
std::string SlotMenuTexts(const PLAYER_SLOT& slot);
