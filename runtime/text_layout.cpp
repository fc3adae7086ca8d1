// The interface's text services: one line with its shadow or stroke, and
// aligned, word-wrapped text in a rectangle.
#include <cstring>
#include <string>

#include "engine/display_device.h"
#include "platform/services.h"
#include "runtime/interface.h"

namespace {

// Bits of the flags argument of the rectangle calls. Where two compete, right beats centre and
// bottom beats middle, by the order of the tests in PlaceX and PlaceY.
constexpr int32_t kAlignCentre = 0x1;
constexpr int32_t kAlignRight = 0x2;
constexpr int32_t kAlignMiddle = 0x4;
constexpr int32_t kAlignBottom = 0x8;
constexpr int32_t kTightLines = 0x100;
constexpr int32_t kStrikeThrough = 0x1000;
constexpr int kEffectColour = 2;

// Lowers the alpha to the cap and never raises it: 0x80FFFFFF stays as it is with 255 and becomes
// 0x40FFFFFF with 64. A negative cap counts as 0; one above 255 changes nothing, so the shifted
// value cannot overflow the top byte.
uint32_t CapAlpha(uint32_t argb, int16_t alpha) {
    const uint32_t cap = uint32_t(alpha < 0 ? 0 : alpha);
    if ((argb >> 24) > cap) argb = (argb & 0x00FFFFFFu) | cap << 24;
    return argb;
}

// Without an alignment bit the caller's x passes through. A 40 wide line centred in a rectangle
// from 10 to 110 starts at (100 - 40) / 2 + 10 = 40. A line wider than the rectangle is not
// clamped and can start left of it.
int16_t PlaceX(const CInterface::TextRect& rect, int16_t width, int16_t lineWidth, int16_t x, int32_t flags) {
    if (flags & kAlignRight) return int16_t(rect.right - lineWidth);
    if (flags & kAlignCentre) return int16_t((width - lineWidth) / 2 + rect.left);
    return x;
}

// Takes the height of the whole block, not of one line, so the result is the top of the first
// line.
int16_t PlaceY(const CInterface::TextRect& rect, int16_t height, int32_t blockHeight, int32_t flags) {
    if (flags & kAlignBottom) return int16_t(rect.bottom - blockHeight);
    if (flags & kAlignMiddle) return int16_t((height - blockHeight) / 2 + rect.top);
    return int16_t(rect.top);
}

// Text as shown: every underscore a blank. Reused so drawing a known text
// allocates nothing.
std::string gShownText;

}  // namespace

// Null for a number out of range as well as for an empty slot, so callers need one test.
CGameFont* CInterface::FontAt(int fontNumber) const {
    if (fontNumber < 0 || fontNumber >= kMaxFonts) return nullptr;
    return fonts[fontNumber];
}

void CInterface::OnTextLostDevice() {
    for (CGameFont* font : fonts)
        if (font) font->OnLostDevice();
    if (platform::FontService* service = platform::GetServices().fonts) service->OnLostDevice();
}

void CInterface::OnTextResetDevice() {
    if (platform::FontService* service = platform::GetServices().fonts) service->OnResetDevice();
    for (CGameFont* font : fonts)
        if (font) font->OnResetDevice();
}

void CInterface::BeginText() {
    for (CGameFont* font : fonts)
        if (font) font->ResetBatch();
}

void CInterface::EndText() {
    for (CGameFont* font : fonts)
        if (font) font->EndBatch();
}

void CInterface::MeasureText(int fontNumber, const char* text, TextSize& out) {
    if (CGameFont* font = FontAt(fontNumber)) font->MeasureText(text, out);
}

// Draws nothing for an unknown font or colour or a null text. gShownText is overwritten on each
// call, so the pointer taken from it is good just until the next one.
void CInterface::DrawTextLine(int fontNumber, float x, float y, int colourNumber, const char* text, int16_t alpha) {
    CGameFont* font = FontAt(fontNumber);
    if (font == nullptr || text == nullptr || colourNumber < 0 || colourNumber >= kMaxColours) return;
    uint32_t main = colours[colourNumber];
    uint32_t effect = colours[kEffectColour];
    if (alpha != 255) {
        main = CapAlpha(main, alpha);
        effect = CapAlpha(effect, alpha);
    }
    // An underscore shows as a blank.
    gShownText.assign(text);
    for (char& c : gShownText)
        if (c == '_') c = ' ';
    const char* shown = gShownText.data();
    const size_t length = gShownText.size();

    const int32_t style = fontStyles[fontNumber];
    // The effect copies go first so that the main text lands on top. A style with both bits gets
    // the shadow, since stroke is tested second.
    if (style & font_style::kShadow) {
        font->DrawText(x + 1, y, effect, shown, length);
        font->DrawText(x, y + 1, effect, shown, length);
        font->DrawText(x + 1, y + 1, effect, shown, length);
    } else if (style & font_style::kStroke) {
        font->DrawText(x - 1, y - 1, effect, shown, length);
        font->DrawText(x - 1, y + 1, effect, shown, length);
        font->DrawText(x + 1, y - 1, effect, shown, length);
        font->DrawText(x + 1, y + 1, effect, shown, length);
    }
    font->DrawText(x, y, main, shown, length);
}

namespace {

// Walks the words of `text` (split at blanks, runs counting as one) into
// lines no wider than `width`: onLine(line, length, false) for every finished
// line, then onLine(rest, length, true) for the last one. Returns the count
// of lines, finished ones plus the last.
template <typename LineFn>
int16_t WrapWords(CGameFont* font, int16_t width, const char* text, LineFn&& onLine) {
    // A working copy cut at 1023 characters. The line buffer needs no length check: it holds words
    // of this copy with one blank between them, where the copy had at least one.
    char words[1024];
    std::strncpy(words, text, sizeof words - 1);
    words[sizeof words - 1] = '\0';

    TextSize blank;
    if (font) font->MeasureText(" ", 1, blank);

    char line[1024];
    size_t lineLength = 0;
    line[0] = '\0';
    int16_t count = 1;
    for (char* p = words; *p;) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        const char* word = p;
        while (*p && *p != ' ') ++p;
        const size_t wordLength = size_t(p - word);

        TextSize lineSize;
        TextSize wordSize;
        if (font) {
            font->MeasureText(line, lineLength, lineSize);
            font->MeasureText(word, wordLength, wordSize);
        }
        // One blank is counted in front of the word. With width 100, a line of 60, a word of 36
        // and a blank of 5 the sum is 101, so the word starts a new line. A word wider than the
        // width is not split and sticks out.
        if (lineSize.width + wordSize.width + blank.width > width) {
            onLine(static_cast<const char*>(line), lineLength, false);
            std::memcpy(line, word, wordLength);
            lineLength = wordLength;
            ++count;
        } else {
            if (lineLength > 0) line[lineLength++] = ' ';
            std::memcpy(line + lineLength, word, wordLength);
            lineLength += wordLength;
        }
        // Terminated on every round because DrawPlacedLine reads the line as a C string. The
        // callback gets this buffer itself and must use it before returning, as later rounds write
        // over it.
        line[lineLength] = '\0';
    }
    onLine(static_cast<const char*>(line), lineLength, true);
    return count;
}

// Places one line (x keeps its value without 0x1 and 0x2), draws it and its
// strike-through; returns its size.
TextSize DrawPlacedLine(CInterface& ui, int fontNumber, const CInterface::TextRect& rect, int16_t& x, int16_t y,
                        int colourNumber, const char* line, int16_t alpha, int32_t flags) {
    TextSize size;
    ui.MeasureText(fontNumber, line, size);
    x = PlaceX(rect, int16_t(rect.right - rect.left), int16_t(size.width), x, flags);
    ui.DrawTextLine(fontNumber, x, y, colourNumber, line, alpha);
    if ((flags & kStrikeThrough) && gDevice && colourNumber >= 0 && colourNumber < kMaxColours) {
        // In the colour as defined: the alpha argument does not apply.
        const float middle = float(y + size.height / 2);
        gDevice->DrawLine(x, middle, float(x + size.width), middle, ui.colours[colourNumber]);
    }
    return size;
}

}  // namespace

int16_t CInterface::DrawTextInRect(int16_t fontNumber, const TextRect& rect, int16_t colourNumber, const char* text,
                                   int16_t alpha, int32_t flags) {
    if (text == nullptr) text = "";
    const int16_t width = int16_t(rect.right - rect.left);
    const int16_t height = int16_t(rect.bottom - rect.top);
    TextSize whole;
    MeasureText(fontNumber, text, whole);
    // Text that fits on one line is drawn as given, with its runs of blanks; wrapping would join
    // each run into one.
    if (whole.width <= width) {
        int16_t x = int16_t(rect.left);
        const int16_t y = PlaceY(rect, height, whole.height, flags);
        DrawPlacedLine(*this, fontNumber, rect, x, y, colourNumber, text, alpha, flags);
        return 1;
    }

    // Wrapped text is walked twice: first for the block height, from which the top follows, then
    // to draw. Both walks use WrapWords with the same width, so they break at the same places.
    TextSize block;
    MeasureTextInRect(fontNumber, rect, text, block, flags);
    int16_t y = PlaceY(rect, height, block.height, flags);
    int16_t x = int16_t(rect.left);
    // Every counted line is drawn, a last line of one character included.
    return WrapWords(FontAt(fontNumber), width, text, [&](const char* line, size_t, bool last) {
        const TextSize lineSize = DrawPlacedLine(*this, fontNumber, rect, x, y, colourNumber, line, alpha, flags);
        if (last) return;
        if (flags & kTightLines)
            y = int16_t(float(y) + 0.75f * float(lineSize.height));
        else
            y = int16_t(y + lineSize.height);
    });
}

int16_t CInterface::MeasureTextInRect(int fontNumber, const TextRect& rect, const char* text, TextSize& out,
                                      int32_t flags) {
    if (text == nullptr) text = "";
    const int16_t width = int16_t(rect.right - rect.left);
    TextSize whole;
    MeasureText(fontNumber, text, whole);
    if (whole.width <= width) {
        out = whole;
        return 1;
    }
    const int16_t count = WrapWords(FontAt(fontNumber), width, text, [](const char*, size_t, bool) {});
    // The wrapped block reports the full rectangle width, not that of its longest line.
    out.width = width;
    // Takes a quarter off each line but one: three lines of 20 give 60 - 10 = 50, which is the 20
    // + 15 + 15 that DrawTextInRect steps through.
    if ((flags & kTightLines) && count > 1)
        out.height = int32_t(float(count * whole.height) - float(count - 1) * float(whole.height) * 0.25f);
    else
        out.height = count * whole.height;
    return count;
}
