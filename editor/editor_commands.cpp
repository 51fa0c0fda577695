/*
 * Holds the editor's commands, menus, tool bar and law popups as constant tables and hands out
 * views of them. Menus and tool bar list only ids; the texts, keys and check marks belong to the
 * command rows, which FindEditorCommand looks up by id. The tables live as long as the program, so
 * the spans and row pointers handed out stay valid.
 */
#include "editor/editor_commands.h"

#include <array>

#include "engine/text/language_texts.h"

namespace {

// Save and Save As stay enabled; Exit has no key (Ctrl+Q is the mission export).
constexpr EDITOR_COMMAND kCommands[] = {
    {kCommandFileNew, "&New", LngLabel("MNew"), {"Ctrl+N", nullptr}, false},
    {kCommandFileOpen, "&Open...", LngLabel("MOpen"), {"Ctrl+O", nullptr}, false},
    {kCommandFileSave, "&Save", LngLabel("MSave"), {"Ctrl+S", nullptr}, false},
    {kCommandFileSaveAs, "Save &As...", LngLabel("MSave As"), {nullptr, nullptr}, false},
    {kCommandLanguage, "&Language", LngLabel("MLanguage"), {"Ctrl+L", nullptr}, false},
    {kCommandExit, "E&xit", LngLabel("MExit"), {nullptr, nullptr}, false},
    {kCommandUndo, "&Undo", LngLabel("MUndo"), {"Ctrl+Z", "Alt+Backspace"}, false},
    {kCommandRedo, "&Redo", LngLabel("MRedo"), {"Ctrl+Shift+Z", nullptr}, false},
    {kCommandToolbar, "&Toolbar", LngLabel("MToolbar"), {nullptr, nullptr}, true},
    {kCommandDiagnosticMap, "Diagnostic map", LngLabel("MDiagnostic map"), {"Ctrl+M", nullptr}, true},
    {kCommandMissionTree, "Tree of the missions", LngLabel("MTree of the mission"), {"Ctrl+T", nullptr}, true},
    {kCommandHelp, "Help", LngLabel("MHelp2"), {"F1", nullptr}, false},
    {kCommandAbout, "&About EditKL...", LngLabel("MAbout EditKL"), {nullptr, nullptr}, false},
    {kCommandCopy, nullptr, nullptr, {"Ctrl+C", "Ctrl+Ins"}, false},
    {kCommandCut, nullptr, nullptr, {"Ctrl+X", "Shift+Del"}, false},
    {kCommandPaste, nullptr, nullptr, {"Ctrl+V", "Shift+Ins"}, false},
    {kCommandExportMission, nullptr, nullptr, {"Ctrl+Q", nullptr}, false},
    {kCommandNextPane, nullptr, nullptr, {"F6", nullptr}, false},
    {kCommandPreviousPane, nullptr, nullptr, {"Shift+F6", nullptr}, false},
};

// Neither kCommandNone nor kCommandRecentFile has a row in kCommands, so whoever walks these items
// has to test for both before looking an id up. The single recent-file id, set between two
// separators, stands for the whole list of up to four entries.
constexpr int kFileItems[] = {kCommandFileNew,  kCommandFileOpen,   kCommandFileSave, kCommandFileSaveAs,
                              kCommandLanguage, kCommandNone,       kCommandRecentFile, kCommandNone,
                              kCommandExit};
constexpr int kEditItems[] = {kCommandUndo, kCommandRedo};
// All three are checkable rows: they switch a part of the view on and off.
constexpr int kViewItems[] = {kCommandToolbar, kCommandDiagnosticMap, kCommandMissionTree};
constexpr int kHelpItems[] = {kCommandHelp, kCommandAbout};

// Each span takes its length from its array, so an id added to an array above shows up in the menu
// with no count to adjust.
const EDITOR_MENU kMenus[] = {
    {"&File", LngLabel("MFile"), kFileItems},
    {"&Edit", LngLabel("MEdit"), kEditItems},
    {"&View", LngLabel("MView"), kViewItems},
    {"&Help", LngLabel("MHelp"), kHelpItems},
};

// Three groups: New and Open, then Save, then About.
constexpr int kToolbar[] = {kCommandFileNew, kCommandFileOpen, kCommandNone, kCommandFileSave, kCommandNone,
                            kCommandAbout};

// Ids 111, 112 and 120 (add, delete and paste law) are the same in all three popups, so they need
// one handler each. The "after last" items have ids of their own: 113 adds a condition at the end,
// while 114 in the condition popup is the plain add. Separators carry a null label, so the id must
// be tested before the label is read.
constexpr LAW_POPUP_ITEM kLawItems[] = {
    {113, LngLabel("Add condition after last"), false}, {121, LngLabel("Paste condition after last"), true},
    {0, nullptr, false},
    {116, LngLabel("Add action after last"), false},    {123, LngLabel("Paste action after last"), true},
    {0, nullptr, false},
    {111, LngLabel("Add law"), false},                  {112, LngLabel("Delete law"), false},
    {126, LngLabel("Cut law"), false},                  {125, LngLabel("Copy law"), false},
    {120, LngLabel("Paste law"), true},
};
constexpr LAW_POPUP_ITEM kConditionItems[] = {
    {114, LngLabel("Add condition"), false}, {115, LngLabel("Delete condition"), false},
    {128, LngLabel("Cut condition"), false}, {127, LngLabel("Copy condition"), false},
    {122, LngLabel("Paste condition"), true}, {0, nullptr, false},
    {111, LngLabel("Add law"), false},       {112, LngLabel("Delete law"), false},
    {120, LngLabel("Paste law"), true},
};
constexpr LAW_POPUP_ITEM kActionItems[] = {
    {117, LngLabel("Add action"), false}, {118, LngLabel("Delete action"), false},
    {130, LngLabel("Cut action"), false}, {129, LngLabel("Copy action"), false},
    {124, LngLabel("Paste action"), true}, {0, nullptr, false},
    {111, LngLabel("Add law"), false},    {112, LngLabel("Delete law"), false},
    {120, LngLabel("Paste law"), true},
};

}  // namespace

std::span<const EDITOR_COMMAND> EditorCommands() { return kCommands; }

// A linear search is enough for so short a table. The result is null for separators and the
// recent-file place as well as for unknown ids, so it must be checked before use.
const EDITOR_COMMAND* FindEditorCommand(int id) {
    for (const EDITOR_COMMAND& command : kCommands)
        if (command.id == id) return &command;
    return nullptr;
}

std::span<const EDITOR_MENU> EditorMenus() { return kMenus; }

std::span<const int> EditorToolbar() { return kToolbar; }

// Any other value, kLawPopupCount included, yields an empty span, so a loop over the result simply
// does nothing.
std::span<const LAW_POPUP_ITEM> LawPopupItems(LawPopup popup) {
    switch (popup) {
        case kLawPopup: return kLawItems;
        case kConditionPopup: return kConditionItems;
        case kActionPopup: return kActionItems;
        default: return {};
    }
}
