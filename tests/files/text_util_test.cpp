/*
 * Fixes the exact behaviour of the text helpers: reading lines from a MemFile, removing quotes,
 * comparing names without case, and cutting rows, paths and commands into pieces, with the yaw
 * computation checked at the end. Helpers with many input shapes run from case tables, where a row
 * holds the input and the full expected output, while the others are checked call by call. Output
 * buffers and strings are often filled with junk first, so a helper that forgets to terminate or
 * clear its result fails.
 */
#include "engine/text_util.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/names.h"
#include "engine/yaw.h"
#include "mem_file_bytes.h"
#include "support/archive_builder.h"

namespace {

struct LineCase {
    const char* name;
    std::string data;
    std::vector<std::string> lines;
};
// gtest finds this through argument-dependent lookup, so a failing case is shown by its name
// instead of a dump of its members.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReadLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, ReadsEveryLine) {
    const LineCase& c = GetParam();
    MemFile* file = MakeMemFile(c.data);
    std::vector<std::string> got;
    // Room for 63 characters and the zero, which is why LongLineCut expects 63 of its 100 letters,
    // then z from the next line.
    char buffer[64];
    while (ReadLine(buffer, sizeof buffer, file) != nullptr) {
        got.emplace_back(buffer);
        // Stops the loop if ReadLine ever returned lines without moving forward.
        ASSERT_LT(got.size(), 100u);
    }
    EXPECT_EQ(got, c.lines);
    MemClose(file);
}

// A line loses its line feed and then at most one carriage return, so a\r\r\n keeps one.
// CutAtFirstZero passes the length 8 because the literal contains a zero: the line ends at ab, cd
// is lost, and reading goes on after the line feed with ef.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTest,
    ::testing::Values(
        LineCase{"CrLfRemoved", "one\r\ntwo\r\n", {"one", "two"}},
        LineCase{"LastLineCarriageReturnOnly", "one\r\nx\r", {"one", "x"}},
        LineCase{"OnlyOneCarriageReturnRemoved", "a\r\r\n", {"a\r"}},
        LineCase{"LoneLineFeedIsEmptyLine", "\nb", {"", "b"}},
        // The padding after a final line feed reads as one empty line...
        LineCase{"PaddedAfterLineFeed", Pad32("title\tVelmora\n"), {"title\tVelmora", ""}},
        // ...and a last line without one absorbs the padding.
        LineCase{"PaddedLastLine", Pad32("a\nlast"), {"a", "last"}},
        LineCase{"PaddedCarriageReturn", Pad32("x\r"), {"x"}},
        LineCase{"CutAtFirstZero", std::string("ab\0cd\nef", 8), {"ab", "ef"}},
        LineCase{"LongLineCut", std::string(100, 'q') + "\nz", {std::string(63, 'q'), "z"}}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

struct UnquoteCase {
    const char* source;
    const char* expected;
};
void PrintTo(const UnquoteCase& c, std::ostream* os) { *os << c.source; }

class UnquoteTest : public ::testing::TestWithParam<UnquoteCase> {};

TEST_P(UnquoteTest, Unquotes) {
    const UnquoteCase& c = GetParam();
    char destination[128];
    std::memset(destination, '#', sizeof destination);
    Unquote(destination, c.source);
    EXPECT_STREQ(destination, c.expected) << "source: " << c.source;
    // In place gives the same.
    char inPlace[128];
    // Source and destination may be the same buffer, so Unquote must not overwrite characters it
    // has yet to read.
    std::strcpy(inPlace, c.source);
    Unquote(inPlace, inPlace);
    EXPECT_STREQ(inPlace, c.expected);
}

// One pair of quotes around the whole text is removed, and a run of quotes inside shrinks to a
// single one: a""""b gives a"b, not two quotes. For """" the outer pair goes first and the
// remaining "" becomes ". An opening quote with no closing one stays, as in "a, but a lone quote
// gives empty text.
INSTANTIATE_TEST_SUITE_P(Cases, UnquoteTest,
                         ::testing::Values(UnquoteCase{R"("say ""hi"" now")", R"(say "hi" now)"},
                                           UnquoteCase{R"(say ""hi"")", R"(say "hi")"},
                                           UnquoteCase{R"("""")", R"(")"},
                                           UnquoteCase{R"(a""""b)", R"(a"b)"},
                                           UnquoteCase{R"(")", ""},
                                           UnquoteCase{R"("")", ""},
                                           UnquoteCase{R"("a)", R"("a)"},
                                           UnquoteCase{"plain", "plain"},
                                           UnquoteCase{"", ""}));

TEST(ContainsNoCaseTest, Cases) {
    EXPECT_TRUE(ContainsNoCase("Interface\\Fonts\\Main.TTF", ".ttf"));
    EXPECT_TRUE(ContainsNoCase("interface\\fonts\\main.ttf", "FONTS\\Main"));
    EXPECT_TRUE(ContainsNoCase("anything", ""));
    EXPECT_TRUE(ContainsNoCase("", ""));
    EXPECT_FALSE(ContainsNoCase("", "a"));
    // The searched text must contain the whole needle, so the missing final backslash is enough to
    // fail.
    EXPECT_FALSE(ContainsNoCase("scenes", "scenes\\"));
    EXPECT_FALSE(ContainsNoCase(nullptr, "a"));
    // Long texts are compared in their first 1023 characters.
    std::string longText(2000, 'a');
    longText += "needle";
    EXPECT_FALSE(ContainsNoCase(longText.c_str(), "needle"));
}

// The name helpers every reader shares: only ASCII letters fold, at any length.
TEST(NamesTest, CompareContainAndEndWithoutRegardToCase) {
    EXPECT_TRUE(NamesEqual("ButtonBox", "buttonbox"));
    EXPECT_FALSE(NamesEqual("buttonbox", "buttonbo"));
    // The cast gives the call one argument typed as const char*. Two nulls are equal, while null
    // and empty text are not.
    EXPECT_TRUE(NamesEqual(static_cast<const char*>(nullptr), nullptr));
    EXPECT_FALSE(NamesEqual(nullptr, ""));
    EXPECT_TRUE(NamesEqual(std::string("SOUNDS\\Vo"), std::string("sounds\\vO")));
    // Strings are compared over their full length, so the bytes after the embedded zero count.
    EXPECT_FALSE(NamesEqual(std::string("a\0b", 3), std::string("a")));
    // These two bytes differ by 0x20, just as ASCII letter pairs do, and so do '[' (0x5B) and '{'
    // (0x7B) below. Folding by that bit without a check for A to Z would make both pairs equal.
    EXPECT_FALSE(NamesEqual("\xC4", "\xE4")) << "bytes above ASCII stay as they are";
    EXPECT_FALSE(NamesEqual("[", "{"));

    // The match starts at offset 3000, far past the 1023 characters that ContainsNoCase looks at.
    const std::string longName = std::string(3000, 'x') + "Music";
    EXPECT_TRUE(NameContains(longName, "MUSIC")) << "no length bound";
    EXPECT_TRUE(NameContains("", ""));
    EXPECT_FALSE(NameContains("mus", "music"));
    EXPECT_TRUE(NameEndsWith("Theme.MP3", ".mp3"));
    EXPECT_FALSE(NameEndsWith("mp3", ".mp3"));
    EXPECT_TRUE(NameEndsWith("x", ""));
    EXPECT_EQ(FoldCase('Q'), 'q');
    EXPECT_EQ(FoldCase('@'), '@');
}

TEST(NamesTest, CopyCutFitsTheField) {
    char field[6] = {'#', '#', '#', '#', '#', '#'};
    // Six bytes hold five characters and the zero, so hall_02 loses its last two.
    CopyCut(field, sizeof field, "hall_02");
    EXPECT_STREQ(field, "hall_");
    CopyCut(field, sizeof field, "ab");
    EXPECT_STREQ(field, "ab");
    CopyCut(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
    CopyCut(field, 0, "x");  // no room at all: nothing written
    EXPECT_STREQ(field, "");
}

TEST(SplitTabRowTest, RunsOfTabsAreOneSeparator) {
    // The row is a writable array and has to outlive the cells, which are plain char pointers.
    // Leading tabs make no empty cell, and the result is the number of cells filled: 3 here,
    // although the row has four columns.
    char line[] = "\tkey\t\t\"text\"\tthird\tfourth";
    char* cells[3] = {};
    ASSERT_EQ(SplitTabRow(line, cells, 3), 3);
    EXPECT_STREQ(cells[0], "key");
    EXPECT_STREQ(cells[1], "\"text\"");
    EXPECT_STREQ(cells[2], "third") << "what is past the last cell wanted stays in the line";
    char empty[] = "\t\t";
    EXPECT_EQ(SplitTabRow(empty, cells, 3), 0);
    char blanks[] = "a b\tc";
    ASSERT_EQ(SplitTabRow(blanks, cells, 3), 2);
    EXPECT_STREQ(cells[0], "a b") << "only tabs separate";
    EXPECT_EQ(SplitTabRow(nullptr, cells, 3), 0);
}

TEST(StripPathTest, Cases) {
    char out[64];
    StripPath(out, "scenes\\node1\\x.png");
    EXPECT_STREQ(out, "x.png");
    StripPath(out, "x.png");
    EXPECT_STREQ(out, "x.png");
    // The result is what follows the last backslash, so a path ending in one leaves nothing.
    StripPath(out, "folder\\");
    EXPECT_STREQ(out, "");
}

struct SplitCase {
    const char* name;
    const char* text;
    const char* delimiters;
    std::vector<std::string> fields;  // word, first, second, third, rest
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitFieldsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTest, Splits) {
    const SplitCase& c = GetParam();
    // The old values show that outputs without a token are cleared rather than left alone.
    std::string word = "old", first = "old", second = "old", third = "old", rest = "old";
    SplitFields(c.text, c.delimiters, &word, &first, &second, &third, &rest);
    EXPECT_EQ((std::vector<std::string>{word, first, second, third, rest}), c.fields);
}

// The first four tokens fill word to third; later ones are joined in rest without their
// delimiters, so e f g becomes efg. In tag(a b) the closing bracket is not a delimiter and stays
// in b). An empty delimiter set leaves the whole text in word.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFieldsTest,
    ::testing::Values(
        SplitCase{"Command", "buttonbox 4 resolution1", " ", {"buttonbox", "4", "resolution1", "", ""}},
        SplitCase{"SevenTokensJoinRest", "a b c d e f g", " ", {"a", "b", "c", "d", "efg"}},
        SplitCase{"RunsAndLeadingDelimiters", "   x    y ", " ", {"x", "y", "", "", ""}},
        SplitCase{"SeveralDelimiters", "tag(a b)", "( ", {"tag", "a", "b)", "", ""}},
        SplitCase{"OnlyDelimiters", "    ", " ", {"", "", "", "", ""}},
        SplitCase{"Empty", "", " ", {"", "", "", "", ""}},
        SplitCase{"NoDelimiters", "a b", "", {"a b", "", "", "", ""}}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

TEST(SplitFieldsTest, StopsAtFirstMissingOutput) {
    std::string word = "old", second = "old", rest = "old";
    // The null in place of first ends the filling after word, so b is not passed on to second.
    SplitFields("a b c d e", " ", &word, nullptr, &second, nullptr, &rest);
    EXPECT_EQ(word, "a");
    EXPECT_EQ(second, "") << "cleared but not filled";
    EXPECT_EQ(rest, "");
}

TEST(SplitFieldsTest, InputCutAt259Characters) {
    std::string text(255, 'a');
    // The 255 letters, the space and three more characters make 259, so first ends at d.
    text += " bcdefgh";  // 'b','c','d' fit, the rest is cut
    std::string word, first;
    SplitFields(text.c_str(), " ", &word, &first, nullptr, nullptr, nullptr);
    EXPECT_EQ(word.size(), 255u);
    EXPECT_EQ(first, "bcd");
}

TEST(SplitFieldsTest, IsReentrant) {
    // A split inside another split (as a condition inside a command) must not
    // disturb the outer one, unlike a splitter with a hidden position.
    std::string w1, a1, w2, a2;
    SplitFields("x y", " ", &w1, &a1, nullptr, nullptr, nullptr);
    SplitFields("p,q", ",", &w2, &a2, nullptr, nullptr, nullptr);
    EXPECT_EQ(w1 + a1 + w2 + a2, "xypq");
}

TEST(YawFromVectorTest, MatchesAtan2) {
    const float pi = std::numbers::pi_v<float>;
    // The middle argument is height and has no effect: with x and z both 0 there is no direction,
    // and the yaw is 0.
    EXPECT_FLOAT_EQ(YawFromVector(0.0f, 5.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(YawFromVector(0.0f, 0.0f, -1.0f), pi);
    EXPECT_FLOAT_EQ(YawFromVector(0.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(YawFromVector(1.0f, 0.0f, 0.0f), pi / 2);
    EXPECT_FLOAT_EQ(YawFromVector(-1.0f, 0.0f, 0.0f), -pi / 2);
    // Equal x and z give pi / 4 whatever the 9 between them.
    const float v[3] = {1.0f, 9.0f, 1.0f};
    EXPECT_FLOAT_EQ(YawFromVector(v), pi / 4);
    for (float x = -3.0f; x <= 3.0f; x += 0.5f)
        for (float z = -3.0f; z <= 3.0f; z += 0.5f) {
            // The axis x = 0 has its own exact checks above. Steps of 0.5 are exact in float, so
            // the loop does land on 0 and this comparison is reliable.
            if (x == 0.0f) continue;
            EXPECT_NEAR(YawFromVector(x, 0.0f, z), std::atan2(x, z), 1e-5f) << x << "," << z;
        }
}

}  // namespace
