#include "tools/gen_data/sprite_manifest.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/cp1251.h"

namespace {

using enum SPRITE_NAMES;
using enum SPRITE_ART;

constexpr const char* kFogFile = "fog.gia";
constexpr const char* kInterfaceFile = "interface.gia";
constexpr const char* kLandscapeFile = "landscape.gia";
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

    // A unit in its eight facings and a building, both with team-coloured parts.
    {kUnitsFile, "Рабочий"_cp, kNumbered, 8, kUnit, 0},
    {kUnitsFile, "Казарма"_cp, kSingle, 1, kBuilding, 0},
};

}  // namespace

const std::vector<SPRITE_MANIFEST_ROW>& SpriteManifest() { return kRows; }

std::vector<std::string> SpriteManifestNames(const SPRITE_MANIFEST_ROW& row) {
    std::vector<std::string> names;
    if (row.names == kSingle) {
        names.emplace_back(row.prefix);
        return names;
    }
    for (int i = 0; i < row.count; ++i) {
        char suffix[16];
        if (row.names == kNumbered)
            std::snprintf(suffix, sizeof suffix, "%d", i + 1);
        else
            std::snprintf(suffix, sizeof suffix, "%03d", row.count - 1 - i);
        names.push_back(std::string(row.prefix) + suffix);
    }
    return names;
}

std::vector<std::string> SpriteManifestArchives() {
    std::vector<std::string> archives;
    for (const SPRITE_MANIFEST_ROW& row : kRows)
        if (std::find(archives.begin(), archives.end(), row.archive) == archives.end())
            archives.emplace_back(row.archive);
    return archives;
}
