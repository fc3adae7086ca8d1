// The black screen fade that scripts put between scenes: to black and held
// there, or from black; its end is told to the loop that started it.
#include "engine/display_device.h"
#include "engine/window_state.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"

void CInterface::StartFade(int16_t mode, CEventSink* loop, int16_t step, float interval) {
    fadeMode = mode;
    fadeAlpha = mode == 1 ? 0.0f : 255.0f;
    fadeStep = int16_t(mode == 1 ? step : -step);
    fadeInterval = interval;
    fadeTimer = interval;
    fadeOwner = RefOf(loop != nullptr ? loop : gEventLoop);
}

void CInterface::StepFade(float dt) {
    if (fadeMode == 0 || fadeTimer <= 0.0f) return;
    fadeTimer -= dt;
    if (fadeTimer > 0.0f) return;
    fadeTimer = 0.0f;
    fadeAlpha += float(fadeStep);
    if (fadeAlpha <= 0.0f) {
        fadeMode = 0;
        fadeAlpha = 0.0f;
        fadeOwner.Report("fade");
    } else if (fadeAlpha >= 255.0f) {
        // Held black until a fade from black starts.
        fadeAlpha = 255.0f;
        fadeOwner.Report("fade");
    } else {
        fadeTimer = fadeInterval;
    }
}

void CInterface::RenderFadeQuad() {
    // The pause host's dimming shares the quad.
    const bool hostDims = gPauseMenu != nullptr && gPauseMenu->shown && gPauseMenu->overlayAlpha != 0;
    if (fadeMode == 0 && !hostDims) return;
    int16_t alpha = int16_t(fadeAlpha);
    if (hostDims && gPauseMenu->overlayAlpha > alpha) alpha = gPauseMenu->overlayAlpha;
    DrawFadeQuad(alpha, nullptr);
}

void CInterface::DrawFadeQuad(int16_t alpha, const TextRect* rect) {
    if (alpha <= 0 || gDevice == nullptr) return;
    const float left = rect ? float(rect->left) : -1.0f;
    const float top = rect ? float(rect->top) : -1.0f;
    const float right = rect ? float(rect->right) : float(gScreenWidth + 1);
    const float bottom = rect ? float(rect->bottom) : float(gScreenHeight + 1);
    const uint32_t colour = uint32_t(alpha > 255 ? 255 : alpha) << 24;
    const platform::Vertex quad[6] = {
        {left, top, 0, 0, colour},  {right, top, 0, 0, colour},    {left, bottom, 0, 0, colour},
        {right, top, 0, 0, colour}, {right, bottom, 0, 0, colour}, {left, bottom, 0, 0, colour},
    };
    gDevice->DrawTriangles(0, quad, 6, platform::BlendMode::Alpha);
}
