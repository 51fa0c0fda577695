#pragma once
// The game program's game object on the test platform (a manual clock, a copy of the sample
// data as the program folder) and a memory device whose desktop has a chosen size.
#include <algorithm>
#include <string>

#include "data/error_log.h"
#include "engine/platform/tick_clock.h"
#include "engine/surface/surface16.h"
#include "frontend/game_karvonia.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_device.h"
#include "tests/harness/test_platform.h"

namespace kl::test {

class GTestKarvonia final : public GGameKarvonia {
public:
    GTestKarvonia(std::string folder, GManualTickClock& clock, int desktop_width = 1024, int desktop_height = 768)
        : GGameKarvonia(0, 0, 0, 0), folder_(std::move(folder)), clock_(clock), width_(desktop_width),
          height_(desktop_height) {}
    GDevice* CreateDevice(void*) override { return new GTestDevice(width_, height_); }
    GPlatform* CreatePlatform(GGame* game, const CMagicString& name) override {
        auto* platform = new GTestPlatform(game, name.c_str(), folder_.c_str(), &clock_);
        SetErrorLogFolder(platform->GetDataFolder());
        return platform;
    }
    GTestDevice* Device() const { return static_cast<GTestDevice*>(device_); }

private:
    std::string folder_;
    GManualTickClock& clock_;
    int width_, height_;
};

// The last presented frame as a PNG; false when none was presented.
inline bool WriteFramePng(const GMemoryFrameSink& sink, const std::string& path) {
    GSurface16 picture;
    if (sink.GetFrameCount() == 0 || !picture.Allocate(sink.GetWidth(), sink.GetHeight())) return false;
    std::copy(sink.GetPixels().begin(), sink.GetPixels().end(), picture.GetPixels());
    return WriteSurfacePng(picture, path);
}

}  // namespace kl::test
