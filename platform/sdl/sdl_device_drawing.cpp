// The device's textures and triangle drawing on SDL_RenderGeometry.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "sdl_device.h"

namespace platform::sdl {
namespace {

// A texture id holds its slot (low bits, plus one) and the slot's generation,
// so an id kept after DestroyTexture never reaches the slot's next texture.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = (1u << (32 - kSlotBits)) - 1;
// Texel bytes of spare textures kept, at most, with their copies. Measured
// over the sample game's playthroughs, the textures alone never passed 21 MB,
// and 16 MB kept 98% of the reuses (and of the bytes reused) that an
// unlimited pool gets; with the copies that is twice as much.
constexpr size_t kSpareBytes = size_t(32) << 20;
// How long a spare is kept: a group's textures are made in the frame its
// old one goes, text is drawn again within frames; after the switch the
// rest would only hold memory.
constexpr Uint64 kSpareMilliseconds = 2000;
// Texels of the scratch that converts uploads (64 rows of the widest tile).
constexpr size_t kScratchTexels = size_t(64) * 2048;
// Texels counted before they are sent, at most: they are still in the cache.
constexpr size_t kCountedTexels = size_t(32) * 1024;
// Clear texels kept to send (8 rows of the widest tile).
constexpr size_t kZeroTexels = size_t(8) * 2048;

size_t TextureBytes(int width, int height) { return size_t(width) * size_t(height) * sizeof(uint32_t); }

// Words of a row of the mask of texels that show.
size_t WordsPerRow(int width) { return (size_t(width) + 63) / 64; }

// Marks which of `count` texels from column x of a mask row show (alpha
// other than 0); returns how many of those bits were set before.
int64_t MarkShown(uint64_t* row, int x, const uint32_t* texels, int count) {
    int64_t before = 0;
    for (int i = 0; i < count;) {
        const int at = x + i, bit = at & 63, n = std::min(64 - bit, count - i);
        uint64_t bits = 0;
        for (int j = 0; j < n; ++j) bits |= uint64_t((texels[i + j] >> 24) != 0) << j;
        const uint64_t mask = (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) << bit;
        uint64_t& word = row[at >> 6];
        before += std::popcount(word & mask);
        word = (word & ~mask) | (bits << bit);
        i += n;
    }
    return before;
}

// How many of `count` bits from column x of a mask row are set.
int64_t CountShown(const uint64_t* row, int x, int count) {
    int64_t shown = 0;
    for (int i = 0; i < count;) {
        const int at = x + i, bit = at & 63, n = std::min(64 - bit, count - i);
        const uint64_t mask = (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) << bit;
        shown += std::popcount(row[at >> 6] & mask);
        i += n;
    }
    return shown;
}

TextureId MakeId(size_t index, uint16_t generation) {
    return (TextureId(generation) << kSlotBits) | TextureId(index + 1);
}

// Colour of texels of alpha 0 is dropped on the way to SDL, so that blends
// that ignore alpha (ONE/ONE additive, multiply) add nothing for them.
// (Written as a mask so the loops over whole rows vectorise.)
inline uint32_t ForUpload(uint32_t argb) { return argb & (0u - uint32_t((argb >> 24) != 0)); }

// A row of new texels over old ones, red and blue swapped on the way when
// asked: the change in texels of alpha 0, whether a new one of them carries
// colour (which the upload would drop), and the new texels of alpha below
// 255. One pass, in sums and masks, so it vectorises.
// `Fresh`: the row held nothing yet (all clear, not even written).
template <bool Swap, bool Fresh>
void CopyRow(uint32_t* dst, const uint32_t* src, int count, int64_t& clear, bool& coloured, int64_t& translucent) {
    uint32_t cleared = 0, wasClear = 0, colour = 0, seeThrough = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t in = src[i];
        const uint32_t inClear = uint32_t((in >> 24) == 0);
        cleared += inClear;
        seeThrough += uint32_t((in >> 24) != 255);
        if (!Fresh) wasClear += uint32_t((dst[i] >> 24) == 0);
        colour |= in & (0u - inClear);
        dst[i] = Swap ? InOtherOrder(in) : in;
    }
    clear += int64_t(cleared) - (Fresh ? int64_t(count) : int64_t(wasClear));
    coloured = coloured || colour != 0;
    translucent += seeThrough;
}

// The texels of alpha 0 in a row, whether one of them carries colour, and
// the texels of alpha below 255.
void CountRow(const uint32_t* row, int count, int64_t& clear, bool& coloured, int64_t& translucent) {
    uint32_t cleared = 0, colour = 0, seeThrough = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t isClear = uint32_t((row[i] >> 24) == 0);
        cleared += isClear;
        colour |= row[i] & (0u - isClear);
        seeThrough += uint32_t((row[i] >> 24) != 255);
    }
    clear += cleared;
    coloured = coloured || colour != 0;
    translucent += seeThrough;
}

// Texels in the form the SDL texture takes: colour of alpha 0 dropped, and
// red and blue swapped for a texture in R, G, B, A byte order.
void ToUploadForm(uint32_t* out, const uint32_t* in, int count, bool swapRedBlue) {
    if (swapRedBlue) {
        for (int i = 0; i < count; ++i) out[i] = InOtherOrder(ForUpload(in[i]));
    } else {
        for (int i = 0; i < count; ++i) out[i] = ForUpload(in[i]);
    }
}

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
        {false, 0.0f, false}, {false, float(kLogicalWidth), true}, {true, 0.0f, false}, {true, float(kLogicalHeight), true}};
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

}  // namespace

SdlDevice::TextureSlot* SdlDevice::Find(TextureId id) {
    const uint32_t index = (id & kSlotMask);
    if (index == 0 || index > textures_.size()) return nullptr;
    TextureSlot& slot = textures_[index - 1];
    if (!slot.used || slot.generation != ((id >> kSlotBits) & kGenerationMask)) return nullptr;
    return &slot;
}

bool SdlDevice::MakeSdlTexture(TextureSlot& slot, bool send) {
    if (!renderer_) return false;
    // A spare's old texels are all overwritten: an unsent texture goes whole.
    // Default textures are rewritten in place (videos): streaming ones.
    const bool streaming = slot.pool == TexturePool::Default;
    if (!TakeSpare(slot, streaming)) {
        slot.texture = SDL_CreateTexture(renderer_, textureFormat_,
                                         streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                         slot.width, slot.height);
        // What a new texture holds is not known.
        slot.dirtyWidth = slot.width;
        slot.dirtyHeight = slot.height;
    }
    if (!slot.texture) return false;
    // The game's pictures are drawn texel for texel.
    SDL_SetTextureScaleMode(slot.texture, SDL_ScaleModeNearest);
    slot.sampling = Sampling::Nearest;
    slot.blend = SDL_BLENDMODE_INVALID;
    slot.modulation = 0;
    slot.unsent = true;
    if (streaming) return ClearStreaming(slot);
    return !send || Upload(slot, 0, 0, slot.width, slot.height, slot.colouredClear);
}

bool SdlDevice::ClearStreaming(TextureSlot& slot) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot.texture, nullptr, &pixels, &pitch) != 0) return false;
    for (int row = 0; row < slot.height; ++row)
        std::memset(static_cast<uint8_t*>(pixels) + size_t(row) * size_t(pitch), 0, TextureBytes(slot.width, 1));
    SDL_UnlockTexture(slot.texture);
    slot.unsent = false;
    return true;
}

void SdlDevice::ZeroRest(TextureSlot& slot) {
    if (slot.restZeroed || slot.pixels.empty()) return;
    uint32_t* texels = slot.pixels.data();
    const size_t w = size_t(slot.width);
    for (size_t row = 0; row < size_t(slot.height); ++row) {
        const size_t from = row < size_t(slot.writtenHeight) ? size_t(slot.writtenWidth) : 0;
        std::fill(texels + row * w + from, texels + (row + 1) * w, 0u);
    }
    slot.restZeroed = true;
}

bool SdlDevice::SendRest(TextureSlot& slot) {
    // Only where the SDL texture may hold something else.
    const int w = slot.writtenWidth, h = slot.writtenHeight, dw = slot.dirtyWidth, dh = slot.dirtyHeight;
    if (!SendZeros(slot, w, 0, dw - w, std::min(h, dh)) || !SendZeros(slot, 0, h, dw, dh - h)) return false;
    slot.dirtyWidth = std::min(dw, w);
    slot.dirtyHeight = std::min(dh, h);
    return true;
}

bool SdlDevice::SendZeros(TextureSlot& slot, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return true;
    // Cleared once, never written.
    if (zeros_.empty()) zeros_.assign(kZeroTexels, 0u);
    const int rows = std::clamp(int(kZeroTexels / size_t(width)), 1, height);
    for (int top = 0; top < height; top += rows) {
        const SDL_Rect rect{x, y + top, width, std::min(rows, height - top)};
        if (SDL_UpdateTexture(slot.texture, &rect, zeros_.data(), width * int(sizeof(uint32_t))) != 0) return false;
    }
    return true;
}

bool SdlDevice::Upload(TextureSlot& slot, int x, int y, int width, int height, bool clean) {
    if (!slot.texture || width <= 0 || height <= 0) return slot.texture != nullptr;
    const bool whole = x == 0 && y == 0 && width == slot.width && height == slot.height;
    if (slot.pixels.empty()) {
        // Without a copy a texture is sent as it is written: one not sent
        // yet holds nothing.
        if (!whole || !SendZeros(slot, 0, 0, slot.dirtyWidth, slot.dirtyHeight)) return false;
        slot.dirtyWidth = slot.dirtyHeight = 0;
        slot.unsent = false;
        return true;
    }
    if (whole && !slot.restZeroed) {
        // Only the written part of the copy holds texels; the clear rest
        // goes from zeros.
        if (!SendCopy(slot, 0, 0, slot.writtenWidth, slot.writtenHeight, clean) || !SendRest(slot)) return false;
    } else if (!SendCopy(slot, x, y, width, height, clean)) {
        return false;
    }
    if (whole) slot.unsent = false;
    return true;
}

bool SdlDevice::SendCopy(TextureSlot& slot, int x, int y, int width, int height, bool clean) {
    const uint32_t* from = slot.pixels.data() + size_t(y) * size_t(slot.width) + size_t(x);
    return SendTexels(slot, x, y, width, height, from, slot.width, clean);
}

bool SdlDevice::SendTexels(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* texels, int pitch,
                           bool clean) {
    if (width <= 0 || height <= 0) return true;
    slot.dirtyWidth = std::max(slot.dirtyWidth, x + width);
    slot.dirtyHeight = std::max(slot.dirtyHeight, y + height);
    // The texels are in the texture's own order: they go as they stand,
    // unless some texel of alpha 0 among them carries colour.
    if (clean) return SendConverted(slot, x, y, width, height, texels, pitch, false);
    const SDL_Rect rect{x, y, width, height};
    return SDL_UpdateTexture(slot.texture, &rect, texels, pitch * int(sizeof(uint32_t))) == 0;
}

bool SdlDevice::SendConverted(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                              int pitch, bool swapRedBlue) {
    // In strips of rows through a small scratch: a large picture needs no
    // second buffer of its size.
    const int rows = std::clamp(int(kScratchTexels / size_t(width)), 1, height);
    uploadScratch_.resize(size_t(rows) * size_t(width));
    for (int top = 0; top < height; top += rows) {
        const int strip = std::min(rows, height - top);
        uint32_t* out = uploadScratch_.data();
        for (int row = 0; row < strip; ++row, out += width)
            ToUploadForm(out, pixels + size_t(top + row) * size_t(pitch), width, swapRedBlue);
        const SDL_Rect rect{x, y + top, width, strip};
        if (SDL_UpdateTexture(slot.texture, &rect, uploadScratch_.data(), width * int(sizeof(uint32_t))) != 0)
            return false;
    }
    return true;
}

TextureId SdlDevice::CreateTexture(int width, int height, TexturePool pool) {
    if (!renderer_ || width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize) return 0;
    if (lost_ && pool == TexturePool::Default) return 0;
    size_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (textures_.size() >= kSlotMask) return 0;
        index = textures_.size();
        textures_.emplace_back();
    }
    TextureSlot& slot = textures_[index];
    slot.width = width;
    slot.height = height;
    slot.pool = pool;
    slot.lost = false;
    // Only Managed textures need their texels again after a loss; Default
    // ones are remade by their owners. Texels of alpha 0 in a texture
    // without a copy are not counted: opaque drawing of it always blends.
    // A spare's copy comes with its texture; else the copy is made new.
    slot.pixels = {};
    slot.colouredClear = false;
    slot.lockedWidth = slot.lockedHeight = 0;
    slot.writtenWidth = slot.writtenHeight = 0;
    slot.restZeroed = false;
    slot.clearTexels = int64_t(width) * height;
    slot.opaqueWidth = slot.opaqueHeight = 0;
    slot.refill = {};
    slot.shows = {};
    const bool made = MakeSdlTexture(slot, false);
    if (made && pool == TexturePool::Managed && slot.pixels.empty())
        slot.pixels = TexelCopy(size_t(width) * size_t(height));
    if (pool != TexturePool::Managed) slot.pixels = {};
    if (!made || (pool == TexturePool::Managed && slot.pixels.empty())) {
        if (slot.texture) SDL_DestroyTexture(slot.texture);
        slot.texture = nullptr;
        slot.pixels = {};
        freeSlots_.push_back(uint32_t(index));
        return 0;
    }
    slot.used = true;
    return MakeId(index, slot.generation);
}

bool SdlDevice::UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                              int pitch, TexelOrder order) {
    TextureSlot* slot = Find(texture);
    if (!slot || slot->lost || !pixels || x < 0 || y < 0 || width < 0 || height < 0 || pitch < width ||
        width > slot->width - x || height > slot->height - y)
        return false;
    // Draws already batched with this texture must see its old texels.
    if (texture == batchTexture_) Flush();
    if (slot->pool == TexturePool::Default) return UpdateUncopied(*slot, x, y, width, height, pixels, pitch, order);
    if (slot->pixels.empty()) return UpdateRefilled(*slot, x, y, width, height, pixels, pitch, order);
    // The kept copy first, in the texture's own order. A lost device only
    // keeps the copy; the reset sends it. A texture not sent yet goes whole, once.
    // The first update from the corner writes a copy that held nothing; any
    // other needs the copy's clear rest in place first.
    const bool fresh = !slot->restZeroed && slot->writtenWidth == 0 && x == 0 && y == 0;
    if (fresh) {
        slot->writtenWidth = width;
        slot->writtenHeight = height;
    } else {
        ZeroRest(*slot);
    }
    int64_t clear = slot->clearTexels, translucent = 0;
    bool coloured = false;
    const bool swap = order != KeptOrder();
    for (int row = 0; row < height; ++row) {
        uint32_t* dst = slot->pixels.data() + size_t(y + row) * size_t(slot->width) + size_t(x);
        const uint32_t* src = pixels + size_t(row) * size_t(pitch);
        if (fresh && swap) CopyRow<true, true>(dst, src, width, clear, coloured, translucent);
        else if (fresh) CopyRow<false, true>(dst, src, width, clear, coloured, translucent);
        else if (swap) CopyRow<true, false>(dst, src, width, clear, coloured, translucent);
        else CopyRow<false, false>(dst, src, width, clear, coloured, translucent);
    }
    slot->clearTexels = clear;
    NoteWritten(*slot, x, y, width, height, translucent == 0);
    // Kept once set: the texels that set it may still be there.
    slot->colouredClear = slot->colouredClear || coloured;
    const bool send = !lost_ && slot->texture && width > 0 && height > 0;
    if (!send) return lost_ || (width == 0 || height == 0);
    if (slot->unsent) return Upload(*slot, 0, 0, slot->width, slot->height, slot->colouredClear);
    return Upload(*slot, x, y, width, height, coloured);
}

bool SdlDevice::UpdateUncopied(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                               int pitch, TexelOrder order) {
    if (lost_ || !slot.texture) return false;
    if (width == 0 || height == 0) return true;
    bool coloured = false;
    int64_t clear = 0, translucent = 0;
    for (int row = 0; row < height && !coloured; ++row)
        CountRow(pixels + size_t(row) * size_t(pitch), width, clear, coloured, translucent);
    return SendStraight(slot, x, y, width, height, pixels, pitch, order, coloured);
}

bool SdlDevice::SendStraight(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                             int pitch, TexelOrder order, bool coloured) {
    const bool swap = order != KeptOrder();
    if (!coloured && !swap && pitch <= INT32_MAX / int(sizeof(uint32_t))) {
        const SDL_Rect rect{x, y, width, height};
        return SDL_UpdateTexture(slot.texture, &rect, pixels, pitch * int(sizeof(uint32_t))) == 0;
    }
    return SendConverted(slot, x, y, width, height, pixels, pitch, swap);
}

bool SdlDevice::UpdateRefilled(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                               int pitch, TexelOrder order) {
    if (width == 0 || height == 0) return true;
    int64_t clear = 0, translucent = 0, shownBefore = 0;
    bool coloured = false;
    const size_t words = WordsPerRow(slot.width);
    for (int row = 0; row < height; ++row) {
        const uint32_t* src = pixels + size_t(row) * size_t(pitch);
        CountRow(src, width, clear, coloured, translucent);
        shownBefore += MarkShown(slot.shows.data() + size_t(y + row) * words, x, src, width);
    }
    slot.clearTexels += clear - (int64_t(width) * height - shownBefore);
    NoteWritten(slot, x, y, width, height, translucent == 0);
    // A lost device is refilled at the reset.
    if (lost_ || !slot.texture) return true;
    if (slot.unsent) {
        // The first write: the rest of the texture is cleared around it.
        bool cleared;
        if (x == 0 && y == 0) {
            slot.writtenWidth = width;
            slot.writtenHeight = height;
            cleared = SendRest(slot);
        } else {
            cleared = SendZeros(slot, 0, 0, slot.dirtyWidth, slot.dirtyHeight);
            slot.dirtyWidth = slot.dirtyHeight = 0;
        }
        if (!cleared) return false;
        slot.unsent = false;
    }
    slot.dirtyWidth = std::max(slot.dirtyWidth, x + width);
    slot.dirtyHeight = std::max(slot.dirtyHeight, y + height);
    return SendStraight(slot, x, y, width, height, pixels, pitch, order, coloured);
}

bool SdlDevice::LockTexture(TextureId texture, int width, int height, TextureLock& lock) {
    TextureSlot* slot = Find(texture);
    if (!slot || slot->lost || width <= 0 || height <= 0 || width > slot->width || height > slot->height)
        return false;
    if (slot->pool == TexturePool::Managed) return LockCopy(*slot, texture, width, height, lock);
    if (!slot->texture || lost_) return false;
    if (texture == batchTexture_) Flush();
    const SDL_Rect rect{0, 0, width, height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot->texture, &rect, &pixels, &pitch) != 0) return false;
    lock.pixels = static_cast<uint32_t*>(pixels);
    lock.pitch = pitch / int(sizeof(uint32_t));
    lock.order = KeptOrder();
    return true;
}

bool SdlDevice::LockCopy(TextureSlot& slot, TextureId texture, int width, int height, TextureLock& lock) {
    const bool kept = !slot.pixels.empty();
    if ((!kept && (!slot.refill || lockScratchBusy_)) || slot.lockedWidth > 0) return false;
    // Draws already batched with this texture must see its old texels.
    if (texture == batchTexture_) Flush();
    // The rectangle's texels are counted again as they are written. Those
    // of a texture that held nothing are all clear, and its rest stays
    // unwritten.
    const bool fresh = kept ? !slot.restZeroed && slot.writtenWidth == 0 : slot.unsent;
    if (fresh) {
        slot.writtenWidth = width;
        slot.writtenHeight = height;
        slot.clearTexels -= int64_t(width) * height;
    } else if (kept) {
        ZeroRest(slot);
        int64_t clear = 0, translucent = 0;
        bool coloured = false;
        for (int row = 0; row < height; ++row)
            CountRow(slot.pixels.data() + size_t(row) * size_t(slot.width), width, clear, coloured, translucent);
        slot.clearTexels -= clear;
    } else {
        int64_t shown = 0;
        for (int row = 0; row < height; ++row)
            shown += CountShown(slot.shows.data() + size_t(row) * WordsPerRow(slot.width), 0, width);
        slot.clearTexels -= int64_t(width) * height - shown;
    }
    if (kept) {
        slot.lockTexels = slot.pixels.data();
        slot.lockPitch = slot.width;
    } else {
        // Rows of the lock's width: a picture needs no more.
        const size_t texels = size_t(width) * size_t(height);
        if (lockScratch_.size() < texels) lockScratch_ = TexelCopy(texels);
        if (lockScratch_.empty()) return false;
        lockScratchBusy_ = true;
        lockScratchUsedAt_ = SDL_GetTicks64();
        slot.lockTexels = lockScratch_.data();
        slot.lockPitch = width;
    }
    slot.lockedWidth = width;
    slot.lockedHeight = height;
    slot.lockRows = slot.lockSentRows = 0;
    slot.lockColoured = false;
    // Until the unlock has counted every row, the rectangle holds anything.
    slot.lockTranslucent = 0;
    slot.lockOpaqueWidth = slot.opaqueWidth;
    slot.lockOpaqueHeight = slot.opaqueHeight;
    slot.opaqueWidth = slot.opaqueHeight = 0;
    // Rows are sent as they come when the rectangle is all the texture will
    // hold or it was sent before; else the unlock sends it whole.
    slot.lockSends = !lost_ && slot.texture && (!slot.unsent || fresh);
    lock.pixels = slot.lockTexels;
    lock.pitch = slot.lockPitch;
    lock.order = KeptOrder();
    lock.rowsWritten = [this, texture](int rows) {
        if (TextureSlot* locked = Find(texture)) TakeRows(*locked, rows, false);
    };
    return true;
}

void SdlDevice::TakeRows(TextureSlot& slot, int rows, bool last) {
    rows = std::min(rows, slot.lockedHeight);
    const int width = slot.lockedWidth;
    if (rows > slot.lockRows) {
        // Counted while they are still in the cache.
        int64_t clear = 0;
        bool coloured = false;
        for (int row = slot.lockRows; row < rows; ++row) {
            const uint32_t* texels = slot.lockTexels + size_t(row) * size_t(slot.lockPitch);
            CountRow(texels, width, clear, coloured, slot.lockTranslucent);
            if (!slot.shows.empty()) MarkShown(slot.shows.data() + size_t(row) * WordsPerRow(slot.width), 0, texels, width);
        }
        slot.clearTexels += clear;
        slot.lockColoured = slot.lockColoured || coloured;
        slot.colouredClear = slot.colouredClear || coloured;
        slot.lockRows = rows;
    }
    // Sent a strip at a time: fewer, larger uploads, still from the cache.
    const int pending = slot.lockRows - slot.lockSentRows;
    if (!slot.lockSends || pending <= 0 || (!last && size_t(pending) * size_t(width) < kCountedTexels)) return;
    SendTexels(slot, 0, slot.lockSentRows, width, pending,
               slot.lockTexels + size_t(slot.lockSentRows) * size_t(slot.lockPitch), slot.lockPitch, slot.lockColoured);
    slot.lockSentRows = slot.lockRows;
    slot.lockColoured = false;
}

void SdlDevice::UnlockTexture(TextureId texture) {
    TextureSlot* slot = Find(texture);
    if (!slot) return;
    if (slot->pool == TexturePool::Default) {
        if (slot->texture) SDL_UnlockTexture(slot->texture);
        return;
    }
    if (slot->lockedWidth <= 0) return;
    TakeRows(*slot, slot->lockedHeight, true);
    const bool sent = slot->lockSends;
    slot->opaqueWidth = slot->lockOpaqueWidth;
    slot->opaqueHeight = slot->lockOpaqueHeight;
    NoteWritten(*slot, 0, 0, slot->lockedWidth, slot->lockedHeight, slot->lockTranslucent == 0);
    slot->lockedWidth = slot->lockedHeight = 0;
    if (slot->pixels.empty()) lockScratchBusy_ = false;
    slot->lockTexels = nullptr;
    // The reset sends the copy of a lost device.
    if (lost_ || !slot->texture || !slot->unsent) return;
    if (!sent) {
        Upload(*slot, 0, 0, slot->width, slot->height, slot->colouredClear);
    } else if (SendRest(*slot)) {
        slot->unsent = false;
    }
}

bool SdlDevice::ReadTexture(TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) {
    TextureSlot* slot = Find(texture);
    if (!slot || slot->lost || slot->pool != TexturePool::Managed || slot->pixels.empty()) return false;
    ZeroRest(*slot);
    pixels.assign(slot->pixels.data(), slot->pixels.data() + slot->pixels.size());
    if (swapRedBlue_)
        for (uint32_t& p : pixels) p = InOtherOrder(p);
    width = slot->width;
    height = slot->height;
    return true;
}

bool SdlDevice::TexelShows(TextureId texture, int x, int y) {
    const TextureSlot* slot = Find(texture);
    if (!slot || slot->lost || slot->pool != TexturePool::Managed || x < 0 || y < 0 || x >= slot->width ||
        y >= slot->height)
        return false;
    if (slot->pixels.empty()) return (slot->shows[size_t(y) * WordsPerRow(slot->width) + size_t(x >> 6)] >> (x & 63)) & 1;
    // Beyond the written part a copy is clear, whatever its memory holds.
    if (!slot->restZeroed && (x >= slot->writtenWidth || y >= slot->writtenHeight)) return false;
    return (slot->pixels.data()[size_t(y) * size_t(slot->width) + size_t(x)] >> 24) != 0;
}

void SdlDevice::SetRefill(TextureId texture, TextureRefill refill) {
    TextureSlot* slot = Find(texture);
    if (!slot || slot->pool != TexturePool::Managed || slot->lockedWidth > 0 || !refill) return;
    slot->refill = std::move(refill);
    if (slot->pixels.empty()) return;
    // What the copy holds is marked, and sent if it was not; then it goes.
    if (!lost_ && slot->texture && slot->unsent) Upload(*slot, 0, 0, slot->width, slot->height, slot->colouredClear);
    const size_t words = WordsPerRow(slot->width);
    slot->shows.assign(words * size_t(slot->height), 0);
    const bool fresh = !slot->restZeroed && slot->writtenWidth == 0;
    if (!fresh) {
        ZeroRest(*slot);
        for (int row = 0; row < slot->height; ++row)
            MarkShown(slot->shows.data() + size_t(row) * words, 0,
                      slot->pixels.data() + size_t(row) * size_t(slot->width), slot->width);
    }
    slot->pixels = {};
}

void SdlDevice::Refill() {
    std::vector<TextureId> ids;
    ids.swap(toRefill_);
    for (TextureId id : ids) {
        TextureSlot* slot = Find(id);
        if (!slot || !slot->refill) continue;
        // Copied: the refill may make or destroy textures.
        const TextureRefill refill = slot->refill;
        refill();
    }
}

void SdlDevice::DestroyTexture(TextureId texture) {
    TextureSlot* slot = Find(texture);
    if (!slot) return;
    if (texture == batchTexture_) Flush();
    if (slot->lockedWidth > 0 && slot->pixels.empty()) lockScratchBusy_ = false;
    slot->lockedWidth = slot->lockedHeight = 0;
    if (slot->texture) KeepSpare(*slot);
    slot->texture = nullptr;
    slot->pixels = {};
    slot->refill = {};
    slot->shows = {};
    slot->used = false;
    slot->generation = uint16_t((slot->generation + 1) & kGenerationMask);
    freeSlots_.push_back(uint32_t(slot - textures_.data()));
}

namespace {

// The bytes a spare holds: its texture's, and as many again for a copy.
size_t SpareSize(int width, int height, bool withCopy) { return TextureBytes(width, height) * (withCopy ? 2 : 1); }

}  // namespace

bool SdlDevice::TakeSpare(TextureSlot& slot, bool streaming) {
    for (size_t i = spares_.size(); i-- > 0;) {
        SpareTexture& spare = spares_[i];
        if (spare.width != slot.width || spare.height != slot.height || spare.streaming != streaming) continue;
        spareBytes_ -= SpareSize(spare.width, spare.height, !spare.copy.empty());
        slot.texture = spare.texture;
        slot.dirtyWidth = spare.dirtyWidth;
        slot.dirtyHeight = spare.dirtyHeight;
        if (slot.pixels.empty() && !streaming) slot.pixels = std::move(spare.copy);
        spares_.erase(spares_.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

void SdlDevice::KeepSpare(TextureSlot& slot) {
    const bool streaming = slot.pool == TexturePool::Default;
    const size_t bytes = SpareSize(slot.width, slot.height, !slot.pixels.empty());
    if (lost_ || bytes > kSpareBytes) {
        SDL_DestroyTexture(slot.texture);
        return;
    }
    size_t oldest = 0;
    while (spareBytes_ + bytes > kSpareBytes && oldest < spares_.size()) ++oldest;
    DropOldestSpares(oldest);
    spares_.push_back({slot.texture, slot.width, slot.height, streaming, SDL_GetTicks64(), std::move(slot.pixels),
                       slot.dirtyWidth, slot.dirtyHeight});
    spareBytes_ += bytes;
}

void SdlDevice::DropSpares() {
    for (const SpareTexture& spare : spares_) SDL_DestroyTexture(spare.texture);
    spares_.clear();
    spareBytes_ = 0;
}

void SdlDevice::MarkLost() {
    Flush();
    DropSpares();
    lost_ = true;
    for (TextureSlot& slot : textures_) {
        if (!slot.used || slot.pool != TexturePool::Default) continue;
        slot.lost = true;
        slot.pixels = {};
    }
}

void SdlDevice::ReleaseTextures() {
    DropSpares();
    batch_.clear();
    batchTexture_ = 0;
    for (TextureSlot& slot : textures_) {
        if (slot.texture) SDL_DestroyTexture(slot.texture);
        slot.texture = nullptr;
        if (slot.used && slot.pool == TexturePool::Default) {
            slot.lost = true;
            slot.pixels = {};
        }
    }
}

void SdlDevice::RestoreTextures(bool rebuildManaged) {
    DropSpares();
    // After a loss the renderer may have dropped every texture: the managed
    // ones are made again from their copies, or made clear for their
    // refills. Any reset loses the Default pool for its owners to remake.
    for (size_t i = 0; i < textures_.size(); ++i) {
        TextureSlot& slot = textures_[i];
        if (!slot.used) continue;
        if (slot.pool == TexturePool::Default) {
            if (slot.texture) SDL_DestroyTexture(slot.texture);
            slot.texture = nullptr;
            slot.lost = true;
            slot.pixels = {};
        } else if (slot.pixels.empty() && (rebuildManaged || !slot.texture)) {
            if (slot.texture) SDL_DestroyTexture(slot.texture);
            slot.texture = nullptr;
            slot.clearTexels = int64_t(slot.width) * slot.height;
            slot.opaqueWidth = slot.opaqueHeight = 0;
            slot.writtenWidth = slot.writtenHeight = 0;
            std::fill(slot.shows.begin(), slot.shows.end(), 0);
            MakeSdlTexture(slot, false);
            toRefill_.push_back(MakeId(i, slot.generation));
        } else if (rebuildManaged || !slot.texture) {
            if (slot.texture) SDL_DestroyTexture(slot.texture);
            slot.texture = nullptr;
            MakeSdlTexture(slot);
        }
    }
}

void SdlDevice::ChooseTextureFormat() {
    // OpenGL keeps RGBA8 textures in R, G, B, A byte order. Sent in that
    // order, an upload is a copy; sent as B, G, R, A, some drivers (Mesa's
    // software one among them) convert texel by texel, several times slower
    // than the swap here. Other renderers keep the game's own order.
    textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    swapRedBlue_ = false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] != SDL_PIXELFORMAT_ABGR8888) continue;
        textureFormat_ = SDL_PIXELFORMAT_ABGR8888;
        swapRedBlue_ = true;
        return;
    }
}

void SdlDevice::ProbeBlendModes() {
    blends_ = BlendModes{};
    SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!probe) return;
    const SDL_BlendMode oneOne =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    if (SDL_SetTextureBlendMode(probe, oneOne) == 0) {
        blends_.additive = oneOne;
        blends_.exactAdditive = true;
    }
    // Untextured triangles blend through the draw mode, probed on its own.
    if (SDL_SetRenderDrawBlendMode(renderer_, oneOne) == 0) blends_.untexturedAdditive = oneOne;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const SDL_BlendMode keyed =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    if (SDL_SetTextureBlendMode(probe, keyed) == 0) blends_.opaqueKeyed = keyed;
    SDL_DestroyTexture(probe);
}

void SdlDevice::NoteWritten(TextureSlot& slot, int x, int y, int width, int height, bool opaque) {
    if (width <= 0 || height <= 0) return;
    if (opaque) {
        // Both rectangles are opaque now; the larger is kept.
        if (x == 0 && y == 0 && int64_t(width) * height > int64_t(slot.opaqueWidth) * slot.opaqueHeight) {
            slot.opaqueWidth = width;
            slot.opaqueHeight = height;
        }
    } else if (x < slot.opaqueWidth && y < slot.opaqueHeight) {
        slot.opaqueWidth = slot.opaqueHeight = 0;
    }
}

namespace {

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

bool SdlDevice::BatchSamplesOnlyOpaque(const TextureSlot& slot) const {
    // The software renderer's blending is its own: left to it.
    if (softwareTriangles_ || slot.opaqueWidth <= 0 || slot.opaqueHeight <= 0) return false;
    for (const SDL_Vertex& v : batch_)
        if (v.color.a != 255) return false;
    // Sampling clamps to the texture's edge: any draw of an opaque texture.
    if (slot.opaqueWidth == slot.width && slot.opaqueHeight == slot.height) return true;
    if (batchSampling_ != Sampling::Nearest) return false;
    float sx = 0.0f, sy = 0.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx != 1.0f || sy != 1.0f) return false;
    for (size_t i = 0; i + 2 < batch_.size(); i += 3)
        if (!SamplesInside(&batch_[i], slot.width, slot.height, slot.opaqueWidth, slot.opaqueHeight)) return false;
    return true;
}

SDL_BlendMode SdlDevice::SdlBlendFor(const TextureSlot* slot, BlendMode blend) const {
    switch (blend) {
        case BlendMode::Opaque:
            return slot && slot->clearTexels > 0 ? blends_.opaqueKeyed : SDL_BLENDMODE_NONE;
        case BlendMode::Alpha:
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive:
            return slot ? blends_.additive : blends_.untexturedAdditive;
        case BlendMode::Modulate:
            return SDL_BLENDMODE_MUL;
    }
    return SDL_BLENDMODE_BLEND;
}

void SdlDevice::DrawTriangles(TextureId texture, const Vertex* vertices, int count, BlendMode blend,
                              Sampling sampling) {
    if (!renderer_ || lost_ || !vertices || count < 3) return;
    if (texture != 0) {
        TextureSlot* slot = Find(texture);
        if (!slot || slot->lost || !slot->texture) return;
        if (slot->unsent && !Upload(*slot, 0, 0, slot->width, slot->height, slot->colouredClear)) return;
    }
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

void SdlDevice::DropOldestSpares(size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SDL_DestroyTexture(spares_[i].texture);
        spareBytes_ -= SpareSize(spares_[i].width, spares_[i].height, !spares_[i].copy.empty());
    }
    spares_.erase(spares_.begin(), spares_.begin() + std::ptrdiff_t(count));
}

void SdlDevice::DropStaleSpares() {
    // Oldest first: those kept longer than a while are not waited for.
    const Uint64 now = SDL_GetTicks64();
    if (!lockScratchBusy_ && !lockScratch_.empty() && now - lockScratchUsedAt_ > kSpareMilliseconds)
        lockScratch_ = {};
    size_t stale = 0;
    while (stale < spares_.size() && now - spares_[stale].keptAt > kSpareMilliseconds) ++stale;
    DropOldestSpares(stale);
}

void SdlDevice::Flush() {
    if (batch_.empty()) return;
    if (renderer_ && !lost_) {
        BeginFrame();
        TextureSlot* slot = batchTexture_ != 0 ? Find(batchTexture_) : nullptr;
        if (batchTexture_ == 0 || (slot && slot->texture)) {
            SDL_BlendMode mode = SdlBlendFor(slot, batchBlend_);
            // Blending is slow on some drivers; where it would copy, copy.
            if (slot && batchBlend_ == BlendMode::Alpha && BatchSamplesOnlyOpaque(*slot)) mode = SDL_BLENDMODE_NONE;
            SDL_Texture* sdlTexture = slot ? slot->texture : nullptr;
            if (slot && slot->blend != mode) {
                SDL_SetTextureBlendMode(sdlTexture, mode);
                slot->blend = mode;
            }
            if (slot && slot->sampling != batchSampling_) {
                // The mode is the texture's own, not its draws': earlier
                // draws still queued in SDL must not take the new one.
                SDL_RenderFlush(renderer_);
                SDL_SetTextureScaleMode(sdlTexture, batchSampling_ == Sampling::Linear ? SDL_ScaleModeLinear
                                                                                        : SDL_ScaleModeNearest);
                slot->sampling = batchSampling_;
            }
            if (!slot) SDL_SetRenderDrawBlendMode(renderer_, mode);
            if (softwareTriangles_) DrawForSoftware(slot);
            else SDL_RenderGeometry(renderer_, sdlTexture, batch_.data(), int(batch_.size()), nullptr, 0);
            drawnSincePresent_ = true;
        }
    }
    batch_.clear();
}

void SdlDevice::Modulate(TextureSlot& slot, uint32_t argb) {
    if (slot.modulation == argb) return;
    SDL_SetTextureColorMod(slot.texture, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb));
    SDL_SetTextureAlphaMod(slot.texture, Uint8(argb >> 24));
    slot.modulation = argb;
}

void SdlDevice::DrawForSoftware(TextureSlot* slot) {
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

void SdlDevice::DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) {
    if (!renderer_ || lost_) return;
    Flush();
    BeginFrame();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24));
    SDL_RenderDrawLineF(renderer_, x1, y1, x2, y2);
    drawnSincePresent_ = true;
}

}  // namespace platform::sdl
