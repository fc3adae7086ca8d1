// The drawing device on SDL's renderer, headless: real frames read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sdl_test_support.h"

namespace velmora_test {
namespace {

using platform::DeviceResult;
using platform::Message;
using platform::Msg;

// Checks the drawing device on real frames: a test clears to a known colour, presents, and
// compares the pixels read back with that colour, written as 0xAARRGGBB. FullscreenParams here and
// HeadlessParams from the support code are the two setups that Reset switches between. Most tests
// go through Frame, which runs Clear, BeginScene, EndScene and Present in that order, and Read,
// which fetches what the last Present showed. Device loss is provoked by pushing SDL events, and
// the host's queue has to be drained before the device is expected to report it.
platform::PresentParams FullscreenParams() {
    platform::PresentParams p = HeadlessParams();
    p.swapEffect = platform::SwapEffect::Flip;
    p.windowed = false;
    p.presentationInterval = platform::PresentInterval::Immediate;
    return p;
}

class SdlDeviceTest : public DeviceFixture {
protected:
    // A fatal assertion leaves only the function it stands in, so a failed base SetUp still
    // returns here. Without the check the line below would judge a device that may never have been
    // made.
    void SetUp() override {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        EXPECT_EQ(deviceResult, DeviceResult::Ok);
    }

    // Hands back Present's result unjudged, because some callers want Ok and others DeviceLost.
    // The loss test also calls it on a lost device, so BeginScene must still succeed there and
    // only Present reports the loss.
    DeviceResult Frame(uint32_t argb) {
        device->Clear(argb);
        EXPECT_TRUE(device->BeginScene());
        device->EndScene();
        return device->Present();
    }

    // Uses EXPECT and not ASSERT, since the fatal macros return without a value and cannot stand
    // in a function that returns one. The size is the logical 800 by 600 even when the window is
    // fullscreen.
    std::vector<uint32_t> Read() {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(device->ReadFrame(pixels, w, h));
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
        return pixels;
    }

    // Draws straight through the renderer, as the drawing parts will.
    void FillThroughRenderer(uint8_t r, uint8_t g, uint8_t b) {
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        // On failure this leaves only the helper; the calling test runs on to its own pixel
        // checks.
        ASSERT_NE(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        // A null rectangle fills the renderer's whole current viewport, so the edges of the filled
        // area show where the device's viewport lies.
        SDL_RenderFillRect(renderer, nullptr);
    }
};

TEST_F(SdlDeviceTest, DesktopModeAndModeListAgree) {
    platform::DisplayMode desktop;
    ASSERT_TRUE(graphics->GetAdapterDisplayMode(desktop));
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
    EXPECT_TRUE(desktop.format == platform::fmt::X8R8G8B8 || desktop.format == platform::fmt::R5G6B5);
    const int count = graphics->GetAdapterModeCount(desktop.format);
    ASSERT_GE(count, 1);
    // Valid mode indices run from 0 to count - 1, and each listed mode must carry the format that
    // was asked for.
    for (int i = 0; i < count; ++i) {
        platform::DisplayMode mode;
        ASSERT_TRUE(graphics->EnumAdapterModes(desktop.format, i, mode)) << i;
        EXPECT_EQ(mode.format, desktop.format);
        EXPECT_GT(mode.width, 0);
    }
    // Both neighbours of the valid range are refused: count is one past the last mode, -1 one
    // before the first. A caller can therefore enumerate until the call returns false.
    platform::DisplayMode none;
    EXPECT_FALSE(graphics->EnumAdapterModes(desktop.format, count, none));
    EXPECT_FALSE(graphics->EnumAdapterModes(desktop.format, -1, none));
    // A format the adapter does not know has an empty list, not an error value such as -1.
    EXPECT_EQ(graphics->GetAdapterModeCount(0x7FFFFFFF), 0);
}

TEST_F(SdlDeviceTest, CapsNameUsableLimits) {
    const platform::DeviceCaps caps = device->GetCaps();
    EXPECT_GE(caps.maxTextureWidth, 256);
    EXPECT_GE(caps.maxTextureHeight, 256);
    EXPECT_FLOAT_EQ(caps.maxPointSize, 1.0f);
    Uint16 ramp[3][256];
    // SDL returns 0 on success, so the capability must be true exactly when SDL can read this
    // window's ramp. The expected value is asked of the driver because it differs between
    // platforms; the ramp contents do not matter.
    EXPECT_EQ(caps.fullscreenGamma, SDL_GetWindowGammaRamp(window, ramp[0], ramp[1], ramp[2]) == 0);
}

// A new device holds no presented frame, so reading fails instead of giving a blank picture.
TEST_F(SdlDeviceTest, NothingToReadBeforeTheFirstPresent) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(device->ReadFrame(pixels, w, h));
}

TEST_F(SdlDeviceTest, HundredsOfFramesPresentAndReadBack) {
    uint32_t last = 0;
    for (int i = 0; i < 300; ++i) {
        // Gives neighbouring frames different colours, so a stale frame cannot pass for the last
        // one. For i = 299, red is 299 & 255 = 43, green is 2093 & 255 = 45 and blue is 255 - 43 =
        // 212, which makes 0xFF2B2DD4.
        last = 0xFF000000u | (uint32_t(i & 0xFF) << 16) | (uint32_t((i * 7) & 0xFF) << 8) | uint32_t(255 - (i & 0xFF));
        ASSERT_EQ(Frame(last), DeviceResult::Ok) << i;
        if (i % 50 == 0) Drain(*host);  // the game pumps its queue between frames
    }
    const auto pixels = Read();
    // The strides sample 17 rows by 20 columns, enough to notice a partly drawn frame without
    // comparing all 480000 pixels. They stop at row 592 and column 779, so the last corner is
    // checked separately below.
    for (int y = 0; y < 600; y += 37)
        for (int x = 0; x < 800; x += 41) ASSERT_EQ(At(pixels, x, y), last) << x << "," << y;
    EXPECT_EQ(At(pixels, 799, 599), last);
}

TEST_F(SdlDeviceTest, ReadBackIsOpaqueWhateverTheClearAlpha) {
    // The clear colour has alpha 0 and the frame reads back with alpha 255; the colour channels
    // stay as given.
    ASSERT_EQ(Frame(0x00123456u), DeviceResult::Ok);
    EXPECT_EQ(At(Read(), 400, 300), 0xFF123456u);
}

TEST_F(SdlDeviceTest, ReadFrameGivesTheLastPresentedFrameNotTheOneBeingDrawn) {
    ASSERT_EQ(Frame(0xFF0000FFu), DeviceResult::Ok);
    // Starts the next frame in green but never presents it, so the blue frame must still be the
    // one read.
    device->Clear(0xFF00FF00u);
    EXPECT_EQ(At(Read(), 10, 10), 0xFF0000FFu);
}

TEST_F(SdlDeviceTest, ViewportStartsFullAndIsKept) {
    platform::Viewport vp = device->GetViewport();
    EXPECT_EQ(vp.x, 0);
    EXPECT_EQ(vp.y, 0);
    EXPECT_EQ(vp.width, 800);
    EXPECT_EQ(vp.height, 600);
    // Origin 0,72 with height 456 covers rows 72 to 527. The last two values are the depth range.
    device->SetViewport(platform::Viewport{0, 72, 800, 456, 0.0f, 1.0f});
    vp = device->GetViewport();
    EXPECT_EQ(vp.y, 72);
    EXPECT_EQ(vp.height, 456);
}

TEST_F(SdlDeviceTest, ClearIgnoresTheViewport) {
    device->SetViewport(platform::Viewport{0, 72, 800, 456, 0.0f, 1.0f});
    ASSERT_EQ(Frame(0xFFFF0000u), DeviceResult::Ok);
    const auto pixels = Read();
    // Rows 0 and 599 lie outside the band of rows 72 to 527, so red there shows that the clear
    // covered the whole screen. The middle pixel lies inside the band.
    EXPECT_EQ(At(pixels, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 400, 300), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 799, 599), 0xFFFF0000u);
}

TEST_F(SdlDeviceTest, ViewportClipsDrawingInAbsoluteScreenCoordinates) {
    // The scene band; set once, it must hold across presents.
    device->SetViewport(platform::Viewport{0, 72, 800, 456, 0.0f, 1.0f});
    // One frame would not show a viewport lost in Present; the second and third frames would.
    for (int frame = 0; frame < 3; ++frame) {
        device->Clear(0xFF000000u);
        ASSERT_TRUE(device->BeginScene());
        FillThroughRenderer(0, 0, 255);
        device->EndScene();
        ASSERT_EQ(device->Present(), DeviceResult::Ok);
        const auto pixels = Read();
        // Rows 71 and 72 straddle the top edge, 527 and 528 the bottom one, so an error of a
        // single row fails. Had the band been offset twice or taken as relative, these four rows
        // would be the first to differ.
        EXPECT_EQ(At(pixels, 400, 71), 0xFF000000u) << frame;
        EXPECT_EQ(At(pixels, 400, 72), 0xFF0000FFu) << frame;
        EXPECT_EQ(At(pixels, 0, 300), 0xFF0000FFu) << frame;
        EXPECT_EQ(At(pixels, 799, 527), 0xFF0000FFu) << frame;
        EXPECT_EQ(At(pixels, 400, 528), 0xFF000000u) << frame;
    }
    // The whole screen again.
    device->SetViewport(platform::Viewport{0, 0, 800, 600, 0.0f, 1.0f});
    device->Clear(0xFF000000u);
    // Drawn without BeginScene. Row 10 lies above the old band, so green there proves that the
    // wider viewport reached the renderer.
    FillThroughRenderer(0, 255, 0);
    ASSERT_EQ(device->Present(), DeviceResult::Ok);
    EXPECT_EQ(At(Read(), 400, 10), 0xFF00FF00u);
}

TEST_F(SdlDeviceTest, ScenesDoNotNest) {
    ASSERT_TRUE(device->BeginScene());
    // The refused call must leave the open scene as it was: one EndScene closes it, and the next
    // BeginScene succeeds.
    EXPECT_FALSE(device->BeginScene());
    device->EndScene();
    EXPECT_TRUE(device->BeginScene());
    device->EndScene();
}

TEST_F(SdlDeviceTest, LostTexturesMakeTheDeviceLostUntilReset) {
    // Either SDL event alone must cause the loss. Each pass ends with a successful Reset, so the
    // second type also starts from a working device.
    for (Uint32 type : {Uint32(SDL_RENDER_TARGETS_RESET), Uint32(SDL_RENDER_DEVICE_RESET)}) {
        ASSERT_EQ(Frame(0xFF101010u), DeviceResult::Ok);
        SDL_Event e{};
        e.type = type;
        // Pushing only queues the event; the device hears of it when the host takes it from the
        // queue, hence the Drain before the next frame.
        Push(e);
        Drain(*host);
        EXPECT_EQ(Frame(0xFF202020u), DeviceResult::DeviceLost) << type;
        // DeviceNotReset tells the caller that a Reset can succeed now. A plain DeviceLost means
        // it cannot, as when the window is gone.
        EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceNotReset) << type;
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        // The frame presented before the loss is no longer readable either.
        EXPECT_FALSE(device->ReadFrame(pixels, w, h));
        ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok) << type;
        EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::Ok);
        ASSERT_EQ(Frame(0xFF303030u), DeviceResult::Ok);
        EXPECT_EQ(At(Read(), 123, 456), 0xFF303030u) << type;
    }
}

TEST_F(SdlDeviceTest, ResetAfterDeviceLossRestoresTheFullViewport) {
    device->SetViewport(platform::Viewport{0, 72, 800, 456, 0.0f, 1.0f});
    ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
    // Height is back at 600 instead of 456, so a caller that wants the band must set it again
    // after each Reset.
    EXPECT_EQ(device->GetViewport().height, 600);
}

TEST_F(SdlDeviceTest, FullscreenLetterboxesAndKeepsLogicalCoordinates) {
    // The offscreen driver's OpenGL surface keeps the size the window was
    // made with, so a window that grows later is read on the software
    // renderer, whose frame follows the window.
    device.reset();
    // SDL picks the render driver when a renderer is created, so the hint must be set before
    // MakeDevice. It is reset right after, so that later devices choose their driver as usual.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    MakeDevice();
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ASSERT_EQ(device->Reset(FullscreenParams()), DeviceResult::Ok);
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain fullscreen bit, so the masked value is
    // compared with the whole constant; a test for non-zero would accept either mode.
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    Drain(*host);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    ASSERT_EQ(Frame(0xFF445566u), DeviceResult::Ok);
    const auto pixels = Read();
    EXPECT_EQ(At(pixels, 0, 0), 0xFF445566u);
    EXPECT_EQ(At(pixels, 799, 599), 0xFF445566u);

    // The window's middle is the logical screen's middle, whatever its size.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    // In a 1920 by 1080 window the scale is min(2.4, 1.8) = 1.8 and the side bars are 240 wide.
    // The middle 960,540 then maps to (960 - 240) / 1.8 = 400 and 540 / 1.8 = 300. The tolerance
    // of 1 allows for rounding.
    e.motion.x = ww / 2;
    e.motion.y = wh / 2;
    Push(e);
    const auto messages = Drain(*host);
    ASSERT_FALSE(messages.empty());
    ASSERT_EQ(messages[0].type, Msg::MouseMove);
    const platform::Point cursor = host->GetCursorPos();  // screen = logical in fullscreen
    EXPECT_NEAR(cursor.x, 400, 1);
    EXPECT_NEAR(cursor.y, 300, 1);
    // The far corner stays on the logical screen.
    e.motion.x = ww - 1;
    // In a window wider than 4:3 this point lies in the side bar. At 1920 by 1080, x would map to
    // about 932, so it has to be held at 799.
    e.motion.y = wh - 1;
    Push(e);
    Drain(*host);
    const platform::Point corner = host->GetCursorPos();
    EXPECT_LE(corner.x, 799);
    EXPECT_LE(corner.y, 599);
    EXPECT_GE(corner.x, 797);
    EXPECT_GE(corner.y, 597);

    // Going back must undo both the fullscreen flag and the window size, and frames must still
    // present afterwards.
    ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    SDL_GetWindowSize(window, &ww, &wh);
    EXPECT_EQ(ww, 800);
    EXPECT_EQ(wh, 600);
    ASSERT_EQ(Frame(0xFF665544u), DeviceResult::Ok);
    EXPECT_EQ(At(Read(), 799, 0), 0xFF665544u);
}

TEST_F(SdlDeviceTest, GammaRampIsAcceptedInEitherMode) {
    platform::GammaRamp ramp{};
    // A plain grey ramp; the highest entry is 255 * 97 = 24735, so the 16-bit cast loses nothing.
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(i * 97);
    device->SetGammaRamp(ramp);  // windowed: the display is left alone
    ASSERT_EQ(device->Reset(FullscreenParams()), DeviceResult::Ok);
    device->SetGammaRamp(ramp);
    ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
    EXPECT_EQ(Frame(0xFF000000u), DeviceResult::Ok);
}

TEST_F(SdlDeviceTest, OneDevicePerWindow) {
    // Starts as Ok so that InvalidCall below can only have been written by CreateDevice.
    DeviceResult result = DeviceResult::Ok;
    EXPECT_EQ(graphics->CreateDevice(HeadlessParams(), result), nullptr);
    EXPECT_EQ(result, DeviceResult::InvalidCall);
    // Once the first is gone a new one can be made.
    device.reset();
    // The old device must be released before this call. Assigning over it would create the new one
    // first, while the window is still taken.
    device = graphics->CreateDevice(HeadlessParams(), result);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(Frame(0xFF010203u), DeviceResult::Ok);
}

TEST_F(SdlDeviceTest, DeviceOutlivingItsWindowStaysLost) {
    ASSERT_EQ(Frame(0xFF010203u), DeviceResult::Ok);
    host->DestroyMainWindow();
    EXPECT_FALSE(device->BeginScene());
    // Returns nothing to check; the call only has to do no harm without a window.
    device->Clear(0xFFFFFFFFu);
    EXPECT_EQ(device->Present(), DeviceResult::DeviceLost);
    // Stays DeviceLost and never turns into DeviceNotReset, because no Reset can bring the window
    // back. Reset itself answers InvalidCall.
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceLost);
    EXPECT_EQ(device->Reset(HeadlessParams()), DeviceResult::InvalidCall);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(device->ReadFrame(pixels, w, h));
}

TEST_F(SdlDeviceTest, DeviceAndGraphicsMayOutliveTheHost) {
    ASSERT_EQ(Frame(0xFF010203u), DeviceResult::Ok);
    // The log keeps a pointer to the host, so it is cleared before the host is destroyed and never
    // points at a dead one.
    ProcLog::host = nullptr;
    host.reset();
    EXPECT_EQ(device->Present(), DeviceResult::DeviceLost);
    DeviceResult result = DeviceResult::Ok;
    EXPECT_EQ(graphics->CreateDevice(HeadlessParams(), result), nullptr);
    EXPECT_EQ(result, DeviceResult::InvalidCall);
    platform::DisplayMode mode;
    // Display queries need neither host nor window, so they go on working where CreateDevice
    // fails.
    EXPECT_TRUE(graphics->GetAdapterDisplayMode(mode));
}

// A plain TEST, since the fixture would already have made a window.
TEST(SdlGraphicsWithoutWindow, DeviceNeedsAWindow) {
    UseHeadlessDrivers();
    auto host = platform::CreateSdlHost();
    auto graphics = host->CreateGraphics();
    ASSERT_NE(graphics, nullptr);
    DeviceResult result = DeviceResult::Ok;
    EXPECT_EQ(graphics->CreateDevice(HeadlessParams(), result), nullptr);
    EXPECT_EQ(result, DeviceResult::InvalidCall);
}

}  // namespace
}  // namespace velmora_test
