/*
 * Creates the drawing device, switches it between window and fullscreen, and sets its gamma.
 * CreateD3D picks the back buffer format, fills gPresentParams and publishes the raw pointers;
 * ToggleFullscreen later rewrites only the mode fields of those same parameters and resets the
 * device with them. The options come from the installed CDisplayOwner, which also hears about each
 * toggle's reset, so it has to be installed before CreateD3D for its fullscreen and gamma choices
 * to count at creation.
 */
#include "engine/display_device.h"

#include <algorithm>
#include <memory>

#include "engine/debug_log.h"
#include "engine/window_state.h"
#include "platform/host.h"

platform::Graphics* gDirect3D = nullptr;
platform::Device* gDevice = nullptr;
platform::PresentParams gPresentParams;
int32_t gMaxTextureWidth = 256;
int32_t gMaxTextureHeight = 256;

namespace {

// Declared before the device's owner, so that at program exit the device is destroyed first and
// the graphics system that made it second.
std::unique_ptr<platform::Graphics> gGraphicsOwner;
std::unique_ptr<platform::Device> gDeviceOwner;
CDisplayOwner* gDisplayOwner = nullptr;

// The host pointer is not checked, so a host must exist before the functions that use it are
// called.
platform::Host& Host() { return *platform::GetHost(); }

bool HaveDisplayOptions() { return gDisplayOwner && gDisplayOwner->HaveDisplayOptions(); }
bool FullscreenOption() { return gDisplayOwner && gDisplayOwner->FullscreenOption(); }
int GammaOption() { return gDisplayOwner ? gDisplayOwner->GammaOption() : 5; }

// Shared by CreateD3D and ToggleFullscreen, so a device that is toggled gets the same settings as
// one created in that mode.
void FillModeParams(bool fullscreen) {
    gPresentParams.windowed = !fullscreen;
    gPresentParams.swapEffect = fullscreen ? platform::SwapEffect::Flip : platform::SwapEffect::Discard;
    gPresentParams.presentationInterval =
        fullscreen ? platform::PresentInterval::Immediate : platform::PresentInterval::Default;
    gPresentParams.fullscreenRefreshRate = 0;
}

}  // namespace

CDisplayOwner* GetDisplayOwner() { return gDisplayOwner; }

// The owner is held by plain pointer and never deleted here, so it must be replaced or cleared
// before it dies. The returned one lets a caller put the former owner back.
CDisplayOwner* SetDisplayOwner(CDisplayOwner* owner) {
    CDisplayOwner* before = gDisplayOwner;
    gDisplayOwner = owner;
    return before;
}

bool CreateD3D() {
    gGraphicsOwner = Host().CreateGraphics();
    gDirect3D = gGraphicsOwner.get();
    if (!gDirect3D) {
        DebugLog("Direct3DCreate8() failed");
        return false;
    }
    DebugLog("CreateD3D - Direct 3D Created");

    platform::DisplayMode desktop;
    if (!gDirect3D->GetAdapterDisplayMode(desktop)) {
        DebugLog("GetAdapterDisplayMode() failed");
        ReleaseD3D();
        return false;
    }
    DebugLog("CreateD3D - Got Display Mode");

    const bool fullscreen = FullscreenOption();
    gPresentParams = platform::PresentParams{};
    gPresentParams.backBufferWidth = gScreenWidth;
    gPresentParams.backBufferHeight = gScreenHeight;
    // The starting choice, kept when no listed mode matches below. A later toggle does not choose
    // again.
    gPresentParams.backBufferFormat = fullscreen ? platform::fmt::X8R8G8B8 : desktop.format;
    gPresentParams.backBufferCount = 2;
    gPresentParams.autoDepthStencilFormat = 80;  // 16-bit depth; unused without a depth buffer
    FillModeParams(fullscreen);

    // Prefer an 800 x 600 mode in the desktop's format; the lowest format
    // number wins when several qualify.
    uint32_t lowest = 0x7FFFFFFF;
    const int count = gDirect3D->GetAdapterModeCount(desktop.format);
    for (int i = 0; i < count; ++i) {
        platform::DisplayMode mode;
        if (!gDirect3D->EnumAdapterModes(desktop.format, i, mode)) continue;
        // Strictly lower, so a repeated mode with the same format changes nothing.
        if (mode.width == gScreenWidth && mode.height == gScreenHeight && mode.format < lowest) {
            lowest = mode.format;
            gPresentParams.backBufferFormat = mode.format;
            DebugLog("selected format %d", int(mode.format));
        }
    }

    platform::DeviceResult result = platform::DeviceResult::Ok;
    std::unique_ptr<platform::Device> device = gDirect3D->CreateDevice(gPresentParams, result);
    if (!device) {
        switch (result) {
            case platform::DeviceResult::OutOfVideoMemory:
                DebugLog("CreateDevice - Out of video memory");
                break;
            case platform::DeviceResult::NotAvailable:
                DebugLog("CreateDevice - Not Available");
                break;
            case platform::DeviceResult::InvalidCall:
                DebugLog("CreateDevice - Invalid Call");
                break;
            default:
                DebugLog("CreateDevice - Other Error");
                break;
        }
        DebugLog("CreateD3D - Device NOT Created");
        ReleaseD3D();
        return false;
    }
    // The device stays local until creation has succeeded, so gDevice never points at a failed
    // one.
    gDeviceOwner = std::move(device);
    gDevice = gDeviceOwner.get();
    DebugLog("CreateD3D - Device Created");

    const platform::DeviceCaps caps = gDevice->GetCaps();
    // A renderer that reports no limit still gets sane tiles.
    gMaxTextureWidth = caps.maxTextureWidth > 0 ? caps.maxTextureWidth : 2048;
    gMaxTextureHeight = caps.maxTextureHeight > 0 ? caps.maxTextureHeight : 2048;
    DebugLog("Max Point Sprite size = %g", double(caps.maxPointSize));
    // Has to follow the assignment of gDevice, without which SetGamma returns at once.
    SetGamma(GammaOption());
    return true;
}

// The raw pointers are cleared before their objects go, and the device goes before the graphics
// system. Calling it again does no harm, as both owners are then empty.
void ReleaseD3D() {
    gDevice = nullptr;
    gDeviceOwner.reset();
    gDirect3D = nullptr;
    gGraphicsOwner.reset();
}

void SetGamma(int level) {
    if (!gDevice || !FullscreenOption() || !gDevice->GetCaps().fullscreenGamma) return;
    // Level 5 gives a step of 257, and 255 * 257 = 65535, an even ramp over the full range. Level
    // 6 gives 289, which reaches the 65535 cap from entry 227 on.
    const uint32_t step = uint32_t(level * 32 + 97);
    platform::GammaRamp ramp;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint16_t value = uint16_t(std::min<uint32_t>(i * step, 65535u));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
    }
    gDevice->SetGammaRamp(ramp);
}

void ResizeForFullscreen() {
    const platform::Rect outer = Host().AdjustWindowRect({0, 0, gScreenWidth, gScreenHeight}, true);
    Host().SetWindowSize(outer.Width(), outer.Height());
}

void ToggleFullscreen() {
    // HaveDisplayOptions is false without an owner, so gDisplayOwner can be used unchecked from
    // here on.
    if (!HaveDisplayOptions() || !gDevice) return;
    const bool fullscreen = !FullscreenOption();
    // Stored before the rest because SetGamma reads the option back at the end.
    gDisplayOwner->SetFullscreenOption(fullscreen);

    Host().SetWindowStyle(fullscreen);
    FillModeParams(fullscreen);
    // Holders of device resources must hear of the reset before it happens, and OnResetDevice may
    // follow only once it has succeeded.
    gDisplayOwner->OnLostDevice();
    if (fullscreen) ResizeForFullscreen();
    if (gDevice->Reset(gPresentParams) != platform::DeviceResult::Ok) {
        DebugLog("Device reset failed after fullscreen toggle");
        gDisplayOwner->OnResetFailed();
        return;
    }
    gDisplayOwner->OnResetDevice();

    if (!fullscreen) {
        const platform::Rect outer = Host().AdjustWindowRect({0, 0, gScreenWidth, gScreenHeight}, false);
        const platform::Point screen = Host().GetDesktopSize();
        // Centres the window: an outer size of 806 x 629 on a 1920 x 1080 desktop lands at 557,
        // 225.
        Host().PlaceWindow((screen.x - outer.Width()) / 2, (screen.y - outer.Height()) / 2, outer.Width(),
                           outer.Height());
    }
    SetGamma(GammaOption());
}
