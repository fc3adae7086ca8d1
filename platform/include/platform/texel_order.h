// The byte order of 32-bit texels in memory. In Bgra order each texel is
// 0xAARRGGBB in a uint32_t (B, G, R, A in memory), the game's own order; in
// Rgba order the bytes are R, G, B, A (0xAABBGGRR in a uint32_t), the order
// OpenGL keeps its textures in. Alpha is the top byte in both.
#pragma once

#include <cstdint>

namespace platform {

enum class TexelOrder : uint8_t { Bgra, Rgba };

// A texel in the other order: red and blue change places.
constexpr uint32_t InOtherOrder(uint32_t texel) {
    return (texel & 0xFF00FF00u) | ((texel >> 16) & 0xFFu) | ((texel & 0xFFu) << 16);
}

}  // namespace platform
