/*
 * Holds the table of the sample sprites and turns its rows into names. A row gives the archive,
 * the name prefix, how the names are formed, how many there are, what is drawn and which variant
 * of it. SpriteManifestArchives gives the archive names, SpriteManifest the rows and
 * SpriteManifestNames the names of one row; BuildingArtFootprint gives the size that goes with a
 * kBuilding variant. The table is constant and the functions keep no other state, so they can be
 * called in any order. The order of the rows matters: moving one changes the sprite numbers.
 */
#include "tools/gen_data/sprite_manifest.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/cp1251.h"

namespace {

using enum SPRITE_NAMES;
using enum SPRITE_ART;

// The rows name their archive through these four constants, declared in the byte-wise order of the
// names: f, i, l, u. A new archive needs its rows at the place its name sorts to, for example
// "menu.gia" between the landscape and the units rows. The fog rows expand to 256 + 1 + 1 = 258
// names, so counted from 0 the place of a fog tile in that list is its mask, with "За картой" at
// 256 and "Debug" at 257.
constexpr const char* kFogFile = "fog.gia";
// In the rows of this archive the variants of each art kind count up from 0 without gaps. For
// kPropertyIcon the variant holds two facts: variant / 2 is the property and variant % 2 the
// ending of the name, 0 for "Абориген" and 1 for "Карвон". Variant 13 is thus property 6,
// "Лечение", with "Карвон". To keep this pattern a new property needs both rows, in that order,
// after variant 25.
constexpr const char* kInterfaceFile = "interface.gia";
// Ground, tree, mountain and element variants are built on a terrain number: 0 "Земля", 1 "Песок",
// 2 "Трава", 3 "Гравий", 4 "КГлина", 5 "Вода". Ground variants are terrain + 6 * edge group, with
// plain, "Л_", "П_" and "ЛП_" as groups 0 to 3, so "П_Гравий" is 3 + 6 * 2 = 15. Tree variants are
// terrain + 5 * kind, as "Вода" has no trees: the second kind of "Трава" is 2 + 5 = 7. Mountains
// and elements use the terrain number itself, hence the gaps in the mountain variants.
constexpr const char* kLandscapeFile = "landscape.gia";
// A unit's four rows share one variant: "Лучник" is 2 in kUnitStand, kUnitWalk, kUnitStrike and
// kUnitDeath, and its 5 + 10 + 10 + 3 = 28 sprites belong together. Buildings have numbers of
// their own, and kTypeIcon counts units, buildings and researches in a third order, so the numbers
// do not carry over: the icon of "Лучник" is 5, and that of "Казарма", building 2, is 3. Icons 7
// and 15 are of researches, which have no other rows.
constexpr const char* kUnitsFile = "units.gia";

// Archives are registered in byte-wise order of their file names, so the rows keep that order
// too: sprite numbers then grow down the table.
const std::vector<SPRITE_MANIFEST_ROW> kRows = {
    // Fog: the tile of mask m is "Тень255" + m, so "Тень255" (full shadow) comes first and
    // "Тень000" (no shadow) last. The tiles share the archive's first palette.
    {kFogFile, "Тень"_cp, kDescending, 256, kFog, 0},
    {kFogFile, "За картой"_cp, kSingle, 1, kOffMap, 0},
    {kFogFile, "Debug", kSingle, 1, kDebug, 0},

    {kInterfaceFile, "Маркировка цели"_cp, kNumbered, 4, kTargetMark, 0},
    {kInterfaceFile, "Кнопка_Влево"_cp, kSingle, 1, kButton, 0},
    {kInterfaceFile, "Кнопка_Вправо"_cp, kSingle, 1, kButton, 1},
    {kInterfaceFile, "Кнопка_Тип"_cp, kSingle, 1, kButton, 2},
    {kInterfaceFile, "Кнопка_Отмена"_cp, kSingle, 1, kButton, 3},
    {kInterfaceFile, "Кнопка_Сбор"_cp, kSingle, 1, kButton, 4},
    {kInterfaceFile, "Фото_Дерево"_cp, kSingle, 1, kPhoto, 0},
    {kInterfaceFile, "Фото_Камень"_cp, kSingle, 1, kPhoto, 1},
    {kInterfaceFile, "Фото_Мин1"_cp, kSingle, 1, kPhoto, 2},
    {kInterfaceFile, "Фото_Мин2"_cp, kSingle, 1, kPhoto, 3},
    {kInterfaceFile, "NButton_Ico_Win", kSingle, 1, kIcon, 0},
    {kInterfaceFile, "NButton_Ico_Lost", kSingle, 1, kIcon, 1},
    {kInterfaceFile, "NButton_Ico_Playing", kSingle, 1, kIcon, 2},
    {kInterfaceFile, "NButton_Ico_WasnotPlayed", kSingle, 1, kIcon, 3},
    // The panel's command, resource and property pictures and its spare buttons.
    {kInterfaceFile, "Перемещение_Действие"_cp, kSingle, 1, kCommandIcon, 0},
    {kInterfaceFile, "Курсирование_Действие"_cp, kSingle, 1, kCommandIcon, 1},
    {kInterfaceFile, "Стоп_Действие"_cp, kSingle, 1, kCommandIcon, 2},
    {kInterfaceFile, "Атака_Действие"_cp, kSingle, 1, kCommandIcon, 3},
    {kInterfaceFile, "Держать_Позицию_Действие"_cp, kSingle, 1, kCommandIcon, 4},
    {kInterfaceFile, "Ресурс_Дерево"_cp, kSingle, 1, kResourceIcon, 0},
    {kInterfaceFile, "Ресурс_Камень"_cp, kSingle, 1, kResourceIcon, 1},
    {kInterfaceFile, "Ресурс_Минерал1"_cp, kSingle, 1, kResourceIcon, 2},
    {kInterfaceFile, "Ресурс_Минерал2"_cp, kSingle, 1, kResourceIcon, 3},
    {kInterfaceFile, "Ресурс_Магия"_cp, kSingle, 1, kResourceIcon, 4},
    {kInterfaceFile, "Ресурс_Невидимость"_cp, kSingle, 1, kResourceIcon, 5},
    {kInterfaceFile, "Ресурс_Население"_cp, kSingle, 1, kResourceIcon, 6},
    {kInterfaceFile, "Свойство_Жизнь_Абориген"_cp, kSingle, 1, kPropertyIcon, 0},
    {kInterfaceFile, "Свойство_Жизнь_Карвон"_cp, kSingle, 1, kPropertyIcon, 1},
    {kInterfaceFile, "Свойство_Защита_Абориген"_cp, kSingle, 1, kPropertyIcon, 2},
    {kInterfaceFile, "Свойство_Защита_Карвон"_cp, kSingle, 1, kPropertyIcon, 3},
    {kInterfaceFile, "Свойство_ЗащитаМаг_Абориген"_cp, kSingle, 1, kPropertyIcon, 4},
    {kInterfaceFile, "Свойство_ЗащитаМаг_Карвон"_cp, kSingle, 1, kPropertyIcon, 5},
    {kInterfaceFile, "Свойство_Сила_Абориген"_cp, kSingle, 1, kPropertyIcon, 6},
    {kInterfaceFile, "Свойство_Сила_Карвон"_cp, kSingle, 1, kPropertyIcon, 7},
    {kInterfaceFile, "Свойство_СилаМаг_Абориген"_cp, kSingle, 1, kPropertyIcon, 8},
    {kInterfaceFile, "Свойство_СилаМаг_Карвон"_cp, kSingle, 1, kPropertyIcon, 9},
    {kInterfaceFile, "Свойство_Невидимость_Абориген"_cp, kSingle, 1, kPropertyIcon, 10},
    {kInterfaceFile, "Свойство_Невидимость_Карвон"_cp, kSingle, 1, kPropertyIcon, 11},
    {kInterfaceFile, "Свойство_Лечение_Абориген"_cp, kSingle, 1, kPropertyIcon, 12},
    {kInterfaceFile, "Свойство_Лечение_Карвон"_cp, kSingle, 1, kPropertyIcon, 13},
    {kInterfaceFile, "Свойство_Транспорт_Абориген"_cp, kSingle, 1, kPropertyIcon, 14},
    {kInterfaceFile, "Свойство_Транспорт_Карвон"_cp, kSingle, 1, kPropertyIcon, 15},
    {kInterfaceFile, "Свойство_Магия_Абориген"_cp, kSingle, 1, kPropertyIcon, 16},
    {kInterfaceFile, "Свойство_Магия_Карвон"_cp, kSingle, 1, kPropertyIcon, 17},
    {kInterfaceFile, "Свойство_Определитель_Абориген"_cp, kSingle, 1, kPropertyIcon, 18},
    {kInterfaceFile, "Свойство_Определитель_Карвон"_cp, kSingle, 1, kPropertyIcon, 19},
    {kInterfaceFile, "Свойство_Радиус_Абориген"_cp, kSingle, 1, kPropertyIcon, 20},
    {kInterfaceFile, "Свойство_Радиус_Карвон"_cp, kSingle, 1, kPropertyIcon, 21},
    {kInterfaceFile, "Свойство_Вместимость_Абориген"_cp, kSingle, 1, kPropertyIcon, 22},
    {kInterfaceFile, "Свойство_Вместимость_Карвон"_cp, kSingle, 1, kPropertyIcon, 23},
    {kInterfaceFile, "Свойство_Население_Абориген"_cp, kSingle, 1, kPropertyIcon, 24},
    {kInterfaceFile, "Свойство_Население_Карвон"_cp, kSingle, 1, kPropertyIcon, 25},
    {kInterfaceFile, "Кнопка_Пусто"_cp, kSingle, 1, kPanelButton, 0},
    {kInterfaceFile, "Кнопка_Пусто_Радар"_cp, kSingle, 1, kPanelButton, 1},
    {kInterfaceFile, "Кнопка_Политика"_cp, kSingle, 1, kPanelButton, 2},
    {kInterfaceFile, "Кнопка_Чат"_cp, kSingle, 1, kPanelButton, 3},
    // What the start-up looks up besides: check boxes, the production frame, the placement grid,
    // the idle-worker buttons, the fixed triggers' icons and the comparison icons of laws.
    {kInterfaceFile, "CheckBox", kSingle, 1, kStartupIcon, 0},
    {kInterfaceFile, "CheckBoxFixed", kSingle, 1, kStartupIcon, 1},
    {kInterfaceFile, "Рамка для производства"_cp, kSingle, 1, kStartupIcon, 2},
    {kInterfaceFile, "NetEnabledFew", kSingle, 1, kStartupIcon, 3},
    {kInterfaceFile, "NetEnabledLarge", kSingle, 1, kStartupIcon, 4},
    {kInterfaceFile, "NetDisabledFew", kSingle, 1, kStartupIcon, 5},
    {kInterfaceFile, "NetDisabledLarge", kSingle, 1, kStartupIcon, 6},
    {kInterfaceFile, "NetUnitFew", kSingle, 1, kStartupIcon, 7},
    {kInterfaceFile, "Idler_karvon", kSingle, 1, kStartupIcon, 8},
    {kInterfaceFile, "Idler_rovivadi", kSingle, 1, kStartupIcon, 9},
    {kInterfaceFile, "Trigger Timer", kSingle, 1, kStartupIcon, 10},
    {kInterfaceFile, "Trigger User", kSingle, 1, kStartupIcon, 11},
    {kInterfaceFile, "Trigger Mineral", kSingle, 1, kStartupIcon, 12},
    {kInterfaceFile, "Trigger Stone", kSingle, 1, kStartupIcon, 13},
    {kInterfaceFile, "Trigger Tree", kSingle, 1, kStartupIcon, 14},
    {kInterfaceFile, "Trigger Energy", kSingle, 1, kStartupIcon, 15},
    {kInterfaceFile, "Trigger Player", kSingle, 1, kStartupIcon, 16},
    {kInterfaceFile, "Logic=", kSingle, 1, kStartupIcon, 17},
    {kInterfaceFile, "Logic!=", kSingle, 1, kStartupIcon, 18},
    {kInterfaceFile, "Logic<", kSingle, 1, kStartupIcon, 19},
    {kInterfaceFile, "Logic>", kSingle, 1, kStartupIcon, 20},
    {kInterfaceFile, "Logic<=", kSingle, 1, kStartupIcon, 21},
    {kInterfaceFile, "Logic>=", kSingle, 1, kStartupIcon, 22},
    // The editor's law windows: the pictures of the operand kinds.
    {kInterfaceFile, "Trigger Empty", kSingle, 1, kStartupIcon, 23},
    {kInterfaceFile, "Trigger Digit", kSingle, 1, kStartupIcon, 24},
    {kInterfaceFile, "Trigger Location", kSingle, 1, kStartupIcon, 25},
    {kInterfaceFile, "Trigger Text", kSingle, 1, kStartupIcon, 26},
    // The mouse cursors: one family per cursor name behind the first of the prefixes the game
    // tries. Frames play from the last back to the first.
    {kInterfaceFile, "1_DefaultCur", kNumbered, 1, kCursor, 0},
    {kInterfaceFile, "1_PlaceCur", kNumbered, 2, kCursor, 1},
    {kInterfaceFile, "1_TreeCur", kNumbered, 1, kCursor, 2},
    {kInterfaceFile, "1_RockCur", kNumbered, 1, kCursor, 3},
    {kInterfaceFile, "1_Min1Cur", kNumbered, 1, kCursor, 4},
    {kInterfaceFile, "1_Min2Cur", kNumbered, 1, kCursor, 5},
    {kInterfaceFile, "1_EnemyCur", kNumbered, 1, kCursor, 6},
    {kInterfaceFile, "1_NeuralCur", kNumbered, 1, kCursor, 7},
    {kInterfaceFile, "1_AllyCur", kNumbered, 1, kCursor, 8},
    {kInterfaceFile, "1_MyCur", kNumbered, 1, kCursor, 9},
    {kInterfaceFile, "1_BuildCur", kNumbered, 2, kCursor, 10},
    {kInterfaceFile, "1_RepairCur", kNumbered, 2, kCursor, 11},
    {kInterfaceFile, "1_HealingCur", kNumbered, 2, kCursor, 12},
    {kInterfaceFile, "1_DestroyCur", kNumbered, 2, kCursor, 13},
    {kInterfaceFile, "1_TransportCur", kNumbered, 2, kCursor, 14},
    {kInterfaceFile, "1_AssemblyCur", kNumbered, 2, kCursor, 15},
    {kInterfaceFile, "1_SborCur", kNumbered, 1, kCursor, 16},
    {kInterfaceFile, "1_GoCur", kNumbered, 2, kCursor, 17},
    {kInterfaceFile, "1_TeleportCur", kNumbered, 4, kCursor, 18},
    {kInterfaceFile, "1_Teleport1Cur", kNumbered, 2, kCursor, 19},
    {kInterfaceFile, "1_Teleport2Cur", kNumbered, 2, kCursor, 20},
    {kInterfaceFile, "1_Teleport3Cur", kNumbered, 2, kCursor, 21},
    {kInterfaceFile, "1_Teleport4Cur", kNumbered, 2, kCursor, 22},
    {kInterfaceFile, "1_Teleport5Cur", kNumbered, 2, kCursor, 23},
    {kInterfaceFile, "1_Teleport6Cur", kNumbered, 2, kCursor, 24},
    {kInterfaceFile, "1_Teleport7Cur", kNumbered, 2, kCursor, 25},
    {kInterfaceFile, "1_Teleport8Cur", kNumbered, 2, kCursor, 26},
    {kInterfaceFile, "1_MenuCur", kNumbered, 1, kCursor, 27},
    {kInterfaceFile, "1_MouseSelectCur", kNumbered, 1, kCursor, 28},
    {kInterfaceFile, "1_ExtractCur", kNumbered, 1, kCursor, 29},
    {kInterfaceFile, "1_MagicCur", kNumbered, 4, kCursor, 30},
    {kInterfaceFile, "1_TargetEnemyCur", kNumbered, 3, kCursor, 31},
    {kInterfaceFile, "1_TargetAllyCur", kNumbered, 3, kCursor, 32},
    {kInterfaceFile, "1_TargetResourseCur", kNumbered, 3, kCursor, 33},
    {kInterfaceFile, "1_RecreationCur", kNumbered, 2, kCursor, 34},
    {kInterfaceFile, "1_HealthCur", kNumbered, 2, kCursor, 35},

    // Ground textures: per terrain the plain group and the "Л_", "П_" and "ЛП_" edge groups.
    {kLandscapeFile, "Земля"_cp, kNumbered, 4, kGround, 0},
    {kLandscapeFile, "Л_Земля"_cp, kNumbered, 2, kGround, 6},
    {kLandscapeFile, "П_Земля"_cp, kNumbered, 2, kGround, 12},
    {kLandscapeFile, "ЛП_Земля"_cp, kNumbered, 2, kGround, 18},
    {kLandscapeFile, "Песок"_cp, kNumbered, 4, kGround, 1},
    {kLandscapeFile, "Л_Песок"_cp, kNumbered, 2, kGround, 7},
    {kLandscapeFile, "П_Песок"_cp, kNumbered, 2, kGround, 13},
    {kLandscapeFile, "ЛП_Песок"_cp, kNumbered, 2, kGround, 19},
    {kLandscapeFile, "Трава"_cp, kNumbered, 4, kGround, 2},
    {kLandscapeFile, "Л_Трава"_cp, kNumbered, 2, kGround, 8},
    {kLandscapeFile, "П_Трава"_cp, kNumbered, 2, kGround, 14},
    {kLandscapeFile, "ЛП_Трава"_cp, kNumbered, 2, kGround, 20},
    {kLandscapeFile, "Гравий"_cp, kNumbered, 4, kGround, 3},
    {kLandscapeFile, "Л_Гравий"_cp, kNumbered, 2, kGround, 9},
    {kLandscapeFile, "П_Гравий"_cp, kNumbered, 2, kGround, 15},
    {kLandscapeFile, "ЛП_Гравий"_cp, kNumbered, 2, kGround, 21},
    {kLandscapeFile, "КГлина"_cp, kNumbered, 4, kGround, 4},
    {kLandscapeFile, "Л_КГлина"_cp, kNumbered, 2, kGround, 10},
    {kLandscapeFile, "П_КГлина"_cp, kNumbered, 2, kGround, 16},
    {kLandscapeFile, "ЛП_КГлина"_cp, kNumbered, 2, kGround, 22},
    {kLandscapeFile, "Вода"_cp, kNumbered, 4, kGround, 5},
    {kLandscapeFile, "Л_Вода"_cp, kNumbered, 2, kGround, 11},
    {kLandscapeFile, "П_Вода"_cp, kNumbered, 2, kGround, 17},
    {kLandscapeFile, "ЛП_Вода"_cp, kNumbered, 2, kGround, 23},

    // Slopes. Every sprite of families 0, 1, 2 and 4 takes four slope-texture entries and of
    // families 6 and 8 two, out of 100: three sprites a family stay well inside.
    {kLandscapeFile, "Передний склон"_cp, kNumbered, 3, kSlope, 0},
    {kLandscapeFile, "Задний склон"_cp, kNumbered, 3, kSlope, 1},
    {kLandscapeFile, "Боковой склон"_cp, kNumbered, 3, kSlope, 2},
    {kLandscapeFile, "Передний закрытый склон"_cp, kNumbered, 3, kSlope, 4},
    {kLandscapeFile, "ПодъемСправаСверху"_cp, kNumbered, 3, kSlope, 5},
    {kLandscapeFile, "ПодъемСправаСнизу"_cp, kNumbered, 3, kSlope, 6},
    {kLandscapeFile, "ПодъемСлеваСверху"_cp, kNumbered, 3, kSlope, 7},
    {kLandscapeFile, "ПодъемСлеваСнизу"_cp, kNumbered, 3, kSlope, 8},

    {kLandscapeFile, "1_Камни"_cp, kNumbered, 2, kStone, 0},
    {kLandscapeFile, "2_Камни"_cp, kNumbered, 2, kStone, 1},
    {kLandscapeFile, "3_Камни"_cp, kNumbered, 2, kStone, 2},
    {kLandscapeFile, "4_Камни"_cp, kNumbered, 2, kStone, 3},
    {kLandscapeFile, "1_Алмазы"_cp, kNumbered, 2, kMineral, 0},
    {kLandscapeFile, "2_Алмазы"_cp, kNumbered, 2, kMineral, 1},
    {kLandscapeFile, "3_Алмазы"_cp, kNumbered, 2, kMineral, 2},
    {kLandscapeFile, "4_Алмазы"_cp, kNumbered, 2, kMineral, 3},

    // Trees: the binding of a terrain starts at a fixed kind digit and stops at the first kind
    // without sprites. Each kind's sprites grow; the last is the full-grown tree.
    {kLandscapeFile, "3_Дерево_Земля"_cp, kNumbered, 4, kTree, 0},
    {kLandscapeFile, "4_Дерево_Земля"_cp, kNumbered, 4, kTree, 5},
    {kLandscapeFile, "4_Дерево_Песок"_cp, kNumbered, 4, kTree, 1},
    {kLandscapeFile, "5_Дерево_Песок"_cp, kNumbered, 4, kTree, 6},
    {kLandscapeFile, "3_Дерево_Трава"_cp, kNumbered, 4, kTree, 2},
    {kLandscapeFile, "4_Дерево_Трава"_cp, kNumbered, 4, kTree, 7},
    {kLandscapeFile, "1_Дерево_Гравий"_cp, kNumbered, 3, kTree, 3},
    {kLandscapeFile, "2_Дерево_Гравий"_cp, kNumbered, 3, kTree, 8},
    {kLandscapeFile, "1_Дерево_КГлина"_cp, kNumbered, 3, kTree, 4},
    {kLandscapeFile, "2_Дерево_КГлина"_cp, kNumbered, 3, kTree, 9},
    {kLandscapeFile, "Дерево добытое"_cp, kNumbered, 3, kFelledTree, 0},

    {kLandscapeFile, "Гора_Песок"_cp, kNumbered, 2, kMountain, 1},
    {kLandscapeFile, "Гора_Гравий"_cp, kNumbered, 2, kMountain, 3},
    {kLandscapeFile, "Гора_КГлина"_cp, kNumbered, 2, kMountain, 4},
    {kLandscapeFile, "Гора_Вода"_cp, kNumbered, 2, kMountain, 5},
    // Decoration pickers draw any sprite but the last: at least two each.
    {kLandscapeFile, "Элементы_Земля"_cp, kNumbered, 3, kElement, 0},
    {kLandscapeFile, "Элементы_Песок"_cp, kNumbered, 3, kElement, 1},
    {kLandscapeFile, "Элементы_Трава"_cp, kNumbered, 3, kElement, 2},
    {kLandscapeFile, "Элементы_Гравий"_cp, kNumbered, 3, kElement, 3},
    {kLandscapeFile, "Элементы_КГлина"_cp, kNumbered, 3, kElement, 4},
    {kLandscapeFile, "Элементы_Вода"_cp, kNumbered, 3, kElement, 5},

    // The generated object types. A unit's sprites are "<type> стоит1".."5" (stored facings 0-4),
    // "<type> идёт" and "<type> бьёт" (two frames per facing), "<type> гибель" (three frames,
    // drawn for every facing); a building's are "<type>1".."3" (two construction stages, then
    // the finished building, whose footprint the type takes); "Значок <type>" is the panel
    // picture of a unit, building or research. Team-coloured parts throughout.
    {kUnitsFile, "Работник стоит"_cp, kNumbered, 5, kUnitStand, 0},
    {kUnitsFile, "Работник идёт"_cp, kNumbered, 10, kUnitWalk, 0},
    {kUnitsFile, "Работник бьёт"_cp, kNumbered, 10, kUnitStrike, 0},
    {kUnitsFile, "Работник гибель"_cp, kNumbered, 3, kUnitDeath, 0},
    {kUnitsFile, "Мечник стоит"_cp, kNumbered, 5, kUnitStand, 1},
    {kUnitsFile, "Мечник идёт"_cp, kNumbered, 10, kUnitWalk, 1},
    {kUnitsFile, "Мечник бьёт"_cp, kNumbered, 10, kUnitStrike, 1},
    {kUnitsFile, "Мечник гибель"_cp, kNumbered, 3, kUnitDeath, 1},
    {kUnitsFile, "Лучник стоит"_cp, kNumbered, 5, kUnitStand, 2},
    {kUnitsFile, "Лучник идёт"_cp, kNumbered, 10, kUnitWalk, 2},
    {kUnitsFile, "Лучник бьёт"_cp, kNumbered, 10, kUnitStrike, 2},
    {kUnitsFile, "Лучник гибель"_cp, kNumbered, 3, kUnitDeath, 2},
    {kUnitsFile, "Собиратель стоит"_cp, kNumbered, 5, kUnitStand, 3},
    {kUnitsFile, "Собиратель идёт"_cp, kNumbered, 10, kUnitWalk, 3},
    {kUnitsFile, "Собиратель бьёт"_cp, kNumbered, 10, kUnitStrike, 3},
    {kUnitsFile, "Собиратель гибель"_cp, kNumbered, 3, kUnitDeath, 3},
    {kUnitsFile, "Страж стоит"_cp, kNumbered, 5, kUnitStand, 4},
    {kUnitsFile, "Страж идёт"_cp, kNumbered, 10, kUnitWalk, 4},
    {kUnitsFile, "Страж бьёт"_cp, kNumbered, 10, kUnitStrike, 4},
    {kUnitsFile, "Страж гибель"_cp, kNumbered, 3, kUnitDeath, 4},
    {kUnitsFile, "Пращник стоит"_cp, kNumbered, 5, kUnitStand, 5},
    {kUnitsFile, "Пращник идёт"_cp, kNumbered, 10, kUnitWalk, 5},
    {kUnitsFile, "Пращник бьёт"_cp, kNumbered, 10, kUnitStrike, 5},
    {kUnitsFile, "Пращник гибель"_cp, kNumbered, 3, kUnitDeath, 5},
    {kUnitsFile, "Цитадель"_cp, kNumbered, 3, kBuilding, 0},
    {kUnitsFile, "Жилище"_cp, kNumbered, 3, kBuilding, 1},
    {kUnitsFile, "Казарма"_cp, kNumbered, 3, kBuilding, 2},
    {kUnitsFile, "Сторожевая башня"_cp, kNumbered, 3, kBuilding, 3},
    {kUnitsFile, "Святилище"_cp, kNumbered, 3, kBuilding, 4},
    {kUnitsFile, "Хижина"_cp, kNumbered, 3, kBuilding, 5},
    {kUnitsFile, "Логово"_cp, kNumbered, 3, kBuilding, 6},
    {kUnitsFile, "Дозорный шпиль"_cp, kNumbered, 3, kBuilding, 7},
    {kUnitsFile, "Точка старта"_cp, kSingle, 1, kBuilding, 8},
    {kUnitsFile, "Значок Цитадель"_cp, kSingle, 1, kTypeIcon, 0},
    {kUnitsFile, "Значок Работник"_cp, kSingle, 1, kTypeIcon, 1},
    {kUnitsFile, "Значок Жилище"_cp, kSingle, 1, kTypeIcon, 2},
    {kUnitsFile, "Значок Казарма"_cp, kSingle, 1, kTypeIcon, 3},
    {kUnitsFile, "Значок Мечник"_cp, kSingle, 1, kTypeIcon, 4},
    {kUnitsFile, "Значок Лучник"_cp, kSingle, 1, kTypeIcon, 5},
    {kUnitsFile, "Значок Сторожевая башня"_cp, kSingle, 1, kTypeIcon, 6},
    {kUnitsFile, "Значок Инженерное дело"_cp, kSingle, 1, kTypeIcon, 7},
    {kUnitsFile, "Значок Святилище"_cp, kSingle, 1, kTypeIcon, 8},
    {kUnitsFile, "Значок Собиратель"_cp, kSingle, 1, kTypeIcon, 9},
    {kUnitsFile, "Значок Хижина"_cp, kSingle, 1, kTypeIcon, 10},
    {kUnitsFile, "Значок Логово"_cp, kSingle, 1, kTypeIcon, 11},
    {kUnitsFile, "Значок Страж"_cp, kSingle, 1, kTypeIcon, 12},
    {kUnitsFile, "Значок Пращник"_cp, kSingle, 1, kTypeIcon, 13},
    {kUnitsFile, "Значок Дозорный шпиль"_cp, kSingle, 1, kTypeIcon, 14},
    {kUnitsFile, "Значок Каменная кладка"_cp, kSingle, 1, kTypeIcon, 15},
    {kUnitsFile, "Стрела"_cp, kNumbered, 5, kProjectile, 0},
    {kUnitsFile, "Камень пращи"_cp, kNumbered, 5, kProjectile, 1},
    {kUnitsFile, "Огонь"_cp, kNumbered, 4, kFire, 0},
    {kUnitsFile, "Пыль"_cp, kNumbered, 4, kDust, 0},
    {kUnitsFile, "Обломки"_cp, kNumbered, 4, kDebris, 0},
};

}  // namespace

// Returns the table itself, not a copy, so pointers to its rows stay valid while the program runs.
// The vector is filled during static initialization; initializers of static objects in other
// source files must not call this, since the order between source files is not fixed and the table
// may not be built yet. The same holds for SpriteManifestArchives.
const std::vector<SPRITE_MANIFEST_ROW>& SpriteManifest() { return kRows; }

// Gives the footprint for a kBuilding variant, the last number of its manifest row. "Жилище" has
// variant 1 and gets 2, "Точка старта" has variant 8 and gets 3. A negative variant or one past
// the table gets 1, so a building row added without an entry here has a footprint of 1 and no
// error is reported.
int BuildingArtFootprint(int variant) {
    // Indexed by variant, in the order of the kBuilding rows: 3 for "Цитадель", "Казарма",
    // "Святилище", "Логово" and "Точка старта", 2 for "Жилище", "Сторожевая башня", "Хижина" and
    // "Дозорный шпиль". The size 9 also stands in the range check below, so a tenth building has
    // to change both: with only the array longer, variant 9 would still get 1; with only the check
    // wider, the read would run past the end.
    static const int kFootprints[9] = {3, 2, 3, 2, 3, 2, 3, 2, 3};
    return variant >= 0 && variant < 9 ? kFootprints[variant] : 1;
}

// Builds the full names of one row, in the order of its sprites. The prefix is kept byte for byte
// and only ASCII digits are added, so a name stays in the encoding of its prefix. "Стрела" with
// kNumbered and 5 gives "Стрела1" to "Стрела5"; "CheckBox" with kSingle gives just "CheckBox". The
// result is a new list that belongs to the caller. A clash with a name from another row is not
// noticed here.
std::vector<std::string> SpriteManifestNames(const SPRITE_MANIFEST_ROW& row) {
    std::vector<std::string> names;
    // The count is not looked at here: a kSingle row gives one name whatever its count holds. The
    // table sets it to 1 in all such rows, so count and number of names agree.
    if (row.names == kSingle) {
        names.emplace_back(row.prefix);
        return names;
    }
    // i is the place of the sprite within its row, from 0. A count of 0 or less gives an empty
    // list.
    for (int i = 0; i < row.count; ++i) {
        // Room for any 32-bit int in decimal: at most 11 characters with the sign, and the closing
        // zero.
        char suffix[16];
        // Numbered names start at 1 and have no leading zeros, so a row of 10 ends with "Работник
        // идёт9" and "Работник идёт10"; sorting the list as text would put 10 before 2. The other
        // branch serves kDescending and counts down to 0 in three digits: with 256 names, i = 0
        // gives 256 - 1 - 0 = 255 and i = 255 gives "000". Fog mask 5 is therefore "Тень250". A
        // new way of naming needs its own test here, or it would count down too.
        if (row.names == kNumbered)
            std::snprintf(suffix, sizeof suffix, "%d", i + 1);
        else
            std::snprintf(suffix, sizeof suffix, "%03d", row.count - 1 - i);
        names.push_back(std::string(row.prefix) + suffix);
    }
    return names;
}

// Lists each archive name once, in the order of its first row, which gives "fog.gia",
// "interface.gia", "landscape.gia" and "units.gia". The names are taken from the rows, not from
// the constants above, so a new archive appears here as soon as a row uses it, and one without
// rows does not appear. The byte-wise order comes from the table alone; nothing is sorted here.
std::vector<std::string> SpriteManifestArchives() {
    std::vector<std::string> archives;
    // The search compares the text of the names, since the list holds std::string, and goes
    // through the names found so far for each row; with four archives that is at most four
    // comparisons a row. An archive whose rows do not stand together would still be listed once,
    // at the place of its first row.
    for (const SPRITE_MANIFEST_ROW& row : kRows)
        if (std::find(archives.begin(), archives.end(), row.archive) == archives.end())
            archives.emplace_back(row.archive);
    return archives;
}
