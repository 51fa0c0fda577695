/*
 * Checks two decisions about gathering with tables of stocks and requests. ChooseResourceKind
 * names the kind a player needs next, and ChooseResourceCell picks one of up to three candidate
 * cells for a given kind, turning to another kind when its own has no candidate. RecordWith turns
 * each row's numbers into the player record that both functions read.
 */
#include "sim/resource_choice.h"

#include <gtest/gtest.h>

#include "sim/player_state.h"

namespace kl::test {
namespace {

// The tables fill this by position, so the order of the fields is part of every row.
struct STOCKS {
    int32_t wood, stone, minerals;
    int32_t requestWood, requestStone, requestMinerals;
};

PLAYER_STATE RecordWith(const STOCKS& s) {
    PLAYER_STATE record;
    record.wood = s.wood;
    record.stone = s.stone;
    record.minerals = s.minerals;
    // Requests go in as wood, stone, minerals, and the fourth entry stays 0.
    record.resourceRequests = {s.requestWood, s.requestStone, s.requestMinerals, 0};
    return record;
}

TEST(ChooseResourceKindTest, FirstRuleThatHoldsDecides) {
    struct CASE {
        STOCKS stocks;
        int32_t kind;
    };
    // The rows with requests have 1000 minerals so that the rule for few minerals cannot decide
    // first. With -5 requested the stocks decide: wood 0 is not below stone 0, and stone 0 is
    // below minerals 1000, so stone is chosen.
    const CASE cases[] = {
        {{1000, 1000, 150, 0, 0, 0}, kResourceMinerals},  // no requests, few minerals
        {{0, 0, 1000, 1, 1, 1}, kResourceMinerals},       // a mineral request before the others
        {{0, 0, 1000, 1, 1, 0}, kResourceWood},
        {{0, 0, 1000, 0, 1, 0}, kResourceStone},
        {{0, 0, 1000, 0, 0, -5}, kResourceStone},         // negative requests count as none
        {{300, 500, 200, 0, 0, 0}, kResourceMinerals},    // wood < stone, wood >= minerals
        {{300, 500, 400, 0, 0, 0}, kResourceWood},        // wood < stone, wood < minerals
        {{500, 500, 500, 0, 0, 0}, kResourceMinerals},    // stone >= minerals
        {{500, 300, 400, 0, 0, 0}, kResourceStone},
    };
    for (const CASE& c : cases) {
        const PLAYER_STATE record = RecordWith(c.stocks);
        EXPECT_EQ(ChooseResourceKind(record), c.kind)
            << c.stocks.wood << " " << c.stocks.stone << " " << c.stocks.minerals;
    }
}

TEST(ChooseResourceCellTest, FallsBackByTheKindsRules) {
    // The values 1 to 3 equal the index of the matching candidate below, which lets a pick be
    // compared with out.index directly.
    enum Pick { kNone, kW, kS, kM };
    struct CASE {
        int32_t kind;
        bool w, s, m;
        STOCKS stocks;
        Pick pick;
    };
    const STOCKS even{100, 100, 100, 0, 0, 0};
    // When two other kinds are left, the one with the larger request is passed over: for wood,
    // requests of 1 stone and 2 minerals give stone. With equal requests the smaller stock wins,
    // so 10 stone against 20 minerals gives stone too. Kinds 64 and 0 get nothing even with three
    // candidates present.
    const CASE cases[] = {
        {kResourceWood, true, true, true, even, kW},
        {kResourceWood, false, true, false, even, kS},
        {kResourceWood, false, false, false, even, kNone},
        {kResourceWood, false, false, true, even, kM},
        {kResourceWood, false, true, true, {0, 0, 0, 0, 1, 2}, kS},    // minerals request above stone's
        {kResourceWood, false, true, true, {0, 10, 20, 0, 0, 0}, kS},  // equal requests, more minerals
        {kResourceWood, false, true, true, even, kM},
        {kResourceStone, true, true, true, even, kS},
        {kResourceStone, false, false, true, even, kM},
        {kResourceStone, false, false, false, even, kNone},
        {kResourceStone, true, false, false, even, kW},
        {kResourceStone, true, false, true, {0, 0, 0, 2, 0, 1}, kM},   // wood request above minerals'
        {kResourceStone, true, false, true, {20, 0, 10, 0, 0, 0}, kM},  // equal, more wood
        {kResourceStone, true, false, true, even, kW},
        {kResourceStone, true, false, true, {0, 0, 0, 1, 0, 2}, kW},
        {kResourceMinerals, true, true, true, even, kM},
        {kResourceMinerals, false, true, false, even, kS},
        {kResourceMinerals, false, false, false, even, kNone},
        {kResourceMinerals, true, false, false, even, kW},
        {kResourceMinerals, true, true, false, {0, 5, 0, 6, 0, 0}, kS},   // wood request above the stone stock
        {kResourceMinerals, true, true, false, {20, 10, 0, 0, 0, 0}, kS},  // equal requests, more wood
        {kResourceMinerals, true, true, false, even, kW},
        {64, true, true, true, even, kNone},
        {0, true, true, true, even, kNone},
    };
    const RESOURCE_CANDIDATE absent;
    const RESOURCE_CANDIDATE wood{1, 10, 11}, stone{2, 20, 21}, minerals{3, 30, 31};
    for (const CASE& c : cases) {
        const PLAYER_STATE record = RecordWith(c.stocks);
        // No candidate holds -7, so finding it afterwards proves that a failed choice left the
        // output untouched.
        RESOURCE_CANDIDATE out{-7, -7, -7};
        const bool found = ChooseResourceCell(out, record, c.kind, c.w ? wood : absent, c.s ? stone : absent,
                                              c.m ? minerals : absent);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " w" << c.w << " s" << c.s << " m" << c.m);
        EXPECT_EQ(found, c.pick != kNone);
        const int32_t expected_index = c.pick == kNone ? -7 : static_cast<int32_t>(c.pick);
        EXPECT_EQ(out.index, expected_index);
        if (c.pick != kNone) {
            // Each candidate's cellX is ten times its index, so this shows that the cell was taken
            // along with the index.
            EXPECT_EQ(out.cellX, expected_index * 10);
        }
    }
}

}  // namespace
}  // namespace kl::test
