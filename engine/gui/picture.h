#pragma once
// GPicture: shows one image of its own image list at its content origin. No background is
// painted, so whatever lies behind shows through transparent pixels.
#include "engine/gui/component.h"
#include "engine/surface/image_list.h"

class GPicture : public GComponent {
public:
    // Takes the theme's picture painter; an empty 0 x 0 image list, no current image.
    GPicture();

    // GComponent::Create; an image list still 0 wide takes the size of the content area.
    bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                int identifier) override;
    void PaintContent() override;

    GImageList& GetImages() { return images_; }
    int GetCurrentImage() const { return current_image_; }
    // -1 shows nothing; marks dirty when it changes.
    void SetCurrentImage(int index);

protected:
    GImageList images_;
    int current_image_ = -1;
};
