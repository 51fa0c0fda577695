// The campaign tree in the editor's window on copies of the sample campaign: what it shows,
// saving in place and under a new path, the autosave across a restart, a user's script of
// renames, an addition and a deletion that the game then plays, and the program's --save-as.
#include <QProcess>

#include <algorithm>
#include <map>

#include "data/campaign_file.h"
#include "data/catalogue.h"
#include "editor/campaign_tree_file.h"
#include "editor/editor_selection.h"
#include "editor/left_pane.h"
#include "editor/tree_commands.h"
#include "engine/base/cp1251.h"
#include "tests/editor/qt/editor_window_fixture.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

// Every file below the folder by its relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    // Two of these maps are equal only when the folders hold the same file names with the same
    // bytes, so an extra or lost file shows as well. Empty folders leave no trace. The folder must
    // exist, or the iterator throws.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFileText(entry.path());
    return files;
}

// The labels of the items in the order the tree shows them, children indented by two spaces.
std::vector<std::string> ShownItems(const QTreeWidget& tree) {
    std::vector<std::string> shown;
    // The lambda gets itself as `self`, since it can't use its own name while `add` is still being
    // initialised. The return type is written out because it can't be deduced from a body that
    // calls itself. A map at depth 2 gets four spaces.
    auto add = [&](QTreeWidgetItem* item, int depth, auto&& self) -> void {
        shown.push_back(std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString());
        for (int i = 0; i < item->childCount(); ++i) self(item->child(i), depth + 1, self);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) add(tree.topLevelItem(i), 0, add);
    return shown;
}

// Campaigns stand at depth 0, missions at 1 and maps at 2. A mission and its map share one label,
// so Item(label) gives the mission and Item(label, 1) its map.
const std::vector<std::string> kSampleTree = {
    "Karvon Frontier", "  Outpost", "    Outpost",       "  Crossing", "    Crossing",
    "  Stronghold",    "    Stronghold", "Rovivadi Awakening", "  Shrine", "    Shrine"};

class EditorWindowTree : public EditorWindowTest {};

TEST_F(EditorWindowTree, TheSampleCampaignShowsItsTreeWithThePicturesOfItsKinds) {
    CMainFrame& frame = Start();
    EXPECT_EQ(ShownItems(Tree()), kSampleTree);
    EXPECT_EQ(LeftPaneView->TreePanel().windowTitle().toStdString(), "Дерево миссий");
    for (const char* label : {"Karvon Frontier", "Outpost", "Shrine"}) {
        QTreeWidgetItem* item = Item(label);
        ASSERT_NE(item, nullptr) << label;
        EXPECT_FALSE(item->icon(0).isNull()) << label;
        // An item without children has nothing to expand and passes on the second condition.
        EXPECT_TRUE(item->isExpanded() || item->childCount() == 0) << label;
    }
    // The three pictures differ and black is transparent.
    const QImage campaign = Item("Karvon Frontier")->icon(0).pixmap(16, 16).toImage();
    const QImage map = Item("Outpost", 1)->icon(0).pixmap(16, 16).toImage();
    EXPECT_NE(campaign, map);
    // Pixel 15, 15 is the bottom right corner of the 16 by 16 picture.
    EXPECT_EQ(qAlpha(campaign.pixel(15, 15)), 0);
    // The first "Crossing" is the mission, not the map below it, and the click must set the
    // selected kind to match.
    Click(Item("Crossing"));
    EXPECT_EQ(SelectedNodeKind, kCampaignNodeMission);
    WritePicture(frame, "editor-tree.png");
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(EditorWindowTree, SavedInPlaceEveryFileStaysAndUnderANewPathEveryMapIsCopiedExactly) {
    CMainFrame& frame = Start();
    const fs::path maps = root_ / "Maps";
    const std::map<std::string, std::string> before = FilesBelow(maps);
    ASSERT_TRUE(frame.SaveDocument());
    // Compared inside EXPECT_TRUE, so that a difference doesn't print the bytes of every map.
    EXPECT_TRUE(FilesBelow(maps) == before) << "every file of the folder as it was";

    const fs::path empty = root_ / "Elsewhere";
    fs::create_directories(empty);
    ASSERT_TRUE(frame.SaveDocumentTo((empty / "Copy.klc").string()));
    const std::map<std::string, std::string> copied = FilesBelow(empty);
    // The campaign file and its four maps.
    EXPECT_EQ(copied.size(), 5u);
    for (const char* world : {"Outpost301", "Crossing302", "Stronghold303", "Shrine401"}) {
        // Cuts off the three digits of the id: "Outpost301" becomes "Outpost". The copy's id isn't
        // known beforehand, so its file is looked up by name and extension.
        const std::string name(world, std::string(world).size() - 3);
        int found = 0;
        for (const auto& [file, bytes] : copied) {
            if (!file.starts_with(name) || !file.ends_with(".klm")) continue;
            ++found;
            // The keys of `before` are relative to Maps, hence the "Campaign/" in front. at()
            // throws when the original isn't there.
            EXPECT_TRUE(bytes == before.at(std::string("Campaign/") + world + ".klm")) << file;
            EXPECT_NE(file, std::string(world) + ".klm") << "a new id";
        }
        // One copy for each map: none would be a lost map, two a map written twice.
        EXPECT_EQ(found, 1) << world;
    }
    // The copy reads back as the same tree.
    ASSERT_TRUE(frame.OpenFile((empty / "Copy.klc").string()));
    EXPECT_EQ(ShownItems(Tree()), kSampleTree);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(EditorWindowTree, AnAutosaveLeftByAnExitThatNeverCameIsTheNextStartsTree) {
    Start();
    // Hands the tick a time just past the autosave period instead of waiting for it. The result
    // must be true, or there is no autosave to test.
    ASSERT_TRUE(LeftPaneTimerTick(AutosaveTime + kAutosavePeriod + 1));
    const fs::path work = root_ / "EditorWork";
    // Kept in memory, because the normal exit below empties the folder.
    const std::map<std::string, std::string> autosave = FilesBelow(work);
    EXPECT_EQ(autosave.size(), 5u) << "the tree and a copy of each map";
    EXPECT_FALSE(fs::exists(root_ / "autosave" / "~.kls")) << "not the game's folder";
    Stop();
    EXPECT_TRUE(FilesBelow(work).empty()) << "a normal exit leaves no autosave";
    // Puts the autosave back after the editor has cleaned up, which leaves the folder as a run
    // that broke off would.
    for (const auto& [file, bytes] : autosave) WriteFileText(work / file, bytes);

    Start("");
    // The restoring happens on a later timer tick, so the event loop has to run until the two
    // campaigns are there.
    ASSERT_TRUE(WaitFor([&] { return Tree().topLevelItemCount() == 2; }));
    EXPECT_EQ(ShownItems(Tree()), kSampleTree);
    // The restored tree belongs to no file yet: it counts as modified and has no path, and the
    // title shows both.
    EXPECT_TRUE(Document().IsModified());
    EXPECT_EQ(Document().GetPathName(), "");
    EXPECT_EQ(Title(), "Без названия * - EditKL");
    // Saved from the copies, the maps keep their ids.
    const fs::path to = root_ / "Restored";
    fs::create_directories(to);
    ASSERT_TRUE(Frame().SaveDocumentTo((to / "Campaign.klc").string()));
    // The originals under Maps serve as the measure: the restored save must match them in name, id
    // and bytes.
    EXPECT_TRUE(ReadFileText(to / "Shrine401.klm") == ReadFileText(root_ / "Maps/Campaign/Shrine401.klm"));
    EXPECT_TRUE(ReadFileText(to / "Campaign.klc") == ReadFileText(root_ / "Maps/Campaign/Campaign.klc"));
}

// What a map maker does, on a copy a person can look at afterwards.
TEST_F(EditorWindowTree, ScriptRenamesAddsDeletesAndSavesAndTheGamePlaysTheRenamedMission) {
    const fs::path copy = fs::path(KL_TEST_OUTPUT_DIR) / "editor-tree";
    fs::remove_all(copy);
    fs::create_directories(copy);
    CopyEditorSampleData(copy);
    // From here Start and ErrorLog work on this copy in the output folder and not on the temporary
    // one, which goes away with the test. It has to be set before Start.
    root_ = copy;
    CMainFrame& frame = Start();
    const fs::path folder = copy / "Maps/Campaign";
    auto picture = [&](const char* name) {
        EXPECT_TRUE(frame.grab().save(QString::fromStdString((copy / name).string()), "PNG")) << name;
    };

    // Finds the mission, the first item with this label. Once that is renamed, the map is the one
    // "Outpost" left, so the same call then reaches the map.
    Rename(Item("Outpost"), QStringLiteral("Застава"));
    Rename(Item("Outpost"), QStringLiteral("Застава"));  // the map, which kept its name
    picture("1-renamed.png");
    ChooseFromPopup(Item("Rovivadi Awakening"), QStringLiteral("Добавить миссию"));
    // Adding a mission opens the label editor on the new item; TypeLabel waits for it, types the
    // name and closes it with Return.
    TypeLabel(QStringLiteral("Миссия 3"));
    picture("2-added.png");
    {
        ModalAnswers answers;
        // Queued before the popup is used, since the question appears while the menu entry's click
        // is being handled.
        answers.Click(QStringLiteral("OK"));
        ChooseFromPopup(Item("Crossing"), QStringLiteral("Удалить миссию"));
        // Item finds missions and maps alike, so null means that the mission and its map, both
        // called "Crossing", have gone.
        ASSERT_TRUE(WaitFor([&] { return Item("Crossing") == nullptr; }));
        EXPECT_EQ(answers.Left(), 0u);
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_EQ(answers.Seen()[0], "Удалить выбранный элемент со всем, что в нём есть?");
    }
    // The offscreen platform gives the window back no activation after a box.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The deletion wrote the campaign file again at once, so the renamed map has moved too.
    EXPECT_FALSE(fs::exists(folder / "Crossing302.klm")) << "deleted with its mission";
    EXPECT_FALSE(fs::exists(folder / "Outpost301.klm"));
    EXPECT_FALSE(Document().IsModified());
    Rename(Item("Stronghold", 1), QStringLiteral("Stronghold"));  // unchanged: nothing to save
    // The rename to the same text changed nothing, so the document is marked by hand to give
    // Ctrl+S something to clear from the title.
    MarkDocumentModified();
    QTest::keyClick(&Tree(), Qt::Key_S, Qt::ControlModifier);
    picture("3-saved.png");
    EXPECT_EQ(Title(), "Campaign.klc - EditKL");
    // "Crossing" is missing with its map, and the added mission stands last in its campaign with
    // no map below it.
    EXPECT_EQ(ShownItems(Tree()), (std::vector<std::string>{"Karvon Frontier", "  Застава", "    Застава", "  Stronghold",
                                                            "    Stronghold", "Rovivadi Awakening", "  Shrine",
                                                            "    Shrine", "  Миссия 3"}));
    EXPECT_FALSE(fs::exists(folder / "Crossing302.klm"));
    EXPECT_FALSE(fs::exists(folder / "Outpost301.klm"));
    // The map has a new name but keeps its id 301. It is compared with the generated program
    // folder, because this copy's Outpost301.klm no longer exists.
    EXPECT_TRUE(ReadFileText(folder / "Застава301.klm") == ReadFileText(fs::path(KL_PROGRAM_DIR) / "Maps/Campaign/Outpost301.klm"))
        << "the renamed map, byte for byte";
    Stop();
    EXPECT_EQ(ErrorLog(), "");

    // The game's catalogue lists the campaign as saved.
    CEditKLDoc catalogue;
    // Reads the folder with the game's own catalogue code, so the saved file is judged by a second
    // reader besides the editor.
    catalogue.ScanCatalogueIn((copy / "Maps").string().c_str());
    std::vector<std::string> listed;
    for (const CAMPAIGN_ENTRY& campaign : catalogue.campaigns)
        for (const MAP_ENTRY& mission : campaign.missions)
            if (campaign.folder.view() == "Campaign")
            listed.push_back(std::string(campaign.name.view()) + "/" + kl::Cp1251ToUtf8(mission.name.view()));
    // Sorted so that the order of the scan doesn't matter. UTF-8 Cyrillic sorts after Latin
    // letters, which puts "Stronghold" before "Застава".
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Karvon Frontier/Stronghold", "Karvon Frontier/Застава",
                                                "Rovivadi Awakening/Shrine", "Rovivadi Awakening/Миссия 3"}));

    // And the game plays the renamed mission on its renamed map (a mission not found would play
    // the file's last one, "Миссия 3", which has no map).
    QProcess game;
    // Error output joins the normal output, so readAll below gets both and a failure prints the
    // whole of it.
    game.setProcessChannelMode(QProcess::MergedChannels);
    game.start(QStringLiteral(KL_SIM_RUN),
               {QStringLiteral("--data"), QString::fromStdString(copy.string()), QStringLiteral("--map"),
                QStringLiteral("Karvon Frontier"), QStringLiteral("--campaign"), QStringLiteral("Karvon Frontier"),
                QStringLiteral("--mission"), QStringLiteral("Застава"), QStringLiteral("--ticks"), QStringLiteral("24"),
                QStringLiteral("--census")});
    ASSERT_TRUE(game.waitForFinished(60000));
    const std::string output = game.readAll().toStdString();
    EXPECT_EQ(game.exitCode(), 0) << output;
    // The exit code alone wouldn't tell the renamed mission from one without a map; this text
    // shows that a map was loaded.
    EXPECT_NE(output.find("with 1 map layers"), std::string::npos) << output;
    EXPECT_EQ(ReadFileText(copy / "error.log"), "");
}

class EditorProgramSave : public EditorProgramTest {};

TEST_F(EditorProgramSave, SaveAsThroughTheDocumentEndsWithZeroOnlyWhenOpenedAndSaved) {
    const QString file = QStringLiteral("Maps/Campaign/Campaign.klc");
    const std::string kept = ReadFileText(root_ / "Maps/Campaign/Campaign.klc");
    // Saving to the path the file was opened from must keep its bytes. Both paths are relative to
    // the program folder, where Run starts the program.
    EXPECT_EQ(Run({file, QStringLiteral("--save-as"), file}), 0);
    EXPECT_EQ(ReadFileText(root_ / "Maps/Campaign/Campaign.klc"), kept) << "a plain save";
    fs::create_directories(root_ / "Out");
    EXPECT_EQ(Run({file, QStringLiteral("--save-as"), QStringLiteral("Out/Copy.klc")}), 0);
    EXPECT_TRUE(fs::exists(root_ / "Out/Copy.klc"));
    // Copy.klc and the four maps: a campaign file without its maps would pass the check above but
    // not this one.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "Out"), fs::directory_iterator()), 5);
    // A failed open and a failed save both give 1; the second fails because its target folder
    // doesn't exist. The switch without a path gives 2, as with --screenshot.
    EXPECT_EQ(Run({QStringLiteral("missing.klc"), QStringLiteral("--save-as"), QStringLiteral("Out/X.klc")}), 1);
    EXPECT_EQ(Run({file, QStringLiteral("--save-as"), QStringLiteral("no/such/folder/X.klc")}), 1);
    EXPECT_EQ(Run({file, QStringLiteral("--save-as")}), 2);
}

}  // namespace
}  // namespace kl::test
