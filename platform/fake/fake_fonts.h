// A font service for tests: every character is a box `advance` pixels wide
// (half the character height) and as high as the font, so measuring is exact
// on every machine. Registrations, fonts and drawn lines are recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/fonts.h"

namespace fake {

struct FakeFont {
    std::string face;
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;
    bool alive = true;
};

struct TextDraw {
    platform::FontId font = 0;
    int x = 0;
    int y = 0;
    uint32_t argb = 0;
    std::string text;
};

class FakeFonts : public platform::FontService {
public:
    // Width of one character of a font of this height.
    static int Advance(int pixelHeight) { return pixelHeight / 2; }

    // --- records ---------------------------------------------------------
    std::vector<std::vector<uint8_t>> registered;  // the bytes of every AddFontMemory
    std::vector<FakeFont> fonts;                   // by FontId - 1
    std::vector<TextDraw> draws;
    bool record = true;  // off: draws are not kept (for benchmarks)
    int lostCalls = 0;
    int resetCalls = 0;

    const FakeFont* Font(platform::FontId id) const {
        return id >= 1 && id <= fonts.size() ? &fonts[id - 1] : nullptr;
    }

    // --- platform::FontService -------------------------------------------
    int AddFontMemory(const uint8_t* data, size_t size) override;
    platform::FontId CreateFont(const char* face, int pixelHeight, bool bold, bool italic) override;
    void DestroyFont(platform::FontId font) override;
    platform::TextExtent MeasureText(platform::FontId font, const char* text, size_t length) override;
    // Records the line and draws a box of the colour for every character
    // that is not a blank.
    void DrawText(platform::FontId font, platform::Device& device, int x, int y, uint32_t argb, const char* text,
                  size_t length) override;
    void OnLostDevice() override { ++lostCalls; }
    void OnResetDevice() override { ++resetCalls; }
    platform::FontStats GetStats() const override { return stats_; }

private:
    platform::FontStats stats_;
    std::vector<platform::Vertex> boxes_;
};

}  // namespace fake
