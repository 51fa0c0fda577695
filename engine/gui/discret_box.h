#pragma once
// GDiscretBox: a step selector drawn as a staircase of bars rising to the right (bar i is i + 1
// blocks high), used for levels such as the volume. Pressing a bar, or moving over the bars with
// the button held, selects it and reports the change once; moving without the button
// highlights the bar under the pointer.
#include "engine/gui/picture.h"

class GDiscretBox : public GPicture {
public:
    GDiscretBox() = default;

    // n bars of w pixels and blocks of h pixels, gx apart and gy above each other; the box is
    // sized to its picture plus the painter's padding.
    virtual bool Create(GComponent* parent, uint32_t style, int x, int y, int bar_count,
                        int bar_width, int block_height, int gap_x, int gap_y, int identifier);
    using GPicture::Create;
    virtual void OnValueChanged(int) {}

    void HandleLeftDown(int flags, int x, int y) override;
    void HandleMouseMove(int flags, int x, int y) override;
    void HandleMouseLeaveContent(int flags) override;

    // Redraws the bars into the picture's first image in their state colours.
    void UpdateImage();
    // The bar under x (content coordinates), or -1.
    int StepAt(int x);

    int GetSelectedBar() const { return selected_; }
    // -1 selects none; the picture is redrawn; no change is reported.
    void SetSelectedBar(int bar);
    int GetHoveredBar() const { return hovered_; }
    int GetBarCount() const { return bar_count_; }

protected:
    // Mouse coordinates (outer corner, or client origin while captured) to content x.
    int ToContentX(int x);

    int selected_ = -1;
    int hovered_ = -1;
    int left_margin_ = 2;
    int top_margin_ = 0;
    int right_margin_ = 2;
    int bottom_margin_ = 2;
    int bar_count_ = 0;
    int bar_width_ = 0;
    int block_height_ = 0;
    int gap_x_ = 0;
    int gap_y_ = 0;
};
