#pragma once
// GSurface16: the 1:5:5:5 implementation of the surface interface.
#include "engine/surface/surface.h"

class GSurface16 : public GSurface {
public:
    GSurface16() = default;

    void FillRect(int x, int y, int width, int height, int colour) override;
    void DrawHLine(int x, int y, int length, int colour) override;
    void DrawVLine(int x, int y, int length, int colour) override;
    void DrawLine(int x0, int y0, int x1, int y1, int colour) override;
    // Four-neighbour fill up to the border colour; one fill runs at a time (shared frontiers).
    void FloodFill(int x, int y, int fill_colour, int border_colour) override;
    bool IsOpaque(int x, int y) override;
    void MarkTransparent(int pixel_index) override;
    void GetPixelRgb(int x, int y, RGB_FLOAT& out) override;
    void SetPixelRgb(int x, int y, const RGB_FLOAT& rgb) override;
    float GetAlpha(int x, int y) override;
    void Clear(int colour) override;
    int GetBitsPerPixel() const override { return 16; }
    // Background COLOR_DEFAULT blends the glyph over what is there.
    void DrawSymbol(const SYMBOL& glyph, int x, int y, int colour, int background) override;
    // Clears, then copies the whole source to (x, y) with its alpha or transparency marks.
    bool CopyFrom(GSurface* source, int x, int y) override;
    void PixelToRgb(uint16_t pixel, RGB_FLOAT& out) const override;
    // Channels limited to 0..1, x 31 + 0.5, truncated; bit 15 clear.
    uint16_t RgbToPixel(const RGB_FLOAT& rgb) const override;
    // Only when dirty (the flag is left as it is); pitch in bytes.
    void CopyToBuffer(void* buffer, int pitch) override;
    void CopyRow(const ROW_COPY& row) override;
    void CopyRowReversed(const ROW_COPY& row) override;
};

namespace kl {

// The instruction sets the alpha blend of a blit row is written for (Avx2 with FMA); every form
// gives the same pixels as the scalar one.
enum class BlendForm { Best, Scalar, Sse2, Avx2 };

// Source pixels over the destination by their alpha (0 keeps it, 1 copies the source with its
// mark, else a blend in float): the blend of an alpha blit. The destination may lie before the
// source on the same row. False, with nothing done, when this machine lacks the form.
bool BlendAlphaRow(uint16_t* destination, const uint16_t* source, const float* alpha, int count,
                   BlendForm form = BlendForm::Best);

}  // namespace kl

// The point list the flood fill keeps its frontiers in.
class GPointList {
public:
    struct POINT {
        int x;
        int y;
    };
    explicit GPointList(int capacity = 10);
    // Grows the capacity by max(4, capacity / 4) when full.
    void Add(int x, int y);
    void Clear() { count_ = 0; }
    int GetCount() const { return count_; }
    int GetCapacity() const { return static_cast<int>(items_.size()); }
    const POINT& operator[](int i) const { return items_[i]; }

private:
    int count_ = 0;
    std::vector<POINT> items_;
};
