/*
 * Supplies what a painter does when it overrides nothing: PaintFrame returns true so that painting
 * goes on, zeroed frame and padding take no room from the content, and the drawing calls are
 * empty.
 */
#include "engine/gui/theme_component.h"

bool GThemeComponent::PaintFrame(GComponent*) { return true; }

void GThemeComponent::GetFrameSize(GComponent*, G_RECT& frame) { frame = G_RECT{}; }

void GThemeComponent::GetPadding(G_RECT& padding) { padding = G_RECT{}; }

void GThemeComponent::GetMinSize(GComponent*, int& width, int& height) {
    width = 8;
    height = 8;
}

void GThemeComponent::GetMaxSize(GComponent*, int& width, int& height) {
    width = 1000;
    height = 1000;
}

void GThemeComponent::FillRect(GComponent*, const G_RECT&) {}

void GThemeComponent::PaintBackground(GComponent*) {}

void GThemeComponent::DrawItem(GItem*) {}
