#pragma once
// GButtonKL: the push button of the scenes and menus. Its caption is the language text of a
// label key, taken once at creation, and its id selects what a click does (one dispatcher for
// every button, so an action follows the id wherever the button is placed).
#include <vector>

#include "engine/gui/button.h"

class GButtonKL : public GButton {
public:
    GButtonKL() = default;

    // Like GButton::Create with the language text of caption_key as the caption.
    bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height, int identifier,
                const char* caption_key) override;
    using GButton::Create;
    // The dispatcher: the action of the button's id on its parent. Ids without an action do
    // nothing.
    void OnClick(int flags, int x, int y) override;
};

constexpr int kButtonMenuExit = 6;
constexpr int kButtonMenuDemo = 102;

// The ids the dispatcher has an action for, in ascending order.
std::vector<int> ButtonActionIds();
