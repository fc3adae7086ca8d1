#include "sdl_test_support.h"

#include <cstdlib>

namespace velmora_test {

using platform::Message;
using platform::Msg;

platform::Host* ProcLog::host = nullptr;
std::vector<Message> ProcLog::seen;

void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

int64_t ProcLog::Proc(const Message& msg) {
    seen.push_back(msg);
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
        if (msg.type == Msg::Quit) break;
    }
    return out;
}

SDL_Window* HostWindow() {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

void HostFixture::SetUp() {
    UseHeadlessDrivers();
    host = platform::CreateSdlHost();
    ProcLog::host = host.get();
    ProcLog::seen.clear();
    ASSERT_TRUE(host->RegisterWindowClass("VelmoraClass", &ProcLog::Proc, 117));
    platform::WindowDesc desc;
    desc.title = "Velmora test";
    desc.x = 40;
    desc.y = 30;
    ASSERT_TRUE(host->CreateMainWindow(desc));
    window = HostWindow();
    ASSERT_NE(window, nullptr);
    windowId = SDL_GetWindowID(window);
    startup = Drain(*host);
}

void HostFixture::TearDown() {
    ProcLog::host = nullptr;
    host.reset();
}

void HostFixture::Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

std::vector<Message> HostFixture::Messages() { return Drain(*host); }

}  // namespace velmora_test
