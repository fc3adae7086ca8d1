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

    static constexpr int16_t kFiveDigitCode[5] = {4, 7, 1, 9, 2};
    static constexpr int16_t kSixDigitCode[6] = {8, 0, 5, 2, 6, 3};

private:
    bool Matches() const;
};
