#pragma once
// Holds TextureAtlas and ATLAS_PLACE.
// The pages the landscape drawing reads its textures from: terrain frames, slope textures and
// fog tiles are copied into page surfaces of one row pitch (PagePitchFor the landscape surface's),
// which every texel address steps rows by. Each page is filled from the left
// along a skyline (the rows used in each column); a texture that fits nowhere closes the last
// page and starts a new one. Addresses stay valid until Release.
#include <cstdint>
#include <vector>

#include "engine/surface/surface.h"

// Where a texture went. first: the texel address of its first part, first_width pixels wide;
// a wrapped texture cut at a page's right end goes on in second (null otherwise). pitch: bytes
// a row of the pages, for both parts.
struct ATLAS_PLACE {
    uint16_t* first = nullptr;
    int32_t first_width = 0;
    uint16_t* second = nullptr;
    int32_t pitch = 0;
};

class TextureAtlas {
public:
    // The colour new pages are filled with; the slope builder tells covered pixels by it.
    static constexpr uint16_t kFillColour = 31;
    // A wrapped texture (a terrain frame) carries margins around its repeating picture: its
    // texel address lies kWrapLeft columns right of and kWrapTop rows below the copy's corner,
    // and kWrapMargin of its columns are margin (left and right together).
    static constexpr int kWrapLeft = 32;
    static constexpr int kWrapTop = 16;
    static constexpr int kWrapMargin = 128;
    // The fewest wrap units that must remain right of a page's cursor for a cut.
    static constexpr int kCutUnits = 4;

    // page_pitch: bytes a row; pages are page_pitch / 2 pixels wide.
    TextureAtlas(int page_height, int page_pitch);
    // The page pitch for a landscape surface of screen_pitch bytes a row: at least that, an odd
    // number of cache lines. A texture drawn onto the screen reads its rows while it writes the
    // screen's; with a power-of-two pitch for both, they would step through the same few cache
    // sets and push each other out.
    static int PagePitchFor(int screen_pitch);
    ~TextureAtlas() { Release(); }
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Copies the rectangle (cut to the source) into the first page where it fits, transparent
    // marks included. wrap 0: a plain texture, out.first is the copy's top-left texel and
    // out.first_width its width. wrap > 0 (the unit a wrapped texture repeats in): the texel
    // address and width of the picture inside the margins; when fewer columns than the texture
    // remain right of a page's cursor but at least kCutUnits units do, the texture is cut
    // there and goes on in a second part elsewhere. False, with out empty, when it cannot go
    // in (empty, taller than a page, wider than a page can take, no surface for a page).
    bool Allocate(ATLAS_PLACE& out, GSurface& source, const CLIP_RECT& rect, int wrap);
    // The whole surface as a plain texture: its top-left texel, null when it cannot go in.
    uint16_t* Allocate(GSurface& source);

    // Makes every page's pixels addressable for drawing.
    void LockPages();
    // Frees every page; the atlas is empty (and every address given out is gone).
    void Release();

    int GetPageHeight() const { return page_height_; }
    int GetPagePitch() const { return page_pitch_; }
    int GetPageWidth() const { return page_pitch_ / 2; }
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    GSurface* GetPageSurface(int page) const;
    // The packing cursor of a page (a column; -1 once closed), -1 for no such page.
    int GetPageCursor(int page) const;

private:
    struct Page {
        int width = 0;
        int height = 0;
        std::vector<int32_t> skyline;  // rows used, per column
        GSurface* surface = nullptr;
        int cursor = 0;
    };
    struct Spot {
        int page = -1;
        int column = 0;
        int row = 0;
        int width = 0;  // columns taken (less than asked after a cut)
    };

    // Takes room for width x height in the page when it fits; a cut is allowed in wrap mode.
    bool TryPage(int page, int width, int height, int wrap, bool allow_cut, Spot& spot);
    // The first page that takes it, else a new page; false when none does.
    bool Place(int width, int height, int wrap, bool allow_cut, Spot& spot);
    // Whether an empty page would take it.
    bool FitsEmptyPage(int width, int height, int wrap) const;
    // Whether cutting a wrapped texture to the room right of a cursor leaves a first part with
    // texels and a second part a page can take.
    bool CutFits(int room, int width, int wrap) const;
    bool NewPage();
    uint16_t* Texel(int page, int column, int row) const;
    void Copy(const Spot& spot, GSurface& source, int source_x, int source_y, int height) const;

    int page_height_ = 0;
    int page_pitch_ = 0;
    std::vector<Page> pages_;
};
