// The SDL host's window and message queue, headless.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "sdl_test_support.h"

namespace velmora_test {
namespace {

using platform::Message;
using platform::Msg;

// Drives the host with pushed SDL events and direct calls, then checks which messages come out of
// its queue and which reach the window procedure. WindowEvent builds the events, Messages or Drain
// empties the queue, and ProcLog::seen records what the procedure was called with. The two records
// differ on purpose: Destroy is handed straight to the procedure, while Close can come through the
// queue first. Creating a window logs messages too, so tests that compare the log clear it just
// before the step they look at.
SDL_Event WindowEvent(uint32_t windowId, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

size_t CountOf(const std::vector<Message>& messages, Msg type) {
    return size_t(std::count_if(messages.begin(), messages.end(), [type](const Message& m) { return m.type == type; }));
}

// Reduces messages to their types so that one comparison checks order, missing messages and extra
// ones.
std::vector<Msg> Types(const std::vector<Message>& messages) {
    std::vector<Msg> types;
    for (const Message& m : messages) types.push_back(m.type);
    return types;
}

using SdlHostTest = HostFixture;

TEST_F(SdlHostTest, NewWindowIsCreatedAndActivatedOnceWithoutFocusEvents) {
    // The offscreen driver never reports focus; the game must still run.
    ASSERT_EQ(CountOf(startup, Msg::ActivateApp), 1u);
    const auto activation = std::find_if(startup.begin(), startup.end(),
                                         [](const Message& m) { return m.type == Msg::ActivateApp; });
    // wParam 1 means the application became active; deactivation carries 0.
    EXPECT_EQ(activation->wParam, 1u);
    ASSERT_FALSE(ProcLog::seen.empty());
    // The procedure sees Create before anything else, so the game can set itself up before it is
    // activated.
    EXPECT_EQ(ProcLog::seen.front().type, Msg::Create);
}

TEST_F(SdlHostTest, WindowHasFixedLogicalClientArea) {
    EXPECT_TRUE(host->HasWindow());
    EXPECT_FALSE(host->IsMinimized());
    // The client rectangle is the logical screen, with its origin at 0,0 wherever the window
    // stands.
    const platform::Rect client = host->GetClientRect();
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Velmora test");
}

TEST_F(SdlHostTest, WindowIsPlacedAtTheGivenOuterPosition) {
    // The offscreen driver has no frame, so outer and client positions meet.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    // PlaceWindow takes outer sizes, so the wanted client size goes through AdjustWindowRect
    // first. On a desktop with window frames, passing 800 by 600 directly would leave a smaller
    // client area.
    const platform::Rect outer = host->AdjustWindowRect(platform::Rect{0, 0, 800, 600}, false);
    host->PlaceWindow(100, 50, outer.Width(), outer.Height());
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 100 - 0);
    EXPECT_EQ(y, 50 - 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(SdlHostTest, AdjustWindowRectKeepsTheClientRectWithoutAFrame) {
    const platform::Rect client{0, 0, 800, 600};
    // With true the rectangle describes a frameless window and must come back at exactly the
    // client size.
    const platform::Rect full = host->AdjustWindowRect(client, true);
    EXPECT_EQ(full.Width(), 800);
    EXPECT_EQ(full.Height(), 600);
    const platform::Rect windowed = host->AdjustWindowRect(client, false);
    // With false a frame may be added around the client area: the size can only grow, and left and
    // top can only move to zero or below. The loose bounds let the test hold with or without a
    // frame.
    EXPECT_GE(windowed.Width(), 800);
    EXPECT_GE(windowed.Height(), 600);
    EXPECT_LE(windowed.left, 0);
    EXPECT_LE(windowed.top, 0);
}

TEST_F(SdlHostTest, LongTitlesAreCutWithoutSplittingACharacter) {
    // The host allows one window at a time, so the fixture's window has to go first. Its window
    // class stays registered, which is why the creation below needs no new registration.
    host->DestroyMainWindow();
    platform::WindowDesc desc;
    // The first byte of the two-byte character is byte 255 and the second is byte 256. A plain cut
    // at 255 bytes would leave half a character and invalid UTF-8, so the title ends after the 254
    // letters.
    desc.title = std::string(254, 'a') + "\xC3\xA9" + "tail";  // 'é' straddles byte 255
    ASSERT_TRUE(host->CreateMainWindow(desc));
    SDL_Window* w = HostWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(w)), std::string(254, 'a'));
}

TEST_F(SdlHostTest, SecondWindowOrWindowWithoutClassIsRefused) {
    platform::WindowDesc desc;
    // This host already has its window; the other one below has none, but also no registered
    // class. Both reasons give false.
    EXPECT_FALSE(host->CreateMainWindow(desc));
    auto other = platform::CreateSdlHost();
    EXPECT_FALSE(other->CreateMainWindow(desc));
    EXPECT_FALSE(other->RegisterWindowClass("", &ProcLog::Proc, 0));
    // A class needs a procedure to call, so a null one is refused at registration and not at the
    // first message.
    EXPECT_FALSE(other->RegisterWindowClass("X", nullptr, 0));
}

TEST_F(SdlHostTest, CloseRequestDestroysTheWindowThroughTheProcedure) {
    Push(WindowEvent(windowId, SDL_WINDOWEVENT_CLOSE));
    // Pushing does not call the procedure, so clearing here removes only the startup entries.
    ProcLog::seen.clear();
    const auto messages = Drain(*host, /*dispatch=*/true);
    ASSERT_EQ(CountOf(messages, Msg::Close), 1u);
    // Close went to the default handling, which destroyed the window and
    // called the procedure with Destroy before returning.
    EXPECT_EQ(Types(ProcLog::seen), (std::vector<Msg>{Msg::Close, Msg::Destroy}));
    EXPECT_FALSE(host->HasWindow());
    EXPECT_EQ(HostWindow(), nullptr);
}

TEST_F(SdlHostTest, ApplicationQuitRequestIsAClose) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // SDL_QUIT names no window and must not become Msg::Quit directly. As a Close it passes
    // through the procedure, in the same way as the window's own close button.
    EXPECT_EQ(Types(Messages()), (std::vector<Msg>{Msg::Close}));
}

TEST_F(SdlHostTest, AltF4AndTheSystemCloseCommandCloseTheWindow) {
    const Message closers[] = {{Msg::SysKeyDown, platform::vk::F4, 0}, {Msg::SysCommand, platform::sc::Close, 0}};
    for (const Message& closer : closers) {
        // The first closer destroys the window, so the second pass needs a new one.
        if (!host->HasWindow()) {
            ASSERT_TRUE(host->CreateMainWindow(platform::WindowDesc{}));
        }
        // Has to follow the window's creation, which logs messages of its own.
        ProcLog::seen.clear();
        // Dispatched directly, without the queue. The procedure sees the closer, the default
        // handling answers with Close, and Close in turn leads to Destroy.
        host->DispatchMessage(closer);
        EXPECT_EQ(Types(ProcLog::seen), (std::vector<Msg>{closer.type, Msg::Close, Msg::Destroy}));
        EXPECT_FALSE(host->HasWindow());
    }
}

TEST_F(SdlHostTest, DefaultHandlingLeavesOtherMessagesAlone) {
    ProcLog::seen.clear();
    const Message others[] = {
        {Msg::SysKeyDown, platform::vk::Return, 0},
        {Msg::SysCommand, platform::sc::KeyMenu, 13},
        {Msg::SysCommand, platform::sc::KeyMenu, 0},
        {Msg::KeyDown, 'A', 0},
        {Msg::Paint, 0, 0},
    };
    // Calls the default handling itself and not the procedure, so an entry in the log could only
    // come from a Close or Destroy that it set off.
    for (const Message& m : others) EXPECT_EQ(host->DefWindowProc(m), 0);
    EXPECT_TRUE(ProcLog::seen.empty());
    EXPECT_TRUE(host->HasWindow());
}

TEST_F(SdlHostTest, DestroyingTheWindowDropsItsQueuedMessages) {
    host->PostMessage(Message{Msg::SetCursor, 0, 0});
    host->PostMessage(Message{Msg::Paint, 0, 0});
    ProcLog::seen.clear();
    host->DestroyMainWindow();
    // Destroy reaches the procedure at once, although SetCursor and Paint were queued before it.
    // Those two are dropped and never delivered.
    EXPECT_EQ(Types(ProcLog::seen), (std::vector<Msg>{Msg::Destroy}));
    EXPECT_TRUE(Messages().empty());
    host->DestroyMainWindow();  // a second time does nothing
    EXPECT_EQ(ProcLog::seen.size(), 1u);
}

TEST_F(SdlHostTest, QuitComesAfterEveryOtherMessage) {
    host->PostMessage(Message{Msg::SetCursor, 0, 0});
    // The quit request is held back until the queue is empty. Paint is posted after it and still
    // comes first: SetCursor, Paint, Quit.
    host->PostQuitMessage(3);
    host->PostMessage(Message{Msg::Paint, 0, 0});
    Message msg;
    ASSERT_TRUE(host->PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::SetCursor);
    ASSERT_TRUE(host->PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::Paint);
    ASSERT_TRUE(host->PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::Quit);
    // wParam carries the exit code given to PostQuitMessage.
    EXPECT_EQ(msg.wParam, 3u);
    // Quit is delivered once; after that the queue is simply empty.
    EXPECT_FALSE(host->PeekMessage(msg));
    EXPECT_EQ(host->DispatchMessage(Message{Msg::Quit, 0, 0}), 0);
}

TEST_F(SdlHostTest, GetMessageReturnsFalseOnlyForQuit) {
    host->PostMessage(Message{Msg::SetCursor, 7, 8});
    Message msg;
    ASSERT_TRUE(host->GetMessage(msg));
    EXPECT_EQ(msg.type, Msg::SetCursor);
    EXPECT_EQ(msg.wParam, 7u);
    host->PostQuitMessage(0);
    // False ends the caller's loop, but the message is filled in all the same, so the exit code
    // can be read from it.
    EXPECT_FALSE(host->GetMessage(msg));
    EXPECT_EQ(msg.type, Msg::Quit);
}

TEST_F(SdlHostTest, GetMessageWaitsForTheNextEvent) {
    // The thread captures a copy of the id, so it never reaches into the fixture while the test
    // waits.
    const uint32_t id = windowId;
    std::thread later([id] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event e = WindowEvent(id, SDL_WINDOWEVENT_CLOSE);
        // SDL copies the event into its queue, so the local variable may go out of scope at once,
        // and SDL allows this call from other threads.
        SDL_PushEvent(&e);
    });
    Message msg;
    // The queue is normally still empty here, as the event arrives about 50 ms later. GetMessage
    // has to block and not return without a message.
    const bool got = host->GetMessage(msg);
    // Joins before any check, since destroying a std::thread that was not joined ends the program.
    later.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(msg.type, Msg::Close);
}

TEST_F(SdlHostTest, FocusChangesActivateAndDeactivateOnce) {
    Push(WindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_LOST));
    // The host reports changes of state, not events: the second loss finds the application already
    // inactive and adds no message.
    Push(WindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_LOST));
    auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, Msg::ActivateApp);
    EXPECT_EQ(messages[0].wParam, 0u);
    Push(WindowEvent(windowId, SDL_WINDOWEVENT_FOCUS_GAINED));
    messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, Msg::ActivateApp);
    EXPECT_EQ(messages[0].wParam, 1u);
    // Showing the window again is no second activation.
    Push(WindowEvent(windowId, SDL_WINDOWEVENT_SHOWN));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SdlHostTest, EventsOfOtherWindowsAreIgnored) {
    // An id that is not the host's window. Without the filter the first event would give a Close
    // and the second a deactivation.
    Push(WindowEvent(windowId + 100, SDL_WINDOWEVENT_CLOSE));
    Push(WindowEvent(windowId + 100, SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SdlHostTest, ExposureAndInvalidationPaint) {
    Push(WindowEvent(windowId, SDL_WINDOWEVENT_EXPOSED));
    EXPECT_EQ(Types(Messages()), (std::vector<Msg>{Msg::Paint}));
    host->InvalidateWindow();
    // Two invalidations before the queue is read give a single Paint, so callers may invalidate as
    // often as they like.
    host->InvalidateWindow();
    EXPECT_EQ(Types(Messages()), (std::vector<Msg>{Msg::Paint}));
}

TEST_F(SdlHostTest, WindowStyleSwitchesDesktopFullscreen) {
    host->SetWindowStyle(true);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    // Fullscreen screen coordinates are the logical screen's.
    const platform::Point p = host->ScreenToClient(platform::Point{12, 34});
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
    host->SetWindowStyle(false);
    // The desktop variant includes this bit, so zero rules out both kinds of fullscreen.
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(SdlHostTest, CursorShapeShowsOrHidesTheSystemCursor) {
    host->SetCursor(platform::CursorShape::None);
    // SDL_QUERY only asks for the cursor's state and does not change it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    host->SetCursor(platform::CursorShape::Arrow);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(SdlHostTest, CursorClipIsKeptInClientCoordinates) {
    const platform::Point origin = host->GetCursorPos();
    const platform::Point client = host->ScreenToClient(origin);
    // The same point in both coordinate systems gives the client area's origin on the screen. With
    // the window at 40,30 the clip runs from 42,32 to 838,628, and SDL must receive it relative to
    // the window as 2,2 with size 796 by 596.
    const int ox = origin.x - client.x;
    const int oy = origin.y - client.y;
    const platform::Rect clip{ox + 2, oy + 2, ox + 798, oy + 598};
    host->ClipCursor(&clip);
    const SDL_Rect* area = SDL_GetWindowMouseRect(window);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->x, 2);
    EXPECT_EQ(area->y, 2);
    EXPECT_EQ(area->w, 796);
    EXPECT_EQ(area->h, 596);
    host->ClipCursor(nullptr);
    // A null clip removes the rectangle altogether. The window grab must be off too, or the mouse
    // would stay confined.
    EXPECT_EQ(SDL_GetWindowMouseRect(window), nullptr);
    EXPECT_FALSE(SDL_GetWindowGrab(window));
}

TEST_F(SdlHostTest, CursorClipFollowsTheWindowThroughFullscreen) {
    host->SetWindowStyle(true);
    const platform::Rect clip{2, 2, 798, 598};  // fullscreen: screen = logical
    host->ClipCursor(&clip);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // The logical screen is scaled by the smaller ratio and centred. For a 1920 by 1080 window the
    // scale is 1.8 and the bars are 240 wide, so the clip starts at x = 240 + 3.6 and is about
    // 1433 wide and 1073 high.
    const float scale = std::min(float(ww) / 800.0f, float(wh) / 600.0f);
    const SDL_Rect* area = SDL_GetWindowMouseRect(window);
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(area->x, (float(ww) - 800.0f * scale) / 2.0f + 2.0f * scale, 1.0);
    EXPECT_NEAR(area->w, 796.0f * scale, 1.0);
    EXPECT_NEAR(area->h, 596.0f * scale, 1.0);
    // Back in a window the same logical rectangle is mapped again.
    host->SetWindowStyle(false);
    // Asked for again because the rectangle has been mapped anew since the first query.
    area = SDL_GetWindowMouseRect(window);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->x, 2);
    EXPECT_EQ(area->w, 796);
    EXPECT_EQ(area->h, 596);
}

TEST(SdlHostWithoutWindow, QueueAndWindowCallsWorkBeforeAWindowExists) {
    UseHeadlessDrivers();
    auto host = platform::CreateSdlHost();
    EXPECT_FALSE(host->HasWindow());
    // Messages posted before there is a window are kept and delivered; only destroying a window
    // drops them.
    host->PostMessage(Message{Msg::SetCursor, 0, 0});
    Message msg;
    ASSERT_TRUE(host->PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::SetCursor);
    EXPECT_FALSE(host->PeekMessage(msg));
    // None of these may touch a window that is not there.
    host->SetWindowStyle(true);
    host->SetWindowSize(800, 600);
    host->PlaceWindow(0, 0, 800, 600);
    host->ClipCursor(nullptr);
    host->InvalidateWindow();
    host->DestroyMainWindow();
    EXPECT_FALSE(host->IsMinimized());
    // InvalidateWindow must not have queued a Paint, nor DestroyMainWindow any other message, when
    // there is no window.
    EXPECT_FALSE(host->PeekMessage(msg));
}

}  // namespace
}  // namespace velmora_test
