#pragma once
// GTheme: the look of the widget toolkit. It holds the colours, sizes, fonts and images of a
// look and makes one painter for each kind of widget; widgets take their painter from the
// component host's painter source (the game's theme) and ask it every size question and every
// drawing step. Fonts and images live in the theme folder, "windows" under
// the program folder, and are loaded once each (a failure is remembered too).
//
// The slots that answer for a component take it as their argument and ask the component's own
// painter where a painter may differ (background colour, border width, caption height).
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

class GTheme : public GPainterSource {
public:
    // The platform gives the program folder and reads the files; the device makes the
    // surfaces and holds the fonts. Either may be null (nothing is loaded then).
    GTheme(GPlatform* platform, GDevice* device);
    GTheme(const GTheme&) = delete;
    GTheme& operator=(const GTheme&) = delete;
    virtual ~GTheme();

    // Text font and caption font from their names.
    virtual void LoadFonts();
    // Fills the rectangle (relative to the surface origin) with the component painter's
    // background colour.
    virtual void FillRect(GComponent* component, const G_RECT& rect);
    // Fills the component's content rectangle from (0, 0) with that colour.
    virtual void FillBackground(GComponent* component);
    virtual int GetScrollBarSize() = 0;
    virtual void PaintScrollBars(GComponent* scroller) = 0;
    // Border width on the left, right and bottom; the caption height (or the border) on top.
    virtual void GetFrameSize(GComponent* component, G_RECT& frame);
    // 0 without STYLE_BORDER; 5 with STYLE_BORDER and STYLE_CAPTION; 1 with the border alone.
    virtual int GetBorderWidth(GComponent* component);
    virtual int GetBorderColor(GComponent*) { return 0xFFFFFF; }
    virtual void PaintBorder(GComponent* component) = 0;
    virtual int GetCaptionHeight(GComponent* component) = 0;
    virtual void PaintCaption(GComponent* component) = 0;
    virtual int GetBackgroundColor(GComponent*) { return 0x000000; }
    virtual int GetTextColor(GComponent*) { return 0xFFFFFF; }
    // The text colour the component has while it is disabled.
    virtual int GetDisabledTextColor(GComponent* component) { return GetTextColor(component); }
    virtual int GetSelectedTextColor(GComponent*) { return 0x000000; }
    virtual int GetSelectionColor(GComponent*) { return 0xFFFFFF; }
    virtual int GetFont(GComponent*) { return text_font_; }
    virtual const char* GetFontName() = 0;
    virtual int GetFrameFillColor(GComponent*) { return 0x000000; }
    virtual int GetCaptionTextColor(GComponent*) { return 0xFFFFFF; }
    virtual int GetCaptionFont(GComponent*) { return caption_font_; }
    virtual const char* GetCaptionFontName() = 0;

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
    // The painter that answers for the component: its own widget painter, else none.
    static GWidgetPainter* PainterOf(GComponent* component) { return GetWidgetPainter(component); }
    void SetPainter(int kind, GWidgetPainter* painter);

    GPlatform* platform_;
    GDevice* device_;
    CMagicString folder_name_{"windows"};
    CMagicString folder_;
    std::vector<THEME_CACHE_ENTRY> font_cache_;
    std::vector<THEME_CACHE_ENTRY> image_cache_;
    std::unique_ptr<GWidgetPainter> painters_[PAINTER_KIND_COUNT];
    int text_font_ = 1;
    int caption_font_ = 1;
    // Surfaces and records made without a device, owned here.
    std::vector<std::unique_ptr<GSurface>> own_surfaces_;
    std::vector<std::unique_ptr<IMAGE_HOTSPOT>> own_images_;
};

// The theme the widgets take their painters from: the current component host's painter source
// when that is a theme, else null.
GTheme* GetCurrentTheme();

// The current theme's text and caption fonts; 0 without theme.
int GetThemeFont();
int GetThemeCaptionFont();
