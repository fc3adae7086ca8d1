// The system's message boxes do not wrap their text: every box the game
// shows keeps its lines within kMessageLineLength (about 70 characters), a
// long path on a line of its own, and names each path once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/player_message.h"
#include "platform/testing/content_folder.h"
#include "platform/testing/read_faults.h"
#include "platform/testing/write_faults.h"
#include "shell_fixture.h"
#include "tools/record_writer/scene_file_writer.h"

namespace {

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "é" is C3
// A9: C3 is counted and A9 is not, which makes one.
size_t Characters(const std::string& line) {
    size_t n = 0;
    for (char c : line)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Empty lines in the middle are kept, but a newline at the very end adds no line: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The search goes on one byte after each match, so overlapping matches count too.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The text the lines were made of: a path longer than a line goes on after
// its '/', every other break was a blank.
std::string Joined(const std::string& box) {
    std::string text;
    for (const std::string& line : Lines(box)) {
        // No blank goes before the first line or after a slash: the lines "In", "/a/" and "b"
        // become "In /a/b".
        if (!text.empty() && text.back() != '/') text += ' ';
        text += line;
    }
    return text;
}

// Every line fits, but one word that cannot be broken; each of `paths` is
// named once.
void ExpectFitsTheScreen(const std::string& box, const std::vector<std::string>& paths) {
    // A line over the limit passes only if it holds no blank, that is, if there was no blank left
    // to break it at.
    for (const std::string& line : Lines(box))
        EXPECT_TRUE(Characters(line) <= kMessageLineLength || line.find(' ') == std::string::npos)
            << "a line of " << Characters(line) << " characters:\n" << line;
    // The search runs on the joined text because a long path may be spread over several lines of
    // the box. A path also counts where it starts a longer one, so naming a folder and then a file
    // in it would give 2.
    for (const std::string& path : paths) EXPECT_EQ(Occurrences(Joined(box), path), 1u) << path << " in\n" << box;
}

// A folder of the length players meet (a home folder, a publisher, a long
// title), with blanks in it.
std::string LongFolder(const std::filesystem::path& under) {
    // The three parts and their slashes come to 126 characters even before the folder they stand
    // in, so the path cannot fit one line. Each part alone is shorter than a line, so breaks after
    // slashes are enough.
    return (under / "Saved Games of Someone With A Long Name" / "Corvalde Entertainment Collection" /
            "Velmora and the Long Subtitle of Its Second Edition")
        .string();
}

struct LayoutCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class MessageLayout : public ::testing::TestWithParam<LayoutCase> {};

// Compares the whole list of lines, so a missing, extra or misplaced break fails, not just a line
// that is too long.
TEST_P(MessageLayout, BreaksLinesAtBlanksAndKeepsPathsWhole) {
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().lines) expected.push_back(line);
    EXPECT_EQ(Lines(MessageLines(GetParam().text)), expected);
}

// std::string(n, c) can repeat only a single byte; the characters of two to four bytes in the
// cases need this.
std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// 67 characters: it fits a line of its own, but not after the words that come before it in the
// case that uses it.
const std::string kLongPath = "/home/someone/.local/share/Corvalde Entertainment/Velmora/slot0.vlm";
// 106 characters. The piece up to the slash after "Corvalde Entertainment" has 67, and the next
// slash would end it at 97, so the break falls after the former and leaves 39 for the second line.
const std::string kLongerThanALine =
    "/home/someone with a long name/.local/share/Corvalde Entertainment/Velmora and the Long Subtitle/slot0.vlm";

// Many cases stand in pairs on either side of 70 characters. 68 letters, a blank and a "b" make 70
// and stay; one letter more makes 71 and breaks. "In " and a path of 67 make 70 and share a line;
// a path of 68 moves to its own. A path too long for one line is cut after a slash: "/", 68
// letters and "/" fill exactly 70, and the rest, 30 + 1 + 39, is 70 again. A part too long for a
// line is left whole.
INSTANTIATE_TEST_SUITE_P(
    Shell, MessageLayout,
    ::testing::Values(
        LayoutCase{"AShortLineStays", "The game cannot go on.", {"The game cannot go on."}},
        LayoutCase{"ALongLineBreaksAtTheLastBlankThatFits",
                   "The game cannot go on: the scene \"splash_screen\" cannot be shown, as data/scenes.dat is "
                   "missing.",
                   {"The game cannot go on: the scene \"splash_screen\" cannot be shown, as",
                    "data/scenes.dat is missing."}},
        LayoutCase{"ALineOfSeventyOneBreaksAtItsBlank", std::string(69, 'a') + " b",
                   {std::string(69, 'a'), "b"}},
        LayoutCase{"ALineOfExactlySeventyStays", std::string(68, 'a') + " b", {std::string(68, 'a') + " b"}},
        LayoutCase{"AWordOfExactlySeventyStaysWhole", "a " + std::string(70, 'x') + " b",
                   {"a", std::string(70, 'x'), "b"}},
        // "é" is two bytes and one character: 34 of them and 35 letters are 70.
        LayoutCase{"CharactersOfTwoBytesCountOnce", Repeat("\xC3\xA9", 34) + " " + std::string(35, 'b'),
                   {Repeat("\xC3\xA9", 34) + " " + std::string(35, 'b')}},
        LayoutCase{"CharactersOfTwoBytesBreakAtSeventyOne", Repeat("\xC3\xA9", 35) + " " + std::string(35, 'b'),
                   {Repeat("\xC3\xA9", 35), std::string(35, 'b')}},
        LayoutCase{"CharactersOfThreeAndFourBytesCountOnce",
                   Repeat("\xE2\x82\xAC", 30) + " " + Repeat("\xF0\x9F\x94\x91", 9) + " " + std::string(29, 'c'),
                   {Repeat("\xE2\x82\xAC", 30) + " " + Repeat("\xF0\x9F\x94\x91", 9) + " " + std::string(29, 'c')}},
        LayoutCase{"APathMarkTakesNoRoom", "In " + MessagePath("/" + std::string(66, 'p')),
                   {"In /" + std::string(66, 'p')}},
        LayoutCase{"APathOneOverTheLineGoesOnItsOwn", "In " + MessagePath("/" + std::string(67, 'p')),
                   {"In", "/" + std::string(67, 'p')}},
        LayoutCase{"APathPieceOfExactlySeventyEndsAtItsSlash",
                   "In " + MessagePath("/" + std::string(68, 'p') + "/" + std::string(30, 'q') + "/" +
                                       std::string(39, 'r')),
                   {"In", "/" + std::string(68, 'p') + "/", std::string(30, 'q') + "/" + std::string(39, 'r')}},
        LayoutCase{"APathPieceCountsItsCharactersOfTwoBytesOnce",
                   "In " + MessagePath("/" + Repeat("\xC3\xA9", 68) + "/" + std::string(30, 'q')),
                   {"In", "/" + Repeat("\xC3\xA9", 68) + "/", std::string(30, 'q')}},
        LayoutCase{"AnEmptyParagraphStays", "first\n\nsecond", {"first", "", "second"}},
        LayoutCase{"RunsOfBlanksCountAsOne", "one   two", {"one two"}},
        LayoutCase{"AParagraphBreakStays", "first\nsecond", {"first", "second"}},
        LayoutCase{"AWordLongerThanALineStandsAlone", "a " + std::string(80, 'x') + " b",
                   {"a", std::string(80, 'x'), "b"}},
        LayoutCase{"APathThatFitsStaysOnTheLine", "Saved in " + MessagePath("/home/a b/saves") + " today.",
                   {"Saved in /home/a b/saves today."}},
        LayoutCase{"APathThatDoesNotFitHasALineOfItsOwn",
                   "A player file could not be read: " + MessagePath(kLongPath) +
                       " (Permission denied); it is left as it is.",
                   {"A player file could not be read:", kLongPath, "(Permission denied); it is left as it is."}},
        LayoutCase{"APathLongerThanALineBreaksAfterASlash",
                   "A player file could not be read: " + MessagePath(kLongerThanALine) +
                       " (Permission denied); it is left as it is.",
                   {"A player file could not be read:",
                    "/home/someone with a long name/.local/share/Corvalde Entertainment/",
                    "Velmora and the Long Subtitle/slot0.vlm", "(Permission denied); it is left as it is."}},
        LayoutCase{"APathPartWithoutASlashStaysWhole", "In " + MessagePath("/" + std::string(80, 'p') + "/x"),
                   {"In", "/", std::string(80, 'p') + "/x"}},
        LayoutCase{"APathIsNeverBrokenAtItsBlanks",
                   "Progress is not being saved in " + MessagePath("/home/someone/Corvalde Entertainment/Velmora") +
                       " (no space).",
                   {"Progress is not being saved in", "/home/someone/Corvalde Entertainment/Velmora", "(no space)."}},
        LayoutCase{"PunctuationStaysWithItsPath",
                   "No game data was found in " + MessagePath("/a/rather/long/folder/of/the/game/that/holds/its/data.") +
                       " Start it elsewhere.",
                   {"No game data was found in", "/a/rather/long/folder/of/the/game/that/holds/its/data.", "Start it elsewhere."}}),
    [](const auto& p) { return std::string(p.param.name); });

// The marks that MessagePath adds must be gone from the result, the blank inside the path must
// stay, and the newline must turn into one blank.
TEST(MessageOneLine, ShowsThePathsAsTheyAreOnOneLine) {
    const std::string text = "Cannot write " + MessagePath("/home/a b/c") + ".\nTry again.";
    EXPECT_EQ(MessageOneLine(text), "Cannot write /home/a b/c. Try again.");
}

// Every box the game shows, through the code that shows it, with long paths
// and long interface texts.
class EveryBox : public ShellTest {
protected:
    // The content folder and the write faults are set through free functions and would outlast the
    // fixture, so they are put back here for the tests that follow, before the base class cleans
    // up.
    void TearDown() override {
        platform::SetContentFolderForTests("");
        platform::ClearWriteFaults();
        ShellTest::TearDown();
    }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. The run goes
    // on after a failure, so an empty list must not be indexed; with several boxes the first is
    // returned.
    std::string OnlyBox() {
        EXPECT_EQ(host.boxes.size(), 1u);
        return host.boxes.empty() ? std::string() : host.boxes[0].text;
    }
};

TEST_F(EveryBox, NoGameData) {
    const std::string game = LongFolder(content.path()) + " Game";
    // The game folder exists but has no "data" in it, which is the condition this box reports.
    std::filesystem::create_directories(game);
    platform::SetContentFolderForTests(game);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The full stop is part of the searched text, so it must follow the path directly and not slip
    // to another line.
    ExpectFitsTheScreen(OnlyBox(), {game + "/data."});
    // On standard error the same sentence must come unbroken, with the path and the next word on
    // one line.
    EXPECT_NE(err.find("No game data was found in " + game + "/data. Start"), std::string::npos) << err;
}

TEST_F(EveryBox, AnUnreadableDataFolder) {
    const std::string game = LongFolder(content.path()) + " Game";
    // Here "data" does exist and only opening it fails, unlike in NoGameData, where it is absent.
    std::filesystem::create_directories(game + "/data");
    platform::SetContentFolderForTests(game);
    platform::FailContentOpens("data", EACCES);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 1);
    ::testing::internal::GetCapturedStderr();
    // TearDown clears only the write faults, so the read fault is removed here, once WinMain is
    // done with it.
    platform::ClearReadFaults();
    ExpectFitsTheScreen(OnlyBox(), {game + "/data"});
}

TEST_F(EveryBox, ProgressIsNotBeingSaved) {
    const std::string home = LongFolder(content.path());
    // Set before the game state is made, as the expected path below starts with this folder.
    dataHome.Set(home);
    // 120 letters without a blank or a slash cannot be broken anywhere, so this part of the path
    // takes the exception for a single long word.
    const std::string title(120, 'V');
    {
        CGameState state(title);
        // Set up after the state is constructed, so the first open counted is one made from here
        // on.
        platform::FailNthWriteStep(platform::WriteStep::Open, 1);
        ::testing::internal::CaptureStderr();
        state.SaveOptions();
        ::testing::internal::GetCapturedStderr();
    }
    // Read after the block, when the state has been destroyed, so a box shown by its destructor
    // would count as well.
    const std::string box = OnlyBox();
    ExpectFitsTheScreen(box, {home + "/Corvalde Entertainment/" + title});
    EXPECT_EQ(Occurrences(box, "options.vlm"), 1u) << box;
}

TEST_F(EveryBox, TheGameCannotGoOn) {
    useRecorders = false;
    // The start-up scene leads to a scene of a long name that no archive holds.
    records::SceneFileWriter splash;
    // The name of the scene that does not exist is 65 characters without a blank, so hardly any
    // other word can share its line.
    splash.Name("scenes\\splash\\splash_screen.vlm").Preload(1).Events({{"", "scene hall_" + std::string(60, 'h')}});
    WriteArchive("scenes", {{"scenes\\splash\\splash_screen.vlm", splash.Done().Text()}});
    int frames = 0;
    // Until the game is active, each frame only asks for activation and neither moves the clock
    // nor counts. After that every frame adds 16 ms, and frame 200, at 3200 ms, posts Close once,
    // so the run ends even if the error never comes.
    frameScript = [&](int) {
        if (!gActive) {
            host.Post(platform::Msg::ActivateApp, 1);
            return;
        }
        host.now += 16;
        if (++frames == 200) host.Post(platform::Msg::Close);
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 1);
    ::testing::internal::GetCapturedStderr();
    ExpectFitsTheScreen(OnlyBox(), {});
}

TEST_F(EveryBox, ItsTitleIsMissing) {
    // The archive is written without entries, so the title cannot be found in it.
    WriteArchive("text", {});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 1);
    ::testing::internal::GetCapturedStderr();
    ExpectFitsTheScreen(OnlyBox(), {});
}

// The texts of these boxes are the content's own.
const std::string kLongText =
    "Velmora and the Long Subtitle of Its Second Edition is already running on this computer; switch to its "
    "window, or close it before you start the game again.";

TEST_F(EveryBox, AlreadyRunning) {
    // Each line is a key, a tab and its text. The text under error2 has 155 characters, so it
    // needs at least three lines.
    WriteInterfaceText(std::string("title\t") + kTitle + "\nerror1\tVelmora\nerror2\t" + kLongText + "\n");
    host.guard = platform::InstanceGuardResult::AlreadyRunning;
    WinMain();
    const std::string box = OnlyBox();
    ExpectFitsTheScreen(box, {});
    std::string joined = box;
    // The text holds no path, so each break stands for exactly one blank. Turning the breaks back
    // must give the original, which shows that no word was lost or changed.
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, kLongText);
}

TEST_F(EveryBox, TheDesktopIsTooSmall) {
    WriteInterfaceText(std::string("title\t") + kTitle + "\nerror1\tVelmora\nresolution2\t" + kLongText + "\n");
    WriteOptions(kTitle, Options(0));
    host.desktop = {800, 600};
    // Close is posted on every frame, after the activation if that is still due, so the loop ends
    // soon once the box has been shown.
    frameScript = [&](int) {
        if (!gActive) host.Post(platform::Msg::ActivateApp, 1);
        host.Post(platform::Msg::Close);
    };
    WinMain();
    // OnlyBox also checks that the small desktop leads to one box and no more.
    ExpectFitsTheScreen(OnlyBox(), {});
}

}  // namespace
