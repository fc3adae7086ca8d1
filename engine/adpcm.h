// WAV files of 16-bit PCM and of IMA-ADPCM (4 bits per sample): reading and
// writing PCM ones (the voice-over re-encoder's input, the sample game's
// synthesised sounds), encoding PCM as IMA-ADPCM, and decoding the result back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PcmSound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved frames
    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

enum class WavReadResult {
    Ok,
    NotWav,    // no RIFF/WAVE with a format and a whole data chunk
    NotPcm16,  // a WAV of another encoding (already compressed, 8-bit, float...)
};

// Reads a whole WAV file that holds 16-bit PCM (mono or stereo).
WavReadResult ReadPcmWav(const uint8_t* data, size_t size, PcmSound* out);

// A whole 16-bit PCM WAV file ("fmt " and "data") holding the samples as
// they stand.
std::vector<uint8_t> EncodePcmWav(const PcmSound& pcm);

// A whole IMA-ADPCM WAV file ("fmt " with samples per block, "fact", "data").
// The last block is filled up; the "fact" chunk holds the true length.
std::vector<uint8_t> EncodeImaAdpcmWav(const PcmSound& pcm);

// Decodes a WAV written by EncodeImaAdpcmWav (any IMA-ADPCM WAV of 1 or 2
// channels), as long as its "fact" chunk says; false when it is not one.
bool DecodeImaAdpcmWav(const uint8_t* data, size_t size, PcmSound* out);
