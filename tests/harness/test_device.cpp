/*
 * Keeps the frame in a memory buffer that ApplyMode sizes, LockFrame opens for drawing and Present
 * passes to the sink and then the observer.
 */
#include "tests/harness/test_device.h"

#include "engine/surface/surface_kl.h"

// Clears the global only if it still names this device, so a newer one stays current.
GTestDevice::~GTestDevice() {
    if (CurrentDevice == this) CurrentDevice = nullptr;
}

bool GTestDevice::Init() {
    ++init_count_;
    lost_ = false;
    return GDevice::Init();
}

void GTestDevice::EnumerateModes() {
    AddMode({800, 600, 32});
    AddMode({1024, 768, 32});
    AddMode({desktop_width_, desktop_height_, 32});
}

void GTestDevice::ApplyMode(bool, bool) {
    frame_.assign(static_cast<size_t>(game_width_) * static_cast<size_t>(game_height_), 0);
}

void GTestDevice::Present() {
    ++present_count_;
    // Before the first ApplyMode there is no picture: the call is counted, but nothing reaches the
    // sink.
    if (frame_.empty()) return;
    sink_.OnFrame(frame_.data(), game_width_, game_height_, game_width_ * 2);
    if (observer_) observer_(sink_);
}

GSurface* GTestDevice::CreateSurface() { return new GSurfaceKL; }

bool GTestDevice::LockFrame(FRAME_LOCK& lock) {
    lock = FRAME_LOCK{};
    if (frame_.empty()) return false;
    lock.pixels = frame_.data();
    lock.pitch = game_width_ * 2;
    lock.width = game_width_;
    lock.height = game_height_;
    locked_ = true;
    return true;
}
