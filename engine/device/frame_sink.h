#pragma once
// GFrameSink and GMemoryFrameSink: where presented frames can go besides (or instead of) the
// screen, so that tests and tools read what the device showed without a display.
#include <cstdint>
#include <vector>

class GFrameSink {
public:
    virtual ~GFrameSink() = default;
    // One finished frame as the device presents it (the cursor drawn in): width x height
    // 1:5:5:5 pixels, rows pitch bytes apart. The pixels are valid during the call only.
    virtual void OnFrame(const uint16_t* pixels, int width, int height, int pitch) = 0;
};

// Keeps a copy of the last frame; its storage is reused while the size stays the same.
class GMemoryFrameSink : public GFrameSink {
public:
    void OnFrame(const uint16_t* pixels, int width, int height, int pitch) override;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetFrameCount() const { return frame_count_; }
    // 0 outside the frame.
    uint16_t GetPixel(int x, int y) const;
    const std::vector<uint16_t>& GetPixels() const { return pixels_; }

private:
    std::vector<uint16_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    int frame_count_ = 0;
};
