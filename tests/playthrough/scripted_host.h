// The real host with a scripted clock and scripted input: every call goes to
// the host it wraps (window, device, events, cursor) except the clock, which
// moves by a fixed frame time at each idle pass of the message loop, and the
// idle pass itself, where the script may post input before the frame runs.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/host.h"

namespace playthrough {

class ScriptedHost final : public platform::Host {
public:
    ScriptedHost(platform::Host& real, uint32_t frameMilliseconds) : real_(real), frameMs_(frameMilliseconds) {}

    // Called at every idle pass, before the frame it starts, with the frame's
    // number (from 1). Messages posted here are handled before that frame.
    std::function<void(int frame)> onFrame;

    // Posts a mouse message at a logical-screen point, packed the way the
    // desktop packs it (x in the low 16 bits, y in the next 16).
    void PostMouse(platform::Msg type, int x, int y);
    void PostKey(uint32_t virtualKey);

    int Frame() const { return frame_; }

    uint64_t Milliseconds() override { return now_; }
    uint32_t TickCount() override { return uint32_t(now_); }

    bool PeekMessage(platform::Message& msg) override;
    bool GetMessage(platform::Message& msg) override { return real_.GetMessage(msg); }
    void PostMessage(const platform::Message& msg) override { real_.PostMessage(msg); }
    void PostQuitMessage(int code) override { real_.PostQuitMessage(code); }
    int64_t DispatchMessage(const platform::Message& msg) override { return real_.DispatchMessage(msg); }
    int64_t DefWindowProc(const platform::Message& msg) override { return real_.DefWindowProc(msg); }

    platform::MemoryStatus GetMemoryStatus() override { return real_.GetMemoryStatus(); }
    platform::Point GetDesktopSize() override { return real_.GetDesktopSize(); }
    int GetCaptionHeight() override { return real_.GetCaptionHeight(); }
    int GetFrameHeight() override { return real_.GetFrameHeight(); }
    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        real_.ShowMessageBox(text, caption);
    }
    platform::InstanceGuardResult AcquireInstanceGuard(const std::string& name, const std::string& folder) override {
        return real_.AcquireInstanceGuard(name, folder);
    }
    void ReleaseInstanceGuard() override { real_.ReleaseInstanceGuard(); }
    bool RegisterWindowClass(const std::string& name, platform::WindowProc proc, int icon) override {
        return real_.RegisterWindowClass(name, proc, icon);
    }
    bool CreateMainWindow(const platform::WindowDesc& desc) override { return real_.CreateMainWindow(desc); }
    void DestroyMainWindow() override { real_.DestroyMainWindow(); }
    bool HasWindow() override { return real_.HasWindow(); }
    void SetWindowStyle(bool fullscreen) override { real_.SetWindowStyle(fullscreen); }
    void SetWindowSize(int width, int height) override { real_.SetWindowSize(width, height); }
    void PlaceWindow(int x, int y, int width, int height) override { real_.PlaceWindow(x, y, width, height); }
    platform::Rect AdjustWindowRect(const platform::Rect& client, bool fullscreen) override {
        return real_.AdjustWindowRect(client, fullscreen);
    }
    bool IsMinimized() override { return real_.IsMinimized(); }
    platform::Rect GetClientRect() override { return real_.GetClientRect(); }
    platform::Point GetCursorPos() override { return real_.GetCursorPos(); }
    platform::Point ScreenToClient(platform::Point p) override { return real_.ScreenToClient(p); }
    void SetCursor(platform::CursorShape shape) override { real_.SetCursor(shape); }
    void ClipCursor(const platform::Rect* rect) override { real_.ClipCursor(rect); }
    void InvalidateWindow() override { real_.InvalidateWindow(); }
    void SetCapture() override { real_.SetCapture(); }
    void ReleaseCapture() override { real_.ReleaseCapture(); }
    std::unique_ptr<platform::Graphics> CreateGraphics() override { return real_.CreateGraphics(); }

private:
    platform::Host& real_;
    uint32_t frameMs_;
    uint64_t now_ = 1000;
    int frame_ = 0;
    bool ticked_ = false;  // the frame of this idle pass has not run yet
};

}  // namespace playthrough
