#pragma once
// Rectangle blits of the map and view code, with an optional colour-key rebuild, vertical
// stretching and mirroring.
#include "engine/surface/surface.h"

// Flags of StretchBlit and StretchBlitAt.
constexpr int kStretchPlainCopy = 1;  // transparent pixels are copied too
constexpr int kStretchKeyed = 2;      // StretchBlitAt: implies kStretchApplyKey
constexpr int kStretchApplyKey = 8;   // rebuild the source's colour key when it changed

// Equal heights: a clipped blit of the source rectangle to the destination rectangle's corner
// (its width is not used). Other heights: rows resampled by nearest row from the top-left corner
// of the source to the top-left corner of the destination, without transparency. Mirror: the
// copied picture is mirrored left to right inside its destination rectangle. Always true.
bool StretchBlit(const G_RECT& source_rect, GSurface* destination, const G_RECT& destination_rect,
                 GSurface* source, int flags, bool mirror);

// The source rectangle, at its own size, with its top-left corner at (x, y).
bool StretchBlitAt(const G_RECT& source_rect, int flags, int x, int y, GSurface* destination,
                   GSurface* source);
