/*
 * Sends hand-built messages straight into WndProc and checks where each one ends up. The recording
 * interface and pause menu write the calls they get into one shared log, the fake host and fake
 * device keep what was asked of them, and the rest is read from globals. The procedure decides by
 * global state as it stands when a message arrives, so a test sets the options, the cursor point
 * or the pause flag first and sends afterwards. The fixture starts each test active and windowed,
 * with the game's own cursor on a 1920x1080 desktop.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "runtime/puzzle.h"
#include "shell_fixture.h"

using platform::Msg;

namespace {

// The window procedure on its own, with the components it routes to.
class WindowProcTest : public ::testing::Test {
protected:
    // The results of the plain new expressions are dropped because the constructors enter the
    // objects in globals: gGameState is usable right after its line, and TearDown deletes through
    // the same globals. The game state must therefore exist before its options are set.
    void SetUp() override {
        InstallShellServices();
        log.host = &host;
        new CGameState();
        gGameState->options.fullscreen = 0;
        gGameState->options.ownCursor = 1;
        interface = new RecordingInterface(log);
        pause = new RecordingPauseMenu(log);
        new CEventLoop();
        gDesktopWidth = 1920;
        gDesktopHeight = 1080;
        gActive = true;
        gMainWindow = true;
        ownDevice = std::make_unique<fake::FakeDevice>(&host, platform::PresentParams{},
                                                       platform::DeviceCaps{4096, 4096, 1.0f, true});
        device = ownDevice.get();
        gDevice = device;
    }
    // gDevice is cleared before its owner lets the device go, so the global never points at a dead
    // object. The scene is deleted here too, since tests may leave one behind; deleting null does
    // nothing.
    void TearDown() override {
        gDevice = nullptr;
        ownDevice.reset();
        delete gEventLoop;
        delete gPauseMenu;
        delete gInterface;
        delete gGameState;
        delete gCurrentScene;
        gCurrentScene = nullptr;
        gActive = false;
        gMainWindow = false;
    }
    int64_t Send(Msg type, uint64_t wParam = 0, int64_t lParam = 0) { return WndProc({type, wParam, lParam}); }
    // Clears the record first, so the result holds only what this one key press delivered to the
    // interface. Keys sent elsewhere do not show up here.
    std::vector<int> KeysFor(uint32_t vk, int64_t lParam = 0) {
        interface->keys.clear();
        Send(Msg::KeyDown, vk, lParam);
        return interface->keys;
    }

    fake::FakeHost host;
    // Declared after host because it takes its address. Members are destroyed in reverse order, so
    // the services go before the host they point to.
    platform::ScopedServices services{platform::InstalledServicesWith(&host)};
    CallLog log;
    RecordingInterface* interface = nullptr;
    RecordingPauseMenu* pause = nullptr;
    // Owns the device; the raw pointer below and gDevice only borrow it.
    std::unique_ptr<fake::FakeDevice> ownDevice;
    fake::FakeDevice* device = nullptr;
};

// An expected value of 0 means that the key is not mapped and nothing reaches the interface.
struct KeyCase {
    uint32_t vk;
    int withoutPuzzle;
    int withPuzzle;
};

}  // namespace

TEST_F(WindowProcTest, KeyMappingTable) {
    namespace vk = platform::vk;
    // Delete gives the same 8 as Backspace. The arrows turn into the letters w, a, s and d in
    // lower case, while the letter keys arrive as capitals, so an arrow can be told from the
    // letter key.
    const KeyCase cases[] = {
        {vk::Escape, 27, 27}, {vk::Return, 13, 13}, {vk::Space, 32, 32}, {vk::Back, 8, 8},
        {vk::Delete, 8, 8},   {'0', '0', '0'},      {'9', '9', '9'},     {'A', 'A', 'A'},
        {'Z', 'Z', 'Z'},      {vk::Left, 0, 'a'},   {vk::Up, 0, 'w'},    {vk::Right, 0, 'd'},
        {vk::Down, 0, 's'},   {vk::Tab, 0, 0},      {vk::F4, 0, 0},      {0x60 /* keypad 0 */, 0, 0},
    };
    // The order matters: the pass with a puzzle comes last and leaves its scene in place for the
    // check after the loop.
    for (bool puzzle : {false, true}) {
        delete gCurrentScene;
        gCurrentScene = nullptr;
        if (puzzle) {
            gCurrentScene = new CScene();
            gCurrentScene->puzzle = std::make_unique<CPuzzle>();
        }
        for (const KeyCase& c : cases) {
            const int expected = puzzle ? c.withPuzzle : c.withoutPuzzle;
            SCOPED_TRACE(::testing::Message() << "vk " << c.vk << (puzzle ? " with puzzle" : ""));
            EXPECT_EQ(MapGameKey(c.vk), expected);
            const std::vector<int> keys = KeysFor(c.vk);
            // For an unmapped key the list must be empty; a delivered 0 would fail.
            if (expected)
                EXPECT_THAT(keys, ::testing::ElementsAre(expected));
            else
                EXPECT_TRUE(keys.empty());
        }
    }
    // A scene without a puzzle object does not map the arrows either.
    gCurrentScene->puzzle.reset();
    EXPECT_EQ(MapGameKey(vk::Left), 0);
}

TEST_F(WindowProcTest, RepeatsAndOpenBoxesDropKeys) {
    EXPECT_TRUE(KeysFor('A', platform::kKeyRepeatBit).empty());
    EXPECT_THAT(KeysFor('A'), ::testing::ElementsAre('A'));
    // With the box shown, the same key that just got through no longer reaches the interface.
    pause->shown = true;
    EXPECT_TRUE(KeysFor('A').empty());
    // A box still gets typed characters, repeats included.
    Send(Msg::Char, 'x');
    Send(Msg::Char, 'x');
    EXPECT_EQ(std::count(log.own.begin(), log.own.end(), "Pause.Char 120"), 2);
    pause->shown = false;
    // With the box closed the character is not passed to it, so the count of 'x' (120) stays at
    // the two from before.
    Send(Msg::Char, 'x');
    EXPECT_EQ(std::count(log.own.begin(), log.own.end(), "Pause.Char 120"), 2);
}

TEST_F(WindowProcTest, ButtonsRouteByThePauseHostAndUseTheLastMovePosition) {
    host.windowPos = {100, 50};
    // In windowed mode the window's origin is taken off the screen point: 130 - 100 = 30 and 90 -
    // 50 = 40.
    host.cursorScreen = {130, 90};
    Send(Msg::MouseMove, 0, 0x7FFF7FFF);  // the message's own coordinates are ignored
    EXPECT_EQ(gMouseX, 30.0f);
    EXPECT_EQ(gMouseY, 40.0f);
    // If a button handler asked the host for the cursor again, it would report 400,450 instead of
    // 30,40.
    host.cursorScreen = {500, 500};  // moved without a move message
    Send(Msg::LButtonDown);
    Send(Msg::LButtonUp);
    pause->shown = true;
    Send(Msg::LButtonDown);
    Send(Msg::RButtonDown);
    Send(Msg::RButtonUp);
    Send(Msg::MButtonDown);
    // Six button messages leave five entries. Only the left press goes to the pause host while it
    // is shown; the right button still goes to the interface, and the middle button is not passed
    // on.
    EXPECT_THAT(log.own, ::testing::ElementsAre("Interface.LDown 30,40", "Interface.LUp 30,40", "Pause.LDown 30,40",
                                                "Interface.RDown 30,40", "Interface.RUp 30,40"));
}

// Whether the left button is down follows every press and release, to the
// interface or to the pause host, and no other button.
TEST_F(WindowProcTest, TheLeftButtonIsDownFromItsPressToItsRelease) {
    // The rows run in sequence and the flag carries over from one to the next. The sixth and
    // seventh rows press with the box open and release after it has closed, and the last two do
    // the reverse; either way the flag must not stick.
    const struct {
        bool pauseShown;
        Msg message;
        bool down;
    } steps[] = {
        {false, Msg::LButtonDown, true}, {false, Msg::RButtonUp, true},   {false, Msg::LButtonUp, false},
        {false, Msg::RButtonDown, false}, {false, Msg::MButtonDown, false}, {true, Msg::LButtonDown, true},
        {false, Msg::LButtonUp, false},  {false, Msg::LButtonDown, true},  {true, Msg::LButtonUp, false},
    };
    // SetUp does not touch this global, so an earlier test could have left it set.
    gLeftButtonDown = false;
    for (const auto& step : steps) {
        pause->shown = step.pauseShown;
        Send(step.message);
        EXPECT_EQ(gLeftButtonDown, step.down) << int(step.message) << " pause " << step.pauseShown;
    }
}

TEST_F(WindowProcTest, CapturedPointerOutsideTheScreenIsClampedForHandlers) {
    host.windowPos = {100, 100};
    // Relative to the window this is -80,900. gMouseX keeps the raw -80, while the handler gets
    // the nearest point of the 800x600 screen, 0,599.
    host.cursorScreen = {20, 1000};  // left of and below the client area
    Send(Msg::MouseMove);
    EXPECT_EQ(gMouseX, -80.0f);
    Send(Msg::LButtonDown);
    gGameState->options.fullscreen = 1;
    // In fullscreen no window origin is taken off, but the clamp still applies: 70000 becomes 799
    // and -5 becomes 0.
    host.cursorScreen = {70000, -5};
    Send(Msg::MouseMove);
    Send(Msg::LButtonDown);
    EXPECT_THAT(log.own, ::testing::ElementsAre("Interface.LDown 0,599", "Interface.LDown 799,0"));
}

TEST_F(WindowProcTest, FullscreenUsesTheScreenPointAsItComes) {
    gGameState->options.fullscreen = 1;
    // A window position that is not zero shows that it is left out in fullscreen; subtracting it
    // would give -90,-80.
    host.windowPos = {100, 100};
    host.cursorScreen = {10, 20};
    Send(Msg::MouseMove);
    EXPECT_EQ(gMouseX, 10.0f);
    EXPECT_EQ(gMouseY, 20.0f);
}

TEST_F(WindowProcTest, AltEnterInWindowedModeGoesFullscreen) {
    // KeyMenu with 13, the Enter character, is the toggle. With other characters the command is
    // swallowed and returns 1, as the system command table shows.
    EXPECT_EQ(Send(Msg::SysCommand, platform::sc::KeyMenu, 13), 0);
    EXPECT_EQ(gGameState->options.fullscreen, 1);
    EXPECT_TRUE(host.fullscreenStyle);
    EXPECT_FALSE(device->params.windowed);
    EXPECT_EQ(device->params.presentationInterval, platform::PresentInterval::Immediate);
    EXPECT_EQ(device->resets, 1);
    // And back: the window is centred and leaves the topmost band.
    Send(Msg::SysCommand, platform::sc::KeyMenu, 13);
    EXPECT_EQ(gGameState->options.fullscreen, 0);
    EXPECT_TRUE(device->params.windowed);
    // The outer size is 800 + 2 * 4 = 808 by 600 + 23 + 2 * 4 = 631. Centred on the desktop that
    // gives (1920 - 808) / 2 = 556 and (1080 - 631) / 2 = 224, rounded down.
    EXPECT_EQ(host.calls.back(), "PlaceWindow 556,224 808x631");
}

TEST_F(WindowProcTest, AltEnterOnASmallDesktopShowsTheBoxAndStaysFullscreen) {
    gGameState->options.fullscreen = 1;
    // The desktop is exactly as large as the client area, so a window with its frame would not
    // fit. The toggle is refused before the option or the device is touched.
    gDesktopWidth = 800;
    gDesktopHeight = 600;
    Send(Msg::SysCommand, platform::sc::KeyMenu, 13);
    EXPECT_EQ(gGameState->options.fullscreen, 1);
    EXPECT_EQ(device->resets, 0);
    EXPECT_TRUE(gEventLoop->IsEventQueued("buttonbox", "4", "resolution1", false));
}

// The desktop size only stands in the way of leaving fullscreen, not of entering it.
TEST_F(WindowProcTest, AltEnterOnASmallDesktopInWindowedModeStillGoesFullscreen) {
    gDesktopWidth = 800;
    gDesktopHeight = 600;
    Send(Msg::SysCommand, platform::sc::KeyMenu, 13);
    EXPECT_EQ(gGameState->options.fullscreen, 1);
}

TEST_F(WindowProcTest, FailedResetAfterToggleEndsTheGame) {
    device->resetFailures = 1;
    // Set by hand because SetUp leaves it alone; the false below must come from the failed reset.
    gRunning = true;
    Send(Msg::SysCommand, platform::sc::KeyMenu, 13);
    EXPECT_FALSE(gRunning);
    EXPECT_FALSE(gActive);
    // The flipped option stays in memory.
    EXPECT_EQ(gGameState->options.fullscreen, 1);
    // Put back for later tests in the same process, since TearDown does not do it.
    gRunning = true;
}

struct SysCommandCase {
    uint64_t command;
    int64_t lParam;
    bool fullscreen;
    bool minimized;
    int64_t result;
    bool defaultHandled;
};

TEST_F(WindowProcTest, SystemCommandTable) {
    using namespace platform::sc;
    // In these rows a result of 1 means swallowed and 0 means passed to the default handling. Move
    // and MonitorPower are held back only in fullscreen, and Maximize is let through only while
    // the window is minimized.
    const SysCommandCase cases[] = {
        {KeyMenu, 0, false, false, 1, false},  {KeyMenu, ' ', false, false, 1, false},
        {MouseMenu, 0, false, false, 1, false}, {Size, 0, false, false, 1, false},
        {Move, 0, true, false, 1, false},       {Move, 0, false, false, 0, true},
        {MonitorPower, 2, true, false, 1, false}, {MonitorPower, 2, false, false, 0, true},
        {Maximize, 0, false, false, 1, false},  {Maximize, 0, false, true, 0, true},
        {Minimize, 0, false, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.command << " fullscreen " << c.fullscreen);
        gGameState->options.fullscreen = c.fullscreen;
        host.minimized = c.minimized;
        // Emptied for each row, so that the first call looked at below belongs to this message.
        host.calls.clear();
        EXPECT_EQ(Send(Msg::SysCommand, c.command, c.lParam), c.result);
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // test that ignores the arguments logged after the name.
        EXPECT_EQ(!host.calls.empty() && host.calls[0].rfind("DefWindowProc", 0) == 0, c.defaultHandled);
        EXPECT_EQ(device->resets, 0);
    }
}

TEST_F(WindowProcTest, SystemKeysOpenNoMenuButAltF4Closes) {
    EXPECT_EQ(Send(Msg::SysKeyDown, platform::vk::F10), 0);
    EXPECT_EQ(Send(Msg::SysKeyDown, platform::vk::Return), 0);
    // Neither key reached the default handling, which on Windows would open the menu for F10.
    EXPECT_TRUE(host.calls.empty());
    Send(Msg::SysKeyDown, platform::vk::F4);
    EXPECT_EQ(host.calls.size(), 1u);  // handed to the default handling, which closes
}

TEST_F(WindowProcTest, CursorRule) {
    // Windowed: inside the client area the game cursor (none: own cursor
    // drawn by the game), outside it the frame's.
    host.windowPos = {0, 0};
    host.cursorScreen = {10, 10};
    EXPECT_EQ(Send(Msg::SetCursor), 1);
    EXPECT_EQ(host.cursor, platform::CursorShape::None);
    EXPECT_FALSE(gCursorOutside);
    // 900 lies right of the 800 wide client area, so the message is left unhandled and the flag is
    // raised.
    host.cursorScreen = {900, 10};
    EXPECT_EQ(Send(Msg::SetCursor), 0);
    EXPECT_TRUE(gCursorOutside);
    // The cursor is still at 900,10, but in fullscreen the test for the client area does not
    // apply. Without the game's own cursor the system arrow is shown.
    gGameState->options.ownCursor = 0;
    gGameState->options.fullscreen = 1;
    EXPECT_EQ(Send(Msg::SetCursor), 1);
    EXPECT_EQ(host.cursor, platform::CursorShape::Arrow);
    // An inactive or minimized game leaves the cursor alone, even in fullscreen.
    gActive = false;
    EXPECT_FALSE(OnSetCursor());
    gActive = true;
    host.minimized = true;
    EXPECT_FALSE(OnSetCursor());
}

TEST_F(WindowProcTest, WindowedSizeIsPinned) {
    platform::MinMaxInfo info;
    // The structure's address travels in lParam, as in Win32, and is filled in before Send
    // returns.
    Send(Msg::GetMinMaxInfo, 0, reinterpret_cast<int64_t>(&info));
    // Fake metrics: caption 23, frame 4.
    EXPECT_EQ(info.maxSize.x, 808);
    EXPECT_EQ(info.maxSize.y, 631);
    EXPECT_EQ(info.minTrackSize.x, 808);
    EXPECT_EQ(info.maxTrackSize.y, 631);
    // Integer division gives 542 here and 212 below. These are not the 556,224 at which the toggle
    // places the window, so the two positions have to be kept apart.
    EXPECT_EQ(info.maxPosition.x, (1920 - (800 + 23 + 12)) / 2);
    EXPECT_EQ(info.maxPosition.y, (1080 - (600 + 23 + 12)) / 2 - 10);
}

TEST_F(WindowProcTest, HitTestAndPaint) {
    gGameState->options.fullscreen = 1;
    EXPECT_EQ(Send(Msg::NcHitTest), platform::kHitClient);
    gActive = false;
    // Inactive fullscreen: no drawing on paint.
    Send(Msg::Paint);
    EXPECT_EQ(device->presents, 0);
    // Only the fullscreen case holds painting back; an inactive window is still redrawn.
    gGameState->options.fullscreen = 0;
    Send(Msg::Paint);
    EXPECT_EQ(device->presents, 1);
    device->LoseDevice();
    // Cleared so that the flag seen after the paint can only come from the failed present.
    gDeviceLost = false;
    Send(Msg::Paint);
    EXPECT_TRUE(gDeviceLost);
    gDeviceLost = false;
}

TEST_F(WindowProcTest, DestroyClearsTheWindowAndQuits) {
    Send(Msg::Destroy);
    EXPECT_FALSE(gMainWindow);
    platform::Message msg;
    // GetMessage returns false for the quit message, as in Win32, which is what ends a message
    // loop.
    EXPECT_FALSE(host.GetMessage(msg));
    EXPECT_EQ(msg.type, Msg::Quit);
}
