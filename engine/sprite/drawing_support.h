#pragma once
// Helpers shared by the sprite drawing, run-form and rendered-surface code.
#include <cstdint>

#include "engine/sprite/sprite_manager.h"

namespace kl {

// A black width x height keyed surface from the given device, else the current sprite
// manager's, else the current device (registered there), else a plain one; null when it cannot
// be made.
GSurface* NewSpriteSurface(int width, int height, GDevice* device = nullptr);
// Frees a surface made by NewSpriteSurface (through the device it is registered with); nothing
// for null.
void DeleteSpriteSurface(GSurface* surface, GDevice* device = nullptr);
// Makes the transparent colour the surface's colour key; blits that rebuild the key skip it.
void SetTransparentKey(GSurface* surface);
// Fills the whole surface with the transparent colour.
void ClearToTransparent(GSurface* surface);

// A pixel of a rendered image that holds no sprite pixel (the key may have marked it).
inline bool IsEmptyPixel(uint16_t pixel) { return (pixel & 0x7FFF) == kTransparentColour; }

// A colour through the shade table of gradation row 0, column 3 (unchanged without one).
uint16_t ShadeColour(uint16_t colour);

// The rasteriser's target (address, pitch, height) and clip window, with the sprite manager's
// copies of them, as they are on construction; put back on destruction.
class RasterTargetScope {
public:
    RasterTargetScope();
    ~RasterTargetScope();
    RasterTargetScope(const RasterTargetScope&) = delete;
    RasterTargetScope& operator=(const RasterTargetScope&) = delete;

private:
    uint8_t* target_;
    int pitch_, height_;
    int clip_x_, clip_y_, clip_width_, clip_height_;
    SpriteManager* manager_;
    uint8_t* manager_target_ = nullptr;
    int manager_pitch_ = 0;
    int manager_clip_[4] = {};
};

// Makes the surface's pixels the rasteriser's target (and the manager's), with its pitch and
// height; a missing surface leaves no target, so nothing is drawn.
void SelectTargetSurface(SpriteManager* manager, GSurface* surface);

// The number of the sprite in the current manager's table; -1 when it is not there.
int SpriteNumberOf(const Sprite& sprite);

// When the sprite belongs to a complete depletion-stage cycle (a full-size entry whose stage
// link leads through three consecutive copies back to it), the full-size entry and the copies
// in link order; false otherwise.
bool FindStageCycle(const Sprite& sprite, Sprite*& full, Sprite* copies[3]);

// Anchor y of a stage copy with n percent of the full-size height.
int StageAnchorY(const Sprite& full, int percent);
// Rows of a stage copy with n percent of the full-size height.
inline int StageRows(const Sprite& full, int percent) { return percent * full.Height() / 100; }

}  // namespace kl
