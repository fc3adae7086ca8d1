// The drawing device: the one render device of the program with the reset and
// loss semantics the game's recovery code relies on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Back-buffer formats, numbered like the classic desktop formats so the
// "lowest format number" rule of the mode walk keeps its meaning.
namespace fmt {
constexpr uint32_t A8R8G8B8 = 21;
constexpr uint32_t X8R8G8B8 = 22;
constexpr uint32_t R5G6B5 = 23;
}  // namespace fmt

enum class SwapEffect { Discard, Flip };
enum class PresentInterval { Default, Immediate };

struct PresentParams {
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    uint32_t backBufferFormat = 0;
    int backBufferCount = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    uint32_t autoDepthStencilFormat = 0;
    uint32_t flags = 0;
    int fullscreenRefreshRate = 0;
    PresentInterval presentationInterval = PresentInterval::Default;
};

enum class DeviceResult {
    Ok,
    DeviceLost,      // the device is lost and cannot be reset yet
    DeviceNotReset,  // the device is lost and can be reset now
    OutOfVideoMemory,
    NotAvailable,
    InvalidCall,
    OtherError,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    uint32_t format = 0;
};

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct DeviceCaps {
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    float maxPointSize = 0.0f;
    bool fullscreenGamma = false;
};

struct GammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

class Device {
public:
    virtual ~Device() = default;

    virtual DeviceCaps GetCaps() = 0;
    // Clears the render target only.
    virtual void Clear(uint32_t argb) = 0;
    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    // Presents the whole back buffer; DeviceLost when the device went away.
    virtual DeviceResult Present() = 0;
    virtual DeviceResult TestCooperativeLevel() = 0;
    virtual DeviceResult Reset(const PresentParams& params) = 0;
    // The viewport clips drawing in absolute screen coordinates.
    virtual void SetViewport(const Viewport& vp) = 0;
    virtual Viewport GetViewport() = 0;
    virtual void SetGammaRamp(const GammaRamp& ramp) = 0;
    // The last presented frame as 0xAARRGGBB pixels of the logical screen
    // (width x height, row-major); false when it cannot be read back.
    virtual bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) = 0;
};

// The graphics system from which the device is made.
class Graphics {
public:
    virtual ~Graphics() = default;
    virtual bool GetAdapterDisplayMode(DisplayMode& mode) = 0;
    virtual int GetAdapterModeCount(uint32_t format) = 0;
    virtual bool EnumAdapterModes(uint32_t format, int index, DisplayMode& mode) = 0;
    // Null with the reason in result when the device cannot be made.
    virtual std::unique_ptr<Device> CreateDevice(const PresentParams& params, DeviceResult& result) = 0;
};

}  // namespace platform
