#pragma once
// SpriteSurface: one sprite rendered once into ordinary surfaces (normal and shaded) that are
// then blitted, with the places of its team-coloured pixels, so that the team colour changes
// without rendering again, and an 8 x 8 block mask of its opaque pixels. Owned by its sprite
// (Sprite::cache) and freed by Sprite::Unload.
#include <cstdint>
#include <vector>

#include "engine/sprite/sprite_manager.h"

class GSurface;

class SpriteSurface {
public:
    // One 8 x 8 block with an opaque pixel: bit 8 * row + column of the 64-bit mask (rows 0-3 in
    // the low half) is set where the block's pixel is opaque.
    struct BLOCK_MASK {
        uint32_t low = 0;
        uint32_t high = 0;
        uint16_t column = 0;  // in blocks from the block grid's start
        uint16_t row = 0;
    };

    SpriteSurface() = default;
    ~SpriteSurface() { Release(); }
    SpriteSurface(const SpriteSurface&) = delete;
    SpriteSurface& operator=(const SpriteSurface&) = delete;

    // Frees both surfaces and the three lists; the cache is empty again.
    void Release();

    // Builds the normal or the shaded surface of the sprite this cache belongs to; false when
    // no surface can be made.
    bool Build(Sprite& sprite, bool shaded);
    // The same for a stone or mineral deposit and its three stage copies.
    static bool BuildStages(Sprite& sprite);
    // Writes the colour at every team-coloured pixel of that surface when it differs from the
    // colour there; the shaded surface takes it through the shade table.
    void SetTeamColour(int colour, bool shaded);
    // Blits the surface into the frame surface with the sprite's anchor at (x, y), clipped to
    // the current clip window, transparent pixels skipped; mirrored left to right when asked.
    void Draw(const Sprite& sprite, int y, int x, bool shaded, bool mirrored);
    // The pixel under the point (mouse_x, mouse_y) for the sprite drawn with its anchor at
    // (x, y); the transparent colour outside the surface.
    uint16_t GetPixel(const Sprite& sprite, int x, int y, int mouse_x, int mouse_y,
                      bool shaded) const;
    // The block mask of a built surface, made once.
    void BuildBlockMask(GSurface& surface, const Sprite& sprite);

    GSurface* normal_surface = nullptr;
    GSurface* shaded_surface = nullptr;
    uint16_t normal_colour = kTransparentColour;
    uint16_t shaded_colour = kTransparentColour;
    // Pixel distances: from the surface's first pixel to the first team-coloured one, then from
    // each to the next (row by row); the same for both surfaces.
    std::vector<uint32_t> patches;
    std::vector<BLOCK_MASK> blocks;
    // Lengths of the runs of consecutive kept blocks, row of blocks by row of blocks.
    std::vector<uint16_t> block_runs;
    // Where the block grid starts relative to the surface's top-left pixel (-7 .. 7).
    int8_t phase_x = 0;
    int8_t phase_y = 0;
    bool has_block_mask = false;
};
