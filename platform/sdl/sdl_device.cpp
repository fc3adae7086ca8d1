#include "sdl_device.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::sdl {
namespace {

Viewport FullViewport() { return Viewport{0, 0, kLogicalWidth, kLogicalHeight, 0.0f, 1.0f}; }

bool WantsVsync(const PresentParams& params) { return params.presentationInterval == PresentInterval::Default; }

}  // namespace

SdlDevice::SdlDevice(std::shared_ptr<SdlContext> context)
    : textures_([this](TextureId texture) {
          if (texture == batch_.Texture()) batch_.Flush();
      }),
      batch_(textures_,
             [this] {
                 if (!renderer_ || lost_) return false;
                 BeginFrame();
                 drawnSincePresent_ = true;
                 return true;
             }),
      context_(std::move(context)),
      viewport_(FullViewport()) {}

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
        SDL_RENDERER_ACCELERATED | vsyncFlag,
        SDL_RENDERER_SOFTWARE | vsyncFlag,
        SDL_RENDERER_SOFTWARE,
    };
    // SDL only batches its own draws when no driver was named; the game
    // names one for headless runs.
    if (!SDL_GetHint(SDL_HINT_RENDER_BATCHING)) SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    for (Uint32 flags : attempts) {
        renderer_ = SDL_CreateRenderer(window, -1, flags);
        if (!renderer_) continue;
        // SDL fits the logical screen into the window and letterboxes it;
        // a scaled window gets its frames through the frame target.
        if (SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight) == 0) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            // Black at once, as the game's first frame (still faded out)
            // will be: a fullscreen start draws that frame only after its
            // first scene and the driver's first shaders, and until then the
            // screen would show what the display had there. A window has its
            // first frame from its first paint. Only the game's own frames
            // are kept for reading.
            if (context_->Fullscreen()) SDL_RenderPresent(renderer_);
            presentedOnce_ = false;
            ApplyClip();
            SDL_RendererInfo info;
            const bool software = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                                  ((info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                                   (info.name && std::strcmp(info.name, "software") == 0));
            // A window nobody sees never makes the renderer wait at the
            // present: without a wait of our own its frames (and the
            // textures they use) queue up without end.
            waitEachFrame_ = !software && context_->Headless();
            batch_.Attach(renderer_, software);
            textures_.Attach(renderer_);
            return true;
        }
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    result = DeviceResult::NotAvailable;
    return false;
}

void SdlDevice::ReleaseRenderer() {
    if (renderer_) DropFrameTarget();
    batch_.Drop();
    textures_.ReleaseAll();
    batch_.Attach(nullptr, false);
    textures_.Attach(nullptr);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SetLost(true);
    inScene_ = false;
}

void SdlDevice::SetLost(bool lost) {
    lost_ = lost;
    textures_.SetLost(lost);
}

void SdlDevice::MarkLost() {
    batch_.Flush();
    textures_.MarkLost();
    SetLost(true);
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

bool SdlDevice::Letterboxed() const {
    int w = 0, h = 0;
    float sx = 1.0f, sy = 1.0f;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    return int(float(kLogicalWidth) * sx + 0.5f) < w || int(float(kLogicalHeight) * sy + 0.5f) < h;
}

DeviceCaps SdlDevice::GetCaps() {
    DeviceCaps caps;
    caps.maxTextureWidth = kMaxTextureSize;
    caps.maxTextureHeight = kMaxTextureSize;
    caps.maxPointSize = 1.0f;
    caps.texelOrder = textures_.KeptOrder();
    Uint16 ramp[3][256];
    caps.fullscreenGamma =
        context_->window && SDL_GetWindowGammaRamp(context_->window, ramp[0], ramp[1], ramp[2]) == 0;
    return caps;
}

void SdlDevice::BeginFrame() {
    if (frameBegun_ || !renderer_ || lost_) return;
    frameBegun_ = true;
    // Between frames the window is the renderer's target: its scale is the
    // window's.
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx == 1.0f && sy == 1.0f) {
        DropFrameTarget();
        return;
    }
    // Scaled texture by texture, pictures come out blocky and uneven, and
    // smooth sampling would show the seams between tiles: the frame is
    // drawn at its own size and scaled as one picture, as a monitor scales
    // an 800 x 600 mode. Without a target the window is drawn into scaled.
    const bool made = !frameTarget_;
    if (made) {
        // X8R8G8B8, as the game's back buffer.
        frameTarget_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kLogicalWidth,
                                         kLogicalHeight);
        if (!frameTarget_) return;
        SDL_SetTextureBlendMode(frameTarget_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(frameTarget_, SDL_ScaleModeLinear);
    }
    if (SDL_SetRenderTarget(renderer_, frameTarget_) != 0) {
        DropFrameTarget();
        return;
    }
    drawingToTarget_ = true;
    shownFromTarget_ = false;
    if (made) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    ApplyClip();
}

void SdlDevice::DropFrameTarget() {
    if (!frameTarget_) return;
    if (drawingToTarget_) SDL_SetRenderTarget(renderer_, nullptr);
    drawingToTarget_ = false;
    shownFromTarget_ = false;
    if (frameTarget_) SDL_DestroyTexture(frameTarget_);
    frameTarget_ = nullptr;
    ApplyClip();
}

void SdlDevice::Clear(uint32_t argb) {
    if (!renderer_ || lost_) return;
    batch_.Flush();
    BeginFrame();
    drawnSincePresent_ = true;
    if (drawingToTarget_) {
        SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24));
        SDL_RenderClear(renderer_);
        return;
    }
    // The game clears the whole frame with no rectangles, whatever viewport
    // is set; the bars around a letterboxed frame stay black.
    const bool bars = Letterboxed();
    if (bars) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24));
    if (!bars) {
        SDL_RenderClear(renderer_);
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, nullptr);
    ApplyClip();
}

bool SdlDevice::BeginScene() {
    if (!renderer_ || inScene_) return false;
    inScene_ = true;
    return true;
}

void SdlDevice::EndScene() { inScene_ = false; }

DeviceResult SdlDevice::Present() {
    if (!renderer_ || lost_) return DeviceResult::DeviceLost;
    BeginFrame();
    batch_.Flush();
    // Once a frame: the spares of the last switch are let go; once the last
    // is gone, so is the heap the switch freed (free() keeps it otherwise).
    if (textures_.HoldsSpares()) {
        textures_.DropStale();
        if (!textures_.HoldsSpares()) malloc_trim(0);
    }
    if (keepFrames_) presentedOnce_ = CaptureFrame();
    if (drawingToTarget_) {
        // The frame into the window, scaled smoothly; the bars black.
        SDL_SetRenderTarget(renderer_, nullptr);
        drawingToTarget_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, frameTarget_, nullptr, nullptr);
        shownFromTarget_ = true;
        ApplyClip();
    }
    if (!keepFrames_ && waitEachFrame_) {
        // Reading a pixel waits until the frame is drawn.
        const SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, int(sizeof pixel));
        ApplyClip();
    }
    SDL_RenderPresent(renderer_);
    if (!keepFrames_) presentedOnce_ = true;
    drawnSincePresent_ = false;
    frameBegun_ = false;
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
    // A reset loses every default-pool resource, the frame target too (the
    // next frame makes it again if the window is scaled).
    batch_.Flush();
    DropFrameTarget();
    frameBegun_ = false;
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
    textures_.Restore(lost_);
    SetLost(false);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    presentedOnce_ = false;
    drawnSincePresent_ = false;
    viewport_ = FullViewport();
    ApplyClip();
    textures_.Refill();
    return DeviceResult::Ok;
}

void SdlDevice::SetViewport(const Viewport& vp) {
    batch_.Flush();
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

bool SdlDevice::CaptureFrame() {
    if (drawingToTarget_ || shownFromTarget_) {
        // The frame as drawn, before it is scaled into the window.
        if (!frameTarget_) return false;
        frame_.resize(size_t(kLogicalWidth) * kLogicalHeight);
        SDL_Texture* bound = SDL_GetRenderTarget(renderer_);
        if (bound != frameTarget_ && SDL_SetRenderTarget(renderer_, frameTarget_) != 0) return false;
        const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame_.data(),
                                             kLogicalWidth * int(sizeof(uint32_t))) == 0;
        if (bound != frameTarget_) SDL_SetRenderTarget(renderer_, bound);
        ApplyClip();
        return ok;
    }
    int outW = 0, outH = 0;
    float sx = 1.0f, sy = 1.0f;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return false;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    frame_.resize(size_t(kLogicalWidth) * kLogicalHeight);
    // No clip while reading: SDL reads the whole logical screen.
    SDL_RenderSetClipRect(renderer_, nullptr);
    bool ok;
    if (outW == kLogicalWidth && outH == kLogicalHeight && sx == 1.0f && sy == 1.0f) {
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, frame_.data(),
                                  kLogicalWidth * int(sizeof(uint32_t))) == 0;
    } else {
        // A scaled frame is read at the window's size and sampled back down.
        captureScratch_.assign(size_t(outW) * size_t(outH), 0u);
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, captureScratch_.data(),
                                  outW * int(sizeof(uint32_t))) == 0;
        const int readW = std::min(outW, std::max(1, int(float(kLogicalWidth) * sx)));
        const int readH = std::min(outH, std::max(1, int(float(kLogicalHeight) * sy)));
        // Each logical pixel takes the window pixel under its centre.
        for (int y = 0; ok && y < kLogicalHeight; ++y) {
            const int from = (2 * y + 1) * readH / (2 * kLogicalHeight);
            const uint32_t* row = captureScratch_.data() + size_t(from) * size_t(outW);
            for (int x = 0; x < kLogicalWidth; ++x)
                frame_[size_t(y) * kLogicalWidth + size_t(x)] = row[(2 * x + 1) * readW / (2 * kLogicalWidth)];
        }
    }
    ApplyClip();
    return ok;
}

bool SdlDevice::ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!renderer_ || lost_) return false;
    batch_.Flush();
    if (!keepFrames_) {
        // Frames are kept from the first read on. Until the next frame is
        // drawn the window still holds the one presented last.
        keepFrames_ = true;
        if (!presentedOnce_ || drawnSincePresent_) {
            presentedOnce_ = false;
            return false;
        }
        presentedOnce_ = CaptureFrame();
    }
    if (!presentedOnce_) return false;
    pixels = frame_;
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    width = kLogicalWidth;
    height = kLogicalHeight;
    return true;
}

TextureId SdlDevice::CreateTexture(int width, int height, TexturePool pool) {
    return textures_.Create(width, height, pool);
}

bool SdlDevice::UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                              int pitch, TexelOrder order) {
    return textures_.Update(texture, x, y, width, height, pixels, pitch, order);
}

bool SdlDevice::UpdateSurveyedTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                                      int pitch, TexelOrder order, const SurveyedPart& part) {
    return textures_.UpdateSurveyed(texture, x, y, width, height, pixels, pitch, order, part);
}

bool SdlDevice::ReadTexture(TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) {
    return textures_.Read(texture, pixels, width, height);
}

bool SdlDevice::TexelShows(TextureId texture, int x, int y) { return textures_.TexelShows(texture, x, y); }

void SdlDevice::SetRefill(TextureId texture, TextureRefill refill) { textures_.SetRefill(texture, std::move(refill)); }

void SdlDevice::DestroyTexture(TextureId texture) { textures_.Destroy(texture); }

bool SdlDevice::LockTexture(TextureId texture, int width, int height, TextureLock& lock) {
    return textures_.Lock(texture, width, height, lock);
}

void SdlDevice::UnlockTexture(TextureId texture) { textures_.Unlock(texture); }

void SdlDevice::DrawTriangles(TextureId texture, const Vertex* vertices, int count, BlendMode blend,
                              Sampling sampling) {
    if (!renderer_ || lost_ || !vertices || count < 3) return;
    if (texture != 0) {
        TextureSlot* slot = textures_.Find(texture);
        if (!slot || slot->lost || !slot->texture || !textures_.ReadyToDraw(*slot)) return;
    }
    batch_.Add(texture, vertices, count, blend, sampling);
}

void SdlDevice::DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) {
    if (!renderer_ || lost_) return;
    batch_.Flush();
    BeginFrame();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24));
    SDL_RenderDrawLineF(renderer_, x1, y1, x2, y2);
    drawnSincePresent_ = true;
}

}  // namespace platform::sdl
