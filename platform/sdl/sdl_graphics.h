// The graphics system: the desktop's display modes and the device factory.
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "sdl_context.h"

namespace platform::sdl {

// The device format number of an SDL pixel format: 16-bit 5-6-5 is
// R5G6B5, everything else is shown as X8R8G8B8.
uint32_t FormatNumberFor(Uint32 sdlFormat);

class SdlGraphics final : public Graphics {
public:
    explicit SdlGraphics(std::shared_ptr<SdlContext> context) : context_(std::move(context)) {}

    bool GetAdapterDisplayMode(DisplayMode& mode) override;
    int GetAdapterModeCount(uint32_t format) override;
    bool EnumAdapterModes(uint32_t format, int index, DisplayMode& mode) override;
    std::unique_ptr<Device> CreateDevice(const PresentParams& params, DeviceResult& result) override;

private:
    int DisplayIndex() const;
    // The usable modes of the display in one format, in SDL's order.
    std::vector<DisplayMode> Modes(uint32_t format);

    std::shared_ptr<SdlContext> context_;
};

}  // namespace platform::sdl
