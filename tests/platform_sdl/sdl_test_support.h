// Helpers shared by the SDL platform tests: headless drivers, a recording
// window procedure and a fixture with a host and its window.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host.h"
#include "platform/sdl_platform.h"

namespace velmora_test {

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

}  // namespace velmora_test
