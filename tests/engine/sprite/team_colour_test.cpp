#include <gtest/gtest.h>

#include "engine/sprite/sprite_manager.h"

namespace {

TEST(TeamColourTest, ColourReferencesRoundTripAt15Bits) {
    // Pure red, green and blue, white and the two reserved colours keep their value.
    for (int c : {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, int(kTransparentColour),
                  int(kTeamColourMarker)}) {
        EXPECT_EQ(ColorRefToColour(ColourToColorRef(c)), c) << std::hex << c;
    }
    EXPECT_EQ(ColourToColorRef(0x7C00), 0x0000F8);  // red lands in the low byte
    EXPECT_EQ(ColourToColorRef(0x001F), 0xF80000);
}

TEST(TeamColourTest, FlashColourFollowsTheCounters) {
    GameTickCounter = 3;
    FrameCounter = 7;
    EXPECT_EQ(GetFlashColour(0x1234, false, false), 0x1234);
    EXPECT_EQ(GetFlashColour(0x1234, true, false), 0x1234);  // frame 7: not yet
    EXPECT_EQ(GetFlashColour(0x1234, false, true), (3 * 20000) & 0xFFFF);
    FrameCounter = 8;
    EXPECT_EQ(GetFlashColour(0x1234, true, false), 0xA080);
    EXPECT_EQ(GetFlashColour(0x1234, false, false), 0x1234);
    FrameCounter = -8;  // remainder keeps the counter's sign: -8 % 16 is -8, below 8
    EXPECT_EQ(GetFlashColour(0x1234, true, false), 0x1234);
    GameTickCounter = 0;
    FrameCounter = 0;
}

}  // namespace
