/*
 * Answers display-mode queries through SDL and passes device creation to SdlDevice along with the
 * shared context. Counting and enumerating both build their list afresh through Modes, so an index
 * belongs to the format it was counted with. Formats are compared after reduction to two device
 * numbers, so different SDL formats can match one request.
 */
#include "sdl_graphics.h"

#include "sdl_device.h"

namespace platform::sdl {
namespace {

DisplayMode ToDisplayMode(const SDL_DisplayMode& m) {
    return DisplayMode{m.w, m.h, m.refresh_rate, FormatNumberFor(m.format)};
}

}  // namespace

uint32_t FormatNumberFor(Uint32 sdlFormat) {
    if (sdlFormat == SDL_PIXELFORMAT_RGB565 || sdlFormat == SDL_PIXELFORMAT_BGR565) return fmt::R5G6B5;
    return fmt::X8R8G8B8;
}

int SdlGraphics::DisplayIndex() const {
    // SDL gives a negative index on failure; display 0 then stands in, as it does before a window
    // exists.
    const int index = context_->window ? SDL_GetWindowDisplayIndex(context_->window) : 0;
    return index >= 0 ? index : 0;
}

bool SdlGraphics::GetAdapterDisplayMode(DisplayMode& mode) {
    SDL_DisplayMode desktop{};
    if (!context_->EnsureVideo() || SDL_GetDesktopDisplayMode(DisplayIndex(), &desktop) != 0) return false;
    mode = ToDisplayMode(desktop);
    return true;
}

std::vector<DisplayMode> SdlGraphics::Modes(uint32_t format) {
    std::vector<DisplayMode> modes;
    if (!context_->EnsureVideo()) return modes;
    const int display = DisplayIndex();
    // An error gives a negative count: the loop is skipped and the desktop fallback below is
    // tried.
    const int total = SDL_GetNumDisplayModes(display);
    bool anyValid = false;
    for (int i = 0; i < total; ++i) {
        SDL_DisplayMode m{};
        // Some drivers list a blank mode; it is no mode at all.
        if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        // Set before the format test: if only X8R8G8B8 modes are listed, asking for R5G6B5 gives
        // an empty list without trying the desktop.
        anyValid = true;
        if (FormatNumberFor(m.format) == format) modes.push_back(ToDisplayMode(m));
    }
    // A driver without a mode list still has the desktop's mode.
    SDL_DisplayMode desktop{};
    if (!anyValid && SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0 &&
        FormatNumberFor(desktop.format) == format)
        modes.push_back(ToDisplayMode(desktop));
    return modes;
}

int SdlGraphics::GetAdapterModeCount(uint32_t format) { return static_cast<int>(Modes(format).size()); }

bool SdlGraphics::EnumAdapterModes(uint32_t format, int index, DisplayMode& mode) {
    const std::vector<DisplayMode> modes = Modes(format);
    // The display may have changed since the count, so a stale index fails here and leaves mode
    // untouched.
    if (index < 0 || static_cast<size_t>(index) >= modes.size()) return false;
    mode = modes[static_cast<size_t>(index)];
    return true;
}

std::unique_ptr<Device> SdlGraphics::CreateDevice(const PresentParams& params, DeviceResult& result) {
    return SdlDevice::Create(context_, params, result);
}

}  // namespace platform::sdl
