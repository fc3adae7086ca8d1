// The host on SDL2: one window whose client area is the 800 x 600 logical
// screen, a message queue fed from SDL events, the cursor, and the system
// services the shell asks for at start-up.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "display_server.h"
#include "instance_guard.h"
#include "platform/sdl_platform.h"
#include "sdl_context.h"
#include "sdl_device.h"
#include "sdl_events.h"
#include "sdl_graphics.h"
#include "system_services.h"

namespace platform {
namespace {

using sdl::kLogicalHeight;
using sdl::kLogicalWidth;

constexpr size_t kMaxTitleBytes = 255;
constexpr int kIconSize = 32;

// The caption, cut to the desktop's 255 characters without splitting a
// UTF-8 sequence.
std::string BoundedTitle(const std::string& title) {
    if (title.size() <= kMaxTitleBytes) return title;
    size_t end = kMaxTitleBytes;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    return title.substr(0, end);
}

bool IsMouseMessage(Msg type) {
    switch (type) {
        case Msg::MouseMove:
        case Msg::LButtonDown:
        case Msg::LButtonUp:
        case Msg::RButtonDown:
        case Msg::RButtonUp:
        case Msg::MButtonDown:
        case Msg::MButtonUp: return true;
        default: return false;
    }
}

// Where the logical screen lies in the window: scaled to fit and centred,
// the way SDL's logical size letterboxes it.
struct Letterbox {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

Letterbox LetterboxFor(SDL_Window* window) {
    int w = kLogicalWidth;
    int h = kLogicalHeight;
    if (window) SDL_GetWindowSize(window, &w, &h);
    Letterbox box;
    if (w <= 0 || h <= 0) return box;
    box.scale = std::min(float(w) / kLogicalWidth, float(h) / kLogicalHeight);
    box.offsetX = (float(w) - kLogicalWidth * box.scale) / 2.0f;
    box.offsetY = (float(h) - kLogicalHeight * box.scale) / 2.0f;
    return box;
}

// A small generated picture: the icon resource is only a number here.
void SetGeneratedIcon(SDL_Window* window) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    auto* pixels = static_cast<Uint32*>(icon->pixels);
    const int pitch = icon->pitch / int(sizeof(Uint32));
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const int dx = std::abs(2 * x + 1 - kIconSize);
            const int dy = std::abs(2 * y + 1 - kIconSize);
            const bool diamond = dx + dy < kIconSize;
            const bool edge = x == 0 || y == 0 || x == kIconSize - 1 || y == kIconSize - 1;
            pixels[y * pitch + x] = edge ? 0xFF1B1230u : diamond ? 0xFFD9A441u : 0xFF3A2A6Bu;
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

sdl::DrawableSize WindowedSize(const WindowDesc& desc) {
    return sdl::DrawableSize{desc.clientWidth > 0 ? desc.clientWidth : kLogicalWidth,
                             desc.clientHeight > 0 ? desc.clientHeight : kLogicalHeight};
}

// The window at its final size, place and mode, shown once. Every later
// re-size, move or show waits on X11 for a window manager that may not be
// there, and so would SDL making the window again for its renderer.
// A fullscreen game on a desktop that cannot make it fullscreen plays in a
// window centred on it.
SDL_Window* MakeWindow(const sdl::SdlContext& context, const WindowDesc& desc, bool fullscreen) {
    const sdl::DrawableSize size = WindowedSize(desc);
    const Uint32 flags = SDL_WINDOW_SHOWN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The position asked for is the frame's; the frame is not known before
    // the window is shown, and the desktop puts it round the client area.
    const int x = fullscreen ? int(SDL_WINDOWPOS_UNDEFINED) : desc.fullscreen ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
    const int y = fullscreen ? int(SDL_WINDOWPOS_UNDEFINED) : desc.fullscreen ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
    const std::string title = BoundedTitle(desc.title);
    if (const Uint32 rendererFlags = context.RendererWindowFlags(); rendererFlags != 0) {
        if (SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, size.width, size.height, flags | rendererFlags))
            return window;
    }
    // No OpenGL to be had: the renderer will be one that needs none.
    return SDL_CreateWindow(title.c_str(), x, y, size.width, size.height, flags);
}

class SdlHost final : public Host {
public:
    SdlHost() : context_(std::make_shared<sdl::SdlContext>()), start_(Clock::now()) {}
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;
    ~SdlHost() override {
        CloseWindow();
        guard_.Release();
    }

    // Not SDL's tick counter: that one starts over whenever SDL is shut down
    // and started again, and this clock must never run backwards.
    uint64_t Milliseconds() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
    }
    uint32_t TickCount() override { return sdl::BootTickCount(); }

    MemoryStatus GetMemoryStatus() override { return sdl::QueryMemoryStatus(); }

    Point GetDesktopSize() override {
        SDL_DisplayMode mode{};
        if (!context_->EnsureVideo() || SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) != 0) return Point{};
        return Point{mode.w, mode.h};
    }

    // SDL knows no frame metrics; a decorated window's borders stand in.
    int GetCaptionHeight() override {
        const Rect b = Borders();
        return std::max(b.top - b.bottom, 0);
    }
    int GetFrameHeight() override { return Borders().bottom; }

    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        sdl::ShowSimpleBox(text, caption, context_->Headless());
    }

    InstanceGuardResult AcquireInstanceGuard(const std::string& name, const std::string& folder) override {
        return guard_.Acquire(name, folder);
    }
    void ReleaseInstanceGuard() override { guard_.Release(); }

    bool RegisterWindowClass(const std::string& name, WindowProc proc, int iconResource) override {
        if (name.empty() || !proc) return false;
        proc_ = proc;
        classIcon_ = iconResource;
        return true;
    }

    bool CreateMainWindow(const WindowDesc& desc) override;
    void DestroyMainWindow() override;
    bool HasWindow() override { return context_->window != nullptr; }

    void SetWindowStyle(bool fullscreen) override {
        if (!context_->window) return;
        context_->SetFullscreen(fullscreen);
        if (!fullscreen && (SDL_GetWindowFlags(context_->window) & SDL_WINDOW_ALWAYS_ON_TOP))
            SDL_SetWindowAlwaysOnTop(context_->window, SDL_FALSE);
        ApplyCursorClip();
    }

    void SetWindowSize(int width, int height) override {
        if (!context_->window) return;
        const Rect b = Borders();
        ResizeClient(width - b.left - b.right, height - b.top - b.bottom);
    }

    // Only what is not so already: on X11 each change waits for the window
    // manager.
    void PlaceWindow(int x, int y, int width, int height) override {
        SDL_Window* window = context_->window;
        if (!window) return;
        const Rect b = Borders();
        ResizeClient(width - b.left - b.right, height - b.top - b.bottom);
        int nowX = 0, nowY = 0;
        SDL_GetWindowPosition(window, &nowX, &nowY);
        if (nowX != x + b.left || nowY != y + b.top) SDL_SetWindowPosition(window, x + b.left, y + b.top);
        const Uint32 flags = SDL_GetWindowFlags(window);
        if (flags & SDL_WINDOW_ALWAYS_ON_TOP) SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
        if (flags & SDL_WINDOW_HIDDEN) SDL_ShowWindow(window);
    }

    Rect AdjustWindowRect(const Rect& client, bool fullscreen) override {
        if (fullscreen) return client;
        const Rect b = Borders();
        return Rect{client.left - b.left, client.top - b.top, client.right + b.right, client.bottom + b.bottom};
    }

    bool IsMinimized() override {
        return context_->window && (SDL_GetWindowFlags(context_->window) & SDL_WINDOW_MINIMIZED) != 0;
    }

    Rect GetClientRect() override { return Rect{0, 0, kLogicalWidth, kLogicalHeight}; }

    Point GetCursorPos() override {
        const Point p = haveCursor_ ? cursor_ : LiveCursor();
        const Point origin = ScreenOrigin();
        return Point{p.x + origin.x, p.y + origin.y};
    }

    Point ScreenToClient(Point p) override {
        const Point origin = ScreenOrigin();
        return Point{p.x - origin.x, p.y - origin.y};
    }

    void SetCursor(CursorShape shape) override { SDL_ShowCursor(shape == CursorShape::None ? SDL_DISABLE : SDL_ENABLE); }

    void ClipCursor(const Rect* rect) override {
        if (rect) {
            const Point topLeft = ScreenToClient(Point{rect->left, rect->top});
            const Point bottomRight = ScreenToClient(Point{rect->right, rect->bottom});
            clip_ = Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        } else {
            clip_.reset();
        }
        ApplyCursorClip();
    }

    void SetCapture() override { SDL_CaptureMouse(SDL_TRUE); }
    void ReleaseCapture() override { SDL_CaptureMouse(SDL_FALSE); }

    void InvalidateWindow() override {
        if (!context_->window) return;
        // Like the desktop, repeated invalidation paints once.
        const bool queued =
            std::any_of(queue_.begin(), queue_.end(), [](const Message& m) { return m.type == Msg::Paint; });
        if (!queued) queue_.push_back({Msg::Paint, 0, 0});
    }

    bool PeekMessage(Message& msg) override {
        Pump();
        return Fetch(msg);
    }

    bool GetMessage(Message& msg) override;

    void PostMessage(const Message& msg) override { queue_.push_back(msg); }

    void PostQuitMessage(int code) override {
        quitPending_ = true;
        quitCode_ = code;
    }

    int64_t DispatchMessage(const Message& msg) override {
        if (msg.type == Msg::Quit || !proc_) return 0;
        return proc_(msg);
    }

    int64_t DefWindowProc(const Message& msg) override;

    std::unique_ptr<Graphics> CreateGraphics() override {
        if (!context_->EnsureVideo()) return nullptr;
        return std::make_unique<sdl::SdlGraphics>(context_);
    }

private:
    int DisplayIndex() const {
        const int index = context_->window ? SDL_GetWindowDisplayIndex(context_->window) : 0;
        return index >= 0 ? index : 0;
    }

    void ResizeClient(int w, int h) {
        if (w > 0 && h > 0 && sdl::BelievedSize(context_->window) != sdl::DrawableSize{w, h})
            SDL_SetWindowSize(context_->window, w, h);
    }

    // The frame around the client area; zero when SDL cannot tell.
    Rect Borders() const {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!context_->window || context_->Fullscreen() ||
            SDL_GetWindowBordersSize(context_->window, &top, &left, &bottom, &right) != 0)
            return Rect{};
        return Rect{left, top, right, bottom};
    }

    // "Screen" coordinates: the desktop's in a window, the logical screen
    // itself in fullscreen, as with an 800 x 600 display mode. A game that
    // asked for fullscreen takes them so even where the desktop refused.
    Point ScreenOrigin() const {
        Point origin;
        if (context_->window && !context_->fullscreenAsked)
            SDL_GetWindowPosition(context_->window, &origin.x, &origin.y);
        return origin;
    }

    Point LiveCursor() const {
        int x = kLogicalWidth / 2;
        int y = kLogicalHeight / 2;
        if (!context_->window) return Point{x, y};
        SDL_GetMouseState(&x, &y);
        const Letterbox box = LetterboxFor(context_->window);
        Point p{int((float(x) - box.offsetX) / box.scale), int((float(y) - box.offsetY) / box.scale)};
        if (context_->Fullscreen()) {
            p.x = std::clamp(p.x, 0, kLogicalWidth - 1);
            p.y = std::clamp(p.y, 0, kLogicalHeight - 1);
        }
        return p;
    }

    // The clip is kept in logical coordinates and mapped to the window
    // again whenever the window's size or mode changes.
    void ApplyCursorClip() {
        SDL_Window* window = context_->window;
        if (!window) return;
        if (!clip_) {
            SDL_SetWindowMouseRect(window, nullptr);
            SDL_SetWindowGrab(window, SDL_FALSE);
            return;
        }
        const Letterbox box = LetterboxFor(window);
        const SDL_Rect area{int(box.offsetX + clip_->left * box.scale), int(box.offsetY + clip_->top * box.scale),
                            std::max(int(clip_->Width() * box.scale), 1), std::max(int(clip_->Height() * box.scale), 1)};
        if (SDL_SetWindowMouseRect(window, &area) != 0) SDL_SetWindowGrab(window, SDL_TRUE);
    }

    void Translate(const SDL_Event& event) {
        sdl::EventEffects effects;
        translator_.Translate(event, context_->Fullscreen(), queue_, effects);
        if (effects.deviceReset && context_->device) context_->device->MarkLost();
        if (effects.windowResized) ApplyCursorClip();
    }

    // Takes what SDL has now; a flood of motion cannot keep this busy.
    void Pump() {
        if (!context_->videoStarted) return;
        SDL_PumpEvents();
        SDL_Event events[32];
        for (;;) {
            const int n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            if (n <= 0) break;
            for (int i = 0; i < n; ++i) Translate(events[i]);
        }
    }

    bool Fetch(Message& msg) {
        if (!queue_.empty()) {
            msg = queue_.front();
            queue_.pop_front();
            // The cursor is where the message being handled says it is.
            if (IsMouseMessage(msg.type)) {
                cursor_ = sdl::UnpackPoint(msg.lParam);
                haveCursor_ = true;
            }
            return true;
        }
        // As on the desktop, the quit message comes once the queue is empty.
        if (quitPending_) {
            quitPending_ = false;
            msg = Message{Msg::Quit, static_cast<uint64_t>(static_cast<int64_t>(quitCode_)), 0};
            return true;
        }
        return false;
    }

    void SendClose() {
        if (!context_->window) return;
        if (proc_)
            proc_(Message{Msg::Close, 0, 0});
        else
            DestroyMainWindow();
    }

    // Everything made on the window goes before the window itself.
    void CloseWindow() {
        if (context_->device) {
            context_->device->ReleaseRenderer();
            context_->device = nullptr;
        }
        SDL_Window* window = context_->window;
        if (!window) return;
        SDL_SetWindowMouseRect(window, nullptr);
        SDL_SetWindowGrab(window, SDL_FALSE);
        SDL_StopTextInput();
        context_->RestoreGamma();
        SDL_DestroyWindow(window);
        context_->window = nullptr;
        translator_.Detach();
        clip_.reset();
        haveCursor_ = false;
    }

    using Clock = std::chrono::steady_clock;

    std::shared_ptr<sdl::SdlContext> context_;
    Clock::time_point start_;
    sdl::InstanceGuard guard_;
    sdl::EventTranslator translator_;
    WindowProc proc_ = nullptr;
    int classIcon_ = 0;
    std::deque<Message> queue_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    Point cursor_;
    bool haveCursor_ = false;
    std::optional<Rect> clip_;
};

bool SdlHost::CreateMainWindow(const WindowDesc& desc) {
    if (!proc_ || context_->window || !context_->EnsureVideo()) return false;
    const bool fullscreen = desc.fullscreen && sdl::DesktopOffersFullscreen();
    SDL_Window* window = MakeWindow(*context_, desc, fullscreen);
    if (!window) return false;
    context_->window = window;
    context_->fullscreenAsked = desc.fullscreen;
    if (fullscreen) {
        const sdl::DrawableSize windowed = WindowedSize(desc);
        context_->KeepFullscreenIfGranted(windowed, windowed);
    }
    if (desc.iconResource != 0 || classIcon_ != 0) SetGeneratedIcon(window);
    translator_.Attach(SDL_GetWindowID(window), context_->Headless());
    SDL_StartTextInput();
    proc_(Message{Msg::Create, 0, 0});
    return true;
}

void SdlHost::DestroyMainWindow() {
    if (!context_->window) return;
    CloseWindow();
    // Messages for the window die with it; a quit already posted stays.
    queue_.clear();
    if (proc_) proc_(Message{Msg::Destroy, 0, 0});
}

bool SdlHost::GetMessage(Message& msg) {
    for (;;) {
        Pump();
        if (Fetch(msg)) return msg.type != Msg::Quit;
        if (!context_->videoStarted) {
            // Nothing can arrive but what this thread posts: it never will.
            SDL_Delay(10);
            continue;
        }
        SDL_Event event;
        if (SDL_WaitEvent(&event)) Translate(event);
    }
}

int64_t SdlHost::DefWindowProc(const Message& msg) {
    switch (msg.type) {
        case Msg::Close: DestroyMainWindow(); return 0;
        case Msg::SysKeyDown:
            if (msg.wParam == vk::F4) SendClose();
            return 0;
        case Msg::SysCommand:
            if (msg.wParam == sc::Close) SendClose();
            return 0;
        default: return 0;
    }
}

}  // namespace

std::unique_ptr<Host> CreateSdlHost() { return std::make_unique<SdlHost>(); }

}  // namespace platform
