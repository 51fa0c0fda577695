#pragma once
// The result screens' tables. GTable: a list box whose rows are single lines of text laid out in
// up to ten columns (each cell centred in its column with blanks), with lines between the
// columns. GResults: a GTable with a header GTable above it that holds one game's result and
// shows it on four pages, one row per player; in the lists of results it shows one row per game.
#include <cstdint>

#include "data/player_profile.h"
#include "engine/gui/component_ref.h"
#include "engine/gui/list_box.h"

class GItemText;

class GTable : public GListBox {
public:
    static constexpr int kMaxColumns = 10;

    GTable() = default;

    // A press in a column of the rows (0 the first); passed on to the owner table when there is
    // one.
    virtual void OnColumnClick(int column);

    // One row of the cell texts: each cell centred between its column's edges, the first column
    // starting at the content offset.
    CMagicString ComposeRow(int font);
    // The table becomes a header: its rows deleted, each column as wide as its cell text in the
    // font plus 14, the composed row its only row.
    void SetHeaderRow(int font);
    // Width: the columns and both borders, less one; height: the content's and both borders.
    void GetPreferredSize(int& width, int& height);
    // A row of the cell texts composed in the font, appended, with the image (-1 none).
    GItemText* AddRow(int font, int image);
    // The header's column count and widths.
    void TakeColumns(const GTable& header);

    // While not selectable no row shows as selected.
    void PaintContent() override;
    // The lines between the columns, in the painter's border colour, when it draws borders.
    void OnPaint() override;
    // A press in the content selects the row under it, then reports the column it lies in.
    void HandleLeftDown(int flags, int x, int y) override;
    // Nothing in a table changes with time: the focus does not repaint it every tick.
    void HandleTick(uint32_t time) override { OnTick(time); }

    int GetPage() const { return page_; }
    GTable* GetOwnerTable() const { return owner_; }
    void SetOwnerTable(GTable* owner) { owner_ = owner; }
    int GetColumnCount() const { return column_count_; }
    void SetColumnCount(int count);
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    const CMagicString& GetCell(int column) const;
    void SetCell(int column, const CMagicString& text);
    bool IsSelectable() const { return selectable_ != 0; }
    void SetSelectable(bool selectable) { selectable_ = selectable ? 1 : 0; }

protected:
    int page_ = -1;
    GTable* owner_ = nullptr;
    int column_count_ = 0;
    int column_widths_[kMaxColumns] = {};
    CMagicString cells_[kMaxColumns];
    uint8_t selectable_ = 0;
};

// The pages of one game's statistics.
enum RESULT_PAGE : int {
    kResultPageTotals = 0,
    kResultPageResources = 1,
    kResultPageUnits = 2,
    kResultPageBuildings = 3,
    kResultPageCount = 4,
};

class GResults : public GTable {
public:
    static constexpr int kHeaderHeight = 22;
    // Room in front of a row's first cell for its 16-pixel icon.
    static constexpr int kIconRoom = 22;

    GResults() = default;
    // Takes the header out of its parent and deletes it.
    ~GResults() override;

    // The list with the image list of its rows' icons, and the header (a table with the same
    // parent, style, place and width, 22 high, id + 1).
    bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height, int identifier,
                GImageList* images) override;
    using GListBox::Create;
    // The header with the list.
    void SetVisible(bool visible) override;
    // Both tables take their preferred sizes and are centred on the display: the header at top,
    // the list 2 pixels below it.
    void LayOut(int top);
    // The page of the result (a copy is held): the header's columns, the title in the parent's
    // static 126, one row per named player by falling key of the page, the parent's OK button
    // (122) only on page 0.
    void ShowPage(int page, const GAME_RESULT& result);
    // The header of a list of results (scenes 6 and 7): player, map, time played, allies and
    // enemies, score.
    void SetListHeader();
    // On page 0 columns 1 to 3 show their pages, on the others any column shows page 0; nothing
    // in a list of results (page -1).
    void OnColumnClick(int column) override;
    // In the lists of results: the selected row's result shown in the statistics scene.
    void OnDoubleClick(int flags, int x, int y) override;
    // On the pages each row is backed by its player's colour.
    void PaintBackground() override;

    // A row of the cell texts with the first column kIconRoom narrower, so that the cells line
    // up under the header; won chooses the Win icon over the Lost one.
    GItemText* AddResultCells(int font, bool won);

    GAME_RESULT& GetResult() { return result_; }
    const GAME_RESULT& GetResult() const { return result_; }
    GTable* GetHeader() const { return static_cast<GTable*>(header_.Get()); }
    int GetTopLine() const { return top_line_; }
    void SetTopLine(int top) { top_line_ = top; }
    // The image list indexes of the Win and Lost icons (-1: none).
    void SetIcons(int win, int lost) {
        win_icon_ = win;
        lost_icon_ = lost;
    }

private:
    GAME_RESULT result_;
    GComponentRef header_;
    int top_line_ = 200;
    int win_icon_ = -1;
    int lost_icon_ = -1;
};

// One row of a list of results: the player, the map, the time played, the named allies and
// enemies ("n/m") and the score; the Win icon when won.
GItemText* AddResultRow(const GAME_RESULT& result, GResults& list, int font, bool won);
// One player's row of page 0, 1, 2 or 3: the player cell (name and race marker), then the
// page's cells.
GItemText* AddTotalsRow(GResults& list, const PLAYER_RESULT& line, int font);
GItemText* AddResourcesRow(GResults& list, const PLAYER_RESULT& line, int font);
GItemText* AddUnitsRow(GResults& list, const PLAYER_RESULT& line, int font);
GItemText* AddBuildingsRow(GResults& list, const PLAYER_RESULT& line, int font);

// The player cell: name + " (" + the race's marker + ")".
CMagicString PlayerCellText(const PLAYER_RESULT& line);
// The key a page orders its rows by (Total, Resources, Units, Buildings).
int32_t PageKey(int page, const PLAYER_RESULT& line);
// The players' order on a page: named lines by falling key (an exchange ordering: each place
// takes the first of the largest keys left), unnamed lines left out.
int OrderPagePlayers(int page, const GAME_RESULT& result, int order[kResultPlayerCount]);
// A stored player colour (red in the low byte) as 0xRRGGBB.
int PlayerColourRgb(int32_t stored);
