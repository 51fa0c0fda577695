#pragma once
// Holds GSurface, GSurfaceProvider and the rectangle and lock records.
// Software surfaces: 16-bit pixel buffers (1:5:5:5, bit 15 = transparent) with an optional float
// alpha plane. GSurface holds the fields and the drawing interface; GSurface16 (surface16.h)
// implements it, GSurfaceKL (surface_kl.h) adds a colour key. Surfaces are made and released by
// the display device (GDevice::NewSurface / GDevice::DeleteSurface); tests may make them directly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/surface/colour.h"

class SYMBOL;

// Background argument of DrawText meaning "no background"; also the "painter's colour" marker of
// new list items.
constexpr int COLOR_DEFAULT = 0x23093455;

// The widget toolkit's rectangle; right and bottom are exclusive.
struct G_RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A surface's drawing view. It normally points at the surface's own buffers; the game object
// points it at the locked frame texture for a moment to draw the cursor there.
struct SURFACE_LOCK {
    uint16_t* pixels = nullptr;
    int pitch = 0;  // bytes a row
    float* alpha = nullptr;
    int alpha_pitch = 0;  // bytes a row
};

namespace kl {
// Row y of a view (pitches are in bytes).
inline uint16_t* PixelRow(const SURFACE_LOCK& view, int y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(view.pixels) +
                                       static_cast<ptrdiff_t>(y) * view.pitch);
}
inline float* AlphaRow(const SURFACE_LOCK& view, int y) {
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(view.alpha) +
                                    static_cast<ptrdiff_t>(y) * view.alpha_pitch);
}
}  // namespace kl

// Clip rectangle in surface coordinates (the origin does not apply to it).
struct CLIP_RECT {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One row handed to GSurface::CopyRow / CopyRowReversed. For the reversed copy the pointers
// address the row's last pixel and walk backwards.
struct ROW_COPY {
    const uint16_t* source = nullptr;
    uint16_t* destination = nullptr;
    int count = 0;
    const float* source_alpha = nullptr;
    uint8_t plain_copy = 0;
    uint8_t has_alpha = 0;
};

// An image with a hot spot: cursor images and the items of GImageList. The surface is owned by
// whoever made the record (the device registry or the image list).
struct IMAGE_HOTSPOT {
    class GSurface* surface = nullptr;
    int hot_x = 0;
    int hot_y = 0;
};

class GSurface {
public:
    GSurface() = default;
    GSurface(const GSurface&) = delete;
    GSurface& operator=(const GSurface&) = delete;

    virtual ~GSurface();
    virtual void FillRect(int x, int y, int width, int height, int colour) = 0;
    // Signed length: negative draws leftwards (upwards), ending at x (y).
    virtual void DrawHLine(int x, int y, int length, int colour) = 0;
    virtual void DrawVLine(int x, int y, int length, int colour) = 0;
    virtual void DrawLine(int x0, int y0, int x1, int y1, int colour) = 0;
    virtual void DrawRect(int x, int y, int width, int height, int colour);
    virtual void FloodFill(int x, int y, int fill_colour, int border_colour) = 0;
    virtual bool IsOpaque(int x, int y) = 0;
    virtual void MarkTransparent(int pixel_index) = 0;
    virtual void GetPixelRgb(int x, int y, RGB_FLOAT& out) = 0;
    virtual void SetPixelRgb(int x, int y, const RGB_FLOAT& rgb) = 0;
    virtual float GetAlpha(int x, int y) = 0;
    virtual void Clear(int colour) = 0;
    virtual void Free();
    virtual int GetBitsPerPixel() const = 0;
    // w = 0 / h = 0 take the source's width / height. Always true.
    virtual bool Blit(GSurface* source, int x, int y, int source_x, int source_y, int width,
                      int height, bool keep_transparency);
    virtual void DrawSymbol(const SYMBOL& glyph, int x, int y, int colour, int background) = 0;
    virtual bool CopyFrom(GSurface* source, int x, int y) = 0;
    virtual void PixelToRgb(uint16_t pixel, RGB_FLOAT& out) const = 0;
    virtual uint16_t RgbToPixel(const RGB_FLOAT& rgb) const = 0;
    virtual void CopyToBuffer32(void* buffer, int pitch);
    virtual void CopyToBuffer(void* buffer, int pitch) = 0;
    virtual void CopyRow(const ROW_COPY& row) = 0;
    virtual void CopyRowReversed(const ROW_COPY& row) = 0;

    // Frees, makes a black width x height surface, clip = whole, opaque, dirty, no alpha plane.
    // False (and empty) for negative or absurd sizes.
    bool Allocate(int width, int height);
    static bool IsAllowedSize(int width, int height);
    // Pictures decoded from files are held to less than surfaces (see surface.cpp).
    static constexpr int kMaxPictureSide = 8192;
    static bool IsAllowedPictureSize(int width, int height);
    // Clip = the rectangle cut to the surface; when nothing remains the clip is the whole
    // surface and the answer false.
    bool SetClipRect(int x, int y, int width, int height);
    const CLIP_RECT& GetClipRect() const { return clip_; }
    SURFACE_LOCK& Lock();
    // Points the view at another buffer (the frame texture); DropLock returns to the own buffers.
    void SetLock(const SURFACE_LOCK& view) {
        lock_ = view;
        external_view_ = view.pixels != nullptr;
    }
    void DropLock() {
        lock_.pixels = nullptr;
        external_view_ = false;
    }
    void FadeAlpha(float delta);

    // Image files, screenshots (surface_image.cpp).
    // Decodes a PNG, JPEG, BMP or TGA picture; false (surface unchanged) when it cannot, when the
    // picture is larger than IsAllowedPictureSize or when its data is shorter than its header says.
    bool LoadImage(const void* bytes, size_t count);
    // width x height values RGB | alpha << 24, rows top to bottom (0 where alpha is 0).
    std::vector<uint32_t> ToRgbaBuffer();
    // Uncompressed 32-bit TGA, bottom row first; path is UTF-8. False when it cannot be written.
    bool SaveTga(const char* path);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    uint16_t* GetPixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const uint16_t* GetPixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    bool HasAlphaPlane() const { return !alpha_.empty(); }
    float* GetAlphaPlane() { return alpha_.empty() ? nullptr : alpha_.data(); }
    void FreeAlphaPlane();
    // Makes an alpha plane filled with value when there is none.
    void MakeAlphaPlane(float value);
    bool GetOpaqueFlag() const { return opaque_ != 0; }
    void SetOpaqueFlag(bool opaque) { opaque_ = opaque ? 1 : 0; }
    bool IsDirty() const { return dirty_ != 0; }
    void SetDirty(bool dirty) { dirty_ = dirty ? 1 : 0; }
    int GetOriginX() const { return origin_x_; }
    int GetOriginY() const { return origin_y_; }
    void SetOrigin(int x, int y) {
        origin_x_ = x;
        origin_y_ = y;
    }
    // Never read by the surface code; the message log keeps its fade level here.
    int GetSpare() const { return spare_; }
    void SetSpare(int value) { spare_ = value; }

protected:
    std::vector<uint16_t> pixels_;
    std::vector<float> alpha_;
    int width_ = 0;
    int height_ = 0;
    SURFACE_LOCK lock_;
    bool external_view_ = false;
    uint8_t opaque_ = 1;
    uint8_t dirty_ = 0;
    CLIP_RECT clip_;
    int origin_x_ = 0;
    int origin_y_ = 0;
    int spare_ = 0;
};

// Clips (x, y, w, h) against the surface's clip rectangle; columns and rows cut off at the left
// and top are added to x, y and to offset x, offset y. False when nothing remains.
bool ClipToRect(int& x, int& y, int& width, int& height, int& offset_x, int& offset_y,
                const GSurface& surface);

// Sets the transparency mark of every pixel and clears the opaque flag.
void MarkAllTransparent(GSurface& surface);

// 0xRRGGBB through the byte table and the surface's RgbToPixel.
uint16_t ColourToPixel(int colour, const GSurface& surface);

// Where image lists get their surfaces from: the display device sets CurrentSurfaceProvider
// (NewSurface registers a new GSurfaceKL, DeleteSurface frees a registered one and answers false
// for any other). Without a provider image lists make and delete GSurfaceKL themselves.
class GSurfaceProvider {
public:
    virtual GSurface* NewSurface() = 0;
    virtual bool DeleteSurface(GSurface* surface) = 0;

protected:
    ~GSurfaceProvider() = default;
};
extern GSurfaceProvider* CurrentSurfaceProvider;
