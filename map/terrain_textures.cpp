/*
 * Fills and empties the shared TerrainTextures for the loaded maps. LoadTerrainTextures first
 * releases what an earlier session left, scans the map cells for the terrains in use, fixes the
 * atlas page height, and then packs terrain frames, fog tiles and slope textures into that one
 * atlas, in this order. The height has to be known before the first page is made, so PageHeight
 * looks ahead at the sprites packed later. The places and fog texels kept here are pointers into
 * atlas pages, so they are dropped together with the atlas.
 */
#include "map/terrain_textures.h"

#include <algorithm>
#include <string>

#include "data/game_config.h"
#include "data/shade_tables.h"
#include "data/sprite_binding.h"
#include "engine/base/error_sink.h"
#include "engine/raster/raster.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "map/slope_system.h"

// LoadTerrain passes the name with number 0, so frames are looked up under "Sand0", "Water0" and
// so on.
const char* const TerrainAnimationNames[kTerrainCount] = {"Ground", "Sand", "Grass", "Gravel", "RClay", "Water"};

TERRAIN_TEXTURES TerrainTextures;

namespace {

constexpr int kFogTileWidth = 64;  // a half-cell: two by two cells
constexpr int kFogTileHeight = 32;

// Water first, then the land terrains.
constexpr int kLoadOrder[kTerrainCount] = {kWaterTerrain, 0, 1, 2, 4, 3};
constexpr int kSlopeFamiliesWithTextures[] = {0, 1, 2, 4, 6, 8};

// Takes bits 4 to 6 of landscape_kind: 0x52 gives 5, water. The field can also yield 6 or 7, and a
// ground without a sprite gives -1, so a caller must check the range before using the result as an
// index.
int TerrainOfGround(SpriteManager& manager, uint16_t ground) {
    const Sprite* sprite = manager.GetSprite(ground & kGroundSpriteMask);
    if (sprite == nullptr) return -1;
    return (sprite->landscape_kind >> 4) & 7;
}

// The terrains the loaded maps use: every map, since each may be drawn after a map switch.
void FindPresentTerrains(SpriteManager& manager, bool present[kTerrainCount]) {
    for (int m = 0; m < std::min(LoadedMapCount, kMaxLoadedMaps); ++m) {
        const MapGrid* map = LoadedMaps[m];
        if (map == nullptr) continue;
        for (int32_t r = 0; r < map->rows(); ++r) {
            const MAP_CELL* cells = map->CellRow(r);
            for (int32_t c = 0; c < map->cols(); ++c) {
                const int terrain = TerrainOfGround(manager, cells[c].ground);
                if (terrain >= 0 && terrain < kTerrainCount) present[terrain] = true;
            }
        }
    }
}

// Pages must take the tallest texture packed into them: a terrain frame, a slope texture or a
// fog tile.
int PageHeight(SpriteManager& manager, const TEXTURE_GEOMETRY& geometry) {
    int height = geometry.texture_height;
    for (int family : kSlopeFamiliesWithTextures) {
        const SPRITE_FAMILY f = SlopeFamilies[family];
        for (int i = 0; i < f.count; ++i)
            if (const Sprite* s = manager.GetSprite(f.first + i)) height = std::max(height, s->Height());
    }
    if (FogFullSprite >= 0)
        for (int m = 0; m < kFogTileCount; ++m)
            if (const Sprite* s = manager.GetSprite(FogFullSprite + m)) height = std::max(height, s->Height());
    return height;
}

// A pitch already known wins; next comes the pitch of the locked landscape surface, then two bytes
// for each pixel of screen width. 2048 is that last rule applied to a width of 1024.
int LandscapeLinePitch(SpriteManager& manager) {
    if (LandscapePitch > 0) return LandscapePitch;
    if (manager.landscape_surface != nullptr) {
        const int pitch = manager.landscape_surface->Lock().pitch;
        if (pitch > 0) return pitch;
    }
    return manager.screen_width > 0 ? manager.screen_width * 2 : 2048;
}

// The darkening of explored but not visible ground: the closed shadow.
const uint16_t* DarkTable() {
    if (GradationTable[0][1] != nullptr) return GradationTable[0][1];
    return GetShadeTable(GAME_CONFIG.closedShadePercent);
}

// Order matters: tinted copies are made while the loaded frames still have surfaces, since
// BuildFrameRects frees those of the land terrains. With eight water frames, the tinted copy of
// frame 0 becomes frame 8, and places 0 and 8 are filled. With three land frames, three copies
// follow and all six go to the atlas.
void LoadTerrain(int terrain, const TEXTURE_GEOMETRY& geometry, bool editor) {
    TERRAIN_TEXTURES& t = TerrainTextures;
    const bool water = terrain == kWaterTerrain;
    auto animation = std::make_unique<TextureAnimation>();
    animation->Load(TerrainAnimationNames[terrain], 0, geometry.texture_width, geometry.texture_height);
    const int loaded = animation->frame_count;
    // In the editor nothing is tinted, so frame_count stays equal to loaded, which the tests below
    // use to tell whether a shaded copy exists.
    if (!editor) animation->AddTintedFrames(DarkTable(), water ? 1 : 0);
    animation->BuildFrameRects(*t.atlas, geometry, water);
    if (!animation->places.empty()) {
        t.first_frames[terrain] = animation->places.front();
        const size_t second = water ? animation->places.size() - 1 : 1;
        // Without a tinted copy the last water place belongs to an ordinary animation frame, so it
        // must not be taken as the shaded one. A land terrain with a single untinted frame has no
        // place 1 and keeps its second place empty.
        if (second < animation->places.size() && (!water || animation->frame_count > loaded))
            t.second_frames[terrain] = animation->places[second];
    }
    if (water && animation->frame_count > loaded) {
        // The shaded copy stays in the atlas only; the animation cycles over the loaded frames.
        const size_t last = static_cast<size_t>(animation->frame_count) - 1;
        if (last < animation->frames.size()) {
            kl::DeleteSpriteSurface(animation->frames[last]);
            animation->frames[last] = nullptr;
        }
        // frames keeps its null slot and places its extra entry, so both are now one longer than
        // frame_count.
        --animation->frame_count;
    }
    t.animations[terrain] = std::move(animation);

    // Loaded a second time because the land surfaces above are already freed, and here at the
    // plain size without the atlas margins. An n of 0 tints all frames, so four loaded frames end
    // as eight.
    if (GAME_CONFIG.separateGraphicsThread) {
        auto copy = std::make_unique<TextureAnimation>();
        copy->Load(TerrainAnimationNames[terrain], 0, GAME_CONFIG.waterAnimationWidth, GAME_CONFIG.waterAnimationHeight);
        copy->AddTintedFrames(DarkTable(), 0);
        t.separate[terrain] = std::move(copy);
    }
}

void LoadFogTiles(SpriteManager& manager) {
    TERRAIN_TEXTURES& t = TerrainTextures;
    if (FogFullSprite < 0) return;
    const int pitch = t.atlas->GetPagePitch();
    bool reported = false;
    for (int m = 0; m < kFogTileCount; ++m) {
        Sprite* sprite = manager.GetSprite(FogFullSprite + m);
        if (sprite == nullptr) continue;
        // The view reads every tile as a whole half-cell diamond: another size would take it
        // past the tile's place in the atlas.
        if (sprite->Width() != kFogTileWidth || sprite->Height() != kFogTileHeight) {
            if (!reported) kl::ReportErrorLine(("Fog tile of the wrong size: " + std::string(sprite->name.c_str())).c_str());
            reported = true;
            continue;
        }
        sprite->Unload();
        if (!sprite->LoadPixels()) continue;
        GSurface* surface = kl::NewSpriteSurface(sprite->Width(), sprite->Height());
        if (surface != nullptr) {
            const int key = ColourToColorRef(kTransparentColour);
            DrawSpriteOnSurface(key, surface, sprite, 0, 0, kNoColourRef, kNoColourRef);
            kl::SetTransparentKey(surface);
            // Allocate copies the pixels, so the temporary surface can be deleted right after. The
            // stored pointer skips 32 / 2 - 1 = 15 rows; the pitch is in bytes and is halved to
            // count 16-bit texels.
            if (uint16_t* texel = t.atlas->Allocate(*surface))
                t.fog_tiles[m] = texel + size_t(sprite->Height() / 2 - 1) * size_t(pitch / 2);
            kl::DeleteSpriteSurface(surface);
        }
        sprite->Unload();
    }
}

}  // namespace

void ReleaseTerrainTextures() {
    TERRAIN_TEXTURES& t = TerrainTextures;
    for (int i = 0; i < kTerrainCount; ++i) {
        t.animations[i].reset();
        t.separate[i].reset();
        t.first_frames[i] = ATLAS_PLACE{};
        t.second_frames[i] = ATLAS_PLACE{};
    }
    std::fill(std::begin(t.fog_tiles), std::end(t.fog_tiles), nullptr);
    if (t.atlas) t.atlas->Release();
    t.atlas.reset();
}

bool LoadTerrainTextures() {
    ReleaseTerrainTextures();
    SpriteManager* manager = CurrentSpriteManager;
    if (manager == nullptr) return false;
    const bool editor = SpriteEditorMode;
    // Must be declared before the window calls below, so that it holds the caller's target and
    // clip window and can put them back on return.
    const kl::RasterTargetScope keep_target;
    const int screen_width = manager->screen_width > 0 ? manager->screen_width : 1024;
    const int screen_height = manager->screen_height > 0 ? manager->screen_height : 768;
    CSetWindow(0, 0, screen_width, screen_height);
    CSetWidthHeight(2 * screen_width, screen_height);

    bool present[kTerrainCount] = {};
    if (editor)
        std::fill(std::begin(present), std::end(present), true);
    else
        FindPresentTerrains(*manager, present);

    TERRAIN_TEXTURES& t = TerrainTextures;
    t.geometry = TextureGeometryOf(GAME_CONFIG);
    t.atlas = std::make_unique<TextureAtlas>(PageHeight(*manager, t.geometry),
                                             TextureAtlas::PagePitchFor(LandscapeLinePitch(*manager)));
    for (int terrain : kLoadOrder)
        if (present[terrain]) LoadTerrain(terrain, t.geometry, editor);
    LoadFogTiles(*manager);

    if (!editor) {
        for (int n = 0; n < manager->GetSpriteCount(); ++n) {
            Sprite* sprite = manager->GetSprite(n);
            if (sprite != nullptr && sprite->state == 3) sprite->Unload();
        }
        PrepareSlopeTextures(*manager, *t.atlas);
        // Every loaded map may be drawn after a map switch, so each gets its slopes now.
        for (int m = 0; m < std::min(LoadedMapCount, kMaxLoadedMaps); ++m)
            if (LoadedMaps[m] != nullptr) BuildSlopes(*LoadedMaps[m], *manager);
        FogTiles.ResetGeneration();
    }
    return true;
}
