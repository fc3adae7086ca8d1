/*
 * Plays the window system, message loop and graphics device from scripted state and logs calls as
 * strings. Posted messages wait in a queue until PeekMessage or GetMessage takes them, and
 * DispatchMessage hands them to the registered procedure; an empty queue runs the idle hook or,
 * past the limit, posts Quit. CreateGraphics leads to a FakeDevice that points back to its host.
 * On the device a scripted loss starts at the next Present, TestCooperativeLevel counts it down,
 * and a successful Reset ends it.
 */
#include "fake/fake_host.h"

#include <algorithm>
#include <utility>

namespace fake {
namespace {

// Holds a plain pointer to the host and writes to it on destruction, so the host must outlive it.
class FakeGraphics : public platform::Graphics {
public:
    explicit FakeGraphics(FakeHost* host) : host_(host) { ++host_->liveGraphics; }
    ~FakeGraphics() override { --host_->liveGraphics; }

    bool GetAdapterDisplayMode(platform::DisplayMode& mode) override {
        if (host_->graphics.displayModeFails) return false;
        mode = host_->graphics.desktopMode;
        return true;
    }
    int GetAdapterModeCount(uint32_t format) override {
        return int(std::count_if(host_->graphics.modes.begin(), host_->graphics.modes.end(),
                                 [&](const platform::DisplayMode& m) { return m.format == format; }));
    }
    // The index counts modes of the wanted format, not places in the list. Past the last match the
    // answer is false and the mode is left as it was.
    bool EnumAdapterModes(uint32_t format, int index, platform::DisplayMode& mode) override {
        int seen = 0;
        for (const auto& m : host_->graphics.modes) {
            if (m.format != format) continue;
            if (seen++ == index) {
                mode = m;
                return true;
            }
        }
        return false;
    }
    std::unique_ptr<platform::Device> CreateDevice(const platform::PresentParams& params,
                                                   platform::DeviceResult& result) override {
        // The result is set on both paths; a scripted failure gives no device and leaves the
        // host's pointer as it was.
        result = host_->graphics.createResult;
        if (result != platform::DeviceResult::Ok) return nullptr;
        auto device = std::make_unique<FakeDevice>(host_, params, host_->graphics.caps);
        // The caller owns the device. This pointer is for tests, and the device's destructor
        // clears it.
        host_->device = device.get();
        return device;
    }

private:
    FakeHost* host_;
};

}  // namespace

FakeHost::FakeHost() = default;
FakeHost::~FakeHost() = default;

int64_t FakeHost::DispatchCount(platform::Msg type) const {
    return std::count_if(dispatched_.begin(), dispatched_.end(),
                         [&](const platform::Message& m) { return m.type == type; });
}

void FakeHost::ShowMessageBox(const std::string& text, const std::string& caption) {
    boxes.push_back({caption, text, hasWindow_});
}

platform::InstanceGuardResult FakeHost::AcquireInstanceGuard(const std::string& name, const std::string& folder) {
    calls.push_back("AcquireInstanceGuard " + name);
    guardFolder = folder;
    guardHeld_ = guard == platform::InstanceGuardResult::Acquired;
    return guard;
}

void FakeHost::ReleaseInstanceGuard() {
    calls.push_back("ReleaseInstanceGuard");
    guardHeld_ = false;
}

bool FakeHost::RegisterWindowClass(const std::string& name, platform::WindowProc windowProc, int) {
    if (registerFails) return false;
    registeredClass = name;
    proc = windowProc;
    return true;
}

bool FakeHost::CreateMainWindow(const platform::WindowDesc& desc) {
    if (createWindowFails) return false;
    lastWindow = desc;
    fullscreenStyle = desc.fullscreen;
    if (!desc.fullscreen) {
        const platform::Rect frame = AdjustWindowRect({0, 0, 0, 0}, false);
        // The description places the outer frame, while windowPos is the client area. The frame of
        // an empty rectangle is -4, -27, so a window at 100, 100 has its client area at 104, 127.
        windowPos = {desc.x - frame.left, desc.y - frame.top};
    }
    // Set before Create is sent, so the procedure already sees a window.
    hasWindow_ = true;
    calls.push_back(std::string("CreateMainWindow ") + (desc.fullscreen ? "fullscreen" : "windowed"));
    // Called directly and not through the queue, so DispatchCount does not include it.
    if (proc) proc({platform::Msg::Create, 0, 0});
    return true;
}

void FakeHost::DestroyMainWindow() {
    if (!hasWindow_) return;
    // Cleared before the procedure runs, so a second destroy from inside the Destroy handler
    // returns at once.
    hasWindow_ = false;
    calls.push_back("DestroyMainWindow");
    // Messages for the window die with it; a quit already posted stays.
    queue_.clear();
    // Sent after the queue is emptied, so messages the handler posts are kept.
    if (proc) proc({platform::Msg::Destroy, 0, 0});
}

void FakeHost::SetWindowStyle(bool fullscreen) {
    fullscreenStyle = fullscreen;
    calls.push_back(std::string("SetWindowStyle ") + (fullscreen ? "fullscreen" : "windowed"));
}

void FakeHost::SetWindowSize(int width, int height) {
    calls.push_back("SetWindowSize " + std::to_string(width) + "x" + std::to_string(height));
}

void FakeHost::PlaceWindow(int x, int y, int width, int height) {
    const platform::Rect frame = AdjustWindowRect({0, 0, 0, 0}, false);
    windowPos = {x - frame.left, y - frame.top};
    calls.push_back("PlaceWindow " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(width) + "x" + std::to_string(height));
}

platform::Rect FakeHost::AdjustWindowRect(const platform::Rect& client, bool fullscreen) {
    // Fullscreen has no frame; a window a nominal border and caption.
    if (fullscreen) return client;
    return {client.left - 4, client.top - 27, client.right + 4, client.bottom + 4};
}

platform::Point FakeHost::ScreenToClient(platform::Point p) {
    // Fullscreen screen coordinates are the logical screen's.
    if (fullscreenStyle) return p;
    // With the client area at 564, 267 the screen point 600, 300 becomes 36, 33.
    return {p.x - windowPos.x, p.y - windowPos.y};
}

void FakeHost::SetCursor(platform::CursorShape shape) {
    cursor = shape;
    calls.push_back(shape == platform::CursorShape::None ? "SetCursor none" : "SetCursor arrow");
}

void FakeHost::ClipCursor(const platform::Rect* rect) {
    if (rect) {
        clip = *rect;
        calls.push_back("ClipCursor " + std::to_string(rect->left) + "," + std::to_string(rect->top) +
                        "," + std::to_string(rect->right) + "," + std::to_string(rect->bottom));
    } else {
        clip.reset();
        calls.push_back("ClipCursor none");
    }
}

void FakeHost::SetCapture() {
    captured = true;
    calls.push_back("SetCapture");
}

void FakeHost::ReleaseCapture() {
    captured = false;
    calls.push_back("ReleaseCapture");
}

void FakeHost::InvalidateWindow() {
    calls.push_back("InvalidateWindow");
    // The call is logged even without a window, but no paint is queued then.
    if (!hasWindow_) return;
    // Repeated invalidation paints once.
    const bool queued = std::any_of(queue_.begin(), queue_.end(),
                                    [](const platform::Message& m) { return m.type == platform::Msg::Paint; });
    if (!queued) Post(platform::Msg::Paint);
}

// The single way out of the queue for both PeekMessage and GetMessage. Quit is held as a flag
// beside the queue, which keeps it last and lets it outlive a destroyed window.
bool FakeHost::Fetch(platform::Message& msg) {
    if (!queue_.empty()) {
        msg = queue_.front();
        queue_.pop_front();
        return true;
    }
    // The quit message comes once the queue is empty.
    if (quitPending_) {
        quitPending_ = false;
        // Widened as a signed value first, so a code of -1 converts back to -1 on the other side.
        msg = {platform::Msg::Quit, uint64_t(int64_t(quitCode_)), 0};
        return true;
    }
    return false;
}

bool FakeHost::PeekMessage(platform::Message& msg) {
    if (Fetch(msg)) return true;
    ++idleCalls;
    // Past the limit the hook is no longer called. With a limit of 2 and nothing posted, the third
    // empty pass posts Quit and the fourth call returns it.
    if (idleCalls > idleLimit) {
        PostQuitMessage(0);
    } else if (onIdle) {
        onIdle(*this);
    }
    // The game loop runs its frame on this empty pass; what the hook
    // posted arrives on the next fetch.
    return false;
}

bool FakeHost::GetMessage(platform::Message& msg) {
    ++getMessageCalls;
    // Has to end with a message, as nothing else can fill the queue while it waits: the hook runs
    // until it posts something or the shared idle count passes the limit. Without a hook Quit is
    // posted at once.
    while (!Fetch(msg)) {
        ++idleCalls;
        if (idleCalls > idleLimit || !onIdle)
            PostQuitMessage(0);  // nothing would ever arrive
        else
            onIdle(*this);
    }
    // False for Quit, as a message loop expects, though the message is filled in all the same.
    return msg.type != platform::Msg::Quit;
}

void FakeHost::PostMessage(const platform::Message& msg) { queue_.push_back(msg); }

// A second call before Quit is fetched replaces the code and does not queue another Quit.
void FakeHost::PostQuitMessage(int code) {
    quitPending_ = true;
    quitCode_ = code;
}

int64_t FakeHost::DispatchMessage(const platform::Message& msg) {
    // Recorded before handling, so a count taken inside the procedure includes the current
    // message. Quit is recorded too but does not reach the procedure.
    dispatched_.push_back(msg);
    if (msg.type == platform::Msg::Quit || !proc) return 0;
    return proc(msg);
}

int64_t FakeHost::DefWindowProc(const platform::Message& msg) {
    calls.push_back("DefWindowProc " + std::to_string(int(msg.type)));
    switch (msg.type) {
        case platform::Msg::Close:
            // The window goes away here, so a procedure that keeps Close to itself keeps its
            // window.
            DestroyMainWindow();
            return 0;
        case platform::Msg::SysKeyDown:
            if (msg.wParam == platform::vk::F4) SendClose();
            return 0;
        case platform::Msg::SysCommand:
            if (msg.wParam == platform::sc::Close) SendClose();
            return 0;
        default:
            return 0;
    }
}

// The close key closes at once: the procedure gets Close before the default
// handling returns.
void FakeHost::SendClose() {
    if (!hasWindow_) return;
    // The procedure may pass Close on to DefWindowProc, which destroys the window. Without a
    // procedure that step is taken directly.
    if (proc)
        proc({platform::Msg::Close, 0, 0});
    else
        DestroyMainWindow();
}

std::unique_ptr<platform::Graphics> FakeHost::CreateGraphics() {
    if (graphics.createFails) return nullptr;
    return std::make_unique<FakeGraphics>(this);
}

// --- FakeDevice ------------------------------------------------------------

FakeDevice::FakeDevice(FakeHost* owner, const platform::PresentParams& p, platform::DeviceCaps caps)
    : params(p), host(owner), caps_(caps) {}

FakeDevice::~FakeDevice() {
    // A newer device may have taken the host's pointer, which must then stay.
    if (host && host->device == this) host->device = nullptr;
}

void FakeDevice::Log(std::string call) {
    if (record) calls.push_back(std::move(call));
}

// Only arms the loss: the current frame still draws as normal until Present.
void FakeDevice::LoseDevice(int lostFrames) {
    losePending_ = true;
    lostFrames_ = lostFrames;
}

void FakeDevice::Clear(uint32_t argb) {
    // Kept apart from the frame record, which Present clears, so that ReadFrame still knows the
    // colour.
    clearColour_ = argb;
    ++draws.clears;
    draws.clearColour = argb;
    Log("Clear");
}

bool FakeDevice::BeginScene() {
    Log("BeginScene");
    return !beginFails && !lost;
}

void FakeDevice::EndScene() { Log("EndScene"); }

platform::DeviceResult FakeDevice::Present() {
    ++presents;
    Log("Present");
    if (losePending_) {
        losePending_ = false;
        lost = true;
        textures.LoseDefault();
    }
    // The finished frame moves to presentedDraws, and the older one's vectors are emptied and used
    // again. This happens on a lost device as well.
    std::swap(presentedDraws, draws);
    draws.Clear();
    return lost ? platform::DeviceResult::DeviceLost : platform::DeviceResult::Ok;
}

platform::DeviceResult FakeDevice::TestCooperativeLevel() {
    Log("TestCooperativeLevel");
    if (!lost) return platform::DeviceResult::Ok;
    // After LoseDevice(2) the first two calls answer DeviceLost and later ones DeviceNotReset,
    // until a reset succeeds.
    if (lostFrames_ > 0) {
        --lostFrames_;
        return platform::DeviceResult::DeviceLost;
    }
    return platform::DeviceResult::DeviceNotReset;
}

platform::DeviceResult FakeDevice::Reset(const platform::PresentParams& p) {
    ++resets;
    Log("Reset");
    // A scripted failure changes nothing else: the device stays lost, and the parameters and
    // textures stay as they were.
    if (resetFailures > 0) {
        --resetFailures;
        return platform::DeviceResult::InvalidCall;
    }
    params = p;
    // Remembered before the flag is cleared, because refills run only after a real loss. The flag
    // itself must be down by then, so that a refill finds a working device and may create Default
    // textures.
    const bool wasLost = lost;
    lost = false;
    // Like the real device: a reset loses the Default pool even without a loss.
    textures.LoseDefault();
    if (wasLost) textures.Refill();
    return platform::DeviceResult::Ok;
}

void FakeDevice::SetViewport(const platform::Viewport& vp) {
    viewport_ = vp;
    // Tested here as well as in Log, to save building the string when recording is off.
    if (record)
        Log("Viewport " + std::to_string(vp.x) + "," + std::to_string(vp.y) + "," +
                    std::to_string(vp.width) + "," + std::to_string(vp.height));
}

void FakeDevice::SetGammaRamp(const platform::GammaRamp& ramp) {
    gammaRamps.push_back(ramp);
    Log("SetGammaRamp");
}

// Gives a fixed 800 by 600 picture in the last clear colour; recorded draws do not appear in it.
bool FakeDevice::ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    width = 800;
    height = 600;
    pixels.assign(size_t(width) * size_t(height), clearColour_);
    return true;
}

}  // namespace fake
