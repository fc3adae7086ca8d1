/*
 * Runs an Xvfb as a child process and talks to it over a connection of its own, apart from SDL's,
 * so tests see what the server shows and not what SDL believes. The constructor learns the display
 * number through a pipe, and Connect opens the connection on first use for the calls that query or
 * drive the server. UseForSdl has to come before SDL's video starts, since SDL picks its driver
 * then. Requests that change something are followed by XSync, so the server has processed them
 * before the test goes on.
 */
#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// Last: the X headers define short macro names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace velmora_test {
namespace {

::Display* AsDisplay(void* connection) { return static_cast<::Display*>(connection); }

// A failed request (a window gone, a pixel off the screen) fails the test's
// expectation, not the whole program.
int IgnoreError(::Display*, XErrorEvent*) { return 0; }

::Window XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct. The 0 returned on failure is no valid
    // window id, and callers test for it.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

}  // namespace

XServer::XServer(const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // The server goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when Xvfb could not be run; _exit skips the exit handlers and buffers
        // copied from the test program.
        _exit(127);
    }
    // With the parent's write end still open, a child that died would not end the read, and a
    // missing Xvfb would cost the full ten-second wait.
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // "7" and a newline from the server become ":7". If nothing arrived, the display stays empty,
    // which tells callers there is no server.
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    // Closed while the server still runs, because Xlib ends the whole program when it finds a
    // connection broken.
    if (connection_) XCloseDisplay(AsDisplay(connection_));
    if (windowManager_ > 0) {
        kill(windowManager_, SIGTERM);
        waitpid(windowManager_, nullptr, 0);
    }
    // A failed fork leaves -1, and kill with -1 would signal every process this one may reach.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

void XServer::UseForSdl() const {
    // These overwrite what is set, so a later UseHeadlessDrivers, which does not, leaves them
    // alone.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool XServer::Connect() {
    if (!connection_ && !display_.empty()) {
        // Xlib has one error handler for the whole process, so this one is not limited to this
        // connection.
        XSetErrorHandler(IgnoreError);
        connection_ = XOpenDisplay(display_.c_str());
    }
    return connection_ != nullptr;
}

XServer::Size XServer::WindowSize(SDL_Window* window) {
    const ::Window xid = XWindowOf(window);
    if (!Connect() || xid == 0) return {};
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(AsDisplay(connection_), xid, &attributes)) return {};
    return Size{attributes.width, attributes.height};
}

uint32_t XServer::Pixel(SDL_Window* window, int x, int y) {
    const ::Window xid = XWindowOf(window);
    if (!Connect() || xid == 0) return 0xFFFFFFFFu;
    XImage* image = XGetImage(AsDisplay(connection_), xid, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    // The mask keeps real pixels below 0x01000000, so they can't equal the failure value
    // 0xFFFFFFFF.
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

void XServer::PaintDesktop(uint32_t rgb) {
    if (!Connect()) return;
    ::Display* display = AsDisplay(connection_);
    const ::Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, rgb);
    // A new background shows only where the window is next cleared, hence the explicit clear.
    XClearWindow(display, root);
    XSync(display, False);
}

void XServer::Resize(SDL_Window* window, int width, int height) {
    const ::Window xid = XWindowOf(window);
    if (!Connect() || xid == 0) return;
    // Moving to the corner keeps the window on the screen, outside which XGetImage fails: 1200
    // wide at x = 240 would end at 1440 on a screen of 1280.
    XMoveResizeWindow(AsDisplay(connection_), xid, 0, 0, unsigned(width), unsigned(height));
    XSync(AsDisplay(connection_), False);
}

void XServer::MovePointer(SDL_Window* window, int x, int y) {
    const ::Window xid = XWindowOf(window);
    if (!Connect() || xid == 0) return;
    XWarpPointer(AsDisplay(connection_), 0, xid, 0, 0, 0, 0, x, y);
    XSync(AsDisplay(connection_), False);
}

namespace {

// The left button pressed or let go at (x, y) of a window.
void SendButton(::Display* display, ::Window window, int x, int y, bool press) {
    XEvent event{};
    event.xbutton.type = press ? ButtonPress : ButtonRelease;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    // X reports the buttons as they were just before the event: none for the press, the left one
    // for the release.
    event.xbutton.state = press ? 0 : Button1Mask;
    event.xbutton.same_screen = True;
    XSendEvent(display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
    XSync(display, False);
}

}  // namespace

void XServer::Click(SDL_Window* window, int x, int y) {
    const ::Window xid = XWindowOf(window);
    if (!Connect() || xid == 0) return;
    SendButton(AsDisplay(connection_), xid, x, y, true);
    SendButton(AsDisplay(connection_), xid, x, y, false);
}

bool XServer::ClickShownWindow(int x, int y) {
    if (!Connect()) return false;
    ::Display* display = AsDisplay(connection_);
    ::Window root = 0, parent = 0, shown = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // The children come lowest in the stack first, so of several visible windows the bottom one is
    // clicked.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
    for (unsigned int i = 0; i < count && shown == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            shown = children[i];
    }
    if (children) XFree(children);
    if (shown == 0) return false;
    XWarpPointer(display, 0, shown, 0, 0, 0, 0, x, y);
    XSync(display, False);
    // The program sees the pointer there before the button, and the button
    // down before it goes up.
    usleep(100000);
    SendButton(display, shown, x, y, true);
    usleep(100000);
    SendButton(display, shown, x, y, false);
    return true;
}

}  // namespace velmora_test

namespace velmora_test {

void XServer::LeaveAGoneWindowManager() {
    if (!Connect()) return;
    ::Display* display = AsDisplay(connection_);
    const ::Window root = DefaultRootWindow(display);
    // Creating and destroying a window yields an id that names nothing, which the root property
    // then gives as the window manager's.
    const ::Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    const unsigned long value = gone;
    XChangeProperty(display, root, check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display, False);
}

}  // namespace velmora_test

namespace velmora_test {

bool XServer::StartWindowManager() {
    if (!Connect()) return false;
    windowManager_ = fork();
    if (windowManager_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        setenv("DISPLAY", display_.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (windowManager_ < 0) return false;
    ::Display* display = AsDisplay(connection_);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // Waits up to 500 times 10 ms, about five seconds, and gives up sooner if openbox exits, as
    // waitpid returns 0 only while it runs.
    for (int i = 0; i < 500 && waitpid(windowManager_, nullptr, WNOHANG) == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data);
        if (data) XFree(data);
        // One item means the root now names the window manager's check window; a property not yet
        // set gives 0.
        if (count == 1) return true;
        usleep(10000);
    }
    return false;
}

}  // namespace velmora_test
