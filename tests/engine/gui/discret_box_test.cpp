#include <gtest/gtest.h>

#include <vector>

#include "engine/gui/dialog.h"
#include "engine/gui/discret_box.h"
#include "engine/surface/surface_kl.h"
#include "tests/engine/theme/theme_fixture.h"

namespace kl::test {
namespace {

class RecordingBox : public GDiscretBox {
public:
    void OnValueChanged(int bar) override { changes.push_back(bar); }
    std::vector<int> changes;
};

class DiscretBoxTest : public ThemeFixture {
protected:
    // Five bars 3 wide, blocks 2 high, gaps 1, at (50, 50) in a grey dialog: a 23 x 16 picture.
    RecordingBox* MakeBox() {
        dialog_ = new GDialog;
        EXPECT_TRUE(dialog_->Create(scene_, STYLE_VISIBLE, 0, 0, 200, 200, 1));
        auto* box = new RecordingBox;
        EXPECT_TRUE(box->Create(dialog_, STYLE_VISIBLE, 50, 50, 5, 3, 2, 1, 1, 2));
        dialog_->MarkDirty();
        Paint();
        return box;
    }
    GDialog* dialog_ = nullptr;
};

TEST_F(DiscretBoxTest, DrawsAStaircaseRisingToTheRight) {
    RecordingBox* box = MakeBox();
    EXPECT_EQ(box->GetWidth(), 23);
    EXPECT_EQ(box->GetHeight(), 16);
    EXPECT_EQ(box->GetCurrentImage(), 0);
    const int black = Q(0x000000);
    const int grey = Q(0xF0F0F0);
    // Bar i: x = 52 + 4 i, i + 1 blocks from the bottom, block tops 3 apart.
    for (int bar = 0; bar < 5; ++bar) {
        SCOPED_TRACE(bar);
        const int x = 50 + 2 + 4 * bar;
        for (int block = 0; block < 5; ++block) {
            const int y = 50 + 3 * block;
            EXPECT_EQ(At(x, y), block >= 4 - bar ? black : grey) << block;
            EXPECT_EQ(At(x + 2, y + 1), block >= 4 - bar ? black : grey) << block;
            EXPECT_EQ(At(x, y + 2), grey);  // the gap below each block
        }
        EXPECT_EQ(At(x + 3, 50 + 12), grey);  // the gap between bars
    }
    // The bottom row is a black line over the whole width; the margins show the dialog.
    EXPECT_EQ(At(50, 65), black);
    EXPECT_EQ(At(72, 65), black);
    EXPECT_EQ(At(50, 62), grey);
}

TEST_F(DiscretBoxTest, DraggingSelectsEachBarOnce) {
    RecordingBox* box = MakeBox();
    driver_->MoveTo(50 + 6, 60);  // bar 1
    driver_->Press();
    driver_->MoveTo(50 + 7, 60);  // still bar 1
    driver_->MoveTo(50 + 9, 60);  // the gap
    driver_->MoveTo(50 + 10, 60);  // bar 2
    driver_->MoveTo(50 + 14, 60);  // bar 3
    driver_->MoveTo(50 + 15, 61);  // bar 3
    driver_->Release();
    EXPECT_EQ(box->changes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(box->GetSelectedBar(), 3);
    Paint();
    EXPECT_EQ(At(50 + 14, 50 + 12), Q(0xA08000));  // the selection colour
    EXPECT_EQ(At(50 + 10, 50 + 12), Q(0x000000));
}

TEST_F(DiscretBoxTest, HoveringHighlightsTheBarUnderThePointer) {
    RecordingBox* box = MakeBox();
    driver_->MoveTo(50 + 18, 62);  // bar 4
    EXPECT_EQ(box->GetHoveredBar(), 4);
    Paint();
    EXPECT_EQ(At(50 + 18, 50 + 12), Q(0xFFFFFF));
    driver_->MoveTo(150, 150);  // off the box
    EXPECT_EQ(box->GetHoveredBar(), -1);
    EXPECT_TRUE(box->changes.empty());
    Paint();
    EXPECT_EQ(At(50 + 18, 50 + 12), Q(0x000000));
}

TEST_F(DiscretBoxTest, APictureShowsWhatLiesBehindItsTransparentPixels) {
    auto* dialog = new GDialog;
    ASSERT_TRUE(dialog->Create(scene_, STYLE_VISIBLE, 0, 0, 100, 100, 1));
    auto* picture = new GPicture;
    ASSERT_TRUE(picture->Create(dialog, STYLE_VISIBLE, 10, 10, 8, 8, 2));
    EXPECT_EQ(picture->GetImages().width, 8);
    GSurfaceKL image;
    image.Allocate(8, 8);
    image.FillRect(0, 0, 8, 8, 0xFF0000);
    for (int i = 0; i < 32; ++i) image.MarkTransparent(i);  // the upper half
    EXPECT_EQ(picture->GetImages().Add(IMAGE_HOTSPOT{&image, 3, 3}), 0);
    dialog->MarkDirty();
    Paint();
    EXPECT_EQ(At(12, 12), Q(0xF0F0F0));  // no image chosen
    picture->SetCurrentImage(0);
    Paint();
    EXPECT_EQ(At(12, 12), Q(0xF0F0F0));  // transparent: the dialog behind
    EXPECT_EQ(At(10, 14), Q(0xFF0000));  // at the content origin, hot spot ignored
}

}  // namespace
}  // namespace kl::test
