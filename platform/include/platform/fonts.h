// Fonts: the game's private TrueType faces registered from memory, fonts made
// from a face name, a character height and bold / italic, and one-line
// measuring and drawing of the game's texts. Texts are byte strings in the
// content's single-byte Windows code page (Windows-1252).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class Device;

using FontId = uint32_t;  // 0 is never a font

// The character heights CreateFont makes, in pixels.
constexpr int kMinFontPixelHeight = 1;
constexpr int kMaxFontPixelHeight = 1024;

struct TextExtent {
    int width = 0;
    int height = 0;
};

// Work the service has done, for the benchmarks: strings rasterised into
// textures and strings measured without a cached answer.
struct FontStats {
    uint64_t rasterised = 0;
    uint64_t measured = 0;
};

class FontService {
public:
    virtual ~FontService() = default;

    // Registers the faces of a font file held in memory for this process.
    // The service keeps its own copy of the bytes while the faces are in
    // use. Returns the number of faces found (0: not a font it can read).
    virtual int AddFontMemory(const uint8_t* data, size_t size) = 0;

    // A font of the face `face` (a family name, or family and style name,
    // compared without regard to case) whose characters are `pixelHeight`
    // pixels high. Bold and italic come from a registered face of the family
    // when there is one, else they are made by the service. A face name no
    // registered font has falls back to the service's own default face, so
    // text always shows. 0 when no font can be made (a height outside
    // kMinFontPixelHeight to kMaxFontPixelHeight).
    virtual FontId CreateFont(const char* face, int pixelHeight, bool bold, bool italic) = 0;
    virtual void DestroyFont(FontId font) = 0;

    // One line as the library lays it out and draws it, its style (a bold
    // or slant the service makes) included, without kerning; the height is
    // the font's line height, also for an empty text.
    virtual TextExtent MeasureText(FontId font, const char* text, size_t length) = 0;
    // One line with its top-left corner at (x, y) on the device, in the
    // colour 0xAARRGGBB (its alpha included), blended over what is there.
    virtual void DrawText(FontId font, Device& device, int x, int y, uint32_t argb, const char* text,
                          size_t length) = 0;

    // The device is lost / was reset: device resources the service holds
    // are released / made again.
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;

    virtual FontStats GetStats() const = 0;
};

// The character a Windows-1252 byte stands for.
uint32_t Cp1252CodePoint(unsigned char byte);
// Windows-1252 bytes as UTF-8 (0x80..0x9F included; the five bytes the code
// page leaves unassigned become the control characters of the same number).
void Cp1252ToUtf8(const char* text, size_t length, std::string& out);

}  // namespace platform
