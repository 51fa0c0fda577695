#pragma once
// GThemeWindows: the game's Windows-like look: white faces and black text, a 5-pixel frame and
// a 30-pixel caption bar in 0x947955, 17-pixel scroll bars whose arrow buttons are drawn once
// into sixteen surfaces (four arrows, each normal, hot, pressed and disabled), the fonts
// "segoe_ui_semilight16bold" and "nyala22bold" and the images of the "windows" folder.
#include "engine/theme/theme.h"

class GThemeWindows : public GTheme {
public:
    // The look, the arrow surfaces, then the painters (the combo box and menu painters load
    // their images). The game calls LoadFonts right after.
    GThemeWindows(GPlatform* platform, GDevice* device);

protected:
    void MakeArrowSurfaces(bool far_end, bool vertical);
};
