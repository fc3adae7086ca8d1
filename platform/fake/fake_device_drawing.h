// The fake device's textures and its record of draws. Textures keep their
// pixels and obey the loss rule of platform/device.h: Default-pool textures are
// lost when the device is lost or reset, so an owner that forgets to remake
// them draws nothing and shows up in `textures.misuse`. Draws are kept as
// values (texture, vertices, blend, viewport) for the frame being drawn and
// the last presented one; the vectors are reused, so recording allocates
// nothing once a frame's size has been seen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/device.h"

namespace fake {

struct FakeTexture {
    int width = 0;
    int height = 0;
    platform::TexturePool pool = platform::TexturePool::Managed;
    bool lost = false;
    std::vector<uint32_t> pixels;  // width x height, 0xAARRGGBB
    // Managed with a refill: cleared and refilled by a reset after a loss.
    platform::TextureRefill refill;
};

class FakeTextures {
public:
    // 0 for a size of 0 or less or above the caps, a Default texture on a
    // lost device, or when the creation budget is spent.
    platform::TextureId Create(int width, int height, platform::TexturePool pool, const platform::DeviceCaps& caps,
                               bool deviceLost);
    bool Update(platform::TextureId id, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                platform::TexelOrder order = platform::TexelOrder::Bgra);
    bool Read(platform::TextureId id, std::vector<uint32_t>& pixels, int& width, int& height);
    // The texels of a usable texture to write in place; null else.
    uint32_t* Lock(platform::TextureId id, int width, int height, int& pitch);
    void Destroy(platform::TextureId id);
    // The device was lost or reset: every Default texture is lost for good.
    void LoseDefault();
    void SetRefill(platform::TextureId id, platform::TextureRefill refill);
    // A reset after a loss: every texture with a refill is cleared and refilled.
    void Refill();

    // Null for an unknown or destroyed texture.
    const FakeTexture* Find(platform::TextureId id) const;
    // Known and not lost.
    bool Usable(platform::TextureId id) const;
    int LiveCount() const { return live_; }
    int LiveCount(platform::TexturePool pool) const;

    // --- scripting -------------------------------------------------------
    // This many more creations succeed, then every one fails (-1: no limit).
    int createBudget = -1;

    // --- records ---------------------------------------------------------
    int created = 0;
    int destroyed = 0;
    int locks = 0;  // textures opened for writing in place
    int refills = 0;  // refills called
    // Updates, reads and draws of lost, destroyed or unknown textures, and
    // destroys of unknown ones. A correct owner keeps this at 0.
    int misuse = 0;
    void CountMisuse() { ++misuse; }

private:
    std::vector<FakeTexture> slots_;  // id - 1
    std::vector<bool> alive_;
    int live_ = 0;
};

enum class DrawKind : uint8_t { Triangles, Line };

struct DrawCall {
    DrawKind kind = DrawKind::Triangles;
    platform::TextureId texture = 0;  // 0 for untextured triangles and lines
    platform::BlendMode blend = platform::BlendMode::Alpha;
    platform::Sampling sampling = platform::Sampling::Nearest;
    platform::Viewport viewport;
    int first = 0;  // into FrameDraws::vertices
    int count = 0;  // vertices (2 for a line)
    // False when the real device would draw nothing: an unknown, destroyed
    // or lost texture, or a lost device.
    bool drawn = true;
};

struct FrameDraws {
    std::vector<platform::Vertex> vertices;
    std::vector<DrawCall> calls;
    int clears = 0;
    uint32_t clearColour = 0;

    void Clear() {
        vertices.clear();
        calls.clear();
        clears = 0;
        clearColour = 0;
    }
    const platform::Vertex* VerticesOf(const DrawCall& call) const { return vertices.data() + call.first; }
    std::vector<platform::Vertex> Vertices(const DrawCall& call) const {
        return {vertices.begin() + call.first, vertices.begin() + call.first + call.count};
    }
    // Triangle draws only, in order.
    std::vector<DrawCall> TriangleCalls() const;
    std::vector<DrawCall> LineCalls() const;
};

}  // namespace fake
