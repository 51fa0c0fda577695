/*
 * Keeps centred copies of added images and remembers for each whether its surface came from
 * CurrentSurfaceProvider or from new, because the destructor must release it the same way. Add
 * extends both vectors together, so their indexes match.
 */
#include "engine/surface/image_list.h"

#include "engine/surface/surface_kl.h"

GImageList::~GImageList() {
    for (size_t i = 0; i < items.size(); ++i) {
        IMAGE_HOTSPOT* item = items[i];
        if (item->surface != nullptr) {
            // items is public, so it can be longer than the flags; a surface without a flag is
            // deleted directly.
            if (i < from_provider_.size() && from_provider_[i]) {
                // A provider that is gone has freed its surfaces with its registry.
                if (CurrentSurfaceProvider != nullptr)
                    CurrentSurfaceProvider->DeleteSurface(item->surface);
            } else {
                delete item->surface;
            }
        }
        delete item;
    }
}

int GImageList::Add(const IMAGE_HOTSPOT& image) {
    if (image.surface == nullptr) return -1;
    GSurface* surface = nullptr;
    const bool from_provider = CurrentSurfaceProvider != nullptr;
    if (from_provider)
        surface = CurrentSurfaceProvider->NewSurface();
    else
        surface = new GSurfaceKL;
    if (surface == nullptr) return -1;
    surface->Allocate(width, height);
    // A larger image gets a negative offset: 20 wide in a list 16 wide is placed at -2.
    surface->CopyFrom(image.surface, (width - image.surface->GetWidth()) / 2,
                      (height - image.surface->GetHeight()) / 2);
    items.push_back(new IMAGE_HOTSPOT{surface, image.hot_x, image.hot_y});
    from_provider_.push_back(from_provider ? 1 : 0);
    return static_cast<int>(items.size()) - 1;
}

IMAGE_HOTSPOT* GImageList::GetImage(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return items[index];
}
