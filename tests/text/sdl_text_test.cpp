// Text on the real renderer, headless: the sample's TrueType face registered
// from the interface archive, shadowed and stroked lines read back as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "fake/fake_host.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "runtime/interface.h"
#include "sdl_test_support.h"
#include "support/temp_dir.h"
#include "platform/testing/scoped_services.h"

namespace {

// Draws lines through CInterface on a headless device and checks the pixels read back, then tests
// the font service by itself: lookup of faces, styles, widths and refusals. The fixture packs a
// small font table and one face into archives, and opens the file cache before the interface that
// reads them. Tests pass a row's position in that table as the font number. DrawFrame returns the
// pixels of one line, and FindInk reduces them to a bounding box with counts of white and red. The
// last test loads the sample game's own tables instead.
constexpr uint32_t kBackground = 0xFF0000FFu;  // blue

// Pixels are packed with red in bits 16 to 23, green in 8 to 15 and blue in the lowest byte.
int R(uint32_t p) { return int((p >> 16) & 0xFF); }
int G(uint32_t p) { return int((p >> 8) & 0xFF); }
int B(uint32_t p) { return int(p & 0xFF); }
// The limits leave blended edge pixels out of both classes: white mixed half and half with the
// blue background is about (128, 128, 255), which is neither whiteish nor reddish.
bool Whiteish(uint32_t p) { return R(p) > 180 && G(p) > 180 && B(p) > 180; }
bool Reddish(uint32_t p) { return R(p) > 150 && G(p) < 100 && B(p) < 100; }

// The box starts inside out, so the first inked pixel sets all four edges. The edges are
// inclusive, and `right` stays at -1 when nothing was drawn.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int white = 0, red = 0;
    bool Empty() const { return right < 0; }
};

// GoogleTest makes a new fixture for each test, so every test starts with its own folder, font
// service and interface, and no cached string carries over.
class SdlTextTest : public velmora_test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one has to
        // stop by itself before it builds on a device that is not there.
        if (HasFatalFailure()) return;
        content.Write("interface/fonts/DejaVuSerif.ttf",
                      ReadWholeFile(VELMORA_SOURCE_DIR "/sample/content/interface/fonts/DejaVuSerif.ttf"));
        // A neighbour of the face that is no font, so the folder does not hold fonts alone.
        content.Write("interface/fonts/LICENSE", "not a font");
        // The order of the rows matters, as tests use it for font numbers: 0 is shadowed, 1 is
        // stroked with the name in lower case, 2 has an unknown face, 3 is bold and 4 is plain.
        // The colour rows are alpha, red, green, blue: colour 0 is the white of the text and
        // colour 2 the red of shadow and stroke.
        content.Write("text/font.txt",
                      "face\tsize\tstyle\teffect\n"
                      "DejaVu Serif\t24\tnormal\tshadow\n"
                      "dejavu serif\t24\tnormal\tstroke\n"
                      "No Such Face\t24\tnormal\tnone\n"
                      "DejaVu Serif\t24\tbold\tnone\n"
                      "DejaVu Serif\t24\tnormal\tnone\n"
                      "255\t255\t255\t255\n"
                      "255\t0\t255\t0\n"
                      "255\t255\t0\t0\n");
        content.MakeFolder("data");
        ASSERT_GT(BuildArchive("interface"), 0);
        ASSERT_GT(BuildArchive("text"), 0);
        // The archives must be on disk before this point, and the cache must exist before the
        // interface, which loads its fonts and colours when it is constructed.
        cache = std::make_unique<CFileCache>();
        ui = std::make_unique<CInterface>();
    }
    // Undoes SetUp in reverse: the interface goes before the cache it read from, and both go
    // before the base class takes down its part.
    void TearDown() override {
        ui.reset();
        cache.reset();
        DeviceFixture::TearDown();
    }
    // One frame of one line at (100, 100) with font `font` in colour 0.
    std::vector<uint32_t> DrawFrame(int font, const char* text) {
        device->Clear(kBackground);
        // EXPECT and not ASSERT, as GoogleTest's fatal checks can only be used in functions that
        // return void.
        EXPECT_TRUE(device->BeginScene());
        ui->BeginText();
        ui->DrawTextLine(font, 100.0f, 100.0f, 0, text, 255);
        ui->EndText();
        device->EndScene();
        return PresentAndRead();
    }
    // Scans the whole 800 by 600 frame. Pixels that are neither whiteish nor reddish still widen
    // the box, so its edges include the faint rim of the glyphs.
    static Ink FindInk(const std::vector<uint32_t>& px) {
        Ink ink;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const uint32_t p = px[size_t(y) * 800 + size_t(x)];
                // Only the colour is compared, so a different alpha in the frame read back does
                // not count as ink.
                if ((p & 0xFFFFFF) == (kBackground & 0xFFFFFF)) continue;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.white += Whiteish(p);
                ink.red += Reddish(p);
            }
        }
        return ink;
    }
    // Both ends of the range are included. With the box of an empty Ink the range runs backwards
    // and the answer is false without a pixel being read, so an EXPECT_FALSE would pass on a blank
    // frame; the tests therefore assert that there is ink first.
    static bool RowHas(const std::vector<uint32_t>& px, int y, int x0, int x1, bool (*test)(uint32_t)) {
        for (int x = x0; x <= x1; ++x)
            if (test(px[size_t(y) * 800 + size_t(x)])) return true;
        return false;
    }
    static bool ColumnHas(const std::vector<uint32_t>& px, int x, int y0, int y1, bool (*test)(uint32_t)) {
        for (int y = y0; y <= y1; ++y)
            if (test(px[size_t(y) * 800 + size_t(x)])) return true;
        return false;
    }
    int Width(int font, const char* text) {
        TextSize size;
        ui->MeasureText(font, text, size);
        return size.width;
    }

    TempDir content;
    // Declared before `installed`, which is given its raw pointer: members are destroyed in
    // reverse order, so the installation ends before the service itself goes.
    std::unique_ptr<platform::FontService> fontService = platform::CreateSdlFontService();
    platform::ScopedServices installed{platform::InstalledServicesWith(fontService.get())};
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CInterface> ui;
};

TEST_F(SdlTextTest, ShadowLiesRightAndBelowTheText) {
    const std::vector<uint32_t> px = DrawFrame(0, "Velmora");
    const Ink ink = FindInk(px);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 100);
    EXPECT_GE(ink.top, 100);
    // The last pixel in each limit is left for the shadow. The 32 is the height of 24 points at 96
    // dots per inch: 24 * 96 / 72.
    EXPECT_LE(ink.right, 100 + Width(0, "Velmora") + 1);
    EXPECT_LE(ink.bottom, 100 + 32 + 1);
    EXPECT_GT(ink.white, 50);
    EXPECT_GT(ink.red, 10);
    // The shadow is offset by one pixel right and down only.
    EXPECT_FALSE(ColumnHas(px, ink.left, ink.top, ink.bottom, Reddish));
    EXPECT_FALSE(RowHas(px, ink.top, ink.left, ink.right, Reddish));
    // The bottom and right edges belong to the shadow alone: when the lowest white row is y, its
    // shadow reaches y + 1 and the box ends there.
    EXPECT_FALSE(RowHas(px, ink.bottom, ink.left, ink.right, Whiteish));
    EXPECT_FALSE(ColumnHas(px, ink.right, ink.top, ink.bottom, Whiteish));
}

TEST_F(SdlTextTest, StrokeSurroundsTheText) {
    const std::vector<uint32_t> px = DrawFrame(1, "Velmora");
    const Ink ink = FindInk(px);
    ASSERT_FALSE(ink.Empty());
    // The line is placed at 100, and the stroke may reach one pixel further out on the left and at
    // the top, hence 99.
    EXPECT_GE(ink.left, 99);
    EXPECT_GE(ink.top, 99);
    EXPECT_GT(ink.white, 50);
    EXPECT_GT(ink.red, 10);
    // The main colour sits one pixel inside the stroke on every side.
    EXPECT_FALSE(ColumnHas(px, ink.left, ink.top, ink.bottom, Whiteish));
    EXPECT_FALSE(ColumnHas(px, ink.right, ink.top, ink.bottom, Whiteish));
    EXPECT_FALSE(RowHas(px, ink.top, ink.left, ink.right, Whiteish));
    EXPECT_FALSE(RowHas(px, ink.bottom, ink.left, ink.right, Whiteish));
    // The outermost column may hold only pale edge pixels that fail Reddish, so the first three
    // columns are searched for the stroke's colour.
    bool redAtTheLeft = false;
    for (int x = ink.left; x <= ink.left + 2; ++x) redAtTheLeft |= ColumnHas(px, x, ink.top, ink.bottom, Reddish);
    EXPECT_TRUE(redAtTheLeft);
}

// Fonts 0 and 1 differ in their effect as well as in the case of the name, so their equal widths
// also show that shadow and stroke do not change the measured width.
TEST_F(SdlTextTest, FacesAreFoundByNameAndUnknownNamesStillDraw) {
    // The registered serif face, found whatever the case, and the default
    // face for a name nobody registered: different widths, both drawn.
    EXPECT_EQ(Width(0, "Velmora text"), Width(1, "Velmora text"));
    EXPECT_NE(Width(2, "Velmora text"), Width(0, "Velmora text"));
    EXPECT_GT(Width(2, "Velmora text"), 0);
    EXPECT_FALSE(FindInk(DrawFrame(2, "Velmora")).Empty());
    // No bold face is registered: the library's bold is wider.
    EXPECT_GT(Width(3, "Velmora text"), Width(4, "Velmora text"));
    // 24 points are 32 pixels at 96 dots per inch; the line is a little taller.
    TextSize size;
    ui->MeasureText(4, "Velmora", size);
    EXPECT_GE(size.height, 32);
    EXPECT_LE(size.height, 40);
}

TEST_F(SdlTextTest, CodePageBytesAreDrawnAsTheirCharacters) {
    // 0x80 is the euro sign and 0xE9 e-acute in the content's code page; a
    // face without them would show the same missing-glyph box for both.
    EXPECT_GT(Width(4, "\x80"), 0);
    EXPECT_NE(Width(4, "\x80"), Width(4, "\xE9"));
    // No kerning: the parts differ from the whole only by the overhang of
    // the glyphs at their ends.
    EXPECT_NEAR(Width(4, "caf\xE9"), Width(4, "caf") + Width(4, "\xE9"), 2);
    // 0x93 and 0x94 are the curly quotes of Windows-1252.
    EXPECT_FALSE(FindInk(DrawFrame(4, "\x80 \x93\x94 \xE9")).Empty());
}

TEST_F(SdlTextTest, LinesWiderThanTheWidestTextureStillShow) {
    std::string text;
    while (Width(4, text.c_str()) < 3000) text += "Velmora ";
    // Placed so the part beyond the first 2048 pixels is on the screen.
    device->Clear(kBackground);
    // DrawFrame places its line at x 100, so this frame is written out with a start left of the
    // screen.
    ASSERT_TRUE(device->BeginScene());
    ui->BeginText();
    // A line at least 3000 pixels wide that starts at -2100 reaches 900 or more, past the right
    // edge at 800. Its first 2048 pixels end at -52, so whatever shows comes from the part after
    // them.
    ui->DrawTextLine(4, -2100.0f, 100.0f, 0, text.c_str(), 255);
    ui->EndText();
    device->EndScene();
    ASSERT_EQ(device->Present(), platform::DeviceResult::Ok);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadFrame(px, w, h));
    const Ink ink = FindInk(px);
    ASSERT_FALSE(ink.Empty());
    // Ink near both edges shows that the rest of the line spans the screen; the 20 pixels of slack
    // allow for a gap between words.
    EXPECT_LT(ink.left, 20);
    EXPECT_GT(ink.right, 780);
}

TEST_F(SdlTextTest, CachedStringsSurviveAReset) {
    ASSERT_FALSE(FindInk(DrawFrame(0, "Velmora")).Empty());
    // Read after the first draw, so an equal count at the end proves that the second draw did not
    // rasterise the string again.
    const uint64_t rasterised = fontService->GetStats().rasterised;
    // The interface is told before the reset and again after it; the second draw relies on both
    // calls having been made in this order.
    ui->OnLostDevice();
    ASSERT_EQ(device->Reset(velmora_test::HeadlessParams()), platform::DeviceResult::Ok);
    ui->OnResetDevice();
    const Ink ink = FindInk(DrawFrame(0, "Velmora"));
    EXPECT_FALSE(ink.Empty());
    EXPECT_GT(ink.white, 50);
    EXPECT_EQ(fontService->GetStats().rasterised, rasterised);
}

}  // namespace

namespace {

TEST(SdlFontService, KeepsItsOwnCopyOfTheBytes) {
    std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    std::string bytes = ReadWholeFile(VELMORA_SOURCE_DIR "/sample/content/interface/fonts/DejaVuSerif.ttf");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(fonts->AddFontMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
    // Overwriting makes a kept pointer fail for certain, while bytes that were merely freed could
    // still look intact. The font is created only afterwards, so it has to come from the service's
    // own copy.
    std::fill(bytes.begin(), bytes.end(), '\0');  // the caller frees its copy
    const platform::FontId font = fonts->CreateFont("DEJAVU SERIF", 16, false, false);
    ASSERT_NE(font, 0u);
    EXPECT_GT(fonts->MeasureText(font, "Velmora", 7).width, 0);
    fonts->DestroyFont(font);
}

// With the family's own bold and italic faces registered, the asked style
// is drawn from them, not made by the library from the regular face.
TEST(SdlFontService, BoldAndItalicComeFromTheFamilysOwnFaces) {
    const std::string folder = "/usr/share/fonts/truetype/dejavu/";
    const std::string regular = ReadWholeFile(VELMORA_SOURCE_DIR "/sample/content/interface/fonts/DejaVuSerif.ttf");
    const std::string bold = ReadWholeFile((folder + "DejaVuSerif-Bold.ttf").c_str());
    const std::string italic = ReadWholeFile((folder + "DejaVuSerif-Italic.ttf").c_str());
    // ReadWholeFile returns an empty string for a missing file, so a system without these two
    // faces skips the test instead of failing it.
    if (bold.empty() || italic.empty()) GTEST_SKIP() << "no DejaVu Serif bold and italic faces in " << folder;
    auto add = [](platform::FontService& fonts, const std::string& bytes) {
        return fonts.AddFontMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    // Creates and destroys a font for each measurement. The 12 is the length of the text in bytes.
    auto width = [](platform::FontService& fonts, const char* face, bool b, bool i) {
        const platform::FontId font = fonts.CreateFont(face, 32, b, i);
        const int w = fonts.MeasureText(font, "Velmora text", 12).width;
        fonts.DestroyFont(font);
        return w;
    };

    // A service that knows only the regular face gives the widths to compare with: the plain one,
    // and the bold that is made from it.
    std::unique_ptr<platform::FontService> onlyRegular = platform::CreateSdlFontService();
    ASSERT_EQ(add(*onlyRegular, regular), 1);
    const int plain = width(*onlyRegular, "DejaVu Serif", false, false);
    const int madeBold = width(*onlyRegular, "DejaVu Serif", true, false);

    std::unique_ptr<platform::FontService> family = platform::CreateSdlFontService();
    ASSERT_EQ(add(*family, regular), 1);
    ASSERT_EQ(add(*family, bold), 1);
    ASSERT_EQ(add(*family, italic), 1);
    const int realBold = width(*family, "dejavu serif", true, false);
    // Asking for the bold face by its full name without a style gives the reference width. An
    // equal width for the family name with bold means that the face was found and not thickened a
    // second time.
    EXPECT_EQ(realBold, width(*family, "DejaVu Serif Bold", false, false)) << "the bold face, drawn as it is";
    EXPECT_NE(realBold, madeBold);
    EXPECT_NE(realBold, plain);
    EXPECT_EQ(width(*family, "DejaVu Serif", false, true), width(*family, "DejaVu Serif Italic", false, false));
    EXPECT_EQ(width(*family, "DejaVu Serif", false, false), plain) << "the regular face is still the plain one";
}

// Placement and wrapping use the measured width, so a line must measure
// as wide as it is drawn, for the regular face, the family's bold face and
// the bold the library makes from the regular face.
TEST(SdlFontService, ALineMeasuresAsWideAsItIsDrawn) {
    const std::string regular = ReadWholeFile(VELMORA_SOURCE_DIR "/sample/content/interface/fonts/DejaVuSerif.ttf");
    const std::string bold = ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
    ASSERT_FALSE(regular.empty());
    auto add = [](platform::FontService& fonts, const std::string& bytes) {
        return fonts.AddFontMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    // Outlives the services, which give its textures back.
    fake::FakeDevice device{nullptr, {}, {2048, 2048, 1.0f, false}};
    std::unique_ptr<platform::FontService> onlyRegular = platform::CreateSdlFontService();
    ASSERT_EQ(add(*onlyRegular, regular), 1);
    std::unique_ptr<platform::FontService> family = platform::CreateSdlFontService();
    ASSERT_EQ(add(*family, regular), 1);
    // A bold face that is missing or refused only drops its case from the list; the other two
    // still run.
    const bool haveBold = !bold.empty() && add(*family, bold) == 1;
    struct Face {
        const char* name;
        platform::FontService* fonts;
        bool bold;
    };
    // Bold asked of the service without a bold face makes the library thicken the regular one,
    // which is the second case.
    std::vector<Face> faces = {{"regular", onlyRegular.get(), false}, {"synthetic bold", onlyRegular.get(), true}};
    if (haveBold) faces.push_back({"bold face", family.get(), true});  // where the system has it
    const char* const texts[] = {"Long ago the lamp was lit in this hall.", "Velmora Sample Begin Credits",
                                 "caf\xE9 \x80 \x93quoted\x94", "W", "Velmora_Sample"};
    for (const Face& face : faces) {
        for (int pixels : {12, 16, 21, 32, 48}) {
            const platform::FontId font = face.fonts->CreateFont("DejaVu Serif", pixels, face.bold, false);
            ASSERT_NE(font, 0u);
            for (const char* text : texts) {
                SCOPED_TRACE(std::string(face.name) + " " + std::to_string(pixels) + " px: " + text);
                const int measured = face.fonts->MeasureText(font, text, std::strlen(text)).width;
                // The fake device collects vertices over many draws, so the record is emptied to
                // leave only those of this line.
                device.draws.Clear();
                face.fonts->DrawText(font, device, 100, 50, 0xFFFFFFFFu, text, std::strlen(text));
                const std::vector<platform::Vertex>& drawn = device.draws.vertices;
                // Must stop here when nothing was drawn, as front() needs at least one vertex.
                ASSERT_FALSE(drawn.empty());
                float left = drawn.front().x, right = left;
                for (const platform::Vertex& v : drawn) {
                    left = std::min(left, v.x);
                    right = std::max(right, v.x);
                }
                // The left edge has to match the asked position exactly, while the width may
                // differ from the measured one by a pixel.
                EXPECT_EQ(left, 100.0f);
                EXPECT_NEAR(right - left, float(measured), 1.0f);
            }
            face.fonts->DestroyFont(font);
        }
    }
}

TEST(SdlFontService, RefusesWhatIsNotAFontOrASize) {
    std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    const std::string junk(4096, 'x');
    EXPECT_EQ(fonts->AddFontMemory(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()), 0);
    EXPECT_EQ(fonts->AddFontMemory(nullptr, 0), 0);
    // A height of zero or below makes no font, and 0 is the id that says so.
    EXPECT_EQ(fonts->CreateFont("Anything", 0, false, false), 0u);
    EXPECT_EQ(fonts->CreateFont("Anything", -16, false, false), 0u);
    // An unknown name falls back to the built-in face.
    const platform::FontId font = fonts->CreateFont("Anything", 16, true, true);
    ASSERT_NE(font, 0u);
    EXPECT_GT(fonts->MeasureText(font, "x", 1).width, 0);
    // An id that this service never gave out measures as zero wide.
    EXPECT_EQ(fonts->MeasureText(font + 100, "x", 1).width, 0);
    fonts->DestroyFont(font);
    // The second call is deliberate: it passes an id that is already gone.
    fonts->DestroyFont(font);
}

// A damaged face whose lines measure below zero and thousands of pixels high
// would be rendered into gigabytes: it makes no font.
TEST(SdlFontService, RefusesAFaceWhoseLinesAreAbsurdlyHigh) {
    std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    const std::string bytes = ReadWholeFile(VELMORA_SOURCE_DIR "/tests/text/corpus/fuzz_font/lines-below-zero.ttf");
    ASSERT_FALSE(bytes.empty());
    // The damaged face still registers; it is refused only when a font of a given size is asked
    // for.
    ASSERT_EQ(fonts->AddFontMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
    // The same two heights that the font fuzzer asks for.
    for (int pixels : {13, 41}) EXPECT_EQ(fonts->CreateFont("Fuzz Face", pixels, false, false), 0u) << pixels;
    // A sound face of the same family makes fonts of both sizes.
    std::unique_ptr<platform::FontService> sound = platform::CreateSdlFontService();
    // Goes into a service of its own, as both files carry the same family name and the damaged
    // face could otherwise be the one found.
    const std::string original = ReadWholeFile(VELMORA_SOURCE_DIR "/tests/text/corpus/fuzz_font/regular.ttf");
    ASSERT_EQ(sound->AddFontMemory(reinterpret_cast<const uint8_t*>(original.data()), original.size()), 1);
    for (int pixels : {13, 41}) {
        const platform::FontId font = sound->CreateFont("Fuzz Face", pixels, false, false);
        EXPECT_NE(font, 0u) << pixels;
        sound->DestroyFont(font);
    }
}

}  // namespace

namespace {

TEST(SampleFonts, TheSampleGamesTableNamesTheFaceItShips) {
    velmora_test::UseHeadlessDrivers();
    TempDir dir;
    // Works on a copy in the temporary working folder, so the archives are built there and the
    // source tree stays as it was.
    std::filesystem::copy(VELMORA_SOURCE_DIR "/sample/content", dir.path(), std::filesystem::copy_options::recursive);
    dir.MakeFolder("data");
    ASSERT_GT(BuildArchive("interface"), 0);
    ASSERT_GT(BuildArchive("text"), 0);
    // The order of these declarations matters as in the fixture: the interface comes last, so it
    // is destroyed first, and the installation ends before the font service goes.
    CFileCache cache;
    std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    platform::ScopedServices installed{platform::InstalledServicesWith(fonts.get())};
    CInterface ui;

    for (int i = 0; i < kMaxFonts; ++i) {
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(ui.fonts[i], nullptr) << i;
        EXPECT_NE(ui.fonts[i]->font, 0u) << i;
    }
    EXPECT_EQ(ui.colours[2] >> 24, 0xFFu);  // the effect colour is opaque
    // Font 6 is the serif face at 12 points, not the built-in sans.
    const platform::FontId fallback = fonts->CreateFont("No Such Face", PixelHeightForPoints(12), false, false);
    TextSize serif;
    ui.MeasureText(6, "Velmora Sample Begin Credits", serif);
    EXPECT_GT(serif.width, 0);
    EXPECT_NE(serif.width, fonts->MeasureText(fallback, "Velmora Sample Begin Credits", 28).width);
    fonts->DestroyFont(fallback);
    char title[256];
    EXPECT_TRUE(ui.GetText("title", title));
    EXPECT_STREQ(title, "Velmora Sample");
}

}  // namespace
