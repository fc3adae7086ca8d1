// The readers of "text\interface.txt" and "text\font.txt", and GetText.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "engine/file_cache.h"
#include "platform/fonts.h"
#include "files/mem_file_bytes.h"
#include "runtime/interface.h"
#include "runtime/interface_text.h"
#include "support/temp_dir.h"

namespace {

// Tests the readers of the two tab-separated text tables, the lookup built on the first, and two
// small conversions. The reader tests feed bytes through a memory file, while the GetText tests
// pack a real archive and let a CInterface load it when constructed. Both readers skip the header
// line and share one end rule: a line of fewer than five characters ends the table. ReadRows and
// ReadFonts close the memory file after reading, so the results they return have to stand on their
// own.
std::vector<InterfaceTextRow> ReadRows(const std::string& bytes) {
    std::vector<InterfaceTextRow> rows;
    MemFile* file = MakeMemFile(bytes);
    ReadInterfaceTextRows(file, [&](const InterfaceTextRow& row) {
        rows.push_back(row);
        // True asks the reader to go on to the next row.
        return true;
    });
    MemClose(file);
    return rows;
}

// One table text and the key and text pairs it must give, in file order.
struct RowCase {
    const char* name;
    std::string file;  // after the header line
    std::vector<std::pair<std::string, std::string>> rows;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class InterfaceRowTest : public ::testing::TestWithParam<RowCase> {};

// The header is added here, so the cases hold data rows alone. Whole lists are compared, which
// also catches rows that should have been skipped or left unread.
TEST_P(InterfaceRowTest, Rows) {
    const RowCase& c = GetParam();
    const std::vector<InterfaceTextRow> rows = ReadRows("key\ttext\ttranslation\n" + c.file);
    std::vector<std::pair<std::string, std::string>> got;
    for (const InterfaceTextRow& row : rows) got.emplace_back(row.key, row.text);
    EXPECT_EQ(got, c.rows);
}

// Longer than the 511 characters kept of a line, so the cut falls inside the text cell.
const std::string kLongText(600, 'y');

// A third cell replaces the text when it has at least two characters, so "ok" counts and "x" or
// "0" does not. "abcd" ends the table but "abcde" is a row. Six tabs are long enough not to end
// it, yet hold no key and are skipped. In LineCutAt511 the key and its tab take 5 characters,
// leaving 506 of text; the rest of that line is dropped and does not turn into a row. The zero
// padding reads as an empty line and so ends the table.
INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceRowTest,
    ::testing::Values(
        RowCase{"Plain", "pause\tPaused\nwelcome\tHello there\n", {{"pause", "Paused"}, {"welcome", "Hello there"}}},
        RowCase{"CrLfLines", "pause\tPaused\r\n", {{"pause", "Paused"}}},
        RowCase{"EmptyCellsCollapse", "taken\t\tThe name is taken\n", {{"taken", "The name is taken"}}},
        RowCase{"LongThirdCellReplaces", "pause\tPaused\tEn pause\n", {{"pause", "En pause"}}},
        RowCase{"ZeroThirdCellIgnored", "pause\tPaused\t0\n", {{"pause", "Paused"}}},
        RowCase{"OneCharacterThirdCellIgnored", "pause\tPaused\tx\n", {{"pause", "Paused"}}},
        RowCase{"TwoCharacterThirdCellReplaces", "pause\tPaused\tok\n", {{"pause", "ok"}}},
        RowCase{"FurtherCellsIgnored", "pause\tPaused\t0\textra\tmore\n", {{"pause", "Paused"}}},
        RowCase{"Quotes", "q\t\"Say \"\"hi\"\"\"\n", {{"q", "Say \"hi\""}}},
        RowCase{"QuotedThirdCell", "q\tfirst\t\"second\"\n", {{"q", "second"}}},
        RowCase{"ShortLineEndsTable", "pause\tPaused\nabcd\nwelcome\tHello\n", {{"pause", "Paused"}}},
        RowCase{"EmptyLineEndsTable", "pause\tPaused\n\nwelcome\tHello\n", {{"pause", "Paused"}}},
        RowCase{"FiveCharactersAreARow", "abcde\n", {{"abcde", ""}}},
        RowCase{"KeyWithoutTextIsEmpty", "nothing\n", {{"nothing", ""}}},
        RowCase{"SeparatorsOnlySkipped", "\t\t\t\t\t\npause\tPaused\n", {{"pause", "Paused"}}},
        RowCase{"KeyCutTo31", std::string(40, 'k') + "\tv\n", {{std::string(31, 'k'), "v"}}},
        RowCase{"LineCutAt511", "long\t" + kLongText + "\nnext\tafter\n",
                {{"long", std::string(511 - 5, 'y')}, {"next", "after"}}},
        RowCase{"ArchivePaddingIsAnEmptyLastLine", "pause\tPaused\n" + std::string(20, '\0'), {{"pause", "Paused"}}},
        RowCase{"HeaderOnly", "", {}}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return std::string(param.param.name); });

// The first line here looks like a proper row and is still dropped, so a table written without a
// header loses its first entry.
TEST(InterfaceRows, HeaderLineIsSkippedWhateverItHolds) {
    const std::vector<InterfaceTextRow> rows = ReadRows("title\tNot a row\npause\tPaused\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].key, "pause");
}

// A text table on the file cache, read by a real CInterface.
class GetTextTest : public ::testing::Test {
protected:
    // Constructs the interface last, because the constructor reads the table from the archive
    // packed just before.
    void Load(const std::string& rows) {
        dir.Write("text/interface.txt", "key\ttext\n" + rows);
        dir.MakeFolder("data");
        ASSERT_GT(BuildArchive("text"), 0);
        ui = std::make_unique<CInterface>();
    }
    TempDir dir;
    CFileCache cache;  // registers gFileCache
    // Declared after the cache, so it is destroyed first and the cache is still there while the
    // interface goes.
    std::unique_ptr<CInterface> ui;
};

// The two keys differ only in case and so are equal for the lookup; the earlier row hides the
// later one.
TEST_F(GetTextTest, CaseInsensitiveFirstMatchWins) {
    Load("continue\tClick to go on\nCONTINUE\tSecond\n");
    char out[32];
    EXPECT_TRUE(ui->GetText("Continue", out, sizeof out));
    EXPECT_STREQ(out, "Click to go on");
}

// Tried with a key shorter than the row's and one longer, since a comparison over only one of the
// two lengths would accept one of them. On failure the buffer holds a fixed message rather than
// old content.
TEST_F(GetTextTest, WholeKeyMustMatch) {
    Load("continue\tClick to go on\n");
    char out[32];
    EXPECT_FALSE(ui->GetText("cont", out, sizeof out));
    EXPECT_STREQ(out, "Interface Text Not Found");
    EXPECT_FALSE(ui->GetText("continued", out, sizeof out));
}

TEST_F(GetTextTest, CopyIsBoundedByTheCallersBuffer) {
    Load("long\t" + std::string(100, 'z') + "\n");
    char out[40];
    // Filled with a visible character, so that a missing terminator would show in the comparison
    // below.
    std::memset(out, '#', sizeof out);
    char small[8];
    EXPECT_TRUE(ui->GetText("long", small));  // the array's own size
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(small, "zzzzzzz");
    EXPECT_TRUE(ui->GetText("long", small, sizeof small));
    EXPECT_STREQ(small, "zzzzzzz");
    EXPECT_FALSE(ui->GetText("missing", small, sizeof small));
    // The message for a missing key obeys the same limit, so a caller cannot compare it with the
    // full text when the buffer is small; the return value tells.
    EXPECT_STREQ(small, "Interfa");
    EXPECT_TRUE(ui->GetText("long", out, sizeof out));
    EXPECT_EQ(std::string(out), std::string(39, 'z'));
}

// True with an empty text differs from a missing key, which returns false. "blank" has five
// characters, just enough to be a row.
TEST_F(GetTextTest, RowWithoutTextGivesAnEmptyText) {
    Load("blank\nnext\tvalue\n");
    char out[32];
    EXPECT_TRUE(ui->GetText("blank", out, sizeof out));
    EXPECT_STREQ(out, "");
}

// No file leaves an empty table, and lookups then fail in the usual way.
TEST(GetTextNoFile, MissingFileGivesAnEmptyTable) {
    TempDir dir;
    CFileCache cache;
    CInterface ui;
    EXPECT_TRUE(ui.textTable.empty());
    char out[32];
    EXPECT_FALSE(ui.GetText("title", out, sizeof out));
    EXPECT_STREQ(out, "Interface Text Not Found");
}

// --- text\font.txt -----------------------------------------------------------

FontTable ReadFonts(const std::string& rows) {
    FontTable table;
    MemFile* file = MakeMemFile("face\tsize\tstyle\teffect\n" + rows);
    ReadFontTable(file, table);
    MemClose(file);
    return table;
}

// The alpha comes first in the row and lands in the top byte: 128, 1, 2, 3 gives 0x80010203.
TEST(FontTable, ColourRowIsAlphaRedGreenBlue) {
    const FontTable t = ReadFonts("255\t255\t0\t0\n128\t1\t2\t3\n");
    ASSERT_EQ(t.colourCount, 2);
    EXPECT_EQ(t.colours[0], 0xFFFF0000u);
    EXPECT_EQ(t.colours[1], 0x80010203u);
    EXPECT_EQ(t.fontCount, 0);
}

// 256 becomes 0, 257 becomes 1 and -1 becomes 0xFF. Components wrap around and are not clamped.
TEST(FontTable, ComponentsKeepTheirLowEightBits) {
    const FontTable t = ReadFonts("1\t256\t257\t-1\n");
    ASSERT_EQ(t.colourCount, 1);
    EXPECT_EQ(t.colours[0], 0x010001FFu);
}

// The first cell decides the kind of row: a number from 1 to 255 starts a colour, anything else is
// a face name. A colour with alpha 0 can therefore not be written in this table.
TEST(FontTable, ZeroAndThreeHundredAreFontRows) {
    const FontTable t = ReadFonts("0\t10\tnormal\tnone\n300\t11\tnormal\tnone\nArial\t12\n");
    EXPECT_EQ(t.colourCount, 0);
    ASSERT_EQ(t.fontCount, 3);
    EXPECT_STREQ(t.fonts[0].face, "0");
    EXPECT_STREQ(t.fonts[1].face, "300");
    EXPECT_EQ(t.fonts[1].pointSize, 11);
    EXPECT_STREQ(t.fonts[2].face, "Arial");
    EXPECT_EQ(t.fonts[2].style, 0);  // missing cells are empty
}

// Words are found inside longer ones and in any case, so "semiBOLDitalic" sets two bits. Bold and
// italic are looked for in the third cell, shadow and stroke in the fourth.
TEST(FontTable, StyleAndEffectWordsAnywhereInTheirCells) {
    const FontTable t = ReadFonts(
        "A\t12\tBold\tShadow\n"
        "B\t12\tsemiBOLDitalic\toutlined stroke\n"
        "C\t12\tregular\tshadow+stroke\n"
        "D\t12\tshadow\tbold\n");
    ASSERT_EQ(t.fontCount, 4);
    EXPECT_EQ(t.fonts[0].style, font_style::kBold | font_style::kShadow);
    EXPECT_EQ(t.fonts[1].style, font_style::kBold | font_style::kItalic | font_style::kStroke);
    EXPECT_EQ(t.fonts[2].style, font_style::kShadow | font_style::kStroke);
    EXPECT_EQ(t.fonts[3].style, 0);  // the words count only in their own cell
}

// There is room for 12 colours. One more stops the reading altogether, so the font row after it is
// lost as well. The twelfth row has alpha 12, hence 0x0C000000.
TEST(FontTable, ThirteenthColourRowEndsTheFile) {
    std::string rows;
    for (int i = 1; i <= 13; ++i) rows += std::to_string(i) + "\t0\t0\t0\n";
    rows += "Late\t12\tnormal\tnone\n";
    const FontTable t = ReadFonts(rows);
    EXPECT_EQ(t.colourCount, 12);
    EXPECT_EQ(t.colours[11], 0x0C000000u);
    EXPECT_EQ(t.fontCount, 0);
}

// There is room for 11 fonts. Unlike a surplus colour, a surplus font is passed over and reading
// goes on, so the colour row behind it still counts.
TEST(FontTable, TwelfthFontRowIsSkippedAndLaterColoursCount) {
    std::string rows;
    for (int i = 0; i < 12; ++i) rows += "Face" + std::to_string(i) + "\t" + std::to_string(10 + i) + "\tx\ty\n";
    rows += "255\t0\t255\t0\n";
    const FontTable t = ReadFonts(rows);
    ASSERT_EQ(t.fontCount, 11);
    EXPECT_STREQ(t.fonts[10].face, "Face10");
    ASSERT_EQ(t.colourCount, 1);
    EXPECT_EQ(t.colours[0], 0xFF00FF00u);
}

// "abc" has three characters and ends the table before the second colour.
TEST(FontTable, SameEndRuleAsTheTextTable) {
    const FontTable t = ReadFonts("255\t1\t1\t1\nabc\n255\t2\t2\t2\n");
    EXPECT_EQ(t.colourCount, 1);
}

// 31 characters and the terminator fill the face, the same limit as for a key of the text table.
TEST(FontTable, FaceCutTo31) {
    const FontTable t = ReadFonts(std::string(40, 'f') + "\t12\n");
    ASSERT_EQ(t.fontCount, 1);
    EXPECT_EQ(std::string(t.fonts[0].face), std::string(31, 'f'));
}

// Points x 96 / 72, rounded to the nearest pixel: 10 gives 13.33 and so 13, 14 gives 18.67 and so
// 19. Negative sizes mirror the positive ones.
TEST(FontSizes, PointsAt96DotsPerInch) {
    EXPECT_EQ(PixelHeightForPoints(11), 15);
    EXPECT_EQ(PixelHeightForPoints(12), 16);
    EXPECT_EQ(PixelHeightForPoints(10), 13);
    EXPECT_EQ(PixelHeightForPoints(14), 19);
    EXPECT_EQ(PixelHeightForPoints(0), 0);
    EXPECT_EQ(PixelHeightForPoints(-11), -15);
}

}  // namespace

namespace {

// Bytes from 0xA0 up keep their number as code point, so 0xE9 becomes C3 A9. The range from 0x80
// to 0x9F is mapped by table: 0x80 is U+20AC and takes three bytes.
TEST(CodePage, Windows1252BytesBecomeUtf8) {
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"Abc", "Abc"},
        {"\x80", "\xE2\x82\xAC"},          // euro sign
        {"\x81", "\xC2\x81"},              // unassigned: the control of that number
        {"\x93\x94", "\xE2\x80\x9C\xE2\x80\x9D"},
        {"\x9F", "\xC5\xB8"},              // Y diaeresis
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},
    };
    // Shared by the cases on purpose: each conversion has to replace the earlier content and not
    // add to it.
    std::string out;
    for (const auto& c : cases) {
        platform::Cp1252ToUtf8(c.bytes.data(), c.bytes.size(), out);
        EXPECT_EQ(out, c.utf8) << c.bytes;
    }
}

}  // namespace
