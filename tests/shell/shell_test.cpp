/*
 * Runs the game's whole WinMain on a fake host and checks what the player and the host get to see:
 * message boxes, standard error, windows, saved options, and the order of updates, drawing and
 * teardown. A test first arranges archives, an options file or a host failure. If the run is to
 * reach the loop, it also sets a frame script, which is called on idle passes to post messages and
 * move the fake clock. WinMain deletes the components and releases the device before it returns,
 * so whatever belongs to them is copied out by the frame script or by the start-up hook. The
 * recording components write to one shared log, and the order checks filter that log or the
 * device's call list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "fake/fake_audio.h"
#include "fake/fake_movies.h"
#include "platform/services.h"
#include "platform/testing/read_faults.h"
#include "runtime/movie.h"
#include "shell_fixture.h"
#include "support/scoped_env.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using platform::Msg;

// The destructors push to `own` directly, because Add would also put the line into the device's
// call list while a device exists. A derived destructor runs before its base, so the component's
// own letter is still expected in the string: the loader's line reads "LSF", not "SF".
RecordingLoader::~RecordingLoader() { log_.own.push_back("~Loader " + LiveSingletons()); }
RecordingInterface::~RecordingInterface() { log_.own.push_back("~Interface " + LiveSingletons()); }
RecordingDialogue::~RecordingDialogue() { log_.own.push_back("~Dialogue " + LiveSingletons()); }
RecordingPauseMenu::~RecordingPauseMenu() { log_.own.push_back("~Pause " + LiveSingletons()); }
RecordingInventory::~RecordingInventory() { log_.own.push_back("~Inventory " + LiveSingletons()); }

namespace {

// Rows only, since WriteInterfaceText puts the header line in front. In the boxes checked below,
// error1 is the caption and the other rows are message texts.
const char* kErrorRows =
    "title\tVelmora Test\n"
    "error1\tVelmora Problem\n"
    "error2\tVelmora is already running.\n"
    "error5\tNot enough memory.\n"
    "error6\tNo graphics device.\n"
    "resolution2\tThe desktop is too small; switching to fullscreen.\n";

// The standard run: activate on the first wait, run `frames` frames 16 ms
// apart, then close the window.
std::function<void(int)> RunFrames(fake::FakeHost& host, int frames) {
    // `done` lives inside the closure and is counted up by the mutable call, so every script made
    // here starts from zero. The host is held by reference and must outlive the run.
    return [&host, frames, done = 0](int) mutable {
        // Passes spent waiting for activation are not counted. With frames = 3, the first pass
        // posts the activation, the next three active passes move the clock by 48 ms in all, and
        // the last of them posts Close.
        if (!gActive) {
            host.Post(Msg::ActivateApp, 1);
            return;
        }
        host.now += 16;
        // Equality posts Close once, even if more idle passes follow. It also means that a count
        // of 0 would never close the window.
        if (++done == frames) host.Post(Msg::Close);
    };
}

// Names in `keep` must match exactly, but a call that begins with "Viewport" stays whatever its
// numbers are. A viewport change nobody expected therefore shows up in the comparison instead of
// being filtered out.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (std::find(keep.begin(), keep.end(), c) != keep.end() || c.rfind("Viewport", 0) == 0)
            out.push_back(c);
    return out;
}

}  // namespace

// --- start-up ---------------------------------------------------------------

struct StartUpCase {
    const char* name;
    // Called after the text table and the windowed options file are written and just before
    // WinMain, so it can override the healthy defaults of the host.
    std::function<void(fake::FakeHost&)> arrange;
    const char* boxText;  // nullptr: no box
    // Whether a windowed window was really created; a creation that fails counts as false.
    bool windowMade;
    // Judged by a dispatched ActivateApp, which RunFrames posts from the first idle pass. A
    // start-up that fails earlier never gets that far.
    bool loopRan;
};

class StartUpFailures : public ShellTest, public ::testing::WithParamInterface<StartUpCase> {};

// A start-up that fails in one of these ways still returns 0, unlike missing or damaged data,
// which gives a non-zero status. The checks after the box apply to every case, so a new case must
// also leave no window, globals or graphics object behind.
TEST_P(StartUpFailures, ShowTheirBoxAndEndCleanly) {
    const StartUpCase& c = GetParam();
    // Replaces the text archive from SetUp, which has a title but no error rows.
    WriteInterfaceText(kErrorRows);
    // A windowed start is needed for the "CreateMainWindow windowed" call that is counted below.
    WriteOptions("Velmora Test", Options(0));
    c.arrange(host);
    frameScript = RunFrames(host, 3);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();

    if (c.boxText) {
        // ASSERT rather than EXPECT, because the next lines index the first box.
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, c.boxText);
        EXPECT_EQ(host.boxes[0].caption, "Velmora Problem");
        // As every box is, on standard error too.
        EXPECT_EQ(err, std::string("velmora: ") + c.boxText + "\n");
    } else {
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(err, "");
    }
    const bool made = std::count(host.calls.begin(), host.calls.end(), "CreateMainWindow windowed") > 0;
    EXPECT_EQ(made, c.windowMade);
    EXPECT_FALSE(host.HasWindow());
    EXPECT_EQ(host.DispatchCount(Msg::ActivateApp) > 0, c.loopRan);
    // The globals outlive a test, so a pointer left set here would carry over into the next
    // WinMain run in the same process.
    EXPECT_EQ(gFileCache, nullptr);
    EXPECT_EQ(gGameState, nullptr);
    EXPECT_EQ(gDevice, nullptr);
    EXPECT_EQ(gDirect3D, nullptr);
    EXPECT_EQ(host.liveGraphics, 0) << "the graphics object is released on every path";
}

// The two flags show how far start-up got. A second instance and the memory checks stop it before
// a window exists, while the three graphics failures come after the window and before the loop. A
// guard that cannot be made does not stop the game: that case expects the same result as the
// healthy one. Failing to register the class or create the window ends the run without a box.
INSTANTIATE_TEST_SUITE_P(
    Shell, StartUpFailures,
    ::testing::Values(
        StartUpCase{"SecondInstance",
                    [](fake::FakeHost& h) { h.guard = platform::InstanceGuardResult::AlreadyRunning; },
                    "Velmora is already running.", false, false},
        StartUpCase{"GuardCannotBeMade",
                    [](fake::FakeHost& h) { h.guard = platform::InstanceGuardResult::Failed; }, nullptr, true,
                    true},
        StartUpCase{"NoTotalPageFile", [](fake::FakeHost& h) { h.memory.totalPageFile = 0; },
                    "Not enough memory.", false, false},
        StartUpCase{"NoAvailablePageFile", [](fake::FakeHost& h) { h.memory.availPageFile = 0; },
                    "Not enough memory.", false, false},
        StartUpCase{"NoTotalVirtual", [](fake::FakeHost& h) { h.memory.totalVirtual = 0; },
                    "Not enough memory.", false, false},
        StartUpCase{"NoAvailableVirtual", [](fake::FakeHost& h) { h.memory.availVirtual = 0; },
                    "Not enough memory.", false, false},
        StartUpCase{"ClassNotRegistered", [](fake::FakeHost& h) { h.registerFails = true; }, nullptr, false,
                    false},
        StartUpCase{"WindowNotCreated", [](fake::FakeHost& h) { h.createWindowFails = true; }, nullptr, false,
                    false},
        StartUpCase{"NoGraphics", [](fake::FakeHost& h) { h.graphics.createFails = true; },
                    "No graphics device.", true, false},
        StartUpCase{"NoDisplayMode", [](fake::FakeHost& h) { h.graphics.displayModeFails = true; },
                    "No graphics device.", true, false},
        StartUpCase{"DeviceNotCreated",
                    [](fake::FakeHost& h) { h.graphics.createResult = platform::DeviceResult::NotAvailable; },
                    "No graphics device.", true, false},
        StartUpCase{"Healthy", [](fake::FakeHost&) {}, nullptr, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Started where there are no data archives, the game says where it looked
// and ends with a failure status before anything else.
struct NoDataCase {
    const char* name;
    // Gets the content folder after its data folder has been removed, and puts back whatever the
    // case calls for.
    std::function<void(const TempDir&)> arrange;
};

class WithoutDataArchives : public ShellTest, public ::testing::WithParamInterface<NoDataCase> {};

TEST_P(WithoutDataArchives, TellThePlayerWhereTheGameLookedAndFail) {
    // SetUp has already written archives there, so they have to go before the case builds its own
    // state.
    std::filesystem::remove_all(content.path() / "data");
    GetParam().arrange(content);
    const std::string folder = (content.path() / "data").string();

    ::testing::internal::CaptureStderr();
    const int status = WinMain();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(status, 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find(folder), std::string::npos) << host.boxes[0].text;
    EXPECT_NE(err.find(folder), std::string::npos) << err;
    // The fake host logs the guard and the window in this list, so an empty list shows that the
    // data check comes before both.
    EXPECT_TRUE(host.calls.empty()) << "no guard, no window";
    EXPECT_EQ(gFileCache, nullptr);
    EXPECT_EQ(gGameState, nullptr);
}

// Four ways of having no archive: no folder, an empty one, one whose entries do not count, and a
// plain file where the folder should be. All must give the same box and failure status.
INSTANTIATE_TEST_SUITE_P(
    Shell, WithoutDataArchives,
    ::testing::Values(NoDataCase{"NoDataFolder", [](const TempDir&) {}},
                      NoDataCase{"EmptyDataFolder", [](const TempDir& dir) { dir.MakeFolder("data"); }},
                      NoDataCase{"OnlyOtherFiles",
                                 [](const TempDir& dir) {
                                     dir.Write("data/readme.txt", "not an archive");
                                     // A folder named like an archive, so a check that looked at
                                     // the name alone would wrongly find one here.
                                     dir.MakeFolder("data/scenes.dat");
                                 }},
                      NoDataCase{"DataIsAFile", [](const TempDir& dir) { dir.Write("data", "a file"); }}),
    [](const auto& p) { return std::string(p.param.name); });

// A data folder the player may not read may hold the data: the game says the
// folder cannot be read, and why, rather than that it holds none.
TEST_F(ShellTest, AnUnreadableDataFolderIsSaidToBeUnreadable) {
    const std::string folder = (content.path() / "data").string();
    // Makes opening the folder fail with EACCES while the archives from SetUp stay in place, so
    // the data is there but out of reach.
    platform::FailContentOpens("data", EACCES);
    ::testing::internal::CaptureStderr();
    const int status = WinMain();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Cleared before the first assertion, because a failing ASSERT_EQ returns at once and would
    // skip this call.
    platform::ClearReadFaults();

    EXPECT_EQ(status, 1);
    ASSERT_EQ(host.boxes.size(), 1u);
    std::string box = host.boxes[0].text;
    // The box breaks its text over several lines. With the breaks turned into spaces, one string
    // serves for both the box and standard error, which carries the message on a single line.
    std::replace(box.begin(), box.end(), '\n', ' ');
    EXPECT_EQ(box, "The game's data folder " + folder + " cannot be read (Permission denied).");
    EXPECT_EQ(err, "velmora: " + box + "\n");
    EXPECT_TRUE(host.calls.empty()) << "no guard, no window";
}

// A damaged archive is not read: the developer's log says what was wrong
// with it, and the player why the game cannot go on without it.
TEST_F(ShellTest, DamagedArchiveIsLoggedAndNamed) {
    // A directory count larger than any archive can hold.
    content.Write("data/text.dat", std::string("\xff\xff\x00\x00", 4) + std::string(60, '\0'));
    // Switches the developer's log on for this test; the detail about the entry count is looked
    // for there, not in the box.
    ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("data/text.dat is damaged"), std::string::npos) << host.boxes[0].text;
    // The first four bytes, ff ff 00 00, read as a little-endian number, give 65535. The match
    // shows that the count was read from the file and then refused.
    EXPECT_NE(err.find("CacheFile (text): 65535 entries"), std::string::npos) << err;
    EXPECT_TRUE(host.calls.empty()) << "no guard, no window";
}

// No frame script is set, because this run must end before the loop.
TEST_F(ShellTest, SecondInstanceBoxComesBeforeAnyWindow) {
    WriteInterfaceText(kErrorRows);
    host.guard = platform::InstanceGuardResult::AlreadyRunning;
    WinMain();
    ASSERT_EQ(host.boxes.size(), 1u);
    // The host notes at the time of the box whether a window existed, so this holds whatever
    // happens afterwards.
    EXPECT_FALSE(host.boxes[0].windowExisted);
    // ElementsAre compares the whole list, so any window call would fail it. The guard carries the
    // title, which must therefore have been read from the text table first, and it is released
    // even though it was refused.
    EXPECT_THAT(host.calls, ElementsAre("AcquireInstanceGuard Velmora Test", "ReleaseInstanceGuard"));
    // The guard is kept beside the saves it protects.
    EXPECT_EQ(host.guardFolder, (content.path() / "userdata" / "Corvalde Entertainment" / "Velmora Test").string());
}

// The table from SetUp has just the title row. Text and caption have separate fallbacks, and the
// missing rows do not disturb the title.
TEST_F(ShellTest, WithoutItsRowsAnErrorBoxShowsTheFallbacks) {
    host.guard = platform::InstanceGuardResult::AlreadyRunning;
    WinMain();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Invalid error message");
    EXPECT_EQ(host.boxes[0].caption, "Error");
    EXPECT_STREQ(gWindowTitle, kTitle);
}

TEST_F(ShellTest, InterfaceTextRowsFollowTheShellReaderRules) {
    // A third cell replaces the text unless it is "0" or a single character;
    // a later row overwrites an earlier one; a short line ends the table.
    WriteInterfaceText(
        "title\t\"Quoted \"\"Title\"\"\"\n"
        "error1\tfirst caption\n"
        "error1\tsecond caption\t0\n"
        "error2\tplain\tReplaced text\n"
        "error5\tkept\tx\n"
        "abc\n"
        "error6\tnever read\n");
    // The second-instance box shows error1 as its caption and error2 as its text, which makes it a
    // way to read the table back. The last error1 row wins and its "0" does not replace "second
    // caption", while the longer third cell of error2 does replace "plain". In the title the outer
    // quotes go and each doubled quote becomes one.
    host.guard = platform::InstanceGuardResult::AlreadyRunning;
    WinMain();
    EXPECT_STREQ(gWindowTitle, "Quoted \"Title\"");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "second caption");
    EXPECT_EQ(host.boxes[0].text, "Replaced text");
}

TEST_F(ShellTest, LongBoxTextsAreShownWhole) {
    // The shell's reader keeps the whole 511-character line, longer than a
    // script command's split.
    const std::string longText(400, 'x');
    // The error2 line is 6 + 1 + 400 = 407 characters long, which stays within the reader's 511.
    WriteInterfaceText("title\tVelmora Test\nerror1\tcaption\nerror2\t" + longText + "\n");
    host.guard = platform::InstanceGuardResult::AlreadyRunning;
    WinMain();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, longText);
}

TEST_F(ShellTest, SmallDesktopForcesFullscreenAndSavesIt) {
    WriteInterfaceText(kErrorRows);
    // The stored choice must be windowed, or there would be nothing to switch and no box to show.
    WriteOptions("Velmora Test", Options(0));
    // A windowed frame takes 808 x 631 on the fake host, more than this desktop has.
    host.desktop = {800, 600};
    frameScript = RunFrames(host, 2);

    WinMain();

    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0].text, "The desktop is too small; switching to fullscreen.");
    EXPECT_EQ(host.lastWindow.fullscreen, true);
    // Read from disk after the run, so it shows the switch was saved and not just applied. Byte 3
    // is the fullscreen flag, which WriteOptions set to 0.
    const std::vector<uint8_t> saved = ReadOptions("Velmora Test");
    ASSERT_EQ(saved.size(), 32u);
    EXPECT_EQ(saved[3], 1);
}

TEST_F(ShellTest, SmallDesktopWithoutOptionsFileStartsFullscreen) {
    // With no options file the defaults already say fullscreen, so the box
    // does not appear; a windowed file on a 1024 x 600 desktop does show it.
    WriteInterfaceText(kErrorRows);
    // The same desktop as in the test before; the difference is that no options file is written
    // here.
    host.desktop = {800, 600};
    frameScript = RunFrames(host, 1);
    WinMain();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.lastWindow.fullscreen);
}

TEST_F(ShellTest, WindowedStartCentresTheWindow) {
    WriteInterfaceText(kErrorRows);
    WriteOptions("Velmora Test", Options(0));
    host.desktop = {1920, 1080};
    frameScript = RunFrames(host, 1);
    WinMain();
    EXPECT_FALSE(host.lastWindow.fullscreen);
    EXPECT_EQ(host.lastWindow.title, "Velmora Test");
    // The fake's frame adds 8 x 31 pixels.
    EXPECT_EQ(host.lastWindow.x, (1920 - 808) / 2);
    // The whole frame is centred, not just the 800 x 600 client area: x is 1112 / 2 = 556, and y
    // is 449 / 2 = 224 after integer division.
    EXPECT_EQ(host.lastWindow.y, (1080 - 631) / 2);
}

// --- the loop -----------------------------------------------------------------

TEST_F(ShellTest, NoFramesWhileInactiveAndASmallFirstFrameAfterwards) {
    WriteOptions(kTitle, Options(0));
    // Counts idle passes, and each step below belongs to one pass. The clock moves by 20 ms in
    // steps 2 to 4 and 7 to 8, and by ten seconds in step 5, between losing the focus and getting
    // it back.
    int step = 0;
    frameScript = [&](int) {
        ++step;
        if (step == 1) host.Post(Msg::ActivateApp, 1);
        if (step >= 2 && step <= 4) host.now += 20;  // three active frames
        if (step == 4) host.Post(Msg::ActivateApp, 0);
        if (step == 5) host.now += 10000;  // ten seconds in the background
        if (step == 6) host.Post(Msg::ActivateApp, 1);
        if (step >= 7 && step <= 8) host.now += 20;
        if (step == 8) host.Post(Msg::Close);
    };
    std::vector<float> dts;
    float total = -1.0f;
    // A copy of the script made before the name is assigned again. Calling frameScript from inside
    // the new lambda would call itself without end. Both copies count in the same `step`, which is
    // captured by reference.
    auto watch = frameScript;
    frameScript = [&](int idle) {
        watch(idle);
        // Sampled on every pass, because the loader is gone once WinMain returns. The cast holds
        // as long as the fixture's hook puts in the recording loader.
        if (gLoader) dts = static_cast<RecordingLoader*>(gLoader)->dts;
        total = gTotalTime;
    };

    WinMain();

    // Five active frames of 20 ms; the background wait runs none, and the
    // ten seconds away never reach the game.
    EXPECT_GE(host.getMessageCalls, 2);
    // A lower bound: the last sample is taken on an idle pass and may miss a frame that runs after
    // it.
    ASSERT_GE(dts.size(), 4u);
    // 20 ms plus 1 ms of slack. If the time in the background leaked in, one of these would be
    // about ten seconds.
    for (float dt : dts) EXPECT_LE(dt, 0.021f);
    // Five times 20 ms is 0.1 s, and the tolerance lets the sample be one frame short or over.
    EXPECT_NEAR(total, 0.1f, 0.025f);
}

// The letters prove the order, since IsSupersetOf ignores positions and lets the update and render
// entries pass. "~Pause PGIVDLSF" lacks E, so the event loop was already gone, and "~Interface
// IVDLSF" lacks P and G as well. Each later line loses one more letter, down to "LSF" for the
// loader.
TEST_F(ShellTest, WindowCloseEndsTheRunInShutdownOrder) {
    WriteOptions(kTitle, Options(0));
    frameScript = RunFrames(host, 3);
    EXPECT_EQ(WinMain(), 0);
    // The window went away through the procedure, which posted the quit.
    EXPECT_FALSE(host.HasWindow());
    // Each stand-in saw what was still alive when it was deleted: the event
    // loop and the pause menu first, the game state, then interface,
    // inventory, dialogue, loader; the sound manager and the file cache last.
    EXPECT_THAT(log.own, ::testing::IsSupersetOf({"~Pause PGIVDLSF", "~Interface IVDLSF", "~Inventory VDLSF",
                                                  "~Dialogue DLSF", "~Loader LSF"}));
    // The guard must be the last thing the host sees released, after the window and its cursor
    // clip.
    EXPECT_EQ(host.calls.back(), "ReleaseInstanceGuard");
    EXPECT_EQ(host.clip, std::nullopt);
}

// The game logs to standard error and writes no log file, so a file of that
// name in the content folder is the player's own.
TEST_F(ShellTest, APlayersOwnDebugLogIsLeftAlone) {
    WriteOptions(kTitle, Options(0));
    content.Write("debug.log", "my own notes");
    // With the log switched on, the run really has something to write; the check for "Startup -
    // Enter WinMain" below confirms that it did.
    ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    frameScript = RunFrames(host, 3);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Startup - Enter WinMain"), std::string::npos) << err;
    EXPECT_EQ(content.Read("debug.log"), "my own notes");
}

TEST_F(ShellTest, QuitCommandClosesTheWindowThroughTheShell) {
    WriteOptions(kTitle, Options(0));
    // Set when the script had to close the window itself. The fallback at pass 30 keeps the test
    // from running forever if "quit" has no effect.
    bool closedByTest = false;
    frameScript = [&](int idle) {
        if (!gActive) {
            host.Post(Msg::ActivateApp, 1);
            return;
        }
        host.now += 16;
        if (idle == 3) {
            // Drops what is still queued from the first script, so that "quit" does not have to
            // wait behind it.
            gEventLoop->Clear();
            gEventLoop->RunScript("quit", nullptr);
        } else if (idle == 30) {
            closedByTest = true;
            host.Post(Msg::Close);
        }
    };
    EXPECT_EQ(WinMain(), 0);
    EXPECT_FALSE(closedByTest);
    EXPECT_FALSE(host.HasWindow());
    EXPECT_THAT(host.calls, ::testing::Contains("DestroyMainWindow"));
}

TEST_F(ShellTest, FirstScriptRunsAndTheScreenStartsBlack) {
    WriteOptions(kTitle, Options(0));
    float alpha = -1.0f;
    int mode = -1;
    std::vector<std::string> queued;
    // Keeps the fixture's hook so that it can still run at the end. The fade values must be read
    // before that, because it deletes gInterface and puts a recorder in its place.
    auto hook = gAppStartUpHook;
    gAppStartUpHook = [&] {
        alpha = gInterface->fadeAlpha;
        mode = gInterface->fadeMode;
        for (const EventRecord* r = gEventLoop->QueueFront(); r != nullptr; r = r->next)
            queued.push_back(std::string(r->word) + " " + r->first + r->second);
        hook();
    };
    frameScript = RunFrames(host, 1);
    WinMain();
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(alpha, 255.0f);
    EXPECT_THAT(queued, ElementsAre("scene splash_screen", "fade in"));
    // Start-up posts a cursor refresh so the cursor rule applies at once.
    EXPECT_GE(host.DispatchCount(Msg::SetCursor), 1);
}

// The first screens (the main menu's "Continue" as it fades in) show what the
// current player has, before the menu's profile check reads every slot.
TEST_F(ShellTest, TheCurrentPlayersSaveIsReadBeforeTheFirstScript) {
    std::vector<uint8_t> options = Options(0);
    // Changing byte 0 makes the test tell the current player's slot from slot 0, which a default
    // would pick.
    options[0] = 1;  // the second player is current
    WriteOptions(kTitle, options);
    ProfileRecord saved{};
    std::snprintf(saved.name, sizeof saved.name, "Ada");
    saved.node = 2;
    const std::string folder = "userdata/Corvalde Entertainment/" + std::string(kTitle) + "/";
    // The slot file is the raw memory of the record. The braces on `saved` zero the fields that
    // are not set here, so no stray values get written.
    content.Write(folder + "slot1.vlm", std::string(reinterpret_cast<const char*>(&saved), sizeof saved));
    std::string name;
    int node = -1;
    auto hook = gAppStartUpHook;
    // The hook runs before the first frame, so whatever it finds was loaded by start-up itself.
    // ProfileName is asked for slot 1 by number, while GetNode takes no slot and so depends on the
    // current player.
    gAppStartUpHook = [&] {
        name = gGameState->ProfileName(1);
        node = gGameState->GetNode();
        hook();
    };
    frameScript = RunFrames(host, 1);
    WinMain();
    EXPECT_EQ(name, "Ada");
    EXPECT_EQ(node, 2);
}

TEST_F(ShellTest, StartUpHandsTheVideosTheSoundOutput) {
    WriteOptions(kTitle, Options(0));
    platform::FakeAudio audio;
    fake::FakeMovies movies;
    // Starts from the installed services so that the fake host and image decoder stay in place;
    // only the sound and the videos are swapped.
    platform::Services withMovies = platform::GetServices();
    withMovies.audio = &audio;
    withMovies.movies = &movies;
    {
        const platform::ScopedServices installed(withMovies);
        frameScript = RunFrames(host, 1);
        WinMain();
    }
    // Compares addresses: the videos must get the very output that was installed, not just some
    // output.
    EXPECT_EQ(movies.soundOutput, &audio);
}

// The device lives only inside WinMain, so the frame checks read its calls
// while the game runs.
TEST_F(ShellTest, RenderOrderOfOneFrame) {
    struct RecordingMovie : CMovie {
        explicit RecordingMovie(CallLog& calls) : log(calls) {}
        void DrawOverlay() override { log.Add("Movie.DrawOverlay"); }
        CallLog& log;
    };
    for (bool splash : {false, true}) {
        SCOPED_TRACE(splash ? "splash with a movie" : "band");
        // Each round needs its own host, since a finished run leaves its calls and idle count
        // behind.
        fake::FakeHost fresh;
        log = CallLog{};
        // Without this, Add would look for a device on the fixture's host, and the component calls
        // would be missing from the device's list.
        log.host = &fresh;
        platform::ScopedServices freshServices(platform::InstalledServicesWith(&fresh));
        // The fixture's handler calls frameScript through the test object, so it works for the new
        // host unchanged.
        fresh.onIdle = host.onIdle;
        WriteOptions(kTitle, Options(0));
        // The scene is set before WinMain and survives the first script's "scene" command because
        // the recording loader ignores SwitchScene. In the other round there is no current scene
        // at all.
        if (splash) {
            gCurrentScene = new CScene();
            gCurrentScene->puzzleLine = "SPLASH";
            gCurrentScene->movie = std::make_unique<RecordingMovie>(log);
        }
        std::vector<std::string> frame;
        int frames = 0;
        frameScript = [&](int) {
            if (!gActive) {
                fresh.Post(Msg::ActivateApp, 1);
                return;
            }
            ++frames;
            if (frames == 2) {
                // The list is emptied on each active pass, so on the second one it holds exactly
                // one frame. It has to be copied before the clear below, and before WinMain
                // releases the device.
                frame = fresh.device->calls;
                fresh.Post(Msg::Close);
            }
            fresh.device->calls.clear();
        };
        WinMain();
        // Pause.Render is kept although neither round expects it, so a pause menu drawn while it
        // is not shown would fail the comparison.
        const std::vector<std::string> keep{"Clear",
                                            "BeginScene",
                                            "Loader.RenderScenes",
                                            "Interface.RenderUIBar",
                                            "Dialogue.Render",
                                            "Movie.DrawOverlay",
                                            "Interface.Render",
                                            "Loader.RenderLoadScreen",
                                            "Pause.Render",
                                            "EndScene",
                                            "Present"};
        std::vector<std::string> expected{"Clear", "BeginScene"};
        // The band leaves 72 pixels free above and below: 72 + 456 + 72 = 600. It applies to the
        // scenes alone, and the full viewport comes back before the bar is drawn. A splash scene
        // changes no viewport at all.
        if (!splash) expected.push_back("Viewport 0,72,800,456");
        expected.push_back("Loader.RenderScenes");
        if (!splash) expected.push_back("Viewport 0,0,800,600");
        expected.push_back("Interface.RenderUIBar");
        expected.push_back("Dialogue.Render");
        if (splash) expected.push_back("Movie.DrawOverlay");  // the current scene's movie
        for (const char* s : {"Interface.Render", "Loader.RenderLoadScreen", "EndScene", "Present"})
            expected.push_back(s);
        EXPECT_THAT(Only(frame, keep), ElementsAreArray(expected));
        // Deleted here so that nothing is left for a further round; without a scene the pointer is
        // null and this does nothing.
        delete gCurrentScene;
        gCurrentScene = nullptr;
    }
}

TEST_F(ShellTest, UpdateOrderOfOneFrame) {
    WriteOptions(kTitle, Options(0));
    // Logs and then passes the call on, so the real event loop still does its work during the run.
    struct RecordingLoop : CEventLoop {
        explicit RecordingLoop(CallLog& calls) : log(calls) {}
        void Update(float dt) override {
            log.Add("Loop.Update");
            CEventLoop::Update(dt);
        }
        CallLog& log;
    };
    struct RecordingSound : CSoundManager {
        explicit RecordingSound(CallLog& calls) : log(calls) {}
        void Update(float dt) override {
            log.Add("Sound.Update");
            CSoundManager::Update(dt);
        }
        CallLog& log;
    };
    auto hook = gAppStartUpHook;
    // The fixture's hook goes first, so that the pause menu marked as shown below is the recorder
    // and not the one it replaces.
    gAppStartUpHook = [&] {
        hook();
        delete gEventLoop;
        new RecordingLoop(log);
        delete gSoundManager;
        new RecordingSound(log);
        // The pause host is updated only while it is shown.
        gPauseMenu->shown = true;
    };
    std::vector<std::string> frame;
    float totalBefore = -1.0f;
    float totalSeenFirst = -1.0f;
    float dt = -1.0f;
    int frames = 0;
    frameScript = [&](int) {
        if (!gActive) {
            host.Post(Msg::ActivateApp, 1);
            return;
        }
        host.now += 16;
        ++frames;
        // Read on the first active pass. One frame runs between this and the second pass, so the
        // total may grow by that frame's time and no more.
        if (frames == 1) totalBefore = gTotalTime;
        if (frames == 2) {
            // The log was emptied at the end of the pass before, so this copy is one frame's
            // worth.
            frame = log.own;
            totalSeenFirst = static_cast<RecordingPauseMenu*>(gPauseMenu)->totalAtUpdate;
            dt = static_cast<RecordingLoader*>(gLoader)->dts.back();
            host.Post(Msg::Close);
        }
        log.own.clear();
    };
    WinMain();
    std::vector<std::string> updates;
    for (const auto& c : frame)
        if (c.find(".Update") != std::string::npos) updates.push_back(c);
    EXPECT_THAT(updates, ElementsAre("Pause.Update", "Loader.Update", "Dialogue.Update", "Loop.Update",
                                     "Interface.Update", "Sound.Update"));
    // The total time has taken the frame's time before the first update.
    EXPECT_GT(dt, 0.0f);
    // The pause menu is the first to be updated. If the time were added after the updates, it
    // would still see totalBefore here.
    EXPECT_FLOAT_EQ(totalSeenFirst, totalBefore + dt);
}

TEST_F(ShellTest, DeviceLossKeepsUpdatingAndRecoversAfterAFailedReset) {
    WriteOptions(kTitle, Options(0));
    // What one frame did, collected by the pass that follows it.
    struct Frame {
        int updates;
        bool drew;
        bool lost;
    };
    std::vector<Frame> frames;
    int n = 0;
    frameScript = [&](int) {
        if (!gActive) {
            host.Post(Msg::ActivateApp, 1);
            return;
        }
        host.now += 16;
        ++n;
        auto& calls = host.device->calls;
        // Counts since the last pass, because the log and the device's calls are both emptied
        // below. Pass n thus records frame n - 1 at index n - 1.
        const int updates = int(std::count(log.own.begin(), log.own.end(), "Loader.Update"));
        const bool drew = std::count(calls.begin(), calls.end(), "Loader.RenderScenes") > 0;
        frames.push_back({updates, drew, gDeviceLost});
        log.own.clear();
        calls.clear();
        if (n == 2) {
            // Asked for on pass 2, so frame 2 is the one that meets the loss and its record is
            // frames[2].
            host.device->LoseDevice(1);  // one frame lost, then resettable
            host.device->resetFailures = 1;
        }
        if (n == 8) host.Post(Msg::Close);
    };
    WinMain();
    // frames[i] is frame i: 2 presents and reports the loss; 3 waits (still
    // lost, no reset allowed); 4 tries a reset that fails; 5 resets in its
    // update and draws again.
    ASSERT_GE(frames.size(), 7u);
    // Index 0 is left out because it covers the time before the first active pass. From then on
    // there must be one update per frame, whether the device is lost or not.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].updates, 1) << "frame " << i + 1;
    EXPECT_TRUE(frames[2].drew);
    EXPECT_TRUE(frames[2].lost);
    EXPECT_FALSE(frames[3].drew);
    EXPECT_FALSE(frames[4].drew);
    EXPECT_TRUE(frames[4].lost);
    EXPECT_TRUE(frames[5].drew);
    EXPECT_FALSE(frames[5].lost);
    EXPECT_TRUE(frames[6].drew);
    EXPECT_EQ(host.device, nullptr);  // released at the end
}

TEST_F(ShellTest, DeviceLossRunsTheDeviceHooksInOrderAndKeepsAWindowedFrame) {
    WriteOptions(kTitle, Options(0));
    int n = 0;
    std::vector<std::string> recovery;
    frameScript = [&](int) {
        if (!gActive) {
            host.Post(Msg::ActivateApp, 1);
            return;
        }
        if (++n == 2) host.device->LoseDevice();
        if (n == 4) {
            // Nothing clears the calls in this test, so the list reaches back to the creation of
            // the device. By pass 4 it also holds the loss and the reset.
            recovery = host.device->calls;
            host.Post(Msg::Close);
        }
    };
    WinMain();
    std::vector<std::string> hooks;
    for (const auto& c : recovery)
        if (c.find("Device") != std::string::npos || c == "Reset") hooks.push_back(c);
    // Both sets of hooks run in the same component order, with every lost hook before the reset
    // and every reset hook after it.
    EXPECT_THAT(hooks, ElementsAre("Inventory.OnLostDevice", "Interface.OnLostDevice", "Loader.OnLostDevice",
                                   "Dialogue.OnLostDevice", "Pause.OnLostDevice", "Reset",
                                   "Inventory.OnResetDevice", "Interface.OnResetDevice",
                                   "Loader.OnResetDevice", "Dialogue.OnResetDevice", "Pause.OnResetDevice"));
    // Matches by prefix, so a resize to any size, at any time in the run, fails the test.
    for (const auto& c : host.calls) EXPECT_EQ(c.rfind("SetWindowSize", 0), std::string::npos) << c;
}

TEST_F(ShellTest, FocusLossPausesFreesTheClipAndRepaints) {
    // Fullscreen, because the cursor clip checked below belongs to that mode.
    WriteOptions(kTitle, Options(1));
    int step = 0;
    frameScript = [&](int) {
        ++step;
        if (step == 1) host.Post(Msg::ActivateApp, 1);
        if (step == 2) host.Post(Msg::ActivateApp, 0);
        if (step == 3) host.Post(Msg::Close);
    };
    WinMain();
    // The match is exact, so it has to be the pause without a fade, which would be logged as
    // "Pause.Pause fade".
    EXPECT_NE(std::find(log.own.begin(), log.own.end(), "Pause.Pause"), log.own.end());
    // Fullscreen clips to the screen less two pixels on activation.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "ClipCursor 2,2,798,598"), host.calls.end());
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "InvalidateWindow"), host.calls.end());
}
