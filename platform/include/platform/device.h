// The drawing device: the one render device of the program with the reset and
// loss semantics the game's recovery code relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/texel_order.h"
#include "platform/texel_survey.h"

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
    // The order the device keeps its textures in: uploads in it go without
    // a pass over their texels.
    TexelOrder texelOrder = TexelOrder::Bgra;
};

struct GammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};


// --- Textures and drawing ----------------------------------------------------
// Textures hold 32-bit pixels, 0xAARRGGBB in a uint32_t (B, G, R, A in memory),
// unless an upload names another order. A new texture is fully transparent
// (every texel 0).
//
// Device loss: a Managed texture survives a reset; the layer keeps its pixels
// and restores it itself. A Default texture is lost: from the loss on it draws
// nothing and updates fail, and after the reset it must be destroyed and made
// again by its owner (in OnLostDevice / OnResetDevice). The fake device
// enforces the same, so a forgotten reset shows in a test.
// A Managed texture given a refill (SetRefill) is one whose texels its owner
// can make again (a picture of the content): the device need keep no copy,
// and after a loss the reset clears it and calls the refill instead.
using TextureId = uint32_t;  // 0 is never a texture

// Writes a texture's texels again (UpdateTexture or LockTexture); true when
// it did.
using TextureRefill = std::function<bool()>;

enum class TexturePool { Managed, Default };

// Source = texel x vertex colour. Where a renderer has no ONE/ONE blend
// (SDL's software renderer), Additive adds source colour x source alpha.
// Opaque replaces the target exactly where texels are opaque; texels of
// partial alpha may let some of the target through.
enum class BlendMode : uint8_t {
    Opaque,    // source replaces the target
    Alpha,     // source alpha, inverse source alpha
    Additive,  // ONE, ONE (SDL's additive mode where ONE/ONE is not available)
    Modulate,  // target x source colour
};

// How a texture is sampled where it is drawn larger, smaller or turned.
enum class Sampling : uint8_t {
    Nearest,  // the nearest texel (the game's pictures)
    Linear,   // the four nearest texels blended
};

// Where a locked texture's texels are written: width x height texels in rows
// of pitch texels, in the given order. `rowsWritten`, when the device sets
// it, may be told as the rows are written, from the top: the first `rows`
// rows are final, so the device can take them while they are still in the
// processor's cache. The unlock takes whatever it was not told of.
struct TextureLock {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    TexelOrder order = TexelOrder::Bgra;
    std::function<void(int rows)> rowsWritten;
};

// Texels cut from a picture surveyed when it was decoded: the first of them
// is at (x, y) of the survey's picture.
struct SurveyedPart {
    const TexelSurvey* survey = nullptr;
    int x = 0;
    int y = 0;
};

// One vertex in absolute screen pixels of the 800 x 600 logical screen;
// (u, v) in 0..1 over the texture, colour ARGB multiplied with the texel.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t argb = 0xFFFFFFFFu;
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
    // (width x height, row-major); false when it cannot be read back. A
    // device may keep frames only from the first read on: a first read made
    // after the next frame's drawing began can be false.
    virtual bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) = 0;

    // Textures. CreateTexture gives 0 when it cannot make one (no memory,
    // a size above the caps, a lost device for the Default pool).
    virtual TextureId CreateTexture(int width, int height, TexturePool pool) = 0;
    // Copies width x height pixels (rows of pitch pixels, in `order`) to
    // (x, y) of the texture; false when the texture is gone, lost or the
    // area outside it.
    virtual bool UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                               int pitch, TexelOrder order = TexelOrder::Bgra) = 0;
    // The same for texels cut from a surveyed picture: the device may take
    // which of them show from the survey rather than read every one. The
    // texels must be those the survey was made of.
    virtual bool UpdateSurveyedTexture(TextureId texture, int x, int y, int width, int height,
                                       const uint32_t* pixels, int pitch, TexelOrder order, const SurveyedPart& part) {
        (void)part;
        return UpdateTexture(texture, x, y, width, height, pixels, pitch, order);
    }
    // The texture's pixels as last written (the managed copy), in Bgra
    // order; for hit tests and tests. False for a lost or unknown texture.
    // False too for a texture with a refill whose device keeps no copy.
    virtual bool ReadTexture(TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) = 0;
    // Whether the texel at (x, y), as last written, has alpha other than 0
    // (the hit test's question); false for a lost or unknown texture or a
    // point outside it.
    virtual bool TexelShows(TextureId texture, int x, int y) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!ReadTexture(texture, pixels, width, height) || x < 0 || y < 0 || x >= width || y >= height) return false;
        return (pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) != 0;
    }
    // Gives a Managed texture the means to write its texels again, best
    // before they are first written: from then on the device may keep no
    // copy of them, and a reset after a loss calls `refill` on the cleared
    // texture. Ignored for other textures.
    virtual void SetRefill(TextureId, TextureRefill) {}
    virtual void DestroyTexture(TextureId texture) = 0;
    // Opens the rectangle (0, 0, width, height) of a texture for writing in
    // place, in lock.order; every texel of it must be written before the
    // unlock. A Default texture is written straight, for pictures rewritten
    // whole every frame (videos), texels of alpha 0 with colour 0; it may
    // keep no copy of its texels: ReadTexture may be false. A Managed one is
    // written in its kept copy, which the unlock sends, so a picture can be
    // decoded into it. False (nothing locked) for a lost or unknown texture
    // or a rectangle outside it; the caller then uses UpdateTexture.
    virtual bool LockTexture(TextureId texture, int width, int height, TextureLock& lock) = 0;
    virtual void UnlockTexture(TextureId texture) = 0;

    // Draws count / 3 triangles. texture 0 draws the vertex colours alone.
    // Texels of alpha 0 draw nothing in every mode (the alpha test). Drawing
    // is clipped by the viewport; consecutive draws with the same texture and
    // blend may be batched, but the order on screen is the order of calls.
    virtual void DrawTriangles(TextureId texture, const Vertex* vertices, int count, BlendMode blend,
                               Sampling sampling = Sampling::Nearest) = 0;
    // A one-pixel line between two screen points.
    virtual void DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) = 0;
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
