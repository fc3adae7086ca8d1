// The program's one pseudo-random generator, with the C runtime's interface:
// values 0..32767 from the classic linear congruential sequence.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

constexpr int kRandMax = 32767;

void SeedRandom(uint32_t seed);
int Random();

// Tests script the generator; an empty function restores the sequence.
void SetRandomSource(std::function<int()> source);

}  // namespace platform
