// What a conversation draws: the portrait at the lower left, the row's text
// in the bottom bar's rectangle, the choice box with its two answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "dialogue_fixture.h"
#include "engine/display_device.h"
#include "engine/sprite.h"
#include "fake/fake_fonts.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "runtime/interface.h"

namespace dialogue_test {
namespace {

// Alpha sits in the top byte, which is what Extent shifts out. Both values are opaque and differ
// only in tint, so the colour of a text line tells whether interface colour 0 or colour 3 was
// used.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Adds fake fonts, a fake image decoder and a fake device to the dialogue fixture, so that Render
// can be checked by what it submits. A test brings the conversation to some moment with the base's
// helpers, calls RenderFrame, then reads text lines from fonts.draws and pictures through
// PictureDraws and Extent.
class DialogueRenderTest : public DialogueFixture {
protected:
    void SetUp() override {
        DialogueFixture::SetUp();
        // Starts from a copy of the services installed at this point, so only pictures and fonts
        // are replaced. The base SetUp must therefore have run first.
        platform::Services more = platform::GetServices();
        more.images = &decoder;
        more.fonts = &fonts;
        drawing.emplace(more);
        previousDevice_ = gDevice;
        gDevice = &device;
        previousMax_[0] = gMaxTextureWidth;
        previousMax_[1] = gMaxTextureHeight;
        gMaxTextureWidth = gMaxTextureHeight = 1024;
        ui = std::make_unique<CInterface>();
        ui->colours[0] = kWhite;
        ui->colours[3] = kGreen;
        // The second argument grows by 4/3 into pixels: 12 gives 16, 9 gives 12 and 15 gives 20.
        // The three heights differ, so PixelHeightOf alone tells which font slot drew a line.
        ui->fonts[8] = new CGameFont("Talk", 12, 0);   // 16 pixels high
        ui->fonts[9] = new CGameFont("Small", 9, 0);   // 12 pixels
        ui->fonts[10] = new CGameFont("Answer", 15, 0);  // 20 pixels
        // The portraits differ in width and in height, so the position of a drawn picture shows
        // whose it is.
        WritePicture("scenes/portraits/anna.png", 100, 150);
        WritePicture("scenes/portraits/marek.png", 80, 120);
        WritePicture("interface/dialogue_box.png", 620, 200);
    }
    void TearDown() override {
        // The interface and the dialogue go while the fake device and the drawing services are
        // still in place; the base fixture, set up first, is taken down last.
        ui.reset();
        dialogue.reset();
        gDevice = previousDevice_;
        gMaxTextureWidth = previousMax_[0];
        gMaxTextureHeight = previousMax_[1];
        drawing.reset();
        DialogueFixture::TearDown();
    }

    void WritePicture(const std::string& path, int width, int height) {
        const auto bytes = fake::EncodeFakeImage(width, height, true, 0xFF808080u);
        dir.Write(path, std::string(bytes.begin(), bytes.end()));
    }

    // Renders one frame; the triangle draws and text lines it made.
    void RenderFrame() {
        // Both logs are emptied first, so whatever a test counts belongs to this one frame.
        // PictureDraws and Extent read the copy kept in frameDraws.
        device.draws.Clear();
        fonts.draws.clear();
        dialogue->Render();
        frameDraws = device.draws;
    }
    // The pictures drawn (text boxes of the fake fonts have no texture).
    std::vector<fake::DrawCall> PictureDraws() const {
        std::vector<fake::DrawCall> pictures;
        for (const auto& call : frameDraws.TriangleCalls())
            if (call.texture != 0) pictures.push_back(call);
        return pictures;
    }
    struct Box {
        float left, top, right, bottom;
        uint8_t alpha;
    };
    // The extent of one triangle draw (a picture's tile).
    Box Extent(const fake::DrawCall& call) const {
        const auto vertices = frameDraws.Vertices(call);
        // The bounds start inverted, so the first vertex replaces all four. Alpha comes from the
        // last vertex read and stands for the whole picture as long as its corners share one
        // value.
        Box box{1e9f, 1e9f, -1e9f, -1e9f, 0};
        for (const auto& v : vertices) {
            box.alpha = uint8_t(v.argb >> 24);
            box.left = std::min(box.left, v.x);
            box.top = std::min(box.top, v.y);
            box.right = std::max(box.right, v.x);
            box.bottom = std::max(box.bottom, v.y);
        }
        return box;
    }
    // A question with two answers, played until its choice box is fully up.
    void UpToTheChoice() {
        dialogue->LoadBox();
        AddRow("ask", "A1", "Which?", nullptr, "anna");
        AddRow("ask", "B1", "This one.");
        AddRow("ask", "C1", "That one.");
        AddRow("ask", "A2", "Fine.");
        // At volume zero no voice plays, so the question waits and the Click below is what opens
        // the choice.
        state->options.soundVolume = 0;
        loop->RunScript("conv ask", nullptr);
        UntilShown();
        Click();
        // On failure ASSERT_TRUE returns from this helper only; the calling test carries on with
        // the failure recorded.
        ASSERT_TRUE(RunUntil([&] { return dialogue->choiceState == CDialogue::kChoiceUp; }, 1.0f));
    }
    int PixelHeightOf(const fake::TextDraw& draw) const {
        // An unknown font gives -1, which matches no expected height, so the check fails instead
        // of reading through a null pointer.
        const fake::FakeFont* font = fonts.Font(draw.font);
        return font != nullptr ? font->pixelHeight : -1;
    }

    // The services in drawing point at the decoder and the fonts, so these two are declared before
    // it and destroyed after it.
    fake::FakeImageDecoder decoder;
    fake::FakeFonts fonts;
    std::optional<platform::ScopedServices> drawing;
    fake::FakeHost host;
    fake::FakeDevice device{&host, {}, platform::DeviceCaps{1024, 1024, 1.0f, false}};
    fake::FrameDraws frameDraws;
    std::unique_ptr<CInterface> ui;

private:
    platform::Device* previousDevice_ = nullptr;
    int32_t previousMax_[2] = {};
};

TEST_F(DialogueRenderTest, ThePortraitStandsAtTheLowerLeftAndTheTextInTheBottomBar) {
    AddRow("talk", "A1", "Hello there.", nullptr, "anna");
    AddRow("talk", "A2", "And again.", nullptr, "marek");
    loop->RunScript("conv talk", nullptr);
    UntilShown();
    RenderFrame();
    const auto calls = PictureDraws();
    ASSERT_EQ(calls.size(), 1u);
    // Anna's picture is 100 by 150. Centred on x 92 its left edge is 92 - 50 = 42, and with its
    // foot at y 600 its top is 600 - 150 = 450.
    const Box portrait = Extent(calls[0]);
    EXPECT_FLOAT_EQ(portrait.left, 42.0f) << "centred on x 92";
    EXPECT_FLOAT_EQ(portrait.top, 450.0f) << "standing on the bottom of the screen";
    EXPECT_EQ(portrait.alpha, 255);
    ASSERT_EQ(fonts.draws.size(), 1u);
    EXPECT_EQ(fonts.draws[0].text, "Hello there.");
    EXPECT_EQ(PixelHeightOf(fonts.draws[0]), 16) << "font 8";
    EXPECT_EQ(fonts.draws[0].x, 188) << "left-aligned in the shrunk rectangle";
    EXPECT_EQ(fonts.draws[0].y, 531);
    EXPECT_EQ(fonts.draws[0].argb, kWhite);

    // The next speaker's portrait fades in while the first fades out.
    Click();
    // Has to end inside both fades: a longer run would finish them, and the checks below for
    // alphas strictly between 0 and 255 would fail.
    Run(0.15f);
    RenderFrame();
    const auto both = PictureDraws();
    ASSERT_EQ(both.size(), 2u);
    // The leaving portrait is drawn first, the new one after it. Marek's picture is 80 by 120,
    // hence left 92 - 40 = 52 and top 600 - 120 = 480.
    const Box leaving = Extent(both[0]);
    const Box coming = Extent(both[1]);
    EXPECT_FLOAT_EQ(leaving.left, 42.0f);
    EXPECT_FLOAT_EQ(coming.left, 52.0f);
    EXPECT_FLOAT_EQ(coming.top, 480.0f);
    EXPECT_GT(leaving.alpha, 0);
    EXPECT_LT(leaving.alpha, 255);
    EXPECT_GT(coming.alpha, 0);
    EXPECT_LT(coming.alpha, 255);
    ASSERT_EQ(fonts.draws.size(), 2u);
    EXPECT_EQ(fonts.draws[0].text, "Hello there.");
    EXPECT_EQ(fonts.draws[1].text, "And again.");
}

TEST_F(DialogueRenderTest, TheSamePortraitStaysAtFullAlphaFromRowToRow) {
    AddRow("talk", "A1", "One.", nullptr, "anna");
    AddRow("talk", "A2", "Two.", nullptr, "anna");
    loop->RunScript("conv talk", nullptr);
    UntilShown();
    Click();
    // Stops while the two texts are still changing over. A portrait that faded with its row would
    // be drawn twice here, or at less than full alpha.
    Run(0.1f);
    RenderFrame();
    const auto calls = PictureDraws();
    ASSERT_EQ(calls.size(), 1u) << "drawn once";
    EXPECT_EQ(Extent(calls[0]).alpha, 255);
}

TEST_F(DialogueRenderTest, ALongRowUsesTheSmallerFont) {
    // 16-pixel font: 8 pixels a character, so about 74 characters a line.
    std::string text;
    // Forty times ten characters make 400, more than five lines of 74, which is past the three
    // lines the larger font may fill.
    for (int i = 0; i < 40; ++i) text += "word word ";
    AddRow("talk", "A1", text.c_str(), nullptr, "nobody");
    loop->RunScript("conv talk", nullptr);
    UntilShown();
    RenderFrame();
    EXPECT_TRUE(PictureDraws().empty()) << "a missing portrait draws nothing";
    ASSERT_FALSE(fonts.draws.empty());
    for (const auto& draw : fonts.draws) EXPECT_EQ(PixelHeightOf(draw), 12) << "font 9";
}

TEST_F(DialogueRenderTest, FourLinesOrMoreOfTheTalkFontTakeTheSmallerFont) {
    // Words of 40 letters: 320 pixels in font 8, so one a line of the 599-pixel
    // rectangle; in font 9 (6 pixels a letter) two fit a line.
    const std::string word(40, 'w');
    struct Case {
        int words;  // lines in font 8
        int pixelHeight;
        size_t linesDrawn;
    };
    // Four words fill four lines in font 8 and so switch to font 9. There two words and a blank
    // take 81 * 6 = 486 of the 599 pixels and a third does not fit, so four words give two lines
    // and five give three.
    const Case cases[] = {{1, 16, 1}, {2, 16, 2}, {3, 16, 3}, {4, 12, 2}, {5, 12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        std::string text = word;
        for (int i = 1; i < c.words; ++i) text += " " + word;
        // Rows of earlier cases stay in the node, so each case needs a conversation name of its
        // own to find only its own row.
        const std::string name = "talk" + std::to_string(c.words);
        AddRow(name.c_str(), "A1", text.c_str(), nullptr, "anna");
        loop->RunScript(("conv " + name).c_str(), nullptr);
        UntilShown();
        RenderFrame();
        ASSERT_EQ(fonts.draws.size(), c.linesDrawn);
        for (const auto& draw : fonts.draws) EXPECT_EQ(PixelHeightOf(draw), c.pixelHeight);
        Click();
        Run(1.0f);
        ASSERT_EQ(dialogue->currentRow, nullptr) << "the conversation ended";
    }
}

TEST_F(DialogueRenderTest, TheChoiceBoxShowsBothAnswersAndHidesTheRowText) {
    UpToTheChoice();
    gMouseX = 400.0f;
    gMouseY = 450.0f;  // the second strip
    // The hovered answer is worked out in the update, not while drawing, so a frame has to pass
    // after the pointer moves.
    Frame();
    RenderFrame();
    ASSERT_EQ(fonts.draws.size(), 2u) << "the answers only";
    EXPECT_EQ(fonts.draws[0].text, "This one.");
    EXPECT_EQ(fonts.draws[1].text, "That one.");
    for (const auto& draw : fonts.draws) EXPECT_EQ(PixelHeightOf(draw), 20) << "font 10";
    EXPECT_EQ(fonts.draws[0].argb, kGreen) << "not hovered: colour 3";
    EXPECT_EQ(fonts.draws[1].argb, kWhite) << "hovered: colour 0";
    // Centred in the strips (253..723 wide, 346..426 and 426..506 high).
    EXPECT_EQ(fonts.draws[0].x, 253 + (470 - 9 * 10) / 2);
    // The text is centred in its strip: 346 + 30 = 376 here and 426 + 30 = 456 for the second
    // answer.
    EXPECT_EQ(fonts.draws[0].y, 346 + (80 - 20) / 2);
    EXPECT_EQ(fonts.draws[1].y, 426 + (80 - 20) / 2);
    // Other pictures, such as a portrait, may share the frame, so the box is looked for by its
    // corner rather than by its place in the list.
    bool boxDrawn = false;
    for (const auto& call : PictureDraws()) {
        const Box box = Extent(call);
        if (box.left == 178.0f && box.top == 326.0f) boxDrawn = true;
    }
    EXPECT_TRUE(boxDrawn) << "the box picture at the choice rectangle's corner";
}

TEST_F(DialogueRenderTest, ThePickedAnswerShowsWhileTheChoiceBoxFadesOut) {
    UpToTheChoice();
    ClickAt(400.0f, 450.0f);  // the second strip
    Frame();
    ASSERT_EQ(dialogue->choiceState, CDialogue::kChoiceOut);
    RenderFrame();
    std::vector<std::string> rows, answers;
    // The picked text is on screen twice, as a fading answer and as the new row, so the lines are
    // sorted by font height: 16 pixels is row text, the rest are answers.
    for (const auto& draw : fonts.draws) (PixelHeightOf(draw) == 16 ? rows : answers).push_back(draw.text);
    EXPECT_EQ(answers, (std::vector<std::string>{"This one.", "That one."})) << "font 10, fading";
    EXPECT_EQ(rows, std::vector<std::string>{"That one."}) << "font 8, fading in";
}

TEST_F(DialogueRenderTest, ARowFadedOutDrawsNothing) {
    AddRow("talk", "A1", "Hello there.", nullptr, "anna");
    AddRow("talk", "A2", "And again.", nullptr, "marek");
    loop->RunScript("conv talk", nullptr);
    UntilShown();
    Click();
    UntilShown();
    // Gives the first row's fade time to finish, whatever is left of it once the second row is
    // fully shown.
    Run(0.5f);
    RenderFrame();
    ASSERT_EQ(fonts.draws.size(), 1u) << "the first row at alpha 0 is not drawn";
    EXPECT_EQ(fonts.draws[0].text, "And again.");
}

TEST_F(DialogueRenderTest, NothingIsDrawnWhenNoConversationIsShownAndDeviceEventsReachThePictures) {
    RenderFrame();
    EXPECT_TRUE(frameDraws.calls.empty());
    EXPECT_TRUE(fonts.draws.empty());
    // Called twice on purpose: a repeated load must do no harm.
    dialogue->LoadBox();
    dialogue->LoadBox();
    AddRow("talk", "A1", "One.", nullptr, "anna");
    ASSERT_TRUE(dialogue->StartConversation("talk", -1));
    // The device is lost and reset after the portrait was chosen but before it is drawn, so the
    // last check shows that the picture survives the pair.
    dialogue->OnLostDevice();
    dialogue->OnResetDevice();
    UntilShown();
    RenderFrame();
    EXPECT_EQ(PictureDraws().size(), 1u);
}

}  // namespace
}  // namespace dialogue_test
