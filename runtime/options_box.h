// The options box (box type 2): fullscreen and own-cursor check boxes, and
// sliders for the music and effects volumes and the gamma level, each with
// eleven positions; done writes the options file.
#pragma once

#include "runtime/button_box.h"

enum class OptionsSlider : int16_t { kNone = 0, kMusic = 1, kEffects = 2, kGamma = 3 };

class COptionsBox : public CButtonBox {
public:
    ~COptionsBox() override;
    void Open(int16_t type, const char* key) override;
    void Update(float dt) override;
    void Render() override;
    void OnLButtonDown(int16_t x, int16_t y) override;
    void OnLButtonUp(int16_t x, int16_t y) override;
    void OnAccept() override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    CSprite* knob = nullptr;
    CSprite* check = nullptr;
    BoxRect fullscreenRect;
    BoxRect cursorRect;
    BoxRect sliderRects[3];  // music, effects, gamma
    int16_t sliderStep = 22;
    int16_t gammaStep = 22;
    int16_t gammaSteps = 10;
    OptionsSlider dragged = OptionsSlider::kNone;
    int16_t dragPosition = 0;

private:
    // The knob's snapped x for the mouse at `mouseX` on the dragged slider.
    void FollowMouse(int16_t mouseX);
    void EndDrag();
};
