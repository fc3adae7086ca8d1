// The message rules the shell relies on, run on the fake host and on the SDL
// host alike, so the fake the shell's tests use cannot drift from the real
// layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fake/fake_host.h"
#include "platform/sdl_platform.h"
#include "sdl_test_support.h"

namespace velmora_test {
namespace {

using platform::Message;
using platform::Msg;

struct HostKind {
    const char* name;
    std::function<std::unique_ptr<platform::Host>()> make;
};
void PrintTo(const HostKind& kind, std::ostream* os) { *os << kind.name; }

// A procedure like the game's: the close messages go to the default
// handling, and the window's end posts the quit.
struct ContractProc {
    static platform::Host* host;
    static std::vector<Msg> seen;
    static int64_t Proc(const Message& msg) {
        seen.push_back(msg.type);
        switch (msg.type) {
            case Msg::Destroy:
                host->PostQuitMessage(0);
                return 0;
            case Msg::Close:
            case Msg::SysKeyDown:
            case Msg::SysCommand:
                return host->DefWindowProc(msg);
            default:
                return 0;
        }
    }
};
platform::Host* ContractProc::host = nullptr;
std::vector<Msg> ContractProc::seen;

class HostContract : public ::testing::TestWithParam<HostKind> {
protected:
    void SetUp() override {
        UseHeadlessDrivers();
        host = GetParam().make();
        ContractProc::host = host.get();
        ContractProc::seen.clear();
        ASSERT_TRUE(host->RegisterWindowClass("VelmoraClass", &ContractProc::Proc, 117));
        OpenWindow();
    }
    void TearDown() override {
        host.reset();
        ContractProc::host = nullptr;
    }

    void OpenWindow() {
        platform::WindowDesc desc;
        desc.title = "Velmora contract";
        desc.x = kOuterX;
        desc.y = kOuterY;
        ASSERT_TRUE(host->CreateMainWindow(desc));
        Types();  // what the new window produced
        ContractProc::seen.clear();
    }

    // The types of every message waiting, fetched until the queue is empty.
    std::vector<Msg> Types() {
        std::vector<Msg> types;
        Message msg;
        while (host->PeekMessage(msg)) {
            types.push_back(msg.type);
            if (msg.type == Msg::Quit) break;
        }
        return types;
    }

    static constexpr int kOuterX = 40;
    static constexpr int kOuterY = 30;
    std::unique_ptr<platform::Host> host;
};

TEST_P(HostContract, RepeatedInvalidationPaintsOnce) {
    host->InvalidateWindow();
    host->InvalidateWindow();
    host->InvalidateWindow();
    EXPECT_EQ(Types(), std::vector<Msg>{Msg::Paint});
    // Once painted, the next invalidation paints again.
    host->InvalidateWindow();
    EXPECT_EQ(Types(), std::vector<Msg>{Msg::Paint});
    // Without a window there is nothing to paint.
    host->DestroyMainWindow();
    Types();
    host->InvalidateWindow();
    EXPECT_EQ(Types(), std::vector<Msg>{});
}

TEST_P(HostContract, TheCloseKeyClosesAtOnce) {
    const Message closers[] = {{Msg::SysKeyDown, platform::vk::F4, 0}, {Msg::SysCommand, platform::sc::Close, 0}};
    for (const Message& closer : closers) {
        SCOPED_TRACE(int(closer.type));
        if (!host->HasWindow()) OpenWindow();
        host->PostMessage({Msg::SetCursor, 0, 0});
        host->DispatchMessage(closer);
        // The procedure saw the close and the window's end before the
        // default handling returned.
        EXPECT_EQ(ContractProc::seen, (std::vector<Msg>{closer.type, Msg::Close, Msg::Destroy}));
        EXPECT_FALSE(host->HasWindow());
        // What was queued for the window went with it; the quit comes.
        EXPECT_EQ(Types(), std::vector<Msg>{Msg::Quit});
        ContractProc::seen.clear();
    }
}

TEST_P(HostContract, QuitComesAfterEveryOtherMessage) {
    host->PostMessage({Msg::SetCursor, 0, 0});
    host->PostQuitMessage(3);
    host->PostMessage({Msg::Paint, 0, 0});
    Message msg;
    ASSERT_TRUE(host->PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::SetCursor);
    ASSERT_TRUE(host->PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::Paint);
    ASSERT_TRUE(host->PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::Quit);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(host->PeekMessage(msg));
}

TEST_P(HostContract, TheWindowRectangle) {
    const platform::Rect client{0, 0, 800, 600};
    EXPECT_EQ(host->GetClientRect(), client);
    // Fullscreen has no frame; a window's frame surrounds the client area.
    EXPECT_EQ(host->AdjustWindowRect(client, true), client);
    const platform::Rect outer = host->AdjustWindowRect(client, false);
    EXPECT_LE(outer.left, 0);
    EXPECT_LE(outer.top, 0);
    EXPECT_GE(outer.right, 800);
    EXPECT_GE(outer.bottom, 600);

    // The window was placed by its outer corner; the client area starts
    // inside the frame.
    const platform::Point inner{kOuterX - outer.left, kOuterY - outer.top};
    EXPECT_EQ(host->ScreenToClient(inner), (platform::Point{0, 0}));
    host->PlaceWindow(100, 50, outer.Width(), outer.Height());
    EXPECT_EQ(host->ScreenToClient({100 - outer.left + 7, 50 - outer.top + 9}), (platform::Point{7, 9}));

    // In fullscreen the screen is the logical screen and the client area
    // stays 800 x 600.
    host->SetWindowStyle(true);
    EXPECT_EQ(host->ScreenToClient({12, 34}), (platform::Point{12, 34}));
    EXPECT_EQ(host->GetClientRect(), client);
    host->SetWindowStyle(false);
    host->PlaceWindow(100, 50, outer.Width(), outer.Height());
    EXPECT_EQ(host->ScreenToClient({100 - outer.left, 50 - outer.top}), (platform::Point{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Shell, HostContract,
    ::testing::Values(HostKind{"Fake", [] { return std::unique_ptr<platform::Host>(new fake::FakeHost()); }},
                      HostKind{"Sdl", [] { return platform::CreateSdlHost(); }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace velmora_test
