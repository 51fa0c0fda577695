/*
 * Fills in the theme's look, the sizes, colours and font names that painters read, then draws the
 * scroll bar arrows and registers a painter for each kind of component set up here. The order
 * matters: the arrows are square surfaces of look_.scroll_bar_size, so that size has to be set
 * before they are made. Each painter is given the theme itself, so they share one look and one set
 * of arrows.
 */
#include "engine/theme/theme_windows.h"

#include "engine/theme/button_painter.h"
#include "engine/theme/combo_box_painter.h"
#include "engine/theme/dialog_painter.h"
#include "engine/theme/edit_painter.h"
#include "engine/theme/grid_painter.h"
#include "engine/theme/list_box_painter.h"
#include "engine/theme/menu_painter.h"
#include "engine/theme/picture_painter.h"
#include "engine/theme/static_painter.h"
#include "engine/theme/tree_painter.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kTrack = 0xF0F0F0;

}  // namespace

GThemeWindows::GThemeWindows(GPlatform* platform, GDevice* device) : GTheme(platform, device) {
    look_.scroll_bar_size = 17;
    look_.caption_height = 30;
    look_.border_colour = 0x000000;
    look_.disabled_border_colour = 0xD9D9D9;
    look_.background_colour = 0xFFFFFF;
    look_.disabled_background_colour = 0xEFEFEF;
    look_.text_colour = 0x000000;
    look_.disabled_text_colour = 0x838383;
    look_.selected_text_colour = 0xFFFFFF;
    look_.selection_colour = 0xA08000;
    look_.frame_fill_colour = 0x947955;
    look_.caption_text_colour = 0x000000;
    look_.font_name = "segoe_ui_semilight16bold";
    look_.caption_font_name = "nyala22bold";
    MakeArrowSurfaces(false, false);
    MakeArrowSurfaces(true, false);
    MakeArrowSurfaces(false, true);
    MakeArrowSurfaces(true, true);
    SetPainter(PAINTER_BUTTON, new GThemeButtonWindows(this));
    SetPainter(PAINTER_STATIC, new GThemeStaticWindows(this));
    SetPainter(PAINTER_EDIT, new GThemeEditWindows(this));
    SetPainter(PAINTER_LIST_BOX, new GThemeListBoxWindows(this));
    SetPainter(PAINTER_COMBO_BOX, new GThemeComboBoxWindows(this, LoadImage("drop.tga")));
    SetPainter(PAINTER_MENU, new GThemeMenuWindows(this, LoadImage("has_children.tga")));
    SetPainter(PAINTER_TREE, new GThemeTreeWindows(this));
    SetPainter(PAINTER_PICTURE, new GThemePictureWindows(this));
    SetPainter(PAINTER_GRID, new GThemeGridWindows(this));
    SetPainter(PAINTER_DIALOG, new GThemeDialogWindows(this));
}

// Draws one arrow in its four states and keeps the surfaces in arrows_[arrow][state]. The index is
// the direction times two plus the end: vertical with far_end gives 2 + 1 = 3, which picks
// "sb_bottom.tga".
void GThemeWindows::MakeArrowSurfaces(bool far_end, bool vertical) {
    static const char* const kNames[4] = {"sb_left.tga", "sb_right.tga", "sb_top.tga", "sb_bottom.tga"};
    static const int kFaces[4] = {0xF0F0F0, 0xDADADA, 0x606060, 0xF5F5F5};
    const int arrow = (vertical ? 2 : 0) + (far_end ? 1 : 0);
    IMAGE_HOTSPOT* image = LoadImage(kNames[arrow]);
    const int s = look_.scroll_bar_size;
    for (int state = 0; state < 4; ++state) {
        GSurface* surface = NewSurface(s, s);
        // Stored before the check, so a surface that could not be made leaves null in its slot.
        arrows_[arrow][state] = surface;
        if (!surface) continue;
        surface->FillRect(0, 0, s, s, kFaces[state]);
        // The edge lines run along the bar's long sides: at 17 pixels a vertical bar gets columns
        // 0 and 16, a horizontal one rows 0 and 16.
        if (vertical) {
            surface->DrawVLine(0, 0, s, kWhite);
            surface->DrawVLine(s - 1, 0, s, kTrack);
        } else {
            surface->DrawHLine(0, 0, s, kWhite);
            surface->DrawHLine(0, s - 1, s, kTrack);
        }
        // Without a picture the button keeps its face and edge lines and lacks only the arrow.
        if (!HasPicture(image)) continue;
        GSurface* picture = image->surface;
        if (state == ARROW_PRESSED || state == ARROW_DISABLED) {
            // The cached image itself is recoloured: normal and hot were made before.
            const float grey = state == ARROW_PRESSED ? 1.0f : 0.8f;
            for (int y = 0; y < picture->GetHeight(); ++y) {
                for (int x = 0; x < picture->GetWidth(); ++x) {
                    if (picture->IsOpaque(x, y)) picture->SetPixelRgb(x, y, RGB_FLOAT{grey, grey, grey});
                }
            }
        }
        // Puts the image's hot spot at (5, 6): a hot spot of (2, 1) makes the picture start at (3,
        // 5).
        surface->Blit(picture, 5 - image->hot_x, 6 - image->hot_y, 0, 0, 0, 0, true);
    }
}

