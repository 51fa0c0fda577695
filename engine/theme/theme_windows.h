#pragma once
// GThemeWindows: the game's Windows-like look: white faces and black text, a 5-pixel frame and
// a 30-pixel caption bar in 0x947955, 17-pixel scroll bars whose arrow buttons are drawn once
// into sixteen surfaces (four arrows, each normal, hot, pressed and disabled), the fonts
// "segoe_ui_semilight16bold" and "nyala22bold" and the images of the "windows" folder.
#include "engine/theme/theme.h"

enum ARROW_KIND { ARROW_LEFT, ARROW_RIGHT, ARROW_UP, ARROW_DOWN };
enum ARROW_STATE { ARROW_NORMAL, ARROW_HOT, ARROW_PRESSED, ARROW_DISABLED };

class GThemeWindows : public GTheme {
public:
    // The arrow surfaces, then the painters (the combo box and menu painters load their
    // images). The game calls LoadFonts right after.
    GThemeWindows(GPlatform* platform, GDevice* device);

    int GetScrollBarSize() override { return 17; }
    void PaintScrollBars(GComponent* scroller) override;
    int GetBorderColor(GComponent* component) override;
    void PaintBorder(GComponent* component) override;
    int GetCaptionHeight(GComponent*) override { return 30; }
    void PaintCaption(GComponent* component) override;
    int GetBackgroundColor(GComponent* component) override;
    int GetTextColor(GComponent* component) override;
    int GetDisabledTextColor(GComponent*) override { return 0x838383; }
    int GetSelectedTextColor(GComponent*) override { return 0xFFFFFF; }
    int GetSelectionColor(GComponent*) override { return 0xA08000; }
    const char* GetFontName() override { return "segoe_ui_semilight16bold"; }
    int GetFrameFillColor(GComponent*) override { return 0x947955; }
    int GetCaptionTextColor(GComponent*) override { return 0x000000; }
    const char* GetCaptionFontName() override { return "nyala22bold"; }

    GSurface* GetArrowSurface(int arrow, int state) const { return arrows_[arrow][state]; }

protected:
    void MakeArrowSurfaces(bool far_end, bool vertical);

    GSurface* arrows_[4][4] = {};
};
