// The crate's keypad: ten buttons; the digits entered last open the crate
// when they match one of its two codes.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CCrateLock : public CPuzzle {
public:
    CCrateLock();
    ~CCrateLock() override;

    void OnLButtonDown(uint16_t x, uint16_t y) override;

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
