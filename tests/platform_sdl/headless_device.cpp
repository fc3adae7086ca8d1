/*
 * Makes the host, its window, the graphics and the device in that order, each from the one before,
 * and stops at the first that fails. The SDL renderer is then found through SDL's own window list,
 * so name and wait work on whatever window has one.
 */
#include "headless_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/sdl_platform.h"

namespace velmora_test {
namespace {

int64_t IgnoreMessages(const platform::Message&) { return 0; }

}  // namespace

bool HeadlessDevice::Open(const char* title, const platform::PresentParams& params) {
    // A last argument of 0 keeps a driver already set in the environment, so a run can choose
    // another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    host = platform::CreateSdlHost();
    platform::WindowDesc desc;
    desc.title = title;
    if (!host->RegisterWindowClass("VelmoraClass", &IgnoreMessages, 117) || !host->CreateMainWindow(desc))
        return false;
    graphics = host->CreateGraphics();
    platform::DeviceResult result = platform::DeviceResult::OtherError;
    device = graphics ? graphics->CreateDevice(params, result) : nullptr;
    return device != nullptr;
}

SDL_Renderer* HeadlessDevice::Renderer() const {
    // SDL numbers windows from 1 upwards; ids above 255 are not looked at.
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (SDL_Renderer* r = SDL_GetRenderer(w)) return r;
    return nullptr;
}

const char* HeadlessDevice::RendererName() const {
    static SDL_RendererInfo info;
    SDL_Renderer* r = Renderer();
    return r && SDL_GetRendererInfo(r, &info) == 0 ? info.name : "?";
}

void HeadlessDevice::WaitForFrame() const {
    // Reading a pixel back waits, like glFinish, until the renderer has
    // drawn everything sent to it.
    SDL_Renderer* r = Renderer();
    if (!r) return;
    const SDL_Rect one{0, 0, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorted 1, 2, 3, 4 gives n = 4 and (values[1] + values[2]) / 2 = 2.5; sorted 1, 3, 5 gives
    // values[1] = 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace velmora_test
