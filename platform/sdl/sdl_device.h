// The drawing device on an SDL renderer. The game draws straight into the
// window at the 800 x 600 logical size (letterboxed in fullscreen) while the
// window shows it 1:1; in a scaled window each frame is drawn into an
// 800 x 600 target that the present scales smoothly into the window as one
// picture. From the first ReadFrame on, each frame is kept as it is
// presented, at the logical size.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/device.h"
#include "sdl_context.h"
#include "sdl_texture_store.h"
#include "sdl_triangles.h"

namespace platform::sdl {

// Textures live in the texture store (sdl_texture_store.h), triangles are
// drawn through the batch (sdl_triangles.h); the device chooses where each
// frame is drawn and presents it.
class SdlDevice final : public Device {
public:
    // Null with the reason in result when no renderer can be made.
    static std::unique_ptr<SdlDevice> Create(std::shared_ptr<SdlContext> context, const PresentParams& params,
                                             DeviceResult& result);
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;
    ~SdlDevice() override;

    DeviceCaps GetCaps() override;
    void Clear(uint32_t argb) override;
    bool BeginScene() override;
    void EndScene() override;
    DeviceResult Present() override;
    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(const PresentParams& params) override;
    void SetViewport(const Viewport& vp) override;
    Viewport GetViewport() override;
    void SetGammaRamp(const GammaRamp& ramp) override;
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) override;
    TextureId CreateTexture(int width, int height, TexturePool pool) override;
    bool UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                       TexelOrder order = TexelOrder::Bgra) override;
    bool UpdateSurveyedTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                               int pitch, TexelOrder order, const SurveyedPart& part) override;
    bool ReadTexture(TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) override;
    bool TexelShows(TextureId texture, int x, int y) override;
    void SetRefill(TextureId texture, TextureRefill refill) override;
    void DestroyTexture(TextureId texture) override;
    bool LockTexture(TextureId texture, int width, int height, TextureLock& lock) override;
    void UnlockTexture(TextureId texture) override;
    void DrawTriangles(TextureId texture, const Vertex* vertices, int count, BlendMode blend,
                       Sampling sampling = Sampling::Nearest) override;
    void DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) override;

    // Called by the host: the renderer reported lost textures.
    void MarkLost();
    // Called by the host before the window goes: everything made on the
    // window is released and the device stays lost for good.
    void ReleaseRenderer();

    SDL_Renderer* Renderer() const { return renderer_; }
    // The texel bytes of the textures kept for reuse, with their copies (for tests).
    size_t SpareBytes() const { return textures_.SpareBytes(); }
    // The SDL texture behind a texture of the game (for tests).
    SDL_Texture* SdlTextureOf(TextureId texture) {
        const TextureSlot* slot = textures_.Find(texture);
        return slot ? slot->texture : nullptr;
    }

private:
    explicit SdlDevice(std::shared_ptr<SdlContext> context);

    bool MakeRenderer(bool vsync, DeviceResult& result);
    // Puts the game's viewport on the renderer as its clip rectangle.
    void ApplyClip();
    // The window is larger than the scaled logical screen: bars show.
    bool Letterboxed() const;
    // Reads the frame into frame_ at logical size: from the frame target
    // when the frame went through it, else from the window.
    bool CaptureFrame();
    // Chooses where the frame now starting is drawn, once per frame: the
    // window when it shows the logical screen 1:1, else the frame target.
    void BeginFrame();
    // Back to drawing into the window, the frame target given up.
    void DropFrameTarget();
    void SetLost(bool lost);

    TextureStore textures_;
    TriangleBatch batch_;
    bool waitEachFrame_ = false;  // Present waits until the frame is drawn

    std::shared_ptr<SdlContext> context_;
    SDL_Renderer* renderer_ = nullptr;
    // The last presented frame, once frames are kept for reading.
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> captureScratch_;
    bool keepFrames_ = false;
    // The 800 x 600 frame of a scaled window (lost with the device, made
    // again when needed), whether this frame is drawn into it, whether the
    // frame presented last came from it, and whether this frame's target
    // has been chosen.
    SDL_Texture* frameTarget_ = nullptr;
    bool drawingToTarget_ = false;
    bool shownFromTarget_ = false;
    bool frameBegun_ = false;
    bool drawnSincePresent_ = false;
    bool presentedOnce_ = false;
    bool lost_ = false;
    bool inScene_ = false;
    PresentParams params_;
    Viewport viewport_;
};

}  // namespace platform::sdl
