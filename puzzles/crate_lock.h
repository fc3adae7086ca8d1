// The crate's keypad: ten buttons; the digits entered last open the crate
// when they match one of its two codes. The digits held are written on the
// scene's display ("keypad_display") while it is shown, so the player sees
// what has been keyed in.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/puzzle.h"

class CCrateLock : public CPuzzle {
public:
    CCrateLock();
    ~CCrateLock() override;

    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void RenderTop() override;

    // The digits held as the display shows them, oldest first.
    std::string DisplayText() const;

    // Digits held, oldest first.
    int16_t count = 0;
    int16_t digits[6] = {};

    // From the node puzzle row "cratelock_code"; -1 (no button's digit) when
    // the game gives none, so the crate cannot open.
    int16_t fiveDigitCode[5] = {-1, -1, -1, -1, -1};
    int16_t sixDigitCode[6] = {-1, -1, -1, -1, -1, -1};

private:
    bool Matches() const;
};
