#pragma once
// Holds GTheme, THEME_LOOK and THEME_CACHE_ENTRY.
// GTheme: the look of the widget toolkit. It holds the colours, sizes, fonts and images of a
// look (the data its painters read) and makes one painter for each kind of widget; widgets take
// their painter from the component host's painter source (the game's theme) and ask it every
// size question and every drawing step. Fonts and images live in the theme folder, "windows"
// under the program folder, and are loaded once each (a failure is remembered too).
#include <memory>
#include <vector>

#include "engine/gui/widget_painter.h"
#include "engine/text/magic_string.h"

class GComponent;
class GDevice;
class GPlatform;
class GSurface;
struct IMAGE_HOTSPOT;

struct THEME_CACHE_ENTRY {
    CMagicString name;
    int font = -1;
    IMAGE_HOTSPOT* image = nullptr;
};

enum ARROW_KIND { ARROW_LEFT, ARROW_RIGHT, ARROW_UP, ARROW_DOWN };
enum ARROW_STATE { ARROW_NORMAL, ARROW_HOT, ARROW_PRESSED, ARROW_DISABLED };

// The colours (0xRRGGBB), sizes and font names of a look, as its painters read them.
struct THEME_LOOK {
    int scroll_bar_size = 18;
    int caption_height = 0;
    // Border widths with STYLE_BORDER: with STYLE_CAPTION, and alone.
    int framed_border_width = 5;
    int plain_border_width = 1;
    int border_colour = 0xFFFFFF;
    int disabled_border_colour = 0xFFFFFF;
    int background_colour = 0x000000;
    int disabled_background_colour = 0x000000;
    int text_colour = 0xFFFFFF;
    int disabled_text_colour = 0xFFFFFF;
    int selected_text_colour = 0x000000;
    int selection_colour = 0xFFFFFF;
    int frame_fill_colour = 0x000000;
    int caption_text_colour = 0xFFFFFF;
    const char* font_name = nullptr;
    const char* caption_font_name = nullptr;
};

class GTheme : public GPainterSource {
public:
    // The platform gives the program folder and reads the files; the device makes the
    // surfaces and holds the fonts. Either may be null (nothing is loaded then).
    GTheme(GPlatform* platform, GDevice* device);
    GTheme(const GTheme&) = delete;
    GTheme& operator=(const GTheme&) = delete;
    virtual ~GTheme();

    // Text font and caption font from the look's font names.
    void LoadFonts();

    const THEME_LOOK& GetLook() const { return look_; }
    // The text and caption fonts, the same for every component.
    int GetFont(GComponent* = nullptr) const { return text_font_; }
    int GetCaptionFont(GComponent* = nullptr) const { return caption_font_; }
    // One of the sixteen scroll-bar arrow surfaces (ARROW_KIND, ARROW_STATE); null until made.
    GSurface* GetArrowSurface(int arrow, int state) const { return arrows_[arrow][state]; }

    GWidgetPainter* GetPainter(int kind) override;

    // Program folder + folder name + "/", computed on first use.
    const CMagicString& GetFolder();
    // The font of that name in the theme folder (name + ".tga" and name + ".txt"); -1 when it
    // cannot be loaded. Each name is loaded once.
    int LoadFont(const char* name);
    // The picture of that name in the theme folder, hot spot 0, 0; its surface is empty when
    // the file cannot be read or decoded. Null only without a device.
    IMAGE_HOTSPOT* LoadImage(const char* name);
    int GetFontCacheCount() const { return static_cast<int>(font_cache_.size()); }
    int GetImageCacheCount() const { return static_cast<int>(image_cache_.size()); }

    GPlatform* GetPlatform() const { return platform_; }
    GDevice* GetDevice() const { return device_; }
    // A new device surface of that size (a plain one without device).
    GSurface* NewSurface(int width, int height);

protected:
    void SetPainter(int kind, GWidgetPainter* painter);

    THEME_LOOK look_;
    GPlatform* platform_;
    GDevice* device_;
    CMagicString folder_name_{"windows"};
    CMagicString folder_;
    std::vector<THEME_CACHE_ENTRY> font_cache_;
    std::vector<THEME_CACHE_ENTRY> image_cache_;
    std::unique_ptr<GWidgetPainter> painters_[PAINTER_KIND_COUNT];
    int text_font_ = 1;
    int caption_font_ = 1;
    GSurface* arrows_[4][4] = {};
    // Surfaces and records made without a device, owned here.
    std::vector<std::unique_ptr<GSurface>> own_surfaces_;
    std::vector<std::unique_ptr<IMAGE_HOTSPOT>> own_images_;
};

// True for a surface (or image record) with pixels: a picture that is missing or did not
// decode is empty, and painters draw without it.
bool HasPicture(const GSurface* surface);
bool HasPicture(const IMAGE_HOTSPOT* image);

// The theme the widgets take their painters from: the current component host's painter source
// when that is a theme, else null.
GTheme* GetCurrentTheme();

// The current theme's text and caption fonts; 0 without theme.
int GetThemeFont();
int GetThemeCaptionFont();
