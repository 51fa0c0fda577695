#pragma once
// The frame and size part of a component's painter (GWidgetPainter adds the rest): every size
// question and drawing step of a widget goes through the painter. The theme makes one painter
// per kind of widget and implements these operations; the bodies here are what a painter
// answers when it does not override them (no frame, no padding, nothing drawn, 8 x 8 to
// 1000 x 1000), so the toolkit and its tests work without a theme.
#include "engine/surface/surface.h"

class GComponent;
class GItem;

class GThemeComponent {
public:
    virtual ~GThemeComponent() = default;

    // Draws caption bar and border; true lets the component paint its client area.
    virtual bool PaintFrame(GComponent* component);
    // Frame widths left, top, right, bottom.
    virtual void GetFrameSize(GComponent* component, G_RECT& frame);
    // Inner margins between the client and the content area.
    virtual void GetPadding(G_RECT& padding);
    virtual void GetMinSize(GComponent* component, int& width, int& height);
    virtual void GetMaxSize(GComponent* component, int& width, int& height);
    // Fills a rectangle (relative to the surface origin) with the background colour.
    virtual void FillRect(GComponent* component, const G_RECT& rect);
    virtual void PaintBackground(GComponent* component);
    virtual void DrawItem(GItem* item);
};
