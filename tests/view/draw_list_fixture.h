/*
 * Builds a small drawing scene for each test and takes it down again. The constructor writes and
 * opens a sprite archive, fills the global map, type, pool and service tables and starts an empty
 * frame. A test then places objects with Add, collects them with AddAll, and examines the list
 * through Find or the pixels after rendering. Much of this state is global, so the destructor has
 * to undo it before the next test. To rebuild the list within a test, call StartFrame before
 * AddAll, or the new entries join the old ones.
 */
#pragma once
// A 24 x 24 map seen everywhere with cell (10, 10) in the middle of a 320 x 240 frame, a sprite
// manager of solid 24 x 24 blocks, a few object types and pools, and the draw list's services
// answered by the fixture (visibility, pick, keys, mouse), for the draw list and objects layer
// tests.
#include <gtest/gtest.h>

#include "view/draw_list.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/ellipse_cache.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sprite_binding.h"
#include "engine/raster/raster.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_folder.h"

namespace kl::test {

// Sprites of the archive, each a solid block in its own palette colour.
enum SceneSprite : int { kRed, kGreen, kBlue, kWhite, kTree, kShadowed, kShadowTwin, kSpriteCount };
// The colours are distinct, nonzero and fit in 15 bits, so one pixel tells which sprite painted it
// and 0 means bare background.
constexpr uint16_t kColours[kSpriteCount] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x7FE0, 0x7C1F, 0x0210};
constexpr int kSpriteSize = 24;

enum SceneType : uint16_t { kUnit, kFlyer, kBuilding, kOtherBuilding, kProjectile, kGatherer, kTypeCount };

constexpr int kScreenWidth = 320, kScreenHeight = 240;

class DrawListTest : public ::testing::Test {
protected:
    DrawListTest() {
        kl::GiaArchiveWriter writer;
        std::vector<uint16_t> palette = {0};
        for (uint16_t c : kColours) palette.push_back(c);
        writer.AddPalette(palette);
        for (int i = 0; i < kSpriteCount; ++i) {
            kl::GIA_SPRITE_HEADER h;
            h.name = "sprite" + std::to_string(i);
            // The anchor is the middle of the bottom edge, so a block stands on its ground point
            // and reaches 24 px up and 12 px to either side.
            h.anchor_x = kSpriteSize / 2;
            h.anchor_y = kSpriteSize;
            // Palette entry 0 is taken by the leading zero, so sprite i is filled with index i +
            // 1, which holds kColours[i].
            writer.AddImage(h, kl::test::SolidImage(kSpriteSize, kSpriteSize, 0, static_cast<uint8_t>(i + 1)));
        }
        writer.WriteFile(std::filesystem::path(folder_.Path()) / "scene.gia");
        manager_ = kl::test::StartManager(folder_.Path(), folder_.Path(), false);
        manager_->GetSprite(kTree)->landscape_kind = 0x10;
        manager_->GetSprite(kTree)->footprint_rows = manager_->GetSprite(kTree)->footprint_columns = 1;
        // The companion is the next sprite in the archive, so kShadowTwin has to stay directly
        // behind kShadowed in the enum.
        manager_->GetSprite(kShadowed)->followed_by_companion = 1;
        frame_.Allocate(kScreenWidth, kScreenHeight);
        ClearFrame();
        manager_->frame_surface = &frame_;
        manager_->SetClipWindow(0, 0, kScreenWidth, kScreenHeight);
        manager_->SaveClipWindow();

        saved_fog_full_ = FogFullSprite;
        FogFullSprite = 2000;
        map_ = std::make_unique<MapGrid>(24, 24);
        // Cell (10, 10) at the middle of the screen.
        map_->margin_x = map_->margin_y = 0;
        // Cell (10, 10) lies at map pixel 16 * (10 + 10) = 320 across and 8 * (10 - 10) = 0 down.
        // Subtracting half the screen gives a view corner of (160, -120).
        map_->view_x = 320 - kScreenWidth / 2;
        map_->view_y = -kScreenHeight / 2;
        map_->UpdateViewOriginCell();
        SetFog(2);
        LoadedMaps[0] = map_.get();
        LoadedMapCount = 1;
        CurrentMapIndex = 0;

        types_.types.resize(kTypeCount);
        types_.typeCount = kTypeCount;
        auto& t = types_.types;
        t[kUnit].kind = kObjectUnit;
        t[kUnit].moveClass = 4;
        t[kFlyer].kind = kObjectUnit;
        t[kFlyer].moveClass = 8;
        t[kBuilding].kind = t[kOtherBuilding].kind = kObjectBuilding;
        t[kBuilding].footprintWidth = t[kBuilding].footprintHeight = 2;
        t[kProjectile].kind = kObjectProjectile;
        t[kGatherer].kind = kObjectUnit;
        t[kGatherer].gathersResources = 1;
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        CreateObjectPools();
        LOCAL_PLAYER = 0;
        for (PLAYER_STATE& p : PLAYERS) p.allied.fill(0);

        ResetDrawListServices();
        // The services below capture this fixture, so the destructor resets them before the
        // fixture is gone. A test may replace single ones after construction.
        DRAW_LIST_SERVICES& s = GetDrawListServices();
        s.isVisibleToLocalPlayer = [this](GAME_OBJECT& o) { return fogged_.count(&o) == 0; };
        s.isPickable = [](const GAME_OBJECT&) { return true; };
        s.stepTransparency = [](GAME_OBJECT&) {};
        s.plotOnMinimap = [this](const GAME_OBJECT& o) { plotted_.push_back(&o); };
        s.buildingSightChanged = [](GAME_OBJECT&, int, int) {};
        s.tabHeld = [this] { return tab_; };
        s.tildeHeld = [this] { return tilde_; };
        s.shiftHeld = [this] { return shift_; };
        // A negative mouse_x_ reports that there is no mouse position. That is the starting state,
        // so a test that wants a pick must set both coordinates.
        s.mousePosition = [this](int32_t& x, int32_t& y) {
            x = mouse_x_;
            y = mouse_y_;
            return mouse_x_ >= 0;
        };
        SESSION_DRAW_LIST = std::make_unique<DRAW_LIST>();
        objects_ = std::make_unique<DrawListObjects>(*SESSION_DRAW_LIST);
        StartFrame();
    }
    ~DrawListTest() override {
        // objects_ was built on the session's draw list, so it goes first.
        objects_.reset();
        SESSION_DRAW_LIST.reset();
        ClearSelection(PlayerSelection(0));
        ClearSelection(MARKED_OBJECTS);
        CARRIED_OBJECTS = CARRIED_OBJECT_TABLE{};
        SELECTION_ACTION = 0;
        RUBBER_BAND = RUBBER_BAND_RECT{};
        MOUSE_TARGET = PICK_TARGET{};
        ResetDrawListServices();
        FreeObjectPools();
        // The table is global and filled by tests with composite buildings; left alone, its links
        // would reach the next test.
        TypeParts().clear();
        GetObjectCreationHooks().types = saved_types_;
        LoadedMaps[0] = nullptr;
        LoadedMapCount = 0;
        CurrentMapIndex = 0;
        FogFullSprite = saved_fog_full_;
        // frame_ is declared after manager_ and therefore destroyed before it, so the manager must
        // let go of the surface here.
        manager_->frame_surface = nullptr;
    }

    DRAW_LIST& List() { return *SESSION_DRAW_LIST; }

    void SetFog(uint16_t value) {
        // Writes one value to the whole fog grid: 2 shows a cell normally, 1 shows it dark and 0
        // leaves it out. map_ must exist already.
        for (int r = 0; r < map_->half_rows(); ++r)
            for (int c = 0; c < map_->half_cols(); ++c) map_->Fog(r, c) = value;
        FogTiles.ResetGeneration();
        FogTiles.Advance();
    }

    void StartFrame() {
        // Empties the list but leaves the object pools alone, so the same objects can be collected
        // again. The view cell has to be set before depth rows are asked for, since rows count
        // from it.
        DrawList::Clear(List());
        DrawList::SetViewCell(List(), *map_, map_->view_origin_cell.row, map_->view_origin_cell.column);
    }

    GAME_OBJECT& Add(uint16_t type, int x, int y, int sprite, uint8_t owner = 0, int pool = kPoolMain) {
        // Every object starts finished and at full health, 100 of 100 points; tests lower single
        // values afterwards. The pixel position matches the cell, for example (10, 12) gives (352,
        // 16).
        GAME_OBJECT* o = AddObjectToPool(*GetPool(pool), types_, x, y, type, owner, 0, false);
        EXPECT_NE(o, nullptr);
        o->sprite = static_cast<uint16_t>(sprite);
        o->maxHitPoints = o->hitPoints = o->builtPoints = 100;
        // Projectiles and effects fly at a map pixel of their own.
        o->pixelX = static_cast<int16_t>(16 * (x + y));
        o->pixelY = static_cast<int16_t>(8 * (y - x));
        return *o;
    }

    void AddAll() { DrawObjectPools(*objects_); }
    void ClearFrame() { frame_.FillRect(0, 0, kScreenWidth, kScreenHeight, 0); }

    struct FOUND {
        char pass = '-';
        int row = -1;
        int index = -1;
        const DRAW_ENTRY* entry = nullptr;
    };
    // The entry drawing a sprite at a pool slot (or the first entry of a sprite, slot -1).
    FOUND Find(int sprite, int slot = -1) {
        // Searches pass A before pass B and the rows upwards, so the first match is returned. Main
        // pool objects carry their slot in y, while ghosts, passive objects and projectiles carry
        // -1 and must be looked up by sprite alone. With no match, entry is null and row is -1.
        // The entry points into the list itself, so use it before the list is cleared or grows.
        for (char pass : {'A', 'B'}) {
            const DRAW_LIST_ROW* rows = pass == 'A' ? List().passA.get() : List().passB.get();
            for (int r = 0; r < kDrawListRows; ++r)
                for (int i = 0; i < rows[r].entries.count; ++i) {
                    const DRAW_ENTRY& e = rows[r].entries[i];
                    if (e.sprite == manager_->GetSprite(sprite) && (slot < 0 || e.y == slot)) return {pass, r, i, &e};
                }
        }
        return {};
    }
    int SlotOf(const GAME_OBJECT& o) { return GetPool(kPoolMain)->SlotOf(&o); }
    // Counts over the allocated rows of both passes, while Find looks at kDrawListRows of them.
    int EntryCount() {
        int n = 0;
        for (int r = 0; r < kDrawListAllocatedRows; ++r)
            n += List().passA[r].entries.count + List().passB[r].entries.count;
        return n;
    }
    // Masks off the top bit so that the result compares directly with kColours.
    uint16_t Pixel(int x, int y) { return frame_.GetPixels()[y * kScreenWidth + x] & 0x7FFF; }

    // Declared first and so destroyed last, after the manager that was started on this folder.
    kl::TestFolder folder_{"draw_list"};
    std::unique_ptr<SpriteManager> manager_;
    GSurfaceKL frame_;
    std::unique_ptr<MapGrid> map_;
    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    int saved_fog_full_ = 0;
    std::unique_ptr<DrawListObjects> objects_;
    std::set<const GAME_OBJECT*> fogged_;
    std::vector<const GAME_OBJECT*> plotted_;
    bool tab_ = false, tilde_ = false, shift_ = false;
    int32_t mouse_x_ = -1, mouse_y_ = -1;
};

}  // namespace kl::test
