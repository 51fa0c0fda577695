// A landscape body over small bound families: two header bytes give the map's size and the
// reading options, the rest is the body. Reading must never leave the map or its families;
// what is written back must read back to the same cells without a draw.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/base/random.h"
#include "map/landscape_body.h"

namespace {

// Sprites 100-199: objects; a sprite's footprint is (n % 3 + 1) x (n / 3 % 3 + 1); kinds by
// family. Stage copies 200-202 lead back to 110.
bool Lookup(int32_t sprite, LANDSCAPE_SPRITE& out) {
    if (sprite >= 200 && sprite <= 202) {
        out = {0x20, 1, 1, sprite == 202 ? 110 : sprite + 1};
        return true;
    }
    if (sprite < 100 || sprite >= 200) return false;
    const int kinds[10] = {0x10, 0x20, 0x30, 0x50, 0x60, 0x10, 0x10, 0x20, 0x50, 0x60};
    out = {kinds[(sprite - 100) / 10], sprite % 3 + 1, sprite / 3 % 3 + 1, -1};
    return true;
}

void Install() {
    for (int f = 0; f < kSlopeFamilyCount; ++f) SlopeFamilies[f] = {3000 + 10 * f, f == 6 ? 0 : 4};
    for (int t = 0; t < kGroundTerrainCount; ++t)
        for (int g = 0; g < kGroundGroupCount; ++g)
            GroundTextureFamilies[t].groups[g] = {t == 3 ? -1 : 1000 + 10 * (4 * t + g), t == 3 ? 0 : 3};
    TreeFamilies[0].kinds[0] = {100, 10};
    TreeFamilies[2].kinds[3] = {150, 5};
    TreeFamilies[4].kinds[9] = {160, 10};
    RockFamilies.stones[0] = {110, 10};
    RockFamilies.minerals[2] = {120, 10};
    MountainFamilies[1] = {130, 10, nullptr};
    ElementFamilies[5] = {140, 10, nullptr};
    ElementFamilies[0] = {190, 10, nullptr};
}

bool Known(uint16_t sprite) {
    LANDSCAPE_SPRITE info;
    return sprite == kNoSprite || Lookup(sprite, info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (Install(), true);
    (void)installed;
    if (size < 2) return 0;
    const int rows = 2 * (data[0] % 16 + 1), cols = 2 * (data[0] / 16 + 1);
    LANDSCAPE_OPTIONS options;
    options.sprites = Lookup;
    options.game = (data[1] & 1) != 0;
    options.open_map = (data[1] & 2) != 0;
    RANDOM_STATE = 12345u;
    RANDOM_DRAW_SUM = 0;

    MapGrid map(rows, cols, MAP_VIEW_SETUP{});
    kl::ByteReader in(data + 2, size - 2);
    if (!ReadLandscape(map, in, options)) {
        for (int r = -kMapFrame; r < rows + kMapFrame; ++r)
            for (int c = -kMapFrame; c < cols + kMapFrame; ++c)
                if (!(map.Cell(r, c) == MAP_CELL{})) __builtin_trap();
        return 0;
    }
    for (int r = -kMapFrame; r < rows + kMapFrame; ++r)
        for (int c = -kMapFrame; c < cols + kMapFrame; ++c) {
            const MAP_CELL& cell = map.Cell(r, c);
            if (!map.InMap(r, c) && !(cell == MAP_CELL{})) __builtin_trap();
            if (!Known(cell.object_sprite) || !Known(cell.seen_sprite)) __builtin_trap();
            if (cell.flags & kCellRedrawFlags) __builtin_trap();
        }
    for (const SLOPE_CELL& s : map.SlopeCells())
        if (!map.InMap(s.row, s.column)) __builtin_trap();

    // Written and read again: the encoding names only existing variants, so no draw happens.
    kl::ByteWriter out;
    WriteLandscape(map, out, Lookup);
    if (out.size() != size_t(rows) * cols * kLandscapeRecordBytes) __builtin_trap();
    MapGrid again(rows, cols, MAP_VIEW_SETUP{});
    kl::ByteReader back(out.bytes().data(), out.size());
    const uint32_t state = RANDOM_STATE;
    if (!ReadLandscape(again, back, options) || !back.AtEnd()) __builtin_trap();
    if (RANDOM_STATE != state) __builtin_trap();
    return 0;
}
