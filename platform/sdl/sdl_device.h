// The drawing device on an SDL renderer. The game draws into an 800 x 600
// target texture; Present copies it to the window (letterboxed in
// fullscreen), so what was drawn can always be read back at logical size.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/device.h"
#include "sdl_context.h"

namespace platform::sdl {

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
    platform::TextureId CreateTexture(int, int, platform::TexturePool) override { return 0; }
    bool UpdateTexture(platform::TextureId, int, int, int, int, const uint32_t*, int) override { return false; }
    bool ReadTexture(platform::TextureId, std::vector<uint32_t>&, int&, int&) override { return false; }
    void DestroyTexture(platform::TextureId) override {}
    void DrawTriangles(platform::TextureId, const platform::Vertex*, int, platform::BlendMode) override {}
    void DrawLine(float, float, float, float, uint32_t) override {}

    // Called by the host: the renderer reported lost textures.
    void MarkLost() { lost_ = true; }
    // Called by the host before the window goes: everything made on the
    // window is released and the device stays lost for good.
    void ReleaseRenderer();

    SDL_Renderer* Renderer() const { return renderer_; }

private:
    explicit SdlDevice(std::shared_ptr<SdlContext> context);

    bool MakeRenderer(bool vsync, DeviceResult& result);
    bool MakeTargets();
    void DestroyTargets();
    // Render targets drop the clip rectangle when switched; this puts the
    // game's viewport back on the current one.
    void ApplyClip();
    void ApplyWindowMode(bool windowed);

    std::shared_ptr<SdlContext> context_;
    SDL_Renderer* renderer_ = nullptr;
    // Two frames: the one being drawn and the one last presented.
    SDL_Texture* targets_[2] = {nullptr, nullptr};
    int drawing_ = 0;
    bool presentedOnce_ = false;
    bool lost_ = false;
    bool inScene_ = false;
    PresentParams params_;
    Viewport viewport_;
};

}  // namespace platform::sdl
