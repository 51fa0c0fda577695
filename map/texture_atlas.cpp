/*
 * Packs pictures into large 16-bit page surfaces and returns pointers to the copied texels. Each
 * page keeps a skyline, the first free row of each column, and a cursor where the next copy
 * starts. Allocate clips the picture, checks that a blank page could take it, gets a spot through
 * Place and TryPage, and copies the rows; a wrapped texture may be cut into two parts to use up
 * the columns left beside the cursor. The pointers handed out last until Release deletes the
 * pages.
 */
#include "map/texture_atlas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/sprite/drawing_support.h"

TextureAtlas::TextureAtlas(int page_height, int page_pitch)
    : page_height_(std::max(page_height, 0)), page_pitch_(std::max(page_pitch, 0) / 2 * 2) {}

// Rounds up to whole 64-byte lines and then to an odd number of them: 2048 gives 32, raised to 33,
// so 2112; 1600 gives 25 and stays. The clamp keeps the sums within int.
int TextureAtlas::PagePitchFor(int screen_pitch) {
    constexpr int kLine = 64;
    const int lines = (std::clamp(screen_pitch, 2, INT32_MAX / 2) + kLine - 1) / kLine;
    return (lines | 1) * kLine;
}

GSurface* TextureAtlas::GetPageSurface(int page) const {
    if (page < 0 || page >= GetPageCount()) return nullptr;
    return pages_[page].surface;
}

int TextureAtlas::GetPageCursor(int page) const {
    if (page < 0 || page >= GetPageCount()) return -1;
    return pages_[page].cursor;
}

void TextureAtlas::LockPages() {
    for (Page& page : pages_)
        if (page.surface != nullptr) page.surface->Lock();
}

void TextureAtlas::Release() {
    for (Page& page : pages_) kl::DeleteSpriteSurface(page.surface);
    pages_.clear();
}

bool TextureAtlas::NewPage() {
    const int width = GetPageWidth();
    if (width <= 0 || page_height_ <= 0) return false;
    GSurface* surface = kl::NewSpriteSurface(width, page_height_);
    if (surface == nullptr) return false;
    const SURFACE_LOCK& view = surface->Lock();
    // Places report page_pitch_ for whichever page they lie on, so a surface with another pitch
    // would make readers step to wrong rows.
    if (view.pixels == nullptr || view.pitch != page_pitch_) {
        kl::DeleteSpriteSurface(surface);
        return false;
    }
    for (int y = 0; y < page_height_; ++y) std::fill_n(kl::PixelRow(view, y), width, kFillColour);
    // A cursor of -1 closes the page: TryPage refuses it from now on, even if it has room.
    if (!pages_.empty()) pages_.back().cursor = -1;
    Page page;
    page.width = width;
    page.height = page_height_;
    page.skyline.assign(static_cast<size_t>(width), 0);
    page.surface = surface;
    pages_.push_back(std::move(page));
    return true;
}

// The first part answers for the whole units of the room less half a unit and the margin: with
// wrap 32 and a room of 200, that is 192 - 16 - kWrapMargin. What is left must fit the width of a
// page, as it is placed uncut.
bool TextureAtlas::CutFits(int room, int width, int wrap) const {
    if (wrap <= 0 || room < kCutUnits * wrap || room >= width) return false;
    const int first_width = room / wrap * wrap - wrap / 2 - kWrapMargin;
    return first_width > 0 && width - first_width <= GetPageWidth();
}

bool TextureAtlas::FitsEmptyPage(int width, int height, int wrap) const {
    const int page_width = GetPageWidth();
    if (height <= 0 || height > page_height_ || width <= 0 || page_width <= 0) return false;
    return width <= page_width || CutFits(page_width, width, wrap);
}

bool TextureAtlas::TryPage(int index, int width, int height, int wrap, bool allow_cut, Spot& spot) {
    Page& page = pages_[index];
    if (page.cursor < 0 || page.surface == nullptr) return false;
    int column = page.cursor;
    int take = width;
    if (column + width > page.width) {
        const int room = page.width - column;
        if (allow_cut && CutFits(room, width, wrap)) {
            take = room / wrap * wrap;
        } else {
            if (width > page.width) return false;
            // The leftmost of the lowest columns that leave the width inside the page.
            const auto begin = page.skyline.begin();
            column = static_cast<int>(std::min_element(begin, begin + (page.width - width + 1)) - begin);
            page.cursor = column;
        }
    }
    // The copy sits at the height of its first column; a taller column further right makes the
    // page refuse, so that nothing already packed is overwritten.
    const int top = page.skyline[column];
    for (int x = column; x < column + take; ++x)
        if (page.skyline[x] > top) return false;
    if (top + height > page.height) return false;
    // Columns that were lower rise to the copy's bottom too, so nothing goes under it later.
    std::fill_n(page.skyline.begin() + column, take, top + height);
    page.cursor = column + take;
    spot = {index, column, top, take};
    return true;
}

bool TextureAtlas::Place(int width, int height, int wrap, bool allow_cut, Spot& spot) {
    for (int i = 0; i < GetPageCount(); ++i)
        if (TryPage(i, width, height, wrap, allow_cut, spot)) return true;
    if (!NewPage()) return false;
    return TryPage(GetPageCount() - 1, width, height, wrap, allow_cut, spot);
}

uint16_t* TextureAtlas::Texel(int page, int column, int row) const {
    const SURFACE_LOCK& view = pages_[page].surface->Lock();
    return kl::PixelRow(view, row) + column;
}

void TextureAtlas::Copy(const Spot& spot, GSurface& source, int source_x, int source_y,
                        int height) const {
    const SURFACE_LOCK& from = source.Lock();
    if (from.pixels == nullptr) return;
    for (int y = 0; y < height; ++y)
        std::memcpy(Texel(spot.page, spot.column, spot.row + y),
                    kl::PixelRow(from, source_y + y) + source_x, size_t(spot.width) * 2);
}

bool TextureAtlas::Allocate(ATLAS_PLACE& out, GSurface& source, const CLIP_RECT& rect, int wrap) {
    // Cleared first and filled in only at the end, so each failure leaves an empty place.
    out = ATLAS_PLACE{};
    wrap = std::max(wrap, 0);
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{rect.x} + rect.width, source.GetWidth());
    const int64_t bottom = std::min<int64_t>(int64_t{rect.y} + rect.height, source.GetHeight());
    if (right <= left || bottom <= top) return false;
    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    // A wrapped texture must be larger than its margins.
    if (wrap > 0 && (width <= kWrapLeft + kWrapMargin || height <= 2 * kWrapTop)) return false;
    // Checked ahead because Place would otherwise open a new page, and so close the current one,
    // for a texture that no page can take.
    if (!FitsEmptyPage(width, height, wrap) || source.Lock().pixels == nullptr) return false;

    Spot spot;
    if (!Place(width, height, wrap, true, spot)) return false;
    Copy(spot, source, left, top, height);
    const int dx = wrap > 0 ? kWrapLeft : 0;
    const int dy = wrap > 0 ? kWrapTop : 0;
    ATLAS_PLACE place;
    place.pitch = page_pitch_;
    place.first = Texel(spot.page, spot.column + dx, spot.row + dy);
    place.first_width = wrap > 0 ? width - kWrapMargin : width;
    if (spot.width < width) {
        // The first part keeps half a unit more than it answers for; the second part starts
        // where the first one's picture ends, so texel x of the picture reads the same source
        // column through either part.
        place.first_width = spot.width - wrap / 2 - kWrapMargin;
        // For a width of 256 and wrap 32 with 192 columns taken, first_width is 176 - kWrapMargin
        // and rest is 80 + kWrapMargin. A place has two parts at most, so the second is placed
        // uncut, possibly on a new page.
        const int rest = width - place.first_width;
        Spot second;
        if (!Place(rest, height, wrap, false, second)) return false;
        Copy(second, source, left + place.first_width, top, height);
        place.second = Texel(second.page, second.column + dx, second.row + dy);
    }
    out = place;
    return true;
}

// With wrap 0 the picture is not cut, so a single pointer plus the page pitch reaches every texel.
uint16_t* TextureAtlas::Allocate(GSurface& source) {
    ATLAS_PLACE place;
    if (!Allocate(place, source, {0, 0, source.GetWidth(), source.GetHeight()}, 0)) return nullptr;
    return place.first;
}
