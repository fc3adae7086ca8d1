// Pictures decoded from memory with SDL2_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "direct_png.h"
#include "platform/sdl_platform.h"

namespace platform {
namespace {

// Larger pictures are refused before decoding: no picture of the game comes
// near this, and a damaged header must not make us ask for gigabytes.
constexpr int kMaxSide = 8192;
constexpr int64_t kMaxPixels = int64_t(1) << 24;  // 64 MB of texels

bool SidesOk(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && int64_t(w) * h <= kMaxPixels;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool IsPng(const uint8_t* data, size_t size) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, kSig, 8) == 0;
}

bool IsJpeg(const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

// Every chunk lies whole within the bytes, up to and with IEND. SDL2_image
// does not tell libpng when the bytes run out, so libpng would read the
// last chunk again and again, for ever, from a cut-off file.
bool PngChunksComplete(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = Be32(data + at);
        if (length > 0x7FFFFFFFu || size - at - 12 < length) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return false;
}

// What the file's header says. `exact` is false when only decoding tells
// (palette PNGs, where transparency decides the alpha).
struct HeaderInfo {
    bool known = false;
    bool exact = false;
    ImageInfo info;
};

HeaderInfo PngHeader(const uint8_t* data, size_t size) {
    HeaderInfo h;
    // Signature, then the IHDR chunk: length, "IHDR", width, height, depth, colour type.
    if (size < 8 + 8 + 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return h;
    h.known = true;
    h.info.width = int(Be32(data + 16) > uint32_t(kMaxSide) ? kMaxSide + 1 : Be32(data + 16));
    h.info.height = int(Be32(data + 20) > uint32_t(kMaxSide) ? kMaxSide + 1 : Be32(data + 20));
    const uint8_t colourType = data[25];
    h.info.hasAlpha = colourType == 4 || colourType == 6;
    // A transparency chunk before the data gives the others alpha too.
    for (size_t at = 8; at + 8 <= size;) {
        const uint32_t length = Be32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0 || length > size - at - 8) break;
        if (std::memcmp(data + at + 4, "tRNS", 4) == 0) h.info.hasAlpha = true;
        if (size - at - 8 - length < 4) break;
        at += 8 + size_t(length) + 4;
    }
    h.exact = true;
    return h;
}

HeaderInfo JpegHeader(const uint8_t* data, size_t size) {
    HeaderInfo h;
    size_t i = 2;
    while (i + 4 <= size) {
        // libjpeg skips stray bytes between segments to the next marker, and
        // so must we: its frame header is the one it would size the picture by.
        if (data[i] != 0xFF) {
            ++i;
            continue;
        }
        const uint8_t marker = data[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x00) {  // a stuffed byte is no marker either
            i += 2;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return h;  // no frame header before the data
        const size_t length = size_t(data[i + 2]) << 8 | data[i + 3];
        if (length < 2) return h;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > size) return h;
            h.known = true;
            h.exact = true;
            h.info.height = int(data[i + 5]) << 8 | data[i + 6];
            h.info.width = int(data[i + 7]) << 8 | data[i + 8];
            h.info.hasAlpha = false;
            return h;
        }
        i += 2 + length;
    }
    return h;
}

HeaderInfo TgaHeader(const uint8_t* data, size_t size) {
    HeaderInfo h;
    if (size < 18) return h;
    h.known = true;  // sides only; the loader decides the rest
    h.info.width = data[12] | data[13] << 8;
    h.info.height = data[14] | data[15] << 8;
    return h;
}

HeaderInfo ReadHeader(const uint8_t* data, size_t size, ImageType type) {
    if (IsPng(data, size)) return PngHeader(data, size);
    if (IsJpeg(data, size)) return JpegHeader(data, size);
    if (type == ImageType::Tga) return TgaHeader(data, size);
    return {};
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

class SdlImageDecoder final : public ImageDecoder {
public:
    // The loaders' libraries are set up here, once, on the creating thread:
    // SDL2_image would otherwise do it on first use, which is not safe on
    // several threads at once. After that each decode is independent.
    SdlImageDecoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

    bool DecodesOnAnyThread() const override { return true; }

    bool ReadInfo(const uint8_t* data, size_t size, ImageType type, ImageInfo& info) override {
        if (!data || size == 0) return false;
        const HeaderInfo h = ReadHeader(data, size, type);
        if (h.known && !SidesOk(h.info.width, h.info.height)) return false;
        if (h.exact) {
            info = h.info;
            return true;
        }
        Image image;
        if (!Decode(data, size, type, image)) return false;
        info = image.info;
        return true;
    }

    bool Decode(const uint8_t* data, size_t size, ImageType type, Image& image) override {
        // Into the image's own pixels, sized once the picture's size is known.
        ImageInfo info;
        const bool ok = DecodeInto(
            data, size, type, image.order,
            [&image](const ImageInfo& picture) {
                image.pixels.resize(size_t(picture.width) * size_t(picture.height));
                return PixelRows{image.pixels.data(), picture.width, {}};
            },
            info);
        if (ok) image.info = info;
        return ok;
    }

    bool DecodeInto(const uint8_t* data, size_t size, ImageType type, TexelOrder order, const RowsFor& rowsFor,
                    ImageInfo& info) override {
        if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
        const HeaderInfo header = ReadHeader(data, size, type);
        if (header.known && !SidesOk(header.info.width, header.info.height)) return false;
        // A JPEG whose size cannot be read first is not decoded on trust.
        if (IsJpeg(data, size) && !header.known) return false;
        if (IsPng(data, size) && !PngChunksComplete(data, size)) return false;
        // Most pictures go straight into the rows; the other kinds through a surface.
        if (IsPng(data, size)) {
            const DirectPng direct = DecodePngDirect(data, size, kMaxSide, kMaxPixels, order, rowsFor, info);
            if (direct != DirectPng::NotHandled) return direct == DirectPng::Decoded;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
        if (!rw) return false;
        // PNG and JPEG are known by their bytes, whatever the name says;
        // TGA has no signature and is taken on the caller's word. No other
        // kind of file is a picture of the game.
        SurfacePtr loaded(IsPng(data, size)         ? IMG_LoadPNG_RW(rw)
                          : IsJpeg(data, size)      ? IMG_LoadJPG_RW(rw)
                          : type == ImageType::Tga ? IMG_LoadTGA_RW(rw)
                                                    : nullptr);
        SDL_RWclose(rw);
        if (!loaded || !SidesOk(loaded->w, loaded->h)) return false;
        // Transparency by colour key (palette or tRNS pictures) is alpha too:
        // the conversion turns the key into texels of alpha 0.
        ImageInfo picture;
        picture.width = loaded->w;
        picture.height = loaded->h;
        picture.hasAlpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded.get());
        const PixelRows rows = rowsFor(picture);
        if (rows.pixels == nullptr || rows.pitch < picture.width || rows.pitch > INT32_MAX / int(sizeof(uint32_t)))
            return false;
        const int w = picture.width, h = picture.height, pitch = rows.pitch * int(sizeof(uint32_t));
        // SDL's ABGR8888 is 0xAABBGGRR in a uint32_t, as the device's Rgba order.
        const Uint32 wanted = order == TexelOrder::Rgba ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
        // Straight into the caller's rows where a plain conversion will do;
        // palettes and colour keys go through a converted surface.
        bool ok;
        if (!loaded->format->palette && !SDL_HasColorKey(loaded.get())) {
            const bool locked = SDL_MUSTLOCK(loaded.get()) != 0;
            if (locked && SDL_LockSurface(loaded.get()) != 0) return false;
            ok = SDL_ConvertPixels(w, h, loaded->format->format, loaded->pixels, loaded->pitch, wanted, rows.pixels,
                                   pitch) == 0;
            if (locked) SDL_UnlockSurface(loaded.get());
        } else {
            SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), wanted, 0));
            ok = converted && SDL_LockSurface(converted.get()) == 0;
            if (ok) {
                ok = SDL_ConvertPixels(w, h, wanted, converted->pixels, converted->pitch, wanted, rows.pixels, pitch) ==
                     0;
                SDL_UnlockSurface(converted.get());
            }
        }
        if (!ok) return false;
        if (rows.rowsDone) rows.rowsDone(h);
        info = picture;
        return true;
    }
};

}  // namespace

std::unique_ptr<ImageDecoder> CreateSdlImageDecoder() { return std::make_unique<SdlImageDecoder>(); }

}  // namespace platform
