// The draw list: depth rows and passes, what is left out, rebuilding, growth, drawing order,
// the object under the mouse and the selection action, on a 24 x 24 map with solid sprites.
#include "view/draw_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/ellipse_cache.h"
#include "data/game_tables.h"
#include "data/sprite_binding.h"
#include "map/fog.h"
#include "sim/object_create.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/harness/png_writer.h"
#include "tests/view/draw_list_fixture.h"

namespace {

using namespace kl::test;

TEST_F(DrawListTest, DepthRowsCountDiagonalsFromTheViewCornerAndClamp) {
    DRAW_LIST list;
    // A row is the cell's diagonal y - x minus that of the corner. With corner (5, 3) at -2, cell
    // (10, 10) gets 0 + 2 = 2. Cell (6, 3) would get -1 and is held at 0, while (0, 300) would get
    // 302 and is held at 179.
    list.viewLine = map_->rows() + 3 - 5 - 1;  // corner cell (5, 3): diagonal -2
    struct Case {
        int x, y, row;
    } cases[] = {{5, 3, 0}, {5, 4, 1}, {4, 3, 1}, {0, 300, 179}, {23, 0, 0}, {10, 10, 2}, {6, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(DrawList::GetDepthRow(list, c.x, c.y), c.row) << c.x << "," << c.y;
    // A request for 400 rows stops at the fixed limit.
    DrawList::GrowRows(list, 400);
    EXPECT_EQ(list.rowCount, kDrawListRows);
}

// Where each kind of object lands: its row relative to a unit at (10, 10) and its pass.
TEST_F(DrawListTest, ObjectsLandInTheirDepthRowAndPass) {
    struct Case {
        const char* name;
        uint16_t type;
        int x, y;
        int sprite;
        int pool;
        bool tab;
        char pass;
        int rowOffset;
        int16_t code;
        uint8_t mode;
    } cases[] = {
        {"ground unit", kUnit, 10, 10, kRed, kPoolMain, false, 'A', 0, kPickObjectPool, kDrawNormal},
        {"unit nearer the front", kUnit, 10, 12, kRed, kPoolMain, false, 'A', 2, kPickObjectPool, kDrawNormal},
        {"unit farther back", kUnit, 11, 10, kRed, kPoolMain, false, 'A', -1, kPickObjectPool, kDrawNormal},
        {"flyer", kFlyer, 10, 10, kBlue, kPoolMain, false, 'B', 0, kPickObjectPool, kDrawNormal},
        {"projectile one row further", kProjectile, 10, 10, kWhite, kPoolProjectiles, false, 'A', 1, kPickObjectPool,
         kDrawNormal},
        {"ground unit while Tab is held", kUnit, 10, 10, kRed, kPoolMain, true, 'B', 0, kPickObjectPool, kDrawNormal},
        {"fog ghost, dark", kOtherBuilding, 10, 10, kWhite, kPoolGhosts, false, 'A', 0, kPickGhostPool, kDrawDark},
        {"passive object", kUnit, 10, 10, kGreen, kPoolPassive, false, 'A', 0, kPickPassivePool, kDrawNormal},
    };
    // Rows are compared with that of cell (10, 10), so the table stays valid if the view moves.
    // Cell (10, 12) lies two diagonals nearer and gives +2, cell (11, 10) gives -1.
    const int base = DrawList::GetDepthRow(List(), 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFrame();
        tab_ = c.tab;
        GAME_OBJECT& o = Add(c.type, c.x, c.y, c.sprite, 0, c.pool);
        AddAll();
        // The frame holds a single object, so its sprite is enough to find it. The slot could not
        // serve here, because it is stored for the main pool alone.
        const FOUND f = Find(c.sprite);
        ASSERT_NE(f.entry, nullptr);
        EXPECT_EQ(f.pass, c.pass);
        EXPECT_EQ(f.row, base + c.rowOffset);
        EXPECT_EQ(f.entry->x, c.code);
        EXPECT_EQ(f.entry->mode, c.mode);
        EXPECT_EQ(f.entry->y, c.pool == kPoolMain ? SlotOf(o) : -1);
        EXPECT_EQ(EntryCount(), 1);
        // Pools outlive StartFrame; without freeing the slot, the next case would collect this
        // object too and EntryCount would not be 1.
        FreeObjectSlot(o);
    }
}

TEST_F(DrawListTest, AShadowedSpriteGoesToTheAirPassAfterItsShadow) {
    GAME_OBJECT& o = Add(kUnit, 10, 10, kShadowed);
    o.height = 20;
    o.mirrored = 1;
    AddAll();
    const FOUND shadow = Find(kShadowTwin), body = Find(kShadowed);
    ASSERT_NE(shadow.entry, nullptr);
    ASSERT_NE(body.entry, nullptr);
    EXPECT_EQ(shadow.pass, 'B');
    EXPECT_EQ(body.pass, 'B');
    EXPECT_EQ(shadow.row, body.row);
    // Entries of one row are drawn in index order, so the lower index puts the shadow beneath its
    // body.
    EXPECT_LT(shadow.index, body.index);
    EXPECT_EQ(shadow.entry->mode, kDrawShadow | kDrawMirrored);
    // The shadow keeps -1 in both fields, the values a fresh entry starts with, so it names no
    // slot.
    EXPECT_EQ(shadow.entry->x, -1);
    EXPECT_EQ(shadow.entry->y, -1);
    // The body stands 20 px above the shadow's ground point.
    EXPECT_EQ(shadow.entry->placement.y0 - body.entry->placement.y0, 20);
}

// What the list leaves out, and what it draws in their place.
TEST_F(DrawListTest, HiddenFoggedNeverShownAndCarriedObjectsAreLeftOut) {
    GAME_OBJECT& shown = Add(kUnit, 10, 10, kRed);
    GAME_OBJECT& hidden = Add(kUnit, 10, 11, kRed);
    hidden.hidden = 1;
    GAME_OBJECT& fogged = Add(kUnit, 10, 12, kRed);
    fogged_.insert(&fogged);
    GAME_OBJECT& never = Add(kFlyer, 10, 13, kBlue);
    // The service decides by type, so this rule takes out flyers and leaves the walking units to
    // the other rules.
    GetDrawListServices().neverShown = [](const OBJECT_TYPE& t) { return t.moveClass == 8; };
    GAME_OBJECT& dying = Add(kUnit, 11, 11, kRed);
    dying.dyingTicks = 200;
    // Cell (0, 0) lies at map pixel (0, 0), which is 160 px left of the screen, far more than the
    // block's 12 px reach.
    GAME_OBJECT& off_screen = Add(kUnit, 0, 0, kRed);
    GAME_OBJECT& carrier = Add(kUnit, 12, 12, kGreen);
    GAME_OBJECT& passenger = Add(kUnit, 12, 12, kRed);
    passenger.parent = &carrier;
    // A passenger of the current carrier is gathered in CARRIED_OBJECTS instead of getting an
    // entry, so that table is checked below as well.
    CARRIED_OBJECTS.carrier = &carrier;
    AddAll();
    EXPECT_NE(Find(kRed, SlotOf(shown)).entry, nullptr);
    // The red units share one sprite, so each is looked up by its slot. A search by sprite alone
    // would find the one that is shown.
    for (GAME_OBJECT* o : {&hidden, &fogged, &dying, &off_screen, &passenger})
        EXPECT_EQ(Find(kRed, SlotOf(*o)).entry, nullptr) << SlotOf(*o);
    EXPECT_EQ(Find(kBlue, SlotOf(never)).entry, nullptr);
    ASSERT_EQ(CARRIED_OBJECTS.count, 1);
    EXPECT_EQ(CARRIED_OBJECTS.items[0], &passenger);

    // A composite building draws its parts; the parts take the slots its root reserved.
    StartFrame();
    // The parts table is indexed by object type, so it needs room for every type before kBuilding
    // can be given its two links.
    TypeParts().resize(kTypeCount);
    TypeParts()[kBuilding].links.resize(2);
    GAME_OBJECT& root = Add(kBuilding, 14, 14, kWhite);
    GAME_OBJECT& part = Add(kUnit, 14, 14, kRed);
    // The part is tied to its building by both pointers, and its slot number picks the reserved
    // place it fills. It stands on the root's cell, and the check below wants it in the root's
    // row.
    part.parent = part.root = &root;
    part.parentSlotNumber = 1;
    AddAll();
    const FOUND f = Find(kRed, SlotOf(part));
    ASSERT_NE(f.entry, nullptr);
    const FOUND r = Find(kWhite, SlotOf(root));
    ASSERT_NE(r.entry, nullptr);
    EXPECT_EQ(f.row, r.row);
    EXPECT_EQ(f.index - r.index, 2);  // the root's frame at first + 1, part slot 1 at first + 3
}

TEST_F(DrawListTest, LandscapeSpritesFollowTheFogOfTheirCell) {
    map_->Cell(10, 10).seen_sprite = kTree;
    struct Case {
        const char* name;
        uint16_t fog;
        bool added;
        uint8_t mode;
    } cases[] = {{"visible", 2, true, kDrawNormal}, {"explored only", 1, true, kDrawDark}, {"unexplored", 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFog(c.fog);
        // The fog is read when the sprite is added, so each case sets the fog first and then adds
        // the cell to an empty list.
        StartFrame();
        DrawList::AddCellSprite(List(), 10, 10);
        const FOUND f = Find(kTree);
        ASSERT_EQ(f.entry != nullptr, c.added);
        if (!c.added) continue;
        EXPECT_EQ(f.pass, 'A');
        EXPECT_EQ(f.row, DrawList::GetDepthRow(List(), 10, 10));
        // Landscape entries hold their map cell in x and y, where object entries hold a pool code
        // and a slot. The pick test further down reads the cell back from there.
        EXPECT_EQ(f.entry->x, 10);
        EXPECT_EQ(f.entry->y, 10);
        EXPECT_EQ(f.entry->kind, kEntryTexture);
        EXPECT_EQ(f.entry->mode, c.mode);
    }
}

TEST_F(DrawListTest, RebuildingFollowsMovesAndDeaths) {
    GAME_OBJECT& a = Add(kUnit, 10, 10, kRed);
    GAME_OBJECT& b = Add(kUnit, 10, 11, kGreen);
    AddAll();
    EXPECT_EQ(EntryCount(), 2);
    const int before = Find(kRed).row;
    // Just the cell changes here, while pixelX and pixelY keep the values Add gave them. The new
    // row therefore shows that a unit's depth comes from its cell: diagonal 0 becomes 4.
    a.cellY = 14;  // four diagonals nearer
    b.dyingTicks = 200;
    // Both objects are still in the pool, so clearing and collecting again is what drops the dying
    // one and moves the other.
    StartFrame();
    AddAll();
    EXPECT_EQ(EntryCount(), 1);
    EXPECT_EQ(Find(kRed).row, before + 4);
    EXPECT_EQ(Find(kGreen).entry, nullptr);
}

TEST_F(DrawListTest, ArraysGrowByTheirStepsAndKeepTheirMemory) {
    DRAW_LIST_ROW& row = List().passA[0];
    struct Case {
        int kind, initial, step;
        // These point at the capacity fields inside the row, not into the arrays, so they stay
        // valid when an array grows.
        const int32_t* capacity;
    } cases[] = {{kRowSprite, 50, 50, &row.entries.capacity},
                 {kRowBar, 20, 20, &row.bars.capacity},
                 {kRowLabel, 4, 4, &row.labels.capacity}};
    for (const Case& c : cases) {
        // Filling to the initial size must not grow the array; the next item adds one step.
        // Sprites go from 50 to 100, bars from 20 to 40, labels from 4 to 8.
        for (int i = 0; i < c.initial; ++i) ASSERT_NE(row.AddItem(c.kind), nullptr);
        EXPECT_EQ(*c.capacity, c.initial);
        row.AddItem(c.kind);
        EXPECT_EQ(*c.capacity, c.initial + c.step);
    }
    auto* first = static_cast<DRAW_ENTRY*>(row.AddItem(kRowSprite));
    // A new item comes with defaults: no cell or slot, no sprite, and the transparent colour for
    // the team.
    EXPECT_EQ(first->x, -1);
    EXPECT_EQ(first->sprite, nullptr);
    EXPECT_EQ(first->teamColour, GetRasterState().transparent_colour);
    DrawList::Clear(List());
    // Clear resets the count but keeps the memory, so the 100 places gained above remain for the
    // next frame.
    EXPECT_EQ(row.entries.count, 0);
    EXPECT_EQ(row.entries.capacity, 100);
    for (int i = 0; i < 11; ++i) List().markers1.Add();
    EXPECT_EQ(List().markers1.capacity, 20);

    // Minimap batches: the first empty one, else a new one.
    MINIMAP_MARK_BATCH* first_batch = DrawList::GetFreeMinimapMarks(List());
    // Asking for a batch does not claim it: until something is appended, the same one is returned.
    EXPECT_EQ(DrawList::GetFreeMinimapMarks(List()), first_batch);
    first_batch->Append();
    MINIMAP_MARK_BATCH* second = DrawList::GetFreeMinimapMarks(List());
    EXPECT_NE(second, first_batch);
    EXPECT_EQ(List().minimapMarks.count, 2);
    // Both batches are empty now, and the earlier one wins. first_batch is still used after the
    // second batch was added, so adding one must not move those already handed out.
    first_batch->Clear();
    EXPECT_EQ(DrawList::GetFreeMinimapMarks(List()), first_batch);
}

TEST_F(DrawListTest, TildeMarksAtMostThreeHundredObjects) {
    tilde_ = true;
    // One more than the limit, and all on the same cell, so that the count has to stop at 300 by
    // itself.
    for (int i = 0; i < 301; ++i) Add(kUnit, 10, 10, kRed);
    GAME_OBJECT& selected = Add(kUnit, 10, 10, kGreen);
    AddToSelection(PlayerSelection(0), selected);
    AddAll();
    EXPECT_EQ(MARKED_OBJECTS.count, 300);
    EXPECT_FALSE(IsInSelection(MARKED_OBJECTS, selected));
}

// Two overlapping units a row apart, a flyer from a farther row and a tree drawn over the
// front unit: the nearer row wins, the air pass wins over every ground row, and the pick
// follows whatever drew the pixel under the mouse last.
TEST_F(DrawListTest, RenderDrawsFarRowsFirstAndPicksTheLastPainter) {
    GAME_OBJECT& back = Add(kUnit, 10, 10, kRed);
    GAME_OBJECT& front = Add(kUnit, 10, 11, kGreen);  // one diagonal nearer, 16 px right, 8 px lower
    Add(kFlyer, 11, 10, kBlue);                        // one diagonal farther back, over both
    AddAll();
    mouse_x_ = 168;  // inside the red and the green block, below the flyer
    mouse_y_ = 115;
    // Takes the colour under the mouse before anything is drawn, so that a change of this pixel
    // during rendering can be noticed.
    PICK_VALUE = Pixel(mouse_x_, mouse_y_);
    DrawList::Render(List());
    EXPECT_EQ(Pixel(155, 110), kColours[kRed]);
    EXPECT_EQ(Pixel(170, 115), kColours[kGreen]);
    EXPECT_EQ(MOUSE_TARGET.kind, kPickObject);
    // Red and green both cover this pixel. Green lies one diagonal nearer, is painted later and so
    // becomes the target.
    EXPECT_EQ(MOUSE_TARGET.object, &front);
    EXPECT_EQ(Pixel(180, 108), kColours[kBlue]);  // over the green unit of a nearer row
    std::filesystem::create_directories(KL_TEST_OUTPUT_DIR);
    kl::test::WriteSurfacePng(frame_, std::string(KL_TEST_OUTPUT_DIR) + "/draw-list-depth.png");

    // The tree in front of the green unit takes the pick: a cell of a landscape object.
    map_->Cell(10, 12).seen_sprite = kTree;
    StartFrame();
    AddAll();
    DrawList::AddCellSprite(List(), 10, 12);
    ClearFrame();
    // Here the tree covers the right edge of the green unit, while the red block ends farther left
    // and the flyer higher up.
    mouse_x_ = 182;
    mouse_y_ = 120;
    PICK_VALUE = Pixel(mouse_x_, mouse_y_);
    // Clears the earlier hit, so the green unit cannot remain as a leftover answer.
    MOUSE_TARGET = PICK_TARGET{};
    DrawList::Render(List());
    EXPECT_EQ(Pixel(mouse_x_, mouse_y_), kColours[kTree]);
    EXPECT_EQ(MOUSE_TARGET.kind, kPickLandscape);
    // A landscape target has no object; its cell is given in x and y instead.
    EXPECT_EQ(MOUSE_TARGET.object, nullptr);
    EXPECT_EQ(MOUSE_TARGET.x, 10);
    EXPECT_EQ(MOUSE_TARGET.y, 12);
    (void)back;
}

// A rubber band over own units and two kinds of buildings: only what it overlaps, buildings of
// one type; with Shift a second band toggles.
TEST_F(DrawListTest, TheRubberBandTakesWhatItOverlaps) {
    GAME_OBJECT& a = Add(kUnit, 10, 10, kRed);
    GAME_OBJECT& b = Add(kUnit, 9, 9, kGreen);           // 32 px left of a
    GAME_OBJECT& far = Add(kUnit, 14, 14, kRed);         // outside the band
    GAME_OBJECT& hut = Add(kBuilding, 10, 8, kWhite);    // 32 px left and 16 px up
    GAME_OBJECT& tower = Add(kOtherBuilding, 9, 10, kWhite);
    AddAll();
    SELECTION_ACTION = kSelectAll;
    // The band runs from 100 to 175 across and from 90 to 125 down. It meets the blocks of a, b,
    // the hut and the tower, while far stands 128 px to the right of a.
    RUBBER_BAND = RUBBER_BAND_RECT{100, 90, 175, 125};
    DrawList::Render(List());
    SELECTION& s = PlayerSelection(0);
    EXPECT_TRUE(IsInSelection(s, a));
    EXPECT_TRUE(IsInSelection(s, b));
    EXPECT_FALSE(IsInSelection(s, far));
    // Buildings of one type only: the hut, drawn first, decides.
    EXPECT_TRUE(IsInSelection(s, hut));
    // The hut is on diagonal -2 and the tower on +1, so the hut is reached first and fixes the
    // building type for this band.
    EXPECT_FALSE(IsInSelection(s, tower));

    shift_ = true;
    ClearSelection(s);
    AddToSelection(s, a);
    RUBBER_BAND = RUBBER_BAND_RECT{100, 90, 175, 125};
    SELECTION_ACTION = kSelectAll;
    // These three overlap the band as well; hiding them leaves a as the one object the check is
    // about. The list is not rebuilt, so their entries from AddAll are still in it.
    for (GAME_OBJECT* o : {&b, &hut, &tower}) o->hidden = 1;
    DrawList::Render(List());
    EXPECT_FALSE(IsInSelection(s, a));  // toggled off
}

TEST_F(DrawListTest, SelectionActionFilters) {
    GAME_OBJECT& o = Add(kUnit, 10, 10, kRed);
    types_.types[kUnit].actionSlots[kSlotMove] = 1;
    // Answers true for every type, so that this service does not decide the outcome of a case.
    GetDrawListServices().quickSelection = [](const OBJECT_TYPE&) { return true; };
    struct Case {
        const char* name;
        int32_t action;
        uint16_t hitPoints;
        bool passes;
    } cases[] = {{"all", kSelectAll, 100, true},     {"wounded, healthy unit", kSelectWounded, 100, false},
                 {"wounded", kSelectWounded, 40, true}, {"healthy", kSelectHealthy, 100, true},
                 {"walkers", kSelectWalkers, 100, true}, {"flyers", kSelectFlyers, 100, false},
                 {"gatherers", kSelectGatherers, 100, false}, {"flashing", kSelectFlashing, 100, false}};
    for (const Case& c : cases) {
        // The maximum stays at 100 from Add, so 100 is a healthy unit and 40 a wounded one.
        o.hitPoints = c.hitPoints;
        EXPECT_EQ(PassesSelectionAction(c.action, o), c.passes) << c.name;
    }
    SELECT_TYPE = &types_.types[kUnit];
    EXPECT_TRUE(PassesSelectionAction(kSelectOfType, o));
    // The type still matches, but a half-built object, 50 of 100 points, is refused.
    o.builtPoints = 50;
    EXPECT_FALSE(PassesSelectionAction(kSelectOfType, o));
    // The fixture's destructor does not touch SELECT_TYPE, so the test clears its pointer into
    // types_ itself.
    SELECT_TYPE = nullptr;
}

// Entry fields by the object: palette or texture, transparency, mirroring, team colour.
TEST_F(DrawListTest, EntryFieldsFollowTheObject) {
    PLAYERS[2].colour16 = 0x1234;
    struct Case {
        const char* name;
        uint16_t type;
        uint8_t transparency, mirrored;
        uint8_t kind, mode, level;
    } cases[] = {
        {"plain unit: palette sprite", kUnit, 0, 0, kEntryPalette, kDrawNormal, 0},
        {"gatherer: texture", kGatherer, 0, 0, kEntryTexture, kDrawNormal, 0},
        {"building: texture", kOtherBuilding, 0, 0, kEntryTexture, kDrawNormal, 0},
        {"transparency 3: level 2", kUnit, 3, 0, kEntryPalette, kDrawTransparent, 2},
        {"mirrored", kUnit, 0, 1, kEntryPalette, kDrawNormal | kDrawMirrored, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFrame();
        // Owner 2 in each case, so that the team colour set above is expected throughout.
        GAME_OBJECT& o = Add(c.type, 10, 10, kBlue, 2);
        o.transparency = c.transparency;
        o.mirrored = c.mirrored;
        AddAll();
        const FOUND f = Find(kBlue);
        ASSERT_NE(f.entry, nullptr);
        EXPECT_EQ(f.entry->kind, c.kind);
        EXPECT_EQ(f.entry->mode, c.mode);
        // The stored level is not the object's own value: a transparency of 3 becomes level 2, and
        // 0 stays 0.
        EXPECT_EQ(f.entry->transparency, c.level);
        EXPECT_EQ(f.entry->teamColour, 0x1234);
        FreeObjectSlot(o);
        // The same sprite serves as a palette sprite in one case and as a texture in another, so
        // it is unloaded before the next case.
        manager_->GetSprite(kBlue)->Unload();
    }
    // Only units without a parent and buildings go on the minimap.
    EXPECT_EQ(plotted_.size(), std::size(cases));
}

TEST_F(DrawListTest, MarkersAndBarsByOwnerAndHealth) {
    InitObjectBarColours(15);
    uint16_t saved[kMarkerColourPairs][2];
    // The marker colours are global, so they are copied here and put back at the end.
    std::copy(&MarkerColours[0][0], &MarkerColours[0][0] + 2 * kMarkerColourPairs, &saved[0][0]);
    // Gives each pair and each half its own value, for example 0x100 and 0x101 for pair 0 and
    // 0x401 for the second colour of pair 3, so a wrong index shows up at once.
    for (int i = 0; i < kMarkerColourPairs; ++i)
        for (int j = 0; j < 2; ++j) MarkerColours[i][j] = static_cast<uint16_t>(0x100 * (i + 1) + j);
    // Player 2 counts as allied to the local player 0, while player 1 has no alliance and gets the
    // enemy colours.
    PLAYERS[2].allied[0] = 1;
    for (uint16_t t : {kUnit, kFlyer}) {
        OBJECT_TYPE& type = types_.types[t];
        type.ellipseIndex = GetEllipseIndex(10, 20);
        type.barSegments = 20;
        type.barOffsetX = -10;
        type.barOffsetY = -30;
        type.hasMagic = 1;
        // These maxima give the expected fills below: magic 25 of 50 is 50 percent, invisibility
        // 10 of 40 is 25 percent.
        type.maxMagic.Fill(50);
        type.maxInvisibility.Fill(40);
    }
    struct Case {
        const char* name;
        uint16_t type;
        uint8_t owner;
        uint16_t hitPoints, maxHitPoints;
        int pair;       // marker colours: own, allied, enemy
        int bars;       // health, magic, invisibility
        int colour;     // of the health bar
        int fill;
        bool air;
    } cases[] = {
        {"own unit at 80 %", kUnit, 0, 80, 100, 0, 3, 1, 80, false},
        {"allied unit at 10 %", kUnit, 2, 10, 100, 1, 1, 3, 10, false},
        {"enemy unit at 50 %", kUnit, 1, 50, 100, 2, 1, 2, 50, false},
        {"own flyer at 30 %", kFlyer, 0, 30, 100, 0, 3, 2, 30, true},
        {"no hit points, no bar", kUnit, 1, 0, 0, 2, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFrame();
        SELECTION& s = PlayerSelection(0);
        ClearSelection(s);
        GAME_OBJECT& o = Add(c.type, 10, 10, kRed, c.owner);
        o.hitPoints = c.hitPoints;
        o.maxHitPoints = c.maxHitPoints;
        o.magic = 25;
        o.invisibility = 10;
        AddToSelection(s, o);
        // Markers and bars are added straight from the selection, without AddAll, so the list
        // holds no sprites here.
        DrawSelectionMarkers(s, false, false);
        // The layer follows the type: a flyer's marker goes to markers2 and its bars to pass B, a
        // ground unit's to markers1 and pass A.
        const MARKER_LIST& markers = c.air ? List().markers2 : List().markers1;
        ASSERT_EQ(markers.count, 1);
        EXPECT_EQ((c.air ? List().markers1 : List().markers2).count, 0);
        EXPECT_EQ(markers.items[0].colour, MarkerColours[c.pair][0]);
        EXPECT_EQ(markers.items[0].style, 1);
        const DRAW_LIST_ROW& row = (c.air ? List().passB : List().passA)[DrawList::GetDepthRow(List(), 10, 10)];
        // Own units show health, magic and invisibility, others health alone, though all carry the
        // same values. With a maximum of 0 hit points there is a marker but no bar.
        ASSERT_EQ(row.bars.count, c.bars);
        if (c.bars > 0) {
            EXPECT_EQ(row.bars[0].colour, ObjectBarColours[c.colour]);
            EXPECT_EQ(row.bars[0].fill, c.fill);
            EXPECT_EQ(row.bars[0].width, 20);
            // Bars are placed from the marker by the type's offsets of -10 and -30; further bars
            // follow 4 px apart.
            EXPECT_EQ(row.bars[0].x, markers.items[0].x - 10);
            EXPECT_EQ(row.bars[0].y, markers.items[0].y - 30);
        }
        if (c.bars == 3) {
            EXPECT_EQ(row.bars[1].fill, 50);
            EXPECT_EQ(row.bars[1].y, row.bars[0].y + 4);
            EXPECT_EQ(row.bars[2].fill, 25);
            EXPECT_EQ(row.bars[2].y, row.bars[0].y + 8);
        }
        // The selection refers to the object, so it is emptied before the slot is freed.
        ClearSelection(s);
        FreeObjectSlot(o);
    }

    // A selected landscape cell: the tree's ellipse in the landscape pair, highlighted.
    StartFrame();
    map_->Cell(10, 10).seen_sprite = kTree;
    SELECTION cell;
    cell.kind = kSelectionCell;
    cell.cellX = cell.cellY = 10;
    // With the second argument true the marker takes style 2 and the second colour of its pair;
    // the units above passed false and got style 1 and the first colour.
    DrawSelectionMarkers(cell, true, false);
    ASSERT_EQ(List().markers1.count, 1);
    EXPECT_EQ(List().markers1.items[0].style, 2);
    EXPECT_EQ(List().markers1.items[0].colour, MarkerColours[3][1]);
    EXPECT_EQ(List().markers1.items[0].image.width,
              kl::ToMarkerImage(kl::GetEllipseEntry(kl::GlobalEllipseCache(), GetEllipseIndex(15, 31))).width);
    std::copy(&saved[0][0], &saved[0][0] + 2 * kMarkerColourPairs, &MarkerColours[0][0]);
}

TEST_F(DrawListTest, AProducingBuildingOfTheSideShowsItsProgress) {
    // The percentage is the command's progress over this time: 3 of 12 gives 25.
    types_.types[kUnit].productionTime = 12;
    types_.types[kUnit].selectPicture = kGreen;
    std::vector<std::pair<std::string, uint32_t>> texts;
    // Collects the caption's text and colour instead of drawing them, in the order of the calls.
    GetDrawListServices().drawCaptionText = [&texts](int32_t, int32_t, const char* text, uint32_t rgb) {
        texts.emplace_back(text, rgb);
    };
    PLAYERS[2].allied[0] = 1;
    struct Case {
        const char* name;
        uint8_t owner;
        uint16_t built;
        uint16_t made;
        bool label;
    } cases[] = {
        {"own building", 0, 100, kUnit, true},
        {"allied building", 2, 100, kUnit, true},
        {"enemy building", 1, 100, kUnit, false},
        {"under construction", 0, 60, kUnit, false},
        {"making a building", 0, 100, kOtherBuilding, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFrame();
        GAME_OBJECT& b = Add(kBuilding, 10, 10, kWhite, c.owner);
        b.builtPoints = c.built;
        b.command.code = 1;
        b.command.type_index = c.made;
        b.command.x = 3;
        AddAll();
        const DRAW_LIST_ROW& row = List().passA[DrawList::GetDepthRow(List(), 10, 10)];
        // A label needs three things together: a finished building, an owner on the local side,
        // and a unit as the thing being made. Each case without a label breaks one of them.
        ASSERT_EQ(row.labels.count, c.label ? 1 : 0);
        if (c.label) {
            const PRODUCTION_LABEL& l = row.labels[0];
            EXPECT_EQ(l.percent, 25);
            EXPECT_EQ(l.icon, manager_->GetSprite(kGreen));
            const DRAW_ENTRY& e = *Find(kWhite).entry;
            // The icon is centred across the building and its lower edge lies on the building's
            // middle, hence half the sprite size in x and the whole of it in y.
            EXPECT_EQ(l.x + kSpriteSize / 2, (e.placement.x0 + e.placement.x1) / 2);
            EXPECT_EQ(l.y + kSpriteSize, (e.placement.y0 + e.placement.y1) / 2);
            // The vector outlives the loop, so captions from the case before would spoil the count
            // of five.
            texts.clear();
            DrawList::Render(List());
            ASSERT_EQ(texts.size(), 5u);
            // The caption is written five times for one label. The first is black and the last
            // white, so the white text ends up on top.
            EXPECT_EQ(texts[4], (std::pair<std::string, uint32_t>("25%", 0xFFFFFF)));
            EXPECT_EQ(texts[0].second, 0u);
        }
        FreeObjectSlot(b);
    }
}

// A block of units across 7 x 7 cells, trees among them and flyers over them, for a person to
// look at (draw-list-scene.png). Every pixel of the frame shows the sprite that the depth order
// puts last over it: the ground by diagonal, then the air.
TEST_F(DrawListTest, APictureOfTheDepthOrder) {
    struct PLACED {
        int x0, y0, x1, y1;
        int order;  // pass B after pass A, then the row
        uint16_t colour;
    };
    std::vector<PLACED> placed;
    for (int x = 7; x <= 13; ++x)
        for (int y = 7; y <= 13; ++y) {
            // Of the 49 cells, 11 have a sum divisible by 5 and get a tree: 2 with sum 15, 7 with
            // sum 20 and 2 with sum 25. The other 38 get a unit, and three flyers bring the total
            // to 52 entries.
            if ((x + y) % 5 == 0) {
                map_->Cell(x, y).seen_sprite = kTree;
                DrawList::AddCellSprite(List(), x, y);
                continue;
            }
            Add(kUnit, x, y, (x + y) % 2 ? kRed : kGreen);
        }
    for (int i = 0; i < 3; ++i) Add(kFlyer, 8 + 2 * i, 9 + i, kBlue).height = 30;
    AddAll();
    for (char pass : {'A', 'B'})
        for (int r = 0; r < kDrawListRows; ++r) {
            const DRAW_LIST_ROW& row = (pass == 'A' ? List().passA : List().passB)[r];
            for (int i = 0; i < row.entries.count; ++i) {
                const DRAW_ENTRY& e = row.entries[i];
                // Finds the colour by comparing sprite pointers. The loop ends because every
                // sprite placed here comes from the archive.
                int colour = 0;
                while (manager_->GetSprite(colour) != e.sprite) ++colour;
                // Rows stay far below 1000, so any pass B entry ranks above every pass A entry,
                // and within a pass the higher row wins.
                placed.push_back({e.placement.x0, e.placement.y0, e.placement.x1, e.placement.y1,
                                  (pass == 'B') * 1000 + r, kColours[colour]});
            }
        }
    ASSERT_EQ(placed.size(), 52u);
    DrawList::Render(List());
    std::filesystem::create_directories(KL_TEST_OUTPUT_DIR);
    kl::test::WriteSurfacePng(frame_, std::string(KL_TEST_OUTPUT_DIR) + "/draw-list-scene.png");
    // The order within a row does not matter here: no two sprites of one row overlap.
    int checked = 0;
    // Samples every third pixel in both directions, which is still far finer than the 24 px
    // blocks.
    for (int y = 0; y < kScreenHeight; y += 3)
        for (int x = 0; x < kScreenWidth; x += 3) {
            int best = -1;
            uint16_t expected = 0;
            // Works out the picture without the renderer: among the rectangles covering the pixel,
            // edges included, the highest order gives the colour. Where nothing covers it, the
            // background 0 is expected.
            for (const PLACED& p : placed)
                if (x >= p.x0 && x <= p.x1 && y >= p.y0 && y <= p.y1 && p.order > best) {
                    best = p.order;
                    expected = p.colour;
                }
            ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
            checked += best >= 0;
        }
    // Background pixels match trivially, so a minimum of covered samples shows that the comparison
    // met real sprites.
    EXPECT_GT(checked, 500);
}

// A building's fog state as the visibility test leaves it: a change is handed on once, for the
// building itself, not for its base nor for a ghost.
TEST_F(DrawListTest, ABuildingLeavingSightIsReportedOnce) {
    std::vector<std::pair<int, int>> changes;
    DRAW_LIST_SERVICES& s = GetDrawListServices();
    s.buildingSightChanged = [&changes](GAME_OBJECT&, int before, int after) { changes.emplace_back(before, after); };
    int state = kFogVisible;
    // Replaces the fixture's fog set and, besides answering, writes the new state into the object.
    // The change can be seen by comparing that field before and after the call.
    s.isVisibleToLocalPlayer = [&state](GAME_OBJECT& o) {
        o.buildingFogState = static_cast<uint8_t>(state);
        return state == kFogVisible;
    };
    map_->Cell(10, 10).object_sprite = kTree;  // the building's base
    GAME_OBJECT& hut = Add(kBuilding, 10, 10, kWhite);
    Add(kOtherBuilding, 12, 12, kWhite, 0, kPoolGhosts);
    AddAll();
    EXPECT_TRUE(changes.empty());
    ASSERT_NE(Find(kTree).entry, nullptr);
    EXPECT_LT(Find(kTree).index, Find(kWhite, SlotOf(hut)).index);  // the base first
    state = kFogExplored;
    StartFrame();
    AddAll();
    // Exactly one pair is expected. The base shares the hut's cell and the ghost is a building
    // too, so a report for either would add a second one.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{kFogVisible, kFogExplored}}));
    // The ghost has the same sprite but -1 for its slot, so the search by slot misses it and the
    // search by sprite alone finds it.
    EXPECT_EQ(Find(kWhite, SlotOf(hut)).entry, nullptr);
    EXPECT_NE(Find(kWhite).entry, nullptr);  // the ghost
}

}  // namespace
