/*
 * Draws a menu row as either a separator or an ordinary item, and finishes both with the edge of
 * the image column. An ordinary item goes through the inherited DrawItem, which calls back into
 * the rectangle methods here, so a change to GetImageColumn moves text, separator and edge
 * together.
 */
#include "engine/theme/menu_painter.h"

#include <algorithm>

#include "engine/gui/item.h"
#include "engine/gui/list_base.h"
#include "engine/surface/image_list.h"
#include "engine/theme/list_box_painter.h"
#include "engine/theme/theme.h"

namespace {

constexpr int kDarkLine = 0xB4A0A0;
constexpr int kWhite = 0xFFFFFF;

}  // namespace

int GThemeMenuWindows::GetBorderColor(GComponent* component) {
    return component && !component->IsEnabled() ? 0xD9D9D9 : 0xA0A0A0;
}

int GThemeMenuWindows::GetImageColumn(GItem* item) {
    GListBase* list = item ? item->GetOwner() : nullptr;
    GImageList* images = list ? list->GetImageList() : nullptr;
    // A 16-pixel image list gives 20 and so falls back to 24; a 32-pixel one gives 36.
    return images ? std::max(24, images->width + 4) : 24;
}

bool GThemeMenuWindows::GetItemTextRect(GItem* item, G_RECT& rect) {
    GetListItemTextRect(this, item, rect);
    const int shift = GetImageColumn(item) + 6;
    // Both edges move by the same amount, which keeps the width measured by the shared helper.
    rect.left += shift;
    rect.right += shift;
    return true;
}

bool GThemeMenuWindows::GetItemImageRect(GItem* item, G_RECT& rect) { return GetListItemImageRect(this, item, rect); }

bool GThemeMenuWindows::GetItemButtonRect(GItem* item, G_RECT& rect) {
    if (!item->HasChildren()) {
        rect = G_RECT{};
        return false;
    }
    rect = G_RECT{item->GetWidth() - 16, 0, item->GetWidth(), item->GetHeight()};
    return true;
}

void GThemeMenuWindows::DrawItem(GItem* item) {
    GSurface* surface = GetPaintSurface();
    GListBase* list = item ? item->GetOwner() : nullptr;
    if (!surface || !list) return;
    const int column = GetImageColumn(item);
    G_RECT padding;
    GetItemPadding(item, padding);
    // A separator is known by its height alone: exactly the padding, here 2 + 2, plus the
    // separator height.
    if (item->GetHeight() == padding.top + padding.bottom + GetSeparatorHeight()) {
        G_RECT content;
        list->GetContentRect(content);
        const int length = content.right - content.left - column - 6;
        // A list narrower than the column and its gap leaves no room for the lines, and a negative
        // length must not reach the surface.
        if (length > 0) {
            surface->DrawHLine(column + 6, padding.top, length, kDarkLine);
            surface->DrawHLine(column + 6, padding.top + 1, length, kWhite);
        }
    } else {
        GThemePainter::DrawItem(item);
        G_RECT button;
        if (HasPicture(submenu_arrow_) && GetItemButtonRect(item, button)) {
            GSurface* image = submenu_arrow_->surface;
            const int x = (button.right - button.left - image->GetWidth()) / 2 + button.left - submenu_arrow_->hot_x;
            const int y = (button.bottom - button.top - image->GetHeight()) / 2 + button.top - submenu_arrow_->hot_y;
            surface->Blit(image, x, y, 0, 0, 0, 0, true);
        }
    }
    // Drawn last so that a selection fill from the inherited step cannot cover the edge.
    surface->DrawVLine(column - 2, 0, item->GetHeight(), kDarkLine);
    surface->DrawVLine(column - 1, 0, item->GetHeight(), kWhite);
}
