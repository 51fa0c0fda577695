#pragma once
// The binding of sprite families. The map code never names a sprite at run time: at start-up
// BindGameSprites looks up, once, every sprite and every family (a run of consecutive sprites
// sharing a name prefix) that the landscape and the game screen need, and keeps the answers in
// the tables and numbers below until exit. It also hands the rasteriser its shade tables for
// fog and transparency and fixes the marker colours.
//
// Every lookup goes through the sprite manager's lookup cache, which replays the answers of
// the previous start by position: the parts below make their lookups in one fixed order that
// depends only on the archives. Keep that order.
#include <cstdint>

#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"

struct GAME_CONFIG_VALUES;
class SoundManager;

constexpr int kSlopeFamilyCount = 9;
constexpr int kGroundTerrainCount = 6;
constexpr int kGroundGroupCount = 4;
constexpr int kRockSizeCount = 4;
constexpr int kTreeTerrainCount = 5;
constexpr int kTreeKindCount = 10;
constexpr int kMountainFamilyCount = 4;
constexpr int kElementFamilyCount = 6;
constexpr int kTransparencyLevels = 5;
constexpr int kMarkerColourPairs = 4;
constexpr int kPanelSpriteCount = 9;

// A family table entry's picker: (index inside the entry where it has several, request, out
// amount or null) -> sprite number. A request of -1 asks for a random variant; a family without
// sprites answers -1 and draws nothing.
using SPRITE_PICKER = int (*)(int index, int request, int* amount);

// A family that is one table entry of its own, with its picker.
struct LANDSCAPE_FAMILY {
    int32_t first = -1;
    int32_t count = 0;
    SPRITE_PICKER picker = nullptr;
};

// Group 0 is the plain ground; groups 1, 2 and 3 ("Л_", "П_", "ЛП_") its edges on the left, on
// the right and on both sides.
struct GROUND_TEXTURE_FAMILY {
    SPRITE_FAMILY groups[kGroundGroupCount];
    SPRITE_PICKER picker = nullptr;  // index: the ground code
};

struct ROCK_FAMILIES {
    SPRITE_FAMILY stones[kRockSizeCount];  // "1_Камни" .. "4_Камни"
    SPRITE_PICKER stone_picker = nullptr;  // index: size 0-3
    SPRITE_FAMILY minerals[kRockSizeCount];  // "1_Алмазы" .. "4_Алмазы"
    SPRITE_PICKER mineral_picker = nullptr;
};

// Kinds below the terrain's first bound kind, and those after the first kind without sprites,
// stay empty.
struct TREE_FAMILY {
    SPRITE_FAMILY kinds[kTreeKindCount];
    SPRITE_PICKER picker = nullptr;  // index: kind 0-9
};

// Numbered as the landscape body of world files numbers slope families; 3 is 1 again.
extern SPRITE_FAMILY SlopeFamilies[kSlopeFamilyCount];
// One per terrain: "Земля", "Песок", "Трава", "Гравий", "КГлина", "Вода".
extern GROUND_TEXTURE_FAMILY GroundTextureFamilies[kGroundTerrainCount];
extern ROCK_FAMILIES RockFamilies;
// One per terrain 0-4.
extern TREE_FAMILY TreeFamilies[kTreeTerrainCount];
// "Гора_Песок", "Гора_Гравий", "Гора_КГлина", "Гора_Вода".
extern LANDSCAPE_FAMILY MountainFamilies[kMountainFamilyCount];
// Decorations: "Элементы_" + the six terrain names.
extern LANDSCAPE_FAMILY ElementFamilies[kElementFamilyCount];

// Single sprite numbers, -1 when missing. The fog numbers and the target marking stay -1 (and
// its count 0) when the archives have no "Тень156".
extern int32_t FogFullSprite;    // "Тень255"
extern int32_t FogClearSprite;   // "Тень000"
extern int32_t OffMapSprite;     // "За картой"
extern int32_t DebugSprite;      // "Debug"
extern int32_t TargetMarkCount;  // sprites of "Маркировка цели"
extern int32_t TargetMarkLast;   // its last sprite

// The panel pictures, in the order they are looked up.
struct PANEL_SPRITES {
    int32_t left_button = -1;     // "Кнопка_Влево"
    int32_t right_button = -1;    // "Кнопка_Вправо"
    int32_t type_button = -1;     // "Кнопка_Тип"
    int32_t cancel_button = -1;   // "Кнопка_Отмена"
    int32_t gather_button = -1;   // "Кнопка_Сбор"
    int32_t tree_photo = -1;      // "Фото_Дерево"
    int32_t stone_photo = -1;     // "Фото_Камень"
    int32_t mineral1_photo = -1;  // "Фото_Мин1"
    int32_t mineral2_photo = -1;  // "Фото_Мин2"
};
extern PANEL_SPRITES PanelSprites;

// "TransportIn.wav" and "TransportOut.wav"; -1 while sound is off.
extern int32_t TransportInSound;
extern int32_t TransportOutSound;

// The gradation table handed to the rasteriser; null entries shade nothing.
extern SHADE_TABLE GradationTable[kGradationRows][kGradationColumns];

// Transparency level k: the sprite's colour through `own`, what lies under it through `under`;
// the two percentages add up to 100. The rasteriser gets level 0; the others are for the
// invisibility drawing.
struct TRANSPARENCY_PAIR {
    SHADE_TABLE own = nullptr;
    SHADE_TABLE under = nullptr;
};
extern TRANSPARENCY_PAIR TransparencyPairs[kTransparencyLevels];

// Selection markers of units and buildings, pairs of two colours at the engine's depth:
// own, allied, enemy, a marker without an object.
extern uint16_t MarkerColours[kMarkerColourPairs][2];

// The selection frame of the game view and its alternate, as one 16-bit value and doubled
// into a word for two-pixel writes.
extern uint16_t SelectionFrameColour;
extern uint16_t AlternateFrameColour;
extern uint32_t SelectionFramePair;
extern uint32_t AlternateFramePair;

// The whole binding over CurrentSpriteManager (nothing without one), the settings of
// GAME_CONFIG and GetSoundManager(). Called once after the archives are registered; the editor
// calls it at its start too. Every table starts afresh.
void BindGameSprites();

// The parts, in the order BindGameSprites runs them.
void SetSelectionFrameColours();
// "Тень156" found by exact name: ranks its palette into shade numbers (RankFogPalette), then
// binds the fog numbers and the target marking and hands over the gradations and the
// transparencies. False, with all of them left unset, when the sprite does not exist.
bool BindFogSprites(SpriteManager& manager, const GAME_CONFIG_VALUES& config);
void BindSlopeSprites(SpriteManager& manager);
// kind_bits: the terrain number in bits 4-6, written into each sprite's LandscapeKind with its
// other bits kept.
void BindGroundTextures(SpriteManager& manager, int terrain, int kind_bits);
void BindStoneSprites(SpriteManager& manager);
void BindMineralSprites(SpriteManager& manager);
void BindTreeSprites(SpriteManager& manager, int terrain);
void BindMountainSprites(SpriteManager& manager, int entry);
void BindElementSprites(SpriteManager& manager, int entry);
void BindTransportSounds(SoundManager& sounds);
void BindPanelSprites(SpriteManager& manager);
void SetMarkerColours(int depth);

// Entries 2-8 of the fog palette become shade numbers by their rank among themselves (the
// number of those entries with a smaller value): rank 0 -> 1 (closed shadow), rank 6 -> 0
// (open shadow), rank r -> r + 2 (the gradations); then entry 1 = entry 2. False, with the
// palette untouched, when it has fewer than 9 entries.
bool RankFogPalette(uint16_t* palette, int size);
// The gradation table from the shade percentages of the settings (each 1-100, else 100).
void BuildGradationTable(const GAME_CONFIG_VALUES& config, SHADE_TABLE table[kGradationRows][kGradationColumns]);
// The transparency pair of a percentage a (outside 1-100: 100): the tables of a and of 100 - a,
// the latter all black when a is 100.
TRANSPARENCY_PAIR MakeTransparencyPair(int percent);
// The table that maps every colour to 0.
SHADE_TABLE ZeroShadeTable();

// The pickers. Every random draw is RandomInt(high, 0) and is added to RANDOM_DRAW_SUM.
// Stones and minerals of size 0-3: amount (size + 1) x 70.
int PickStone(int size, int request, int* amount);
int PickMineral(int size, int request, int* amount);
// Trees of terrain 0-4: -1 picks any sprite of the kind but the last (the full-grown tree),
// 100 the last; amount (sprite - first + 1) x 25 on terrains 0-2, x 3 on 3 and 4.
int PickTree(int terrain, int kind, int request, int* amount);
int PickMountain(int entry, int request);
// Any sprite of the decoration family but its last.
int PickElement(int entry, int request);
// Codes 0-3 are the groups; 5 and above the shore transitions towards the terrain the
// settings give for the shore ("Берег для ..."), see the comment in the source. The shore
// choice is read from GAME_CONFIG.
int PickGroundTexture(int terrain, int code, int request);
