#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/list_box.h"
#include "engine/platform/platform_client.h"
#include "tests/engine/theme/theme_fixture.h"

namespace kl::test {
namespace {

constexpr int kDown = 208;
constexpr int kUp = 200;
constexpr int kHome = 199;
constexpr int kEnd = 207;

class RecordingList : public GListBox {
public:
    void OnSelect(GItem* item) override { selections.push_back(item); }
    std::vector<GItem*> selections;
};

class ListTest : public ThemeFixture {
protected:
    // A bordered 150 x 200 list at (100, 100) with n items "Item 0" ... (10 pixels high each).
    RecordingList* MakeList(int n) {
        auto* list = new RecordingList;
        EXPECT_TRUE(list->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 100, 100, 150, 200, 5, nullptr));
        for (int i = 0; i < n; ++i) Append(list, ("Item " + std::to_string(i)).c_str());
        list->MarkDirty();
        Paint();
        return list;
    }
    static GItem* Append(GListBox* list, const char* text) {
        GItem* item = GListBox::CreateItem(COLOR_DEFAULT, -1, list, text);
        GListBase::InsertItem(list->GetLastItem(), list, item);
        return item;
    }
    static GItem* Nth(GListBase* list, int n) {
        GItem* item = list->GetFirstItem();
        while (item && n-- > 0) item = item->GetNext();
        return item;
    }
    static void ExpectChainConsistent(GListBase* list) {
        int y = 0;
        int widest = 0;
        int count = 0;
        GItem* previous = nullptr;
        for (GItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
            EXPECT_EQ(item->GetY(), y);
            EXPECT_EQ(item->GetPrevious(), previous);
            y += item->GetHeight();
            widest = std::max(widest, item->GetWidth());
            previous = item;
            ++count;
        }
        EXPECT_EQ(list->GetTotalHeight(), y);
        EXPECT_EQ(list->GetWidestWidth(), widest);
        EXPECT_EQ(list->GetLastItem(), previous);
        EXPECT_EQ(list->GetItemCount(), count);
    }
};

TEST_F(ListTest, ThirtyItemsScrollByArrowThumbAndWheel) {
    RecordingList* list = MakeList(30);
    ASSERT_EQ(list->GetTotalHeight(), 300);
    ASSERT_TRUE(list->HasVBar());
    ASSERT_FALSE(list->HasHBar());
    // Client 148 x 198 at (101, 101); the bar takes 17 of its width.
    G_RECT content;
    list->GetContentRect(content);
    EXPECT_EQ(content.right, 131);
    EXPECT_EQ(list->GetVMaximum(), 102);
    EXPECT_EQ(list->GetVThumbLength(), 164 * 198 / 300);

    // The down arrow scrolls one step and asks for the button's repeat.
    driver_->Click(101 + 139, 101 + 190);
    EXPECT_EQ(list->GetVPosition(), 15);
    ASSERT_EQ(repeats_.keys.size(), 1u);
    EXPECT_EQ(repeats_.keys[0], GPlatformClient::kKeyLeftButton);
    driver_->Click(101 + 139, 101 + 5);  // up arrow
    EXPECT_EQ(list->GetVPosition(), 0);
    driver_->Click(101 + 139, 101 + 5);
    EXPECT_EQ(list->GetVPosition(), 0);  // kept at 0

    // Thumb drag: taken 10 pixels below its top, moved 28 pixels down the track.
    G_RECT thumb;
    list->GetVThumbRect(thumb);
    EXPECT_EQ(thumb.top, 17);
    driver_->MoveTo(101 + 139, 101 + thumb.top + 10);
    driver_->Press();
    EXPECT_EQ(list->GetPressedPart(), BAR_V_THUMB);
    driver_->MoveBy(0, 28);
    const double factor = 102.0 / (164 - list->GetVThumbLength());
    EXPECT_EQ(list->GetVPosition(), static_cast<int>(28 * factor + 0.5));
    driver_->MoveBy(0, 500);  // far below the list: kept at the maximum
    EXPECT_EQ(list->GetVPosition(), 102);
    driver_->MoveBy(0, -1000);
    EXPECT_EQ(list->GetVPosition(), 0);
    driver_->MoveBy(0, 1000);
    driver_->Release();
    EXPECT_EQ(list->GetPressedPart(), BAR_NONE);
    EXPECT_EQ(list->GetVPosition(), 102);
    Paint();

    // The wheel goes to the focus: the list, taken by the presses.
    ASSERT_EQ(game_->GetFocus(), list);
    driver_->Wheel(120);
    EXPECT_EQ(list->GetVPosition(), 62);
    driver_->Wheel(-120);
    EXPECT_EQ(list->GetVPosition(), 102);
    driver_->Wheel(120 * 10);
    EXPECT_EQ(list->GetVPosition(), 0);

    // The last item is drawn at the bottom once scrolled to the end.
    list->SetVPosition(102);
    Paint();
    const G_RECT text = FindColour(0x000000, 101, 101 + 188, 101 + 131, 101 + 198);
    EXPECT_EQ(text.top, 101 + 290 - 102 + 1);  // the text is centred in its 10 rows
}

TEST_F(ListTest, HoveringAnArrowMarksIt) {
    RecordingList* list = MakeList(30);
    driver_->MoveTo(101 + 139, 101 + 190);
    EXPECT_EQ(list->GetHoveredPart(), BAR_DOWN_ARROW);
    driver_->MoveTo(120, 120);  // into the content
    EXPECT_EQ(list->GetHoveredPart(), BAR_NONE);
    driver_->MoveTo(101 + 139, 101 + 150);  // below the thumb
    EXPECT_EQ(list->GetHoveredPart(), BAR_TRACK);
    driver_->MoveTo(101 + 139, 101 + 60);
    EXPECT_EQ(list->GetHoveredPart(), BAR_V_THUMB);
    driver_->MoveTo(500, 500);  // off the list
    EXPECT_EQ(list->GetHoveredPart(), BAR_NONE);
}

TEST_F(ListTest, AClickAnywhereInARowSelectsItAndItIsDrawnSelected) {
    RecordingList* list = MakeList(30);
    driver_->Click(101 + 120, 101 + 35);  // far right of the text of item 3
    ASSERT_EQ(list->GetSelection(), Nth(list, 3));
    ASSERT_EQ(list->selections.size(), 1u);
    driver_->Click(101 + 120, 101 + 37);  // the same item again: no new report
    EXPECT_EQ(list->selections.size(), 1u);
    Paint();
    // The whole row in the selection colour, the text in white.
    EXPECT_EQ(At(101, 101 + 30), Q(0xA08000));
    EXPECT_EQ(At(101 + 130, 101 + 39), Q(0xA08000));
    EXPECT_EQ(At(101, 101 + 40), Q(0xFFFFFF));
    EXPECT_EQ(FindColour(0xFFFFFF, 101, 101 + 30, 101 + 131, 101 + 40).left, 101 + 2);
}

TEST_F(ListTest, KeysMoveTheSelection) {
    RecordingList* list = MakeList(30);
    EXPECT_FALSE(list->HandleKeyDownFirst(kDown, 0, 0));
    EXPECT_EQ(list->GetSelection(), Nth(list, 0));
    EXPECT_FALSE(list->HandleKeyDownFirst(kDown, 0, 0));
    EXPECT_EQ(list->GetSelection(), Nth(list, 1));
    EXPECT_FALSE(list->HandleKeyDownFirst(kUp, 0, 0));
    EXPECT_TRUE(list->HandleKeyDownFirst(kUp, 0, 0));  // nothing above the first
    EXPECT_TRUE(list->HandleKeyDownFirst(kHome, 0, 0));
    EXPECT_FALSE(list->HandleKeyDownFirst(kEnd, 0, 0));
    EXPECT_EQ(list->GetSelection(), Nth(list, 29));
    EXPECT_EQ(list->GetVPosition(), 102);  // scrolled so that its bottom meets the view's
    EXPECT_TRUE(list->HandleKeyDownFirst(kEnd, 0, 0));
    EXPECT_TRUE(list->HandleKeyDownFirst(kDown, 0, 0));
    EXPECT_FALSE(list->HandleKeyDownFirst(kHome, 0, 0));
    EXPECT_EQ(list->GetVPosition(), 0);
    EXPECT_TRUE(list->HandleKeyDownFirst(30, 0, 0));
    EXPECT_EQ(list->selections.size(), 5u);

    RecordingList* empty = MakeList(0);
    EXPECT_TRUE(empty->HandleKeyDownFirst(kDown, 0, 0));
    EXPECT_TRUE(empty->HandleKeyDownFirst(kHome, 0, 0));
    EXPECT_TRUE(empty->HandleKeyDownFirst(kEnd, 0, 0));
}

TEST_F(ListTest, EnsureVisibleLeavesPartlyVisibleItems) {
    RecordingList* list = MakeList(30);
    GListBase::EnsureVisible(Nth(list, 19), list);  // rows 190..199: partly in a 198 view
    EXPECT_EQ(list->GetVPosition(), 0);
    GListBase::EnsureVisible(Nth(list, 25), list);
    EXPECT_EQ(list->GetVPosition(), 260 - 198);
    GListBase::EnsureVisible(Nth(list, 2), list);  // wholly above: shown at the top
    EXPECT_EQ(list->GetVPosition(), 20);
    GListBase::EnsureVisible(Nth(list, 1), list);  // rows 10..19, view starts at 20
    EXPECT_EQ(list->GetVPosition(), 10);
}

TEST_F(ListTest, InsertAndRemoveKeepTheChain) {
    RecordingList* list = MakeList(0);
    GItem* a = Append(list, "a");
    GItem* c = Append(list, "ccccccccc");
    GItem* b = GListBox::CreateItem(COLOR_DEFAULT, -1, list, "bb");
    GListBase::InsertItem(a, list, b);
    GItem* first = GListBox::CreateItem(0xFF0000, -1, list, nullptr);
    GListBase::InsertItem(nullptr, list, first);
    EXPECT_EQ(first->GetWidth(), 3 + 2);  // an item without text is 3 wide
    EXPECT_EQ(first->GetColor(), 0xFF0000);
    EXPECT_EQ(list->GetFirstItem(), first);
    ExpectChainConsistent(list);
    EXPECT_EQ(list->GetWidestWidth(), c->GetWidth());

    list->SetSelection(c);
    GListBase::RemoveItem(list, c);  // the last: the selection goes to the previous item
    EXPECT_EQ(list->GetSelection(), b);
    ASSERT_EQ(list->selections.size(), 1u);
    EXPECT_EQ(list->selections[0], b);
    EXPECT_EQ(list->GetWidestWidth(), b->GetWidth());
    ExpectChainConsistent(list);

    GListBase::RemoveItem(list, first);  // not selected: the selection stays
    EXPECT_EQ(list->GetFirstItem(), a);
    EXPECT_EQ(list->GetSelection(), b);
    list->SetSelection(a);
    GListBase::RemoveItem(list, a);  // the next item takes the selection
    EXPECT_EQ(list->GetSelection(), b);
    ExpectChainConsistent(list);
    GListBase::RemoveItem(list, b);
    EXPECT_EQ(list->GetSelection(), nullptr);
    EXPECT_EQ(list->selections.back(), nullptr);
    ExpectChainConsistent(list);
    delete a;
    delete b;
    delete c;
    delete first;
}

// About 200 pixels in the block font: wider than any of the lists here.
constexpr const char* kWideText = "A text far wider than the list it is shown in, by far";

TEST_F(ListTest, AnItemKeepsAValueBesideItsImageIndex) {
    RecordingList* list = MakeList(1);
    auto* item = static_cast<GItemText*>(list->GetFirstItem());
    EXPECT_EQ(item->GetValue(), 0);
    item->SetValue(-7);
    item->SetImageIndex(3);
    EXPECT_EQ(item->GetValue(), -7);
    EXPECT_EQ(item->GetImageIndex(), 3);
}

TEST_F(ListTest, DeleteAllItemsStartsTheListAfresh) {
    RecordingList* list = MakeList(30);
    Append(list, kWideText);
    list->MarkDirty();
    Paint();
    ASSERT_TRUE(list->HasHBar() && list->HasVBar());
    list->SetHPosition(20);
    list->SetVPosition(50);
    list->SetSelection(Nth(list, 7));
    list->SetDirtyFlag(false);
    GListBase* base = list;
    base->DeleteAllItems();
    EXPECT_EQ(list->GetFirstItem(), nullptr);
    EXPECT_EQ(list->GetLastItem(), nullptr);
    EXPECT_EQ(list->GetSelection(), nullptr);
    EXPECT_EQ(list->GetHPosition(), 0);
    EXPECT_EQ(list->GetVPosition(), 0);
    EXPECT_TRUE(list->IsDirty());
    ExpectChainConsistent(list);
    Append(list, "again");
    Paint();
    EXPECT_FALSE(list->HasHBar());
    EXPECT_FALSE(list->HasVBar());
    EXPECT_EQ(list->GetFirstVisibleItem(), list->GetFirstItem());
}

// The widest width is looked for again only when asked for, after a run of removals; the
// answer is the one a scan after every removal would give.
TEST_F(ListTest, RemovingTheWidestItemsNarrowsTheContent) {
    RecordingList* list = MakeList(3);
    GItem* wide = Append(list, kWideText);
    GItem* twin = Append(list, kWideText);
    list->MarkDirty();
    Paint();
    ASSERT_TRUE(list->HasHBar());
    GListBase::RemoveItem(list, wide);
    GItem* middle = Append(list, "Item 1234567");  // inserted while the widest is unknown
    GListBase::RemoveItem(list, twin);
    EXPECT_EQ(list->GetWidestWidth(), middle->GetWidth());
    ExpectChainConsistent(list);
    GListBase::RemoveItem(list, middle);
    EXPECT_EQ(list->GetWidestWidth(), Nth(list, 0)->GetWidth());
    Paint();
    EXPECT_FALSE(list->HasHBar());
    delete wide;
    delete twin;
    delete middle;
}

TEST_F(ListTest, DisabledItemsAreNotHitAndDrawnGrey) {
    RecordingList* list = MakeList(3);
    Nth(list, 1)->SetEnabled(false);
    EXPECT_FALSE(Nth(list, 1)->IsEnabled());
    driver_->Click(101 + 20, 101 + 15);
    EXPECT_EQ(list->GetSelection(), nullptr);
    Paint();
    EXPECT_EQ(FindColour(0x838383, 101, 111, 231, 121).left, 101 + 2);
}

TEST_F(ListTest, LongChainsAreDeletedWithoutRecursion) {
    auto* list = new GListBox;
    ASSERT_TRUE(list->Create(nullptr, STYLE_VISIBLE, 0, 0, 100, 100, 1, nullptr));
    for (int i = 0; i < 200000; ++i) Append(list, "x");
    delete list;

    GListBox other;
    ASSERT_TRUE(other.Create(nullptr, STYLE_VISIBLE, 0, 0, 100, 100, 1, nullptr));
    for (int i = 0; i < 200000; ++i) Append(&other, "x");
    // Deleting the first item deletes the whole chain; the list is left empty.
    delete other.GetFirstItem();
    EXPECT_EQ(other.GetFirstItem(), nullptr);
    EXPECT_EQ(other.GetLastItem(), nullptr);
    EXPECT_EQ(other.GetTotalHeight(), 0);
}

// A scroller with a fixed content size and no painter (18-pixel bars).
class Area : public GScroller {
public:
    Area(int w, int h) : w_(w), h_(h) {}
    void GetContentSize(int& w, int& h) override {
        w = w_;
        h = h_;
    }
    int w_;
    int h_;
};

TEST_F(ListTest, ScrollerLayout) {
    struct Case {
        const char* name;
        int view_w, view_h, content_w, content_h;
        bool h_bar, v_bar;
    };
    const Case cases[] = {
        {"fits", 200, 100, 200, 100, false, false},
        {"10 wider", 200, 100, 210, 80, true, false},
        {"10 wider, then too tall for what remains", 200, 100, 210, 95, true, true},
        {"taller, then too wide for what remains", 200, 100, 190, 150, true, true},
        {"too short for arrows and thumb", 200, 30, 100, 300, false, false},
        {"track as long as the thumb", 200, 46, 100, 1000, false, false},
        {"track one longer than the thumb", 200, 47, 100, 1000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Area area(c.content_w, c.content_h);
        ASSERT_TRUE(area.Create(nullptr, STYLE_VISIBLE, 0, 0, c.view_w, c.view_h, 1));
        area.SetLayoutNeeded();
        area.UpdateLayout();
        EXPECT_EQ(area.HasHBar(), c.h_bar);
        EXPECT_EQ(area.HasVBar(), c.v_bar);
        area.SetVPosition(5);
        if (!c.v_bar) {
            EXPECT_EQ(area.GetVPosition(), 0);
            EXPECT_EQ(area.GetVMaximum(), 0);
            EXPECT_FALSE(area.HandleWheelFirst(-120));  // taken, nothing moves
            EXPECT_EQ(area.GetVPosition(), 0);
        }
    }
}

TEST_F(ListTest, AShrunkContentKeepsThePositionInRange) {
    Area area(100, 1000);
    ASSERT_TRUE(area.Create(nullptr, STYLE_VISIBLE, 0, 0, 200, 100, 1));
    area.UpdateLayout();
    area.SetVPosition(900);
    EXPECT_EQ(area.GetVPosition(), 900);
    area.h_ = 500;
    area.UpdateLayout();
    EXPECT_EQ(area.GetVPosition(), 400);
    area.h_ = 50;
    area.UpdateLayout();
    EXPECT_EQ(area.GetVPosition(), 0);
}

}  // namespace
}  // namespace kl::test
