// MP3 files made on the spot, so tests and benchmarks need no sample files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes interleaved 16-bit PCM (1 or 2 channels) as an MP3 file.
bool WriteMp3File(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels);
