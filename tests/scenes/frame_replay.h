// One frame's draw calls as the engine's device batches them, noted by a
// device that passes every call through, and replayed by plain SDL calls:
// textures of the same sizes and texels made the plain way (SDL's own texel
// format, its alpha and additive blends), one SDL_RenderGeometry a batch.
#pragma once

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/device.h"

namespace platform::sdl {
class SdlDevice;
}

namespace velmora_test {

// One batch as the device draws it: consecutive triangles of one texture,
// blend and sampling.
struct Batch {
    platform::TextureId texture = 0;
    platform::BlendMode blend = platform::BlendMode::Alpha;
    platform::Sampling sampling = platform::Sampling::Nearest;
    std::vector<SDL_Vertex> vertices;
};

// The engine's device, passed through, noting the draws of a frame when asked.
class RecordingDevice final : public platform::Device {
public:
    explicit RecordingDevice(platform::Device& inner) : inner_(inner) {}
    bool recording = false;
    std::vector<Batch> batches;

    platform::DeviceCaps GetCaps() override { return inner_.GetCaps(); }
    // A frame begins with its clear: the batches are the last frame's.
    void Clear(uint32_t argb) override {
        if (recording) batches.clear();
        inner_.Clear(argb);
    }
    bool BeginScene() override { return inner_.BeginScene(); }
    void EndScene() override { inner_.EndScene(); }
    platform::DeviceResult Present() override { return inner_.Present(); }
    platform::DeviceResult TestCooperativeLevel() override { return inner_.TestCooperativeLevel(); }
    platform::DeviceResult Reset(const platform::PresentParams& p) override { return inner_.Reset(p); }
    void SetViewport(const platform::Viewport& vp) override { inner_.SetViewport(vp); }
    platform::Viewport GetViewport() override { return inner_.GetViewport(); }
    void SetGammaRamp(const platform::GammaRamp& ramp) override { inner_.SetGammaRamp(ramp); }
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) override {
        return inner_.ReadFrame(pixels, width, height);
    }
    platform::TextureId CreateTexture(int width, int height, platform::TexturePool pool) override {
        return inner_.CreateTexture(width, height, pool);
    }
    bool UpdateTexture(platform::TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                       int pitch, platform::TexelOrder order) override {
        return inner_.UpdateTexture(texture, x, y, width, height, pixels, pitch, order);
    }
    bool ReadTexture(platform::TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) override {
        return inner_.ReadTexture(texture, pixels, width, height);
    }
    bool TexelShows(platform::TextureId texture, int x, int y) override { return inner_.TexelShows(texture, x, y); }
    void SetRefill(platform::TextureId texture, platform::TextureRefill refill) override {
        inner_.SetRefill(texture, std::move(refill));
    }
    void DestroyTexture(platform::TextureId texture) override { inner_.DestroyTexture(texture); }
    bool LockTexture(platform::TextureId texture, int width, int height, platform::TextureLock& lock) override {
        return inner_.LockTexture(texture, width, height, lock);
    }
    void UnlockTexture(platform::TextureId texture) override { inner_.UnlockTexture(texture); }
    void DrawTriangles(platform::TextureId texture, const platform::Vertex* vertices, int count,
                       platform::BlendMode blend, platform::Sampling sampling) override {
        if (recording) Note(texture, vertices, count, blend, sampling);
        inner_.DrawTriangles(texture, vertices, count, blend, sampling);
    }
    void DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) override {
        inner_.DrawLine(x1, y1, x2, y2, argb);
    }

private:
    void Note(platform::TextureId texture, const platform::Vertex* vertices, int count, platform::BlendMode blend,
              platform::Sampling sampling);
    platform::Device& inner_;
};


// The recorded frame drawn by plain SDL calls, presented.
class Replay {
public:
    Replay(SDL_Renderer* renderer, platform::sdl::SdlDevice& device, const std::vector<Batch>& batches);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
    void Frame();

private:
    SDL_Renderer* renderer_;
    std::vector<Batch> batches_;
    std::map<platform::TextureId, SDL_Texture*> copies_;
};

}  // namespace velmora_test
