// The host system: the window, its message queue, the cursor and the system
// services the shell asks for at start-up. Exactly one Host is installed at a
// time, through platform/services.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/messages.h"
#include "platform/services.h"

namespace platform {

using WindowProc = int64_t (*)(const Message& msg);

struct MemoryStatus {
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availVirtual = 0;
};

enum class InstanceGuardResult {
    Acquired,        // this is the only instance
    AlreadyRunning,  // another instance holds the guard
    Failed,          // the guard could not be made; not an error
};

struct WindowDesc {
    std::string title;
    bool fullscreen = false;
    int x = 0;  // outer position (ignored in fullscreen)
    int y = 0;
    int clientWidth = 800;
    int clientHeight = 600;
    int iconResource = 0;
};

enum class CursorShape { None, Arrow };

class Host {
public:
    virtual ~Host() = default;

    // Clock: milliseconds since the host started (64-bit, never wraps), and
    // the 32-bit tick count used to seed the random generator.
    virtual uint64_t Milliseconds() = 0;
    virtual uint32_t TickCount() = 0;

    // System services.
    virtual MemoryStatus GetMemoryStatus() = 0;
    virtual Point GetDesktopSize() = 0;
    virtual int GetCaptionHeight() = 0;
    virtual int GetFrameHeight() = 0;
    // A modal box with one OK button; works with or without a window.
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
    // The guard of the game called `name`, kept in `folder` (the save folder
    // it protects; made when missing). Only when no guard can be made there
    // does it go to a per-session folder.
    virtual InstanceGuardResult AcquireInstanceGuard(const std::string& name, const std::string& folder) = 0;
    virtual void ReleaseInstanceGuard() = 0;

    // The window. The procedure is called for dispatched messages and,
    // synchronously, for the Destroy that DestroyMainWindow causes.
    virtual bool RegisterWindowClass(const std::string& name, WindowProc proc, int iconResource) = 0;
    virtual bool CreateMainWindow(const WindowDesc& desc) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasWindow() = 0;
    // Style of the window: fullscreen (topmost, no frame) or windowed.
    virtual void SetWindowStyle(bool fullscreen) = 0;
    // Outer size, no move, no z-order change, no activation.
    virtual void SetWindowSize(int width, int height) = 0;
    // Outer position and size, out of the topmost band, shown.
    virtual void PlaceWindow(int x, int y, int width, int height) = 0;
    // The outer rectangle whose client area is the given rectangle.
    virtual Rect AdjustWindowRect(const Rect& client, bool fullscreen) = 0;
    virtual bool IsMinimized() = 0;
    virtual Rect GetClientRect() = 0;
    virtual Point GetCursorPos() = 0;
    virtual Point ScreenToClient(Point p) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    // Null releases the clip.
    virtual void ClipCursor(const Rect* rect) = 0;
    virtual void InvalidateWindow() = 0;
    // Mouse capture: button releases arrive even with the pointer outside
    // the window.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;

    // The message queue.
    virtual bool PeekMessage(Message& msg) = 0;
    // Blocks until a message arrives; false when it is Quit.
    virtual bool GetMessage(Message& msg) = 0;
    virtual void PostMessage(const Message& msg) = 0;
    virtual void PostQuitMessage(int code) = 0;
    virtual int64_t DispatchMessage(const Message& msg) = 0;
    // Default handling: Close destroys the window, Alt+F4 closes it.
    virtual int64_t DefWindowProc(const Message& msg) = 0;

    // The graphics system, or null when it cannot be created.
    virtual std::unique_ptr<Graphics> CreateGraphics() = 0;
};

// The installed host (platform/services.h).
inline Host* GetHost() { return GetServices().host; }

}  // namespace platform
