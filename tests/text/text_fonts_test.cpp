// Loading the fonts and colours of the content, and where text lands among a
// frame's drawing, on the fake font service and the recording fake device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "engine/file_cache.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "text/text_fixture.h"

namespace {

// Tests the loading of fonts and colours that a CInterface does in its constructor, then the order
// in which its text reaches the device. The loading tests write loose files, pack them into
// archives and only then construct the interface, since the results are checked with no separate
// load call. The fake font service records registered files and created fonts, and the members are
// declared so that the service outlives an interface made in a test body. The later tests use the
// TextTest fixture, where text calls are queued and reach the device at EndText.
class LoadFontsTest : public ::testing::Test {
protected:
    // Takes the font and colour rows without their header line. It has to run before the test
    // constructs its CInterface, because the constructor reads the archives packed here.
    void Build(const std::string& fontRows) {
        dir.Write("interface/fonts/Serif.ttf", "serif bytes");
        dir.Write("interface/fonts/Bold.TTF", "bold bytes");
        dir.Write("interface/fonts/notes.txt", "not a font");
        dir.Write("interface/bar.png", "not a font either");
        dir.Write("text/font.txt", "face\tsize\tstyle\teffect\n" + fontRows);
        dir.MakeFolder("data");
        ASSERT_GT(BuildArchive("interface"), 0);
        ASSERT_GT(BuildArchive("text"), 0);
    }
    TempDir dir;
    CFileCache cache;
    fake::FakeFonts fonts;
    platform::ScopedServices installed{platform::InstalledServicesWith(&fonts)};
};

TEST_F(LoadFontsTest, RegistersEveryTtfOfTheFontFolderThenReadsTheTable) {
    // Two font rows fill slots 0 and 1 and two colour rows fill colours 0 and 1. A colour row
    // lists alpha, red, green and blue, so 128, 0, 0, 255 becomes 0x800000FF.
    Build("Serif\t11\tbold\tshadow\nOther\t12\titalic\tstroke\n255\t255\t0\t0\n128\t0\t0\t255\n");
    CInterface ui;

    std::vector<std::string> registered;
    // The archive hands out files with their zero padding.
    for (const std::vector<uint8_t>& bytes : fonts.registered)
        registered.emplace_back(std::string(bytes.begin(), bytes.end()).c_str());
    // Sorted because the order in which the folder's files are registered is not part of the rule.
    // The .txt and .png files must be absent, while the upper-case .TTF counts as a font.
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, (std::vector<std::string>{"bold bytes", "serif bytes"}));

    ASSERT_NE(ui.fonts[0], nullptr);
    ASSERT_NE(ui.fonts[1], nullptr);
    // Slots without a row stay null, just as colours without a row stay 0.
    EXPECT_EQ(ui.fonts[2], nullptr);
    const fake::FakeFont* serif = fonts.Font(ui.fonts[0]->font);
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(serif->face, "Serif");
    // 11 x 96 / 72 = 14.67, rounded to 15.
    EXPECT_EQ(serif->pixelHeight, 15);  // 11 points
    EXPECT_TRUE(serif->bold);
    EXPECT_FALSE(serif->italic);
    const fake::FakeFont* other = fonts.Font(ui.fonts[1]->font);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->pixelHeight, 16);
    EXPECT_TRUE(other->italic);
    EXPECT_EQ(ui.fontStyles[0], font_style::kBold | font_style::kShadow);
    EXPECT_EQ(ui.fontStyles[1], font_style::kItalic | font_style::kStroke);
    EXPECT_EQ(ui.colours[0], 0xFFFF0000u);
    EXPECT_EQ(ui.colours[1], 0x800000FFu);
    EXPECT_EQ(ui.colours[2], 0u);
}

TEST_F(LoadFontsTest, FontsGoWithTheInterface) {
    Build("Serif\t11\tnormal\tnone\n");
    {
        // The inner scope ends the interface while the font service still lives, so the service's
        // record can be read afterwards.
        CInterface ui;
        ASSERT_EQ(fonts.fonts.size(), 1u);
        EXPECT_TRUE(fonts.fonts[0].alive);
    }
    // The record remains in the list after the font is released; only its alive mark changes.
    EXPECT_FALSE(fonts.fonts[0].alive);
}

// A size the service cannot make (below 1 pixel, above its largest) would
// leave the font's every text undrawn without a word: it is taken to the
// nearer end of the range and the row is logged.
TEST_F(LoadFontsTest, AFontSizeOutOfRangeIsClampedAndLogged) {
    // Sizes of 1 to 768 points pass unchanged. Lower numbers and text that is no number end at 1,
    // higher ones at 768.
    struct Case {
        const char* size;
        int points;  // as created
        bool logged;
    };
    const Case cases[] = {{"0", 1, true},       {"-4", 1, true},    {"abc", 1, true},   {"1", 1, false},
                          {"768", 768, false}, {"769", 768, true}, {"5000", 768, true}};
    std::string rows;
    // Each case is a font row of its own, so the index of a case is also its font slot and the
    // number in its log line.
    for (const Case& c : cases) rows += std::string("Serif\t") + c.size + "\tnormal\tnone\n";
    Build(rows + "255\t255\t255\t255\n");
    // Has to be set before the interface is constructed, because the rows are logged while the
    // constructor reads them.
    ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    ::testing::internal::CaptureStderr();
    CInterface ui;
    const std::string log = ::testing::internal::GetCapturedStderr();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.size);
        ASSERT_NE(ui.fonts[i], nullptr);
        const fake::FakeFont* made = fonts.Font(ui.fonts[i]->font);
        ASSERT_NE(made, nullptr) << "no font was made";
        EXPECT_EQ(made->pixelHeight, PixelHeightForPoints(c.points));
        // The log quotes the size as written in the table, not the clamped one. The comma closes
        // the number, so a search for size 1 cannot match a longer number that begins with 1.
        const std::string line = "font " + std::to_string(i) + ": Serif " + c.size + ",";
        EXPECT_EQ(log.find(line) != std::string::npos, c.logged) << log;
    }
    // The smallest size still lays its text out.
    TextSize size{0, 0};
    // Slot 0 holds the row of size 0, which was raised to 1 point: 96 / 72 = 1.33, so 1 pixel
    // high.
    ui.MeasureText(0, "abc", size);
    EXPECT_GT(size.height, 0);
}

// Missing content is not an error: the interface still constructs, with each font slot null and
// each colour 0.
TEST(LoadFontsMissing, NoTableAndNoFolderGiveNoFonts) {
    TempDir dir;
    CFileCache cache;
    fake::FakeFonts fonts;
    platform::ScopedServices installed{platform::InstalledServicesWith(&fonts)};
    CInterface ui;
    EXPECT_TRUE(fonts.registered.empty());
    for (CGameFont* font : ui.fonts) EXPECT_EQ(font, nullptr);
    for (uint32_t colour : ui.colours) EXPECT_EQ(colour, 0u);
}

TEST(LoadFontsNoService, AnInterfaceWithoutAFontServiceDrawsNothing) {
    TempDir dir;
    dir.Write("text/font.txt", "face\tsize\tstyle\teffect\nSerif\t11\tnormal\tshadow\n255\t1\t1\t1\n");
    dir.MakeFolder("data");
    ASSERT_GT(BuildArchive("text"), 0);
    CFileCache cache;
    platform::ScopedServices none{platform::InstalledServicesWith(static_cast<platform::FontService*>(nullptr))};
    CInterface ui;
    ASSERT_NE(ui.fonts[0], nullptr);
    // The font object exists because its row was read, but its handle is 0 as no service could
    // make the font. Drawing must cope with that handle, and the calls below have to return
    // normally.
    EXPECT_EQ(ui.fonts[0]->font, 0u);
    ui.BeginText();
    ui.DrawTextLine(0, 0, 0, 0, "x", 255);
    ui.EndText();
}

// --- On the recording device ---------------------------------------------------

class DeviceOrderTest : public TextTest {};

TEST_F(DeviceOrderTest, TextLandsAboveTheBracketsOtherDrawing) {
    SetFont(0, font_style::kShadow);
    // Green is used by neither the text nor its shadow, so the colour of a call's first vertex
    // tells what it drew.
    const platform::Vertex quad[3] = {{0, 0, 0, 0, 0xFF00FF00u}, {10, 0, 0, 0, 0xFF00FF00u}, {0, 10, 0, 0, 0xFF00FF00u}};
    ui.BeginText();
    ui.DrawTextLine(0, 5, 5, 0, "ab", 255);
    device.DrawTriangles(0, quad, 3, platform::BlendMode::Alpha);  // a picture drawn after the text call
    ui.EndText();

    const std::vector<fake::DrawCall> calls = device.draws.TriangleCalls();
    // The text was called first but waits for EndText, while the picture goes straight to the
    // device. The four passes are three shadow copies and the text itself.
    ASSERT_EQ(calls.size(), 5u);  // the picture, then four passes of boxes
    EXPECT_EQ(device.draws.VerticesOf(calls[0])[0].argb, 0xFF00FF00u);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(device.draws.VerticesOf(calls[i])[0].argb, kBlack);
    EXPECT_EQ(device.draws.VerticesOf(calls[4])[0].argb, kWhite);
    // Each box is two triangles of three vertices, so two characters make 12.
    EXPECT_EQ(calls[4].count, 12);  // two boxes
    EXPECT_FLOAT_EQ(device.draws.VerticesOf(calls[4])[0].x, 5.0f);
    EXPECT_FLOAT_EQ(device.draws.VerticesOf(calls[4])[0].y, 5.0f);
}

TEST_F(DeviceOrderTest, StrikeThroughIsALineThroughTheMiddleOfEachLine) {
    SetFont(0, 0);
    ui.colours[0] = 0x80FFFFFFu;
    // Flag 0x1000 asks for the line. The rectangle is 40 pixels wide and the whole text 7 x 8 =
    // 56, so it wraps.
    ui.BeginText();
    // Wrapped into "abcd" and "ef"; the alpha argument does not reach the line.
    ui.DrawTextInRect(0, {10, 20, 50, 100}, 0, "abcd ef", 40, 0x1000);
    ui.EndText();
    const std::vector<fake::DrawCall> lines = device.draws.LineCalls();
    ASSERT_EQ(lines.size(), 2u);
    const platform::Vertex* first = device.draws.VerticesOf(lines[0]);
    EXPECT_FLOAT_EQ(first[0].x, 10.0f);
    // The first line starts at y 20 and is 16 high, so its middle is 20 + 8 = 28; the second
    // starts at 36 and has its middle at 44.
    EXPECT_FLOAT_EQ(first[0].y, 28.0f);
    // The line is as long as the text of its row: 10 + 4 x 8 = 42, and 10 + 2 x 8 = 26 for the
    // second.
    EXPECT_FLOAT_EQ(first[1].x, 42.0f);
    EXPECT_EQ(first[0].argb, 0x80FFFFFFu);
    const platform::Vertex* second = device.draws.VerticesOf(lines[1]);
    EXPECT_FLOAT_EQ(second[0].y, 44.0f);
    EXPECT_FLOAT_EQ(second[1].x, 26.0f);
    ASSERT_EQ(fontService.draws.size(), 2u);
    // The text is capped to alpha 40, which is 0x28, while the line above keeps the colour's own
    // 0x80.
    EXPECT_EQ(fontService.draws[0].argb, 0x28FFFFFFu);
}

TEST_F(DeviceOrderTest, LostAndResetReachTheFontService) {
    ui.OnLostDevice();
    ui.OnResetDevice();
    EXPECT_EQ(fontService.lostCalls, 1);
    EXPECT_EQ(fontService.resetCalls, 1);
}

}  // namespace
