#pragma once
// The triggers' view of the running session: the players' stocks and research, and the units and
// buildings of the first pool with their types, worlds and pictures. The session start puts it
// in, its end takes it out (only when it is still the one in place).
#include <vector>

#include "data/law_run.h"

class SpriteManager;

class SessionTriggerGame final : public RunningMissionTriggerGame {
public:
    int32_t GetStock(int player, TriggerStock stock) const override;
    void SetStock(int player, TriggerStock stock, int32_t value) override;
    // 0 for a type beyond the player's research table.
    int32_t GetResearchState(int player, int32_t type) const override;
    // The used slots of the first pool; also takes the loaded maps' worlds afresh.
    int32_t ObjectCount() const override;
    // False for a free slot. The picture is left to GetPicture, which few triggers ask for.
    bool GetObject(int32_t index, TRIGGER_OBJECT& out) const override;
    bool GetPicture(int32_t index, TRIGGER_OBJECT& object) const override;
    const OBJECT_TYPE* GetType(int32_t type) const override;
    // The object's picture where the simulation has put it meets the location's rectangle.
    bool IsInsideLocation(int32_t object, const MISSION_LOCATION& location) const override;
    String GetSpriteName(int32_t sprite) const override;

    // Within a law second the pool is described once, and again after each action; a picture
    // is worked out when a location test first needs it, unless the object's cell lies too far
    // from the location for its picture to meet it. Outside one every call looks afresh.
    const std::vector<TRIGGER_OBJECT>& Objects() override;
    // Kept with the objects of a law second; none outside one.
    const std::vector<int32_t>* SlotsOfType(int32_t type) override;
    void BeginLawSecond() override;
    void ObjectsChanged() override;
    void EndLawSecond() override;

private:
    // The running mission's world of each map layer, -1 none.
    mutable int32_t layerWorlds_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // A slot's picture as a law second keeps it: 0 not worked out yet, 1 none, 2 the rectangle.
    struct KEPT_PICTURE {
        uint8_t state = 0;
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    const KEPT_PICTURE& KeptPicture(int32_t index) const;

    bool keep_ = false;  // inside a law second
    bool kept_ = false;  // objects_ holds this law second's description
    mutable std::vector<KEPT_PICTURE> pictures_;
    // How far a picture reaches from its object's cell (0: unknown, every picture is worked
    // out), for the sprite manager it was found for.
    const SpriteManager* reachOf_ = nullptr;
    int32_t reachCount_ = 0;
    int32_t reach_ = 0;
    // By type index, the slots of objects_ holding it.
    std::vector<std::vector<int32_t>> typeSlots_;
};

void InstallSessionTriggerGame();
void RemoveSessionTriggerGame();
