// Triangle drawing on an SDL renderer: consecutive draws of one texture,
// blend and sampling collected into one SDL_RenderGeometry call, each of the
// game's blend modes mapped to the renderer's. On SDL's software renderer,
// unturned rectangles of one colour are copied texel for texel and other
// triangles cut small enough for it to fill safely.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/device.h"
#include "sdl_texture_store.h"

namespace platform::sdl {

// The blend modes map to:
//   Alpha     SDL_BLENDMODE_BLEND; SDL_BLENDMODE_NONE for a batch at
//             vertex alpha 255 whose every fragment comes from a texel of
//             alpha 255 (blending it would copy, and costs far more).
//   Additive  ONE/ONE (custom) where the renderer takes it, else
//             SDL_BLENDMODE_ADD (source colour times source alpha, added).
//   Modulate  SDL_BLENDMODE_MUL (target x source, weighted by source alpha).
//   Opaque    SDL_BLENDMODE_NONE; for a texture holding texels of alpha 0,
//             ONE/ONE_MINUS_SRC_ALPHA (else SDL_BLENDMODE_BLEND), which
//             replaces the target wherever the texel is opaque.
// The alpha test (texels of alpha 0 draw nothing) comes from uploading every
// texel of alpha 0 with colour 0, which each of those blends leaves without
// effect; triangles whose three vertices have alpha 0 are not drawn at all.
class TriangleBatch {
public:
    // `beginDraw` is asked before the batch goes to the renderer; false:
    // nothing may be drawn now (the batch is dropped).
    TriangleBatch(TextureStore& store, std::function<bool()> beginDraw);
    TriangleBatch(const TriangleBatch&) = delete;
    TriangleBatch& operator=(const TriangleBatch&) = delete;

    // The renderer drawn on (null: none), probing its blend modes.
    void Attach(SDL_Renderer* renderer, bool software);
    // Adds triangles, drawing the batch so far first when they cannot join it.
    void Add(TextureId texture, const Vertex* vertices, int count, BlendMode blend, Sampling sampling);
    // Draws the batch collected so far.
    void Flush();
    // Forgets the batch undrawn.
    void Drop();
    // The texture of the batch (0: untextured, or none).
    TextureId Texture() const { return batch_.empty() ? 0 : batchTexture_; }

private:
    // The SDL blend mode each of the game's modes maps to on this renderer.
    struct BlendModes {
        SDL_BlendMode opaqueKeyed = SDL_BLENDMODE_BLEND;  // textures with alpha-0 texels
        SDL_BlendMode additive = SDL_BLENDMODE_ADD;
        SDL_BlendMode untexturedAdditive = SDL_BLENDMODE_ADD;
    };

    void ProbeBlendModes();
    SDL_BlendMode SdlBlendFor(const TextureSlot* slot, BlendMode blend) const;
    // Every fragment of the batch comes from a texel of alpha 255 of the
    // slot, at vertex alpha 255: alpha blending it is a plain copy.
    bool BatchSamplesOnlyOpaque(const TextureSlot& slot) const;
    // The batch on SDL's software renderer: unturned rectangles of one
    // colour copied texel for texel, the rest cut into triangles it draws
    // safely.
    void DrawForSoftware(TextureSlot* slot);
    // Sets the slot's texture modulation, if it is not that already.
    void Modulate(TextureSlot& slot, uint32_t argb);

    TextureStore& store_;
    std::function<bool()> beginDraw_;
    SDL_Renderer* renderer_ = nullptr;
    BlendModes blends_;
    std::vector<SDL_Vertex> batch_;
    std::vector<SDL_Vertex> softwareBatch_;
    bool softwareTriangles_ = false;  // the renderer is SDL's software one
    TextureId batchTexture_ = 0;
    BlendMode batchBlend_ = BlendMode::Alpha;
    Sampling batchSampling_ = Sampling::Nearest;
};

}  // namespace platform::sdl
