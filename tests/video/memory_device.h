// A device that only keeps textures in memory: enough to see what a video
// copies into them.
#pragma once

#include <map>
#include <vector>

#include "platform/device.h"

// Keeps textures as plain pixel arrays in a map, so that a test can look at what was copied into
// them; drawing, viewport and scene calls do nothing or report success. CreateTexture hands out an
// id and a zeroed array, UpdateTexture writes a rectangle into it, and the public map or
// ReadTexture gives the result back. DestroyTexture erases the entry, after which updates and
// reads of that id fail.
class MemoryDevice : public platform::Device {
public:
    // Pixels lie row by row without padding, so texel (x, y) is at y * width + x.
    struct Texture {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
    };
    std::map<platform::TextureId, Texture> textures;
    // Counts the updates that were carried out; refused ones leave it alone.
    int updates = 0;

    platform::DeviceCaps GetCaps() override { return {2048, 2048, 64.0f, false}; }
    void Clear(uint32_t) override {}
    bool BeginScene() override { return true; }
    void EndScene() override {}
    platform::DeviceResult Present() override { return platform::DeviceResult::Ok; }
    platform::DeviceResult TestCooperativeLevel() override { return platform::DeviceResult::Ok; }
    platform::DeviceResult Reset(const platform::PresentParams&) override { return platform::DeviceResult::Ok; }
    void SetViewport(const platform::Viewport&) override {}
    platform::Viewport GetViewport() override { return {}; }
    void SetGammaRamp(const platform::GammaRamp&) override {}
    bool ReadFrame(std::vector<uint32_t>&, int&, int&) override { return false; }
    platform::TextureId CreateTexture(int width, int height, platform::TexturePool) override {
        const platform::TextureId id = next_++;
        textures[id] = {width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0)};
        return id;
    }
    // The rectangle must fit as a whole, with no clipping: on a 64 wide texture, x = 32 with width
    // 33 is refused before anything is written. The pitch counts source pixels, not bytes.
    bool UpdateTexture(platform::TextureId id, int x, int y, int width, int height, const uint32_t* pixels,
                       int pitch) override {
        auto found = textures.find(id);
        if (found == textures.end()) return false;
        Texture& t = found->second;
        if (x < 0 || y < 0 || x + width > t.width || y + height > t.height) return false;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                t.pixels[size_t(y + row) * size_t(t.width) + size_t(x + col)] =
                    pixels[size_t(row) * size_t(pitch) + size_t(col)];
        ++updates;
        return true;
    }
    // On an unknown id the output arguments keep their old values.
    bool ReadTexture(platform::TextureId id, std::vector<uint32_t>& pixels, int& width, int& height) override {
        auto found = textures.find(id);
        if (found == textures.end()) return false;
        pixels = found->second.pixels;
        width = found->second.width;
        height = found->second.height;
        return true;
    }
    void DestroyTexture(platform::TextureId id) override { textures.erase(id); }
    void DrawTriangles(platform::TextureId, const platform::Vertex*, int, platform::BlendMode) override {}
    void DrawLine(float, float, float, float, uint32_t) override {}

private:
    // Counts up and is not wound back on destroying, so a stale id does not come to mean a newer
    // texture.
    platform::TextureId next_ = 1;
};
