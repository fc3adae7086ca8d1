// A host, its window and an 800x600 device on SDL's headless renderer, for
// the benchmarks (the tests use DeviceFixture in sdl_test_support.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/host.h"

struct SDL_Renderer;

namespace velmora_test {

// 800x600 windowed on X8R8G8B8 with two back buffers.
inline platform::PresentParams HeadlessParams(
    platform::PresentInterval interval = platform::PresentInterval::Default) {
    platform::PresentParams p;
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = platform::fmt::X8R8G8B8;
    p.backBufferCount = 2;
    p.windowed = true;
    p.presentationInterval = interval;
    return p;
}

struct HeadlessDevice {
    std::unique_ptr<platform::Host> host;
    std::unique_ptr<platform::Graphics> graphics;
    std::unique_ptr<platform::Device> device;

    // Headless drivers, a window titled `title` and the device; false when
    // any of them could not be made. Frames present without waiting.
    bool Open(const char* title,
              const platform::PresentParams& params = HeadlessParams(platform::PresentInterval::Immediate));
    SDL_Renderer* Renderer() const;
    const char* RendererName() const;
    // Waits until the renderer has drawn everything sent so far (as glFinish),
    // so that both sides of a comparison are timed to the same point.
    void WaitForFrame() const;
};

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> values);

}  // namespace velmora_test
