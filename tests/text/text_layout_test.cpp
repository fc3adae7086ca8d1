// Drawing passes, alpha capping, the text bracket and word wrapping on the
// fake font service (characters 8 x 16 pixels at 12 points).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text_fixture.h"

namespace {

// Checks what the interface asks of the font service when it draws, measures and wraps text. Text
// calls made through the TextTest fixture are queued and reach the fake service at EndText; Drawn
// then turns the service's record into Line values that can be compared as a whole, order
// included. The pass tests cover shadow, stroke, colour and alpha of a single line. The wrapping
// table runs one text through both measuring and drawing and requires the two to agree.
struct Line {
    std::string text;
    int x = 0;
    int y = 0;
    uint32_t argb = 0;
    bool operator==(const Line&) const = default;
};

// Lets a failed comparison print readable lines. The stream goes back to decimal at the end, since
// the hex setting would otherwise stay on for the numbers that follow.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{\"" << l.text << "\" " << l.x << "," << l.y << " " << std::hex << l.argb << std::dec << "}";
}

// Keeps the order of the service's draws, which is what the pass tests compare. The record grows
// until it is cleared, so a second drawing in the same test adds to the first.
std::vector<Line> Drawn(const fake::FakeFonts& fonts) {
    std::vector<Line> lines;
    for (const fake::TextDraw& d : fonts.draws) lines.push_back({d.text, d.x, d.y, d.argb});
    return lines;
}

class PassTest : public TextTest {
protected:
    // Draws "Hi" at 10, 20 in font slot 0 and returns each pass it took, effect passes first.
    std::vector<Line> DrawLine(int32_t style, int colour, int16_t alpha) {
        SetFont(0, style);
        ui.BeginText();
        ui.DrawTextLine(0, 10.0f, 20.0f, colour, "Hi", alpha);
        ui.EndText();
        return Drawn(fontService);
    }
};

TEST_F(PassTest, PlainIsOneDrawInTheMainColour) {
    EXPECT_EQ(DrawLine(0, 1, 255), (std::vector<Line>{{"Hi", 10, 20, kRed}}));
}

// The copies lie one pixel right, one pixel down and both. They come before the text because later
// draws cover earlier ones.
TEST_F(PassTest, ShadowIsThreeOffsetDrawsInColourTwoThenTheText) {
    EXPECT_EQ(DrawLine(font_style::kShadow, 1, 255),
              (std::vector<Line>{{"Hi", 11, 20, kBlack}, {"Hi", 10, 21, kBlack}, {"Hi", 11, 21, kBlack},
                                 {"Hi", 10, 20, kRed}}));
}

TEST_F(PassTest, StrokeIsFourDiagonalDrawsThenTheText) {
    EXPECT_EQ(DrawLine(font_style::kStroke, 1, 255),
              (std::vector<Line>{{"Hi", 9, 19, kBlack}, {"Hi", 9, 21, kBlack}, {"Hi", 11, 19, kBlack},
                                 {"Hi", 11, 21, kBlack}, {"Hi", 10, 20, kRed}}));
}

// Four draws mean three shadow copies and the text; a stroke would make five, and its first copy
// would be at 9, 19.
TEST_F(PassTest, ShadowWinsOverStroke) {
    const std::vector<Line> lines = DrawLine(font_style::kShadow | font_style::kStroke, 1, 255);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (Line{"Hi", 11, 20, kBlack}));
}

TEST_F(PassTest, PositionsAreTruncated) {
    SetFont(0, 0);
    ui.BeginText();
    ui.DrawTextLine(0, 10.9f, 20.5f, 0, "x", 255);
    ui.EndText();
    EXPECT_EQ(Drawn(fontService), (std::vector<Line>{{"x", 10, 20, kWhite}}));
}

// 128 is 0x80. It replaces the alpha of 255 in both the text colour and the effect colour.
TEST_F(PassTest, AlphaLowersBothColours) {
    const std::vector<Line> lines = DrawLine(font_style::kShadow, 0, 128);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].argb, 0x80000000u);
    EXPECT_EQ(lines[3].argb, 0x80FFFFFFu);
}

// The result is the lower of the colour's own alpha and the argument: for the text min(100, 200) =
// 100, or 0x64, and for the shadow min(255, 200) = 200, or 0xC8.
TEST_F(PassTest, AlphaNeverRaisesAColour) {
    const std::vector<Line> lines = DrawLine(font_style::kShadow, 3, 200);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].argb, 0xC8000000u);  // the effect colour is capped
    EXPECT_EQ(lines[3].argb, 0x64123456u);  // alpha 100 stays 100
}

TEST_F(PassTest, UnderscoresShowAsBlanks) {
    SetFont(0, 0);
    ui.BeginText();
    ui.DrawTextLine(0, 0, 0, 0, "a_b__c", 255);
    ui.EndText();
    ASSERT_EQ(fontService.draws.size(), 1u);
    EXPECT_EQ(fontService.draws[0].text, "a b  c");
}

TEST_F(PassTest, NumbersOutsideTheTablesDrawNothing) {
    SetFont(0, font_style::kShadow);
    ui.BeginText();
    // Slot 5 lies inside the font table but holds no font, while 11 is the first number beyond it.
    // Both are passed over in the same way.
    for (int font : {-1, 5, 11, 1000}) ui.DrawTextLine(font, 0, 0, 0, "x", 255);
    for (int colour : {-1, 12, 40000}) ui.DrawTextLine(0, 0, 0, colour, "x", 255);
    // The count is 1 even though nothing is drawn, so a caller cannot use it to learn whether the
    // font exists.
    EXPECT_EQ(ui.DrawTextInRect(11, {0, 0, 100, 100}, 0, "x", 255, 0), 1);
    ui.EndText();
    EXPECT_TRUE(fontService.draws.empty());

    // Preset to odd values to show that measuring with a bad font number leaves the caller's size
    // untouched.
    TextSize size{7, 9};
    ui.MeasureText(11, "abc", size);
    ui.MeasureText(-1, "abc", size);
    EXPECT_EQ(size.width, 7);
    EXPECT_EQ(size.height, 9);
}

// The queue is kept per font: slots are drawn in rising order, and within a slot the calls keep
// their order. Overlapping texts in different fonts therefore do not stack in call order.
TEST_F(PassTest, TextIsDrawnAtEndTextFontByFont) {
    SetFont(0, 0);
    SetFont(1, 0);
    ui.BeginText();
    ui.DrawTextLine(1, 0, 0, 0, "one-a", 255);
    ui.DrawTextLine(0, 0, 0, 0, "zero", 255);
    ui.DrawTextLine(1, 0, 0, 0, "one-b", 255);
    EXPECT_TRUE(fontService.draws.empty());
    ui.EndText();
    std::vector<std::string> order;
    for (const fake::TextDraw& d : fontService.draws) order.push_back(d.text);
    EXPECT_EQ(order, (std::vector<std::string>{"zero", "one-a", "one-b"}));

    // A closed bracket has nothing left to draw.
    fontService.draws.clear();
    ui.EndText();
    EXPECT_TRUE(fontService.draws.empty());
}

// BeginText does not empty the queue, so text queued earlier is drawn first at the next EndText.
TEST_F(PassTest, TextDrawnBeforeABracketIsDrawnAtItsEnd) {
    SetFont(0, 0);
    ui.DrawTextLine(0, 0, 0, 0, "early", 255);
    ui.BeginText();
    ui.DrawTextLine(0, 0, 0, 0, "inside", 255);
    ui.EndText();
    ASSERT_EQ(fontService.draws.size(), 2u);
    EXPECT_EQ(fontService.draws[0].text, "early");
}

TEST_F(PassTest, MeasuringWorksOutsideAFrame) {
    SetFont(0, 0);
    TextSize size;
    ui.MeasureText(0, "abc_d", size);
    EXPECT_EQ(size.width, 40);  // the underscore is measured as itself
    EXPECT_EQ(size.height, 16);
    // The words are 16 pixels wide, as is the rectangle, and an empty first line is still counted
    // ahead of them: 1 + 3 lines of 16 pixels give 64.
    EXPECT_EQ(ui.MeasureTextInRect(0, {0, 0, 16, 100}, "ab cd ef", size, 0), 4);
    EXPECT_EQ(size.height, 64);
    EXPECT_TRUE(fontService.draws.empty());
}

// --- Word wrapping -------------------------------------------------------------

struct WrapCase {
    const char* name;
    // In the order left, top, right, bottom, so {100, 0, 200, 50} is 100 wide and 50 high.
    CInterface::TextRect rect;
    // 0x1 centres, 0x2 aligns right, 0x4 puts the block in the middle, 0x8 at the bottom, and
    // 0x100 sets the lines closer. Right wins over centre and bottom over middle.
    int32_t flags;
    const char* text;
    std::vector<Line> lines;  // text, x, y (colour white)
    // Counts empty lines too, such as the one ahead of a first word that is too wide.
    int16_t count;
    int32_t height;  // of MeasureTextInRect
    // 11 points give characters 15 high and 7 wide, used to show the rounding of the tight line
    // step.
    int32_t points = 12;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapTest : public TextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, Layout) {
    const WrapCase& c = GetParam();
    SetFont(0, 0, c.points);
    TextSize measured;
    // Measured before drawing with the same rectangle and flags, so that any difference between
    // the two paths shows up as a different count.
    const int16_t measuredCount = ui.MeasureTextInRect(0, c.rect, c.text, measured, c.flags);
    const int16_t count = Draw(c.rect, c.text, c.flags);

    std::vector<Line> expected = c.lines;
    // The table leaves the colour at 0; Draw uses colour 0 of the fixture, which is white.
    for (Line& l : expected) l.argb = kWhite;
    EXPECT_EQ(Drawn(fontService), expected);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(measuredCount, count);
    EXPECT_EQ(int(fontService.draws.size()), count);  // one draw per counted line
    EXPECT_EQ(measured.height, c.height);
}

// Lines are aligned one by one across, but the block as a whole up and down. In CentredMiddleBlock
// "abcd" starts at 100 + (40 - 32) / 2 = 104 and "ef" at 112, while the two lines begin at 50 +
// (100 - 32) / 2 = 84. Tight lines step by three quarters of the height, truncated: 12 for 16 and
// 11 for 15. The last line keeps its full height, so three lines measure 2 x 12 + 16 = 40, or 2 x
// 11 + 15 = 37.
INSTANTIATE_TEST_SUITE_P(
    Table, WrapTest,
    ::testing::Values(
        WrapCase{"ExactFitIsOneLine", {0, 0, 32, 100}, 0, "abcd", {{"abcd", 0, 0}}, 1, 16},
        WrapCase{"TwoLines", {0, 0, 40, 100}, 0, "abcd efgh", {{"abcd", 0, 0}, {"efgh", 0, 16}}, 2, 32},
        WrapCase{"LineAndBlankMayFillTheWidth", {0, 0, 40, 100}, 0, "ab    cd", {{"ab cd", 0, 0}}, 1, 16},
        WrapCase{"TooWideFirstWordGivesACountedEmptyLine",
                 {0, 0, 40, 100},
                 0,
                 "abcdefgh ij",
                 {{"", 0, 0}, {"abcdefgh", 0, 16}, {"ij", 0, 32}},
                 3,
                 48},
        WrapCase{"UnderscoreJoinsWords", {0, 0, 48, 100}, 0, "ab_cd ef", {{"ab cd", 0, 0}, {"ef", 0, 16}}, 2, 32},
        WrapCase{"UnderscoreNeverBreaks",
                 {0, 0, 24, 100},
                 0,
                 "ab_cd ef",
                 {{"", 0, 0}, {"ab cd", 0, 16}, {"ef", 0, 32}},
                 3,
                 48},
        WrapCase{"LastLineOfOneCharacterIsDrawn", {0, 0, 40, 100}, 0, "abcd e", {{"abcd", 0, 0}, {"e", 0, 16}}, 2,
                 32},
        WrapCase{"TightLines",
                 {0, 0, 40, 100},
                 0x100,
                 "aaaa bbbb cccc",
                 {{"aaaa", 0, 0}, {"bbbb", 0, 12}, {"cccc", 0, 24}},
                 3,
                 40},
        WrapCase{"TightLinesTruncate",  // 15 pixels high, 7 wide
                 {0, 0, 35, 100},
                 0x100,
                 "aaaa bbbb cccc",
                 {{"aaaa", 0, 0}, {"bbbb", 0, 11}, {"cccc", 0, 22}},
                 3,
                 37,
                 11},
        WrapCase{"TightOneLineIsPlain", {0, 0, 40, 100}, 0x100, "aaaa", {{"aaaa", 0, 0}}, 1, 16},
        WrapCase{"CentreLine", {100, 0, 200, 50}, 0x1, "abcd", {{"abcd", 134, 0}}, 1, 16},
        WrapCase{"RightWinsOverCentre", {100, 0, 200, 50}, 0x3, "abcd", {{"abcd", 168, 0}}, 1, 16},
        WrapCase{"MiddleLine", {0, 50, 100, 150}, 0x4, "abcd", {{"abcd", 0, 92}}, 1, 16},
        WrapCase{"BottomWinsOverMiddle", {0, 50, 100, 150}, 0xC, "abcd", {{"abcd", 0, 134}}, 1, 16},
        WrapCase{"CentredMiddleBlock",  // 0x5
                 {100, 50, 140, 150},
                 0x5,
                 "abcd ef",
                 {{"abcd", 104, 84}, {"ef", 112, 100}},
                 2,
                 32},
        WrapCase{"RightBottomBlock",
                 {100, 50, 140, 150},
                 0xA,
                 "abcd ef",
                 {{"abcd", 108, 118}, {"ef", 124, 134}},
                 2,
                 32},
        WrapCase{"CentredTightBlock",  // 0x105
                 {0, 0, 40, 100},
                 0x105,
                 "abcd ef gh",
                 {{"abcd", 4, 36}, {"ef gh", 0, 48}},
                 2,
                 28},
        WrapCase{"WrappedLeftKeepsTheLeftEdge", {30, 0, 70, 100}, 0x8, "abcd efgh",
                 {{"abcd", 30, 68}, {"efgh", 30, 84}}, 2, 32},
        WrapCase{"OnlyBlanksTooWide", {0, 0, 16, 100}, 0, "      ", {{"", 0, 0}}, 1, 16}),
    [](const ::testing::TestParamInfo<WrapCase>& param) { return std::string(param.param.name); });

// The alpha is held at 0 from below. Its low eight bits alone would be 0xFB, nearly opaque. The
// draw is still made.
TEST_F(TextTest, NegativeAlphaDrawsTransparent) {
    SetFont(0, 0);
    ui.BeginText();
    ui.DrawTextLine(0, 0, 0, 0, "x", -5);
    ui.EndText();
    ASSERT_EQ(fontService.draws.size(), 1u);
    EXPECT_EQ(fontService.draws[0].argb, 0x00FFFFFFu);
}

// Uncut, 400 words would fill 200 lines. The 171 lines need 2736 pixels in a rectangle 600 high,
// so the height does not limit the count.
TEST_F(TextTest, TextsBeyond1023CharactersAreCut) {
    SetFont(0, 0);
    std::string text;
    for (int i = 0; i < 400; ++i) text += "ab ";  // 1200 characters
    const int16_t lines = Draw({0, 0, 40, 600}, text.c_str(), 0);
    // 341 words survive the cut (1023 / 3); two fit on a 40-pixel line.
    EXPECT_EQ(lines, 171);
}

}  // namespace
