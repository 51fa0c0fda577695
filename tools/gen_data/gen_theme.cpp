// The pictures of the widget theme in the "windows" folder, drawn from small masks: the four
// scroll-bar arrows, the combo box's drop arrow and the menu's submenu arrow. The theme's fonts
// come from the fonts step.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/surface/tga_encode.h"
#include "tools/gen_data/generator.h"

namespace {

struct ThemePicture {
    const char* name;
    uint32_t colour;  // 0xRRGGBB of the marked pixels; the rest is transparent
    std::vector<const char*> rows;  // "#" marks a pixel
};

// Arrows are 7 x 5 so that the theme's placement at (5, 6) centres them in a 17-pixel button.
const ThemePicture kPictures[] = {
    {"sb_left.tga", 0x606060, {"....#..", "...##..", "..###..", "...##..", "....#.."}},
    {"sb_right.tga", 0x606060, {"..#....", "..##...", "..###..", "..##...", "..#...."}},
    {"sb_top.tga", 0x606060, {".......", "...#...", "..###..", ".#####.", "#######"}},
    {"sb_bottom.tga", 0x606060, {"#######", ".#####.", "..###..", "...#...", "......."}},
    {"drop.tga", 0x000000, {"#######", ".#####.", "..###..", "...#..."}},
    {"has_children.tga", 0x000000, {"#...", "##..", "###.", "####", "###.", "##..", "#..."}},
};

std::vector<uint8_t> EncodePicture(const ThemePicture& picture) {
    const int height = static_cast<int>(picture.rows.size());
    const int width = static_cast<int>(std::string(picture.rows[0]).size());
    std::vector<uint32_t> argb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            argb.push_back((picture.rows[y][x] == '#' ? 0xFF000000u : 0u) | (picture.colour & 0xFFFFFFu));
    return kl::EncodeTga32(width, height, argb);
}

}  // namespace

bool GenerateTheme(const GEN_CONTEXT& ctx) {
    for (const ThemePicture& picture : kPictures) {
        const std::vector<uint8_t> bytes = EncodePicture(picture);
        if (!WriteGeneratedFile(ctx, std::filesystem::path("windows") / picture.name, bytes.data(), bytes.size())) {
            return false;
        }
    }
    return true;
}
