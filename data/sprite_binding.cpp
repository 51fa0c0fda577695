/*
 * Looks up the sprites that the landscape and the game screen use, keeps their numbers in
 * process-wide tables, and picks sprite numbers out of those tables. BindGameSprites drives the
 * first half: it clears the tables, then runs the Bind functions in a fixed order, several of
 * which also write a landscape kind into the sprites they find. The Pick functions are the second
 * half and only read the tables, so before binding a request for a random variant answers -1.
 * Random variants come from DrawVariant, which also records each draw. Pointers to the pickers are
 * stored beside the families they serve.
 */
#include "data/sprite_binding.h"

#include <iterator>
#include <string>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/shade_tables.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"

SPRITE_FAMILY SlopeFamilies[kSlopeFamilyCount];
GROUND_TEXTURE_FAMILY GroundTextureFamilies[kGroundTerrainCount];
ROCK_FAMILIES RockFamilies;
TREE_FAMILY TreeFamilies[kTreeTerrainCount];
LANDSCAPE_FAMILY MountainFamilies[kMountainFamilyCount];
LANDSCAPE_FAMILY ElementFamilies[kElementFamilyCount];

int32_t FogFullSprite = -1;
int32_t FogClearSprite = -1;
int32_t OffMapSprite = -1;
int32_t DebugSprite = -1;
int32_t TargetMarkCount = 0;
int32_t TargetMarkLast = -1;
PANEL_SPRITES PanelSprites;
int32_t TransportInSound = -1;
int32_t TransportOutSound = -1;

SHADE_TABLE GradationTable[kGradationRows][kGradationColumns] = {};
TRANSPARENCY_PAIR TransparencyPairs[kTransparencyLevels];
uint16_t MarkerColours[kMarkerColourPairs][2] = {};

uint16_t SelectionFrameColour = 0;
uint16_t AlternateFrameColour = 0;
uint32_t SelectionFramePair = 0;
uint32_t AlternateFramePair = 0;

namespace {

// Whole kind values of the landscape classes (bits 4-6); ground textures keep their other bits.
constexpr int32_t kKindMask = 0x70;
constexpr int32_t kTreeKind = 0x10;
constexpr int32_t kStoneKind = 0x20;
constexpr int32_t kMineralKind = 0x30;
constexpr int32_t kMountainKind = 0x50;
constexpr int32_t kElementKind = 0x60;

// One terrain's trees: the name after the leading kind digit, the first kind to look up, and the
// amount that each growth stage adds in PickTree. Sand starts at kind 3, so its first prefix is
// "4_Дерево_Песок".
struct TREE_TERRAIN {
    const char* tail;
    int first_kind;
    int amount_per_stage;
};
const TREE_TERRAIN kTreeTerrains[kTreeTerrainCount] = {
    {"_Дерево_Земля"_cp, 2, 25}, {"_Дерево_Песок"_cp, 3, 25}, {"_Дерево_Трава"_cp, 2, 25},
    {"_Дерево_Гравий"_cp, 0, 3}, {"_Дерево_КГлина"_cp, 0, 3},
};

const char* const kMountainNames[kMountainFamilyCount] = {
    "Гора_Песок"_cp, "Гора_Гравий"_cp, "Гора_КГлина"_cp, "Гора_Вода"_cp,
};

bool Valid(int index, int count) { return index >= 0 && index < count; }

// Fills the family through the lookup cache (count first, then the first sprite when there
// is one) and answers it.
SPRITE_FAMILY Find(SpriteManager& manager, const std::string& prefix) {
    SPRITE_FAMILY family;
    manager.FindSpriteFamily(prefix.c_str(), family);
    return family;
}

// Overwrites the whole landscape kind, unlike BindGroundTextures, which changes bits 4-6 alone. A
// family with count 0 changes nothing, and a number for which the manager gives no sprite is
// skipped.
void ReplaceKind(SpriteManager& manager, const SPRITE_FAMILY& family, int32_t kind) {
    for (int i = 0; i < family.count; ++i)
        if (Sprite* s = manager.GetSprite(family.first + i)) s->landscape_kind = kind;
}

// A random variant of the family: first + RandomInt(count - spare, 0). A family without
// sprites answers -1, and one whose draw would have no range (count below spare) its only
// sprite; neither draws.
int DrawVariant(const SPRITE_FAMILY& family, int spare) {
    if (family.count <= 0) return -1;
    // RandomInt includes both ends, so spare 1 covers the whole family and spare 2 leaves out the
    // last sprite: with first 100 and count 5 the results are 100-104 and 100-103.
    const int high = family.count - spare;
    if (high < 0) return family.first;
    const int drawn = RandomInt(high, 0);
    AddRandomDraw(drawn);
    return family.first + drawn;
}

// Shared by stones and minerals, which differ only in the family array passed in. A size outside
// 0-3 answers -1 even when the request names a sprite.
int PickRock(const SPRITE_FAMILY* families, int size, int request, int* amount) {
    if (!Valid(size, kRockSizeCount)) {
        if (amount) *amount = 0;
        return -1;
    }
    // Depends on the size alone, not on the variant: 70 for size 0, 280 for size 3.
    if (amount) *amount = (size + 1) * 70;
    return request != -1 ? request : DrawVariant(families[size], 1);
}

// A SPRITE_PICKER is a plain function pointer and can carry no state, so the table entry is built
// in as a template argument. The ground, mountain and element pickers leave the amount untouched;
// the last two ignore the index as well.
template <int Terrain>
int GroundPicker(int code, int request, int*) {
    return PickGroundTexture(Terrain, code, request);
}
template <int Terrain>
int TreePicker(int kind, int request, int* amount) {
    return PickTree(Terrain, kind, request, amount);
}
template <int Entry>
int MountainPicker(int, int request, int*) {
    return PickMountain(Entry, request);
}
template <int Entry>
int ElementPicker(int, int request, int*) {
    return PickElement(Entry, request);
}

// In these four arrays the position must equal the template argument, because the Bind functions
// index them by terrain or entry.
constexpr SPRITE_PICKER kGroundPickers[kGroundTerrainCount] = {
    GroundPicker<0>, GroundPicker<1>, GroundPicker<2>, GroundPicker<3>, GroundPicker<4>, GroundPicker<5>,
};
constexpr SPRITE_PICKER kTreePickers[kTreeTerrainCount] = {
    TreePicker<0>, TreePicker<1>, TreePicker<2>, TreePicker<3>, TreePicker<4>,
};
constexpr SPRITE_PICKER kMountainPickers[kMountainFamilyCount] = {
    MountainPicker<0>, MountainPicker<1>, MountainPicker<2>, MountainPicker<3>,
};
constexpr SPRITE_PICKER kElementPickers[kElementFamilyCount] = {
    ElementPicker<0>, ElementPicker<1>, ElementPicker<2>, ElementPicker<3>, ElementPicker<4>, ElementPicker<5>,
};

// Needed before every binding, because the later steps do not write every slot: BindFogSprites may
// return early and BindTreeSprites leaves some kinds alone, and old numbers would otherwise
// survive there.
void ResetBinding() {
    for (SPRITE_FAMILY& f : SlopeFamilies) f = {};
    for (GROUND_TEXTURE_FAMILY& f : GroundTextureFamilies) f = {};
    RockFamilies = {};
    for (TREE_FAMILY& f : TreeFamilies) f = {};
    for (LANDSCAPE_FAMILY& f : MountainFamilies) f = {};
    for (LANDSCAPE_FAMILY& f : ElementFamilies) f = {};
    FogFullSprite = FogClearSprite = OffMapSprite = DebugSprite = -1;
    TargetMarkCount = 0;
    TargetMarkLast = -1;
    PanelSprites = {};
    TransportInSound = TransportOutSound = -1;
    for (auto& row : GradationTable)
        for (SHADE_TABLE& t : row) t = nullptr;
    for (TRANSPARENCY_PAIR& p : TransparencyPairs) p = {};
}

// The fog tiles share the palette of "Тень156": its entries become shade numbers.
void RankFogSpritePalette(SpriteManager& manager, Sprite& fog) {
    // The pixels are loaded before palette_refs is read. A failure here is only reported;
    // BindFogSprites carries on with its remaining lookups.
    if (!fog.LoadPixels() || fog.palette_refs.empty()) {
        kl::ReportErrorLine("Fog sprite has no palette; the fog shades are not set up");
        return;
    }
    const int palette = fog.palette_refs.front();
    // The ranking writes into the manager's own palette, so every sprite that refers to this
    // palette sees the shade numbers in place of colours.
    if (!RankFogPalette(manager.GetPalette(palette), manager.GetPaletteSize(palette)))
        kl::ReportErrorLine("Fog palette has fewer than 9 colours; the fog shades are not set up");
}

}  // namespace

bool RankFogPalette(uint16_t* palette, int size) {
    if (palette == nullptr || size < 9) return false;
    // Ranks are all counted before anything is written, since replaced entries would spoil the
    // later comparisons. Equal entries share a rank, so rank 6 occurs only when one entry is
    // larger than the other six.
    int ranks[9] = {};
    for (int i = 2; i <= 8; ++i)
        for (int j = 2; j <= 8; ++j) ranks[i] += palette[j] < palette[i];
    // Entries 2-8 holding 50, 10, 70, 30, 20, 60, 40 have ranks 4, 0, 6, 2, 1, 5, 3 and become 6,
    // 1, 0, 4, 3, 7, 5; entry 1 then becomes 6. The number 2 is never produced, and entry 0 is not
    // touched.
    for (int i = 2; i <= 8; ++i) {
        const int r = ranks[i];
        palette[i] = static_cast<uint16_t>(r == 0 ? 1 : r == 6 ? 0 : r + 2);
    }
    palette[1] = palette[2];
    return true;
}

// The entry is built once, on the first call, and is static so that the pointer handed out stays
// valid after the return.
SHADE_TABLE ZeroShadeTable() {
    static const SHADE_TABLE_ENTRY zero = [] {
        SHADE_TABLE_ENTRY entry;
        BuildShadeTable(entry, 0);
        return entry;
    }();
    return zero.colours.get();
}

void BuildGradationTable(const GAME_CONFIG_VALUES& config, SHADE_TABLE table[kGradationRows][kGradationColumns]) {
    // Gradations are numbered from 1 here while the settings array starts at 0: gradation(1) reads
    // element 0.
    const auto gradation = [&](int n) { return GetShadeTable(config.shadeGradationPercent[n - 1]); };
    // Each row down shifts the series by one step: column 3 takes gradation 4 in row 0 and
    // gradation 1 in row 3. Column 0 takes the open shade in row 0, then gradations 8, 7 and 6 in
    // rows 1 to 3.
    for (int r = 0; r < 4; ++r) {
        table[r][0] = r == 0 ? GetShadeTable(config.openShadePercent) : gradation(9 - r);
        table[r][1] = GetShadeTable(config.closedShadePercent);
        table[r][2] = nullptr;
        for (int c = 3; c < kGradationColumns; ++c) table[r][c] = gradation(c - r + 1);
    }
    // Rows 4 and 5 mirror rows 2 and 1 around row 3, so they must be copied after the loop above
    // has filled those.
    for (int c = 0; c < kGradationColumns; ++c) {
        table[4][c] = table[2][c];
        table[5][c] = table[1][c];
    }
}

// 30 gives the tables of 30 and 70; 0 is out of range, counts as 100 and gives the table of 100
// with the all-zero table.
TRANSPARENCY_PAIR MakeTransparencyPair(int percent) {
    const int a = percent < 1 || percent > 100 ? 100 : percent;
    // 100 - a = 0 would count as 100 and double the blend: a fully opaque level adds nothing
    // of what lies under it.
    return {GetShadeTable(a), a == 100 ? ZeroShadeTable() : GetShadeTable(100 - a)};
}

void SetSelectionFrameColours() {
    SelectionFrameColour = 0xF6D4;
    AlternateFrameColour = 0x0648;
    // The multiplication repeats the 16 bits in both halves: 0x0648 becomes 0x06480648. The
    // operand is widened to 32 bits first, which keeps the product unsigned.
    SelectionFramePair = uint32_t{SelectionFrameColour} * 0x10001u;
    AlternateFramePair = uint32_t{AlternateFrameColour} * 0x10001u;
}

// The early return also skips every later lookup of this function, so whether this sprite exists
// decides how many lookups come before the slopes.
bool BindFogSprites(SpriteManager& manager, const GAME_CONFIG_VALUES& config) {
    Sprite* fog = manager.FindSprite("Тень156"_cp);
    if (fog == nullptr) return false;
    RankFogSpritePalette(manager, *fog);

    FogFullSprite = manager.GetSpriteIndex("Тень255"_cp);
    FogClearSprite = manager.GetSpriteIndex("Тень000"_cp);
    OffMapSprite = manager.GetSpriteIndex("За картой"_cp);
    DebugSprite = manager.GetSpriteIndex("Debug");

    const SPRITE_FAMILY marks = Find(manager, "Маркировка цели"_cp.text);
    TargetMarkCount = marks.count;
    // Families are runs of consecutive numbers: first 40 and count 3 give 42. The check keeps an
    // empty family at -1.
    TargetMarkLast = marks.count > 0 ? marks.first + marks.count - 1 : -1;

    BuildGradationTable(config, GradationTable);
    CSetGradations(&GradationTable[0][0]);
    for (int k = 0; k < kTransparencyLevels; ++k) TransparencyPairs[k] = MakeTransparencyPair(config.invisibilityPercent[k]);
    CSetTransparents(TransparencyPairs[0].own, TransparencyPairs[0].under);
    return true;
}

void BindSlopeSprites(SpriteManager& manager) {
    const std::string slope = " склон"_cp.text;
    const std::string prefixes[kSlopeFamilyCount] = {
        "Передний"_cp.text + slope, "Задний"_cp.text + slope, "Боковой"_cp.text + slope,
        "Задний"_cp.text + slope,  // family 3 is family 1's sprites again
        "Передний закрытый"_cp.text + slope,
        "ПодъемСправаСверху"_cp.text, "ПодъемСправаСнизу"_cp.text,
        "ПодъемСлеваСверху"_cp.text, "ПодъемСлеваСнизу"_cp.text,
    };
    // Family 3 is looked up again instead of being copied from family 1; the lookup cache works by
    // position, so dropping this call would shift the answers that follow.
    for (int f = 0; f < kSlopeFamilyCount; ++f) SlopeFamilies[f] = Find(manager, prefixes[f]);
}

void BindGroundTextures(SpriteManager& manager, int terrain, int kind_bits) {
    if (!Valid(terrain, kGroundTerrainCount)) return;
    static const char* const kGroupPrefixes[kGroundGroupCount] = {"", "Л_"_cp, "П_"_cp, "ЛП_"_cp};
    const std::string name(GetTerrainName(terrain));
    GROUND_TEXTURE_FAMILY& entry = GroundTextureFamilies[terrain];
    for (int g = 0; g < kGroundGroupCount; ++g) {
        entry.groups[g] = Find(manager, kGroupPrefixes[g] + name);
        // Only bits 4-6 are replaced: a kind of 0x85 bound with kind_bits 0x30 becomes 0xB5.
        for (int i = 0; i < entry.groups[g].count; ++i)
            if (Sprite* s = manager.GetSprite(entry.groups[g].first + i))
                s->landscape_kind = (s->landscape_kind & ~kKindMask) | (kind_bits & kKindMask);
    }
    entry.picker = kGroundPickers[terrain];
}

void BindStoneSprites(SpriteManager& manager) {
    for (int i = 0; i < kRockSizeCount; ++i) {
        RockFamilies.stones[i] = Find(manager, std::to_string(i + 1) + "_Камни"_cp.text);
        ReplaceKind(manager, RockFamilies.stones[i], kStoneKind);
    }
    // PickStone already has the SPRITE_PICKER signature and takes the size as its index, so no
    // template wrapper is needed.
    RockFamilies.stone_picker = PickStone;
}

void BindMineralSprites(SpriteManager& manager) {
    for (int i = 0; i < kRockSizeCount; ++i) {
        RockFamilies.minerals[i] = Find(manager, std::to_string(i + 1) + "_Алмазы"_cp.text);
        ReplaceKind(manager, RockFamilies.minerals[i], kMineralKind);
    }
    RockFamilies.mineral_picker = PickMineral;
}

void BindTreeSprites(SpriteManager& manager, int terrain) {
    if (!Valid(terrain, kTreeTerrainCount)) return;
    const TREE_TERRAIN& t = kTreeTerrains[terrain];
    TREE_FAMILY& entry = TreeFamilies[terrain];
    // The digit in the name is one above the index: kind 2 of terrain 0 is "3_Дерево_Земля". The
    // first prefix without sprites ends the search, so names after a gap are not looked up.
    for (int k = t.first_kind; k < kTreeKindCount; ++k) {
        const SPRITE_FAMILY kind = Find(manager, static_cast<char>('0' + k + 1) + std::string(t.tail));
        if (kind.count == 0) break;
        entry.kinds[k] = kind;
        ReplaceKind(manager, kind, kTreeKind);
    }
    entry.picker = kTreePickers[terrain];
}

void BindMountainSprites(SpriteManager& manager, int entry) {
    if (!Valid(entry, kMountainFamilyCount)) return;
    const SPRITE_FAMILY f = Find(manager, kMountainNames[entry]);
    ReplaceKind(manager, f, kMountainKind);
    MountainFamilies[entry] = {f.first, f.count, kMountainPickers[entry]};
}

void BindElementSprites(SpriteManager& manager, int entry) {
    if (!Valid(entry, kElementFamilyCount)) return;
    const SPRITE_FAMILY f = Find(manager, "Элементы_"_cp.text + std::string(GetTerrainName(entry)));
    ReplaceKind(manager, f, kElementKind);
    ElementFamilies[entry] = {f.first, f.count, kElementPickers[entry]};
}

void BindTransportSounds(SoundManager& sounds) {
    TransportInSound = LoadSampleIfSoundOn(sounds, "TransportIn.wav");
    TransportOutSound = LoadSampleIfSoundOn(sounds, "TransportOut.wav");
}

void BindPanelSprites(SpriteManager& manager) {
    PANEL_SPRITES& p = PanelSprites;
    p.left_button = manager.GetSpriteIndex("Кнопка_Влево"_cp);
    p.right_button = manager.GetSpriteIndex("Кнопка_Вправо"_cp);
    p.type_button = manager.GetSpriteIndex("Кнопка_Тип"_cp);
    p.cancel_button = manager.GetSpriteIndex("Кнопка_Отмена"_cp);
    p.gather_button = manager.GetSpriteIndex("Кнопка_Сбор"_cp);
    p.tree_photo = manager.GetSpriteIndex("Фото_Дерево"_cp);
    p.stone_photo = manager.GetSpriteIndex("Фото_Камень"_cp);
    p.mineral1_photo = manager.GetSpriteIndex("Фото_Мин1"_cp);
    p.mineral2_photo = manager.GetSpriteIndex("Фото_Мин2"_cp);
}

void SetMarkerColours(int depth) {
    // {15-bit, 16-bit} for each colour of each pair.
    static const uint16_t kColours[kMarkerColourPairs][2][2] = {
        {{0x0300, 0x0600}, {0x7FFF, 0xFFFF}},  // own
        {{0x0318, 0x0618}, {0x7FE0, 0xFFE0}},  // allied
        {{0x6000, 0xC000}, {0x6018, 0xC018}},  // enemy
        {{0x015C, 0x029C}, {0x7FFF, 0xFFFF}},  // a marker without an object
    };
    // Any depth other than 16 takes the 15-bit value: the first colour of the last pair is 0x029C
    // at depth 16 and 0x015C otherwise.
    const int variant = depth == 16 ? 1 : 0;
    for (int p = 0; p < kMarkerColourPairs; ++p)
        for (int c = 0; c < 2; ++c) MarkerColours[p][c] = kColours[p][c][variant];
}

// The frame colours need no sprites and are set even without a manager; the marker colours come
// last and depend on the manager's depth. A failed BindFogSprites does not stop the remaining
// steps.
void BindGameSprites() {
    ResetBinding();
    SetSelectionFrameColours();
    SpriteManager* manager = CurrentSpriteManager;
    if (manager == nullptr) return;
    const GAME_CONFIG_VALUES& config = GAME_CONFIG;
    BindFogSprites(*manager, config);
    BindSlopeSprites(*manager);
    // Multiplying by 16 moves the terrain number into bits 4-6, the bits BindGroundTextures
    // replaces.
    for (int t = 0; t < kGroundTerrainCount; ++t) BindGroundTextures(*manager, t, t * 16);
    BindStoneSprites(*manager);
    BindMineralSprites(*manager);
    for (int t = 0; t < kTreeTerrainCount; ++t) BindTreeSprites(*manager, t);
    for (int e = 0; e < kMountainFamilyCount; ++e) BindMountainSprites(*manager, e);
    for (int e = 0; e < kElementFamilyCount; ++e) BindElementSprites(*manager, e);
    if (config.gameCommands) InitGameTables();
    BindTransportSounds(GetSoundManager());
    BindPanelSprites(*manager);
    SetMarkerColours(manager->depth);
}

int PickStone(int size, int request, int* amount) {
    return PickRock(RockFamilies.stones, size, request, amount);
}

int PickMineral(int size, int request, int* amount) {
    return PickRock(RockFamilies.minerals, size, request, amount);
}

// With first 200 and count 6, request -1 gives 200-204 and request 100 gives 205; other requests
// are returned as they are. The amount follows from the position in the family: sprite 205 yields
// 6 x 25 = 150 on terrain 0 and 6 x 3 = 18 on terrain 3.
int PickTree(int terrain, int kind, int request, int* amount) {
    if (amount) *amount = 0;
    if (!Valid(terrain, kTreeTerrainCount) || !Valid(kind, kTreeKindCount)) return -1;
    const SPRITE_FAMILY& f = TreeFamilies[terrain].kinds[kind];
    int sprite = request;
    if (request == -1)
        sprite = DrawVariant(f, 2);  // any but the last, the full-grown tree
    else if (request == 100)
        sprite = f.count > 0 ? f.first + f.count - 1 : -1;
    // Skipped for -1, which leaves the 0 stored at the start.
    if (amount && sprite != -1) *amount = (sprite - f.first + 1) * kTreeTerrains[terrain].amount_per_stage;
    return sprite;
}

int PickMountain(int entry, int request) {
    if (!Valid(entry, kMountainFamilyCount)) return -1;
    const LANDSCAPE_FAMILY& f = MountainFamilies[entry];
    return request != -1 ? request : DrawVariant({f.first, f.count}, 1);
}

int PickElement(int entry, int request) {
    if (!Valid(entry, kElementFamilyCount)) return -1;
    const LANDSCAPE_FAMILY& f = ElementFamilies[entry];
    // Spare 2 keeps the last sprite out of the draw, where PickMountain's spare 1 includes it.
    return request != -1 ? request : DrawVariant({f.first, f.count}, 2);
}

// Shore transitions. A shore code names the sides of the cell that border another terrain:
// codes 5-19 border the terrain the settings choose for this one's shore, codes 20 and above
// always sand. The transition index (code - 5, or code - 20) plus 1 is a 4-bit mask of those
// sides; the shore terrain sees the same border from the other side, which the table below
// gives by swapping bits 0 and 1 and bits 2 and 3. Only the four groups of each terrain exist,
// so a mask maps onto the edge groups: bits 0 and 2 are the cell's left sides, bits 1 and 3
// its right sides, giving "Л_" (left only), "П_" (right only) or "ЛП_" (both). The cell takes
// its own terrain's edge group three times in five when both terrains have sprites there, else
// whichever has them. Indexes past the table, code 4 and negative codes take the plain ground.
namespace {

constexpr int kShoreCode = 5;
constexpr int kSandShoreCode = 20;
constexpr int kSandTerrain = 1;
// Indexed by the transition, which is this cell's mask minus 1: mask 1 becomes 2, mask 6 becomes
// 9, and mask 15 stays 15.
constexpr int kShoreMaskOfTransition[15] = {2, 1, 3, 8, 10, 9, 11, 4, 6, 5, 7, 12, 14, 13, 15};

// The result is a group index, with 1 for left and 2 for right added together: mask 5 gives 1,
// mask 10 gives 2, mask 6 gives 3. This relies on the order of the prefixes in BindGroundTextures.
int EdgeGroupOfMask(int mask) {
    return ((mask & 0x5) != 0 ? 1 : 0) | ((mask & 0xA) != 0 ? 2 : 0);
}

}  // namespace

int PickGroundTexture(int terrain, int code, int request) {
    if (!Valid(terrain, kGroundTerrainCount)) return -1;
    if (request != -1) return request;
    const GROUND_TEXTURE_FAMILY& own = GroundTextureFamilies[terrain];
    if (Valid(code, kGroundGroupCount)) return DrawVariant(own.groups[code], 1);
    // Both code ranges reduce to the same index: codes 7 and 22 both give 2, hence mask 3. Codes
    // 35 and above run past the 15 entries and take the plain ground.
    const int index = code >= kSandShoreCode ? code - kSandShoreCode : code - kShoreCode;
    if (code < kShoreCode || index >= static_cast<int>(std::size(kShoreMaskOfTransition)))
        return DrawVariant(own.groups[0], 1);

    int shore = kSandTerrain;
    // The settings hold a shore terrain for the first kShoreCount terrains only; the others, and a
    // setting that is no valid terrain, fall back to the cell's own terrain.
    if (code < kSandShoreCode)
        shore = terrain < GAME_CONFIG_VALUES::kShoreCount ? GAME_CONFIG.shoreTerrain[terrain] : terrain;
    if (!Valid(shore, kGroundTerrainCount)) shore = terrain;
    const SPRITE_FAMILY& mine = own.groups[EdgeGroupOfMask(index + 1)];
    const SPRITE_FAMILY& theirs = GroundTextureFamilies[shore].groups[EdgeGroupOfMask(kShoreMaskOfTransition[index])];
    if (mine.count > 0 && theirs.count > 0) {
        // Values 0-2 of 0-4 choose the cell's own group. This path draws twice, once for the side
        // and once for the variant; with one side empty only the variant is drawn.
        const int drawn = RandomInt(4, 0);
        AddRandomDraw(drawn);
        return DrawVariant(drawn < 3 ? mine : theirs, 1);
    }
    // With both groups empty this passes an empty family on, and the answer is -1.
    return DrawVariant(mine.count > 0 ? mine : theirs, 1);
}
