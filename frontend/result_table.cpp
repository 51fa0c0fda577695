/*
 * Shows results as tables: a list of finished games or, for one game, four pages of figures for
 * its players. The cells set for a row are composed into one text item, padded to the column
 * widths. Those widths are measured on a separate header table and copied to the list, so the
 * header has to be filled before the rows, and the layout is done last. page_ tells the two uses
 * apart: negative for the list, else the page shown of the copy in result_, which a column press
 * changes.
 */
#include "frontend/result_table.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "engine/device/device.h"
#include "engine/game/game.h"
#include "engine/gui/component_host.h"
#include "engine/gui/item.h"
#include "engine/gui/mouse_point.h"
#include "engine/text/language_texts.h"
#include "engine/text/string.h"
#include "frontend/game_results.h"
#include "frontend/scene_results.h"
#include "frontend/scenes.h"
#include "frontend/text_operations.h"

namespace {

constexpr int kHeaderPadding = 14;
constexpr int32_t kKarvonRace = 2;
constexpr int kOkButton = 122;
constexpr int kPageTitle = 126;

// A caption's label and the field, in characters, that it is centred in. The centred caption is
// what gets measured, so this number also settles the column's width in pixels.
struct COLUMN {
    const char* label;
    int characters;
};

struct PAGE {
    const char* title;
    int count;
    COLUMN columns[6];
};

// The header's captions, each the label's text centred in its field; the list takes the
// header's columns.
void SetColumns(GResults& list, const COLUMN* columns, int count) {
    GTable* header = list.GetHeader();
    if (!header) return;
    header->SetColumnCount(count);
    for (int column = 0; column < count; ++column) {
        String caption(GetLanguageTexts()->GetText(columns[column].label));
        caption.CentreInWidth(columns[column].characters);
        header->SetCell(column, CMagicString(caption.view()));
    }
    // Measures the captions, so it comes after the last cell is set and before the list copies the
    // widths.
    header->SetHeaderRow(header->GetPainter()->GetFont(header));
    list.TakeColumns(*header);
}

// The lists of results.
constexpr COLUMN kListColumns[5] = {{LngLabel("Name player"), 20},
                                    {LngLabel("Map"), 36},
                                    {LngLabel("Time played"), 19},
                                    {LngLabel("AllyEnemy"), 20},
                                    {LngLabel("Total score"), 19}};

constexpr COLUMN kUnitColumns[5] = {{LngLabel("Name player"), 24},
                                    {LngLabel("CreatedScore"), 23},
                                    {LngLabel("DestroyedScore"), 25},
                                    {LngLabel("LostScore"), 20},
                                    {LngLabel("Total"), 15}};

// Indexed by page number. The order matters twice: columns 1 to 3 of the totals page open the
// pages of the same numbers, so resources, units and buildings must stay at 1, 2 and 3 in both
// places.
constexpr PAGE kPages[kResultPageCount] = {
    {LngLabel("Total score"),
     5,
     {{LngLabel("Name player"), 24},
      {LngLabel("Resources"), 19},
      {LngLabel("Units"), 19},
      {LngLabel("Buildings"), 19},
      {LngLabel("Total"), 18}}},
    {LngLabel("Resources sm"),
     6,
     {{LngLabel("Name player"), 24},
      {LngLabel("Wood mp"), 19},
      {LngLabel("Stones mp"), 21},
      {LngLabel("Minerals mp"), 23},
      {LngLabel("Energy mp"), 21},
      {LngLabel("Total"), 15}}},
    {LngLabel("Units ns"),
     5,
     {kUnitColumns[0], kUnitColumns[1], kUnitColumns[2], kUnitColumns[3], kUnitColumns[4]}},
    {LngLabel("Buildings ns"),
     5,
     {kUnitColumns[0], kUnitColumns[1], kUnitColumns[2], kUnitColumns[3], kUnitColumns[4]}},
};

CMagicString Number(int64_t value) { return CMagicString(std::string_view(std::to_string(value))); }

// "a/b" of two values of the line; the lost columns show the score negated (wide: a stored
// score may be the lowest 32-bit value).
CMagicString Pair(const PLAYER_RESULT& line, int count, int score, bool negate_score) {
    // With a count of 12 and a stored score of -340, a negated pair reads 12/340.
    const int64_t value = line.values[score];
    return FormatNumberPair(line.values[count], negate_score ? -value : value, '/');
}

// Fills the name cell, then the given cells from column 1 on; their number and order have to match
// the page's columns. The win icon needs won to be exactly 1.
GItemText* AddPlayerRow(GResults& list, const PLAYER_RESULT& line, int font, std::initializer_list<CMagicString> cells) {
    list.SetCell(0, PlayerCellText(line));
    int column = 1;
    for (const CMagicString& cell : cells) list.SetCell(column++, cell);
    return list.AddResultCells(font, line.won == 1);
}

}  // namespace

// --- GTable -----------------------------------------------------------------------------------

void GTable::OnColumnClick(int column) {
    if (owner_) owner_->OnColumnClick(column);
}

void GTable::SetColumnCount(int count) { column_count_ = std::clamp(count, 0, kMaxColumns); }

int GTable::GetColumnWidth(int column) const {
    return column >= 0 && column < kMaxColumns ? column_widths_[column] : 0;
}

void GTable::SetColumnWidth(int column, int width) {
    if (column >= 0 && column < kMaxColumns) column_widths_[column] = width;
}

const CMagicString& GTable::GetCell(int column) const {
    static const CMagicString kNone;
    return column >= 0 && column < kMaxColumns ? cells_[column] : kNone;
}

void GTable::SetCell(int column, const CMagicString& text) {
    if (column >= 0 && column < kMaxColumns) cells_[column] = text;
}

void GTable::TakeColumns(const GTable& header) {
    column_count_ = header.column_count_;
    std::copy(std::begin(header.column_widths_), std::end(header.column_widths_), column_widths_);
}

// Builds a row's single text. Each cell is given the pixel range of its column, counted from the
// content's offset: with an offset of 2 and widths of 100 and 150, the ranges are 2 to 102 and 102
// to 252. Text and width carry over from cell to cell.
CMagicString GTable::ComposeRow(int font) {
    int x = 0;
    int y = 0;
    GetContentOffset(x, y);
    const int blank = TextPixelWidth(font, " ");
    std::string text;
    int width = 0;
    for (int column = 0; column < column_count_; ++column) {
        const std::string_view cell = cells_[column].view();
        AppendColumnCell(text, width, cell, TextPixelWidth(font, cell), x, x + column_widths_[column], blank);
        x += column_widths_[column];
    }
    return CMagicString(std::string_view(text));
}

GItemText* GTable::AddRow(int font, int image) {
    GItemText* row = CreateItem(COLOR_DEFAULT, font, this, ComposeRow(font).c_str());
    InsertItem(GetLastItem(), this, row);
    row->SetImageIndex(image);
    return row;
}

void GTable::SetHeaderRow(int font) {
    // A header holds one row, so the old one goes first. The widths must be measured before the
    // new row is added, because composing it uses them.
    DeleteAllItems();
    for (int column = 0; column < column_count_; ++column)
        column_widths_[column] = TextPixelWidth(font, cells_[column].view()) + kHeaderPadding;
    AddRow(font, -1);
}

void GTable::GetPreferredSize(int& width, int& height) {
    const int border = painter_->GetBorderWidth(this);
    int columns = 0;
    for (int column = 0; column < column_count_; ++column) columns += column_widths_[column];
    G_RECT content;
    GetContentRect(content);
    width = columns + 2 * border - 1;
    height = (content.bottom - content.top) + 2 * border;
}

void GTable::PaintContent() {
    // A press goes through the list box's own handling even in a table that is not selectable, so
    // any selection is dropped before painting.
    if (!selectable_) SetSelection(nullptr);
    GListBox::PaintContent();
}

// Draws a line at the right edge of every column but the last, moved by the horizontal scroll:
// widths of 100, 150 and 80 scrolled by 20 give lines at 80 and 230. A table without a border gets
// none.
void GTable::OnPaint() {
    if (painter_->GetBorderWidth(this) <= 0) return;
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    G_RECT content;
    GetContentRect(content);
    const int colour = painter_->GetBorderColor(this);
    int x = -GetHPosition();
    for (int column = 0; column + 1 < column_count_; ++column) {
        x += column_widths_[column];
        surface->DrawVLine(x, 0, content.bottom - content.top, colour);
    }
}

void GTable::HandleLeftDown(int flags, int x, int y) {
    int cx = x;
    int cy = y;
    OuterToContent(this, cx, cy);
    // The selection first: a column press may fill the table anew.
    GListBox::HandleLeftDown(flags, x, y);
    G_RECT content;
    GetContentRect(content);
    if (cx < 0 || cy < 0 || cx >= content.right - content.left || cy >= content.bottom - content.top) return;
    int left = 0;
    // Scrolling shifts the columns: with widths of 100 and 150 and a scroll of 20, a press at 90
    // counts as 110 and falls in column 1.
    const int row_x = cx + GetHPosition();
    for (int column = 0; column < column_count_; ++column) {
        if (row_x >= left && row_x < left + column_widths_[column]) {
            OnColumnClick(column);
            // The handler may have changed the column count and the widths, so the loop must not
            // go on.
            return;
        }
        left += column_widths_[column];
    }
}

// --- GResults ---------------------------------------------------------------------------------

GResults::~GResults() {
    // The header is created in the list's parent, not in the list, so the list has to remove it
    // itself; without a parent it is deleted directly.
    if (GComponent* header = header_.Get()) {
        if (GComponent* parent = header->GetParent()) {
            GComponent::RemoveChild(header, parent, true);
        } else {
            delete header;
        }
    }
}

bool GResults::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height, int identifier,
                      GImageList* images) {
    if (!GTable::Create(parent, style, x, y, width, height, identifier, images)) return false;
    auto* header = new GTable;
    // The header takes the next identifier. If it cannot be made, the list still works without
    // one, which is why the code using the header checks for null.
    if (!header->Create(parent, style, x, y, width, kHeaderHeight, identifier + 1, nullptr)) {
        delete header;
        return true;
    }
    header_ = header;
    return true;
}

void GResults::SetVisible(bool visible) {
    GTable::SetVisible(visible);
    if (GComponent* header = header_.Get()) header->SetVisible(visible);
}

void GResults::LayOut(int top) {
    int width = 0;
    int height = 0;
    GetPreferredSize(width, height);
    SetSize(width, height);
    // Centred on the device's width, else the parent's, else the list's own. Header and list share
    // the left edge worked out from the list's width: 1024 and 700 give 162. With top at 100 and a
    // header 20 high, the list starts at 122.
    const int display = CurrentDevice ? CurrentDevice->GetWidth() : (parent_ ? parent_->GetWidth() : width);
    int header_height = 0;
    if (GTable* header = GetHeader()) {
        int header_width = 0;
        header->GetPreferredSize(header_width, header_height);
        header->SetSize(header_width, header_height);
        header->SetPosition((display - width) / 2, top);
        header->SetLayoutNeeded();
        header->MarkDirty();
    }
    SetPosition((display - width) / 2, top + header_height + 2);
    SetLayoutNeeded();
    if (parent_) parent_->MarkDirty();
    MarkDirty();
}

void GResults::SetListHeader() { SetColumns(*this, kListColumns, 5); }

GItemText* GResults::AddResultCells(int font, bool won) {
    // The first column is narrowed by the icon's room only while the row is composed, to keep the
    // later cells under their captions. The full width is put back because painting, presses and
    // the next row use it.
    const int first = column_widths_[0];
    column_widths_[0] = first - kIconRoom;
    GItemText* row = AddRow(font, won ? win_icon_ : lost_icon_);
    column_widths_[0] = first;
    return row;
}

void GResults::ShowPage(int page, const GAME_RESULT& result) {
    if (page < 0 || page >= kResultPageCount) return;
    page_ = page;
    // A column press passes result_ itself back in, and then there is nothing to copy.
    if (&result != &result_) CopyGameResult(result, result_);
    if (GComponent* ok = FindChildById(parent_, kOkButton)) ok->SetVisible(page == kResultPageTotals);

    const PAGE& shown = kPages[page];
    const int font = painter_->GetFont(this);
    SetColumns(*this, shown.columns, shown.count);
    if (GComponent* title = FindChildById(parent_, kPageTitle)) title->SetText(GetLanguageTexts()->GetText(shown.title));

    DeleteAllItems();
    int order[kResultPlayerCount];
    const int rows = OrderPagePlayers(page, result_, order);
    for (int i = 0; i < rows; ++i) {
        const PLAYER_RESULT& line = result_.players[order[i]];
        GItemText* row = nullptr;
        switch (page) {
            case kResultPageTotals: row = AddTotalsRow(*this, line, font); break;
            case kResultPageResources: row = AddResourcesRow(*this, line, font); break;
            case kResultPageUnits: row = AddUnitsRow(*this, line, font); break;
            default: row = AddBuildingsRow(*this, line, font); break;
        }
        // The rows are sorted, so each carries the index of its player's line; PaintBackground
        // finds the colour through it.
        if (row) row->SetValue(order[i]);
    }
    if (parent_) parent_->MarkDirty();
}

// Moves between the pages: from the totals, columns 1 to 3 open the page of that number and the
// others do nothing; from another page, any column leads back to the totals. The widths differ
// between pages, so the table is laid out again.
void GResults::OnColumnClick(int column) {
    if (page_ < 0) return;
    int next = -1;
    if (page_ == kResultPageTotals) {
        if (column >= 1 && column <= 3) next = column;
    } else {
        next = kResultPageTotals;
    }
    if (next < 0) return;
    ShowPage(next, result_);
    LayOut(top_line_);
}

void GResults::OnDoubleClick(int, int, int) {
    auto* scene = dynamic_cast<GSceneResults*>(parent_);
    GItem* row = GetSelection();
    if (!scene || !row || page_ >= 0) return;
    // A row carries the index of its entry: rows of entries without a map are left out.
    const GAME_RESULT* entry = scene->GetListedResult(row->GetValue());
    GGame* game = CurrentGame;
    auto* advanced = game ? dynamic_cast<GSceneResultsAdvanced*>(game->GetScene(kSceneResultsAdvanced)) : nullptr;
    if (!entry || !advanced || advanced == scene) return;
    // Handed over before the switch, so that the scene already holds the result when it becomes
    // current.
    CopyGameResult(*entry, advanced->HeldResult());
    game->SwitchScene(kSceneResultsAdvanced);
}

void GResults::PaintBackground() {
    GTable::PaintBackground();
    if (page_ < 0) return;
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    G_RECT content;
    GetContentRect(content);
    const int width = content.right - content.left;
    const int top = GetVPosition();
    // Puts a band in the player's colour behind each row, one pixel in from its edges and moved by
    // the vertical scroll: a row at 40, 20 high and scrolled by 10, is filled from 31 for 18
    // pixels.
    for (GItem* row = GetFirstItem(); row; row = row->GetNext()) {
        const int player = row->GetValue();
        if (player < 0 || player >= kResultPlayerCount) continue;
        surface->FillRect(1, row->GetY() - top + 1, width - 2, row->GetHeight() - 2,
                          PlayerColourRgb(result_.players[player].values[0]));
    }
}

// --- Rows -------------------------------------------------------------------------------------

CMagicString PlayerCellText(const PLAYER_RESULT& line) {
    const char* marker = GetLanguageTexts()->GetText(line.values[1] == kKarvonRace ? LngLabel("Marker Karvon")
                                                                                  : LngLabel("Marker Rovivadi"));
    std::string text(line.name.view());
    text += " (";
    text += marker;
    text += ")";
    return CMagicString(std::string_view(text));
}

// The key is the score the page shows in its last column, so the rows fall by the total the player
// sees.
int32_t PageKey(int page, const PLAYER_RESULT& line) {
    switch (page) {
        case kResultPageResources: return ResourceScore(line);
        case kResultPageUnits: return UnitScore(line);
        case kResultPageBuildings: return BuildingScore(line);
        default: return TotalScore(line);
    }
}

int OrderPagePlayers(int page, const GAME_RESULT& result, int order[kResultPlayerCount]) {
    // A line without a name takes the key -1 and shows no row.
    int32_t keys[kResultPlayerCount];
    int players[kResultPlayerCount];
    for (int p = 0; p < kResultPlayerCount; ++p) {
        players[p] = p;
        keys[p] = result.players[p].name.IsEmpty() ? -1 : PageKey(page, result.players[p]);
    }
    for (int place = 0; place < kResultPlayerCount; ++place) {
        int largest = place;
        for (int i = place + 1; i < kResultPlayerCount; ++i)
            if (keys[i] > keys[largest]) largest = i;
        std::swap(keys[place], keys[largest]);
        std::swap(players[place], players[largest]);
    }
    int count = 0;
    // Lines are left out by their empty name, not by the key, so a named line with a negative
    // score still gets its row.
    for (int i = 0; i < kResultPlayerCount; ++i)
        if (!result.players[players[i]].name.IsEmpty()) order[count++] = players[i];
    return count;
}

int PlayerColourRgb(int32_t stored) {
    const auto value = static_cast<uint32_t>(stored);
    // Swaps the lowest and the third byte and drops the top one: 0x00112233 becomes 0x00332211.
    return static_cast<int>(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

GItemText* AddResultRow(const GAME_RESULT& result, GResults& list, int font, bool won) {
    int allies = 0;
    int enemies = 0;
    for (const PLAYER_RESULT& line : result.players) {
        if (line.name.IsEmpty()) continue;
        // An ally value other than 0 or 1 counts on neither side.
        if (line.ally == 1) {
            ++allies;
        } else if (line.ally == 0) {
            ++enemies;
        }
    }
    list.SetCell(0, result.player);
    list.SetCell(1, result.map);
    list.SetCell(2, result.time);
    list.SetCell(3, FormatNumberPair(allies, enemies, '/'));
    list.SetCell(4, Number(result.score));
    return list.AddResultCells(font, won);
}

GItemText* AddTotalsRow(GResults& list, const PLAYER_RESULT& line, int font) {
    return AddPlayerRow(list, line, font,
                        {Number(ResourceScore(line)), Number(UnitScore(line)), Number(BuildingScore(line)),
                         Number(TotalScore(line))});
}

GItemText* AddResourcesRow(GResults& list, const PLAYER_RESULT& line, int font) {
    // Pair takes the index of the count first, then that of the score. For resources the score is
    // stored before its count (2, then 3); for units and buildings it follows it (10, then 11).
    return AddPlayerRow(list, line, font,
                        {Pair(line, 3, 2, false), Pair(line, 5, 4, false), Pair(line, 7, 6, false),
                         Pair(line, 9, 8, false), Number(ResourceScore(line))});
}

GItemText* AddUnitsRow(GResults& list, const PLAYER_RESULT& line, int font) {
    return AddPlayerRow(list, line, font,
                        {Pair(line, 10, 11, false), Pair(line, 14, 15, false), Pair(line, 18, 19, true),
                         Number(UnitScore(line))});
}

GItemText* AddBuildingsRow(GResults& list, const PLAYER_RESULT& line, int font) {
    // Units and buildings alternate in the stored values: the unit pairs start at 10, 14 and 18,
    // the building pairs at 12, 16 and 20. Only the last pair, the losses, is negated.
    return AddPlayerRow(list, line, font,
                        {Pair(line, 12, 13, false), Pair(line, 16, 17, false), Pair(line, 20, 21, true),
                         Number(BuildingScore(line))});
}
