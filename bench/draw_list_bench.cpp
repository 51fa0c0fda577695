// The draw list of a 1024 x 768 view with 500 visible units against the reference of this run:
// a memcpy of a 1024 x 768 16-bit frame on warm buffers (bench_fixture.h).
// Reported: rebuilding the list (clearing it and adding every object), and rebuilding and
// drawing it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "data/object_type.h"
#include "data/sprite_binding.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/session.h"
#include "view/draw_list.h"

namespace {

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

constexpr int kSide = 96;
constexpr int kUnits = 500;
constexpr int kSprites = 8;

// 2 x 2-cell blocks of units in team colours over the middle of a map seen everywhere.
struct DrawListBench {
    // Builds the whole chain once, outside the timed loop: sprite archive on disk, sprite manager,
    // map, object pools, then the draw list. Much of it is reached through globals that borrow
    // this object's members, so two of these must not exist at once.
    DrawListBench() {
        folder = std::filesystem::temp_directory_path() / "kl_draw_list_bench";
        std::filesystem::create_directories(folder);
        kl::GiaArchiveWriter writer;
        writer.AddPalette({0, 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210});
        for (int i = 0; i < kSprites; ++i) {
            kl::GIA_SPRITE_HEADER h;
            h.name = "unit" + std::to_string(i);
            h.anchor_x = 16;
            h.anchor_y = 40;
            kl::CODE_IMAGE image;
            image.width = 32;
            image.height = 40;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 32; ++x) {
                    // An ellipse about (16, 20): along the middle row x runs from 7 to 25, along
                    // the middle column y from 1 to 39. Pixels outside it get palette value -1 and
                    // index 0.
                    const bool inside = (x - 16) * (x - 16) * 4 + (y - 20) * (y - 20) < 400;
                    image.palette.push_back(inside ? 0 : -1);
                    // Inside the ellipse the indexes stay within 1 to 5, so they fit the six
                    // palette entries. The sprite number shifts the diagonal stripes: at x = 16, y
                    // = 20 sprite 0 gets 2 and sprite 3 gets 5.
                    image.index.push_back(static_cast<uint8_t>(inside ? (x < 4 ? 0 : 1 + (x + y + i) % 5) : 0));
                }
            writer.AddImage(h, image);
        }
        writer.WriteFile(folder / "units.gia");
        manager = std::make_unique<SpriteManager>();
        // The archive must already be on disk here, since the load below reads this folder.
        manager->SetArchiveFolder(folder.string());
        manager->AllocateSpriteTables();
        manager->LoadSpriteArchives();
        frame.Allocate(kl::bench::kFrameWidth, kl::bench::kFrameHeight);
        manager->frame_surface = &frame;
        manager->SetClipWindow(0, 0, kl::bench::kFrameWidth, kl::bench::kFrameHeight);
        manager->SaveClipWindow();

        FogFullSprite = 2000;
        map = std::make_unique<MapGrid>(kSide, kSide);
        map->margin_x = map->margin_y = 0;
        map->CentreViewOn(16 * kSide, 0);
        for (int r = 0; r < map->half_rows(); ++r)
            for (int c = 0; c < map->half_cols(); ++c) map->Fog(r, c) = 2;
        // The global only borrows the map; the unique_ptr keeps ownership, so the destructor
        // clears the entry before the map goes.
        LoadedMaps[0] = map.get();
        LoadedMapCount = 1;
        CurrentMapIndex = 0;

        types.types.resize(1);
        types.typeCount = 1;
        types.types[0].kind = kObjectUnit;
        types.types[0].moveClass = 4;
        GetObjectCreationHooks().types = &types;
        CreateObjectPools();
        for (int i = 0; i < kUnits; ++i) {
            // Fills 22 columns by 23 rows, one cell apart, starting at cell 37 both ways. The last
            // row holds 16 units: unit 499 lands on x = 52, y = 59, well inside the 96-cell map.
            const int x = kSide / 2 - 11 + i % 22, y = kSide / 2 - 11 + i / 22;
            GAME_OBJECT* o = AddObjectToPool(*GetPool(kPoolMain), types, x, y, 0, uint8_t(i % 4), 0, false);
            o->sprite = static_cast<uint16_t>(i % kSprites);
            o->mirrored = static_cast<uint8_t>(i % 3 == 0);
        }
        DRAW_LIST_SERVICES& s = GetDrawListServices();
        // These stand-alone answers let every object through and leave the minimap out of the
        // measured time.
        s.isVisibleToLocalPlayer = [](GAME_OBJECT&) { return true; };
        s.isPickable = [](const GAME_OBJECT&) { return true; };
        s.plotOnMinimap = [](const GAME_OBJECT&) {};
        // A fixed pointer at the middle of the frame, (512, 384), gives each rebuild the same
        // mouse input.
        s.mousePosition = [](int32_t& x, int32_t& y) {
            x = kl::bench::kFrameWidth / 2;
            y = kl::bench::kFrameHeight / 2;
            return true;
        };
        SESSION_DRAW_LIST = std::make_unique<DRAW_LIST>();
        // Keeps working on the list made just above, so the list must be created first and
        // released after it.
        objects = std::make_unique<DrawListObjects>(*SESSION_DRAW_LIST);
    }
    ~DrawListBench() {
        // Teardown goes from user to used: the object adapter before its list, the pools before
        // the type hook is cleared, and the manager's frame pointer before the manager. The map,
        // types and frame are members and outlive this body.
        objects.reset();
        SESSION_DRAW_LIST.reset();
        ResetDrawListServices();
        FreeObjectPools();
        GetObjectCreationHooks().types = nullptr;
        LoadedMaps[0] = nullptr;
        LoadedMapCount = 0;
        manager->frame_surface = nullptr;
        manager.reset();
        std::filesystem::remove_all(folder);
    }
    // One frame's list work: empty the list, tell it which cell lies at the view's top left
    // corner, then let the pools add their objects through the adapter, which writes into this
    // same list.
    void Rebuild() {
        DRAW_LIST& list = *SESSION_DRAW_LIST;
        DrawList::Clear(list);
        const CELL_POINT corner = ScreenToCell(map->view_x + map->margin_x, map->view_y + map->margin_y);
        DrawList::SetViewCell(list, *map, corner.row, corner.column);
        DrawObjectPools(*objects);
    }

    std::filesystem::path folder;
    std::unique_ptr<SpriteManager> manager;
    GSurfaceKL frame;
    std::unique_ptr<MapGrid> map;
    OBJECT_TYPE_LIST types;
    std::unique_ptr<DrawListObjects> objects;
};

void BM_DrawListRebuild500(benchmark::State& state) {
    DrawListBench bench;
    // The helper also runs one rebuild before its timed loop, so first-use costs stay out of the
    // batches. Nothing is drawn here.
    kl::bench::ReportFrameBatches(state, [&] { bench.Rebuild(); });
}
BENCHMARK(BM_DrawListRebuild500);

void BM_DrawListRebuildAndRender500(benchmark::State& state) {
    DrawListBench bench;
    kl::bench::ReportFrameBatches(state, [&] {
        bench.Rebuild();
        // Draws what the rebuild has just listed, so the difference from the benchmark above is
        // roughly the cost of drawing.
        DrawList::Render(*SESSION_DRAW_LIST);
    });
}
BENCHMARK(BM_DrawListRebuildAndRender500);

}  // namespace

BENCHMARK_MAIN();
