/*
 * Gathers a frame's triangles into batches that share texture, blend and sampling, then draws
 * those batches again with SDL alone. Note fills the list as draws arrive. A Replay takes its own
 * copy of the list and, in its constructor, one SDL texture for each texture id used, so the
 * device's textures must still exist at that point. Frame can then run repeatedly, reading only
 * the Replay's own batches and copies.
 */
#include "frame_replay.h"

#include "sdl/sdl_device.h"

namespace velmora_test {
namespace {

// A copy of an SDL texture made the plain way: its texels read back through
// a target, then a static texture of SDL's own format.
SDL_Texture* PlainCopy(SDL_Renderer* renderer, SDL_Texture* source) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(source, nullptr, nullptr, &w, &h) != 0) return nullptr;
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    SDL_Texture* bound = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderClear(renderer);
    // Blend mode and colour and alpha mods are set aside so that the copy writes texels unchanged,
    // then put back because the source belongs to the device. With alpha blending over the cleared
    // target, 0x80FF0000 would land with red near 128 instead of 255.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(source, &mode);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    std::vector<uint32_t> texels(size_t(w) * size_t(h));
    // Reads from the bound target, so this must come before the previous target is restored.
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, texels.data(), w * 4);
    SDL_SetTextureBlendMode(source, mode);
    SDL_SetTextureColorMod(source, r, g, b);
    SDL_SetTextureAlphaMod(source, a);
    SDL_SetRenderTarget(renderer, bound);
    SDL_DestroyTexture(target);
    SDL_Texture* copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (copy) SDL_UpdateTexture(copy, nullptr, texels.data(), w * 4);
    return copy;
}

}  // namespace

void RecordingDevice::Note(platform::TextureId texture, const platform::Vertex* vertices, int count,
                           platform::BlendMode blend, platform::Sampling sampling) {

        // Without a texture there is nothing to sample, so untextured draws differing only in
        // sampling share a batch.
        if (texture == 0) sampling = platform::Sampling::Nearest;
        // Only the last batch is compared, which keeps the draw order: textures 1, 2, 1 make three
        // batches.
        if (batches.empty() || batches.back().texture != texture || batches.back().blend != blend ||
            batches.back().sampling != sampling)
            batches.push_back({texture, blend, sampling, {}});
        // Takes whole triangles only: a count of 7 gives those at 0 and 3, and the seventh vertex
        // is dropped.
        for (int i = 0; i + 2 < count; i += 3) {
            const platform::Vertex* t = vertices + i;
            // As the device: a triangle of alpha 0 throughout is not drawn.
            if (((t[0].argb | t[1].argb | t[2].argb) >> 24) == 0) continue;
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = t[k].argb;
                // Unpacks ARGB into SDL's r, g, b, a order: 0x80FF4000 becomes 255, 64, 0, 128.
                batches.back().vertices.push_back(
                    {{t[k].x, t[k].y}, {Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)}, {t[k].u, t[k].v}});
            }
        }
}

Replay::Replay(SDL_Renderer* renderer, platform::sdl::SdlDevice& device, const std::vector<Batch>& batches)
    : renderer_(renderer), batches_(batches) {
    for (const Batch& batch : batches_) {
        // Id 0 means untextured; an id seen in an earlier batch is already copied.
        if (batch.texture == 0 || copies_.count(batch.texture)) continue;
        copies_[batch.texture] = PlainCopy(renderer, device.SdlTextureOf(batch.texture));
    }
}

Replay::~Replay() {
    for (auto& [id, texture] : copies_) SDL_DestroyTexture(texture);
}

void Replay::Frame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Batch& batch : batches_) {
        SDL_Texture* texture = batch.texture ? copies_[batch.texture] : nullptr;
        const SDL_BlendMode mode = batch.blend == platform::BlendMode::Additive ? SDL_BLENDMODE_ADD
                                   : batch.blend == platform::BlendMode::Opaque ? SDL_BLENDMODE_NONE
                                                                                 : SDL_BLENDMODE_BLEND;
        if (texture) {
            // Set for each batch, since batches sharing a copy may differ in blend or sampling.
            // SDL_RenderGeometry takes its blend from the texture, or from the renderer's draw
            // mode when there is none.
            SDL_SetTextureBlendMode(texture, mode);
            SDL_SetTextureScaleMode(texture, batch.sampling == platform::Sampling::Linear ? SDL_ScaleModeLinear
                                                                                            : SDL_ScaleModeNearest);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, mode);
        }
        SDL_RenderGeometry(renderer_, texture, batch.vertices.data(), int(batch.vertices.size()), nullptr, 0);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace velmora_test
