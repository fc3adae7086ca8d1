// The landing's wall clock: the player drags its two hands round; released
// at three o'clock, it runs its event. The hands stay where they were left.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CGameObject;

class CLandingClock : public CPuzzle {
public:
    CLandingClock();
    ~CLandingClock() override;

    void Update(float dt) override;
    void Render() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnLButtonUp(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;

    // Radians clockwise from twelve o'clock about the clock's centre, in
    // -pi..pi.
    static float AngleAt(float x, float y);

    CGameObject* minuteHand = nullptr;  // not owned
    CGameObject* hourHand = nullptr;    // not owned
    // Degrees clockwise from twelve o'clock.
    float minuteAngle = 0.0f;
    float hourAngle = 0.0f;
    // 0 none, 1 the minute hand, 2 the hour hand.
    int16_t dragging = 0;

    static constexpr float kCentreX = 396.0f;
    static constexpr float kCentreY = 299.0f;

private:
    bool Grab(float degrees);
};
