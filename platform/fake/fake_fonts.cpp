/*
 * Replaces text rendering with boxes whose size follows from the font height alone. Fonts are
 * found by id minus one and marked dead, not removed, so other ids stay valid. Measuring and
 * drawing share Advance and so agree on widths.
 */
#include "fake_fonts.h"

namespace fake {

int FakeFonts::AddFontMemory(const uint8_t* data, size_t size) {
    registered.emplace_back(data, data + size);
    return 1;
}

platform::FontId FakeFonts::CreateFont(const char* face, int pixelHeight, bool bold, bool italic) {
    if (pixelHeight < platform::kMinFontPixelHeight || pixelHeight > platform::kMaxFontPixelHeight) return 0;
    fonts.push_back({face ? face : "", pixelHeight, bold, italic, true});
    return platform::FontId(fonts.size());
}

void FakeFonts::DestroyFont(platform::FontId font) {
    if (font >= 1 && font <= fonts.size()) fonts[font - 1].alive = false;
}

platform::TextExtent FakeFonts::MeasureText(platform::FontId font, const char* text, size_t length) {
    const FakeFont* f = Font(font);
    if (f == nullptr || !f->alive || text == nullptr) return {};
    // The advance rounds down: at height 15 it is 7, so 4 characters measure 28 by 15.
    return {int(length) * Advance(f->pixelHeight), f->pixelHeight};
}

void FakeFonts::DrawText(platform::FontId font, platform::Device& device, int x, int y, uint32_t argb,
                         const char* text, size_t length) {
    const FakeFont* f = Font(font);
    if (f == nullptr || !f->alive || text == nullptr) return;
    if (record) draws.push_back({font, x, y, argb, std::string(text, length)});
    const float advance = float(Advance(f->pixelHeight));
    const float top = float(y);
    const float bottom = float(y + f->pixelHeight);
    // A member, so its memory is reused from one line to the next.
    boxes_.clear();
    for (size_t i = 0; i < length; ++i) {
        // A blank draws nothing but still takes its advance, since positions come from the index.
        if (text[i] == ' ') continue;
        const float left = float(x) + float(i) * advance;
        // One pixel short of the advance, to keep neighbours apart: at x 10 and height 16 the
        // second box runs from 18 to 25.
        const float right = left + advance - 1.0f;
        const platform::Vertex quad[6] = {{left, top, 0, 0, argb},     {right, top, 1, 0, argb},
                                          {right, bottom, 1, 1, argb}, {left, top, 0, 0, argb},
                                          {right, bottom, 1, 1, argb}, {left, bottom, 0, 1, argb}};
        boxes_.insert(boxes_.end(), quad, quad + 6);
    }
    if (!boxes_.empty())
        device.DrawTriangles(0, boxes_.data(), int(boxes_.size()), platform::BlendMode::Alpha);
}

}  // namespace fake
