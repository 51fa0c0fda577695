#pragma once
// The one table of draw modes. Every caller of AsmSprite, AsmLandscapeTexture and IfOnWindow
// passes its mode number as a plain value; this table says what each number does, and both
// the reference and the fast rasteriser decode modes only through DecodeSpriteMode and
// DecodeTextureMode.
//
// Depth: a depth-writing mode stores key + 1 (16 bits) where the sprite is opaque, so that the
// value under an object is its depth + 1 (picking reads it back that way). A depth-testing mode
// leaves a pixel alone where the stored value is above key + 1 (something nearer covers it).
// A hit test answers 1 in the low byte when an opaque pixel of the sprite lands on the hit
// point (CSetIfKrd) and, for a key other than 0, the depth value there is key + 1.
//
// Shades: "dark" takes the colour through gradation row 0, column 1 (the closed shadow);
// "shadow" darkens what lies under the sprite through row 0, column 0 (the open shadow);
// "masked" textures take each texel through row 0, column m, where m (0-7) is the mask pixel
// (a fog tile's shade number; the transparent colour or a missing table shades nothing);
// "blend" is transparent_a[colour] + transparent_b[under] (two shade tables whose percentages
// add up to 100, so the channels never carry). A missing table leaves the colour as it is.
//
// AsmSprite (sprites in code form). Bit 0 mirrors, bit 3 (the value 8) adds the hit test to
// the drawing; the rest, mode & ~9, is looked up:
//   0x000 plain               0x010 plain, depth write       0x020 plain, depth test
//   0x030 plain, test+write   0x040 dark                     0x050 dark, depth write
//   0x060 dark, depth test    0x070 single colour (112)      0x0F0 hit test only, no drawing
//   0x100 blend               0x110 blend, depth write       0x120 blend, depth test
//   0x130 blend, test+write   0x140 dark                     0x150 dark, depth write (336)
//   0x160 dark, depth test    0x170 dark, test+write (the fog-ghost form)
//   anything else: plain.
//
// AsmLandscapeTexture (sprites in run form; texture modes take the shape from the runs and the
// colour from the texture a with pitch b):
//   0, 4                 the shape in black (0x0000), no depth
//   8-15                 textured (water: the caller sets the texturing colour first)
//   16-23                textured: 16 full, 21 flush, 20 erase, +2 clipped to a slope layer
//   24-31                textured and masked (key = mask origin, pitch b)
//   32-39                textured and masked (water)
//   40 / 41              plain, depth write / depth test + write
//   44 / 45              dark, depth write / depth test + write
//   48                   shadow
//   52                   hit test only, no drawing
//   56                   plain (shape runs: the texture when a is given, else the single colour)
//   60                   single colour
//   64                   blend
//   anything else: plain.
// Texels equal to the texturing colour are not drawn.
#include <cstdint>

enum PIXEL_OP : uint8_t {
    kOpPlain = 0,    // the sprite's own colours
    kOpSingle,       // every opaque pixel in the single colour
    kOpDark,         // own colours through the closed shadow
    kOpBlend,        // own colours blended through the transparency pair
    kOpShadow,       // darken what lies under the opaque pixels (open shadow)
    kOpBlack,        // 0x0000
    kOpTexture,      // colour from the texture
    kOpTextureMask,  // colour from the texture, shaded by the mask's shade number
    kOpNone,         // draws nothing (hit tests)
};

struct DRAW_MODE {
    PIXEL_OP op = kOpPlain;
    bool mirror = false;       // AsmSprite only; run forms carry their own mirrored runs
    bool hit_test = false;
    bool depth_write = false;
    bool depth_test = false;
};

DRAW_MODE DecodeSpriteMode(int mode);
DRAW_MODE DecodeTextureMode(int mode);
