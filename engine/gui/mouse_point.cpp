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

bool HoldsCapture(GComponent* component) {
    return CurrentComponentHost && CurrentComponentHost->GetCapture() == component;
}
