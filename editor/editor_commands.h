#pragma once
// The editor's command set: the ids of the main menu, the tool bar and the keys, with the
// menu's built-in texts and the language labels that replace them once the first document of
// the run exists, and the menu's layout. The window layer builds its menus and shortcuts from
// these tables only.
#include <span>

enum EditorCommand : int {
    kCommandNone = 0,
    kCommandFileNew = 57600,
    kCommandFileOpen = 57601,
    kCommandFileSave = 57603,
    kCommandFileSaveAs = 57604,
    kCommandLanguage = 32776,
    kCommandRecentFile = 57616,  // the first of the four recent-file entries
    kCommandExit = 57665,
    kCommandUndo = 57643,
    kCommandRedo = 57644,
    kCommandToolbar = 59392,
    kCommandDiagnosticMap = 32773,
    kCommandMissionTree = 32774,
    kCommandHelp = 57670,
    kCommandAbout = 57664,
    kCommandCopy = 57634,
    kCommandCut = 57635,
    kCommandPaste = 57637,
    kCommandExportMission = 32777,
    kCommandNextPane = 57680,
    kCommandPreviousPane = 57681,
};

constexpr int kRecentFileCount = 4;
constexpr int kCommandKeyCount = 2;

struct EDITOR_COMMAND {
    int id;
    // The menu's built-in text ("&New"), none for commands only reached by keys.
    const char* menuText;
    // The language label of the translated text, none when the item is not translated.
    const char* label;
    // Up to two keys in the portable form ("Ctrl+Shift+Z"), none for no key.
    const char* keys[kCommandKeyCount];
    // The item shows a check mark.
    bool checkable;
};
std::span<const EDITOR_COMMAND> EditorCommands();
// The row of the id, none for an unknown one.
const EDITOR_COMMAND* FindEditorCommand(int id);

// One drop-down menu: its built-in text and label, then its items in order; kCommandNone is
// a separator, kCommandRecentFile the place of the recent-file list.
struct EDITOR_MENU {
    const char* menuText;
    const char* label;
    std::span<const int> items;
};
std::span<const EDITOR_MENU> EditorMenus();

// The tool bar's buttons in order; kCommandNone is a separator.
std::span<const int> EditorToolbar();

// The law windows' popup menus: items in order (id 0 a separator), the paste items disabled
// until the law clipboard holds their kind.
struct LAW_POPUP_ITEM {
    int id;
    const char* label;
    bool startsDisabled;
};
enum LawPopup : int { kLawPopup = 0, kConditionPopup = 1, kActionPopup = 2, kLawPopupCount = 3 };
std::span<const LAW_POPUP_ITEM> LawPopupItems(LawPopup popup);
