// An X server of the test's own (Xvfb, no window manager) and what the
// tests ask of it from outside the program: a window's real size and
// pixels, a re-size such as a desktop makes, the pointer moved and clicked.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct SDL_Window;

namespace velmora_test {

class XServer {
public:
    // Starts Xvfb with one screen of the given size; Display() stays empty
    // when it cannot be started.
    explicit XServer(const char* screen = "1280x1024x24");
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    const std::string& Display() const { return display_; }
    // Starts a window manager on the server (openbox) and waits until it
    // has taken the screen; false where there is none.
    bool StartWindowManager();
    // Points SDL at this server (the x11 video driver, DISPLAY).
    void UseForSdl() const;

    // What the tests do as the desktop would, on the X window behind an SDL
    // window; each waits until the server has done it.
    struct Size {
        int width = 0;
        int height = 0;
    };
    Size WindowSize(SDL_Window* window);
    // 0xRRGGBB of the window's pixel as the server shows it.
    uint32_t Pixel(SDL_Window* window, int x, int y);
    // To the screen's top left corner, as a tiling desktop places it.
    void Resize(SDL_Window* window, int width, int height);
    void MovePointer(SDL_Window* window, int x, int y);
    void Click(SDL_Window* window, int x, int y);
    // The same on the first window shown on the screen, of whichever
    // program (a game started as a program of its own); false when the
    // screen shows none.
    bool ClickShownWindow(int x, int y);
    // Paints the whole screen (the root window) in 0xRRGGBB, as a desktop's
    // wallpaper shows where a window has not drawn yet.
    void PaintDesktop(uint32_t rgb);
    // What a window manager that has gone leaves behind: the root window
    // names a check window that is no more.
    void LeaveAGoneWindowManager();

private:
    bool Connect();

    pid_t pid_ = -1;
    pid_t windowManager_ = -1;
    std::string display_;
    void* connection_ = nullptr;  // the test's own Display
};

}  // namespace velmora_test
