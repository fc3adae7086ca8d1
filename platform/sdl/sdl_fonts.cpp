// The font service on SDL2_ttf. Each drawn string is rasterised once, white
// with its coverage as alpha, into managed textures (side by side when it is
// wider than the device's widest texture); a draw is one textured quad per
// texture, tinted with the colour. A string measures as wide as it is drawn.
// Measurements and textures are cached per font and string, so a frame of
// known texts rasterises and allocates nothing.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/device.h"
#include "platform/fonts.h"
#include "platform/sdl_platform.h"

// The face used when no registered face has the asked name.
asm(".section .rodata\n"
    ".balign 16\n"
    "velmora_default_face_start:\n"
    ".incbin \"" VELMORA_DEFAULT_FACE "\"\n"
    "velmora_default_face_end:\n"
    ".byte 0\n"
    ".previous\n");
extern "C" const unsigned char velmora_default_face_start[];
extern "C" const unsigned char velmora_default_face_end[];

namespace platform {
namespace {

bool SameNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool HasWordNoCase(const std::string& text, const char* word) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct Face {
    Bytes bytes;  // null for the built-in default face
    long index = 0;
    std::string family;
    std::string style;
    bool bold = false;
    bool italic = false;
};

struct Font {
    TTF_Font* ttf = nullptr;
    Bytes bytes;  // kept while the font is open: SDL_ttf reads it lazily
};

struct Tile {
    TextureId texture = 0;
    int x = 0;  // from the string's left edge
    int width = 0;
};

struct CacheEntry {
    FontId font = 0;
    uint64_t hash = 0;
    std::string text;
    TextExtent extent;
    bool rendered = false;
    std::vector<Tile> tiles;
    int textureHeight = 0;
    uint64_t lastUse = 0;
    bool used = false;
};

constexpr size_t kCacheSize = 1024;
// 128 MB of texels: a line of thousands of glyphs at the largest size.
constexpr size_t kMaxLineTexels = size_t(32) << 20;

class SdlFontService final : public FontService {
public:
    SdlFontService() {
        // Counted: every service has its own start and stop of the library.
        if (TTF_Init() != 0) return;
        ttfReady_ = true;
        defaultFace_.family = "(default)";
        cache_.reserve(kCacheSize);
        index_.reserve(kCacheSize);
        utf8_.reserve(1024);
    }

    ~SdlFontService() override {
        // The device is gone by now: textures go with it.
        for (Font& font : fonts_)
            if (font.ttf) TTF_CloseFont(font.ttf);
        if (ttfReady_) TTF_Quit();
    }

    int AddFontMemory(const uint8_t* data, size_t size) override {
        if (!ttfReady_ || data == nullptr || size == 0 || size > size_t(INT32_MAX)) return 0;
        auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
        TTF_Font* probe = Open(bytes, 0, 12);
        if (probe == nullptr) return 0;
        long faces = TTF_FontFaces(probe);
        TTF_CloseFont(probe);
        if (faces < 1) faces = 1;
        int added = 0;
        for (long i = 0; i < faces && i < 64; ++i) {
            TTF_Font* f = Open(bytes, i, 12);
            if (f == nullptr) continue;
            Face face;
            face.bytes = bytes;
            face.index = i;
            const char* family = TTF_FontFaceFamilyName(f);
            const char* style = TTF_FontFaceStyleName(f);
            face.family = family ? family : "";
            face.style = style ? style : "";
            face.bold = HasWordNoCase(face.style, "bold");
            face.italic = HasWordNoCase(face.style, "italic") || HasWordNoCase(face.style, "oblique");
            TTF_CloseFont(f);
            faces_.push_back(std::move(face));
            ++added;
        }
        return added;
    }

    FontId CreateFont(const char* name, int pixelHeight, bool bold, bool italic) override {
        if (!ttfReady_ || pixelHeight < kMinFontPixelHeight || pixelHeight > kMaxFontPixelHeight) return 0;
        const Face& face = PickFace(name ? name : "", bold, italic);
        Font font;
        font.bytes = face.bytes;
        font.ttf = Open(face.bytes, face.index, pixelHeight);
        if (font.ttf == nullptr) return 0;
        // A damaged face can claim lines thousands of pixels high (or below
        // zero), which the library would render into gigabytes.
        const int lineHeight = TTF_FontHeight(font.ttf);
        if (lineHeight <= 0 || lineHeight > 8 * pixelHeight + 64 || TTF_FontAscent(font.ttf) > 8 * pixelHeight + 64) {
            TTF_CloseFont(font.ttf);
            return 0;
        }
        TTF_SetFontKerning(font.ttf, 0);
        int synthetic = TTF_STYLE_NORMAL;
        if (bold && !face.bold) synthetic |= TTF_STYLE_BOLD;
        if (italic && !face.italic) synthetic |= TTF_STYLE_ITALIC;
        TTF_SetFontStyle(font.ttf, synthetic);
        for (size_t i = 0; i < fonts_.size(); ++i) {
            if (fonts_[i].ttf == nullptr) {
                fonts_[i] = std::move(font);
                return FontId(i + 1);
            }
        }
        fonts_.push_back(std::move(font));
        return FontId(fonts_.size());
    }

    void DestroyFont(FontId id) override {
        Font* font = Find(id);
        if (font == nullptr) return;
        for (size_t slot = 0; slot < cache_.size(); ++slot)
            if (cache_[slot].used && cache_[slot].font == id) Evict(slot);
        TTF_CloseFont(font->ttf);
        *font = Font();
    }

    TextExtent MeasureText(FontId id, const char* text, size_t length) override {
        CacheEntry* entry = Lookup(id, text, length);
        return entry ? entry->extent : TextExtent{};
    }

    void DrawText(FontId id, Device& device, int x, int y, uint32_t argb, const char* text,
                  size_t length) override {
        if (device_ != &device) {
            // Textures belong to the device they were made on.
            for (CacheEntry& e : cache_) {
                e.rendered = false;
                e.tiles.clear();
            }
            device_ = &device;
        }
        CacheEntry* entry = Lookup(id, text, length);
        if (entry == nullptr) return;
        if (!entry->rendered) Render(*entry, device);
        for (const Tile& tile : entry->tiles) {
            const float l = float(x + tile.x);
            const float t = float(y);
            const float r = float(x + tile.x + tile.width);
            const float b = float(y + entry->textureHeight);
            const Vertex quad[6] = {{l, t, 0, 0, argb}, {r, t, 1, 0, argb}, {r, b, 1, 1, argb},
                                    {l, t, 0, 0, argb}, {r, b, 1, 1, argb}, {l, b, 0, 1, argb}};
            device.DrawTriangles(tile.texture, quad, 6, BlendMode::Alpha);
        }
    }

    // Managed textures survive a reset; the device restores them itself.
    void OnLostDevice() override {}
    void OnResetDevice() override {}

    FontStats GetStats() const override { return stats_; }

private:
    TTF_Font* Open(const Bytes& bytes, long index, int pixelHeight) {
        const void* data = bytes ? bytes->data() : velmora_default_face_start;
        const size_t size =
            bytes ? bytes->size() : size_t(velmora_default_face_end - velmora_default_face_start);
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
        if (rw == nullptr) return nullptr;
        return TTF_OpenFontIndexRW(rw, 1, pixelHeight, index);
    }

    // A face of the family `name` (or the face whose family and style make
    // `name`), preferring one drawn in the asked weight and slant.
    const Face& PickFace(const char* name, bool bold, bool italic) const {
        for (const Face& face : faces_)
            if (SameNoCase(face.family + " " + face.style, name)) return face;
        const Face* best = nullptr;
        int bestScore = -1;
        for (const Face& face : faces_) {
            if (!SameNoCase(face.family, name)) continue;
            // A real face of the asked style first, then the upright regular
            // face (made bold or slanted by the library), then any other.
            int score = 0;
            if (face.bold == bold && face.italic == italic)
                score = 3;
            else if (!face.bold && !face.italic)
                score = 2;
            else if ((!face.bold || bold) && (!face.italic || italic))
                score = 1;
            if (score > bestScore) {
                best = &face;
                bestScore = score;
            }
        }
        return best ? *best : defaultFace_;
    }

    Font* Find(FontId id) {
        if (id < 1 || id > fonts_.size() || fonts_[id - 1].ttf == nullptr) return nullptr;
        return &fonts_[id - 1];
    }

    static uint64_t Hash(FontId id, const char* text, size_t length) {
        uint64_t h = 1469598103934665603ull ^ id;
        for (size_t i = 0; i < length; ++i) {
            h ^= static_cast<unsigned char>(text[i]);
            h *= 1099511628211ull;
        }
        return h;
    }

    CacheEntry* Lookup(FontId id, const char* text, size_t length) {
        Font* font = Find(id);
        if (font == nullptr || text == nullptr) return nullptr;
        const uint64_t hash = Hash(id, text, length);
        auto range = index_.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it) {
            CacheEntry& e = cache_[it->second];
            if (e.font == id && e.text.size() == length && std::memcmp(e.text.data(), text, length) == 0) {
                e.lastUse = ++clock_;
                return &e;
            }
        }
        CacheEntry& e = cache_[FreeSlot()];
        e.used = true;
        e.font = id;
        e.hash = hash;
        e.text.assign(text, length);
        e.rendered = false;
        e.tiles.clear();
        e.lastUse = ++clock_;
        // The library's own measure of the styled line is the width of what it
        // renders; summed glyph advances are not, once it makes a face bold.
        int w = 0, h = 0;
        if (length > 0) {
            Cp1252ToUtf8(text, length, utf8_);
            if (TTF_SizeUTF8(font->ttf, utf8_.c_str(), &w, &h) != 0) w = 0;
        }
        e.extent = {w, TTF_FontHeight(font->ttf)};
        ++stats_.measured;
        index_.emplace(hash, size_t(&e - cache_.data()));
        return &e;
    }

    size_t FreeSlot() {
        if (cache_.size() < kCacheSize) {
            cache_.emplace_back();
            return cache_.size() - 1;
        }
        size_t oldest = 0;
        for (size_t i = 0; i < cache_.size(); ++i) {
            if (!cache_[i].used) return i;
            if (cache_[i].lastUse < cache_[oldest].lastUse) oldest = i;
        }
        Evict(oldest);
        return oldest;
    }

    void Evict(size_t slot) {
        CacheEntry& e = cache_[slot];
        auto range = index_.equal_range(e.hash);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == slot) {
                index_.erase(it);
                break;
            }
        }
        if (device_ != nullptr)
            for (const Tile& tile : e.tiles) device_->DestroyTexture(tile.texture);
        e = CacheEntry();
    }

    void Render(CacheEntry& e, Device& device) {
        e.rendered = true;
        Font* font = Find(e.font);
        if (font == nullptr || e.text.empty()) return;
        Cp1252ToUtf8(e.text.data(), e.text.size(), utf8_);
        ++stats_.rasterised;
        // The line's surface is as large as its measure; glyphs of a damaged
        // face can still make that far larger than any screen.
        int lineW = 0, lineH = 0;
        if (TTF_SizeUTF8(font->ttf, utf8_.c_str(), &lineW, &lineH) != 0 || lineW <= 0 || lineH <= 0 ||
            size_t(lineW) * size_t(lineH) > kMaxLineTexels)
            return;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font->ttf, utf8_.c_str(), SDL_Color{255, 255, 255, 255});
        if (rendered == nullptr) return;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (argb == nullptr) return;
        const int w = argb->w;
        const int h = argb->h;
        pixels_.resize(size_t(w) * size_t(h));
        SDL_LockSurface(argb);
        for (int row = 0; row < h; ++row)
            std::memcpy(pixels_.data() + size_t(row) * size_t(w),
                        static_cast<const uint8_t*>(argb->pixels) + size_t(row) * size_t(argb->pitch),
                        size_t(w) * 4);
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
        const DeviceCaps caps = device.GetCaps();
        const int tileWidth = caps.maxTextureWidth > 0 ? caps.maxTextureWidth : w;
        const int height = caps.maxTextureHeight > 0 && h > caps.maxTextureHeight ? caps.maxTextureHeight : h;
        for (int left = 0; left < w; left += tileWidth) {
            const int width = w - left < tileWidth ? w - left : tileWidth;
            const TextureId texture = device.CreateTexture(width, height, TexturePool::Managed);
            if (texture == 0) continue;
            if (!device.UpdateTexture(texture, 0, 0, width, height, pixels_.data() + left, w)) {
                device.DestroyTexture(texture);
                continue;
            }
            e.tiles.push_back({texture, left, width});
        }
        e.textureHeight = height;
    }

    bool ttfReady_ = false;
    Face defaultFace_;
    std::vector<Face> faces_;
    std::vector<Font> fonts_;  // by FontId - 1; closed ones are reused
    std::vector<CacheEntry> cache_;
    std::unordered_multimap<uint64_t, size_t> index_;
    uint64_t clock_ = 0;
    Device* device_ = nullptr;
    std::string utf8_;
    std::vector<uint32_t> pixels_;
    FontStats stats_;
};

}  // namespace

std::unique_ptr<FontService> CreateSdlFontService() { return std::make_unique<SdlFontService>(); }

}  // namespace platform
