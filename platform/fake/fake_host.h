// A scripted host for tests: injected clock, scripted messages and start-up
// failures, recorded window, cursor and device calls, simulated device loss.
// Its message rules are the SDL host's (tests/platform_sdl/host_contract_test
// runs both): invalidation paints once, the close key closes at once, a
// destroyed window's messages are dropped, quit comes last, and the client
// area sits inside a nominal frame in a window and is the screen in fullscreen.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake/fake_device_drawing.h"
#include "platform/host.h"

namespace fake {

class FakeDevice;

struct MessageBoxCall {
    std::string caption;
    std::string text;
    bool windowExisted = false;
};

// What the fake graphics system and its device will do.
struct GraphicsScript {
    bool createFails = false;             // CreateGraphics returns null
    bool displayModeFails = false;
    platform::DisplayMode desktopMode{1920, 1080, 60, platform::fmt::X8R8G8B8};
    std::vector<platform::DisplayMode> modes{{800, 600, 60, platform::fmt::X8R8G8B8},
                                             {1920, 1080, 60, platform::fmt::X8R8G8B8}};
    platform::DeviceResult createResult = platform::DeviceResult::Ok;
    platform::DeviceCaps caps{4096, 4096, 64.0f, true};
};

class FakeHost : public platform::Host {
public:
    FakeHost();
    ~FakeHost() override;

    // --- scripting -------------------------------------------------------
    uint64_t now = 0;  // milliseconds
    platform::MemoryStatus memory{1u << 30, 1u << 29, 1u << 31, 1u << 30};
    platform::Point desktop{1920, 1080};
    platform::InstanceGuardResult guard = platform::InstanceGuardResult::Acquired;
    bool registerFails = false;
    bool createWindowFails = false;
    bool minimized = false;
    platform::Point windowPos{564, 267};   // the client area's top-left on the screen, windowed
    platform::Point cursorScreen{0, 0};
    GraphicsScript graphics;
    // Called whenever the queue is found empty (each idle pass of the game
    // loop is one call). Tests post messages or advance the clock here.
    std::function<void(FakeHost&)> onIdle;
    // Safety net: after this many idle calls with nothing posted the host
    // posts Quit, so a broken test cannot spin forever.
    int idleLimit = 100000;

    void Post(platform::Msg type, uint64_t wParam = 0, int64_t lParam = 0) {
        PostMessage({type, wParam, lParam});
    }

    // --- records ---------------------------------------------------------
    std::vector<MessageBoxCall> boxes;
    std::vector<std::string> calls;  // window, cursor and style calls in order
    std::optional<platform::Rect> clip;
    platform::CursorShape cursor = platform::CursorShape::Arrow;
    platform::WindowDesc lastWindow;
    std::string registeredClass;
    std::string guardFolder;  // where the game asked for its guard
    int idleCalls = 0;
    int getMessageCalls = 0;
    bool fullscreenStyle = false;
    bool captured = false;
    FakeDevice* device = nullptr;  // the last device created (owned by the game)
    int liveGraphics = 0;          // graphics objects made and not yet deleted
    int64_t DispatchCount(platform::Msg type) const;

    // --- platform::Host --------------------------------------------------
    uint64_t Milliseconds() override { return now; }
    uint32_t TickCount() override { return uint32_t(now + 12345); }
    platform::MemoryStatus GetMemoryStatus() override { return memory; }
    platform::Point GetDesktopSize() override { return desktop; }
    int GetCaptionHeight() override { return 23; }
    int GetFrameHeight() override { return 4; }
    void ShowMessageBox(const std::string& text, const std::string& caption) override;
    platform::InstanceGuardResult AcquireInstanceGuard(const std::string& name, const std::string& folder) override;
    void ReleaseInstanceGuard() override;
    bool RegisterWindowClass(const std::string& name, platform::WindowProc proc, int iconResource) override;
    bool CreateMainWindow(const platform::WindowDesc& desc) override;
    void DestroyMainWindow() override;
    bool HasWindow() override { return hasWindow_; }
    void SetWindowStyle(bool fullscreen) override;
    void SetWindowSize(int width, int height) override;
    void PlaceWindow(int x, int y, int width, int height) override;
    platform::Rect AdjustWindowRect(const platform::Rect& client, bool fullscreen) override;
    bool IsMinimized() override { return minimized; }
    platform::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    platform::Point GetCursorPos() override { return cursorScreen; }
    platform::Point ScreenToClient(platform::Point p) override;
    void SetCursor(platform::CursorShape shape) override;
    void ClipCursor(const platform::Rect* rect) override;
    void InvalidateWindow() override;
    void SetCapture() override;
    void ReleaseCapture() override;
    bool PeekMessage(platform::Message& msg) override;
    bool GetMessage(platform::Message& msg) override;
    void PostMessage(const platform::Message& msg) override;
    void PostQuitMessage(int code) override;
    int64_t DispatchMessage(const platform::Message& msg) override;
    int64_t DefWindowProc(const platform::Message& msg) override;
    std::unique_ptr<platform::Graphics> CreateGraphics() override;

    platform::WindowProc proc = nullptr;

private:
    bool Fetch(platform::Message& msg);
    void SendClose();
    bool hasWindow_ = false;
    bool guardHeld_ = false;
    bool quitPending_ = false;
    int quitCode_ = 0;
    std::deque<platform::Message> queue_;
    std::vector<platform::Message> dispatched_;
};

// Records every call; device loss and reset failures are scripted.
class FakeDevice : public platform::Device {
public:
    FakeDevice(FakeHost* host, const platform::PresentParams& params, platform::DeviceCaps caps);
    ~FakeDevice() override;

    // --- scripting -------------------------------------------------------
    bool beginFails = false;
    // The next Present reports the loss; TestCooperativeLevel then answers
    // DeviceLost for `lostFrames` calls, then DeviceNotReset.
    void LoseDevice(int lostFrames = 0);
    int resetFailures = 0;  // this many Resets fail before one succeeds
    bool record = true;     // off: calls are not logged (for benchmarks)

    // --- records ---------------------------------------------------------
    std::vector<std::string> calls;
    platform::PresentParams params;
    std::vector<platform::GammaRamp> gammaRamps;
    int presents = 0;
    int resets = 0;
    bool lost = false;
    // Uploads made with a survey, and those refused because their survey
    // was not of their texels.
    int surveyedUploads = 0;
    int wrongSurveys = 0;
    FakeHost* host;

    platform::DeviceCaps GetCaps() override { return caps_; }
    void Clear(uint32_t argb) override;
    bool BeginScene() override;
    void EndScene() override;
    platform::DeviceResult Present() override;
    platform::DeviceResult TestCooperativeLevel() override;
    platform::DeviceResult Reset(const platform::PresentParams& params) override;
    void SetViewport(const platform::Viewport& vp) override;
    platform::Viewport GetViewport() override { return viewport_; }
    void SetGammaRamp(const platform::GammaRamp& ramp) override;
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) override;
    // Textures and drawing (fake_device_drawing.cpp).
    platform::TextureId CreateTexture(int width, int height, platform::TexturePool pool) override;
    bool UpdateTexture(platform::TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                       int pitch, platform::TexelOrder order = platform::TexelOrder::Bgra) override;
    bool UpdateSurveyedTexture(platform::TextureId texture, int x, int y, int width, int height,
                               const uint32_t* pixels, int pitch, platform::TexelOrder order,
                               const platform::SurveyedPart& part) override;
    bool ReadTexture(platform::TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) override;
    bool LockTexture(platform::TextureId texture, int width, int height, platform::TextureLock& lock) override;
    void UnlockTexture(platform::TextureId texture) override;
    void DestroyTexture(platform::TextureId texture) override;
    void SetRefill(platform::TextureId texture, platform::TextureRefill refill) override;
    void DrawTriangles(platform::TextureId texture, const platform::Vertex* vertices, int count,
                       platform::BlendMode blend, platform::Sampling sampling = platform::Sampling::Nearest) override;
    void DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) override;

    // The caps' maximum texture size from now on (tiling tests).
    void SetMaxTextureSize(int width, int height);
    // The order the caps say textures are kept in (the fake keeps them in
    // the game's own order whatever the uploads' order).
    void SetTexelOrder(platform::TexelOrder order) { caps_.texelOrder = order; }
    FakeTextures textures;
    FrameDraws draws;           // since the last Present
    FrameDraws presentedDraws;  // the frame the last Present showed

private:
    void Log(std::string call);
    platform::DeviceCaps caps_;
    platform::Viewport viewport_{0, 0, 800, 600, 0.0f, 1.0f};
    bool losePending_ = false;
    int lostFrames_ = 0;
    uint32_t clearColour_ = 0;
};

}  // namespace fake
