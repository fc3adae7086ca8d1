/*
 * Builds an SDL host, and on top of it a graphics device, for each test and takes both down again.
 * OpenLoggedHost makes the host and points the static ProcLog at it; the fixture then opens the
 * window, after which Push feeds SDL events in and Messages returns what the host made of them.
 * DeviceFixture saves the engine's globals before it does anything else, so its TearDown can put
 * them back even when set-up stopped early.
 */
#include "sdl_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "engine/display_device.h"

namespace velmora_test {

using platform::Message;
using platform::Msg;

platform::Host* ProcLog::host = nullptr;
std::vector<Message> ProcLog::seen;

::testing::AssertionResult ColourNear(uint32_t got, uint32_t want, int tolerance) {
    // The top byte is not compared: 0xFF204060 matches 0x00204060 even with a tolerance of 0.
    for (int shift : {16, 8, 0})
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "got 0x%08X want 0x%08X", got, want);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

int64_t ProcLog::Proc(const Message& msg) {
    seen.push_back(msg);
    // SysCommand goes to the default handling too. With no host set, messages are only logged.
    if (host && (msg.type == Msg::Close || msg.type == Msg::SysKeyDown || msg.type == Msg::SysCommand))
        return host->DefWindowProc(msg);
    return 0;
}

std::vector<Message> Drain(platform::Host& host, bool dispatch) {
    std::vector<Message> out;
    Message msg;
    while (host.PeekMessage(msg)) {
        out.push_back(msg);
        if (dispatch) host.DispatchMessage(msg);
        // Quit is kept in the result, but this call fetches nothing behind it.
        if (msg.type == Msg::Quit) break;
    }
    return out;
}

SDL_Window* HostWindow() {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

void OpenLoggedHost(std::unique_ptr<platform::Host>& host) {
    host = platform::CreateSdlHost();
    ProcLog::host = host.get();
    ProcLog::seen.clear();
    ASSERT_TRUE(host->RegisterWindowClass("VelmoraClass", &ProcLog::Proc, 117));
}

void HostFixture::SetUp() {
    UseHeadlessDrivers();
    // A fatal assertion only leaves the function it stands in; the wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(OpenLoggedHost(host));
    platform::WindowDesc desc;
    desc.title = "Velmora test";
    desc.x = 40;
    desc.y = 30;
    ASSERT_TRUE(host->CreateMainWindow(desc));
    window = HostWindow();
    ASSERT_NE(window, nullptr);
    windowId = SDL_GetWindowID(window);
    // Emptied here so that a test's first Messages() holds nothing from the window's creation.
    startup = Drain(*host);
}

void HostFixture::TearDown() {
    // Cleared first, so a message sent while the host shuts down is logged and not handed back to
    // it.
    ProcLog::host = nullptr;
    host.reset();
}

// SDL returns 0 for an event dropped by a filter and a negative value for an error; both fail
// here.
void HostFixture::Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

std::vector<Message> HostFixture::Messages() { return Drain(*host); }

void DeviceFixture::SetUp() {
    previousDevice_ = gDevice;
    previousMaxWidth_ = gMaxTextureWidth;
    previousMaxHeight_ = gMaxTextureHeight;
    HostFixture::SetUp();
    if (HasFatalFailure()) return;
    graphics = host->CreateGraphics();
    ASSERT_NE(graphics, nullptr);
    if (deviceInSetUp_) MakeDevice();
}

void DeviceFixture::MakeDevice(const platform::PresentParams& params) {
    deviceResult = platform::DeviceResult::OtherError;
    device = graphics->CreateDevice(params, deviceResult);
    ASSERT_NE(device, nullptr);
    gDevice = device.get();
    // The device keeps its frames for reading from the first read on.
    std::vector<uint32_t> none;
    int w = 0, h = 0;
    device->ReadFrame(none, w, h);
}

void DeviceFixture::UsePictureDecoder() {
    decoder = platform::CreateSdlImageDecoder();
    pictures.emplace(platform::InstalledServicesWith(decoder.get()));
}

std::vector<uint32_t> DeviceFixture::PresentAndRead() {
    EXPECT_EQ(device->Present(), platform::DeviceResult::Ok);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(device->ReadFrame(px, w, h));
    // At() takes 800 as the row length, so any other width would make it read the wrong pixels.
    EXPECT_EQ(w, 800);
    return px;
}

void DeviceFixture::TearDown() {
    // The scoped services hold the decoder's raw pointer, so they go before it. gDevice is put
    // back before the device it pointed to is destroyed, and the host outlives both device and
    // graphics.
    pictures.reset();
    gDevice = previousDevice_;
    gMaxTextureWidth = previousMaxWidth_;
    gMaxTextureHeight = previousMaxHeight_;
    device.reset();
    graphics.reset();
    decoder.reset();
    HostFixture::TearDown();
}

}  // namespace velmora_test
