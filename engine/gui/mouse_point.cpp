/*
 * Converts event points between a component's outer corner, client origin and content origin,
 * using the offsets the component reports.
 */
#include "engine/gui/mouse_point.h"

#include "engine/gui/component_host.h"

void OuterToClient(GComponent* component, int& x, int& y) {
    int cx = 0;
    int cy = 0;
    component->GetClientOffset(cx, cy);
    x -= cx;
    y -= cy;
}

void OuterToContent(GComponent* component, int& x, int& y) {
    OuterToClient(component, x, y);
    int ox = 0;
    int oy = 0;
    component->GetContentOffset(ox, oy);
    x -= ox;
    y -= oy;
}

void ContentToOuter(GComponent* component, int& x, int& y) {
    // Sending 0, 0 through OuterToContent gives the negated total offset: offsets of 3 and 2 yield
    // -5, and subtracting that adds 5.
    int outer_x = 0;
    int outer_y = 0;
    OuterToContent(component, outer_x, outer_y);
    x -= outer_x;
    y -= outer_y;
}

bool HoldsCapture(GComponent* component) {
    return CurrentComponentHost && CurrentComponentHost->GetCapture() == component;
}
