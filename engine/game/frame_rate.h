#pragma once
// The frame-rate figure shown in the corner: frames counted between updates at most once a
// second, figure = frames x 1000 / elapsed ms, truncated. 0 until the first update.
#include <cstdint>

class GFrameRate {
public:
    // One presented frame at time now (ms, the platform clock).
    void CountFrame(uint32_t now) {
        const uint32_t elapsed = now - last_update_;
        if (elapsed > 1000) {
            figure_ = static_cast<int>(static_cast<uint64_t>(frames_) * 1000 / elapsed);
            frames_ = 0;
            last_update_ = now;
        }
        ++frames_;
    }
    int GetFigure() const { return figure_; }

private:
    uint32_t last_update_ = 0;
    uint32_t frames_ = 0;
    int figure_ = 0;
};
