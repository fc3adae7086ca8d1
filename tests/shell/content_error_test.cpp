// Content the game cannot go on without: when a scene a script switches to
// cannot be shown and nothing is left on screen, the player is told what is
// missing and the run ends with a failure status.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell_fixture.h"
#include "tools/record_writer/scene_file_writer.h"

namespace {

using records::SceneFileWriter;

const char* kTitleRows = "title\tVelmora Test\n";

std::string SceneFile(const std::string& path, const std::string& entryScript = "") {
    SceneFileWriter w;
    w.Name(path).Preload(1);
    if (!entryScript.empty()) w.Events({{"", entryScript}});
    return w.Done().Text();
}

// Activates the game, then runs frames 16 ms apart, counting them, and
// closes the window after `frames` of them.
std::function<void(int)> ClosedAfter(fake::FakeHost& host, int frames, int* counted) {
    return [&host, frames, counted](int) {
        if (!gActive) {
            host.Post(platform::Msg::ActivateApp, 1);
            return;
        }
        host.now += 16;
        if (++*counted == frames) host.Post(platform::Msg::Close);
    };
}

struct DamagedContentCase {
    const char* name;
    // Writes the scenes archive (or what stands for it).
    std::function<void(const TempDir&)> arrange;
    // What the player is told is missing, on the box and on standard error.
    std::vector<std::string> named;
};

void PrintTo(const DamagedContentCase& c, std::ostream* os) { *os << c.name; }

class DamagedContent : public ShellTest, public ::testing::WithParamInterface<DamagedContentCase> {};

TEST_P(DamagedContent, EndsWithAMessageNamingWhatIsMissingAndAFailureStatus) {
    const DamagedContentCase& c = GetParam();
    useRecorders = false;
    WriteInterfaceText(kTitleRows);
    WriteOptions("Velmora Test", Options(0));
    c.arrange(content);
    int frames = 0;
    // A game that goes on is closed after a while, so a miss shows as a zero
    // status rather than a hang.
    frameScript = ClosedAfter(host, 200, &frames);

    ::testing::internal::CaptureStderr();
    const int status = WinMain();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(status, 0);
    EXPECT_LT(frames, 200) << "the game stopped at once";
    ASSERT_EQ(host.boxes.size(), 1u);
    for (const std::string& what : c.named) {
        EXPECT_NE(host.boxes[0].text.find(what), std::string::npos) << host.boxes[0].text;
        EXPECT_NE(err.find(what), std::string::npos) << err;
    }
    EXPECT_EQ(gLoader, nullptr) << "the game shut down";
    EXPECT_FALSE(host.HasWindow());
}

INSTANTIATE_TEST_SUITE_P(
    Shell, DamagedContent,
    ::testing::Values(
        DamagedContentCase{"MissingStartUpScene",
                           [](const TempDir&) {
                               WriteArchive("scenes", {{"scenes\\hall\\hall_main.vlm",
                                                        SceneFile("scenes\\hall\\hall_main.vlm")}});
                           },
                           {"splash_screen", "scenes\\splash\\splash_screen.vlm", "not in any archive"}},
        DamagedContentCase{"DamagedScenesArchive",
                           [](const TempDir& dir) {
                               // A directory that runs past the end of the file.
                               dir.Write("data/scenes.dat", std::string("\x10\x00\x00\x00", 4) + std::string(60, 'x'));
                           },
                           {"splash_screen", "not in any archive"}},
        DamagedContentCase{"DamagedStartUpScene",
                           [](const TempDir&) {
                               const std::string whole = SceneFile("scenes\\splash\\splash_screen.vlm");
                               WriteArchive("scenes", {{"scenes\\splash\\splash_screen.vlm",
                                                        whole.substr(0, whole.size() / 2)}});
                           },
                           {"splash_screen", "damaged"}},
        DamagedContentCase{"MissingHall",
                           [](const TempDir&) {
                               WriteArchive("scenes", {{"scenes\\splash\\splash_screen.vlm",
                                                        SceneFile("scenes\\splash\\splash_screen.vlm",
                                                                  "scene hall_main")}});
                           },
                           {"hall_main", "scenes\\hall\\hall_main.vlm", "not in any archive"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A scene that is there starts the game and shows no box: the check above is
// about what is missing, not about every start.
TEST_F(ShellTest, AStartUpSceneThatIsThereShowsNoContentError) {
    useRecorders = false;
    WriteInterfaceText(kTitleRows);
    WriteOptions("Velmora Test", Options(0));
    WriteArchive("scenes", {{"scenes\\splash\\splash_screen.vlm", SceneFile("scenes\\splash\\splash_screen.vlm")}});
    int frames = 0;
    frameScript = ClosedAfter(host, 20, &frames);
    EXPECT_EQ(WinMain(), 0);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_GE(frames, 20) << "the game ran until it was closed";
}

}  // namespace
