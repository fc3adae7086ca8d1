#include "sdl_device.h"

#include <algorithm>
#include <utility>

namespace platform::sdl {
namespace {

Viewport FullViewport() { return Viewport{0, 0, kLogicalWidth, kLogicalHeight, 0.0f, 1.0f}; }

constexpr size_t kBatchReserve = 6 * 2048;

bool WantsVsync(const PresentParams& params) { return params.presentationInterval == PresentInterval::Default; }

}  // namespace

SdlDevice::SdlDevice(std::shared_ptr<SdlContext> context) : context_(std::move(context)), viewport_(FullViewport()) {
    // Room for a full emitter of quads, so a busy frame does not grow it.
    batch_.reserve(kBatchReserve);
}

std::unique_ptr<SdlDevice> SdlDevice::Create(std::shared_ptr<SdlContext> context, const PresentParams& params,
                                             DeviceResult& result) {
    // One renderer per window, and none without a window.
    if (!context || !context->window || context->device) {
        result = DeviceResult::InvalidCall;
        return nullptr;
    }
    std::unique_ptr<SdlDevice> device(new SdlDevice(context));
    device->params_ = params;
    context->SetFullscreen(!params.windowed);
    if (!device->MakeRenderer(WantsVsync(params), result)) return nullptr;
    context->device = device.get();
    result = DeviceResult::Ok;
    return device;
}

SdlDevice::~SdlDevice() {
    if (context_->device == this) context_->device = nullptr;
    context_->RestoreGamma();
    ReleaseRenderer();
}

bool SdlDevice::MakeRenderer(bool vsync, DeviceResult& result) {
    SDL_Window* window = context_->window;
    const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const Uint32 attempts[] = {
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsyncFlag,
        SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE | vsyncFlag,
        SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE,
    };
    // SDL only batches its own draws when no driver was named; the game
    // names one for headless runs.
    if (!SDL_GetHint(SDL_HINT_RENDER_BATCHING)) SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    for (Uint32 flags : attempts) {
        renderer_ = SDL_CreateRenderer(window, -1, flags);
        if (!renderer_) continue;
        // The logical size belongs to the window's own target: set it while
        // no texture target is bound.
        SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
        if (MakeTargets()) {
            SDL_SetRenderTarget(renderer_, targets_[drawing_]);
            ApplyClip();
            ProbeBlendModes();
            ChooseTextureFormat();
            return true;
        }
        DestroyTargets();
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    result = DeviceResult::NotAvailable;
    return false;
}

bool SdlDevice::MakeTargets() {
    for (SDL_Texture*& target : targets_) {
        // An X8R8G8B8 frame: the alpha the game's blending leaves behind
        // never reaches the screen or a read-back.
        target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kLogicalWidth,
                                   kLogicalHeight);
        if (!target) return false;
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
        if (SDL_SetRenderTarget(renderer_, target) != 0) return false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    drawing_ = 0;
    presentedOnce_ = false;
    return true;
}

void SdlDevice::DestroyTargets() {
    if (renderer_) SDL_SetRenderTarget(renderer_, nullptr);
    for (SDL_Texture*& target : targets_) {
        if (target) SDL_DestroyTexture(target);
        target = nullptr;
    }
}

void SdlDevice::ReleaseRenderer() {
    ReleaseTextures();
    DestroyTargets();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    lost_ = true;
    inScene_ = false;
}

void SdlDevice::ApplyClip() {
    if (!renderer_) return;
    const Viewport& vp = viewport_;
    if (vp.x <= 0 && vp.y <= 0 && vp.x + vp.width >= kLogicalWidth && vp.y + vp.height >= kLogicalHeight) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect clip{vp.x, vp.y, std::max(vp.width, 0), std::max(vp.height, 0)};
    SDL_RenderSetClipRect(renderer_, &clip);
}

DeviceCaps SdlDevice::GetCaps() {
    DeviceCaps caps;
    caps.maxTextureWidth = kMaxTextureSize;
    caps.maxTextureHeight = kMaxTextureSize;
    caps.maxPointSize = 1.0f;
    Uint16 ramp[3][256];
    caps.fullscreenGamma =
        context_->window && SDL_GetWindowGammaRamp(context_->window, ramp[0], ramp[1], ramp[2]) == 0;
    return caps;
}

void SdlDevice::Clear(uint32_t argb) {
    if (!renderer_ || lost_) return;
    Flush();
    // SDL_RenderClear ignores the clip rectangle: the game clears the whole
    // frame with no rectangles, whatever viewport is set.
    SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24));
    SDL_RenderClear(renderer_);
}

bool SdlDevice::BeginScene() {
    if (!renderer_ || inScene_) return false;
    inScene_ = true;
    return true;
}

void SdlDevice::EndScene() { inScene_ = false; }

DeviceResult SdlDevice::Present() {
    if (!renderer_ || lost_) return DeviceResult::DeviceLost;
    Flush();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);  // the letterbox bars
    SDL_RenderCopy(renderer_, targets_[drawing_], nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    drawing_ ^= 1;
    presentedOnce_ = true;
    SDL_SetRenderTarget(renderer_, targets_[drawing_]);
    ApplyClip();
    return DeviceResult::Ok;
}

DeviceResult SdlDevice::TestCooperativeLevel() {
    if (!renderer_) return DeviceResult::DeviceLost;  // the window is gone
    if (!lost_) return DeviceResult::Ok;
    // A minimised fullscreen game cannot get its display back yet.
    if (context_->window && context_->Fullscreen() &&
        (SDL_GetWindowFlags(context_->window) & SDL_WINDOW_MINIMIZED) != 0)
        return DeviceResult::DeviceLost;
    return DeviceResult::DeviceNotReset;
}

DeviceResult SdlDevice::Reset(const PresentParams& params) {
    if (!renderer_ || !context_->window) return DeviceResult::InvalidCall;
    params_ = params;
    inScene_ = false;
    context_->SetFullscreen(!params.windowed);
    // Renderers that cannot switch keep their present mode; the game only
    // loses or gains the wait for the display's refresh.
    SDL_RenderSetVSync(renderer_, WantsVsync(params) ? 1 : 0);
    // A reset loses every default-pool resource; the frames are rebuilt.
    Flush();
    DestroyTargets();
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
    if (!MakeTargets()) {
        DestroyTargets();
        lost_ = true;
        return DeviceResult::OutOfVideoMemory;
    }
    RestoreTextures(lost_);
    lost_ = false;
    viewport_ = FullViewport();
    SDL_SetRenderTarget(renderer_, targets_[drawing_]);
    ApplyClip();
    return DeviceResult::Ok;
}

void SdlDevice::SetViewport(const Viewport& vp) {
    Flush();
    viewport_ = vp;
    ApplyClip();
}

Viewport SdlDevice::GetViewport() { return viewport_; }

void SdlDevice::SetGammaRamp(const GammaRamp& ramp) {
    // Like the desktop's fullscreen gamma: a windowed game leaves the
    // display alone.
    if (!context_->window || !context_->Fullscreen()) return;
    if (SDL_SetWindowGammaRamp(context_->window, ramp.red, ramp.green, ramp.blue) == 0) context_->gammaChanged = true;
}

bool SdlDevice::ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!renderer_ || lost_ || !presentedOnce_) return false;
    Flush();
    SDL_Texture* shown = targets_[drawing_ ^ 1];
    pixels.resize(size_t(kLogicalWidth) * kLogicalHeight);
    bool ok = SDL_SetRenderTarget(renderer_, shown) == 0 &&
              SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                   kLogicalWidth * int(sizeof(uint32_t))) == 0;
    SDL_SetRenderTarget(renderer_, targets_[drawing_]);
    ApplyClip();
    if (!ok) return false;
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    width = kLogicalWidth;
    height = kLogicalHeight;
    return true;
}

}  // namespace platform::sdl
