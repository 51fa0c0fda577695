// The command buttons of a selection of 300 objects of six types (mixed ability lists, some
// transports, a producer first), narrowed to the common commands, and the production buttons of
// the first object. Target: 300 objects within 0.5 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "sim/command_buttons.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/player_state.h"
#include "sim/selection.h"

namespace {

constexpr int kTypeCount = 40;
constexpr int kSelected = 300;

// The constructor points the creation hooks at its own type list and sizes the research of player
// 0, and the destructor undoes both, so only one Scene may live at a time and it must not be
// copied or moved.
struct Scene {
    OBJECT_TYPE_LIST types;
    std::vector<std::unique_ptr<GAME_OBJECT>> objects;
    SELECTION selection;

    Scene() {
        InitCommandInfoTable(nullptr);
        types.types.resize(kTypeCount);
        types.typeCount = kTypeCount;
        GetObjectCreationHooks().types = &types;
        PLAYERS[0].race = 1;
        SizePlayerResearch(PLAYERS[0], kTypeCount);
        // Row t holds the command codes of type t, padded with zeros that the loop skips. Types 0
        // to 4 share 2, 3, 21 and 39, but the building in row 5 leaves 3 as the only code common
        // to all six.
        const uint8_t lists[6][8] = {{2, 3, 4, 21, 39, 0, 0, 0},  {2, 3, 7, 8, 21, 39, 0, 0},
                                     {2, 3, 4, 12, 21, 39, 42, 43}, {2, 3, 4, 21, 31, 32, 39, 0},
                                     {2, 3, 4, 6, 21, 25, 26, 39},  {3, 38, 0, 0, 0, 0, 0, 0}};
        for (int t = 0; t < 6; ++t) {
            OBJECT_TYPE& type = types.types[static_cast<size_t>(t)];
            type.kind = t == 5 ? kObjectBuilding : kObjectUnit;
            for (uint8_t code : lists[t]) {
                if (code == 0) continue;
                TYPE_COMMAND item;
                item.commandCode = code;
                // Codes divisible by 3 get 0 here and the others ten times their code: 21 gives 0,
                // 4 gives 40.
                item.param[0] = static_cast<uint16_t>(code % 3 == 0 ? 0 : 10 * code);
                item.param[4] = static_cast<uint16_t>(code >= 42 ? 20 : 0);
                type.commands.push_back(item);
            }
            type.maxInvisibility.Fill(t == 4 ? 30 : 0);
        }
        // Types 12, 16 and 20 become research and the other nine units, all of them products of
        // type 5.
        for (int16_t t = 10; t < 22; ++t) {
            types.types[static_cast<size_t>(t)].kind = t % 4 == 0 ? kObjectResearch : kObjectUnit;
            types.types[5].producedList.emplace_back(t, static_cast<int16_t>(t - 10));
        }
        for (int i = 0; i < kSelected; ++i) {
            objects.push_back(std::make_unique<GAME_OBJECT>());
            GAME_OBJECT& o = *objects.back();
            // Object 0 alone is the producer. The rest cycle through types 2, 4, 1, 3, 0, about 60
            // of each.
            const int t = i == 0 ? 5 : (i * 7) % 5;
            o.type = &types.types[static_cast<size_t>(t)];
            o.typeIndex = static_cast<uint16_t>(t);
            o.inUse = 1;
            o.carriedLoad = static_cast<uint8_t>(i % 3);
            o.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
            AddToSelection(selection, o);
        }
    }
    ~Scene() {
        // The selection is emptied while its objects still exist, as members are destroyed only
        // after this body.
        ClearSelection(selection);
        GetObjectCreationHooks().types = nullptr;
        SizePlayerResearch(PLAYERS[0], 0);
    }
};

void BM_SelectionButtons(benchmark::State& state) {
    Scene scene;
    COMMAND_BUTTON_LIST list;
    const int32_t mode = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        BuildSelectionButtons(list, scene.selection, mode, kAnyTarget, nullptr);
        benchmark::DoNotOptimize(list.count);
    }
    // Throughput counts selected objects, not the buttons built.
    state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_SelectionButtons)->Arg(kButtonsCommon)->Arg(kButtonsByTarget)->Arg(kButtonsProduction)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
