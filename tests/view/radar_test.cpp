/*
 * Checks the radar through its pixels, its blip list and its saved form. The first tests draw
 * frame by frame and read GAME_RADAR back: the beam's angle, the fading, the copy into the frame,
 * and the blips, which get an angle from the object's cell when added. Later tests reach the same
 * list through the session view and a saved game. The radar is one global that both fixtures free
 * again, and where pools are in use it goes before them, as its blips point into them.
 */
#include "view/radar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/handler_tables.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "engine/surface/surface16.h"
#include "map/game_resources.h"
#include "map/route_planner.h"
#include "map/world_file.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_pool.h"
#include "sim/saved_game.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "tests/sim/saved_game_scene.h"
#include "tests/sim/session_fixture.h"
#include "view/message_log.h"

namespace {

constexpr int32_t kRadarY = 561;  // a 768-row screen
constexpr uint16_t kBeam = 480;

// The shift binds tighter than the mask, so this takes bits 5 to 9: kBeam gives 480 >> 5 = 15, and
// a red of 0x7C00 gives 0.
int Level(uint16_t pixel) { return pixel >> 5 & 31; }

class Radar : public ::testing::Test {
protected:
    void SetUp() override {
        CreateRadar(kRadarY);
        for (GAME_OBJECT& o : objects_) o.height = 100;
    }
    // Also runs after tests that have freed the radar themselves, so a second FreeRadar must do no
    // harm.
    void TearDown() override { FreeRadar(); }

    uint16_t At(int row, int column) { return GAME_RADAR->surface->GetPixels()[row * kRadarSide + column]; }
    // Each DrawRadar is one step of time: it turns the beam and counts towards the next fading, so
    // how often a test draws matters.
    void Draw(int frames = 1) {
        for (int i = 0; i < frames; ++i) DrawRadar(&frame_);
    }

    GAME_OBJECT objects_[8];
    GSurface16 frame_;
};

TEST_F(Radar, TheBeamTurnsOnceInOneHundredAndEightyFrames) {
    frame_.Allocate(640, 640);
    struct Case {
        int frames;  // in all
        int32_t angle;
    };
    int drawn = 0;
    // The beam turns two degrees a frame, so 45 frames make 90. The value 360 is kept for one
    // frame; 0 comes only with frame 181.
    for (const Case& c : {Case{1, 2}, Case{45, 90}, Case{180, 360}, Case{181, 0}, Case{182, 2}}) {
        Draw(c.frames - drawn);
        drawn = c.frames;
        EXPECT_EQ(GAME_RADAR->beamAngle, c.angle) << c.frames;
        if (c.frames == 180) {
            // Straight down again (the factor's pi is a little short: a pixel up and left),
            // faded once.
            for (int row = 37; row <= 61; ++row) EXPECT_EQ(Level(At(row, 31)), 14) << row;
        }
        // 181 is not a multiple of 4, so the fresh beam is still at full level here, unlike at
        // frame 180.
        if (c.frames == 181) {
            for (int row = 38; row <= 62; ++row) EXPECT_EQ(At(row, 32), kBeam) << row;
        }
    }
}

TEST_F(Radar, ALitPixelLosesOneLevelEveryFourthFrame) {
    frame_.Allocate(640, 640);
    // The table is indexed by level and holds the pixel of the level below, already shifted: 31
    // gives 30 * 32 = 960. Entry 0 stays 0, so a dark pixel does not wrap round to the top.
    EXPECT_EQ(GAME_RADAR->fadeTable[0], 0);
    EXPECT_EQ(GAME_RADAR->fadeTable[1], 0);
    EXPECT_EQ(GAME_RADAR->fadeTable[31], 30 * 32);
    Draw();  // at 2 degrees the beam's end lies at row 61, column 33
    ASSERT_EQ(At(61, 33), kBeam);
    std::vector<int> levels;
    // By frame 64 the beam has turned 128 degrees, so it does not light this pixel again and only
    // the fading changes it.
    for (int frame = 2; frame <= 64; ++frame) {
        Draw();
        levels.push_back(Level(At(61, 33)));
    }
    std::vector<int> expected;
    for (int frame = 2; frame <= 64; ++frame) expected.push_back(std::max(15 - frame / 4, 0));
    EXPECT_EQ(levels, expected) << "level 0 from frame 60 on";
}

TEST_F(Radar, TheScreenIsOredIntoTheFrameAndCutToIt) {
    frame_.Allocate(640, 640);
    // Red shares no bits with the beam, so both survive the OR: 0x7C00 | 0x01E0 = 0x7DE0.
    const uint16_t red = 0x7C00;
    std::fill_n(frame_.GetPixels(), 640 * 640, red);
    Draw();
    const int row = 61, column = 33;
    EXPECT_EQ(frame_.GetPixels()[(kRadarY + row) * 640 + kRadarX + column], red | kBeam);
    EXPECT_EQ(frame_.GetPixels()[(kRadarY + 10) * 640 + kRadarX + 10], red);
    // A frame narrower and lower than the radar's place is drawn only where it lies.
    GSurface16 small;
    // 601 rows hold the first 40 rows of the radar; its row 37 lands in frame row 598.
    small.Allocate(560, kRadarY + 40);
    DrawRadar(&small);  // at 4 degrees the beam starts at row 37, column 32
    EXPECT_EQ(small.GetPixels()[(kRadarY + 37) * 560 + kRadarX + 32], kBeam);
}

TEST_F(Radar, AnEighthBlipIsIgnored) {
    struct Cell {
        int16_t x, y;
        int32_t angle;
    };
    // The angle is (x + y) * 7 brought below 360: 30 * 7 = 210, 60 * 7 = 420 gives 60, and 52 * 7
    // = 364 gives 4.
    const Cell cells[8] = {{10, 20, 210}, {30, 30, 60}, {0, 0, 0}, {51, 0, 357},
                           {52, 0, 4},    {1, 1, 14},   {2, 3, 35}, {9, 9, 126}};
    for (int i = 0; i < 8; ++i) {
        objects_[i].cellX = cells[i].x;
        objects_[i].cellY = cells[i].y;
        AddRadarBlip(objects_[i]);
    }
    ASSERT_EQ(GAME_RADAR->blipCount, kRadarBlipCapacity);
    for (int i = 0; i < kRadarBlipCapacity; ++i) {
        EXPECT_EQ(GAME_RADAR->blipObjects[i], &objects_[i]);
        EXPECT_EQ(GAME_RADAR->blipAngles[i], cells[i].angle) << i;
    }
    FreeRadar();
    AddRadarBlip(objects_[0]);  // no radar: nothing
    EXPECT_EQ(GAME_RADAR, nullptr);
}

TEST_F(Radar, BlipsOfHiddenOrLowObjectsLeaveKeepingAngleAndObjectTogether) {
    frame_.Allocate(640, 640);
    struct Case {
        uint16_t height;
        uint8_t hidden;
        bool stays;
    };
    // The limit is 50, itself included, and the height is read as signed: 0xFFCE would pass as
    // 65486 but counts as -50.
    const Case cases[] = {
        {100, 0, true}, {49, 0, false}, {50, 0, true}, {100, 1, false}, {0xFFCE, 0, false} /* -50 */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        CreateRadar(kRadarY);
        // Only the middle blip varies, so a removal has a later neighbour that must move up.
        objects_[1].height = c.height;
        objects_[1].hidden = c.hidden;
        for (int i = 0; i < 3; ++i) {
            objects_[i].cellX = static_cast<int16_t>(i);
            AddRadarBlip(objects_[i]);
        }
        Draw();
        if (c.stays) {
            EXPECT_EQ(GAME_RADAR->blipCount, 3);
            continue;
        }
        ASSERT_EQ(GAME_RADAR->blipCount, 2);
        EXPECT_EQ(GAME_RADAR->blipObjects[1], &objects_[2]);
        // Object 2 stands at cell (2, 0), so its 2 * 7 = 14 has to move down with it. The place it
        // left is set to null.
        EXPECT_EQ(GAME_RADAR->blipAngles[1], 14);
        EXPECT_EQ(GAME_RADAR->blipObjects[2], nullptr);
    }
    // A blip sits on the beam: height 100 is 40 after the scale, 5.4 pixels out (row 37).
    CreateRadar(kRadarY);
    objects_[0].hidden = 0;
    AddRadarBlip(objects_[0]);
    Draw();
    for (int row : {37, 38})
        for (int column : {32, 33}) EXPECT_EQ(Level(At(row, column)), 31) << row << " " << column;
    // Very high flyers put their square off the screen, never beyond it.
    objects_[0].height = 0x7FFF;
    Draw(90);
    EXPECT_EQ(GAME_RADAR->blipCount, 1);
}

// The unit movement's seam: an object of the local player made at a fixed flying height.
class ForwardingView : public SessionView {
public:
    // The :: is needed: without it the name would find this member, which would call itself
    // without end.
    void AddRadarBlip(GAME_OBJECT& object) override { ::AddRadarBlip(object); }
};

TEST_F(Radar, FlyersOfTheLocalPlayerAreReportedWhenMade) {
    OBJECT_TYPE_LIST types;
    const uint8_t kinds[1] = {kObjectUnit};
    kl::test::FillTestTypes(types, kinds);
    SetTypeInitTraits([](const OBJECT_TYPE&) {
        TYPE_INIT_TRAITS traits;
        traits.heightMode = 1;
        traits.referenceCruiseHeight = 120;
        return traits;
    });
    LayOutGameHandlers(GAME_HANDLER_SET{});
    CreateObjectPools(true);
    ForwardingView view;
    SetSessionView(&view);
    LOCAL_PLAYER = 1;
    // With local player 1, the owners 1, 2, 1 make two blips; the object of player 2 makes none.
    for (uint8_t owner : {1, 2, 1}) {
        GAME_OBJECT* o = AddObjectToPool(*GetPool(kPoolMain), types, 3, 4, 0, owner, 0, false);
        ASSERT_NE(o, nullptr);
        InitObjectFromType(*o, types, 3, 4, 0, owner, 0, OBJECT_INIT_CONTEXT{});
    }
    EXPECT_EQ(GAME_RADAR->blipCount, 2);
    EXPECT_EQ(GAME_RADAR->blipAngles[0], 49);
    FreeRadar();  // before the pools its blips point into
    // The view is a local variable, so the global pointer to it has to be cleared before the test
    // returns.
    SetSessionView(nullptr);
    LOCAL_PLAYER = 0;
    FreeObjectPools();
    SetTypeInitTraits(nullptr);
}

// Sections 17 and 21 of a whole saved game, through the providers.
class ViewSections : public kl::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallWorldMapSeam();
        // The game's types are parked here while the scene's types stand in for them. TearDown
        // moves them back after the session is freed.
        saved_types_ = std::move(GetGameResources().types);
        GetGameResources().types = std::make_unique<OBJECT_TYPE_LIST>();
        const uint8_t kinds[kl::test::kSceneTypeCount] = {kObjectUnit, kObjectBuilding, kObjectResearch};
        kl::test::FillTestTypes(*GetGameResources().types, kinds);
        StartEmptySession(false);
        for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kl::test::kSceneTypeCount);
        InstallMessageLogSaving();
        InstallRadarSaving();
        MESSAGE_LOG.ReleaseSurfaces();
    }
    void TearDown() override {
        SetSavedMessageLog(nullptr);
        SetSavedRadar(nullptr);
        MESSAGE_LOG.ReleaseSurfaces();
        FreeRadar();
        for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
        FreeSession();
        ClearMapCache();
        GameRoutePlanner.Free();
        GetGameResources().types = std::move(saved_types_);
        ResetWorldMapSeam();
        SessionTest::TearDown();
    }
    // Sections are numbered from 1 but sectionStart from 0, so section 21 runs from
    // sectionStart[20] up to sectionStart[21].
    static std::vector<uint8_t> Section(const std::vector<uint8_t>& bytes, const SAVED_GAME_LAYOUT& l, int s) {
        return std::vector<uint8_t>(bytes.begin() + static_cast<long>(l.sectionStart[s - 1]),
                                    bytes.begin() + static_cast<long>(l.sectionStart[s]));
    }

    std::unique_ptr<OBJECT_TYPE_LIST> saved_types_;
};

TEST_F(ViewSections, TheMessageLogAndTheRadarGoThroughASavedGame) {
    ASSERT_TRUE(kl::test::BuildSavedGameScene(1));
    PLAYERS[LOCAL_PLAYER].race = 2;
    CreateRadar(kRadarY);
    OBJECT_POOL& main = *OBJECT_POOLS[kPoolMain];
    GAME_OBJECT outside;  // in no pool: saved as no object
    AddRadarBlip(main[2]);
    AddRadarBlip(outside);
    AddRadarBlip(main[0]);
    MESSAGE_ENTRY said;
    said.sender = 1;
    said.text = "hold";
    AppendMessageHistory(said);
    AddChatMessage("hold", 1);
    AddChatMessage("on", 1);
    MESSAGE_LOG.shown[0].time = 4321;
    MESSAGE_LOG.shown[0].pending = 0;
    MESSAGE_LOG.scroll = 7;

    SAVED_GAME_LAYOUT layout;
    const std::vector<uint8_t> save = BuildSavedGame(&layout);
    ASSERT_TRUE(layout.hasRadar);
    kl::ByteWriter radar;
    // The count comes first, then pool, slot and angle for each blip. A blip without an object has
    // pool -1 and no slot, just its angle: 3 | 0 2 119 | -1 0 | 0 0 63.
    for (int32_t v : {3, 0, 2, (8 + 9) * 7, -1, 0, 0, 0, (4 + 5) * 7}) radar.I32(v);
    EXPECT_EQ(Section(save, layout, 21), radar.bytes());
    const std::vector<uint8_t> log = Section(save, layout, 17);

    // The load rebuilds the panels, and with them an empty radar.
    CreateRadar(kRadarY);
    MESSAGE_LOG.ReleaseSurfaces();
    ASSERT_TRUE(ReadSavedGame(save, "view")) << ReadFile("error.log");
    // The blip saved without an object is not brought back, so main[0] moves from place 2 to place
    // 1.
    ASSERT_EQ(GAME_RADAR->blipCount, 2);
    EXPECT_EQ(GAME_RADAR->blipObjects[0], &main[2]);
    EXPECT_EQ(GAME_RADAR->blipAngles[0], 119);
    EXPECT_EQ(GAME_RADAR->blipObjects[1], &main[0]);
    EXPECT_EQ(GAME_RADAR->blipAngles[1], 63);
    EXPECT_EQ(MESSAGE_LOG.historyCount, 1);
    EXPECT_EQ(MESSAGE_LOG.shownCount, 2);
    EXPECT_EQ(MESSAGE_LOG.shown[0].time, 4321u);
    EXPECT_EQ(MESSAGE_LOG.shown[1].pending, 1);
    EXPECT_EQ(MESSAGE_LOG.scroll, 7);

    SAVED_GAME_LAYOUT again_layout;
    const std::vector<uint8_t> again = BuildSavedGame(&again_layout);
    EXPECT_EQ(Section(again, again_layout, 17), log);
    kl::ByteWriter kept;
    for (int32_t v : {2, 0, 2, 119, 0, 0, 63}) kept.I32(v);
    EXPECT_EQ(Section(again, again_layout, 21), kept.bytes());

    // A blip naming a slot above the pool's used count refuses the file with a line.
    std::vector<uint8_t> bad = save;
    // The slot follows the count and the pool, four bytes each. It held 2 with its low byte first,
    // so changing one byte makes it 3.
    const size_t slot_at = layout.sectionStart[20] + 8;
    bad[slot_at] = 3;
    EXPECT_FALSE(ReadSavedGame(bad, "bad"));
    EXPECT_EQ(ErrorLogLines(), 1);
    // The refused load leaves the radar empty, without the two blips of the load before.
    EXPECT_EQ(GAME_RADAR->blipCount, 0);
}

}  // namespace
