// Helpers shared by the SDL platform tests: headless drivers, a recording
// window procedure, a fixture with a host and its window and one that adds a
// device on the real renderer.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "headless_device.h"
#include "platform/host.h"
#include "platform/sdl_platform.h"
#include "platform/testing/scoped_services.h"

namespace velmora_test {

// Every colour channel of `got` within `tolerance` of `want` (renderers
// round differently).
::testing::AssertionResult ColourNear(uint32_t got, uint32_t want, int tolerance);

// Offscreen video and dummy audio unless the caller chose otherwise, so the
// tests also run by hand without a display.
void UseHeadlessDrivers();

// Every message the host hands the procedure, in order. Close and SysKeyDown
// are passed on to the host's default handling, like the game does.
struct ProcLog {
    static platform::Host* host;
    static std::vector<platform::Message> seen;
    static int64_t Proc(const platform::Message& msg);
};

// Fetches until the queue is empty; dispatches each message when asked.
std::vector<platform::Message> Drain(platform::Host& host, bool dispatch = false);

// The SDL window the host made (tests reach SDL directly to feed events).
SDL_Window* HostWindow();

// A new SDL host whose window class sends every message to ProcLog, the
// log emptied.
void OpenLoggedHost(std::unique_ptr<platform::Host>& host);

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Push(SDL_Event event);
    // The messages made for the SDL events pushed since the last call.
    std::vector<platform::Message> Messages();

    std::unique_ptr<platform::Host> host;
    SDL_Window* window = nullptr;
    uint32_t windowId = 0;
    std::vector<platform::Message> startup;  // what the new window produced
};

// The host fixture with graphics and an 800x600 device (HeadlessParams) as
// the engine's device; gDevice and the texture limits are put back after.
class DeviceFixture : public HostFixture {
protected:
    // Fixtures that choose the renderer first make the device themselves.
    explicit DeviceFixture(bool deviceInSetUp = true) : deviceInSetUp_(deviceInSetUp) {}

    void SetUp() override;
    void TearDown() override;

    void MakeDevice(const platform::PresentParams& params = HeadlessParams());
    // The SDL2_image decoder as the picture service until the test ends.
    void UsePictureDecoder();
    // Presents the frame and reads the 800-wide screen back.
    std::vector<uint32_t> PresentAndRead();
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * 800 + size_t(x)]; }

    std::unique_ptr<platform::Graphics> graphics;
    std::unique_ptr<platform::Device> device;
    std::unique_ptr<platform::ImageDecoder> decoder;
    std::optional<platform::ScopedServices> pictures;
    platform::DeviceResult deviceResult = platform::DeviceResult::OtherError;  // of the last MakeDevice

private:
    bool deviceInSetUp_;
    platform::Device* previousDevice_ = nullptr;
    int32_t previousMaxWidth_ = 0, previousMaxHeight_ = 0;
};

}  // namespace velmora_test
