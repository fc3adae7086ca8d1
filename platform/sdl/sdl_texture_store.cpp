#include "sdl_texture_store.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/texel_survey.h"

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

// The places of `n` bits (at most 64, within one word) from column `at` in
// their word of a mask row.
[[gnu::always_inline]] inline uint64_t SpanAt(int at, int n) {
    return (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) << (at & 63);
}

// Puts `n` such bits into a mask row from column `at`; how many of their
// places were set before.
[[gnu::always_inline]] inline int64_t PutBits(uint64_t* row, int at, int n, uint64_t bits) {
    const uint64_t span = SpanAt(at, n);
    uint64_t& word = row[at >> 6];
    const int64_t before = std::popcount(word & span);
    word = (word & ~span) | (bits << (at & 63));
    return before;
}

// Counts a row of texels: those of alpha 0 (`clear`), whether one of them
// carries colour, and those of alpha below 255. With a mask row, marks
// which of them show from column x, and returns how many of those bits were
// set before.
int64_t ScanRow(const uint32_t* texels, int count, int64_t& clear, bool& coloured, int64_t& translucent,
                uint64_t* maskRow = nullptr, int x = 0) {
    int64_t before = 0;
    uint32_t colour = 0;
    for (int i = 0; i < count;) {
        const int at = x + i, n = std::min(64 - (at & 63), count - i);
        const TexelBits scanned = ScanTexels(texels + i, n, colour);
        const uint64_t bits = scanned.shows;
        clear += n - std::popcount(bits);
        translucent += n - std::popcount(scanned.opaque);
        if (maskRow != nullptr) before += PutBits(maskRow, at, n, bits);
        i += n;
    }
    coloured = coloured || colour != 0;
    return before;
}

void CountRow(const uint32_t* row, int count, int64_t& clear, bool& coloured, int64_t& translucent) {
    ScanRow(row, count, clear, coloured, translucent);
}

// Marks which of `count` texels from column x of a mask row show.
void MarkShown(uint64_t* row, int x, const uint32_t* texels, int count) {
    int64_t clear = 0, translucent = 0;
    bool coloured = false;
    ScanRow(texels, count, clear, coloured, translucent, row, x);
}

// How many of `count` bits from column x of a mask row are set.
int64_t CountShown(const uint64_t* row, int x, int count) {
    int64_t shown = 0;
    for (int i = 0; i < count;) {
        const int at = x + i, n = std::min(64 - (at & 63), count - i);
        shown += std::popcount(row[at >> 6] & SpanAt(at, n));
        i += n;
    }
    return shown;
}

// Of a row of a survey's marks from column `from`: `width` bits copied into
// a texture's mask row from column x, and how many of them show, are
// opaque, and showed in the mask before.
struct MaskRow {
    int64_t shown = 0;
    int64_t opaque = 0;
    int64_t shownBefore = 0;
};
[[gnu::always_inline]] inline MaskRow MarkRowBody(uint64_t* mask, int x, const uint64_t* shows,
                                                   const uint64_t* opaque, int from, int width) {
    MaskRow counts;
    for (int i = 0; i < width;) {
        const int at = x + i, n = std::min(64 - (at & 63), width - i);
        const uint64_t bits = BitsAt(shows, from + i, n);
        counts.shown += std::popcount(bits);
        counts.opaque += std::popcount(BitsAt(opaque, from + i, n));
        counts.shownBefore += PutBits(mask, at, n, bits);
        i += n;
    }
    return counts;
}
// Counted with the processor's own instruction where it has one: a switch
// marks every texel of every picture on the thread that makes textures.
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("popcnt")]] MaskRow MarkRowCounting(uint64_t* mask, int x, const uint64_t* shows,
                                                  const uint64_t* opaque, int from, int width) {
    return MarkRowBody(mask, x, shows, opaque, from, width);
}
const bool kHasPopcount = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
#endif
MaskRow MarkRow(uint64_t* mask, int x, const uint64_t* shows, const uint64_t* opaque, int from, int width) {
#if defined(__x86_64__) || defined(__i386__)
    if (kHasPopcount) return MarkRowCounting(mask, x, shows, opaque, from, width);
#endif
    return MarkRowBody(mask, x, shows, opaque, from, width);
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

// Texels in the form the SDL texture takes: colour of alpha 0 dropped, and
// red and blue swapped for a texture in R, G, B, A byte order.
void ToUploadForm(uint32_t* out, const uint32_t* in, int count, bool swapRedBlue) {
    if (swapRedBlue) {
        for (int i = 0; i < count; ++i) out[i] = InOtherOrder(ForUpload(in[i]));
    } else {
        for (int i = 0; i < count; ++i) out[i] = ForUpload(in[i]);
    }
}

// The bytes a spare holds: its texture's, and as many again for a copy.
size_t SpareSize(int width, int height, bool withCopy) { return TextureBytes(width, height) * (withCopy ? 2 : 1); }

}  // namespace

void TextureStore::Attach(SDL_Renderer* renderer) {
    renderer_ = renderer;
    if (renderer_) ChooseTextureFormat();
}

bool TextureStore::ReadyToDraw(TextureSlot& slot) {
    return !slot.extent.unsent || Upload(slot, 0, 0, slot.width, slot.height, slot.content.colouredClear);
}

TextureSlot* TextureStore::Find(TextureId id) {
    const uint32_t index = (id & kSlotMask);
    if (index == 0 || index > textures_.size()) return nullptr;
    TextureSlot& slot = textures_[index - 1];
    if (!slot.used || slot.generation != ((id >> kSlotBits) & kGenerationMask)) return nullptr;
    return &slot;
}

bool TextureStore::MakeSdlTexture(TextureSlot& slot, bool send) {
    if (!renderer_) return false;
    // A spare's old texels are all overwritten: an unsent texture goes whole.
    // Default textures are rewritten in place (videos): streaming ones.
    const bool streaming = slot.pool == TexturePool::Default;
    if (!TakeSpare(slot, streaming)) {
        slot.texture = SDL_CreateTexture(renderer_, textureFormat_,
                                         streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                         slot.width, slot.height);
        // What a new texture holds is not known.
        slot.extent.dirtyWidth = slot.width;
        slot.extent.dirtyHeight = slot.height;
    }
    if (!slot.texture) return false;
    // The game's pictures are drawn texel for texel.
    SDL_SetTextureScaleMode(slot.texture, SDL_ScaleModeNearest);
    slot.state.sampling = Sampling::Nearest;
    slot.state.blend = SDL_BLENDMODE_INVALID;
    slot.state.modulation = 0;
    slot.extent.unsent = true;
    if (streaming) return ClearStreaming(slot);
    return !send || Upload(slot, 0, 0, slot.width, slot.height, slot.content.colouredClear);
}

bool TextureStore::ClearStreaming(TextureSlot& slot) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot.texture, nullptr, &pixels, &pitch) != 0) return false;
    for (int row = 0; row < slot.height; ++row)
        std::memset(static_cast<uint8_t*>(pixels) + size_t(row) * size_t(pitch), 0, TextureBytes(slot.width, 1));
    SDL_UnlockTexture(slot.texture);
    slot.extent.unsent = false;
    return true;
}

void TextureStore::ZeroRest(TextureSlot& slot) {
    if (slot.extent.restZeroed || slot.pixels.empty()) return;
    uint32_t* texels = slot.pixels.data();
    const size_t w = size_t(slot.width);
    for (size_t row = 0; row < size_t(slot.height); ++row) {
        const size_t from = row < size_t(slot.extent.writtenHeight) ? size_t(slot.extent.writtenWidth) : 0;
        std::fill(texels + row * w + from, texels + (row + 1) * w, 0u);
    }
    slot.extent.restZeroed = true;
}

bool TextureStore::SendRest(TextureSlot& slot) {
    // Only where the SDL texture may hold something else.
    const TextureSlot::Extent& e = slot.extent;
    const int w = e.writtenWidth, h = e.writtenHeight, dw = e.dirtyWidth, dh = e.dirtyHeight;
    if (!SendZeros(slot, w, 0, dw - w, std::min(h, dh)) || !SendZeros(slot, 0, h, dw, dh - h)) return false;
    slot.extent.dirtyWidth = std::min(dw, w);
    slot.extent.dirtyHeight = std::min(dh, h);
    return true;
}

bool TextureStore::SendZeros(TextureSlot& slot, int x, int y, int width, int height) {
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

bool TextureStore::Upload(TextureSlot& slot, int x, int y, int width, int height, bool clean) {
    if (!slot.texture || width <= 0 || height <= 0) return slot.texture != nullptr;
    const bool whole = x == 0 && y == 0 && width == slot.width && height == slot.height;
    if (slot.pixels.empty()) {
        // Without a copy a texture is sent as it is written: one not sent
        // yet holds nothing.
        if (!whole || !SendZeros(slot, 0, 0, slot.extent.dirtyWidth, slot.extent.dirtyHeight)) return false;
        slot.extent.dirtyWidth = slot.extent.dirtyHeight = 0;
        slot.extent.unsent = false;
        return true;
    }
    if (whole && !slot.extent.restZeroed) {
        // Only the written part of the copy holds texels; the clear rest
        // goes from zeros.
        if (!SendCopy(slot, 0, 0, slot.extent.writtenWidth, slot.extent.writtenHeight, clean) || !SendRest(slot))
            return false;
    } else if (!SendCopy(slot, x, y, width, height, clean)) {
        return false;
    }
    if (whole) slot.extent.unsent = false;
    return true;
}

bool TextureStore::SendCopy(TextureSlot& slot, int x, int y, int width, int height, bool clean) {
    const uint32_t* from = slot.pixels.data() + size_t(y) * size_t(slot.width) + size_t(x);
    return SendTexels(slot, x, y, width, height, from, slot.width, clean);
}

bool TextureStore::SendTexels(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* texels, int pitch,
                           bool clean) {
    if (width <= 0 || height <= 0) return true;
    slot.extent.dirtyWidth = std::max(slot.extent.dirtyWidth, x + width);
    slot.extent.dirtyHeight = std::max(slot.extent.dirtyHeight, y + height);
    // The texels are in the texture's own order: they go as they stand,
    // unless some texel of alpha 0 among them carries colour.
    if (clean) return SendConverted(slot, x, y, width, height, texels, pitch, false);
    const SDL_Rect rect{x, y, width, height};
    return SDL_UpdateTexture(slot.texture, &rect, texels, pitch * int(sizeof(uint32_t))) == 0;
}

bool TextureStore::SendConverted(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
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

TextureId TextureStore::Create(int width, int height, TexturePool pool) {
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
    slot.content.colouredClear = false;
    slot.lock.width = slot.lock.height = 0;
    slot.extent.writtenWidth = slot.extent.writtenHeight = 0;
    slot.extent.restZeroed = false;
    slot.content.clearTexels = int64_t(width) * height;
    slot.content.opaqueWidth = slot.content.opaqueHeight = 0;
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

bool TextureStore::Update(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                          int pitch, TexelOrder order) {
    return UpdateFrom(texture, x, y, width, height, pixels, pitch, order, nullptr);
}

bool TextureStore::UpdateSurveyed(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                                  int pitch, TexelOrder order, const SurveyedPart& part) {
    const bool covered = part.survey != nullptr && part.x >= 0 && part.y >= 0 && width >= 0 && height >= 0 &&
                         width <= part.survey->width - part.x && height <= part.survey->height - part.y;
    return UpdateFrom(texture, x, y, width, height, pixels, pitch, order, covered ? &part : nullptr);
}

bool TextureStore::UpdateFrom(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                              int pitch, TexelOrder order, const SurveyedPart* part) {
    TextureSlot* slot = Find(texture);
    if (!slot || slot->lost || !pixels || x < 0 || y < 0 || width < 0 || height < 0 || pitch < width ||
        width > slot->width - x || height > slot->height - y)
        return false;
    beforeChange_(texture);
    if (slot->pool == TexturePool::Default) return UpdateUncopied(*slot, x, y, width, height, pixels, pitch, order);
    if (slot->pixels.empty()) return UpdateRefilled(*slot, x, y, width, height, pixels, pitch, order, part);
    // The kept copy first, in the texture's own order. A lost device only
    // keeps the copy; the reset sends it. A texture not sent yet goes whole, once.
    // The first update from the corner writes a copy that held nothing; any
    // other needs the copy's clear rest in place first.
    const bool fresh = !slot->extent.restZeroed && slot->extent.writtenWidth == 0 && x == 0 && y == 0;
    if (fresh) {
        slot->extent.writtenWidth = width;
        slot->extent.writtenHeight = height;
    } else {
        ZeroRest(*slot);
    }
    int64_t clear = slot->content.clearTexels, translucent = 0;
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
    slot->content.clearTexels = clear;
    NoteWritten(*slot, x, y, width, height, translucent == 0);
    // Kept once set: the texels that set it may still be there.
    slot->content.colouredClear = slot->content.colouredClear || coloured;
    const bool send = !lost_ && slot->texture && width > 0 && height > 0;
    if (!send) return lost_ || (width == 0 || height == 0);
    if (slot->extent.unsent) return Upload(*slot, 0, 0, slot->width, slot->height, slot->content.colouredClear);
    return Upload(*slot, x, y, width, height, coloured);
}

bool TextureStore::UpdateUncopied(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                               int pitch, TexelOrder order) {
    if (lost_ || !slot.texture) return false;
    if (width == 0 || height == 0) return true;
    bool coloured = false;
    int64_t clear = 0, translucent = 0;
    for (int row = 0; row < height && !coloured; ++row)
        CountRow(pixels + size_t(row) * size_t(pitch), width, clear, coloured, translucent);
    return SendStraight(slot, x, y, width, height, pixels, pitch, order, coloured);
}

bool TextureStore::SendStraight(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                             int pitch, TexelOrder order, bool coloured) {
    const bool swap = order != KeptOrder();
    if (!coloured && !swap && pitch <= INT32_MAX / int(sizeof(uint32_t))) {
        const SDL_Rect rect{x, y, width, height};
        return SDL_UpdateTexture(slot.texture, &rect, pixels, pitch * int(sizeof(uint32_t))) == 0;
    }
    return SendConverted(slot, x, y, width, height, pixels, pitch, swap);
}

TextureStore::Marked TextureStore::MarkScanned(TextureSlot& slot, int x, int y, int width, int height,
                                               const uint32_t* pixels, int pitch) {
    Marked marked;
    const size_t words = WordsPerRow(slot.width);
    for (int row = 0; row < height; ++row) {
        const uint32_t* src = pixels + size_t(row) * size_t(pitch);
        marked.shownBefore += ScanRow(src, width, marked.clear, marked.coloured, marked.translucent,
                                      slot.shows.data() + size_t(y + row) * words, x);
    }
    return marked;
}

TextureStore::Marked TextureStore::MarkSurveyed(TextureSlot& slot, int x, int y, int width, int height,
                                                const SurveyedPart& part) {
    Marked marked;
    // Whether a clear texel carries colour is known for the whole picture only.
    marked.coloured = part.survey->colouredClear;
    const size_t words = WordsPerRow(slot.width);
    for (int row = 0; row < height; ++row) {
        MaskRow counts = MarkRow(slot.shows.data() + size_t(y + row) * words, x, part.survey->ShowsRow(part.y + row),
                                 part.survey->OpaqueRow(part.y + row), part.x, width);
        marked.clear += width - counts.shown;
        marked.translucent += width - counts.opaque;
        marked.shownBefore += counts.shownBefore;
    }
    return marked;
}

bool TextureStore::UpdateRefilled(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                                  int pitch, TexelOrder order, const SurveyedPart* part) {
    if (width == 0 || height == 0) return true;
    const Marked marked = part != nullptr ? MarkSurveyed(slot, x, y, width, height, *part)
                                          : MarkScanned(slot, x, y, width, height, pixels, pitch);
    const bool coloured = marked.coloured;
    slot.content.clearTexels += marked.clear - (int64_t(width) * height - marked.shownBefore);
    NoteWritten(slot, x, y, width, height, marked.translucent == 0);
    // A lost device is refilled at the reset.
    if (lost_ || !slot.texture) return true;
    if (slot.extent.unsent) {
        // The first write: the rest of the texture is cleared around it.
        bool cleared;
        if (x == 0 && y == 0) {
            slot.extent.writtenWidth = width;
            slot.extent.writtenHeight = height;
            cleared = SendRest(slot);
        } else {
            cleared = SendZeros(slot, 0, 0, slot.extent.dirtyWidth, slot.extent.dirtyHeight);
            slot.extent.dirtyWidth = slot.extent.dirtyHeight = 0;
        }
        if (!cleared) return false;
        slot.extent.unsent = false;
    }
    slot.extent.dirtyWidth = std::max(slot.extent.dirtyWidth, x + width);
    slot.extent.dirtyHeight = std::max(slot.extent.dirtyHeight, y + height);
    return SendStraight(slot, x, y, width, height, pixels, pitch, order, coloured);
}

bool TextureStore::Lock(TextureId texture, int width, int height, TextureLock& lock) {
    TextureSlot* slot = Find(texture);
    if (!slot || slot->lost || width <= 0 || height <= 0 || width > slot->width || height > slot->height)
        return false;
    if (slot->pool == TexturePool::Managed) return LockCopy(*slot, texture, width, height, lock);
    if (!slot->texture || lost_) return false;
    beforeChange_(texture);
    const SDL_Rect rect{0, 0, width, height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot->texture, &rect, &pixels, &pitch) != 0) return false;
    lock.pixels = static_cast<uint32_t*>(pixels);
    lock.pitch = pitch / int(sizeof(uint32_t));
    lock.order = KeptOrder();
    return true;
}

bool TextureStore::LockCopy(TextureSlot& slot, TextureId texture, int width, int height, TextureLock& lock) {
    const bool kept = !slot.pixels.empty();
    if ((!kept && (!slot.refill || lockScratchBusy_)) || slot.lock.width > 0) return false;
    beforeChange_(texture);
    // The rectangle's texels are counted again as they are written. Those
    // of a texture that held nothing are all clear, and its rest stays
    // unwritten.
    const bool fresh = kept ? !slot.extent.restZeroed && slot.extent.writtenWidth == 0 : slot.extent.unsent;
    if (fresh) {
        slot.extent.writtenWidth = width;
        slot.extent.writtenHeight = height;
        slot.content.clearTexels -= int64_t(width) * height;
    } else if (kept) {
        ZeroRest(slot);
        int64_t clear = 0, translucent = 0;
        bool coloured = false;
        for (int row = 0; row < height; ++row)
            CountRow(slot.pixels.data() + size_t(row) * size_t(slot.width), width, clear, coloured, translucent);
        slot.content.clearTexels -= clear;
    } else {
        int64_t shown = 0;
        for (int row = 0; row < height; ++row)
            shown += CountShown(slot.shows.data() + size_t(row) * WordsPerRow(slot.width), 0, width);
        slot.content.clearTexels -= int64_t(width) * height - shown;
    }
    if (kept) {
        slot.lock.texels = slot.pixels.data();
        slot.lock.pitch = slot.width;
    } else {
        // Rows of the lock's width: a picture needs no more.
        const size_t texels = size_t(width) * size_t(height);
        if (lockScratch_.size() < texels) lockScratch_ = TexelCopy(texels);
        if (lockScratch_.empty()) return false;
        lockScratchBusy_ = true;
        lockScratchUsedAt_ = SDL_GetTicks64();
        slot.lock.texels = lockScratch_.data();
        slot.lock.pitch = width;
    }
    slot.lock.width = width;
    slot.lock.height = height;
    slot.lock.rows = slot.lock.sentRows = 0;
    slot.lock.coloured = false;
    // Until the unlock has counted every row, the rectangle holds anything.
    slot.lock.translucent = 0;
    slot.lock.opaqueWidth = slot.content.opaqueWidth;
    slot.lock.opaqueHeight = slot.content.opaqueHeight;
    slot.content.opaqueWidth = slot.content.opaqueHeight = 0;
    // Rows are sent as they come when the rectangle is all the texture will
    // hold or it was sent before; else the unlock sends it whole.
    slot.lock.sends = !lost_ && slot.texture && (!slot.extent.unsent || fresh);
    lock.pixels = slot.lock.texels;
    lock.pitch = slot.lock.pitch;
    lock.order = KeptOrder();
    lock.rowsWritten = [this, texture](int rows) {
        if (TextureSlot* locked = Find(texture)) TakeRows(*locked, rows, false);
    };
    return true;
}

void TextureStore::TakeRows(TextureSlot& slot, int rows, bool last) {
    rows = std::min(rows, slot.lock.height);
    const int width = slot.lock.width;
    if (rows > slot.lock.rows) {
        // Counted while they are still in the cache.
        int64_t clear = 0;
        bool coloured = false;
        for (int row = slot.lock.rows; row < rows; ++row) {
            const uint32_t* texels = slot.lock.texels + size_t(row) * size_t(slot.lock.pitch);
            uint64_t* shows = slot.shows.empty() ? nullptr : slot.shows.data() + size_t(row) * WordsPerRow(slot.width);
            ScanRow(texels, width, clear, coloured, slot.lock.translucent, shows);
        }
        slot.content.clearTexels += clear;
        slot.lock.coloured = slot.lock.coloured || coloured;
        slot.content.colouredClear = slot.content.colouredClear || coloured;
        slot.lock.rows = rows;
    }
    // Sent a strip at a time: fewer, larger uploads, still from the cache.
    const int pending = slot.lock.rows - slot.lock.sentRows;
    if (!slot.lock.sends || pending <= 0 || (!last && size_t(pending) * size_t(width) < kCountedTexels)) return;
    SendTexels(slot, 0, slot.lock.sentRows, width, pending,
               slot.lock.texels + size_t(slot.lock.sentRows) * size_t(slot.lock.pitch), slot.lock.pitch,
               slot.lock.coloured);
    slot.lock.sentRows = slot.lock.rows;
    slot.lock.coloured = false;
}

void TextureStore::Unlock(TextureId texture) {
    TextureSlot* slot = Find(texture);
    if (!slot) return;
    if (slot->pool == TexturePool::Default) {
        if (slot->texture) SDL_UnlockTexture(slot->texture);
        return;
    }
    if (slot->lock.width <= 0) return;
    TakeRows(*slot, slot->lock.height, true);
    const bool sent = slot->lock.sends;
    slot->content.opaqueWidth = slot->lock.opaqueWidth;
    slot->content.opaqueHeight = slot->lock.opaqueHeight;
    NoteWritten(*slot, 0, 0, slot->lock.width, slot->lock.height, slot->lock.translucent == 0);
    slot->lock.width = slot->lock.height = 0;
    if (slot->pixels.empty()) lockScratchBusy_ = false;
    slot->lock.texels = nullptr;
    // The reset sends the copy of a lost device.
    if (lost_ || !slot->texture || !slot->extent.unsent) return;
    if (!sent) {
        Upload(*slot, 0, 0, slot->width, slot->height, slot->content.colouredClear);
    } else if (SendRest(*slot)) {
        slot->extent.unsent = false;
    }
}

bool TextureStore::Read(TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) {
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

bool TextureStore::TexelShows(TextureId texture, int x, int y) {
    const TextureSlot* slot = Find(texture);
    if (!slot || slot->lost || slot->pool != TexturePool::Managed || x < 0 || y < 0 || x >= slot->width ||
        y >= slot->height)
        return false;
    if (slot->pixels.empty())
        return (slot->shows[size_t(y) * WordsPerRow(slot->width) + size_t(x >> 6)] >> (x & 63)) & 1;
    // Beyond the written part a copy is clear, whatever its memory holds.
    if (!slot->extent.restZeroed && (x >= slot->extent.writtenWidth || y >= slot->extent.writtenHeight)) return false;
    return (slot->pixels.data()[size_t(y) * size_t(slot->width) + size_t(x)] >> 24) != 0;
}

void TextureStore::SetRefill(TextureId texture, TextureRefill refill) {
    TextureSlot* slot = Find(texture);
    if (!slot || slot->pool != TexturePool::Managed || slot->lock.width > 0 || !refill) return;
    slot->refill = std::move(refill);
    if (slot->pixels.empty()) return;
    // What the copy holds is marked, and sent if it was not; then it goes.
    // A copy that holds nothing yet sends nothing: the texture stays unsent,
    // and its first write or draw clears it as for any texture without one.
    const bool fresh = !slot->extent.restZeroed && slot->extent.writtenWidth == 0;
    if (!fresh && !lost_ && slot->texture && slot->extent.unsent)
        Upload(*slot, 0, 0, slot->width, slot->height, slot->content.colouredClear);
    const size_t words = WordsPerRow(slot->width);
    slot->shows.assign(words * size_t(slot->height), 0);
    if (!fresh) {
        ZeroRest(*slot);
        for (int row = 0; row < slot->height; ++row)
            MarkShown(slot->shows.data() + size_t(row) * words, 0,
                      slot->pixels.data() + size_t(row) * size_t(slot->width), slot->width);
    }
    slot->pixels = {};
}

void TextureStore::Refill() {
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

void TextureStore::Destroy(TextureId texture) {
    TextureSlot* slot = Find(texture);
    if (!slot) return;
    beforeChange_(texture);
    if (slot->lock.width > 0 && slot->pixels.empty()) lockScratchBusy_ = false;
    slot->lock.width = slot->lock.height = 0;
    if (slot->texture) KeepSpare(*slot);
    slot->texture = nullptr;
    slot->pixels = {};
    slot->refill = {};
    slot->shows = {};
    slot->used = false;
    slot->generation = uint16_t((slot->generation + 1) & kGenerationMask);
    freeSlots_.push_back(uint32_t(slot - textures_.data()));
}

bool TextureStore::TakeSpare(TextureSlot& slot, bool streaming) {
    for (size_t i = spares_.size(); i-- > 0;) {
        SpareTexture& spare = spares_[i];
        if (spare.width != slot.width || spare.height != slot.height || spare.streaming != streaming) continue;
        spareBytes_ -= SpareSize(spare.width, spare.height, !spare.copy.empty());
        slot.texture = spare.texture;
        slot.extent.dirtyWidth = spare.dirtyWidth;
        slot.extent.dirtyHeight = spare.dirtyHeight;
        if (slot.pixels.empty() && !streaming) slot.pixels = std::move(spare.copy);
        spares_.erase(spares_.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

void TextureStore::KeepSpare(TextureSlot& slot) {
    const bool streaming = slot.pool == TexturePool::Default;
    const size_t bytes = SpareSize(slot.width, slot.height, !slot.pixels.empty());
    if (lost_ || bytes > kSpareBytes) {
        SDL_DestroyTexture(slot.texture);
        return;
    }
    // Only as many of the oldest go as make room.
    size_t oldest = 0, freed = 0;
    for (; spareBytes_ - freed + bytes > kSpareBytes && oldest < spares_.size(); ++oldest)
        freed += SpareSize(spares_[oldest].width, spares_[oldest].height, !spares_[oldest].copy.empty());
    DropOldestSpares(oldest);
    spares_.push_back({slot.texture, slot.width, slot.height, streaming, SDL_GetTicks64(), std::move(slot.pixels),
                       slot.extent.dirtyWidth, slot.extent.dirtyHeight});
    spareBytes_ += bytes;
}

void TextureStore::DropSpares() {
    for (const SpareTexture& spare : spares_) SDL_DestroyTexture(spare.texture);
    spares_.clear();
    spareBytes_ = 0;
}

void TextureStore::MarkLost() {
    DropSpares();
    lost_ = true;
    for (TextureSlot& slot : textures_) {
        if (!slot.used || slot.pool != TexturePool::Default) continue;
        slot.lost = true;
        slot.pixels = {};
    }
}

void TextureStore::ReleaseAll() {
    DropSpares();
    for (TextureSlot& slot : textures_) {
        if (slot.texture) SDL_DestroyTexture(slot.texture);
        slot.texture = nullptr;
        if (slot.used && slot.pool == TexturePool::Default) {
            slot.lost = true;
            slot.pixels = {};
        }
    }
}

void TextureStore::Restore(bool rebuildManaged) {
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
            slot.content.clearTexels = int64_t(slot.width) * slot.height;
            slot.content.opaqueWidth = slot.content.opaqueHeight = 0;
            slot.extent.writtenWidth = slot.extent.writtenHeight = 0;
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

void TextureStore::ChooseTextureFormat() {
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

void TextureStore::NoteWritten(TextureSlot& slot, int x, int y, int width, int height, bool opaque) {
    if (width <= 0 || height <= 0) return;
    if (opaque) {
        // Both rectangles are opaque now; the larger is kept.
        const int64_t area = int64_t(slot.content.opaqueWidth) * slot.content.opaqueHeight;
        if (x == 0 && y == 0 && int64_t(width) * height > area) {
            slot.content.opaqueWidth = width;
            slot.content.opaqueHeight = height;
        }
    } else if (x < slot.content.opaqueWidth && y < slot.content.opaqueHeight) {
        slot.content.opaqueWidth = slot.content.opaqueHeight = 0;
    }
}

void TextureStore::DropOldestSpares(size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SDL_DestroyTexture(spares_[i].texture);
        spareBytes_ -= SpareSize(spares_[i].width, spares_[i].height, !spares_[i].copy.empty());
    }
    spares_.erase(spares_.begin(), spares_.begin() + std::ptrdiff_t(count));
}

void TextureStore::DropStale() {
    // Oldest first: those kept longer than a while are not waited for.
    const Uint64 now = SDL_GetTicks64();
    if (!lockScratchBusy_ && !lockScratch_.empty() && now - lockScratchUsedAt_ > kSpareMilliseconds)
        lockScratch_ = {};
    size_t stale = 0;
    while (stale < spares_.size() && now - spares_[stale].keptAt > kSpareMilliseconds) ++stale;
    DropOldestSpares(stale);
}

}  // namespace platform::sdl
