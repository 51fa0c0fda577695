#pragma once
// The start-up loading of the game's resources below the view: settings, sprite archives and
// their lookup cache, the sprite binding, the object types, the fixed triggers and the tables
// the later parts read. The game's start-up draws the loading bar around it; the headless
// simulation driver and the editor call it as it is.
//
// Every sprite lookup here goes through the lookup cache, in one fixed order: the answer file
// of the previous start replays them by position. Keep the order.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/object_type.h"
#include "data/object_type_link.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/magic_string.h"

class GDevice;
class GPlatform;

constexpr int kRacePlayerNameCount = 14;  // seven of each race
constexpr int kPlacementGridSpriteCount = 5;
constexpr int kComparisonIconCount = 6;

// What the loading leaves for the rest of the run.
struct GAME_RESOURCES {
    std::unique_ptr<SpriteManager> sprites;
    std::unique_ptr<OBJECT_TYPE_LIST> types;  // none while "Игровые команды" is off
    std::unique_ptr<OBJECT_TYPE_LINKS> typeLinks;
    int32_t dayAndNight = 0;  // 5 when day and night change, else 0
    int32_t checkBoxSprite = -1;
    int32_t checkBoxFixedSprite = -1;
    int32_t productionFrameSprite = -1;
    int32_t offMapSprite = -1;
    int32_t signalSample = -1;
    int32_t placementGridSprites[kPlacementGridSpriteCount] = {-1, -1, -1, -1, -1};
    int32_t idlerSprites[2] = {-1, -1};
    int32_t comparisonIcons[kComparisonIconCount] = {-1, -1, -1, -1, -1, -1};
    CMagicString racePlayerNames[kRacePlayerNameCount];
    std::vector<std::vector<uint8_t>> research;  // per player, one byte per type
};

// The resources of this run; empty until LoadGameResourceData has run.
GAME_RESOURCES& GetGameResources();

struct GAME_RESOURCE_OPTIONS {
    GPlatform* platform = nullptr;  // folders and the pause; CurrentPlatform when none
    GDevice* device = nullptr;      // the sprite manager's device; none headless
    bool editor = false;            // the editor's answer file
    // A picture name ("Developer.png") or a percentage ("10"); called only while
    // "Использовать заставку" is on. Empty: nothing shown.
    std::function<void(const char* text)> progress;
    // The game view's parts of the loading, each at its place in the order. Empty: none.
    std::function<void()> helpTexts;   // the help panel's texts
    std::function<void()> menuLayouts;  // the panel windows and the in-game menu pages
    std::function<void(SpriteManager& sprites)> cursorFamilies;  // right after LoadCursorTable
    // The editor's parts: its law action table right after the object types, and the law
    // windows' operand pictures after the fixed triggers' pictures (before the comparison
    // pictures, so the editor's answer file replays them at their place).
    std::function<void()> afterObjectTypes;
    std::function<void(SpriteManager& sprites)> operandPictures;
};

// The whole loading, in its fixed order. Leaves the Object folder current. True.
bool LoadGameResourceData(const GAME_RESOURCE_OPTIONS& options);
// Frees what the loading made (the sprite manager last).
void FreeGameResources();

// The day-and-night value, the capacities of the resource sprites and the sprite stages.
void LoadCursorTable(SpriteManager& sprites);
