/*
 * Sets up everything the landscape view draws from, without any game data. The IsoScene
 * constructor saves the global state, writes a sprite archive to a test folder, loads it through a
 * real SpriteManager, hands the manager its own surfaces and fills the global TerrainTextures; the
 * destructor releases and restores these. A test creates the scene first, builds a MapGrid from
 * Setup and then calls Fill. Because the scene works through globals, two scenes must not be alive
 * at once.
 */
#pragma once
// A small landscape scene built in code for the view tests and the view benchmark: a sprite
// manager with ground diamonds of three terrains (grass, sand, water), an off-map tile, a tree
// that overhangs its neighbours and a 2 x 2 stone; terrain frames and their dark copies, 256
// fog-tile masks and shade tables in one texture atlas; landscape and depth surfaces with the
// view window inside them; and a map filled from a seed.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/sprite_binding.h"
#include "engine/raster/raster.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "map/fog.h"
#include "map/iso_view.h"
#include "map/map_grid.h"
#include "map/terrain_textures.h"
#include "map/texture_animation.h"
#include "tests/harness/test_folder.h"

namespace kl::test {

// The numbers follow the order in which WriteArchive adds the images: four grounds, the tree, the
// stone. Changing one order means changing the other.
constexpr int kSceneGrass = 0, kSceneSand = 1, kSceneWater = 2, kSceneOffMap = 3, kSceneTree = 4,
              kSceneStone = 5;
constexpr int kSceneTerrains[3] = {2, 1, 5};  // terrain numbers of the three ground sprites

// A tiny deterministic generator for the scene and the test sequences.
struct SceneRandom {
    uint32_t state;
    // The + 1 keeps seed 0 from giving state 0, which the shifts and xors in Next could not leave
    // again.
    explicit SceneRandom(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1. For n of 0 or less it gives 0 and leaves the state as it was, so the
    // sequence does not move on.
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % uint32_t(n)) : 0; }
};

// The ground shape in a 32 x 16 image. Row 8 is full width, each row away from it loses two pixels
// on both sides, and rows 1 and 15 keep the four pixels 14 to 17. Row 0 has dy = 8 and stays
// empty.
inline bool InDiamond(int x, int y) {
    const int dy = y < 8 ? 8 - y : y - 8;
    return dy <= 7 && x >= 2 * dy && x <= 31 - 2 * dy;
}

class IsoScene {
public:
    // surface: the landscape and depth surfaces' size; window: the view window inside them.
    IsoScene(int surface_width, int surface_height, CLIP_RECT window) {
        // Must come first: it records the globals before anything below changes them, and it also
        // fills dark_, which BuildTextures needs.
        SaveGlobals();
        WriteArchive();
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(folder_.Path());
        manager_->AllocateSpriteTables();
        manager_->LoadSpriteArchives();
        // The terrain number goes into the bits from 4 up, so grass with terrain 2 becomes 0x20.
        for (int i = 0; i < 3; ++i) manager_->GetSprite(i)->landscape_kind = kSceneTerrains[i] << 4;
        Sprite* tree = manager_->GetSprite(kSceneTree);
        tree->landscape_kind = 0x10;
        tree->footprint_rows = tree->footprint_columns = 1;
        Sprite* stone = manager_->GetSprite(kSceneStone);
        stone->landscape_kind = 0x20;
        stone->footprint_rows = stone->footprint_columns = 2;
        manager_->screen_width = surface_width;
        manager_->screen_height = surface_height;
        // The surfaces must exist before BuildTextures, which derives the atlas pitch from the
        // landscape's pitch.
        landscape_.Allocate(surface_width, surface_height);
        depth_.Allocate(surface_width, surface_height);
        manager_->landscape_surface = &landscape_;
        manager_->work_surface = &depth_;
        manager_->SetClipWindow(window.x, window.y, window.width, window.height);
        // Setup reads the window size back from this saved copy.
        manager_->SaveClipWindow();
        OffMapSprite = kSceneOffMap;
        // The two numbers are 255 apart, room for 256 fog tiles, and lie far above the scene's own
        // sprites 0 to 5.
        FogFullSprite = 2000;
        FogClearSprite = 2255;
        BuildTextures();
    }
    ~IsoScene() {
        ReleaseTerrainTextures();
        // The surfaces are members of the scene, so the manager lets go of them before it is
        // destroyed.
        manager_->landscape_surface = nullptr;
        manager_->work_surface = nullptr;
        // The raster state must not keep addresses inside surfaces that are freed once this
        // destructor ends.
        CSetZ(nullptr);
        CSetWidthZ(0);
        CSetVideoAdr(nullptr);
        CSetWidthHeight(0, 0);
        manager_.reset();
        // The gradations still point into shades_ up to here. Members are destroyed after this
        // body, so the old tables go back in time.
        RestoreGlobals();
    }
    // A copy would be wrong: the manager and the raster state hold pointers into this very object.
    IsoScene(const IsoScene&) = delete;
    IsoScene& operator=(const IsoScene&) = delete;

    SpriteManager& Manager() { return *manager_; }
    GSurfaceKL& Landscape() { return landscape_; }
    GSurfaceKL& Depth() { return depth_; }

    MAP_VIEW_SETUP Setup(bool open_map) const {
        MAP_VIEW_SETUP setup;
        setup.margin_x = 64;
        setup.margin_y = 72;
        setup.window_width = manager_->saved_clip_width;
        setup.window_height = manager_->saved_clip_height;
        setup.open_map = open_map;
        return setup;
    }

    // Grounds by patches, water flagged, trees and stones here and there (about one try in
    // `sparseness` cells); with an open map the objects are seen at once, otherwise they wait for
    // their cells to be seen.
    void Fill(MapGrid& map, uint32_t seed, bool open_map, int sparseness = 6) const {
        // Only the objects draw from this generator. The ground comes from position and seed
        // alone, so changing the sparseness leaves the terrain as it is. Object fields are not
        // cleared, so the map should be a new one.
        SceneRandom random(seed);
        for (int r = 0; r < map.rows(); ++r)
            for (int c = 0; c < map.cols(); ++c) {
                // Patches are 5 rows by 4 columns. Of the seven remainders 0 to 3 give grass, 4
                // and 5 sand, and 6 water.
                const int patch = static_cast<int>((uint32_t(r / 5) * 7919u + uint32_t(c / 4) * 104729u + seed) % 7);
                const int ground = patch < 4 ? kSceneGrass : patch < 6 ? kSceneSand : kSceneWater;
                MAP_CELL& cell = map.Cell(r, c);
                cell.ground = static_cast<uint16_t>(ground);
                cell.cell_class = static_cast<uint8_t>(kSceneTerrains[ground] << kTerrainShift);
                cell.flags = ground == kSceneWater ? kCellWater : kCellWalkable;
            }
        // A 40 x 40 map with sparseness 6 gets 266 tries. Tries that hit water or taken cells are
        // dropped, not repeated, so fewer objects may stand in the end.
        for (int k = 0; k < map.rows() * map.cols() / std::max(sparseness, 1); ++k) {
            const int r = random.Below(map.rows()), c = random.Below(map.cols());
            if (map.Cell(r, c).ground == kSceneWater) continue;
            PlaceObject(map, r, c, random.Below(4) == 0 ? kSceneStone : kSceneTree, open_map);
        }
    }

    // Puts an object on free land (its whole footprint); false when it does not fit.
    static bool PlaceObject(MapGrid& map, int r, int c, int sprite, bool seen) {
        // r, c is the footprint's lowest row and column; the stone also takes the next row and
        // column.
        const int n = sprite == kSceneStone ? 2 : 1;
        // The whole footprint is tested before anything is written, so a refused object leaves the
        // map unchanged. InMap comes first because the other tests read the cell.
        for (int i = r; i < r + n; ++i)
            for (int j = c; j < c + n; ++j)
                if (!map.InMap(i, j) || map.Cell(i, j).object_sprite != kNoSprite ||
                    map.Cell(i, j).seen_sprite != kNoSprite || map.Cell(i, j).ground == kSceneWater)
                    return false;
        for (int i = r; i < r + n; ++i)
            for (int j = c; j < c + n; ++j) {
                MAP_CELL& cell = map.Cell(i, j);
                cell.object_sprite = static_cast<uint16_t>(sprite);
                if (seen) {
                    cell.seen_sprite = cell.object_sprite;
                } else {
                    // seen_sprite stays kNoSprite; the flag marks that the object is there but not
                    // yet seen.
                    cell.flags |= kCellUnseen;
                }
            }
        return true;
    }

private:
    void WriteArchive() {
        GiaArchiveWriter writer;
        // Palette: colours 1-15 of each terrain and the objects.
        std::vector<uint16_t> colours = {0};
        // Entry 0 is a filler and each base takes eight entries, so base b starts at 1 + 8 * b:
        // the tree at 33, the stone at 41. Adding 0x0421 raises red, green and blue by one each.
        const uint16_t bases[] = {0x1E63, 0x6F2C, 0x1159, 0x14A5, 0x0AE3, 0x4A52};
        for (uint16_t base : bases)
            for (int k = 0; k < 8; ++k) colours.push_back(static_cast<uint16_t>(base + 0x0421 * (k & 3)));
        writer.AddPalette(colours);
        for (int g = 0; g < 4; ++g) {
            GIA_SPRITE_HEADER h;
            h.name = "ground" + std::to_string(g);
            h.footprint_rows = h.footprint_columns = 1;
            h.anchor_y = 8;
            CODE_IMAGE image = Blank(32, 16);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InDiamond(x, y)) Set(image, x, y, 1 + 8 * g + ((x + y) & 3));
            writer.AddImage(h, image);
        }
        {
            GIA_SPRITE_HEADER h;  // a tree wider than its cell, standing high over it
            h.name = "tree";
            h.footprint_rows = h.footprint_columns = 1;
            h.anchor_x = 10;
            h.anchor_y = 8;
            // The lift is the image height above the footprint: 56 less the 16 rows of one cell.
            // For the stone it is 40 less the 32 rows of 2 x 2 cells, which gives 8.
            h.lift = 40;
            CODE_IMAGE image = Blank(52, 56);
            for (int y = 0; y < 56; ++y)
                for (int x = 0; x < 52; ++x) {
                    const int dx = x - 26, dy = y - 24;
                    // The crown is an ellipse round 26,24, from column 7 to 45 and row 3 to 45.
                    // The trunk is set after it and overwrites it where they overlap, from row 36
                    // on.
                    if (dx * dx * 4 + dy * dy * 3 < 22 * 22 * 3) Set(image, x, y, 33 + ((x / 3 + y / 5) & 3));
                    if (x >= 24 && x < 29 && y >= 36 && y < 54) Set(image, x, y, 37);
                }
            writer.AddImage(h, image);
        }
        {
            GIA_SPRITE_HEADER h;  // a 2 x 2 stone
            h.name = "stone";
            h.footprint_rows = h.footprint_columns = 2;
            h.anchor_y = 16;
            h.lift = 8;
            CODE_IMAGE image = Blank(64, 40);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 64; ++x) {
                    const int dx = x - 32, dy = y - 22;
                    if (dx * dx + dy * dy * 4 < 28 * 28) Set(image, x, y, 41 + ((x / 5 + y / 4) & 3));
                }
            writer.AddImage(h, image);
        }
        writer.WriteFile(std::filesystem::path(folder_.Path()) / "scene.gia");
    }

    // Starts with palette -1 for every pixel, meaning nothing is drawn there. Set turns a pixel on
    // by giving it palette 0, the only palette in the archive.
    static CODE_IMAGE Blank(int w, int h) {
        CODE_IMAGE image;
        image.width = w;
        image.height = h;
        image.palette.assign(size_t(w) * h, -1);
        image.index.assign(size_t(w) * h, 0);
        return image;
    }
    static void Set(CODE_IMAGE& image, int x, int y, int index) {
        image.palette[size_t(y) * image.width + x] = 0;
        image.index[size_t(y) * image.width + x] = static_cast<uint8_t>(index);
    }

    void BuildTextures() {
        const TEXTURE_GEOMETRY geometry = TextureGeometryOf(96, 96);
        ReleaseTerrainTextures();
        TERRAIN_TEXTURES& textures = TerrainTextures;
        textures.atlas = std::make_unique<TextureAtlas>(geometry.texture_height,
                                                       TextureAtlas::PagePitchFor(landscape_.Lock().pitch));
        textures.geometry = geometry;
        TextureAtlas& atlas = *textures.atlas;
        // Shade k darkens by k eighths; 1 is the closed shadow.
        for (int k = 0; k < kGradationColumns; ++k) {
            // The tables live in a member because the raster state goes on using them after this
            // method returns.
            shades_[k].resize(kShadeTableSize);
            for (int c = 0; c < kShadeTableSize; ++c) {
                // k = 0 keeps the colour, k = 2 takes six eighths, so a channel of 31 becomes 23.
                // The closed shadow takes three eighths and gives 11.
                const int f = k == 1 ? 3 : 8 - k;
                const int r = ((c >> 10) & 31) * f / 8, g = ((c >> 5) & 31) * f / 8, b = (c & 31) * f / 8;
                shades_[k][c] = static_cast<uint16_t>(r << 10 | g << 5 | b);
            }
        }
        // Only row 0 gets tables; the other rows stay null.
        SHADE_TABLE table[kGradationRows][kGradationColumns] = {};
        for (int k = 0; k < kGradationColumns; ++k) table[0][k] = shades_[k].data();
        CSetGradations(&table[0][0]);
        const uint16_t colours[kTerrainCount] = {0x2A06, 0x6B0F, 0x1E65, 0x4210, 0x5145, 0x1996};
        for (int t = 0; t < kTerrainCount; ++t) {
            auto& a = textures.animations[t];
            a = std::make_unique<TextureAnimation>();
            GSurface* frame = new GSurfaceKL;
            frame->Allocate(geometry.texture_width, geometry.texture_height);
            uint16_t* p = frame->GetPixels();
            for (int y = 0; y < geometry.texture_height; ++y)
                for (int x = 0; x < geometry.texture_width; ++x) {
                    // The pattern depends only on the remainders by 96, so it repeats with the
                    // period given to TextureGeometryOf and tiles without a seam.
                    const int u = x % 96, v = y % 96;
                    p[size_t(y) * geometry.texture_width + x] =
                        static_cast<uint16_t>(colours[t] + ((u * 7 + v * 13) % 5) * 0x0421 + ((u / 12 + v / 8) & 1));
                }
            a->frames.push_back(frame);
            a->frame_count = 1;
            // The dark copy has to be added before the rectangles are built, since places[1] below
            // is its place in the atlas.
            a->AddTintedFrames(dark_.data(), 0);
            a->BuildFrameRects(atlas, geometry, false);
            textures.first_frames[t] = a->places[0];
            textures.second_frames[t] = a->places[1];
        }
        for (int m = 0; m < kFogTileCount; ++m) {
            GSurfaceKL tile;
            tile.Allocate(64, 32);
            uint16_t* p = tile.GetPixels();
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) p[y * 64 + x] = static_cast<uint16_t>((x / 4 + y / 2 + m) % 11);
            uint16_t* at = atlas.Allocate(tile);
            // Points at row 15 of the tile, not at its top. The pitch counts bytes, hence the
            // casts. When the atlas has no room the entry is null.
            textures.fog_tiles[m] =
                at ? reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(at) + 15 * atlas.GetPagePitch()) : nullptr;
        }
    }

    void SaveGlobals() {
        const RASTER_STATE& s = GetRasterState();
        for (int r = 0; r < kGradationRows; ++r)
            for (int c = 0; c < kGradationColumns; ++c) saved_gradations_[r][c] = s.gradations[r][c];
        saved_full_ = FogFullSprite;
        saved_clear_ = FogClearSprite;
        saved_off_ = OffMapSprite;
        // The scene itself does not change the viewing players or the thread setting. They are
        // saved so that a test may change them freely.
        saved_viewers_ = FogViewingPlayers;
        saved_span_ = GAME_CONFIG.separateGraphicsThread;
        dark_.resize(65536);
        for (int c = 0; c < 65536; ++c) {
            const int v = c & 0x7FFF;
            // Halves each five-bit channel. The mask removes the bit that the shift pushes into
            // the channel below: 0x7FFF becomes 0x3DEF. The top bit is ignored, so 0xFFFF gives
            // the same.
            dark_[c] = static_cast<uint16_t>(((v >> 1) & 0x3DEF));
        }
    }
    void RestoreGlobals() {
        CSetGradations(&saved_gradations_[0][0]);
        FogFullSprite = saved_full_;
        FogClearSprite = saved_clear_;
        OffMapSprite = saved_off_;
        FogViewingPlayers = saved_viewers_;
        GAME_CONFIG.separateGraphicsThread = saved_span_;
    }

    // Declared first and so destroyed last: the archive's folder outlasts the manager that loaded
    // from it.
    TestFolder folder_{"iso_scene"};
    std::unique_ptr<SpriteManager> manager_;
    GSurfaceKL landscape_, depth_;
    std::vector<uint16_t> shades_[kGradationColumns];
    std::vector<uint16_t> dark_;
    SHADE_TABLE saved_gradations_[kGradationRows][kGradationColumns] = {};
    int32_t saved_full_ = -1, saved_clear_ = -1, saved_off_ = -1;
    uint8_t saved_viewers_ = 0;
    bool saved_span_ = false;
};

}  // namespace kl::test
