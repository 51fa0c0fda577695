/*
 * Places the text and image of a list row in the row's own coordinates. Both helpers use the
 * painter only for its item padding, so other painters can share them with different margins; the
 * border colour follows the button states while the list is modal.
 */
#include "engine/theme/list_box_painter.h"

#include "engine/gui/item.h"
#include "engine/gui/list_base.h"
#include "engine/surface/image_list.h"
#include "engine/theme/button_painter.h"

bool GetListItemTextRect(GWidgetPainter* painter, GItem* item, G_RECT& rect) {
    G_RECT padding;
    painter->GetItemPadding(item, padding);
    int x = padding.left;
    if (IMAGE_HOTSPOT* image = item->GetImage()) {
        // One pixel separates image and text: padding 2 and a 16-pixel image put the text at 19.
        if (image->surface) x += image->surface->GetWidth() + 1;
    }
    int tw = 0;
    int th = 0;
    item->GetTextSize(tw, th);
    const int top = padding.top + (item->GetHeight() - th) / 2;
    rect = G_RECT{x, top, x + tw, top + th};
    return true;
}

bool GetListItemImageRect(GWidgetPainter* painter, GItem* item, G_RECT& rect) {
    GListBase* list = item->GetOwner();
    GImageList* images = list ? list->GetImageList() : nullptr;
    // Without an image list rect is left untouched, so callers must test the result.
    if (!images) return false;
    G_RECT padding;
    painter->GetItemPadding(item, padding);
    const int top = (item->GetHeight() - images->height) / 2;
    rect = G_RECT{padding.left, top, padding.left + images->width, top + images->height};
    return true;
}

int GThemeListBoxWindows::GetBorderColor(GComponent* component) {
    if (component && component->IsModal()) return GetStateBorderColor(component);
    return GThemePainter::GetBorderColor(component);
}
