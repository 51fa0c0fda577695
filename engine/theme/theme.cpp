/*
 * Supplies painters, fonts and pictures to the widgets of the current host. LoadFont and LoadImage
 * search a cache by name, read from the theme folder on a miss and remember the outcome, so a
 * missing file is not read again. Surfaces come from the device, else from the current provider,
 * else from the theme, which keeps ownership only of those it makes itself.
 */
#include "engine/theme/theme.h"

#include <cstring>

#include "engine/base/error_sink.h"
#include "engine/device/device.h"
#include "engine/gui/component.h"
#include "engine/gui/component_host.h"
#include "engine/platform/platform.h"
#include "engine/surface/surface_kl.h"

bool HasPicture(const GSurface* surface) { return surface && surface->GetWidth() > 0 && surface->GetHeight() > 0; }

bool HasPicture(const IMAGE_HOTSPOT* image) { return image && HasPicture(image->surface); }

GTheme* GetCurrentTheme() {
    GPainterSource* source = CurrentComponentHost ? CurrentComponentHost->GetPainterSource() : nullptr;
    // The host's source may be of another class; the cast then gives null, as it does for no
    // source at all.
    return dynamic_cast<GTheme*>(source);
}

int GetThemeFont() {
    GTheme* theme = GetCurrentTheme();
    return theme ? theme->GetFont(nullptr) : 0;
}

int GetThemeCaptionFont() {
    GTheme* theme = GetCurrentTheme();
    return theme ? theme->GetCaptionFont(nullptr) : 0;
}

GTheme::GTheme(GPlatform* platform, GDevice* device) : platform_(platform), device_(device) {}

GTheme::~GTheme() {
    // Widgets made after the theme is gone must not reach its painters.
    if (CurrentComponentHost && CurrentComponentHost->GetPainterSource() == this) {
        CurrentComponentHost->SetPainterSource(nullptr);
    }
}

void GTheme::LoadFonts() {
    // A look without a font name leaves the font number at its initial 1; a named font that fails
    // to load sets it to -1.
    if (look_.font_name) text_font_ = LoadFont(look_.font_name);
    if (look_.caption_font_name) caption_font_ = LoadFont(look_.caption_font_name);
}

GWidgetPainter* GTheme::GetPainter(int kind) {
    if (kind < 0 || kind >= PAINTER_KIND_COUNT) return nullptr;
    return painters_[kind].get();
}

// The theme takes ownership and deletes the painter it replaces; kind must be from 0 to
// PAINTER_KIND_COUNT - 1.
void GTheme::SetPainter(int kind, GWidgetPainter* painter) { painters_[kind].reset(painter); }

const CMagicString& GTheme::GetFolder() {
    if (folder_.IsEmpty()) {
        const char* program = platform_ ? platform_->GetProgramFolder() : nullptr;
        // Nothing is put between the program folder and the folder name, so the program folder has
        // to end in its own separator.
        folder_ = CMagicString(program ? program : "") + folder_name_ + '/';
    }
    return folder_;
}

int GTheme::LoadFont(const char* name) {
    if (!name) return -1;
    for (const THEME_CACHE_ENTRY& entry : font_cache_) {
        if (std::strcmp(entry.name.c_str(), name) == 0) return entry.font;
    }
    int font = -1;
    if (platform_ && device_) {
        const CMagicString path = GetFolder() + CMagicString(name);
        FILE_DATA picture;
        FILE_DATA table;
        // The picture and its text table are both needed; if either cannot be read the font stays
        // -1, and that is cached below.
        if (platform_->ReadWholeFile((path + CMagicString(".tga")).c_str(), picture) &&
            platform_->ReadWholeFile((path + CMagicString(".txt")).c_str(), table)) {
            font = device_->AddFont(picture.data, static_cast<size_t>(picture.length),
                                    reinterpret_cast<const char*>(table.data),
                                    static_cast<size_t>(table.length));
        }
    }
    THEME_CACHE_ENTRY entry;
    entry.name = name;
    entry.font = font;
    font_cache_.push_back(std::move(entry));
    return font;
}

GSurface* GTheme::NewSurface(int width, int height) {
    GSurface* surface = nullptr;
    if (device_) {
        surface = device_->NewSurface();
    } else if (CurrentSurfaceProvider) {
        surface = CurrentSurfaceProvider->NewSurface();
    } else {
        // The vector holds pointers, so surfaces already handed out stay where they are when it
        // grows.
        own_surfaces_.push_back(std::make_unique<GSurfaceKL>());
        surface = own_surfaces_.back().get();
    }
    if (surface && width > 0 && height > 0) surface->Allocate(width, height);
    return surface;
}

IMAGE_HOTSPOT* GTheme::LoadImage(const char* name) {
    if (!name) return nullptr;
    for (const THEME_CACHE_ENTRY& entry : image_cache_) {
        if (std::strcmp(entry.name.c_str(), name) == 0) return entry.image;
    }
    GSurface* surface = NewSurface(0, 0);
    // This returns before a cache entry is made, so a later call with the same name tries again.
    if (!surface) return nullptr;
    if (platform_) {
        FILE_DATA file;
        const CMagicString path = GetFolder() + CMagicString(name);
        if (!platform_->ReadWholeFile(path.c_str(), file)) {
            // A failure is only reported: the empty surface still gets a record and a cache entry,
            // so callers receive a pointer and test it with HasPicture.
            kl::ReportErrorLine((CMagicString("Theme picture missing: ") + path).c_str());
        } else if (!surface->LoadImage(file.data, static_cast<size_t>(file.length)) || !HasPicture(surface)) {
            kl::ReportErrorLine((CMagicString("Theme picture does not decode: ") + path).c_str());
        }
    }
    IMAGE_HOTSPOT* image = nullptr;
    // An empty picture is never made a device cursor; its record stays here and painters
    // draw without it.
    if (device_ && HasPicture(surface)) {
        image = device_->AddCursor(surface);
    } else {
        own_images_.push_back(std::make_unique<IMAGE_HOTSPOT>(IMAGE_HOTSPOT{surface, 0, 0}));
        image = own_images_.back().get();
    }
    THEME_CACHE_ENTRY entry;
    entry.name = name;
    entry.image = image;
    image_cache_.push_back(std::move(entry));
    return image;
}
