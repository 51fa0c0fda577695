#pragma once
// GSceneMap, scene 2: the map lobby. First the list of the catalogue's maps (stage 0, map
// choice); the confirmed map then shows its eight player slots (stage 1, player setup), whose
// race, union, colour and computer or closed state a popup menu sets, and the Start button.
// The slots themselves are the catalogue's (CurrentDocument): the session takes its players
// from them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/game/scene.h"
#include "engine/gui/list_box.h"
#include "engine/gui/picture.h"
#include "engine/surface/surface_kl.h"
#include "frontend/slot_menu.h"

class CEditKLDoc;
struct MAP_DESCRIPTION;
struct MAP_ENTRY;

// The map list: one item per catalogue map, its value the map's index.
class GListMission : public GListBox {
public:
    // Outside the setup stage: the item's map becomes the chosen one (the profile's too).
    void OnSelect(GItem* item) override;
    // With a map chosen, the player setup.
    void OnDoubleClick(int flags, int x, int y) override;
};

// One slot's picture: a 56 x 51 surface of its own, redrawn by GSceneMap::ShowPlayerSlot.
class GPicturePlayer : public GPicture {
public:
    static constexpr int kWidth = 56;
    static constexpr int kHeight = 51;

    GPicturePlayer();
    void PaintContent() override;
    // In the setup stage a slot that is not forbidden opens its popup at the pointer.
    void OnLeftDown(int flags, int x, int y) override;

    GSurfaceKL& GetSurface() { return surface_; }

private:
    GSurfaceKL surface_;
};

class GSceneMap : public GScene {
public:
    static constexpr int kListHeight = 500;
    static constexpr int kFirstPicture = 35;
    static constexpr int kFirstLabel = 43;
    static constexpr int kOwnColour = 5006;  // ShowPlayerSlot: the slot's own colour
    enum Stage : uint8_t { kMapChoice = 0, kPlayerSetup = 1 };
    // The markers in the order of their sprites.
    enum Marker : int {
        kMarkerForbidden,
        kMarkerClosed,
        kMarkerOpen,
        kMarkerRovivadiReady,
        kMarkerRovivadiNotReady,
        kMarkerKarvonReady,
        kMarkerKarvonNotReady,
        kMarkerRandomReady,
        kMarkerRandomNotReady,
        kMarkerCount,
    };

    // The controls for the game size; the marker sprites and the colour picker's picture from
    // the sprite manager when there is one.
    GSceneMap();

    // A new lobby seed; the map list rebuilt with the profile's map selected.
    void OnEnter() override;
    // Back to the map choice: the children shown at construction, the list as it was made.
    void Reset() override;

    // Map name and description, the buttons' states and all eight slots.
    void ShowMapDescription();
    // Slot `row` redrawn; colour kOwnColour for the slot's own colour, any other previews it.
    void ShowPlayerSlot(int row, int32_t colour);
    // The chosen map is confirmed: the player setup.
    void ShowMissionSetup();

    uint8_t GetStage() const { return stage_; }
    int GetMarkerSprite(int marker) const { return markers_[marker]; }
    GSurfaceKL& GetPickerPicture() { return picker_; }
    GMenuCfg& GetSlotMenu() { return menu_; }
    GListMission* GetMapList() const { return list_; }
    // Whether child i was visible right after construction.
    bool WasShownAtStart(int child) const;

private:
    uint8_t stage_ = kMapChoice;
    int markers_[kMarkerCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    GSurfaceKL picker_;
    int list_height_ = kListHeight;
    std::vector<bool> shown_at_start_;
    GListMission* list_ = nullptr;
    GMenuCfg menu_;
};

// The map list's text of an entry: "(" players ") " name " (" width "x" height ")".
std::string MapListText(const MAP_ENTRY& entry);
// The chosen map's name and size as the lobby shows them; empty without a name.
std::string MapTitleText(const MAP_DESCRIPTION& map);
// The icon of a played state (0 not played, 1 played, 2 won; played_icon stands for 1), -1
// without the game's icons.
int PlayedStateIcon(int32_t played_state, int played_icon);
// A map's or mission's: played and not won is lost.
int MissionStateIcon(int32_t played_state);
