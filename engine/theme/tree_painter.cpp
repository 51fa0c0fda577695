/*
 * Lays out and draws the rows of a tree. The geometry is a chain: the indent step and root offset
 * give a row's indent x, the expand box is centred on that x, and the image and text are placed
 * from the box's left edge. DrawItem first lets GThemePainter draw the row's content at those
 * rectangles, then adds the box and the connecting lines. Rectangles are relative to the row, so a
 * change to the step or offset moves box, image, text and lines together.
 */
#include "engine/theme/tree_painter.h"

#include "engine/gui/item.h"
#include "engine/gui/list_base.h"
#include "engine/surface/image_list.h"
#include "engine/theme/list_box_painter.h"

namespace {

constexpr int kLine = 0x919191;

// Lengths are signed on the surface; a line that would run backwards is not drawn.
void HLine(GSurface* surface, int x, int y, int length) {
    if (length > 0) surface->DrawHLine(x, y, length, kLine);
}

void VLine(GSurface* surface, int x, int y, int length) {
    if (length > 0) surface->DrawVLine(x, y, length, kLine);
}

GImageList* ImagesOf(GComponent* tree) { return tree ? tree->GetImageList() : nullptr; }

uint32_t StyleOf(GItem* item) {
    GListBase* list = item ? item->GetOwner() : nullptr;
    return list ? list->GetStyle() : 0;
}

}  // namespace

// The distance between two levels. A tree with images 16 wide steps by 19; STYLE_TREE_IMAGES
// without an image list steps by 24, and without the style the step is 3.
int GThemeTreeWindows::GetIndentStep(GComponent* tree) {
    if (!tree || !(tree->GetStyle() & STYLE_TREE_IMAGES)) return 3;
    GImageList* images = ImagesOf(tree);
    return images ? images->width + 3 : 24;
}

// How far the image or text starts to the right of the box's left edge. Images 16 wide give 19 - 8
// = 11; with no image list it is the whole step.
int GThemeTreeWindows::GetRootOffset(GComponent* tree) {
    GImageList* images = ImagesOf(tree);
    return images ? GetIndentStep(tree) - images->width / 2 : GetIndentStep(tree);
}

// The x of the box centre and vertical line for a level, which need not be the item's own:
// DrawItem passes ancestors' levels too. With STYLE_TREE_ROOT, a left padding of 3 and a step of
// 19, level 1 gives 3 + 5 + 19 = 27. Without that style the root offset is taken off, so the
// content of level 0 starts right at the padding. The item must not be null.
int GThemeTreeWindows::GetItemIndentX(GItem* item, int level) {
    GListBase* tree = item->GetOwner();
    G_RECT padding;
    GetItemPadding(item, padding);
    const int root = (StyleOf(item) & STYLE_TREE_ROOT) ? 0 : GetRootOffset(tree);
    return padding.left - root + 5 + level * GetIndentStep(tree);
}

// An 11 by 11 box around the indent x, right and bottom exclusive: x 27 in a row 20 high gives
// (22, 5, 33, 16). It is filled in for childless items too, because image and text are placed from
// it.
bool GThemeTreeWindows::GetItemButtonRect(GItem* item, G_RECT& rect) {
    const int ix = GetItemIndentX(item, item->GetLevel());
    const int half = item->GetHeight() / 2;
    rect = G_RECT{ix - 5, half - 5, ix + 6, half + 6};
    return true;
}

// Takes the list box's image rectangle and shifts it sideways, keeping its width, top and bottom.
bool GThemeTreeWindows::GetItemImageRect(GItem* item, G_RECT& rect) {
    if (!GetListItemImageRect(this, item, rect)) return false;
    G_RECT button;
    GetItemButtonRect(item, button);
    const int left = button.left + GetRootOffset(item->GetOwner());
    // The right edge moves first, while rect.left still holds the old position.
    rect.right += left - rect.left;
    rect.left = left;
    return true;
}

// Keeps the width of the list box's text rectangle but starts it 3 pixels after the image, or
// where the image would have started if the item has none.
bool GThemeTreeWindows::GetItemTextRect(GItem* item, G_RECT& rect) {
    GetListItemTextRect(this, item, rect);
    const int width = rect.right - rect.left;
    G_RECT image;
    int left = 0;
    if (item->GetImage() && GetItemImageRect(item, image)) {
        left = image.right + 3;
    } else {
        G_RECT button;
        GetItemButtonRect(item, button);
        left = button.left + GetRootOffset(item->GetOwner());
    }
    rect.left = left;
    rect.right = left + width;
    return true;
}

void GThemeTreeWindows::DrawItem(GItem* item) {
    GSurface* surface = GetPaintSurface();
    GListBase* tree = item ? item->GetOwner() : nullptr;
    if (!surface || !tree) return;
    GThemePainter::DrawItem(item);
    const uint32_t style = tree->GetStyle();
    const int level = item->GetLevel();
    const int h = item->GetHeight();
    G_RECT box;
    GetItemButtonRect(item, box);
    const int box_width = box.right - box.left;
    const int box_height = box.bottom - box.top;
    const int bx = box.left + box_width / 2;
    const int by = box.top + box_height / 2;
    const int root = GetRootOffset(tree);
    const bool has_sibling = item->GetNextSibling() != nullptr;
    if ((style & STYLE_TREE_ROOT) && item->HasChildren()) {
        surface->DrawRect(box.left, box.top, box_width, box_height, kLine);
        // The horizontal bar makes a minus; a collapsed item gets the vertical one as well, making
        // a plus.
        HLine(surface, box.left + 2, by, box_width - 4);
        if (!item->IsExpanded()) VLine(surface, bx, box.top + 2, box_height - 4);
        // The lines above and below stop one pixel short of the box. With the box at rows 5 to 15
        // of a row 20 high they cover rows 0 to 3 and 17 to 19.
        if (box.top > 0) VLine(surface, bx, 0, box.top - 1);
        if (has_sibling && box.bottom < h - 1) {
            VLine(surface, bx, box.bottom + 1, h - box.bottom - 1);
        }
        // Ends two pixels before the image. With a root offset of 11 the length is 11 - 3 - 11 =
        // -3, so nothing is drawn; images 32 wide give 19 - 3 - 11 = 5.
        HLine(surface, box.right + 1, by, root - 3 - box_width);
    } else if ((style & STYLE_TREE_ROOT) && (style & STYLE_TREE_IMAGES)) {
        // No box here, so the line starts at the centre; the vertical one fills the row only if a
        // later sibling continues it.
        HLine(surface, bx + 1, by, root - 3 - box_width / 2);
        VLine(surface, bx, 0, has_sibling ? h : by + 2);
    }
    // An ancestor's line runs on past this row when the ancestor has a later sibling. Without
    // STYLE_TREE_ROOT no row starts a line of its own, so none runs on.
    if ((style & STYLE_TREE_IMAGES) && (style & STYLE_TREE_ROOT)) {
        // One walk down the chain serves every ancestor, innermost first: the first item behind
        // this row that is no deeper than the ancestor ends the ancestor's subtree, and is its
        // later sibling when they share a parent (as GetNextSibling decides).
        GItem* next = item->GetNext();
        // -1 lies below every l the loop reaches, so the end of the list stops the walk.
        int next_level = next ? next->GetLevel() : -1;
        int l = level - 1;
        for (GItem* ancestor = item->GetParent(); ancestor && l >= 0; ancestor = ancestor->GetParent(), --l) {
            while (next && next_level > l) {
                next = next->GetNext();
                next_level = next ? next->GetLevel() : -1;
            }
            if (next && next->GetParent() == ancestor->GetParent()) VLine(surface, GetItemIndentX(item, l), 0, h);
        }
    }
}
