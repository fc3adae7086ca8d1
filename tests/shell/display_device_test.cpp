/*
 * Runs the creation, gamma and fullscreen code of the display device against a fake host. The
 * options and the host's caps and modes are set before CreateD3D, and the results are read back
 * from gPresentParams, the fake device and the host's list of calls. A test that needs other
 * settings at creation calls ReleaseD3D before it creates again. The last test puts a recording
 * owner in place of the game state's options to see what a toggle reports, and in which order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/shell.h"
#include "fake/fake_host.h"
#include "platform/testing/scoped_services.h"
#include "runtime/game_state.h"

namespace {

class DisplayDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallShellServices();
        // The constructor stores the object in gGameState; the next line and TearDown reach it
        // only through that global.
        new CGameState();
        gGameState->options.fullscreen = 1;
    }
    void TearDown() override {
        // The device goes first, while the game state and the host are still alive; the fixture's
        // members are destroyed only after TearDown.
        ReleaseD3D();
        delete gGameState;
    }
    // Needs at least one recorded ramp, as back() on an empty vector is undefined.
    const platform::GammaRamp& LastRamp() { return host.device->gammaRamps.back(); }

    fake::FakeHost host;
    // Declared after host because it takes its address; members are destroyed in reverse order, so
    // the services go before the host they point to.
    platform::ScopedServices services{platform::InstalledServicesWith(&host)};
};

}  // namespace

TEST_F(DisplayDeviceTest, GammaTable) {
    ASSERT_TRUE(CreateD3D());
    struct Row {
        int level;
        int i;
        uint16_t value;
    };
    // The values follow i * (257 + 32 * (level - 5)), capped at 65535. Level 5 gives 128 * 257 =
    // 32896, and level 0 gives 255 * 97 = 24735. At level 10 the step is 417: 157 * 417 = 65469
    // still fits, but 158 * 417 = 65886 does not.
    const Row rows[] = {
        {5, 0, 0},     {5, 1, 257},     {5, 128, 32896}, {5, 255, 65535},  // identity
        {0, 255, 24735}, {0, 1, 97},                                        // darker
        {10, 157, 65469}, {10, 158, 65535}, {10, 255, 65535},              // saturates from 158
        {11, 255, 65535},
    };
    for (const Row& r : rows) {
        SetGamma(r.level);
        SCOPED_TRACE(::testing::Message() << "level " << r.level << " i " << r.i);
        EXPECT_EQ(LastRamp().red[r.i], r.value);
        EXPECT_EQ(LastRamp().green[r.i], r.value);
        EXPECT_EQ(LastRamp().blue[r.i], r.value);
    }
}

TEST_F(DisplayDeviceTest, GammaOnlyInFullscreenWithTheCap) {
    ASSERT_TRUE(CreateD3D());
    // Creation has already sent a ramp of its own, so the windowed call is checked against this
    // count and not against zero.
    const size_t before = host.device->gammaRamps.size();
    gGameState->options.fullscreen = 0;
    SetGamma(3);
    EXPECT_EQ(host.device->gammaRamps.size(), before);
    ReleaseD3D();
    host.graphics.caps.fullscreenGamma = false;
    gGameState->options.fullscreen = 1;
    ASSERT_TRUE(CreateD3D());
    SetGamma(3);
    // An empty list covers both chances to send a ramp, the one in CreateD3D and the one in
    // SetGamma.
    EXPECT_TRUE(host.device->gammaRamps.empty());
}

TEST_F(DisplayDeviceTest, CreationAppliesTheOptionsGammaAndTheCaps) {
    gGameState->options.gamma = 0;
    host.graphics.caps.maxTextureWidth = 1024;
    host.graphics.caps.maxTextureHeight = 0;  // a renderer that reports no limit
    ASSERT_TRUE(CreateD3D());
    // The only ramp so far comes from CreateD3D itself; SetGamma is not called in this test.
    ASSERT_EQ(host.device->gammaRamps.size(), 1u);
    EXPECT_EQ(LastRamp().red[255], 24735);
    EXPECT_EQ(gMaxTextureWidth, 1024);
    EXPECT_GT(gMaxTextureHeight, 0);
}

TEST_F(DisplayDeviceTest, PresentParametersByMode) {
    ASSERT_TRUE(CreateD3D());
    EXPECT_FALSE(gPresentParams.windowed);
    EXPECT_EQ(gPresentParams.swapEffect, platform::SwapEffect::Flip);
    EXPECT_EQ(gPresentParams.presentationInterval, platform::PresentInterval::Immediate);
    EXPECT_EQ(gPresentParams.backBufferWidth, 800);
    EXPECT_EQ(gPresentParams.backBufferHeight, 600);
    EXPECT_EQ(gPresentParams.backBufferCount, 2);
    ReleaseD3D();
    gGameState->options.fullscreen = 0;
    ASSERT_TRUE(CreateD3D());
    EXPECT_TRUE(gPresentParams.windowed);
    EXPECT_EQ(gPresentParams.swapEffect, platform::SwapEffect::Discard);
    EXPECT_EQ(gPresentParams.presentationInterval, platform::PresentInterval::Default);
}

TEST_F(DisplayDeviceTest, BackBufferFormatFollowsTheAdapterModes) {
    struct Case {
        bool fullscreen;
        uint32_t desktop;
        std::vector<platform::DisplayMode> modes;
        uint32_t expected;
    };
    using platform::fmt::R5G6B5;
    using platform::fmt::X8R8G8B8;
    // The last two cases share their desktop format and mode list and differ only in the
    // fullscreen flag, so the mode alone decides between X8R8G8B8 and R5G6B5.
    const Case cases[] = {
        // 800 x 600 offered in the desktop format: the desktop format.
        {true, X8R8G8B8, {{640, 480, 60, X8R8G8B8}, {800, 600, 60, X8R8G8B8}}, X8R8G8B8},
        {true, R5G6B5, {{800, 600, 60, R5G6B5}}, R5G6B5},
        // No 800 x 600 mode: the working format of the mode.
        {true, R5G6B5, {{1024, 768, 60, R5G6B5}}, X8R8G8B8},
        {false, R5G6B5, {{1024, 768, 60, R5G6B5}}, R5G6B5},
    };
    for (const Case& c : cases) {
        gGameState->options.fullscreen = c.fullscreen;
        host.graphics.desktopMode.format = c.desktop;
        host.graphics.modes = c.modes;
        ASSERT_TRUE(CreateD3D());
        EXPECT_EQ(host.device->params.backBufferFormat, c.expected);
        ReleaseD3D();
    }
}

TEST_F(DisplayDeviceTest, ToggleKeepsTheChosenFormatAndResizesOnlyForFullscreen) {
    gGameState->options.fullscreen = 0;
    host.graphics.desktopMode.format = platform::fmt::R5G6B5;
    host.graphics.modes = {{800, 600, 60, platform::fmt::R5G6B5}};
    ASSERT_TRUE(CreateD3D());
    ToggleFullscreen();
    EXPECT_EQ(host.device->params.backBufferFormat, platform::fmt::R5G6B5);
    EXPECT_THAT(host.calls, ::testing::Contains("SetWindowSize 800x600"));
    // Drops the calls of the first toggle, which include a SetWindowSize, so that the next check
    // sees only the way back to a window.
    host.calls.clear();
    ToggleFullscreen();
    EXPECT_THAT(host.calls, ::testing::Not(::testing::Contains(::testing::StartsWith("SetWindowSize"))));
    EXPECT_EQ(host.device->params.backBufferFormat, platform::fmt::R5G6B5);
}

namespace {

// An owner that writes down what the device tells it.
struct RecordingOwner : CDisplayOwner {
    void OnLostDevice() override { calls.push_back("lost"); }
    void OnResetDevice() override { calls.push_back("reset"); }
    void OnResetFailed() override { calls.push_back("failed"); }
    bool HaveDisplayOptions() override { return true; }
    bool FullscreenOption() override { return fullscreen; }
    // Keeps the value as well as noting it, so a later FullscreenOption call returns what the
    // toggle chose.
    void SetFullscreenOption(bool on) override {
        fullscreen = on;
        calls.push_back(on ? "fullscreen" : "windowed");
    }
    int GammaOption() override { return 5; }
    bool fullscreen = false;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(DisplayDeviceTest, TheToggleTellsTheOwnerAndWithoutOneDoesNothing) {
    RecordingOwner owner;
    // The former owner is kept and put back at the end, since the recording owner lives only as
    // long as this test.
    CDisplayOwner* shell = SetDisplayOwner(&owner);
    ASSERT_TRUE(CreateD3D());
    EXPECT_TRUE(gPresentParams.windowed);  // the owner's option, not the game state's
    ToggleFullscreen();
    // Makes one reset fail, so the second toggle must end in "failed" where the first ended in
    // "reset".
    host.device->resetFailures = 1;
    ToggleFullscreen();
    // In both toggles the option changes first, then the loss is reported, and the outcome of the
    // reset comes last.
    EXPECT_THAT(owner.calls, ::testing::ElementsAre("fullscreen", "lost", "reset", "windowed", "lost", "failed"));
    ReleaseD3D();

    SetDisplayOwner(nullptr);
    ASSERT_TRUE(CreateD3D());
    // With no owner the device starts windowed, although the fixture's game state asks for
    // fullscreen.
    EXPECT_TRUE(gPresentParams.windowed);
    host.calls.clear();
    ToggleFullscreen();
    EXPECT_TRUE(host.calls.empty());
    SetDisplayOwner(shell);
}
