// The program's one pseudo-random generator, with the C runtime's interface:
// values 0..32767 from the classic linear congruential sequence.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kRandMax = 32767;

void SeedRandom(uint32_t seed);
int Random();

}  // namespace platform
