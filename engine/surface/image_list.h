#pragma once
// A list of equally sized images (icons of lists, trees and pictures). Each image is a copy of
// the added one, centred in a surface of the list's size.
#include <cstdint>
#include <vector>

#include "engine/surface/surface.h"

class GImageList {
public:
    GImageList() = default;
    GImageList(int width, int height) : width(width), height(height) {}
    GImageList(const GImageList&) = delete;
    GImageList& operator=(const GImageList&) = delete;
    // Releases every image surface (through CurrentSurfaceProvider when it has it).
    virtual ~GImageList();

    // Copies the image into a new surface of the list's size, centred; answers its index, or -1
    // when the image has no surface.
    int Add(const IMAGE_HOTSPOT& image);
    int GetCount() const { return static_cast<int>(items.size()); }
    // Null for an index outside the list.
    IMAGE_HOTSPOT* GetImage(int index) const;
    void SetSize(int new_width, int new_height) {
        width = new_width;
        height = new_height;
    }

    int width = 0;
    int height = 0;
    std::vector<IMAGE_HOTSPOT*> items;

private:
    std::vector<uint8_t> from_provider_;  // per item: its surface came from the provider
};
