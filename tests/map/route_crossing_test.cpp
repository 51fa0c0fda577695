// 200 units cross a map with two walls and rocks to goals on the far side, moved tick by tick
// with UnitRoute through fakes of the simulation (bench/route_maps.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "bench/route_maps.h"
#include "data/error_log.h"
#include "tests/harness/test_folder.h"

namespace {

using kl::bench::CrossingWorld;

// One run of the test. Both seeds and the direction go into the test name, so two cases must not
// share all three.
struct CrossingCase {
    uint32_t map_seed;
    uint32_t unit_seed;
    bool both_ways;  // half the units cross the other way
};

class RouteCrossing : public testing::TestWithParam<CrossingCase> {
protected:
    RouteCrossing() { SetErrorLogFolder(log_folder_.Path().c_str()); }
    // The body runs before log_folder_ is destroyed, so the log setting is changed while the
    // folder object is still there.
    ~RouteCrossing() override { SetErrorLogFolder(""); }
    kl::TestFolder log_folder_{"route_crossing_log"};
};

constexpr int kSide = 96;
constexpr int kUnits = 200;
// Bounds the loop: units that never arrive end in a failed arrival count with a report, not in an
// endless test.
constexpr int kTickLimit = 3000;

// Each unit that did not arrive: where it stands, where it was going and what its route says.
std::string Stragglers(const CrossingWorld& world) {
    std::ostringstream out;
    int listed = 0;
    // Lists at most 20 units to keep a failure message readable; the result is empty when all have
    // arrived.
    for (size_t i = 0; i < world.units().size() && listed < 20; ++i) {
        const CrossingWorld::Unit& u = world.units()[i];
        if (u.arrived) continue;
        ++listed;
        out << "unit " << i + 1 << " at " << u.info.row << "," << u.info.column << " for " << u.goal_row << ","
            << u.goal_column << (u.gave_up ? " gave up" : " still moving") << " after " << u.restarts
            << " restarts, " << u.moves << " moves; zone " << u.route->zone_position << "/" << u.route->zone_length
            << " result " << u.route->zone_result << ", local result " << u.route->local_result << ", wait "
            << u.wait_counter << ", blocked by " << u.info.blocking_object << "\n";
    }
    return out.str();
}

TEST_P(RouteCrossing, EveryUnitReachesItsGoal) {
    CrossingWorld world(kl::bench::MakeCrossingMap(kSide, GetParam().map_seed));
    kl::bench::PlaceCrossingUnits(world, kUnits, GetParam().unit_seed, GetParam().both_ways);
    ASSERT_EQ(int(world.units().size()), kUnits);
    // Positions after the previous tick, matched to world.units() by index, so this relies on the
    // units keeping their order.
    std::vector<std::pair<int32_t, int32_t>> last;
    for (const auto& u : world.units()) last.push_back({u.info.row, u.info.column});

    int ticks = 0;
    for (; ticks < kTickLimit && world.Moving() > 0; ++ticks) {
        world.Tick();
        // Every move is one step onto land that no other unit holds.
        for (size_t i = 0; i < world.units().size(); ++i) {
            const CrossingWorld::Unit& u = world.units()[i];
            const auto at = std::pair{u.info.row, u.info.column};
            // A unit that stayed put skips the checks below, so they apply only to cells just
            // entered.
            if (at == last[i]) continue;
            // Rows and columns are limited separately, so a diagonal step passes: 5,5 to 6,6 is
            // fine, 5,5 to 5,7 is not.
            ASSERT_LE(std::abs(at.first - last[i].first), 1) << "unit " << i + 1;
            ASSERT_LE(std::abs(at.second - last[i].second), 1) << "unit " << i + 1;
            const MAP_CELL& cell = world.map().Cell(at.first, at.second);
            ASSERT_TRUE(kl::bench::IsLand(cell)) << "unit " << i + 1 << " at " << at.first << "," << at.second;
            // A cell's amount holds the number of the unit on it, counted from 1. It can hold only
            // one, so of two units that entered the same cell in a tick, at least one fails here.
            ASSERT_EQ(cell.amount, uint16_t(i + 1)) << "unit " << i + 1;
            last[i] = at;
        }
    }
    // EXPECT rather than ASSERT, so the tick and restart counts below are recorded even when some
    // units fell short.
    EXPECT_EQ(world.Arrived(), kUnits) << "after " << ticks << " ticks:\n" << Stragglers(world);
    int restarts = 0;
    for (const auto& u : world.units()) restarts += u.restarts;
    RecordProperty("ticks", ticks);
    RecordProperty("restarts", restarts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RouteCrossing,
                         testing::Values(CrossingCase{1, 11, false}, CrossingCase{2, 12, false},
                                         CrossingCase{3, 13, false}, CrossingCase{4, 14, true},
                                         CrossingCase{5, 15, true}),
                         [](const testing::TestParamInfo<CrossingCase>& info) {
                             // Gives names such as map4units14BothWays; GoogleTest wants them
                             // unique and made of plain letters and digits, so there are no
                             // separators.
                             return "map" + std::to_string(info.param.map_seed) + "units" +
                                    std::to_string(info.param.unit_seed) +
                                    (info.param.both_ways ? "BothWays" : "");
                         });

}  // namespace
