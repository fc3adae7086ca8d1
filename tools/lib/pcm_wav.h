// WAV files of 16-bit PCM: reading them (the voice-over re-encoder's input)
// and writing them (the sample game's synthesised sounds, test sounds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

struct WavChunk {
    std::string tag;     // four characters: "fmt ", "fact", "data"...
    size_t offset = 0;   // of the chunk's body in the file
    size_t length = 0;   // of the body
};
// The chunks of a RIFF WAVE file in file order, up to the first one that
// runs past the end; none when the data is not RIFF WAVE.
std::vector<WavChunk> ListWavChunks(const uint8_t* data, size_t size);

// Reads a whole WAV file that holds 16-bit PCM (mono or stereo).
WavReadResult ReadPcmWav(const uint8_t* data, size_t size, PcmSound* out);

// A whole 16-bit PCM WAV file ("fmt " and "data") holding the samples as
// they stand.
std::vector<uint8_t> EncodePcmWav(const PcmSound& pcm);

// Little-endian writers for laying out RIFF files by hand.
void Put16(std::vector<uint8_t>& out, uint32_t v);
void Put32(std::vector<uint8_t>& out, uint32_t v);
void PutTag(std::vector<uint8_t>& out, const char* tag);  // its four characters
