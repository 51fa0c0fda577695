#pragma once
// The result screens: scene 6 lists the ten best results of all players, scene 7 the player's
// own results, scene 8 one game's statistics on four pages. A finished game (not a replay)
// shows in scene 8; its OK enters the game into the lists, keeps copies of its history in the
// player's folder and saves the profile.
#include "engine/game/scene.h"
#include "engine/gui/button.h"
#include "engine/gui/message_box.h"
#include "engine/text/magic_string.h"

class GResults;
class GSceneResultsAdvanced;
struct GAME_RESULT;
struct PLAYER_PROFILE;

// The controls of the result scenes.
enum RESULT_CONTROL : int {
    kResultsList = 120,
    kResultsHeader = 121,
    kResultsOk = 122,
    kResultsHistory = 123,
    kResultsDelete = 124,
    kResultsTitle = 125,
    kResultsPageTitle = 126,
    kResultsAdvanced = 33,
    kResultsCancel = 34,
};

// The title line of a result in scene 8: map (time).
CMagicString ResultTitleText(const GAME_RESULT& result);

class GSceneResults : public GScene {
public:
    static constexpr int kListWidth = 600;
    static constexpr int kListHeight = 540;
    static constexpr int kButtonWidth = 100;
    static constexpr int kButtonHeight = 20;

    // The list of results (with its header) in the middle of the screen and the buttons
    // "Menu Advanced" (33) and "Отмена" (34) below it. The profile is the catalogue's current
    // one; it outlives the scene.
    explicit GSceneResults(PLAYER_PROFILE* profile);

    // The entry a row of this scene's list carries (its index in the list shown); none when the
    // index is outside the list or the scene lists no results.
    virtual const GAME_RESULT* GetListedResult(int index);
    // Nothing on a result screen changes with time: the focus does not repaint it every tick.
    void HandleTick(uint32_t time) override { OnTick(time); }

    GResults* GetList() const;

protected:
    // The rows of a list of results: one per entry with a map text, each carrying the entry's
    // index, the Win icon when the entry's first player has won.
    template <class LIST>
    void FillRows(const LIST& results, int count);

    PLAYER_PROFILE* profile_;
};

// Scene 6.
class GSceneResultsBest : public GSceneResults {
public:
    using GSceneResults::GSceneResults;
    void OnEnter() override;
    const GAME_RESULT* GetListedResult(int index) override;
};

// Scene 7.
class GSceneResultsOwn : public GSceneResults {
public:
    using GSceneResults::GSceneResults;
    void OnEnter() override;
    const GAME_RESULT* GetListedResult(int index) override;
};

// Told that the result went into a list; its OK leads to the main menu.
class GMessageBoxAddedResult : public GMessageBox {
public:
    void OnConfirm() override;
};

// Asks whether the shown result's history copies go; OK deletes them and hides History and
// Delete.
class GMessageBoxHistoryDel : public GMessageBox {
public:
    explicit GMessageBoxHistoryDel(GSceneResultsAdvanced* scene) : scene_(scene) {}
    void OnConfirm() override;

private:
    GSceneResultsAdvanced* scene_;
};

// Scene 8's OK: back to the list the scene came from; after a game the result goes into the
// lists when a player has won a map game.
class GButtonAdvancedOK : public GButton {
public:
    void OnClick(int flags, int x, int y) override;
    GMessageBoxAddedResult& GetAddedBox() { return added_box_; }

private:
    GMessageBoxAddedResult added_box_;
};

// Scene 8.
class GSceneResultsAdvanced : public GSceneResults {
public:
    explicit GSceneResultsAdvanced(PLAYER_PROFILE* profile);

    // Page 0 of the held result, the list fitted to its rows, the buttons below it; History and
    // Delete only for a history copy of an earlier game (not right after a game).
    void OnEnter() override;
    const GAME_RESULT* GetListedResult(int) override { return nullptr; }

    // The result shown: the one a finished game fills, or a copy of a listed one.
    GAME_RESULT& HeldResult();
    // Button 124: asks whether the history copies go.
    void AskDeleteHistory();
    // The copies of the held result deleted; History and Delete hidden.
    void DeleteHistory();
    // The history buttons are offered.
    void ShowHistoryButtons(bool shown);
    bool EnteredFromGame() const;
    GMessageBoxHistoryDel& GetHistoryBox() { return history_box_; }

private:
    GMessageBoxHistoryDel history_box_{this};
};
