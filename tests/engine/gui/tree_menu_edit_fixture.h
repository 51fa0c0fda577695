#pragma once
// The Windows theme with block fonts (tests/engine/theme/theme_fixture.h) plus the points of
// list items on the screen, for the tree, menu, edit and combo-box tests.
#include "engine/gui/list_base.h"
#include "engine/gui/mouse_point.h"
#include "tests/engine/theme/theme_fixture.h"

namespace kl::test {

// The screen point of a point in the component's content coordinates.
inline void ContentToScreen(GComponent* c, int& x, int& y) {
    int sx = 0;
    int sy = 0;
    c->GetScreenPosition(sx, sy);
    ContentToOuter(c, x, y);
    x += sx;
    y += sy;
}

// The screen point of a point in an item's own coordinates.
inline void ItemToScreen(GListBase* list, GItem* item, int& x, int& y) {
    x -= list->GetHPosition();
    y += item->GetY() - list->GetVPosition();
    ContentToScreen(list, x, y);
}

// The component's outer rectangle on the screen.
inline G_RECT ScreenRect(GComponent* c) {
    int x = 0;
    int y = 0;
    c->GetScreenPosition(x, y);
    return G_RECT{x, y, x + c->GetWidth(), y + c->GetHeight()};
}

class TreeMenuEditFixture : public ThemeFixture {
protected:
    // Key numbers the widgets use.
    static constexpr int kEscape = 1;
    static constexpr int kBackspace = 14;
    static constexpr int kEnter = 28;
    static constexpr int kCtrl = 29;
    static constexpr int kA = 30;
    static constexpr int kShift = 42;
    static constexpr int kHome = 199;
    static constexpr int kUp = 200;
    static constexpr int kLeft = 203;
    static constexpr int kRight = 205;
    static constexpr int kEnd = 207;
    static constexpr int kDown = 208;
    static constexpr int kDelete = 211;

    void ClickItem(GListBase* list, GItem* item, int x, int y, int button = GUiDriver::kLeft) {
        ItemToScreen(list, item, x, y);
        driver_->Click(x, y, button);
    }
    void MoveToItem(GListBase* list, GItem* item, int x = 40, int y = 2) {
        ItemToScreen(list, item, x, y);
        driver_->MoveTo(x, y);
    }
    // A key with a modifier held.
    void KeyWith(int modifier, int key) {
        driver_->KeyDown(modifier);
        driver_->Key(key);
        driver_->KeyUp(modifier);
    }
    // The texts of the list's chain, in order.
    static std::vector<std::string> Chain(GListBase* list) {
        std::vector<std::string> texts;
        for (GItem* i = list->GetFirstItem(); i; i = i->GetNext()) texts.push_back(i->GetText() ? i->GetText() : "");
        return texts;
    }
};

}  // namespace kl::test
