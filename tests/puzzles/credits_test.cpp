// The credits: the file's blocks, headings and pictures, their layout in the
// column and the endless scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "fake/fake_fonts.h"
#include "interface/interface_fixture.h"
#include "puzzles/credits.h"

namespace iface_test {
namespace {

class CreditsTest : public InterfaceTest {
protected:
    CreditsTest() {
        for (int number : {6, 8, 9}) ui->fonts[number] = new CGameFont("Test Face", 8 + number, 0);
    }
    ~CreditsTest() override {
        for (int number : {6, 8, 9}) {
            delete ui->fonts[number];
            ui->fonts[number] = nullptr;
        }
    }
    // The text archive with the credits file; written once, before the file
    // cache first opens it.
    void WriteCredits(const std::string& text) { ::WriteArchive("text", {{"text\\credits.txt", text}}); }
    // The height one line of a font takes in the column.
    int LineHeight(int font) {
        TextSize size;
        ui->MeasureTextInRect(font, {420, 0, 780, 100}, "Line", size, 1);
        return size.height;
    }
    // Each drawn text with its font and top, top to bottom (text is flushed
    // font by font).
    std::vector<std::tuple<std::string, int, int>> Drawn() const {
        std::vector<std::tuple<std::string, int, int>> drawn;
        for (const fake::TextDraw& draw : fonts.draws) {
            int number = 0;
            for (int n : {6, 8, 9})
                if (ui->fonts[n] != nullptr && ui->fonts[n]->font == draw.font) number = n;
            drawn.emplace_back(draw.text, number, draw.y);
        }
        std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return std::get<2>(a) < std::get<2>(b); });
        return drawn;
    }
    fake::FakeFonts fonts;
    platform::ScopedServices withFonts{platform::InstalledServicesWith(&fonts)};
};

TEST_F(CreditsTest, BlocksMakeHeadingsAndTheirLinesInFileOrder) {
    WriteCredits(
        "Velmora\r\n"
        "\n"
        "\"Art and \"\"Light\"\"\"\n"
        "Ada Quill\n"
        " \n"
        "\n"
        "Fen Morrow\n");
    CCredits credits;
    ASSERT_EQ(credits.entries.size(), 4u);
    const std::vector<std::pair<std::string, int>> want = {
        {"Velmora", 2}, {"Art and \"Light\"", 1}, {"Ada Quill", 0}, {"Fen Morrow", 2}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(credits.entries[i].text, want[i].first);
        EXPECT_EQ(credits.entries[i].style, want[i].second) << i;
        EXPECT_EQ(credits.entries[i].picture, nullptr);
    }
}

TEST_F(CreditsTest, EntriesAreLaidOutDownTheColumnWithAGapAboveEveryBlock) {
    Picture("interface\\credits_logo.png", 100, 40);
    WriteCredits("Velmora\n\nArt\nAda Quill\n\nInterface\\Credits_Logo.PNG\nFen Morrow\n");
    CCredits credits;
    ASSERT_EQ(credits.entries.size(), 5u);
    ASSERT_NE(credits.entries[3].picture, nullptr);
    EXPECT_EQ(credits.entries[3].picture->imageWidth, 100);
    credits.scroll = 100.7f;
    device.draws.Clear();
    credits.Render();

    const int h6 = LineHeight(6), h8 = LineHeight(8), h9 = LineHeight(9);
    int y = 100 + h8;  // the first heading's gap
    const int velmora = y;
    y += h8 + h9;
    const int art = y;
    y += h9;
    const int ada = y;
    y += h6;
    // The picture heads its block: the gap of its measured text, then the
    // picture itself, 40 high, then at once the next line.
    TextSize pictureText;
    ui->MeasureTextInRect(9, {420, 0, 780, 100}, credits.entries[3].text.c_str(), pictureText, 1);
    y += pictureText.height + 40;
    const int fen = y;
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(std::get<0>(drawn[0]), "Velmora");
    EXPECT_EQ(std::get<1>(drawn[0]), 8);
    EXPECT_EQ(std::get<2>(drawn[0]), velmora);
    EXPECT_EQ(std::get<1>(drawn[1]), 9);
    EXPECT_EQ(std::get<2>(drawn[1]), art);
    EXPECT_EQ(std::get<1>(drawn[2]), 6);
    EXPECT_EQ(std::get<2>(drawn[2]), ada);
    EXPECT_EQ(std::get<0>(drawn[3]), "Fen Morrow");
    EXPECT_EQ(std::get<1>(drawn[3]), 6);
    EXPECT_EQ(std::get<2>(drawn[3]), fen);
    // The picture, centred in the column.
    bool pictureDrawn = false;
    for (const auto& call : device.draws.TriangleCalls()) {
        const auto vertices = device.draws.Vertices(call);
        if (!vertices.empty() && vertices[0].x == 420 + (360 - 100) / 2) pictureDrawn = true;
    }
    EXPECT_TRUE(pictureDrawn);
}

TEST_F(CreditsTest, TheListScrollsUpAndStartsAgainOnceItHasPassedTheTop) {
    WriteCredits("Velmora\nAda Quill\n");
    CCredits credits;
    EXPECT_EQ(credits.scroll, 528.0f);
    credits.Update(2.0f);
    EXPECT_EQ(credits.scroll, 428.0f);
    credits.Render();
    EXPECT_EQ(credits.scroll, 428.0f);
    credits.scroll = 72.0f - float(LineHeight(9) * 2 + LineHeight(6));
    credits.Render();
    EXPECT_EQ(credits.scroll, 72.0f - float(LineHeight(9) * 2 + LineHeight(6)));  // still at the top
    // The last line ends above the band's top: round again from the bottom.
    credits.scroll = 72.0f - float(LineHeight(9) * 2 + LineHeight(6)) - 1.0f;
    credits.Render();
    EXPECT_EQ(credits.scroll, 528.0f);
}

TEST_F(CreditsTest, WithoutTheFileNothingIsDrawnAndTheScrollStillGoesRound) {
    CCredits empty;
    EXPECT_TRUE(empty.entries.empty());
    empty.Update(10.0f);
    EXPECT_EQ(empty.scroll, 28.0f);
    empty.Render();
    EXPECT_EQ(empty.scroll, 528.0f);
}

TEST_F(CreditsTest, TheRestOfAnOverlongLineIsSkipped) {
    WriteCredits(std::string(600, 'x') + "\nNext\n");
    CCredits credits;
    ASSERT_EQ(credits.entries.size(), 2u);
    EXPECT_EQ(credits.entries[0].text, std::string(511, 'x'));
    EXPECT_EQ(credits.entries[1].text, "Next");
    EXPECT_EQ(credits.entries[1].style, 0);  // the second line of its block
}

}  // namespace
}  // namespace iface_test
