#pragma once
// Placeholder until the rendered-surface cache lands.
class SpriteSurface {
public:
    virtual ~SpriteSurface() = default;
};
