/*
 * Puts 16-bit frames into an SDL window and avoids work when nothing changed. Create settles on
 * either an SDL renderer or the window surface and starts an event watch; Present then drops a
 * frame equal to the kept copy or hands it to the chosen way. The watch may run on another thread
 * and talks to Present through atomic flags, of which must_show_ forces the next frame out.
 * Release undoes Create and is also its first step, so Create can be called again at any time to
 * start afresh.
 */
#include "engine/device/frame_presenter.h"

#include <SDL.h>

#include <cctype>
#include <cstring>
#include <string>

#include "engine/device/direct_rendering.h"

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The GL_RENDERER string of the context the renderer just made current; empty when the
// renderer does not draw through OpenGL.
std::string CurrentGlRenderer(const SDL_RendererInfo& info) {
    // The prefix also matches SDL's OpenGL ES renderers, whose names start the same way. Without a
    // current context glGetString has nothing to answer for.
    if (std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned);
    // Fetched at run time, so the program needs no link to an OpenGL library.
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get_string ? get_string(kGlRenderer) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool SameFit(const FRAME_FIT& a, const FRAME_FIT& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.scaled == b.scaled;
}

// A surface our converter can write: 32 bits with three 8-bit channels.
bool IsConvertible(const SDL_PixelFormat* format) {
    // A loss is the number of bits a channel falls short of eight: a 5:6:5 surface has Rloss 3 and
    // is turned down.
    return format && format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
           format->Bloss == 0;
}

}  // namespace

// Looks for known names anywhere in the string, since drivers add versions and processor details
// around them. Null and the empty string give false, so a renderer that does not draw through
// OpenGL is not rejected here.
bool IsSoftwareGlRenderer(const char* gl_renderer) {
    if (!gl_renderer) return false;
    std::string lower(gl_renderer);
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
    // be.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

GFramePresenter::~GFramePresenter() { Release(); }

int GFramePresenter::WatchEvents(void* presenter, SDL_Event* event) {
    // Called on whichever thread pushes the event; the flag is atomic.
    auto* self = static_cast<GFramePresenter*>(presenter);
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        // Only a renderer has textures to lose; the window surface is fetched afresh anyway.
        if (self->renderer_) self->lost_ = true;
        // The kept frame may equal the next one while the screen no longer shows it, so the
        // comparison has to be overruled once.
        self->must_show_ = true;
    }
    // The window's content may be gone or misplaced: the next frame is shown whatever it is.
    if (event->type == SDL_WINDOWEVENT)
        switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            self->must_show_ = true;
            break;
        default:
            break;
        }
    return 0;
}

bool GFramePresenter::Create(SDL_Window* window, PresentPath path, int attempts,
                             int retry_delay_ms, FrameTexture texture) {
    // Runs even for SinkOnly, so asking for that path also takes down an earlier presentation.
    Release();
    texture_choice_ = texture;
    if (path == PresentPath::SinkOnly) return false;
    window_ = window;
    if (!window_) return false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The wait falls between tries only: three attempts with a delay of 500 wait at most 1000
        // ms, and a single attempt does not wait.
        if (attempt > 0 && retry_delay_ms > 0) SDL_Delay(Uint32(retry_delay_ms));
        bool made = false;
        switch (path) {
        case PresentPath::Automatic:
            // The order carries the preference. The cheap question comes first, so that no OpenGL
            // context is made where it could only be a software one; a renderer of whatever kind
            // is the last resort, for a window whose surface cannot be used.
            made = (MayHaveAcceleratedRenderer(window_) && TryRenderer(true)) || TryWindowSurface() ||
                   TryRenderer(false);
            break;
        case PresentPath::Renderer:
            made = TryRenderer(true) || TryRenderer(false);
            break;
        case PresentPath::WindowSurface:
            made = TryWindowSurface();
            break;
        case PresentPath::SinkOnly:
            break;
        }
        if (made) break;
    }
    // Also reached with attempts of zero or less, where nothing was tried. No watch has been added
    // yet, so forgetting the window is all there is to undo.
    if (!IsReady()) {
        window_ = nullptr;
        return false;
    }
    // Both paths learn when the window must be painted again; the renderer's also when it
    // lost its textures.
    SDL_AddEventWatch(&GFramePresenter::WatchEvents, this);
    watching_ = true;
    lost_ = false;
    return true;
}

bool GFramePresenter::TryRenderer(bool accelerated_only) {
    // Index -1 lets SDL take the first driver that meets the flags; with flags 0 the software
    // renderer qualifies as well.
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window_, -1, accelerated_only ? SDL_RENDERER_ACCELERATED : 0);
    if (!renderer) return false;
    SDL_RendererInfo info;
    // The tests must keep this order: info is filled only once SDL_GetRendererInfo has returned 0,
    // and the later ones read it. The OpenGL test relies on the new renderer's context still being
    // current.
    if (accelerated_only &&
        (SDL_GetRendererInfo(renderer, &info) != 0 ||
         (info.flags & SDL_RENDERER_ACCELERATED) == 0 || std::strcmp(info.name, "software") == 0 ||
         IsSoftwareGlRenderer(CurrentGlRenderer(info).c_str()))) {
        // The window must be free again before the next try, as SDL allows one renderer per window
        // and does not let a renderer and the window surface be used together.
        SDL_DestroyRenderer(renderer);
        return false;
    }
    renderer_ = renderer;
    return true;
}

bool GFramePresenter::TryWindowSurface() {
    // Left to itself SDL may put a renderer of its own behind the window surface, which is the
    // cost this path exists to avoid; an environment setting still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !IsConvertible(surface->format)) return false;
    // Only the choice is remembered, not the surface: SDL owns it and replaces it when the window
    // changes size, so it is fetched again at each use.
    use_surface_ = true;
    painted_surface_ = nullptr;
    return true;
}

void GFramePresenter::Release() {
    // The watch goes first, because its callback reads the members reset below and must not be
    // called with a presenter that is being destroyed.
    if (watching_) {
        SDL_DelEventWatch(&GFramePresenter::WatchEvents, this);
        watching_ = false;
    }
    // Before the renderer, since SDL_DestroyRenderer frees the renderer's textures itself and
    // would leave this pointer dangling.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    texture_width_ = texture_height_ = 0;
    texture_scale_ = -1;
    texture_format_ = 0;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    use_surface_ = false;
    painted_surface_ = nullptr;
    window_ = nullptr;
    last_fit_ = FRAME_FIT{};
    lost_ = false;
    // The kept frame outlives a release, so without this a new window could stay empty when its
    // first frame equals the old window's last.
    must_show_ = true;
}

PresentPath GFramePresenter::GetActivePath() const {
    if (renderer_) return PresentPath::Renderer;
    if (use_surface_) return PresentPath::WindowSurface;
    return PresentPath::SinkOnly;
}

void GFramePresenter::Present(const uint16_t* pixels, int width, int height, int pitch) {
    // A pitch below two bytes per pixel would make rows overlap: a frame 640 wide needs at least
    // 1280. Negative pitches fail here too.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 2) return;
    // Must precede the comparison, which records the frame as shown and would use up must_show_
    // with nothing on the screen.
    if (!IsReady()) return;
    if (IsShownAlready(pixels, width, height, pitch)) {
        ++skipped_count_;
        return;
    }
    ++shown_count_;
    if (renderer_)
        PresentWithRenderer(pixels, width, height, pitch);
    else if (use_surface_)
        PresentToSurface(pixels, width, height, pitch);
}

bool GFramePresenter::IsShownAlready(const uint16_t* pixels, int width, int height, int pitch) {
    const size_t row_bytes = size_t(width) * sizeof(uint16_t);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    int first_changed = 0;
    // The exchange reads and clears the flag in one step and stands first so that it happens for
    // each frame. An event arriving after it sets the flag again and counts for the next frame.
    if (!must_show_.exchange(false) && width == shown_width_ && height == shown_height_) {
        // The kept copy has no gaps between rows while the source has its pitch, hence row by row.
        // If row 200 of 480 is the first to differ, 200 rows are compared equal and rows 200 to
        // 479 are copied below.
        while (first_changed < height &&
               std::memcmp(shown_frame_.data() + size_t(first_changed) * width, bytes + size_t(first_changed) * pitch,
                           row_bytes) == 0)
            ++first_changed;
        if (first_changed == height) return true;
    } else {
        shown_frame_.resize(size_t(width) * size_t(height));
        shown_width_ = width;
        shown_height_ = height;
    }
    // The rows above the first change are kept already.
    for (int row = first_changed; row < height; ++row)
        std::memcpy(shown_frame_.data() + size_t(row) * width, bytes + size_t(row) * pitch, row_bytes);
    return false;
}

uint32_t GFramePresenter::ChooseTextureFormat() const {
    SDL_RendererInfo info;
    // A failed query becomes an empty answer: no formats and not accelerated, which leads to a
    // 32-bit format below.
    if (SDL_GetRendererInfo(renderer_, &info) != 0) info = SDL_RendererInfo{};
    const bool accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    uint32_t converted = 0;
    bool native16 = false;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        const uint32_t format = info.texture_formats[i];
        if (format == SDL_PIXELFORMAT_RGB555 || format == SDL_PIXELFORMAT_ARGB1555)
            native16 = true;
        // The first suitable format in the renderer's list wins. The layout test keeps out 32-bit
        // formats such as 2:10:10:10, whose channels the converter's table cannot fill; FOURCC
        // codes do not encode a layout at all.
        if (!converted && SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_FOURCC(format) &&
            SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888)
            converted = format;
    }
    // The software renderer copies a texture of the window's own format without converting.
    if (!accelerated && window_) {
        const uint32_t window_format = SDL_GetWindowPixelFormat(window_);
        if (SDL_BYTESPERPIXEL(window_format) == 4 &&
            SDL_PIXELLAYOUT(window_format) == SDL_PACKEDLAYOUT_8888)
            converted = window_format;
    }
    if (!converted) converted = SDL_PIXELFORMAT_ARGB8888;
    switch (texture_choice_) {
    case FrameTexture::Rgb555: return SDL_PIXELFORMAT_RGB555;
    case FrameTexture::Converted32: return converted;
    case FrameTexture::Automatic: break;
    }
    return accelerated && native16 ? uint32_t(SDL_PIXELFORMAT_RGB555) : converted;
}

bool GFramePresenter::EnsureTexture(int width, int height) {
    if (texture_ && texture_width_ == width && texture_height_ == height) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    // A new texture starts with SDL's default scale mode, so the remembered one no longer holds.
    texture_scale_ = -1;
    texture_format_ = ChooseTextureFormat();
    texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING, width,
                                 height);
    // The same layout with bit 15 as alpha: blending off, so the transparency mark never shows.
    if (!texture_ && texture_format_ == SDL_PIXELFORMAT_RGB555) {
        texture_format_ = SDL_PIXELFORMAT_ARGB1555;
        texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
    }
    if (!texture_) {
        texture_width_ = texture_height_ = 0;
        texture_format_ = 0;
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    // Only 32-bit textures go through the converter; a 16-bit one takes the frame's bytes directly
    // and leaves the converter's format alone.
    if (SDL_BYTESPERPIXEL(texture_format_) == 4) {
        SDL_PixelFormat* format = SDL_AllocFormat(texture_format_);
        if (!format) {
            // Leaving the texture null makes the next frame try again, rather than convert with
            // shifts that belong to another format.
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            texture_format_ = 0;
            return false;
        }
        // Alpha full, in case a renderer blends after all.
        converter_.SetFormat(format->Rshift, format->Gshift, format->Bshift, format->Amask);
        SDL_FreeFormat(format);
    }
    // Recorded last, so that the early return at the top only ever trusts a texture that was fully
    // set up.
    texture_width_ = width;
    texture_height_ = height;
    return true;
}

void GFramePresenter::PresentWithRenderer(const uint16_t* pixels, int width, int height,
                                          int pitch) {
    if (!EnsureTexture(width, height)) return;
    if (SDL_BYTESPERPIXEL(texture_format_) == 2) {
        SDL_UpdateTexture(texture_, nullptr, pixels, pitch);
    } else {
        void* texels = nullptr;
        int texel_pitch = 0;
        // A locked texture gives write-only memory with its own pitch, which may exceed width x 4;
        // Convert therefore has to write each pixel and step by texel_pitch.
        if (SDL_LockTexture(texture_, nullptr, &texels, &texel_pitch) != 0) return;
        // The texture has the game's size, so this fit is always one to one; any scaling is left
        // to the renderer's copy below.
        converter_.Convert(pixels, pitch, width, height, static_cast<uint32_t*>(texels),
                           texel_pitch, FRAME_FIT{0, 0, width, height, false});
        SDL_UnlockTexture(texture_);
    }
    int output_width = 0, output_height = 0;
    // Asked for each frame, in pixels of the output, which on a high-density display differ from
    // the window's own units.
    if (SDL_GetRendererOutputSize(renderer_, &output_width, &output_height) != 0) return;
    last_fit_ = FitFrame(width, height, output_width, output_height);
    // Linear filtering is wanted only when shrinking. A 1024 x 768 picture on 1920 x 1080 is
    // placed at 448, 156 unscaled, where nearest keeps its pixels exact.
    const int scale = last_fit_.scaled ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (scale != texture_scale_) {
        SDL_SetTextureScaleMode(texture_, SDL_ScaleMode(scale));
        texture_scale_ = scale;
    }
    const SDL_Rect target{last_fit_.left, last_fit_.top, last_fit_.width, last_fit_.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The back buffer's content is undefined after a present, so the borders are cleared anew for
    // each frame.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void GFramePresenter::PresentToSurface(const uint16_t* pixels, int width, int height, int pitch) {
    // Cheap while the window keeps its size; a resized window gets a new surface here.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !IsConvertible(surface->format)) return;
    const SDL_PixelFormat* format = surface->format;
    // Repeated for each frame because a new surface may have another format; while it stays the
    // same this returns at once.
    converter_.SetFormat(format->Rshift, format->Gshift, format->Bshift, format->Amask);
    const FRAME_FIT fit = FitFrame(width, height, surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* destination = static_cast<uint32_t*>(surface->pixels);
    // The size is compared along with the pointer, since a new surface may be allocated at the
    // address of the old one. The fit must be compared before last_fit_ is overwritten further
    // down.
    const bool whole = surface != painted_surface_ || surface->w != painted_width_ ||
                       surface->h != painted_height_ || !SameFit(fit, last_fit_);
    if (whole) {
        converter_.FillBorders(destination, surface->pitch, surface->w, surface->h, fit);
        painted_surface_ = surface;
        painted_width_ = surface->w;
        painted_height_ = surface->h;
    }
    converter_.Convert(pixels, pitch, width, height, destination, surface->pitch, fit);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    last_fit_ = fit;
    // With the borders unchanged only the picture is sent: a 640 x 480 frame in an 800 x 600
    // window updates the rectangle at 80, 60 and leaves the rest alone.
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        const SDL_Rect rect{fit.left, fit.top, fit.width, fit.height};
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }
}

void GFramePresenter::ClearScreen() {
    // Otherwise a following frame equal to the last one would be skipped and the window would stay
    // black.
    must_show_ = true;
    if (renderer_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        // Presenting swaps buffers, so this second clear reaches the one that is drawn to next.
        SDL_RenderClear(renderer_);
    } else if (use_surface_) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
        // Black now covers the picture as well, so the next frame has to paint and send the whole
        // window.
        painted_surface_ = nullptr;
    }
}

bool GFramePresenter::ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
    // Emptied first, so a failure leaves no picture or size of an earlier call behind.
    width = height = 0;
    pixels.clear();
    if (renderer_) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        pixels.resize(size_t(w) * h);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                 w * 4) != 0) {
            pixels.clear();
            return false;
        }
        // SDL's RGB888 takes four bytes a pixel, hence the pitch of w x 4, and its top byte is
        // unspecified; clearing it lets values be compared directly.
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        width = w;
        height = h;
        return true;
    }
    if (!use_surface_) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !IsConvertible(surface->format)) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    pixels.resize(size_t(surface->w) * surface->h);
    const SDL_PixelFormat* format = surface->format;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(
                                                                surface->pixels) +
                                                            ptrdiff_t(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const uint32_t p = row[x];
            // Moves the channels from the surface's order into 0xRRGGBB: with shifts 0, 8 and 16
            // for red, green and blue, 0x332211 is stored as 0x112233.
            pixels[size_t(y) * surface->w + x] = (p >> format->Rshift & 0xFF) << 16 |
                                                 (p >> format->Gshift & 0xFF) << 8 |
                                                 (p >> format->Bshift & 0xFF);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    width = surface->w;
    height = surface->h;
    return true;
}
