/*
 * Runs the options box: Open loads the pictures and lays out the rectangles, which drawing and hit
 * tests then share. A press on a slider starts a drag; FollowMouse snaps the knob on each update,
 * and the release turns its position into a value, stores it and applies it. Check boxes act on
 * the press itself. Settings live in gGameState, so they change before the player accepts, and
 * OnAccept saves them.
 */
#include "runtime/options_box.h"

#include "engine/code_sounds.h"
#include "engine/display_device.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "platform/host.h"
#include "runtime/game_state.h"
#include "runtime/pause_menu.h"

namespace {

constexpr int kVolumeSteps = 10;
// A slider takes presses this far beyond either end.
constexpr int32_t kSliderGrace = 20;

void PlaySound(const char* path) {
    if (gSoundManager) gSoundManager->Play(path, 0, 0, SinkRef());
}

void ApplyVolumes() {
    if (gSoundManager && gGameState)
        gSoundManager->ApplyVolumes(gGameState->options.musicVolume, gGameState->options.soundVolume);
}

void ReleaseMouseCapture() {
    if (platform::Host* host = platform::GetHost()) host->ReleaseCapture();
}

}  // namespace

COptionsBox::~COptionsBox() {
    // A box that goes away mid-drag must not keep the mouse.
    if (dragged != OptionsSlider::kNone) ReleaseMouseCapture();
    delete knob;
    delete check;
}

void COptionsBox::Open(int16_t boxType, const char*) {
    OpenOnBackground(boxType, "interface\\optionbox.png");
    // Open may run again on the same box, so the old sprites are freed first; deleting null on the
    // first run is harmless.
    delete knob;
    knob = MakeBoxPicture("interface\\slider_helm.png");
    delete check;
    check = MakeBoxPicture("interface\\check.png");

    const int32_t x = BoxX(), y = BoxY(), w = BoxWidth(), h = BoxHeight();
    buttonCount = 1;
    SetButton(0, "interface\\mediumbuttons_done.png", "interface\\mediumbuttons_done_highlight.png", nullptr, 0,
              y + h - 85);
    const int32_t bw = PictureWidth(buttons[0].normal);
    buttonRects[0].left = x + (w - bw) / 2;
    buttonRects[0].right = buttonRects[0].left + bw;

    fullscreenRect = {x + 118, y + 301, x + 150, y + 333};
    cursorRect = {x + 266, y + 301, x + 298, y + 333};
    sliderRects[0] = {x + 102, y + 85, x + 322, y + 124};
    sliderRects[1] = {x + 102, y + 158, x + 322, y + 197};
    sliderRects[2] = {x + 102, y + 231, x + 322, y + 270};
    // Each slider is 220 wide, so ten steps come to 22 pixels, and the positions run from the left
    // edge (0) to the right edge (10).
    sliderStep = int16_t((sliderRects[1].right - sliderRects[1].left) / kVolumeSteps);
    gammaStep = sliderStep;
    gammaSteps = kVolumeSteps;
}

void COptionsBox::FollowMouse(int16_t mouseX) {
    if (dragged == OptionsSlider::kNone) return;
    const BoxRect& slider = sliderRects[int(dragged) - 1];
    const bool gamma = dragged == OptionsSlider::kGamma;
    const int step = gamma ? gammaStep : sliderStep;
    const int steps = gamma ? gammaSteps : kVolumeSteps;
    int position = slider.left;
    // Moves the knob one step for each half-step mark the mouse has passed, which rounds to the
    // nearest position. With step 22, a mouse 35 past the left end passes 11 and 33 but not 55, so
    // the knob stops at 44. A mouse beyond either end leaves it at that end.
    for (int i = 0; i < steps; ++i)
        if (mouseX > position + step / 2) position += step;
    dragPosition = int16_t(position);
}

void COptionsBox::Update(float dt) {
    CButtonBox::Update(dt);
    FollowMouse(BoxMouseX());
}

void COptionsBox::Render() {
    CButtonBox::Render();
    if (!gGameState) return;
    const OptionsRecord& options = gGameState->options;
    if (options.fullscreen) DrawBoxPicture(check, float(fullscreenRect.left + 5), float(fullscreenRect.top), alpha);
    if (options.ownCursor) DrawBoxPicture(check, float(cursorRect.left + 5), float(cursorRect.top), alpha);
    const int values[3] = {options.musicVolume, options.soundVolume, options.gamma};
    for (int i = 0; i < 3; ++i) {
        const int step = i == 2 ? gammaStep : sliderStep;
        // A dragged knob shows dragPosition; the stored value changes only on release.
        const int x = int(dragged) == i + 1 ? dragPosition : sliderRects[i].left + step * values[i];
        DrawBoxPicture(knob, float(x - PictureWidth(knob) / 2), float(sliderRects[i].top), alpha);
    }
}

void COptionsBox::OnLButtonDown(int16_t x, int16_t y) {
    if (!TakesInput()) return;
    CButtonBox::OnLButtonDown(x, y);
    if (!gGameState) return;
    OptionsRecord& options = gGameState->options;

    if (fullscreenRect.Contains(x, y)) {
        // Only leaving fullscreen is refused, and only on a desktop at most 800 wide or at most
        // 600 high: 1024x768 passes, 800x600 does not.
        if (options.fullscreen && (gDesktopWidth <= 800 || gDesktopHeight <= 600)) {
            // The notice takes this box's place; nothing of it may be used
            // after this.
            if (gPauseMenu) gPauseMenu->OpenBox(box_type::kOptionsRefused, "resolution1", true, true);
            return;
        }
        PlaySound(CodeSound("sounds\\check_click.wav"));
        ToggleFullscreen();
    }
    if (cursorRect.Contains(x, y)) {
        PlaySound(CodeSound("sounds\\check_click.wav"));
        options.ownCursor = options.ownCursor ? 0 : 1;
    }
    if (dragged == OptionsSlider::kNone) {
        for (int i = 0; i < 3; ++i) {
            // The wider hit area is a copy; FollowMouse still clamps to the real slider, so a
            // press 15 left of it gives position 0.
            BoxRect wide = sliderRects[i];
            wide.left -= kSliderGrace;
            wide.right += kSliderGrace;
            if (wide.Contains(x, y)) {
                dragged = OptionsSlider(i + 1);
                break;
            }
        }
        if (dragged != OptionsSlider::kNone) {
            // Sets dragPosition at once; until then it holds the last drag's value, which Render
            // would show.
            FollowMouse(x);
            PlaySound(CodeSound("sounds\\slider_click.wav"));
            if (platform::Host* host = platform::GetHost()) host->SetCapture();
        }
    }
}

void COptionsBox::EndDrag() {
    dragged = OptionsSlider::kNone;
    ReleaseMouseCapture();
}

void COptionsBox::OnLButtonUp(int16_t x, int16_t) {
    if (dragged == OptionsSlider::kNone) return;
    FollowMouse(x);
    const BoxRect& slider = sliderRects[int(dragged) - 1];
    const bool gamma = dragged == OptionsSlider::kGamma;
    const int step = gamma ? gammaStep : sliderStep;
    // FollowMouse moves by whole steps, so the division is exact: 44 past the left end with step
    // 22 stores 2. A zero step stores 0 instead of dividing by it.
    const uint8_t value = step > 0 ? uint8_t((dragPosition - slider.left) / step) : 0;
    if (gGameState) {
        OptionsRecord& options = gGameState->options;
        switch (dragged) {
            case OptionsSlider::kMusic:
                options.musicVolume = value;
                ApplyVolumes();
                break;
            case OptionsSlider::kEffects:
                options.soundVolume = value;
                ApplyVolumes();
                // Played after ApplyVolumes, so the sound comes at the level just chosen.
                PlaySound(CodeSound("sounds\\slider_up.wav"));
                break;
            case OptionsSlider::kGamma:
                options.gamma = value;
                SetGamma(value);
                break;
            case OptionsSlider::kNone:
                break;
        }
    }
    // Runs without a game state too, so the drag and the mouse capture end even when there is
    // nowhere to store the value.
    EndDrag();
}

void COptionsBox::OnAccept() {
    if (gGameState) gGameState->SaveOptions();
    CButtonBox::OnAccept();
}

void COptionsBox::OnLostDevice() {
    CButtonBox::OnLostDevice();
    if (knob) knob->OnLostDevice();
    if (check) check->OnLostDevice();
}

void COptionsBox::OnResetDevice() {
    CButtonBox::OnResetDevice();
    if (knob) knob->OnResetDevice();
    if (check) check->OnResetDevice();
}
