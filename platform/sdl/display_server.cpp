#include "display_server.h"

// Kept to this file: the X headers SDL's window information brings define
// short macro names (None, Status, Bool) that clash with the game's own.
#include <SDL_syswm.h>

#include <cstring>

namespace platform::sdl {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The X library is already loaded by SDL's X11 driver; the game does not
// link it for these few questions.
struct XFunctions {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XGetGeometry) getGeometry = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    bool loaded = false;
};

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
}

const XFunctions& X() {
    static const XFunctions functions = [] {
        XFunctions f;
        void* library = SDL_LoadObject("libX11.so.6");
        if (!library) return f;
        Resolve(library, "XOpenDisplay", f.openDisplay);
        Resolve(library, "XCloseDisplay", f.closeDisplay);
        Resolve(library, "XInternAtom", f.internAtom);
        Resolve(library, "XGetWindowProperty", f.getWindowProperty);
        Resolve(library, "XFree", f.free);
        Resolve(library, "XGetGeometry", f.getGeometry);
        Resolve(library, "XSetErrorHandler", f.setErrorHandler);
        f.loaded = f.openDisplay && f.closeDisplay && f.internAtom && f.getWindowProperty && f.free &&
                   f.getGeometry && f.setErrorHandler;
        return f;
    }();
    return functions;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// A window manager that has gone leaves its check window named on the root
// window; asking about a window that is gone must not end the game, as the
// X library's own error handler would.
class IgnoredErrors {
public:
    IgnoredErrors() : previous_(X().setErrorHandler(IgnoreError)) {}
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;
    ~IgnoredErrors() { X().setErrorHandler(previous_); }

private:
    XErrorHandler previous_;
};

bool DriverIsX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// The atoms of a window's property, as many as `most`.
unsigned long ReadAtoms(Display* display, ::Window window, Atom property, Atom type, Atom* out, unsigned long most) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (X().getWindowProperty(display, window, property, 0, long(most), False, type, &actualType, &format, &count,
                              &after, &data) != Success)
        return 0;
    unsigned long kept = 0;
    // Values of format 32 come as longs.
    if (data && format == 32 && actualType == type) {
        for (; kept < count && kept < most; ++kept) {
            unsigned long value = 0;
            std::memcpy(&value, data + kept * sizeof value, sizeof value);
            out[kept] = Atom(value);
        }
    }
    if (data) X().free(data);
    return kept;
}

// A window manager is running (it names its own check window, which names
// itself) and lists fullscreen among what it supports.
bool WindowManagerOffersFullscreen(Display* display) {
    const ::Window root = DefaultRootWindow(display);
    const Atom check = X().internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom wm = 0, self = 0;
    if (ReadAtoms(display, root, check, XA_WINDOW, &wm, 1) != 1 || wm == 0) return false;
    if (ReadAtoms(display, ::Window(wm), check, XA_WINDOW, &self, 1) != 1 || self != wm) return false;
    const Atom supported = X().internAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = X().internAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == 0 || fullscreen == 0) return false;
    Atom atoms[1024];
    const unsigned long count = ReadAtoms(display, root, supported, XA_ATOM, atoms, 1024);
    for (unsigned long i = 0; i < count; ++i)
        if (atoms[i] == fullscreen) return true;
    return false;
}
#endif

}  // namespace

DrawableSize RealDrawableSize(SDL_Window* window) {
    if (!window) return {};
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (X().loaded && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        const IgnoredErrors ignored;
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (X().getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border,
                            &depth))
            return DrawableSize{int(width), int(height)};
    }
#endif
    DrawableSize pixels;
    SDL_GetWindowSizeInPixels(window, &pixels.width, &pixels.height);
    return pixels;
}

DrawableSize BelievedSize(SDL_Window* window) {
    DrawableSize size;
    if (window) SDL_GetWindowSize(window, &size.width, &size.height);
    return size;
}

bool DesktopOffersFullscreen() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!DriverIsX11() || !X().loaded) return true;
    Display* display = X().openDisplay(nullptr);
    if (!display) return true;
    const IgnoredErrors ignored;
    const bool offered = WindowManagerOffersFullscreen(display);
    X().closeDisplay(display);
    return offered;
#else
    return true;
#endif
}

}  // namespace platform::sdl
