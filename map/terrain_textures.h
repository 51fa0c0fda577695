#pragma once
// Holds TERRAIN_TEXTURES, LoadTerrainTextures and ReleaseTerrainTextures.
// The textures the landscape view draws from, made for each session (and again when a game is
// loaded): one texture atlas holding the terrain animations' frames, the fog tiles and the
// slope textures; the animations of the terrains the loaded maps use; the fog-tile texels; and
// the slope drawers of every loaded map.
#include <cstdint>
#include <memory>

#include "map/texture_animation.h"
#include "map/texture_atlas.h"

constexpr int kTerrainCount = 6;  // terrain numbers 0-5
constexpr int kWaterTerrain = 5;
constexpr int kFogTileCount = 256;

// "Ground", "Sand", "Grass", "Gravel", "RClay", "Water" by terrain number.
extern const char* const TerrainAnimationNames[kTerrainCount];

struct TERRAIN_TEXTURES {
    std::unique_ptr<TextureAtlas> atlas;
    TEXTURE_GEOMETRY geometry;  // every atlas frame's size and periods
    // By terrain number; null for a terrain no loaded map uses.
    std::unique_ptr<TextureAnimation> animations[kTerrainCount];
    // The copies for the separate drawing path ("Отдельный графический поток"), frames of the
    // plain water size and not in the atlas; null unless that setting is on.
    std::unique_ptr<TextureAnimation> separate[kTerrainCount];
    // By terrain number: frame 0's place, and a second one: frame 1 for the land terrains (the
    // tinted copy of frame 0 when one frame was loaded), the tinted copy of frame 0 for water.
    // Empty for an absent terrain.
    ATLAS_PLACE first_frames[kTerrainCount];
    ATLAS_PLACE second_frames[kTerrainCount];
    // Entry m: the texel in the middle row (row h / 2 - 1) of the fog tile of neighbour mask m;
    // null when the tile is missing.
    const uint16_t* fog_tiles[kFogTileCount] = {};
    int32_t water_countdown = 0;
};

// The session's textures.
extern TERRAIN_TEXTURES TerrainTextures;

// Rebuilds TerrainTextures over CurrentSpriteManager and GAME_CONFIG for the maps in
// LoadedMaps: the atlas (its pages at least as tall as the tallest texture it takes), the
// animations of the terrains the loaded maps use (every terrain in the editor), the fog tiles,
// and, outside the editor, the slope textures and the slopes of every loaded map. The raster
// target and clip window are kept. False, with everything released, without a sprite manager.
bool LoadTerrainTextures();
// Frees the atlas, the animations and the fog-tile texels.
void ReleaseTerrainTextures();
