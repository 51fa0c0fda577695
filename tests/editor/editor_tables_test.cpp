// The tables the window layer builds its menus, tool bar, keys and popups from, the recent-file
// list and the command line.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/editor_commands.h"
#include "editor/recent_files.h"

namespace {

// Checks the editor's static tables against each other and runs the recent-file list and the
// command-line parser through small examples. The first test collects command ids, keys and menu
// placements in sets, where a failed insert exposes a duplicate. Its tool-bar check relies on the
// menu pass having filled the placement set first. The remaining tests compare results with
// literal lists, so order matters as well as content.
TEST(EditorTables, CommandsMenusAndPopupsAreWholeAndUnique) {
    std::set<int> ids;
    std::set<std::string> keys;
    for (const EDITOR_COMMAND& command : EditorCommands()) {
        EXPECT_TRUE(ids.insert(command.id).second) << command.id;
        // The key slots of a command may be null, and those are skipped; a key string may belong
        // to one command only.
        for (const char* key : command.keys) {
            if (key) {
                EXPECT_TRUE(keys.insert(key).second) << key;
            }
        }
        EXPECT_EQ(command.menuText == nullptr, command.label == nullptr) << command.id;
        // Compares addresses, not contents: the lookup has to return the table's own entry, so the
        // table must stay in one place between calls.
        EXPECT_EQ(FindEditorCommand(command.id), &command);
    }
    EXPECT_EQ(FindEditorCommand(12345), nullptr);

    // Every menu and tool-bar item is a command with a menu text; each appears once.
    std::set<int> placed;
    std::vector<std::string> menus;
    for (const EDITOR_MENU& menu : EditorMenus()) {
        menus.emplace_back(menu.menuText);
        ASSERT_NE(menu.label, nullptr);
        for (int id : menu.items) {
            // These two ids are placeholders in the item list. They are exempt from both the
            // command lookup and the rule that an item appears once.
            if (id == kCommandNone || id == kCommandRecentFile) continue;
            const EDITOR_COMMAND* command = FindEditorCommand(id);
            ASSERT_NE(command, nullptr) << id;
            EXPECT_NE(command->menuText, nullptr) << id;
            EXPECT_TRUE(placed.insert(id).second) << id;
        }
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&View", "&Help"}));
    int buttons = 0;
    for (int id : EditorToolbar())
        if (id != kCommandNone) {
            ++buttons;
            // A button must repeat a command already placed in a menu, so the tool bar offers
            // nothing that the menus lack.
            EXPECT_TRUE(placed.count(id)) << id;
        }
    EXPECT_EQ(buttons, 4);

    // The sizes count the entries without an id and label too, so adding or dropping one of those
    // also changes the expected number.
    const size_t sizes[kLawPopupCount] = {11, 9, 9};
    for (int popup = 0; popup < kLawPopupCount; ++popup) {
        const auto items = LawPopupItems(static_cast<LawPopup>(popup));
        EXPECT_EQ(items.size(), sizes[popup]);
        for (const LAW_POPUP_ITEM& item : items) {
            EXPECT_EQ(item.id == 0, item.label == nullptr);
            // Only paste items wait for the clipboard.
            if (item.label) {
                EXPECT_EQ(item.startsDisabled, std::string(item.label).starts_with("Paste")) << item.label;
            }
        }
    }
}

TEST(EditorTables, KeysAsTheEditorGivesThem) {
    struct Case {
        int id;
        std::vector<std::string> keys;
    } cases[] = {
        {kCommandUndo, {"Ctrl+Z", "Alt+Backspace"}},
        {kCommandRedo, {"Ctrl+Shift+Z"}},
        {kCommandNextPane, {"F6"}},
        {kCommandPreviousPane, {"Shift+F6"}},
        {kCommandExportMission, {"Ctrl+Q"}},
        {kCommandExit, {}},
        {kCommandFileSaveAs, {}},
        {kCommandHelp, {"F1"}},
    };
    // Null slots are dropped before comparing, but the order of the rest is kept: Ctrl+Z has to
    // come before Alt+Backspace for undo. An empty list states that the command has no key at all.
    for (const Case& c : cases) {
        const EDITOR_COMMAND* command = FindEditorCommand(c.id);
        ASSERT_NE(command, nullptr) << c.id;
        std::vector<std::string> keys;
        for (const char* key : command->keys)
            if (key) keys.emplace_back(key);
        EXPECT_EQ(keys, c.keys) << c.id;
    }
}

TEST(EditorTables, RecentFilesKeepTheNewestFourOnce) {
    RecentFileList list;
    // Each path goes to the front, so after "e" the list would be e, d, c, b, a, and the oldest
    // one, "a", falls off the end.
    for (const char* path : {"a", "b", "c", "d", "e"}) list.Add(path);
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"e", "d", "c", "b"}));
    // A path already listed moves to the front instead of being added twice, so nothing is pushed
    // out.
    list.Add("c");
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"c", "e", "d", "b"}));
    // An empty path is ignored; otherwise it would stand in front of "c" in the next comparison.
    list.Add("");
    list.Remove("e");
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"c", "d", "b"}));
    // Unlike Add, Assign keeps the order it is given. The second "1" is dropped as a duplicate,
    // then "5" is cut because four paths are already held.
    list.Assign({"1", "2", "1", "3", "4", "5"});
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(EditorTables, CommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        bool registration;
        std::string file;
        std::string screenshot;
        bool valid;
        // The default lets rows without --save-as leave this column out.
        std::string saveAs = "";
    } cases[] = {
        {{}, false, "", "", true},
        {{"/RegServer"}, true, "", "", true},
        {{"-unregserver"}, true, "", "", true},
        {{"/UNREGSERVER", "x.klc"}, true, "x.klc", "", true},
        {{"/home/maps/Campaign.klc"}, false, "/home/maps/Campaign.klc", "", true},
        {{"-platform", "x.klc", "y.klc"}, false, "x.klc", "", true},
        {{"a.klc", "--screenshot", "out.png"}, false, "a.klc", "out.png", true},
        {{"--screenshot"}, false, "", "", false},
        {{"--save-as", "b.klc", "a.klc"}, false, "a.klc", "", true, "b.klc"},
        {{"a.klc", "--save-as"}, false, "a.klc", "", false},
    };
    // The rows show that registration switches work with either prefix and in either case, while a
    // path starting with a slash still counts as a file. An unknown switch is skipped, and the
    // first file wins over later ones. An option missing its value makes the line invalid, yet a
    // file read before it is kept.
    for (const Case& c : cases) {
        const EDITOR_COMMAND_LINE line = ParseEditorCommandLine(c.arguments);
        EXPECT_EQ(line.registration, c.registration) << c.arguments.size();
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.screenshot, c.screenshot);
        EXPECT_EQ(line.valid, c.valid);
        EXPECT_EQ(line.saveAs, c.saveAs);
    }
}

}  // namespace
