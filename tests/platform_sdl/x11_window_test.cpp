// The window on a real X server with no window manager (Xvfb, 1280 x 1024):
// a fullscreen request that does not take, and a window the desktop
// re-sizes during play. Each reads back what the server shows and maps a
// click. Skipped where no Xvfb can be started.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "headless_device.h"
#include "platform/host.h"
#include "platform/sdl_platform.h"
#include "sdl_test_support.h"
#include "x_server.h"

namespace velmora_test {
namespace {

using platform::Message;
using platform::Msg;

constexpr uint32_t kBackground = 0x204060;
constexpr uint32_t kTopLeft = 0xE03020;
constexpr uint32_t kBottomRight = 0x20E030;

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (x.Display().empty()) GTEST_SKIP() << "no X server (Xvfb) could be started";
        x.UseForSdl();
    }
    void TearDown() override {
        ProcLog::host = nullptr;
        device.reset();
        graphics.reset();
        host.reset();
    }

    void Open(bool fullscreen) {
        ASSERT_NO_FATAL_FAILURE(OpenLoggedHost(host));
        platform::WindowDesc desc;
        desc.title = "Velmora test";
        desc.fullscreen = fullscreen;
        desc.x = 240;
        desc.y = 212;
        ASSERT_TRUE(host->CreateMainWindow(desc));
        window = HostWindow();
        ASSERT_NE(window, nullptr);
        graphics = host->CreateGraphics();
        ASSERT_NE(graphics, nullptr);
        platform::PresentParams params = HeadlessParams(platform::PresentInterval::Immediate);
        params.windowed = !fullscreen;
        platform::DeviceResult result = platform::DeviceResult::OtherError;
        device = graphics->CreateDevice(params, result);
        ASSERT_NE(device, nullptr);
        Drain(*host);
    }

    // The background with a 20 x 20 square in two corners, presented.
    void DrawFrame() {
        device->Clear(0xFF000000u | kBackground);
        ASSERT_TRUE(device->BeginScene());
        Square(0, 0, kTopLeft);
        Square(780, 580, kBottomRight);
        device->EndScene();
        ASSERT_EQ(device->Present(), platform::DeviceResult::Ok);
    }

    void Square(float left, float top, uint32_t rgb) {
        const uint32_t c = 0xFF000000u | rgb;
        const float r = left + 20, b = top + 20;
        const platform::Vertex v[6] = {{left, top, 0, 0, c}, {r, top, 0, 0, c}, {r, b, 0, 0, c},
                                       {left, top, 0, 0, c}, {r, b, 0, 0, c},   {left, b, 0, 0, c}};
        device->DrawTriangles(0, v, 6, platform::BlendMode::Opaque);
    }

    // Handles what the server sends until `done` or a while has passed.
    template <typename Done>
    std::vector<Message> PumpUntil(Done done) {
        std::vector<Message> seen;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done(seen) && std::chrono::steady_clock::now() < giveUp) {
            for (const Message& m : Drain(*host)) seen.push_back(m);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return seen;
    }

    // Moves the pointer to the window's pixel and clicks there; the logical
    // point the host reports for the click.
    platform::Point ClickAt(int x0, int y0) {
        x.MovePointer(window, x0, y0);
        PumpUntil([](const std::vector<Message>& seen) {
            return std::any_of(seen.begin(), seen.end(), [](const Message& m) { return m.type == Msg::MouseMove; });
        });
        x.Click(window, x0, y0);
        const std::vector<Message> seen = PumpUntil([](const std::vector<Message>& s) {
            return std::any_of(s.begin(), s.end(), [](const Message& m) { return m.type == Msg::LButtonDown; });
        });
        for (const Message& m : seen)
            if (m.type == Msg::LButtonDown) return sdl_point(m.lParam);
        ADD_FAILURE() << "no click reached the game";
        return platform::Point{-1, -1};
    }

    static platform::Point sdl_point(int64_t lParam) {
        return platform::Point{int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF)};
    }

    XServer x;
    std::unique_ptr<platform::Host> host;
    std::unique_ptr<platform::Graphics> graphics;
    std::unique_ptr<platform::Device> device;
    SDL_Window* window = nullptr;
};

TEST_F(X11WindowTest, AFullscreenRequestThatDoesNotTakePlaysInTheWindowItLeft) {
    Open(true);
    // No window manager makes the window fullscreen: it stays 800 x 600.
    const XServer::Size real = x.WindowSize(window);
    ASSERT_EQ(real.width, 800);
    ASSERT_EQ(real.height, 600);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    DrawFrame();
    // The whole frame, 1:1: both corners where the frame has them.
    EXPECT_TRUE(ColourNear(x.Pixel(window, 10, 10), kTopLeft, 8));
    EXPECT_TRUE(ColourNear(x.Pixel(window, 790, 590), kBottomRight, 8));
    EXPECT_TRUE(ColourNear(x.Pixel(window, 400, 300), kBackground, 8));
    const platform::Point p = ClickAt(700, 500);
    EXPECT_EQ(p.x, 700);
    EXPECT_EQ(p.y, 500);
    // The game asked for fullscreen and takes the pointer's screen position
    // as its own, as on an 800 x 600 display mode.
    const platform::Point screen = host->GetCursorPos();
    EXPECT_EQ(screen.x, 700);
    EXPECT_EQ(screen.y, 500);
    // Asked again (a device reset does), the mode is not asked for again.
    host->SetWindowStyle(true);
    EXPECT_EQ(x.WindowSize(window).width, 800);
}

// Until the game presents its first frame, which a fullscreen start draws
// only once its first scene is read, the screen shows black, not whatever
// the display had there.
TEST_F(X11WindowTest, AFullscreenWindowShowsBlackOnceItsDeviceIsMade) {
    // Under openbox, SDL's software renderer at times loses its X connection
    // or hangs while its fullscreen window is made, with or without this.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && SDL_strcasecmp(driver, "software") == 0) GTEST_SKIP() << "the software renderer under openbox";
    if (!x.StartWindowManager()) GTEST_SKIP() << "no window manager (openbox)";
    x.PaintDesktop(0xC0C0C0);
    Open(true);
    const XServer::Size real = x.WindowSize(window);
    ASSERT_EQ(real.width, 1280) << "the window manager made the window fullscreen";
    ASSERT_EQ(real.height, 1024);
    for (const auto& [px, py] : {std::pair{0, 0}, {1279, 0}, {640, 512}, {641, 513}, {0, 1023}, {1279, 1023}})
        EXPECT_TRUE(ColourNear(x.Pixel(window, px, py), 0x000000, 8)) << px << ", " << py;
}

TEST_F(X11WindowTest, AWindowManagerThatHasGoneLeavesTheGameInItsWindow) {
    x.LeaveAGoneWindowManager();
    Open(true);
    EXPECT_EQ(x.WindowSize(window).width, 800);
    DrawFrame();
    EXPECT_TRUE(ColourNear(x.Pixel(window, 790, 590), kBottomRight, 8));
}

struct ResizeCase {
    int width;
    int height;
};

class X11ResizedWindowTest : public X11WindowTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(X11ResizedWindowTest, AWindowResizedDuringPlayShowsTheWholeFrameAndMapsClicks) {
    const ResizeCase c = GetParam();
    Open(false);
    DrawFrame();
    x.Resize(window, c.width, c.height);
    PumpUntil([&](const std::vector<Message>&) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return w == c.width && h == c.height;
    });
    DrawFrame();
    const float scale = std::min(float(c.width) / 800.0f, float(c.height) / 600.0f);
    const float left = (float(c.width) - 800.0f * scale) / 2.0f;
    const float top = (float(c.height) - 600.0f * scale) / 2.0f;
    auto at = [&](float lx, float ly) {
        return x.Pixel(window, int(left + lx * scale), int(top + ly * scale));
    };
    EXPECT_TRUE(ColourNear(at(10, 10), kTopLeft, 8));
    EXPECT_TRUE(ColourNear(at(790, 590), kBottomRight, 8));
    EXPECT_TRUE(ColourNear(at(400, 300), kBackground, 8));
    // The bars round a frame of another shape stay black.
    if (left >= 2) {
        EXPECT_TRUE(ColourNear(x.Pixel(window, int(left) / 2, c.height / 2), 0x000000, 8));
    }
    if (top >= 2) {
        EXPECT_TRUE(ColourNear(x.Pixel(window, c.width / 2, int(top) / 2), 0x000000, 8));
    }
    const platform::Point p = ClickAt(int(left + 600.0f * scale), int(top + 450.0f * scale));
    EXPECT_NEAR(p.x, 600, 1);
    EXPECT_NEAR(p.y, 450, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, X11ResizedWindowTest,
                         ::testing::Values(ResizeCase{1000, 700}, ResizeCase{800, 800}, ResizeCase{1200, 900}),
                         [](const ::testing::TestParamInfo<ResizeCase>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

}  // namespace
}  // namespace velmora_test
