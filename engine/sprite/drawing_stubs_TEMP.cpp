// Placeholders for the rasteriser and the drawing code until they land.
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"

RASTER_STATE& GetRasterState() {
    static RASTER_STATE state;
    return state;
}

void CSetPalitra(uint16_t* const* palettes, const uint16_t* sizes, int count) {
    RASTER_STATE& s = GetRasterState();
    s.palettes = palettes;
    s.palette_sizes = sizes;
    s.palette_count = count;
}

void SpriteManager::CreateBackgroundSurfaces() {}
