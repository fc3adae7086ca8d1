#include "sdl_triangles.h"

#include <algorithm>
#include <cmath>

#include "sdl_context.h"

namespace platform::sdl {
namespace {

// Room for a full emitter of quads, so a busy frame does not grow it.
constexpr size_t kBatchReserve = 6 * 2048;

inline SDL_Color ToColor(uint32_t argb) {
    return SDL_Color{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

// SDL's software triangle filler works in 32-bit fixed point: eight times a
// triangle's area in pixels, times a texel coordinate, must stay below 2^31
// or it reads outside the texture. Triangles are cut to the screen and then
// halved until they are well inside that.
SDL_Vertex Between(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    auto channel = [&](Uint8 p, Uint8 q) { return Uint8(std::lround(mix(float(p), float(q)))); };
    return SDL_Vertex{{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
                      {channel(a.color.r, b.color.r), channel(a.color.g, b.color.g), channel(a.color.b, b.color.b),
                       channel(a.color.a, b.color.a)},
                      {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
}

// The triangle cut to the screen rectangle, as a convex polygon (at most 7
// corners); returns the corner count.
int CutToScreen(const SDL_Vertex* triangle, SDL_Vertex (&out)[8]) {
    SDL_Vertex a[8], b[8];
    int n = 3;
    std::copy(triangle, triangle + 3, a);
    // Each edge: which coordinate, the limit, and whether inside is below it.
    const struct { bool y; float limit; bool below; } edges[4] = {
        {false, 0.0f, false},
        {false, float(kLogicalWidth), true},
        {true, 0.0f, false},
        {true, float(kLogicalHeight), true}};
    SDL_Vertex* in = a;
    SDL_Vertex* cut = b;
    for (const auto& e : edges) {
        auto inside = [&](const SDL_Vertex& v) {
            const float c = e.y ? v.position.y : v.position.x;
            return e.below ? c <= e.limit : c >= e.limit;
        };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const SDL_Vertex& p = in[i];
            const SDL_Vertex& q = in[(i + 1) % n];
            const bool pin = inside(p), qin = inside(q);
            if (pin) cut[m++] = p;
            if (pin != qin) {
                const float pc = e.y ? p.position.y : p.position.x;
                const float qc = e.y ? q.position.y : q.position.x;
                cut[m++] = Between(p, q, (e.limit - pc) / (qc - pc));
            }
        }
        n = m;
        std::swap(in, cut);
        if (n < 3) return 0;
    }
    std::copy(in, in + n, out);
    return n;
}

void Halve(const SDL_Vertex& p, const SDL_Vertex& q, const SDL_Vertex& r, float areaScale, float limit, int depth,
           std::vector<SDL_Vertex>& out) {
    const float cross = (q.position.x - p.position.x) * (r.position.y - p.position.y) -
                        (q.position.y - p.position.y) * (r.position.x - p.position.x);
    if (std::fabs(cross) * 0.5f * areaScale <= limit || depth >= 16) {
        out.push_back(p);
        out.push_back(q);
        out.push_back(r);
        return;
    }
    auto length = [](const SDL_Vertex& a, const SDL_Vertex& b) {
        const float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y;
        return dx * dx + dy * dy;
    };
    const float pq = length(p, q), qr = length(q, r), rp = length(r, p);
    if (pq >= qr && pq >= rp) {
        const SDL_Vertex m = Between(p, q, 0.5f);
        Halve(p, m, r, areaScale, limit, depth + 1, out);
        Halve(m, q, r, areaScale, limit, depth + 1, out);
    } else if (qr >= rp) {
        const SDL_Vertex m = Between(q, r, 0.5f);
        Halve(q, m, p, areaScale, limit, depth + 1, out);
        Halve(m, r, p, areaScale, limit, depth + 1, out);
    } else {
        const SDL_Vertex m = Between(r, p, 0.5f);
        Halve(r, m, q, areaScale, limit, depth + 1, out);
        Halve(m, p, q, areaScale, limit, depth + 1, out);
    }
}

inline uint32_t Packed(const SDL_Color& c) {
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

// Two triangles that together cover an unturned rectangle once, in one
// colour, with whole texels mapped straight or mirrored: the software
// renderer copies these exactly, where its triangle filler leaves seams.
struct PlainQuad {
    SDL_Rect source;
    SDL_FRect target;
    int flip = SDL_FLIP_NONE;
    SDL_Color colour;
};

// Output pixels: beyond these a quad is cut as triangles are.
constexpr float kFar = 16384.0f;
constexpr float kScaledCopy = 2048.0f;

bool AsPlainQuad(const SDL_Vertex* v, int textureWidth, int textureHeight, float scaleX, float scaleY,
                 PlainQuad& out) {
    float left = v[0].position.x, right = left, top = v[0].position.y, bottom = top;
    for (int i = 1; i < 6; ++i) {
        left = std::min(left, v[i].position.x);
        right = std::max(right, v[i].position.x);
        top = std::min(top, v[i].position.y);
        bottom = std::max(bottom, v[i].position.y);
    }
    if (!(left < right && top < bottom)) return false;
    const uint32_t colour = Packed(v[0].color);
    // Texel coordinate of each side (0 left/top, 1 right/bottom).
    float u[2] = {}, w[2] = {};
    bool seenU[2] = {}, seenW[2] = {};
    unsigned corners[2] = {0, 0};
    for (int i = 0; i < 6; ++i) {
        const SDL_Vertex& p = v[i];
        if (Packed(p.color) != colour) return false;
        const int cx = p.position.x == left ? 0 : p.position.x == right ? 1 : -1;
        const int cy = p.position.y == top ? 0 : p.position.y == bottom ? 1 : -1;
        if (cx < 0 || cy < 0) return false;
        const unsigned corner = 1u << (cx | cy << 1);
        if (corners[i / 3] & corner) return false;
        corners[i / 3] |= corner;
        if (seenU[cx] && u[cx] != p.tex_coord.x) return false;
        if (seenW[cy] && w[cy] != p.tex_coord.y) return false;
        u[cx] = p.tex_coord.x, seenU[cx] = true;
        w[cy] = p.tex_coord.y, seenW[cy] = true;
    }
    // Each triangle leaves out one corner; opposite ones, or they overlap.
    const unsigned missing = (15u & ~corners[0]) | (15u & ~corners[1]);
    if (missing != (1u | 8u) && missing != (2u | 4u)) return false;
    int texel[4];
    const float at[4] = {u[0] * float(textureWidth), u[1] * float(textureWidth), w[0] * float(textureHeight),
                         w[1] * float(textureHeight)};
    for (int k = 0; k < 4; ++k) {
        texel[k] = int(std::lround(at[k]));
        if (std::fabs(at[k] - float(texel[k])) > 1e-3f) return false;
    }
    const int x0 = std::min(texel[0], texel[1]), x1 = std::max(texel[0], texel[1]);
    const int y0 = std::min(texel[2], texel[3]), y1 = std::max(texel[2], texel[3]);
    if (x0 < 0 || y0 < 0 || x1 > textureWidth || y1 > textureHeight || x0 == x1 || y0 == y1) return false;
    // The output pixels whose centres the rectangle holds, as a triangle
    // fill takes them. SDL scales the destination to the output and cuts
    // it to whole pixels: a quarter pixel past them, it cuts to these.
    const float l = std::ceil(left * scaleX - 0.5f), r = std::ceil(right * scaleX - 0.5f);
    const float t = std::ceil(top * scaleY - 0.5f), b = std::ceil(bottom * scaleY - 0.5f);
    if (l >= r || t >= b) return false;
    // Far off the screen the filler's path cuts first. SDL scales a copy
    // that crosses the screen's edge whole into a scratch surface first:
    // only moderate sizes go that way.
    if (l < -kFar || t < -kFar || r > kFar || b > kFar) return false;
    const bool scaled = r - l != float(x1 - x0) || b - t != float(y1 - y0);
    if (scaled && (r - l > kScaledCopy || b - t > kScaledCopy)) return false;
    out.source = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    // SDL truncates the corner toward zero: left of or above the screen a
    // quarter pixel out, not in.
    const float inX = l < 0.0f ? -0.25f : 0.25f, inY = t < 0.0f ? -0.25f : 0.25f;
    out.target =
        SDL_FRect{(l + inX) / scaleX, (t + inY) / scaleY, (r - l + 0.25f) / scaleX, (b - t + 0.25f) / scaleY};
    out.flip = (texel[0] > texel[1] ? SDL_FLIP_HORIZONTAL : 0) | (texel[2] > texel[3] ? SDL_FLIP_VERTICAL : 0);
    out.colour = v[0].color;
    return true;
}


// A triangle at whole pixels whose texels follow its pixels one for one
// (mirrored or not), inside the texel rectangle (0, 0, width, height): each
// pixel centre lies half a texel inside the texel it samples, so nearest
// sampling reads no texel outside the rectangle, whatever the rounding.
bool SamplesInside(const SDL_Vertex* t, int textureWidth, int textureHeight, int width, int height) {
    float texel[2][3];
    for (int k = 0; k < 3; ++k) {
        const float at[2] = {t[k].tex_coord.x * float(textureWidth), t[k].tex_coord.y * float(textureHeight)};
        const float pos[2] = {t[k].position.x, t[k].position.y};
        for (int axis = 0; axis < 2; ++axis) {
            texel[axis][k] = std::round(at[axis]);
            if (pos[axis] != std::round(pos[axis]) || std::fabs(at[axis] - texel[axis][k]) > 1e-3f) return false;
        }
    }
    const int limit[2] = {width, height};
    for (int axis = 0; axis < 2; ++axis) {
        const float* c = texel[axis];
        const float p[3] = {axis ? t[0].position.y : t[0].position.x, axis ? t[1].position.y : t[1].position.x,
                            axis ? t[2].position.y : t[2].position.x};
        const bool straight = c[0] - p[0] == c[1] - p[1] && c[0] - p[0] == c[2] - p[2];
        const bool mirrored = c[0] + p[0] == c[1] + p[1] && c[0] + p[0] == c[2] + p[2];
        if (!straight && !mirrored) return false;
        if (std::min({c[0], c[1], c[2]}) < 0.0f || std::max({c[0], c[1], c[2]}) > float(limit[axis])) return false;
    }
    return true;
}


}  // namespace

TriangleBatch::TriangleBatch(TextureStore& store, std::function<bool()> beginDraw)
    : store_(store), beginDraw_(std::move(beginDraw)) {
    batch_.reserve(kBatchReserve);
}

void TriangleBatch::Add(TextureId texture, const Vertex* vertices, int count, BlendMode blend, Sampling sampling) {
    if (texture == 0) sampling = Sampling::Nearest;
    if (!batch_.empty() && (texture != batchTexture_ || blend != batchBlend_ || sampling != batchSampling_)) Flush();
    batchTexture_ = texture;
    batchBlend_ = blend;
    batchSampling_ = sampling;
    const int whole = count - count % 3;
    for (int i = 0; i < whole; i += 3) {
        const Vertex* t = vertices + i;
        // The alpha test: a triangle of alpha 0 throughout draws nothing.
        if (((t[0].argb | t[1].argb | t[2].argb) >> 24) == 0) continue;
        for (int k = 0; k < 3; ++k)
            batch_.push_back(SDL_Vertex{{t[k].x, t[k].y}, ToColor(t[k].argb), {t[k].u, t[k].v}});
    }
}

void TriangleBatch::Attach(SDL_Renderer* renderer, bool software) {
    renderer_ = renderer;
    softwareTriangles_ = software;
    batch_.clear();
    batchTexture_ = 0;
    if (!renderer_) return;
    if (softwareTriangles_) softwareBatch_.reserve(kBatchReserve);
    ProbeBlendModes();
}

void TriangleBatch::Drop() {
    batch_.clear();
    batchTexture_ = 0;
}

void TriangleBatch::Flush() {
    if (batch_.empty()) return;
    if (renderer_ && beginDraw_()) {
        TextureSlot* slot = batchTexture_ != 0 ? store_.Find(batchTexture_) : nullptr;
        if (batchTexture_ == 0 || (slot && slot->texture)) {
            SDL_BlendMode mode = SdlBlendFor(slot, batchBlend_);
            // Blending is slow on some drivers; where it would copy, copy.
            if (slot && batchBlend_ == BlendMode::Alpha && BatchSamplesOnlyOpaque(*slot)) mode = SDL_BLENDMODE_NONE;
            SDL_Texture* sdlTexture = slot ? slot->texture : nullptr;
            if (slot && slot->state.blend != mode) {
                SDL_SetTextureBlendMode(sdlTexture, mode);
                slot->state.blend = mode;
            }
            if (slot && slot->state.sampling != batchSampling_) {
                // The mode is the texture's own, not its draws': earlier
                // draws still queued in SDL must not take the new one.
                SDL_RenderFlush(renderer_);
                SDL_SetTextureScaleMode(sdlTexture, batchSampling_ == Sampling::Linear ? SDL_ScaleModeLinear
                                                                                        : SDL_ScaleModeNearest);
                slot->state.sampling = batchSampling_;
            }
            if (!slot) SDL_SetRenderDrawBlendMode(renderer_, mode);
            if (softwareTriangles_) DrawForSoftware(slot);
            else SDL_RenderGeometry(renderer_, sdlTexture, batch_.data(), int(batch_.size()), nullptr, 0);
        }
    }
    batch_.clear();
}

void TriangleBatch::ProbeBlendModes() {
    blends_ = BlendModes{};
    SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!probe) return;
    const SDL_BlendMode oneOne =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    if (SDL_SetTextureBlendMode(probe, oneOne) == 0) blends_.additive = oneOne;
    // Untextured triangles blend through the draw mode, probed on its own.
    if (SDL_SetRenderDrawBlendMode(renderer_, oneOne) == 0) blends_.untexturedAdditive = oneOne;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const SDL_BlendMode keyed =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    if (SDL_SetTextureBlendMode(probe, keyed) == 0) blends_.opaqueKeyed = keyed;
    SDL_DestroyTexture(probe);
}

bool TriangleBatch::BatchSamplesOnlyOpaque(const TextureSlot& slot) const {
    // The software renderer's blending is its own: left to it.
    if (softwareTriangles_ || slot.content.opaqueWidth <= 0 || slot.content.opaqueHeight <= 0) return false;
    for (const SDL_Vertex& v : batch_)
        if (v.color.a != 255) return false;
    // Sampling clamps to the texture's edge: any draw of an opaque texture.
    if (slot.content.opaqueWidth == slot.width && slot.content.opaqueHeight == slot.height) return true;
    if (batchSampling_ != Sampling::Nearest) return false;
    float sx = 0.0f, sy = 0.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx != 1.0f || sy != 1.0f) return false;
    for (size_t i = 0; i + 2 < batch_.size(); i += 3)
        if (!SamplesInside(&batch_[i], slot.width, slot.height, slot.content.opaqueWidth, slot.content.opaqueHeight))
            return false;
    return true;
}

SDL_BlendMode TriangleBatch::SdlBlendFor(const TextureSlot* slot, BlendMode blend) const {
    switch (blend) {
        case BlendMode::Opaque:
            return slot && slot->content.clearTexels > 0 ? blends_.opaqueKeyed : SDL_BLENDMODE_NONE;
        case BlendMode::Alpha:
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive:
            return slot ? blends_.additive : blends_.untexturedAdditive;
        case BlendMode::Modulate:
            return SDL_BLENDMODE_MUL;
    }
    return SDL_BLENDMODE_BLEND;
}

void TriangleBatch::Modulate(TextureSlot& slot, uint32_t argb) {
    if (slot.state.modulation == argb) return;
    SDL_SetTextureColorMod(slot.texture, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb));
    SDL_SetTextureAlphaMod(slot.texture, Uint8(argb >> 24));
    slot.state.modulation = argb;
}

void TriangleBatch::DrawForSoftware(TextureSlot* slot) {
    // Texel coordinates reach the texture's size; untextured colours 255.
    const int reach = slot ? std::max({slot->width, slot->height, 256}) : 256;
    const float limit = float(1 << 27) / float(reach);
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const float areaScale = sx * sy;
    SDL_Texture* sdlTexture = slot ? slot->texture : nullptr;
    softwareBatch_.clear();
    // Triangles go out before each copy, so draws keep their order.
    auto sendTriangles = [&] {
        if (softwareBatch_.empty()) return;
        // The vertices' colours alone tint them.
        if (slot) Modulate(*slot, 0xFFFFFFFFu);
        SDL_RenderGeometry(renderer_, sdlTexture, softwareBatch_.data(), int(softwareBatch_.size()), nullptr, 0);
        softwareBatch_.clear();
    };
    SDL_Vertex polygon[8];
    PlainQuad quad;
    for (size_t i = 0; i + 2 < batch_.size(); i += 3) {
        if (slot && i + 5 < batch_.size() && AsPlainQuad(&batch_[i], slot->width, slot->height, sx, sy, quad)) {
            sendTriangles();
            Modulate(*slot, Packed(quad.colour));
            if (quad.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, sdlTexture, &quad.source, &quad.target);
            else
                SDL_RenderCopyExF(renderer_, sdlTexture, &quad.source, &quad.target, 0.0, nullptr,
                                  SDL_RendererFlip(quad.flip));
            i += 3;
            continue;
        }
        const int n = CutToScreen(&batch_[i], polygon);
        for (int k = 1; k + 1 < n; ++k)
            Halve(polygon[0], polygon[k], polygon[k + 1], areaScale, limit, 0, softwareBatch_);
    }
    sendTriangles();
}

}  // namespace platform::sdl
