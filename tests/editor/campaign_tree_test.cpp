// The campaign tree without windows: its shape and walk, the popup's commands, renaming, the
// campaign file read into it and written from it with the maps it names, the autosave and the
// left pane's commands. Fixtures are small campaigns written in the test; maps are never
// loaded here, so their files are a few bytes each.
#include "editor/campaign_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_file.h"
#include "editor/campaign_tree_file.h"
#include "editor/editor_document.h"
#include "editor/editor_modes.h"
#include "editor/editor_selection.h"
#include "editor/left_pane.h"
#include "editor/left_pane_command.h"
#include "editor/tree_commands.h"
#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "map/world_file.h"
#include "tests/editor/editor_fixture.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;
using Node = CAMPAIGN_TREE_NODE;

// Lines the error sink has collected. The sink lambda in SetUp captures nothing, so it reaches
// them through this function instead of through the fixture. They last as long as the process:
// SetUp clears them for each test, and a test that counts lines clears them again right before the
// step it checks.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

// A campaign "C" of two missions, "M1" with its map (id 11) and "M2" without, then a single
// mission "S" with its map (id 12); maps 6 x 6. The file's bytes.
std::vector<uint8_t> SampleCampaign() {
    Company campaign;
    campaign.name = "C";
    Mission m1, m2, single;
    m1.name = "M1";
    m2.name = "M2";
    single.name = "S";
    // A single mission is told from one inside a campaign by this byte: 1 here, while "M1" and
    // "M2" keep their default. The add commands set it the same way, 1 for a mission without a
    // parent.
    single.flagByte = 1;
    World w1(&m1), ws(&single);
    w1.name = "M1";
    // Name and id together make the map's file name: "M1" and 11 give "M111.klm", "S" and 12 give
    // "S12.klm". WriteCampaign creates files under exactly these names, so a change here must be
    // made there too.
    w1.mapId = 11;
    ws.name = "S";
    ws.mapId = 12;
    w1.rows = w1.columns = ws.rows = ws.columns = 6;
    CampaignFileWriter writer;
    // The calls follow the order of the records in the file: a mission comes after its campaign
    // and a map directly after its mission, because the position is what ties them together. The
    // chain stops at the first refusal. It is an EXPECT because a function that returns a value
    // cannot hold an ASSERT.
    EXPECT_TRUE(writer.AddCampaign(campaign) && writer.AddMission(m1) && writer.AddWorld(w1) && writer.AddMission(m2) &&
                writer.AddSingleMission(single) && writer.AddWorld(ws));
    kl::ByteWriter out;
    writer.Write(out);
    return out.bytes();
}

// One node record after its marker.
void PutNode(kl::ByteWriter& out, const char* label, int32_t kind, uint8_t top, CMW& record) {
    // Writing the records by hand goes round CampaignFileWriter, so a test can put nodes in an
    // order or give them a kind that no proper campaign has. The closing byte is not written here;
    // file_of adds it after the last node.
    out.U8(kCampaignNodeFollows);
    CAMPAIGN_NODE_HEADER header;
    header.label = label;
    header.kind = header.selectedImage = kind;
    header.topLevel = top;
    WriteCampaignNodeHeader(out, header);
    record.Write(out, false);
}

// Gives each test an editor document on a temporary folder, a manual clock and a captured error
// log. Much of the editor's state is global (selection, map folders, random state, left pane
// hooks), so SetUp and TearDown put it back by hand; a new global that a test changes needs the
// same care.
class CampaignTreeTest : public ::testing::Test {
protected:
    // The old sink is saved before the new one replaces it. The platform and the cleared globals
    // are in place before the document is made, and OnNewDocument then starts it empty.
    void SetUp() override {
        saved_sink_ = kl::GetErrorLineSink();
        Lines().clear();
        kl::SetErrorLineSink([](const char* line) { Lines().emplace_back(line); });
        EnterEditorMode();
        platform_ = std::make_unique<GPlatformWindows>(nullptr, "Karvonia", root_.c_str(), &clock_);
        ResetEditorSelection();
        CurrentMapFolder.clear();
        PreviousMapFolder.clear();
        MapsInWorkFolder = false;
        // Map ids are drawn from this state, so a fixed start makes the ids of a test the same on
        // each run.
        RANDOM_STATE = 1234;
        document_ = std::make_unique<CEditKLEditorDoc>();
        document_->OnNewDocument();
    }
    // Takes things down in the reverse order of SetUp: the document first, then the platform. The
    // sink goes back last, so a line written during the teardown still lands in Lines(). The hooks
    // are reset because a test may have replaced confirmDelete, and its answer would otherwise
    // reach the tests after it.
    void TearDown() override {
        document_.reset();
        platform_.reset();
        LeaveEditorMode();
        CurrentMapFolder.clear();
        SourceMapPath.clear();
        GetLeftPaneHooks() = LEFT_PANE_HOOKS();
        kl::SetErrorLineSink(saved_sink_);
    }

    // The sample campaign and its two maps ("map M111", "map S12") in the folder.
    fs::path WriteCampaign(const std::string& folder = "Camp") {
        const fs::path dir = fs::path(root_) / folder;
        fs::create_directories(dir);
        const std::vector<uint8_t> bytes = SampleCampaign();
        // The map files hold plain text, not maps. That is enough because opening and saving a
        // campaign only copies them, and the text shows later which original a copied or renamed
        // file came from.
        WriteFileText(dir / "Camp.klc", std::string(bytes.begin(), bytes.end()));
        WriteFileText(dir / "M111.klm", "map M111");
        WriteFileText(dir / "S12.klm", "map S12");
        return dir / "Camp.klc";
    }
    CampaignTree& Tree() { return document_->Tree(); }
    // Returns the first match in walk order, or null. A mission and its map often share a label,
    // and the mission is visited first, so Find("M1") is the mission and its map is reached
    // through children[0]. Labels are compared as stored, in code page 1251, so a UTF-8 text
    // outside ASCII would not match.
    Node* Find(const char* label) {
        for (Node* node : Tree().AllNodes())
            if (node->header.label.view() == label) return node;
        return nullptr;
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (Node* node : Tree().AllNodes()) labels.emplace_back(node->header.label.view());
        return labels;
    }
    // Null clears the selection. A label that is not in the tree does the same without a word,
    // since Find then returns null as well.
    void Select(const char* label) { SelectCampaignNode(Tree(), label ? Find(label) : nullptr); }
    std::string WorkFile(const std::string& name) { return ReadFileText(fs::path(root_) / "EditorWork" / name); }

    kl::TestFolder folder_{"campaign-tree"};
    // Expectations append names straight to it, as in root_ + "Camp/S12.klm", so it has to end
    // with a separator. It is declared after folder_, which it is initialised from, and the clock
    // stands before the platform that is given its address.
    std::string root_ = folder_.Path();
    GManualTickClock clock_{1000};
    std::unique_ptr<GPlatformWindows> platform_;
    std::unique_ptr<CEditKLEditorDoc> document_;

private:
    kl::ErrorLineSink saved_sink_ = nullptr;
};

// The expected labels show both rules: from the root the order is campaign, mission, its map, next
// mission, then the single mission with its map. A walk from "C" leaves out "C" itself and ends
// before "S", which is its sibling.
TEST_F(CampaignTreeTest, TheWalkVisitsEveryNodeBeforeItsChildrenAndStaysInsideItsStart) {
    ASSERT_TRUE(document_->OnOpenDocument(WriteCampaign().string()));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"C", "M1", "M1", "M2", "S", "S"}));
    CampaignTree& tree = Tree();
    // The position of the walk is kept in the tree, since NextTreeItem takes no argument. A second
    // StartTreeWalk therefore replaces the first, and two walks cannot be nested.
    tree.StartTreeWalk(Find("C"));
    std::vector<std::string> below;
    while (Node* node = tree.NextTreeItem()) below.emplace_back(node->header.label.view());
    EXPECT_EQ(below, (std::vector<std::string>{"M1", "M1", "M2"}));
    tree.StartTreeWalk(Find("M2"));  // no children: nothing, not its sibling
    EXPECT_EQ(tree.NextTreeItem(), nullptr);
    EXPECT_EQ(tree.NodeCount(), 6u);
}

// The edge cases of the tree and its file, one row each.
TEST_F(CampaignTreeTest, EdgeCases) {
    // A row is a name and a lambda that the loop below runs on a fresh document. An ASSERT that
    // fails inside a lambda leaves only that lambda, so the rows after it still run.
    struct CASE {
        const char* what;
        std::function<void()> check;
    };
    const CASE cases[] = {
        {"written depth first; the top-level byte only on the campaign and the single mission",
         [&] {
             const fs::path file = WriteCampaign();
             ASSERT_TRUE(document_->OnOpenDocument(file.string()));
             kl::ByteWriter out;
             ASSERT_TRUE(WriteCampaignTree(Tree(), out, false));
             kl::ByteReader in(out.bytes());
             std::vector<std::string> order;
             CAMPAIGN_WALK walk;
             // Notes each header as label:kind:topLevel while the file is walked without building
             // a tree, so the check looks at what was written and not at how ReadCampaignTree
             // understands it.
             walk.visit = [&](const CAMPAIGN_NODE& n, std::unique_ptr<CMW>&) {
                 order.push_back(std::string(n.header.label.view()) + ":" + std::to_string(n.header.kind) + ":" +
                                 std::to_string(n.header.topLevel));
                 return true;
             };
             EXPECT_EQ(WalkCampaignFile(in, walk).end, CampaignWalkEnd::kEndByte);
             EXPECT_TRUE(in.AtEnd()) << "the end byte closes it";
             // Kinds are 0 for a campaign, 1 for a mission and 2 for a map. "M2:1:0" and "S:1:1"
             // have the same kind; the top-level byte alone shows that the second does not belong
             // to the campaign before it.
             EXPECT_EQ(order, (std::vector<std::string>{"C:0:1", "M1:1:0", "M1:2:0", "M2:1:0", "S:1:1", "S:2:0"}));
             EXPECT_EQ(out.bytes(), SampleCampaign()) << "read and written again: the same bytes";
         }},
        {"read back: maps under their missions, each mission counting its map",
         [&] {
             ASSERT_TRUE(document_->OnOpenDocument(WriteCampaign().string()));
             Node* m1 = Find("M1");
             ASSERT_EQ(m1->children.size(), 1u);
             // The owner must be the record held by this tree's own mission node, so the pointers
             // are compared and not the names.
             EXPECT_EQ(m1->children[0]->WorldRecord()->owner, m1->MissionRecord());
             EXPECT_EQ(m1->MissionRecord()->worldCount, 1);
             EXPECT_EQ(Find("M2")->MissionRecord()->worldCount, 0);
             Node* s = Find("S");
             EXPECT_TRUE(s->IsSingleMission());
             EXPECT_EQ(s->MissionRecord()->worldCount, 1);
             EXPECT_EQ(s->children[0]->mapFile, root_ + "Camp/S12.klm");
         }},
        {"a mission with a map offers no map; after its map is deleted the item returns",
         [&] {
             ASSERT_TRUE(document_->OnOpenDocument(WriteCampaign().string()));
             Select("S");
             // The numbers are the command ids of the popup in the order shown. 104 is the one to
             // watch: it is absent here because "S" has a map, and present for "S" after the
             // deletion and for "M2", which has none.
             EXPECT_EQ(TreePopupCommands(Tree()), (std::vector<int32_t>{101, 102, 106}));
             SelectCampaignNode(Tree(), Find("S")->children[0].get());
             EXPECT_EQ(TreePopupCommands(Tree()), (std::vector<int32_t>{107}));
             // Works on the selection, which is why the map node is selected first. The mission
             // has to be selected again afterwards, because the popup is built for the selected
             // node.
             ASSERT_TRUE(DeleteSelectedNode(Tree()));
             Select("S");
             EXPECT_EQ(TreePopupCommands(Tree()), (std::vector<int32_t>{101, 102, 104, 106}));
             Select("M2");
             EXPECT_EQ(TreePopupCommands(Tree()), (std::vector<int32_t>{103, 104, 106}));
             Select("C");
             EXPECT_EQ(TreePopupCommands(Tree()), (std::vector<int32_t>{101, 102, 103, 105}));
             Select(nullptr);
             EXPECT_EQ(TreePopupCommands(Tree()), (std::vector<int32_t>{101, 102}));
         }},
        {"a map under a mission without a name: labelled \"New map\", its world unnamed",
         [&] {
             ASSERT_NE(AddCampaignNode(Tree()), nullptr);
             // No parent is passed: the new node goes where the selection says, and each add
             // selects what it has made. So the campaign must come before the mission and the
             // mission before the map.
             Node* mission = AddMissionNode(Tree());
             ASSERT_NE(mission, nullptr);
             EXPECT_EQ(mission->header.label.view(), "New mission") << "the label is not the record's name";
             Node* map = AddMapNode(Tree());
             ASSERT_NE(map, nullptr);
             EXPECT_EQ(map->header.label.view(), "New map");
             EXPECT_EQ(map->WorldRecord()->name.view(), "");
             EXPECT_EQ(map->parent, mission);
             EXPECT_EQ(AddMapNode(Tree()), nullptr) << "one map a mission";
         }},
        {"renaming to the same text does not mark the document",
         [&] {
             ASSERT_TRUE(document_->OnOpenDocument(WriteCampaign().string()));
             EXPECT_EQ(RenameNode(Tree(), *Find("M2"), "M2"), RenameResult::kUnchanged);
             EXPECT_FALSE(document_->IsModified());
             EXPECT_EQ(SelectedNode, Find("M2")->record.get()) << "the node is selected again all the same";
         }},
        {"a new path: every map written again under a new id; the same path: only marked maps",
         [&] {
             const fs::path file = WriteCampaign();
             ASSERT_TRUE(document_->OnOpenDocument(file.string()));
             // The write time is kept because the contents alone would not tell: a map that was
             // needlessly written again would hold the same bytes.
             const auto old_time = fs::last_write_time(file.parent_path() / "M111.klm");
             const std::string before = ReadFileText(file);
             ASSERT_TRUE(document_->OnSaveDocument(file.string()));
             EXPECT_EQ(fs::last_write_time(file.parent_path() / "M111.klm"), old_time);
             EXPECT_EQ(ReadFileText(file), before);

             const fs::path copy = fs::path(root_) / "Copy" / "Copy.klc";
             fs::create_directories(copy.parent_path());
             ASSERT_TRUE(document_->OnSaveDocument(copy.string()));
             for (const char* label : {"M1", "S"}) {
                 Node* map = Find(label)->children[0].get();
                 const World& world = *map->WorldRecord();
                 // Ids 11 and 12 belong to the maps of the old campaign. Saving under another path
                 // draws new ones, so the two campaigns do not share map ids.
                 EXPECT_NE(world.mapId, label[0] == 'M' ? 11 : 12) << label;
                 EXPECT_GE(world.mapId, 1);
                 EXPECT_EQ(world.writeMapOnSave, 0) << "written";
                 EXPECT_EQ(world.writeMapIntoSavedGame, 1) << "the autosave copies it once";
                 const fs::path written = copy.parent_path() / (std::string(label) + std::to_string(world.mapId) + ".klm");
                 // The map is copied byte for byte, so its text still carries the old id although
                 // the file name has the new one: "M1" with the new id holds "map M111".
                 EXPECT_EQ(ReadFileText(written), std::string("map ") + label + (label[0] == 'M' ? "11" : "12"));
                 EXPECT_EQ(map->mapFile, written.string());
             }
             EXPECT_TRUE(fs::exists(file.parent_path() / "M111.klm")) << "the old campaign keeps its maps";
             EXPECT_EQ(CurrentMapFolder + "/", root_ + "Copy/");
         }},
        {"the autosave is not written while the tree is empty",
         [&] {
             Tree().Clear();
             // With the last autosave at 0, a tick of one period plus 1 is due, so only the empty
             // tree can be what holds the file back.
             AutosaveTime = 0;
             EXPECT_FALSE(LeftPaneTimerTick(kAutosavePeriod + 1));
             EXPECT_FALSE(fs::exists(fs::path(root_) / "EditorWork" / kAutosaveFileName));
             AddCampaignNode(Tree());
             // The refused call at period + 1 has still moved the time on. The difference is now 2
             // * period - (period + 1), one tick short of a period. At 2 * period + 2 it is period
             // + 1 and the autosave is written.
             EXPECT_FALSE(LeftPaneTimerTick(2 * kAutosavePeriod)) << "not due yet";
             EXPECT_TRUE(LeftPaneTimerTick(2 * kAutosavePeriod + 2));
             EXPECT_TRUE(fs::exists(fs::path(root_) / "EditorWork" / kAutosaveFileName));
             // The tick difference is unsigned: a wrapped clock is a long time, not a negative one.
             AutosaveTime = 0xFFFFFF00u;
             // 0xFFFFFF00 lies 256 ticks before the wrap, so the unsigned difference is
             // kAutosavePeriod + 256 and the autosave is due.
             EXPECT_TRUE(LeftPaneTimerTick(kAutosavePeriod));
         }},
        {"after the autosave was restored the document is modified and has no path",
         [&] {
             ASSERT_TRUE(document_->OnOpenDocument(WriteCampaign().string()));
             // Called with an empty path in this form, it writes the autosave into "EditorWork",
             // with each map's copy marked by a leading "~". Copying clears writeMapIntoSavedGame,
             // which is what keeps the next autosave from copying the same map again.
             ASSERT_TRUE(WriteCampaignFile(Tree(), "", false, true));
             EXPECT_EQ(WorkFile("~M111.klm"), "map M111");
             EXPECT_EQ(Find("M1")->children[0]->WorldRecord()->writeMapIntoSavedGame, 0);
             // Empties the tree, so the labels checked after the restore can only have come from
             // the autosave file.
             document_->OnNewDocument();
             // Left pane commands are queued in this global and carried out by the next
             // RefreshLeftView, which also sets it back to kLeftPaneNone.
             LEFT_PANE_COMMAND = kLeftPaneReadAutosave;
             RefreshLeftView();
             EXPECT_EQ(Labels(), (std::vector<std::string>{"C", "M1", "M1", "M2", "S", "S"}));
             EXPECT_TRUE(document_->IsModified());
             EXPECT_EQ(document_->GetPathName(), "");
             EXPECT_TRUE(MapsInWorkFolder);
             EXPECT_EQ(Find("M1")->children[0]->mapFile, root_ + "EditorWork/~M111.klm");
             EXPECT_EQ(Find("M1")->children[0]->WorldRecord()->writeMapOnSave, 1) << "a save writes it from the copy";
         }},
        {"deleting a mission with a map deletes the map's file and rewrites the campaign file at once",
         [&] {
             const fs::path file = WriteCampaign();
             ASSERT_TRUE(document_->OnOpenDocument(file.string()));
             Select("M1");
             LEFT_PANE_COMMAND = kLeftPaneDeleteNode;
             RefreshLeftView();
             EXPECT_EQ(LEFT_PANE_COMMAND, kLeftPaneNone);
             EXPECT_FALSE(fs::exists(file.parent_path() / "M111.klm"));
             EXPECT_TRUE(fs::exists(file.parent_path() / "S12.klm"));
             // The campaign file was rewritten as part of the deletion, so the document and the
             // disk agree and nothing is left to save.
             EXPECT_FALSE(document_->IsModified());
             EXPECT_EQ(SelectedNodeKind, kNothingSelected);
             EXPECT_TRUE(LawRebuildRequested);
             // Reads the file from disk into a separate tree, because the document's own tree
             // would not prove that it was written. Of six nodes "M1" and its map are gone, which
             // leaves four.
             CampaignTree read;
             std::vector<uint8_t> bytes;
             ASSERT_TRUE(kl::ReadWholeFile(file, bytes));
             kl::ByteReader in(bytes);
             ASSERT_TRUE(ReadCampaignTree(in, false, String(), read));
             EXPECT_EQ(read.NodeCount(), 4u);
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning the new document destroys the old one with its nodes. The selection is global
        // and points into those records, so it is reset before anything else uses it. The two
        // folders are removed so that a row does not find maps or an autosave of the row before.
        document_ = std::make_unique<CEditKLEditorDoc>();
        ResetEditorSelection();
        document_->OnNewDocument();
        fs::remove_all(fs::path(root_) / "Camp");
        fs::remove_all(fs::path(root_) / "EditorWork");
        c.check();
    }
}

TEST_F(CampaignTreeTest, FilesWithoutTheirShapeAreRefusedAndTheOpenTreeStays) {
    const fs::path good = WriteCampaign();
    ASSERT_TRUE(document_->OnOpenDocument(good.string()));
    const std::string whole = ReadFileText(good);
    Company campaign;
    Mission mission, single;
    single.flagByte = 1;
    World world;
    world.rows = world.columns = 6;
    // Adds the closing byte to whatever fill writes. Each file is thus complete at its end, and
    // the reason for a refusal is the order or kind of its nodes rather than a missing end.
    auto file_of = [](const std::function<void(kl::ByteWriter&)>& fill) {
        kl::ByteWriter out;
        fill(out);
        out.U8(kCampaignFileEnd);
        return std::string(out.bytes().begin(), out.bytes().end());
    };
    struct CASE {
        const char* name;
        // Empty means that no file is created, which is how the "missing.klc" row gets its
        // unreadable path.
        std::string bytes;
        bool opens;
        const char* line;  // part of the line in "error.log"
    };
    const CASE cases[] = {
        {"missing.klc", "", false, "cannot be read"},
        {"cut.klc", whole.substr(0, whole.size() / 2), false, "does not fit"},
        {"no_end.klc", whole.substr(0, whole.size() - 1), false, "ends before its closing byte"},
        {"kind.klc", file_of([&](kl::ByteWriter& out) { PutNode(out, "odd", 7, 1, campaign); }), false, "unknown kind"},
        {"orphan_mission.klc", file_of([&](kl::ByteWriter& out) { PutNode(out, "M", 1, 0, mission); }), false,
         "no campaign"},
        {"after_single.klc", file_of([&](kl::ByteWriter& out) {
             // "M" has no top-level byte and follows a single mission. The earlier "C" does not
             // count as its parent any more: the single mission has ended that campaign.
             PutNode(out, "C", 0, 1, campaign);
             PutNode(out, "S", 1, 1, single);
             PutNode(out, "M", 1, 0, mission);
         }),
         false, "no campaign"},
        {"orphan_map.klc", file_of([&](kl::ByteWriter& out) {
             PutNode(out, "C", 0, 1, campaign);
             PutNode(out, "W", 2, 0, world);
         }),
         false, "no mission"},
        {"top_map.klc", file_of([&](kl::ByteWriter& out) {
             // The byte that makes a mission stand alone does not do so for a map. With it set,
             // the map is not taken as a child of "S", so it has no mission.
             PutNode(out, "S", 1, 1, single);
             PutNode(out, "W", 2, 1, world);
         }),
         false, "no mission"},
        {"two_maps.klc", file_of([&](kl::ByteWriter& out) {
             // More than the editor itself allows, since AddMapNode gives null for a second map.
             // The reader accepts it, and writing the tree again must give the same bytes, so such
             // a file loses nothing by being opened.
             PutNode(out, "S", 1, 1, single);
             PutNode(out, "W", 2, 0, world);
             PutNode(out, "X", 2, 0, world);
         }),
         true, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = fs::path(root_) / c.name;
        if (!c.bytes.empty()) WriteFileText(path, c.bytes);
        ASSERT_TRUE(document_->OnOpenDocument(good.string()));
        // Set after the good file is open, because opening it clears the mark. A refused file must
        // leave the mark and the path alone, and on an unmodified document a wrongly cleared mark
        // would not show.
        MarkDocumentModified();
        Lines().clear();
        EXPECT_EQ(document_->OnOpenDocument(path.string()), c.opens);
        if (c.opens) {
            // The message is built only when the check fails, that is when there is a line, so
            // front() is not called on an empty list.
            EXPECT_TRUE(Lines().empty()) << Lines().front();
            EXPECT_EQ(Labels(), (std::vector<std::string>{"S", "W", "X"})) << "a second map is kept";
            EXPECT_EQ(Find("S")->MissionRecord()->worldCount, 2);
            kl::ByteWriter out;
            ASSERT_TRUE(WriteCampaignTree(Tree(), out, false));
            EXPECT_EQ(std::string(out.bytes().begin(), out.bytes().end()), c.bytes);
            // Skips the checks for refused files. They would also search for c.line, which is null
            // in a row that opens.
            continue;
        }
        EXPECT_EQ(Labels(), (std::vector<std::string>{"C", "M1", "M1", "M2", "S", "S"})) << "the old tree stays";
        EXPECT_TRUE(document_->IsModified());
        EXPECT_EQ(document_->GetPathName(), good.string());
        // One refusal gives exactly one line, and it names both the file and the reason.
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_NE(Lines()[0].find(c.name), std::string::npos) << Lines()[0];
        EXPECT_NE(Lines()[0].find(c.line), std::string::npos) << Lines()[0];
    }
}

TEST_F(CampaignTreeTest, RenamingChecksTheNameAndMovesTheMapAtTheNextSave) {
    const fs::path file = WriteCampaign();
    ASSERT_TRUE(document_->OnOpenDocument(file.string()));
    // The node and the mission record are held across all the renames and the save below, which
    // change them in place. Opening a document again in between would leave both dangling.
    Node* map = Find("M1")->children[0].get();
    Mission& mission = *Find("M1")->MissionRecord();
    // Two areas, so that both sides are seen: the one that names the map "M1" must follow its new
    // name, the one that names "Other" must not change.
    mission.locationCount = 2;
    mission.locations[0].worldName = "M1";
    mission.locations[1].worldName = "Other";
    struct CASE {
        const char* text;  // UTF-8
        RenameResult result;
        const char* label;  // afterwards, UTF-8
    };
    const std::string long_name(120, 'x');
    const CASE cases[] = {
        {"a/b", RenameResult::kNotAFileName, "M1"},
        {"a\\b", RenameResult::kNotAFileName, "M1"},
        {"up..", RenameResult::kNotAFileName, "M1"},
        {"tab\tname", RenameResult::kNotAFileName, "M1"},
        {"日本", RenameResult::kNotCodePage, "M1"},
        {"Застава", RenameResult::kRenamed, "Застава"},
    };
    // The rows run in order on the same map. The refused names come first and must leave both
    // label and record at "M1"; the last row is the one that renames, and the checks after the
    // loop build on it.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RenameNode(Tree(), *map, c.text), c.result);
        // Labels and names are stored in code page 1251 while the table is UTF-8, hence the
        // conversion. Cyrillic has a place in that code page and the Japanese text has none, so
        // the latter gives kNotCodePage.
        EXPECT_EQ(kl::Cp1251ToUtf8(map->header.label.view()), c.label);
        EXPECT_EQ(kl::Cp1251ToUtf8(map->WorldRecord()->name.view()), c.label);
    }
    EXPECT_EQ(kl::Cp1251ToUtf8(mission.locations[0].worldName.view()), "Застава") << "its areas follow";
    EXPECT_EQ(mission.locations[1].worldName.view(), "Other");
    EXPECT_TRUE(document_->IsModified());
    // The campaign file on disk still names the old file: it stays until the save.
    EXPECT_TRUE(fs::exists(file.parent_path() / "M111.klm"));
    ASSERT_TRUE(document_->OnSaveDocument(file.string()));
    EXPECT_FALSE(fs::exists(file.parent_path() / "M111.klm"));
    // The new name with the old id gives the file name: "Застава" and 11. The file was moved to it
    // by the save, not by the renaming.
    EXPECT_EQ(ReadFileText(file.parent_path() / "Застава11.klm"), "map M111") << "byte for byte";
    EXPECT_EQ(map->WorldRecord()->mapId, 11) << "a plain save keeps the id";

    // A mission's name is no file name: separators are fine, a long text is cut.
    EXPECT_EQ(RenameNode(Tree(), *Find("M2"), "Part 1/2"), RenameResult::kRenamed);
    EXPECT_EQ(RenameNode(Tree(), *Find("Part 1/2"), long_name), RenameResult::kRenamed);
    EXPECT_EQ(Find(long_name.substr(0, kTreeLabelLimit).c_str())->MissionRecord()->name.view(),
              long_name.substr(0, kTreeLabelLimit));

    // A map never written renames its areas too.
    Node* fresh = Find(long_name.substr(0, kTreeLabelLimit).c_str());
    SelectCampaignNode(Tree(), fresh);
    Node* added = AddMapNode(Tree());
    ASSERT_NE(added, nullptr);
    Mission& second = *fresh->MissionRecord();
    second.locationCount = 1;
    // A new map takes the name of its mission, so an area with the mission's name refers to the
    // map added above and has to follow it to "Isle".
    second.locations[0].worldName = second.name;
    EXPECT_EQ(RenameNode(Tree(), *added, "Isle"), RenameResult::kRenamed);
    EXPECT_EQ(second.locations[0].worldName.view(), "Isle");
    EXPECT_EQ(added->WorldRecord()->writeMapOnSave, 0) << "nothing to write yet";
}

TEST_F(CampaignTreeTest, ASaveThatFailsLeavesEverythingAsItWas) {
    const fs::path file = WriteCampaign();
    ASSERT_TRUE(document_->OnOpenDocument(file.string()));
    MarkDocumentModified();
    // The campaign file's place in the new folder is taken by a folder: the maps are written
    // first and must go again.
    const fs::path other = fs::path(root_) / "Other";
    // A folder cannot be replaced by the campaign file, so the last step of the save fails after
    // the maps have been written.
    fs::create_directories(other / "Camp.klc");
    Node* m1 = Find("M1")->children[0].get();
    EXPECT_FALSE(document_->OnSaveDocument((other / "Camp.klc").string()));
    // The one entry counted is the "Camp.klc" folder itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1) << "no map left behind";
    // A save to a new path gives the maps new ids, paths and marks before its outcome is known.
    // After a failure all of them must be back, or the next plain save would look for maps under
    // ids that have no file.
    EXPECT_EQ(m1->WorldRecord()->mapId, 11);
    EXPECT_EQ(m1->WorldRecord()->writeMapOnSave, 0);
    EXPECT_EQ(m1->mapFile, root_ + "Camp/M111.klm");
    EXPECT_TRUE(document_->IsModified());
    EXPECT_EQ(document_->GetPathName(), file.string());
    EXPECT_EQ(CurrentMapFolder + "/", root_ + "Camp/");
    EXPECT_FALSE(Lines().empty());

    // A map whose file is gone is left out with a line; the rest is saved.
    fs::remove(file.parent_path() / "S12.klm");
    Lines().clear();
    // A new path again, so each map has to be written and the missing one is noticed. The save
    // still answers true: a map without a file costs a line in the log, not the rest of the
    // campaign.
    const fs::path copy = fs::path(root_) / "Copy.klc";
    EXPECT_TRUE(document_->OnSaveDocument(copy.string()));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("no file holds it"), std::string::npos) << Lines()[0];
}

TEST_F(CampaignTreeTest, NewIdsAvoidFilesOfTheSameName) {
    const fs::path file = WriteCampaign();
    ASSERT_TRUE(document_->OnOpenDocument(file.string()));
    // The id "M1" draws first (it comes first in the tree) is taken by a file in the new folder.
    const uint32_t state = RANDOM_STATE;
    // Draws once only to learn which id comes next. The state is then put back, so the save starts
    // from the same draw and meets the file planted under that id.
    const int32_t first = DrawMapId(nullptr);
    RANDOM_STATE = state;
    const fs::path other = fs::path(root_) / "Full";
    fs::create_directories(other);
    WriteFileText(other / ("M1" + std::to_string(first) + ".klm"), "taken");
    ASSERT_TRUE(document_->OnSaveDocument((other / "Full.klc").string()));
    const int32_t id = Find("M1")->children[0]->WorldRecord()->mapId;
    EXPECT_NE(id, first);
    EXPECT_GE(id, 1);
    EXPECT_EQ(ReadFileText(other / ("M1" + std::to_string(id) + ".klm")), "map M111");
    // The file that was already there must not be overwritten, even though its name fits the map
    // exactly.
    EXPECT_EQ(ReadFileText(other / ("M1" + std::to_string(first) + ".klm")), "taken");
}

TEST_F(CampaignTreeTest, TheAutosaveCopiesEachMapOnceAndTheExitRemovesOnlyItsFiles) {
    ASSERT_TRUE(document_->OnOpenDocument(WriteCampaign().string()));
    ASSERT_TRUE(WriteCampaignFile(Tree(), "", false, true));
    const fs::path work = fs::path(root_) / "EditorWork";
    EXPECT_EQ(WorkFile("~S12.klm"), "map S12");
    const auto copied = fs::last_write_time(work / "~S12.klm");
    // Nothing has changed since the first autosave, so the map's copy must keep its write time.
    ASSERT_TRUE(WriteCampaignFile(Tree(), "", false, true));
    EXPECT_EQ(fs::last_write_time(work / "~S12.klm"), copied) << "copied once";
    // A renamed map's copy takes the new name; the old copy goes.
    ASSERT_EQ(RenameNode(Tree(), *Find("S")->children[0], "T"), RenameResult::kRenamed);
    ASSERT_TRUE(WriteCampaignFile(Tree(), "", false, true));
    EXPECT_FALSE(fs::exists(work / "~S12.klm"));
    EXPECT_EQ(WorkFile("~T12.klm"), "map S12");
    EXPECT_EQ(Find("S")->children[0]->mapFile, root_ + "Camp/S12.klm") << "the campaign's file stays until a save";

    // A file that the editor did not make. Emptying the work folder has to go by the editor's own
    // files and must not remove the folder as a whole.
    WriteFileText(work / "notes.txt", "kept");
    EmptyEditorWorkFolder();
    EXPECT_FALSE(fs::exists(work / kAutosaveFileName));
    EXPECT_FALSE(fs::exists(work / "~T12.klm"));
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
}

TEST_F(CampaignTreeTest, AddCommandsPlaceTheirNodesAndMarkTheDocument) {
    struct CASE {
        const char* selected;  // none: nothing
        int32_t command;
        bool added;
        const char* parent;  // of the new node, none: the top level
    };
    // A mission selected inside a campaign stands for that campaign, so the new one becomes its
    // sibling: "M2" gives the parent "C". "S" has no campaign to add to, and "M1" already has its
    // map, so both refuse.
    const CASE cases[] = {
        {nullptr, kTreeAddCampaign, true, nullptr},
        {nullptr, kTreeAddMission, false, nullptr},
        {"C", kTreeAddMission, true, "C"},
        {"M2", kTreeAddMission, true, "C"},
        {"S", kTreeAddMission, false, nullptr},
        {"C", kTreeAddSingleMission, true, nullptr},
        {"M2", kTreeAddMap, true, "M2"},
        {"M1", kTreeAddMap, false, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.selected ? c.selected : "-") + " " + std::to_string(c.command));
        // Opening the file again undoes the node added by the row before and clears the modified
        // mark, which the check below compares with c.added.
        ASSERT_TRUE(document_->OnOpenDocument(WriteCampaign().string()));
        Select(c.selected);
        const size_t before = Tree().NodeCount();
        EXPECT_EQ(RunTreeCommand(Tree(), c.command), c.added);
        EXPECT_EQ(Tree().NodeCount(), before + (c.added ? 1 : 0));
        EXPECT_EQ(document_->IsModified(), c.added);
        if (!c.added) continue;
        Node* added = Tree().Selected();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->parent ? std::string(added->parent->header.label.view()) : std::string(),
                  c.parent ? c.parent : "");
        EXPECT_EQ(added->header.selectedImage, added->Kind());
        if (Mission* mission = added->MissionRecord()) {
            EXPECT_EQ(mission->flagByte, added->parent ? 0 : 1);
        }
        if (World* world = added->WorldRecord()) {
            // "M2" is the only row that adds a map, and the world takes its mission's name.
            EXPECT_EQ(world->name.view(), "M2");
        }
    }
    // The delete commands only queue the left pane's command.
    Select("C");
    // True means that the command was taken, not that the node is gone: the deletion and its
    // question wait for RefreshLeftView.
    EXPECT_TRUE(RunTreeCommand(Tree(), kTreeDeleteCampaign));
    EXPECT_EQ(LEFT_PANE_COMMAND, kLeftPaneDeleteNode);
    // Answers no in place of the user. The command is dropped all the same, so a refused deletion
    // does not come up again at the next refresh.
    GetLeftPaneHooks().confirmDelete = [] { return false; };
    RefreshLeftView();
    EXPECT_NE(Find("C"), nullptr) << "not confirmed";
    EXPECT_EQ(LEFT_PANE_COMMAND, kLeftPaneNone);
}

}  // namespace
}  // namespace kl::test
