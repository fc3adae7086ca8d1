// The sample game's sounds, synthesised: 16-bit stereo PCM at the game's
// output rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// kind "tone": a sine with a short fade at both ends; "chime": two partials
// decaying; "pad": a slow three-note chord for loops. Empty for an unknown
// kind.
std::vector<uint8_t> SynthesiseWav(const std::string& kind, double hz, double seconds, double volume);

}  // namespace sample
