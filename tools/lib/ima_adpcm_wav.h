// IMA-ADPCM WAV files (4 bits per sample), made by FFmpeg's encoder and WAV
// muxer: 512 bytes per channel and block, every block whole (the last one
// filled up with silence, since decoders drop a short block), and a "fact"
// chunk holding the true length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/pcm_wav.h"

// The whole file for 16-bit PCM of 1 or 2 channels. False with a reason in
// `error` (when given) when FFmpeg cannot encode it.
bool EncodeImaAdpcmWav(const PcmSound& pcm, std::vector<uint8_t>* out, std::string* error = nullptr);
