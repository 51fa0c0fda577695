/*
 * Checks the pop-up of command buttons that opens over a picked target, and the tooltips that name
 * its buttons. A test fills type tables and player 0's selection, stores a target in the global
 * CommandPopup, then builds or draws the pop-up and reads the buttons back from its panel window.
 * Button ids carry the meaning between the two halves: 300 and up are the target's own entries,
 * 350 and up those of the rest of the selection, and BuildTooltip turns such an id back into a
 * text. Nearly all of this state is global, so the fixture sets it up before each test and puts it
 * back afterwards.
 */
#include "view/command_popup.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "data/game_tables.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"
#include "sim/selection.h"
#include "tests/engine/surface/font_fixture.h"
#include "tests/view/draw_list_fixture.h"
#include "view/panel_layout.h"

namespace {

using kl::test::DrawListTest;
using kl::test::kBuilding;
using kl::test::kGreen;
using kl::test::kRed;
using kl::test::kTree;
using kl::test::kUnit;
using kl::test::kWhite;
using kl::test::kScreenWidth;

// Command codes the tests give their own target masks and labels (none that asks more of an
// object to apply).
constexpr int kFirstTestCode = 14;
// Codes 14 to 23. It sizes the label table and both save arrays, so a change here needs as many
// entries in kLabels.
constexpr int kTestCodes = 10;

// The fixture's scene with panel windows, a local player 0 allied to 1 and not to 2, no spells,
// and test commands 14-23 that accept any target; all put back afterwards.
class CommandPopupTest : public DrawListTest {
protected:
    // The panel windows and a freshly reset frame come first, because the later lines write into
    // that frame and the tests read buttons out of those windows.
    CommandPopupTest() {
        CreatePanelWindows();
        ResetPopupFrame();
        POPUP_FRAME& frame = GetPopupFrame();
        // The view's right edge and the panel's top are the two limits that make the pop-up turn
        // left or up. The grid test's edge coordinates are worked out from these values, 320 and
        // 200.
        frame.viewRight = kScreenWidth;
        frame.panelTop = 200;
        frame.screenWidth = kScreenWidth;
        // Only the kind of each marked target is recorded, which is enough to see that the
        // callback was reached. The lambda holds this fixture's address, so it must not be called
        // after the fixture is gone.
        frame.markTarget = [this](const PICK_TARGET& t) { marked_.push_back(t.kind); };
        for (int i = 0; i < kSpellCount; ++i) {
            saved_magic_[i] = MagicObjects[i];
            // With no spell objects a pop-up holds nothing but the commands and products a test
            // sets up, which lets the tests compare exact button counts.
            MagicObjects[i] = nullptr;
        }
        for (int i = 0; i < kTestCodes; ++i) {
            saved_masks_[i] = CommandInfoTable[kFirstTestCode + i].target_mask;
            saved_labels_[i] = CommandInfoTable[kFirstTestCode + i].label;
            // Accepting any target keeps the mask from filtering entries out, so the number of
            // buttons depends on the types and the selection alone.
            CommandInfoTable[kFirstTestCode + i].target_mask = kAnyTarget;
            CommandInfoTable[kFirstTestCode + i].label = kLabels[i];
        }
        saved_sprites_ = InterfaceSprites;
        // Cost icons in the tooltips take their pictures from here.
        for (int k = 0; k < 7; ++k) InterfaceSprites.resources[k] = kRed;
        PLAYERS[0].allied[1] = 1;
        PLAYERS[1].allied[0] = 1;
        // The pop-up is a global, so a target or size left by an earlier test would otherwise
        // carry over.
        CommandPopup = COMMAND_POPUP{};
        LAST_TOOLTIP = 0;
        // Every byte one column wide.
        saved_fonts_ = CurrentFontList;
        CurrentFontList = &fonts_;
        std::map<int, kl::test::TinyGlyph> rows;
        for (int code = 32; code < 256; ++code) rows[code] = {15, 0, 1};
        // One column per character makes text widths easy to predict: "100" is 3 pixels wide,
        // which the cost tooltip test uses to place the second icon.
        font_ = fonts_.RegisterFont(kl::test::TinyPicture(), kl::test::TinyDescription("i", 2, "0", rows));
        frame.textFont = font_;
    }
    // The body runs before the members are destroyed, so CurrentFontList is turned away from
    // fonts_ while that list still exists. The alliance flags are set to 0 rather than restored
    // from a saved value.
    ~CommandPopupTest() override {
        for (int i = 0; i < kSpellCount; ++i) MagicObjects[i] = saved_magic_[i];
        for (int i = 0; i < kTestCodes; ++i) {
            CommandInfoTable[kFirstTestCode + i].target_mask = saved_masks_[i];
            CommandInfoTable[kFirstTestCode + i].label = saved_labels_[i];
        }
        InterfaceSprites = saved_sprites_;
        PLAYERS[0].allied[1] = PLAYERS[1].allied[0] = 0;
        CurrentFontList = saved_fonts_;
        CommandPopup = COMMAND_POPUP{};
        ResetPopupFrame();
        FreePanelWindows();
        // The mouse position is global too; the release test leaves it over a button.
        PanelMouseX = PanelMouseY = 0;
    }

    // The unit type offers `count` test commands (sprite kGreen, then kRed for the rest).
    void GiveCommands(uint16_t type, int count, int first = kFirstTestCode) {
        // The old list is replaced, not extended, so a count of 0 takes all commands from the
        // type. The list belongs to the type: objects of that type already on the map are affected
        // as well.
        auto& commands = types_.types[type].commands;
        commands.clear();
        for (int i = 0; i < count; ++i) {
            TYPE_COMMAND item;
            // Codes run on from `first`. Only codes 14 to 23 have the open mask and a test label,
            // so first + count should not go beyond 24.
            item.commandCode = static_cast<uint8_t>(first + i);
            item.picture = static_cast<int16_t>(i == 0 ? kGreen : kRed);
            commands.push_back(item);
        }
    }
    // Adds an object and puts it into player 0's selection, whoever owns it. Calls add up: a test
    // that needs a fresh selection clears it first.
    GAME_OBJECT& Selected(uint16_t type, int x, int y, uint8_t owner = 0) {
        GAME_OBJECT& o = Add(type, x, y, kRed, owner);
        AddToSelection(PlayerSelection(0), o);
        return o;
    }
    PANEL_WINDOW& Popup() { return PanelWindows[kCommandPopupWindow]; }
    // Wraps the sections in the smallest language file the tests need and loads it from memory.
    // The label "ru" in the header has to match the "ru:" prefix that Section writes. The bytes
    // live in a local string, so the loading is finished before this returns.
    static LANGUAGE_TEXTS& Load(LANGUAGE_TEXTS& texts, const std::string& sections) {
        const std::string lng = "LANG_DEFAULT=RUSSIAN\r\n[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\n" + sections;
        LNG_FILES files;
        files.AddFile({reinterpret_cast<const uint8_t*>(lng.data()), lng.size()});
        texts.Load(files, String("RUSSIAN"));
        return texts;
    }
    // The label is the key the tooltip code looks up, such as a command's label or a type's name;
    // the text is what the tooltip should show.
    static std::string Section(const char* label, const char* text) {
        return std::string("[") + label + "]\r\nru: " + text + "\r\n";
    }

    // Entry i belongs to code 14 + i, so "cmd17" is code 17. The command table keeps these
    // pointers during a test, which is fine for static strings.
    static constexpr const char* kLabels[kTestCodes] = {"cmd14", "cmd15", "cmd16", "cmd17", "cmd18",
                                                        "cmd19", "cmd20", "cmd21", "cmd22", "cmd23"};
    // Kinds of the targets passed to the frame's markTarget, in call order.
    std::vector<int32_t> marked_;
    // CurrentFontList points at this member during the test.
    GFontList fonts_;
    int font_ = -1;

private:
    Magic* saved_magic_[kSpellCount] = {};
    uint32_t saved_masks_[kTestCodes] = {};
    const char* saved_labels_[kTestCodes] = {};
    INTERFACE_SPRITES saved_sprites_;
    GFontList* saved_fonts_ = nullptr;
};

// Each row gives a target and the exact bits expected, so an extra bit fails as well. Ally
// building 0x40 plus damage 0x200 makes 0x240, while the damaged enemy building gives just 0x100:
// damage is not reported for enemies.
TEST_F(CommandPopupTest, TargetFlagsClassifyTheTarget) {
    map_->Cell(3, 4).object_sprite = kTree;  // landscape kind 0x10: a tree
    // A landscape pick whose object has vanished from the cell counts as plain ground, 0x1.
    map_->Cell(5, 6).object_sprite = kNoSprite;
    // The maximum is 10, so `own` with 10 is full and gets no magic bit, while `hurt` with 3 is
    // below it.
    types_.types[kUnit].maxMagic.Fill(10);
    GAME_OBJECT& own = Add(kUnit, 1, 1, kRed, 0);
    GAME_OBJECT& allyBuilding = Add(kBuilding, 2, 2, kRed, 1);
    allyBuilding.hitPoints = 50;
    GAME_OBJECT& hurt = Add(kUnit, 3, 3, kRed, 0);
    hurt.hitPoints = 10;
    own.magic = 10;
    hurt.magic = 3;
    GAME_OBJECT& enemy = Add(kUnit, 4, 4, kRed, 2);
    GAME_OBJECT& enemyBuilding = Add(kBuilding, 6, 6, kRed, 2);
    enemyBuilding.hitPoints = 1;
    struct CASE {
        const char* what;
        PICK_TARGET target;
        uint32_t flags;
    } cases[] = {
        {"ground cell", {nullptr, 1, 1, kPickCell}, 0x1},
        {"tree", {nullptr, 3, 4, kPickLandscape}, 0x2},
        {"landscape object gone", {nullptr, 5, 6, kPickLandscape}, 0x1},
        {"own unit, whole", {&own, 0, 0, kPickObject}, 0x20},
        {"ally building, damaged", {&allyBuilding, 0, 0, kPickObject}, 0x240},
        {"own unit, damaged and low on magic", {&hurt, 0, 0, kPickObject}, 0x20 | 0x400 | 0x800},
        {"enemy unit", {&enemy, 0, 0, kPickObject}, 0x80},
        {"enemy building, damaged", {&enemyBuilding, 0, 0, kPickObject}, 0x100},
        {"object kind without object", {nullptr, 0, 0, kPickObject}, 0},
        {"interface kind", {nullptr, 0, 0, 4}, 0},
    };
    for (const CASE& c : cases) EXPECT_EQ(GetTargetFlags(c.target), c.flags) << c.what;
}

// Rows grow before columns: 2 entries stand in 1 x 2, 5 in 2 x 3, 7 in 3 x 3. The last four cases
// sit one pixel either side of each limit: 227 + 92 = 319 still opens to the right, 228 + 92 = 320
// turns left.
TEST_F(CommandPopupTest, GridSizeAndDirectionFollowTheCountAndTheEdges) {
    struct CASE {
        int entries;
        int x, y;
        int columns, rows;
        bool left, up;
    } cases[] = {
        {1, 10, 10, 1, 1, false, false}, {2, 10, 10, 1, 2, false, false}, {3, 10, 10, 2, 2, false, false},
        {5, 10, 10, 2, 3, false, false}, {7, 10, 10, 3, 3, false, false},
        // 2 x 44 + 4 reaches the view's right edge (320) from x 228 on.
        {4, 227, 10, 2, 2, false, false}, {4, 228, 10, 2, 2, true, false},
        // and the panel top (200) from y 108 on.
        {4, 10, 107, 2, 2, false, false}, {4, 10, 108, 2, 2, false, true},
    };
    for (const CASE& c : cases) {
        // Units from earlier cases stay on the map but leave the selection, so each case has a
        // single selected unit with the current number of commands.
        ClearSelection(PlayerSelection(0));
        GiveCommands(kUnit, c.entries);
        Selected(kUnit, 2, 2);
        GAME_OBJECT& enemy = Add(kUnit, 8, 8, kRed, 2);
        CommandPopup.target = {&enemy, 8, 8, kPickObject};
        ASSERT_TRUE(BuildCommandPopup(PlayerSelection(0), c.x, c.y)) << c.entries;
        const std::string what = std::to_string(c.entries) + " at " + std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(CommandPopup.width, c.columns * 44) << what;
        EXPECT_EQ(CommandPopup.height, c.rows * 44) << what;
        // A turned pop-up ends at the given point instead of starting there: 4 entries at x 228
        // give 228 - 88 = 140.
        EXPECT_EQ(CommandPopup.x, c.left ? c.x - c.columns * 44 : c.x) << what;
        EXPECT_EQ(CommandPopup.y, c.up ? c.y - c.rows * 44 : c.y) << what;
        ASSERT_EQ(Popup().buttonCount, c.entries) << what;
        // The first entry stands in the rightmost column (bottom row) when the pop-up turns.
        const PANEL_BUTTON& first = Popup().buttons[0];
        EXPECT_EQ(first.x, c.left ? c.columns * 44 - 45 : 0) << what;
        EXPECT_EQ(first.y, c.up ? c.rows * 44 - 45 : 0) << what;
        EXPECT_EQ(first.sprite, kGreen) << what;
        EXPECT_EQ(first.id, 350) << what;  // an enemy has no entries of its own
        const PANEL_BUTTON& last = Popup().buttons[c.entries - 1];
        // Entries fill row by row. The last of 5 in 2 columns is column 4 % 2 = 0, row 4 / 2 = 2,
        // so it stands at (0, 88).
        const int column = (c.entries - 1) % c.columns, row = (c.entries - 1) / c.columns;
        // Turned left, columns count down from the right: with 2 columns the first is at 88 - 45 =
        // 43 and the second at 43 - 44 = -1.
        EXPECT_EQ(last.x, c.left ? c.columns * 44 - 45 - column * 44 : column * 44) << what;
        EXPECT_EQ(last.y, c.up ? c.rows * 44 - 45 - row * 44 : row * 44) << what;
    }
    // Checked once for all cases together: building for a valid target has to call markTarget.
    EXPECT_FALSE(marked_.empty());
}

// Four targets that give no pop-up although the selection has commands: a hidden object, one
// carried by another, a landscape object no longer there, and a kind that is not on the map.
// Building must fail and leave no buttons, and drawing must answer 0.
TEST_F(CommandPopupTest, NothingToShowLeavesTheWindowEmpty) {
    GiveCommands(kUnit, 3);
    GAME_OBJECT& unit = Selected(kUnit, 2, 2);
    GAME_OBJECT& hidden = Add(kUnit, 5, 5, kRed, 2);
    hidden.hidden = 1;
    GAME_OBJECT& carried = Add(kUnit, 6, 6, kRed, 2);
    carried.parent = &unit;
    map_->Cell(5, 6).object_sprite = kNoSprite;
    const PICK_TARGET targets[] = {
        {&hidden, 5, 5, kPickObject}, {&carried, 6, 6, kPickObject}, {nullptr, 5, 6, kPickLandscape}, {nullptr, 0, 0, 4}};
    for (const PICK_TARGET& t : targets) {
        CommandPopup.target = t;
        EXPECT_FALSE(BuildCommandPopup(PlayerSelection(0), 10, 10)) << t.kind;
        EXPECT_EQ(Popup().buttonCount, 0) << t.kind;
        EXPECT_EQ(DrawCommandPopup(PlayerSelection(0), 10, 10), 0) << t.kind;
    }
    // The object is a valid target again, so the empty result below can come only from the missing
    // commands.
    carried.parent = nullptr;
    // An enemy target for a selection without commands for it.
    GiveCommands(kUnit, 0);
    CommandPopup.target = {&carried, 6, 6, kPickObject};
    EXPECT_EQ(DrawCommandPopup(PlayerSelection(0), 10, 10), 0);
}

// Follows one click from building the buttons to the tooltip of the answered id. The target is
// itself selected, so its commands become own entries and the gatherer's become selection entries.
TEST_F(CommandPopupTest, ReleaseOverASelectionEntryOfAnAlliedTargetAnswersItsIdAndItsTooltipNamesIt) {
    // The target offers two commands of its own (14, 15); the other selected unit adds 16-18.
    GiveCommands(kUnit, 2);
    GiveCommands(kBuilding, 0);
    GAME_OBJECT& target = Selected(kUnit, 2, 2);
    types_.types[kl::test::kGatherer].kind = kObjectUnit;
    auto& other = types_.types[kl::test::kGatherer].commands;
    other.clear();
    for (int code = 16; code <= 18; ++code) {
        TYPE_COMMAND item;
        item.commandCode = static_cast<uint8_t>(code);
        item.picture = kRed;
        other.push_back(item);
    }
    Selected(kl::test::kGatherer, 3, 3);
    target.hitPoints = 20;  // a health tint on the selection's entries
    CommandPopup.target = {&target, 2, 2, kPickObject};
    CommandPopup.lastWidth = -1;

    ASSERT_TRUE(BuildCommandPopup(PlayerSelection(0), 10, 10));
    EXPECT_EQ(CommandPopup.ownCount, 2);
    ASSERT_EQ(Popup().buttonCount, 5);  // 2 columns, 3 rows
    // The numbering restarts at 350 after the ownCount own entries, so button 3 has id 350 + 3 - 2
    // = 351.
    const int32_t expected_ids[] = {300, 301, 350, 351, 352};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Popup().buttons[i].id, expected_ids[i]) << i;
        // Own entries stay untinted. The two tint values are the same red level, 20, in the 15-bit
        // and 16-bit pixel layouts: 0x5000 >> 10 and 0xA000 >> 11.
        EXPECT_EQ(Popup().buttons[i].tint, i < 2 ? 0xFFFF : manager_->depth == 15 ? 0x5000 : 0xA000) << i;
    }

    // Press and release over entry 3 (column 1, row 1): 350 + (3 - 2).
    PanelMouseX = 10 + 2 + 44 + 10;
    // Both coordinates come to 66, which is 56 pixels into a pop-up at 10 and so within the second
    // cell, 44 to 87.
    PanelMouseY = 10 + 44 + 2 + 10;
    GetPopupFrame().anyButtonHeld = true;
    // A click takes two draws. The one with the button held only reports that the mouse is inside;
    // the next, with it released over the entry, answers the id.
    EXPECT_EQ(DrawCommandPopup(PlayerSelection(0), 10, 10), kPanelInside);
    GetPopupFrame().anyButtonHeld = false;
    const int32_t id = DrawCommandPopup(PlayerSelection(0), 10, 10);
    EXPECT_EQ(id, 351);

    LANGUAGE_TEXTS texts;
    // Code 17 is the second of the gatherer's 16 to 18, which is what id 351 stands for. The two
    // leading dots of a text do not appear in the tooltip line.
    Load(texts, Section("cmd17", "..Second of them") + Section("cmd15", "..Own one"));
    PANEL_LAYOUT window;
    BuildTooltip(id, PlayerSelection(0), window, texts);
    ASSERT_GE(window.textLineCount, 1);
    EXPECT_EQ(std::string(window.textLines[0].text.view()), "Second of them");
    // The target's own entry names the target's command.
    BuildTooltip(301, PlayerSelection(0), window, texts);
    EXPECT_EQ(std::string(window.textLines[0].text.view()), "Own one");
}

// A builder alone offers its building, with one cost icon for the wood. Together with a gatherer
// the pop-up holds just the gatherer's two commands: the building is not offered, and a command's
// tooltip has no icon.
TEST_F(CommandPopupTest, BuildersOfferWhatTheyBuildOnAGroundCellAndOnThemselves) {
    // A builder unit raises the building; the gatherer only has commands.
    types_.types[kUnit].producedList = {{kBuilding, 0}};
    types_.types[kBuilding].productionPicture = kGreen;
    types_.types[kBuilding].name = String("hall");
    types_.types[kBuilding].costWood = 30;
    GiveCommands(kl::test::kGatherer, 2);
    LANGUAGE_TEXTS texts;
    Load(texts, Section("hall", "..Hall") + Section("cmd15", "..Walk"));
    struct CASE {
        const char* what;
        std::vector<uint16_t> selected;
        int32_t entries;
        const char* tooltip;  // of entry 1 (or 0 with one entry)
        int32_t icons;
    } cases[] = {
        {"builder", {kUnit}, 1, "Hall", 1},
        {"builder and another", {kUnit, kl::test::kGatherer}, 2, "Walk", 0},
    };
    for (const CASE& c : cases) {
        ClearSelection(PlayerSelection(0));
        for (uint16_t t : c.selected) Selected(t, 2, 2);
        CommandPopup.target = {nullptr, 5, 5, kPickCell};
        ASSERT_TRUE(BuildCommandPopup(PlayerSelection(0), 10, 10)) << c.what;
        // A ground cell has no entries of its own, so the numbering starts at 350 straight away.
        EXPECT_EQ(CommandPopup.ownCount, 0) << c.what;
        ASSERT_EQ(Popup().buttonCount, c.entries) << c.what;
        EXPECT_EQ(Popup().buttons[0].id, 350) << c.what;
        PANEL_LAYOUT window;
        BuildTooltip(350 + c.entries - 1, PlayerSelection(0), window, texts);
        EXPECT_EQ(std::string(window.textLines[0].text.view()), c.tooltip) << c.what;
        EXPECT_EQ(window.pictureCount, c.icons) << c.what;
    }
    // The selected builder itself as the target: its own entries are what it builds.
    ClearSelection(PlayerSelection(0));
    GAME_OBJECT& builder = Selected(kUnit, 2, 2);
    CommandPopup.target = {&builder, 2, 2, kPickObject};
    ASSERT_TRUE(BuildCommandPopup(PlayerSelection(0), 10, 10));
    EXPECT_EQ(CommandPopup.ownCount, 1);
    EXPECT_EQ(Popup().buttons[0].id, 300);
    PANEL_LAYOUT window;
    BuildTooltip(300, PlayerSelection(0), window, texts);
    EXPECT_EQ(std::string(window.textLines[0].text.view()), "Hall");
}

// Covers which costs appear and where. Zero costs leave no gap: with wood 5, stone 0 and minerals
// 7 and 9, the 7 moves up beside the 5 and the 9 starts the second row, 20 pixels lower.
TEST_F(CommandPopupTest, TypeTooltipsShowTheNonZeroCostsTwoToARow) {
    const int icon = kl::test::kSpriteSize;
    struct CASE {
        const char* what;
        uint16_t wood, stone, mineral1, mineral2;
        std::vector<std::array<int, 3>> icons;  // x, y, value
    } cases[] = {
        {"wood and stone", 100, 50, 0, 0, {{0, 20, 100}, {-1, 20, 50}}},
        {"only stone", 0, 50, 0, 0, {{0, 20, 50}}},
        {"three costs", 5, 0, 7, 9, {{0, 20, 5}, {-1, 20, 7}, {0, 40, 9}}},
        {"free", 0, 0, 0, 0, {}},
    };
    COMMAND_BUTTON_LIST production;
    production.count = 1;
    production.buttons[0].value = kBuilding;
    // The frame keeps a pointer to this local list, so the list has to outlive the tooltip calls
    // below. Id 550 names its first entry.
    GetPopupFrame().productionList = &production;
    LANGUAGE_TEXTS texts;
    Load(texts, Section("hall", "Hall"));
    types_.types[kBuilding].name = String("hall");
    for (const CASE& c : cases) {
        OBJECT_TYPE& t = types_.types[kBuilding];
        t.costWood = c.wood;
        t.costStone = c.stone;
        t.costMineral1 = c.mineral1;
        t.costMineral2 = c.mineral2;
        PANEL_LAYOUT window;
        window.font = font_;
        BuildTooltip(550, PlayerSelection(0), window, texts);
        ASSERT_EQ(window.textLineCount, 1 + static_cast<int>(c.icons.size())) << c.what;
        EXPECT_EQ(std::string(window.textLines[0].text.view()), "Hall") << c.what;
        EXPECT_EQ(window.textLines[0].x, 0);
        EXPECT_EQ(window.textLines[0].y, 0);
        ASSERT_EQ(window.pictureCount, static_cast<int>(c.icons.size())) << c.what;
        for (size_t k = 0; k < c.icons.size(); ++k) {
            const PANEL_PICTURE& p = window.pictures[k];
            const PANEL_TEXT_LINE& value = window.textLines[k + 1];
            // -1: where the row's first pair ended (one pixel a digit).
            const int first_digits = static_cast<int>(std::to_string(c.icons[k - (k > 0)][2]).size());
            // The second pair starts after the first icon, a gap of 3, the first value's digits
            // and a gap of 5. After "100" that is icon + 11, after "5" icon + 9.
            const int x = c.icons[k][0] >= 0 ? c.icons[k][0] : icon + 3 + first_digits + 5;
            EXPECT_EQ(p.x, x) << c.what << k;
            EXPECT_EQ(p.y, c.icons[k][1]) << c.what << k;
            EXPECT_EQ(value.x, x + icon + 3) << c.what << k;
            EXPECT_EQ(value.y, c.icons[k][1]) << c.what << k;
            EXPECT_EQ(std::string(value.text.view()), std::to_string(c.icons[k][2])) << c.what << k;
            EXPECT_EQ(value.colour, 0xFFFFFF);
        }
    }
}

// Property ids read the selected unit and its type's values for player 0. Life and magic show
// current and maximum, armour shows the unit's 7 plus the type's 3, and invisibility with a
// maximum of 0 shows the bare value.
TEST_F(CommandPopupTest, PropertyAndButtonTooltipsName) {
    GAME_OBJECT& o = Selected(kUnit, 2, 2);
    o.hitPoints = 40;
    o.maxHitPoints = 120;
    o.defence = 7;
    types_.types[kUnit].protection.player[0] = 3;
    o.magic = 4;
    types_.types[kUnit].maxMagic.player[0] = 9;
    o.invisibility = 6;
    types_.types[kUnit].maxInvisibility.player[0] = 0;
    LANGUAGE_TEXTS texts;
    Load(texts, Section("Свойство жизнь"_cp.text, "Life:") + Section("Свойство защита"_cp.text, "Armour:") +
                    Section("Свойство магия"_cp.text, "Magic:") + Section("Свойство невидимость"_cp.text, "Inv:") +
                    Section("Свойство транспорт"_cp.text, "Transport") + Section("Политика"_cp.text, "Policy") +
                    Section("Радар"_cp.text, "Radar") + Section("scout", "Scout"));
    struct CASE {
        int32_t id;
        const char* title;
    } cases[] = {
        {220, "Life:40/120"}, {221, "Armour:7+3"}, {223, "Magic:4/9"}, {224, "Inv:6"},
        {226, "Transport"},   {213, "Policy"},     {215, "Radar"},
    };
    for (const CASE& c : cases) {
        PANEL_LAYOUT window;
        BuildTooltip(c.id, PlayerSelection(0), window, texts);
        ASSERT_EQ(window.textLineCount, 1) << c.id;
        EXPECT_EQ(std::string(window.textLines[0].text.view()), c.title) << c.id;
        EXPECT_EQ(window.pictureCount, 0) << c.id;
    }
    // The landing stock follows the radar's name.
    PLAYERS[0].landingStock[1] = {kUnit, 3};
    types_.types[kUnit].name = String("scout");
    PANEL_LAYOUT window;
    BuildTooltip(215, PlayerSelection(0), window, texts);
    EXPECT_EQ(std::string(window.textLines[0].text.view()), "Radar   Scout[3]");
    // The fixture does not restore this table, so the slot is emptied here to keep it out of later
    // tests.
    PLAYERS[0].landingStock[1] = {};
}

// The second position, 319, leaves one column of screen, so the window has to move left to 320 -
// width without being narrowed. In both cases its bottom edge stays at the given y, 100.
TEST_F(CommandPopupTest, ATooltipNearTheRightEdgeIsShiftedLeftWholeAndOtherIdsShowNothing) {
    struct CASE {
        int32_t x;
    } cases[] = {{10}, {kScreenWidth - 1}};
    int width = -1;
    for (const CASE& c : cases) {
        DrawButtonTooltip(213, c.x, 100);
        const PANEL_WINDOW& w = PanelWindows[kTooltipWindow];
        EXPECT_EQ(LAST_TOOLTIP, 213);
        ASSERT_GT(w.width, 0);
        // The first case, with room to spare, sets the width that the shifted one must match.
        if (width < 0) width = w.width;
        EXPECT_EQ(w.width, width) << c.x;
        EXPECT_EQ(w.x, std::min(c.x, kScreenWidth - width)) << c.x;
        EXPECT_EQ(w.y + w.height, 100) << c.x;
    }
    for (int32_t id : {0, 75, 200, 241, 400, 450, 600}) {
        // Set to a real id before each call, so the 0 checked afterwards must come from the call
        // itself.
        LAST_TOOLTIP = 213;
        DrawButtonTooltip(id, 10, 100);
        EXPECT_EQ(LAST_TOOLTIP, 0) << id;
    }
}

}  // namespace
