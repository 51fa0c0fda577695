/*
 * Opens a combo box's list with the mouse, closes it in various ways and checks the choice, the
 * caption, the notices and who holds the focus. The open list is a modal child of the box and
 * works on the box's own items, so closing it has to hand back the items and the modal state, and
 * usually the focus. ReportingCombo records the notices, while MakeCombo and ClickDropButton
 * prepare and open a box. The drawing, the list and the edit field are tested only as far as the
 * box depends on them.
 */
#include <gtest/gtest.h>

#include "engine/gui/combo_box.h"
#include "tests/engine/gui/tree_menu_edit_fixture.h"

namespace kl::test {
namespace {

// Stores the index as GetCurSel answers it during the notice, so the new selection must be in
// place before OnSelectionChanged is called.
class ReportingCombo : public GComboBox {
public:
    void OnSelectionChanged() override { changes.push_back(GetCurSel()); }
    void OnTextChanged() override { ++text_changes; }
    std::vector<int> changes;
    int text_changes = 0;
};

// A bordered 120 x 21 combo box; its drop button is the square at the right end of the client
// area (x 200 to 219 for a box at x 100). Items of the block font are 10 high in the list.
class ComboBoxTest : public TreeMenuEditFixture {
protected:
    ReportingCombo* MakeCombo(int items, int y = 100, uint32_t style = STYLE_VISIBLE | STYLE_BORDER,
                              GComponent* parent = nullptr) {
        auto* combo = new ReportingCombo;
        EXPECT_TRUE(combo->Create(parent ? parent : scene_, style, 100, y, 120, 21, 4, nullptr));
        static const char* const kTexts[] = {"One", "Two", "Three", "Four", "Five"};
        // The five texts repeat when more items are wanted, and -1 adds each item at the end, so
        // item 2 is "Three".
        for (int i = 0; i < items; ++i) GComboBox::AddString(kTexts[i % 5], combo, -1);
        combo->MarkDirty();
        Paint();
        return combo;
    }
    void ClickDropButton(GComboBox* combo) {
        int x = 0;
        int y = 0;
        // The screen position is asked for because the box may sit in a dialog. For a box at x 100
        // the click lands at 100 + 120 - 8 = 212, inside the drop button.
        combo->GetScreenPosition(x, y);
        driver_->Click(x + combo->GetWidth() - 8, y + 10);
    }
};

TEST_F(ComboBoxTest, WithoutItemsNothingOpens) {
    ReportingCombo* combo = MakeCombo(0);
    ClickDropButton(combo);
    EXPECT_EQ(combo->GetDropList(), nullptr);
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_EQ(game_->GetFocus(), combo);
}

TEST_F(ComboBoxTest, TheListOpensBelowTheBoxAtMost100High) {
    struct Case {
        const char* name;
        int items;
        int y;
        int list_height;
        bool above;
    };
    // Five items need 5 * 10 + 2 = 52 pixels with the border, and twenty are cut to 100. At y 700
    // the list would end at 700 + 21 + 52 = 773, below the 768 of the screen, so it opens above.
    // At 695 it ends exactly at 768 and still fits below.
    const Case cases[] = {
        {"five items", 5, 100, 5 * 10 + 2, false},
        {"twenty items", 20, 100, 100, false},
        {"near the bottom", 5, 700, 5 * 10 + 2, true},
        {"exactly fitting", 5, 768 - 21 - 52, 52, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportingCombo* combo = MakeCombo(c.items, c.y);
        ClickDropButton(combo);
        GListBoxForComboBox* list = combo->GetDropList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetParent(), combo);
        EXPECT_EQ(game_->GetTopModal(), list);
        EXPECT_EQ(game_->GetFocus(), list);
        EXPECT_FALSE(combo->IsCaretShown());
        const G_RECT r = ScreenRect(list);
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.right, 220);
        EXPECT_EQ(r.bottom - r.top, c.list_height);
        if (c.above) {
            EXPECT_EQ(r.bottom, c.y);
        } else {
            EXPECT_EQ(r.top, c.y + 21);
        }
        // Nine items take 92 pixels and fit into 100; ten would take 102 and need the scroll bar.
        EXPECT_EQ(list->HasVBar(), c.items > 9);
        Paint();
        // The open list has the state border (focused) and shows its first item.
        EXPECT_EQ(At(r.left, r.top), Q(0xFF9933));
        driver_->Key(kEscape);
        EXPECT_EQ(combo->GetDropList(), nullptr);
        delete combo;
        Paint();
    }
}

TEST_F(ComboBoxTest, ClickingAnItemChoosesIt) {
    ReportingCombo* combo = MakeCombo(5);
    ClickDropButton(combo);
    GListBoxForComboBox* list = combo->GetDropList();
    ASSERT_NE(list, nullptr);
    GItem* three = list->GetFirstItem()->GetNext()->GetNext();
    MoveToItem(list, three, 10, 3);
    EXPECT_EQ(list->GetSelection(), three);  // the pointer moves the selection
    ClickItem(list, three, 10, 3);
    EXPECT_EQ(combo->GetDropList(), nullptr);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_STREQ(combo->GetCaption().c_str(), "Three");
    EXPECT_EQ(combo->changes, (std::vector<int>{2}));
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_EQ(game_->GetFocus(), combo);
    EXPECT_EQ(combo->GetItemCount(), 5);
    // While the list is open its items belong to it; after closing, the owner must be null again.
    EXPECT_EQ(combo->GetItem(2)->GetOwner(), nullptr);  // the items are the box's again
    Paint();

    // Choosing the chosen item again selects none, empties the field and reports the change.
    ClickDropButton(combo);
    list = combo->GetDropList();
    ASSERT_NE(list, nullptr);
    // The reopened list starts on the chosen item, so Enter alone chooses it a second time, which
    // clears the choice.
    EXPECT_EQ(list->GetSelection(), list->GetFirstItem()->GetNext()->GetNext());
    driver_->Key(kEnter);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_STREQ(combo->GetCaption().c_str(), "");
    EXPECT_EQ(combo->changes, (std::vector<int>{2, -1}));

    // Keys move the selection of the open list (from none: the first item, then the next).
    ClickDropButton(combo);
    driver_->Key(kDown);
    driver_->Key(kDown);
    driver_->Key(kEnter);
    EXPECT_EQ(combo->GetCurSel(), 1);
    ClickDropButton(combo);
    driver_->Key(kHome);
    driver_->Key(kEnter);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_STREQ(combo->GetCaption().c_str(), "One");
}

TEST_F(ComboBoxTest, EscapeRightClickAndLossOfFocusKeepTheChoice) {
    struct Case {
        const char* name;
        void (*close)(GUiDriver&, GComponent*);
    };
    // The list lies below the box from y 121, so 150,125 hits it and 600,600 misses both. None of
    // these ways may choose an item, not even the clicks that land on one. The last case ends
    // every modal component from outside, without going through the list.
    const Case cases[] = {
        {"Escape", [](GUiDriver& d, GComponent*) { d.Key(kEscape); }},
        {"right click on the list", [](GUiDriver& d, GComponent*) { d.Click(150, 125, GUiDriver::kRight); }},
        {"right click far away", [](GUiDriver& d, GComponent*) { d.Click(600, 600, GUiDriver::kRight); }},
        {"middle click", [](GUiDriver& d, GComponent*) { d.Click(150, 125, GUiDriver::kMiddle); }},
        {"left click outside", [](GUiDriver& d, GComponent*) { d.Click(600, 600); }},
        {"loss of focus", [](GUiDriver&, GComponent* other) { other->DoModal(); }},
        {"end of every modal component", [](GUiDriver& d, GComponent*) {
             while (GComponent* modal = d.Game().GetTopModal()) modal->EndModal();
         }},
    };
    auto* other = new GComponent;
    other->Create(scene_, 0, 500, 500, 10, 10, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportingCombo* combo = MakeCombo(5);
        GComboBox::SetCurSel(1, combo);
        ClickDropButton(combo);
        ASSERT_NE(combo->GetDropList(), nullptr);
        c.close(*driver_, other);
        EXPECT_EQ(combo->GetDropList(), nullptr);
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_STREQ(combo->GetCaption().c_str(), "Two");
        EXPECT_TRUE(combo->changes.empty());
        // Only the case with the loss of focus leaves this component modal; it must end before the
        // next click can reach the box.
        if (other->IsModal()) other->EndModal();
        EXPECT_EQ(game_->GetTopModal(), nullptr);
        ClickDropButton(combo);  // it opens again
        EXPECT_NE(combo->GetDropList(), nullptr);
        delete combo;
    }
}

TEST_F(ComboBoxTest, FocusTakenByAnotherComponentLeavesTheBoxUnfocused) {
    ReportingCombo* combo = MakeCombo(5);
    GComboBox::SetCurSel(1, combo);
    ClickDropButton(combo);
    ASSERT_NE(combo->GetDropList(), nullptr);
    auto* other = new GComponent;
    other->Create(scene_, 0, 500, 500, 10, 10, 9);
    other->DoModal();  // the open list loses the focus to it
    EXPECT_EQ(combo->GetDropList(), nullptr);
    // The closing list must not pull the focus back to its box when another component has just
    // taken it.
    EXPECT_EQ(game_->GetFocus(), other);
    // A box without the focus shows neither a caret nor the whole-text selection.
    EXPECT_FALSE(combo->IsCaretShown());
    int first = 0;
    int last = 0;
    EXPECT_FALSE(combo->GetSelection(first, last));
    other->EndModal();
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    ClickDropButton(combo);  // it opens again
    EXPECT_NE(combo->GetDropList(), nullptr);
    driver_->Key(kEscape);
    EXPECT_EQ(game_->GetFocus(), combo);  // closed by a key, the box has the focus again
    EXPECT_TRUE(combo->IsCaretShown());
    delete combo;
}

TEST_F(ComboBoxTest, SetCurSel) {
    ReportingCombo* combo = MakeCombo(3);
    struct Case {
        int index;
        int selected;
        const char* text;
    };
    // The rows build on each other: choosing 1 again clears the selection, and an index out of
    // range or -1 leaves none. Only a row that ends with a text counts as a text change; emptying
    // the field is not reported.
    const Case cases[] = {{1, 1, "Two"}, {1, -1, ""}, {5, -1, ""}, {-1, -1, ""}, {0, 0, "One"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const int notices = combo->text_changes;
        GComboBox::SetCurSel(c.index, combo);
        EXPECT_EQ(combo->GetCurSel(), c.selected);
        EXPECT_STREQ(combo->GetCaption().c_str(), c.text);
        EXPECT_EQ(combo->text_changes - notices, *c.text ? 1 : 0);
    }
    EXPECT_TRUE(combo->changes.empty());  // only a choice through the list is reported
}

TEST_F(ComboBoxTest, TheDropListStyleHasNoEditField) {
    ReportingCombo* combo = MakeCombo(3, 100, STYLE_VISIBLE | STYLE_BORDER | STYLE_DROPLIST);
    G_RECT content;
    combo->GetContentRect(content);
    EXPECT_EQ(content.right - content.left, 0);
    // This point is left of the drop button, whose area starts at x 200, and still opens the list
    // in this style.
    driver_->Click(120, 110);  // anywhere on the box opens the list
    ASSERT_NE(combo->GetDropList(), nullptr);
    driver_->Key(kEnter);  // no selection: nothing chosen
    EXPECT_EQ(combo->GetCurSel(), -1);
    driver_->Type("abc");
    driver_->Key(kBackspace);
    // Neither the typed letters nor the backspace changes the caption, since there is no field to
    // edit.
    EXPECT_STREQ(combo->GetCaption().c_str(), "");
}

TEST_F(ComboBoxTest, TheEditFieldStopsBeforeTheDropButton) {
    ReportingCombo* combo = MakeCombo(3);
    G_RECT content;
    combo->GetContentRect(content);
    // Client 118 x 19, padding 2 on every side, the 19-pixel drop button.
    EXPECT_EQ(content.right - content.left, 118 - 4 - 19);
    driver_->Click(110, 110);  // in the field: focus and the whole text
    EXPECT_EQ(combo->GetDropList(), nullptr);
    driver_->Type("Zw");
    EXPECT_STREQ(combo->GetCaption().c_str(), "Zw");
    // Typed text is not matched against the items, so no item becomes selected.
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST_F(ComboBoxTest, AnOpenListClosesOverTheModalComponentBelow) {
    auto* dialog = new GComponent;
    dialog->Create(nullptr, STYLE_VISIBLE, 50, 50, 400, 300, 5);
    dialog->DoModal();
    ASSERT_EQ(game_->GetTopModal(), dialog);
    // The box has to be a child of the dialog, because clicks outside a modal component do not
    // reach other components.
    ReportingCombo* combo = MakeCombo(4, 60, STYLE_VISIBLE | STYLE_BORDER, dialog);
    ClickDropButton(combo);
    ASSERT_EQ(game_->GetTopModal(), combo->GetDropList());
    driver_->Key(kEscape);
    // Escape ends only the list, the top of the modal stack; the dialog below becomes the top one
    // again.
    EXPECT_EQ(game_->GetTopModal(), dialog);
    EXPECT_EQ(game_->GetFocus(), combo);
    dialog->EndModal();
    delete dialog;
}

TEST_F(ComboBoxTest, ABoxDestroyedWithItsListOpenFreesEverythingOnce) {
    ReportingCombo* combo = MakeCombo(5);
    ClickDropButton(combo);
    ASSERT_NE(combo->GetDropList(), nullptr);
    Paint();
    // The list is a child of the box and holds its items at this moment, so each object must be
    // freed by just one of them. The key and the click where the list stood then show that the
    // game no longer refers to either.
    delete combo;
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_EQ(game_->GetFocus(), nullptr);
    driver_->Key(kEscape);
    driver_->Click(150, 130);
    Paint();
}

}  // namespace
}  // namespace kl::test
