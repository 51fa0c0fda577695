#pragma once
// GSurfaceKL: the surface the display device makes (GDevice::CreateSurface); adds a colour key.
#include "engine/surface/surface16.h"

class GSurfaceKL : public GSurface16 {
public:
    GSurfaceKL() = default;

    uint16_t GetColourKey() const { return colour_key_; }
    // Users set the key, mark it changed and call ApplyColourKey (StretchBlit with flag 8 does).
    void SetColourKey(uint16_t key) { colour_key_ = key; }
    bool IsKeyChanged() const { return key_changed_ != 0; }
    void SetKeyChanged(bool changed) { key_changed_ = changed ? 1 : 0; }
    // Marks every pixel equal to the key transparent; clears the key-changed flag.
    void ApplyColourKey();

private:
    uint16_t colour_key_ = 0;
    uint8_t key_changed_ = 0;
};
