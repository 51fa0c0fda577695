#pragma once
// The result screens for the targets whose files hold results ("control.usr", "menu.ctl"): every
// result read is shown as a row of a list of results and on the four pages of the statistics,
// with its title line, laid out and painted (the list and page 0), in the Windows theme with a font of small glyphs (drawing
// text is most of the time a target takes).
// The widgets are made once and reused.
#include <string>

#include "data/player_profile.h"
#include "engine/gui/component_host.h"
#include "engine/gui/dialog.h"
#include "engine/gui/item.h"
#include "engine/gui/static_text.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface_kl.h"
#include "engine/theme/theme_windows.h"
#include "frontend/result_table.h"
#include "frontend/scene_results.h"

class FuzzResultScreens : public GComponentHost {
public:
    FuzzResultScreens() : theme_(RegisterFont()) {
        surface_.Allocate(1024, 768);
        CurrentFontList = &fonts_;
        SetPainterSource(&theme_);
        // Made once the theme is the painter source; the widgets belong to the dialog.
        scene_ = new GDialog;
        list_ = new GResults;
        pages_ = new GResults;
        title_ = new GStatic;
        scene_->Create(nullptr, STYLE_VISIBLE, 0, 0, 1024, 768, 1);
        list_->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 212, 114, 600, 120, kResultsList, nullptr);
        pages_->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 212, 114, 600, 120, kResultsList, nullptr);
        title_->Create(scene_, STYLE_VISIBLE, 212, 140, 600, 22, kResultsTitle, "");
        auto* page_title = new GStatic;
        page_title->Create(scene_, STYLE_VISIBLE, 212, 170, 600, 22, kResultsPageTitle, "");
        list_->SetSelectable(true);
        list_->SetListHeader();
        list_->LayOut(114);
    }
    GSurface* GetPaintSurface() override { return &surface_; }
    GComponent* GetModalParent() override { return scene_; }

    // The rows of a list of results (entries without a map are left out, as the scenes do).
    template <class LIST>
    void ShowList(const LIST& results, size_t count) {
        list_->DeleteAllItems();
        int shown = 0;
        for (size_t i = 0; i < count; ++i) {
            if (results[i].map.IsEmpty()) continue;
            if (GItemText* row = AddResultRow(results[i], *list_, theme_.GetFont(), results[i].players[0].won != 0))
                row->SetValue(static_cast<int>(i));
            ++shown;
        }
        if (list_->GetItemCount() != shown) __builtin_trap();
        Paint(list_);
    }
    // One result on its four pages, page 0 painted (the others draw the same way), and the
    // presses that leave it.
    void ShowPages(const GAME_RESULT& result) {
        int named = 0;
        for (const PLAYER_RESULT& line : result.players) named += line.name.IsEmpty() ? 0 : 1;
        title_->SetText(ResultTitleText(result).c_str());
        for (int page = kResultPageCount - 1; page >= 0; --page) {
            pages_->ShowPage(page, result);
            pages_->LayOut(200);
            if (pages_->GetItemCount() != named) __builtin_trap();
        }
        Paint(pages_);
        pages_->OnColumnClick(0);
        pages_->OnColumnClick(2);
        if (pages_->GetPage() != kResultPageUnits) __builtin_trap();
    }

private:
    int RegisterFont() {
        FONT_PICTURE picture;
        picture.width = 3;
        picture.height = 6;
        picture.alpha.assign(3 * 6, 200);
        std::string description = "Font=fuzz\r\nHeight=6\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
        for (int i = 0; i < kFontGlyphCount; ++i) description += "x=0,0,3\r\n";
        return fonts_.RegisterFont(picture, description);
    }
    // The table and its header only: the screen around them shows nothing of the result.
    void Paint(GResults* table) {
        ClearRepaintList();
        table->MarkDirty();
        table->GetHeader()->MarkDirty();
        title_->MarkDirty();
        PaintDirtyComponents();
    }

    class Theme : public GThemeWindows {
    public:
        explicit Theme(int font) : GThemeWindows(nullptr, nullptr) { text_font_ = caption_font_ = font; }
    };

    GFontList fonts_;
    Theme theme_;
    GSurfaceKL surface_;
    GDialog* scene_ = nullptr;
    GResults* list_ = nullptr;
    GResults* pages_ = nullptr;
    GStatic* title_ = nullptr;
};

// Made on first use and kept for the run.
inline FuzzResultScreens& ResultScreens() {
    static FuzzResultScreens& screens = *new FuzzResultScreens;
    return screens;
}
