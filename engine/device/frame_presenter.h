#pragma once
// Shows the game's 16-bit frame in the main window, fitted by FitFrame with black borders.
// Two ways: an SDL renderer with one streaming texture of the game size, or, where no
// accelerated renderer exists, a table conversion straight into the window's own surface,
// which costs a software machine far less than the software renderer.
// The texture holds the frame as it is (RGB555, bit 15 never shown) when the renderer takes
// that format natively; otherwise SDL would convert it pixel by pixel with its generic code, so
// the frame is converted through our table into a 32-bit texture of the renderer's format.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/device/frame_converter.h"
#include "engine/device/frame_fit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

enum class FrameTexture {
    Automatic,  // RGB555 when the renderer takes it natively, else Converted32
    Rgb555,     // the 16-bit frame as it is (SDL converts when it must)
    Converted32,
};

enum class PresentPath {
    // An accelerated renderer when there is one, else the window surface. OpenGL done in
    // software (a machine without a graphics card) does not count as accelerated: it costs
    // more than a whole processor where the window surface costs a fraction of one.
    Automatic,
    Renderer,       // an SDL renderer, the software one allowed
    WindowSurface,  // the table conversion into the window surface
    SinkOnly,       // nothing on the screen (the device's frame sink only)
};

// True for the GL_RENDERER strings of OpenGL implementations that draw in software.
bool IsSoftwareGlRenderer(const char* gl_renderer);

class GFramePresenter {
public:
    GFramePresenter() = default;
    GFramePresenter(const GFramePresenter&) = delete;
    GFramePresenter& operator=(const GFramePresenter&) = delete;
    ~GFramePresenter();

    // Builds the presentation for the window along the path; a failed try is repeated
    // retry_delay_ms later, at most attempts times in all. False when none succeeded.
    bool Create(SDL_Window* window, PresentPath path, int attempts, int retry_delay_ms,
                FrameTexture texture = FrameTexture::Automatic);
    void Release();

    bool IsReady() const { return renderer_ != nullptr || use_surface_; }
    // Renderer or WindowSurface while ready.
    PresentPath GetActivePath() const;
    // The texture format in use (0 before the first frame).
    uint32_t GetTextureFormat() const { return texture_format_; }
    // The renderer reported lost textures or a lost device since Create.
    bool IsLost() const { return lost_.load(); }

    // width x height 1:5:5:5 pixels, rows pitch bytes apart. A frame equal to the one shown
    // last is not shown again (an idle menu then costs a comparison instead of a present),
    // unless the window was exposed, resized or cleared since.
    void Present(const uint16_t* pixels, int width, int height, int pitch);
    // The frames Present showed and those it skipped as unchanged.
    uint64_t GetShownCount() const { return shown_count_; }
    uint64_t GetSkippedCount() const { return skipped_count_; }
    // Both screen buffers black.
    void ClearScreen();
    // What the window shows as 0xRRGGBB values, rows top to bottom; false when not ready. Read
    // after Present it is the presented picture for the window surface and the software
    // renderer (an accelerated renderer's buffer is undefined after presenting).
    bool ReadScreen(std::vector<uint32_t>& pixels, int& width, int& height);
    const FRAME_FIT& GetLastFit() const { return last_fit_; }

private:
    static int WatchEvents(void* presenter, SDL_Event* event);
    bool TryRenderer(bool accelerated_only);
    bool TryWindowSurface();
    bool EnsureTexture(int width, int height);
    uint32_t ChooseTextureFormat() const;
    void PresentWithRenderer(const uint16_t* pixels, int width, int height, int pitch);
    void PresentToSurface(const uint16_t* pixels, int width, int height, int pitch);
    // True when the frame equals the one shown last; otherwise it is kept as the last one.
    bool IsShownAlready(const uint16_t* pixels, int width, int height, int pitch);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    int texture_scale_ = -1;  // SDL_ScaleMode last set
    uint32_t texture_format_ = 0;
    FrameTexture texture_choice_ = FrameTexture::Automatic;
    bool use_surface_ = false;
    bool watching_ = false;
    std::atomic<bool> lost_{false};
    GFrameConverter converter_;
    // The window surface the borders were last painted on; a new one is painted whole.
    SDL_Surface* painted_surface_ = nullptr;
    int painted_width_ = 0;
    int painted_height_ = 0;
    FRAME_FIT last_fit_;
    // The frame shown last, rows packed; cleared when the window must be painted again.
    std::vector<uint16_t> shown_frame_;
    int shown_width_ = 0;
    int shown_height_ = 0;
    std::atomic<bool> must_show_{true};
    uint64_t shown_count_ = 0;
    uint64_t skipped_count_ = 0;
};
