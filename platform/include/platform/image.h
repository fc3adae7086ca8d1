// Picture decoding: PNG, JPEG and TGA files held in memory (nothing else),
// decoded into 32-bit pixels in the order the image asks for. PNG and JPEG are known by their
// bytes whatever the type says; TGA has no signature, so it is decoded only
// when the caller names the type (from the file's name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/texel_order.h"
#include "platform/texel_survey.h"

namespace platform {

enum class ImageType : uint8_t { Auto, Png, Jpeg, Tga };

struct ImageInfo {
    int width = 0;
    int height = 0;
    // The file's pixels carry alpha (a 32-bit A8R8G8B8 source); JPEG never.
    bool hasAlpha = false;
};

struct Image {
    ImageInfo info;
    // The order of `pixels`: set before decoding, the decoder writes them in it.
    TexelOrder order = TexelOrder::Bgra;
    std::vector<uint32_t> pixels;  // width x height, row-major, top row first
    // Which of `pixels` show, when the thread that decoded them surveyed
    // them (width 0: not surveyed). Decoders leave it as it is.
    TexelSurvey survey;
};

// Where a decode writes its texels: rows of `pitch` texels from `pixels`.
// `rowsDone`, when set, is told as the rows are decoded, from the top: the
// first `rows` rows are final.
struct PixelRows {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    std::function<void(int rows)> rowsDone;
};
// Asked once a picture's size is known: rows for at least its width and
// height, or none (the decode then fails).
using RowsFor = std::function<PixelRows(const ImageInfo& info)>;

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // The size and alpha of a picture without decoding it; false when the
    // bytes are not a picture of this type.
    // (It may have to decode: callers that want the pixels anyway call
    // Decode alone, which fills image.info too.)
    virtual bool ReadInfo(const uint8_t* data, size_t size, ImageType type, ImageInfo& info) = 0;
    // False for damaged, cut-off or oversized files.
    virtual bool Decode(const uint8_t* data, size_t size, ImageType type, Image& image) = 0;
    // Decode in `order` into the caller's rows, asked for once the size is
    // known, so that a picture needs no buffer of its own; `info` is the
    // picture's. Texels beyond its width in each row are left as they are;
    // a failed decode may have written some rows. This one decodes into an
    // Image and copies its rows.
    virtual bool DecodeInto(const uint8_t* data, size_t size, ImageType type, TexelOrder order, const RowsFor& rowsFor,
                            ImageInfo& info);
    // Whether Decode may run on several threads at once; scenes then decode
    // their pictures ahead on worker threads.
    virtual bool DecodesOnAnyThread() const { return false; }
};

// The type a content path names by its extension (".tga" Tga, ".jpg"/".jpeg"
// Jpeg, ".png" Png, else Auto), case-insensitively.
ImageType ImageTypeFromPath(const char* path);

}  // namespace platform
