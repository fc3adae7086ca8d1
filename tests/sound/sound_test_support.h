// Helpers for the sound tests: WAV files made on the spot and data archives
// holding them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "tools/lib/pcm_wav.h"

namespace soundtest {

// Interleaved 16-bit samples of a sine (a slightly different pitch per
// channel) with a little harmonic content.
inline std::vector<int16_t> Tone(int frames, int channels, int rate, double hz = 440.0) {
    std::vector<int16_t> pcm(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double t = double(i) / rate;
            const double f = hz * (1.0 + 0.25 * c);
            const double v = 0.5 * std::sin(2 * M_PI * f * t) + 0.2 * std::sin(2 * M_PI * 3.1 * f * t);
            pcm[size_t(i) * size_t(channels) + size_t(c)] = int16_t(v * 20000.0);
        }
    return pcm;
}

inline std::vector<uint8_t> PcmWav(const std::vector<int16_t>& pcm, int channels, int rate) {
    return EncodePcmWav(PcmSound{channels, rate, pcm});
}

// A 16-bit PCM WAV lasting `ms` milliseconds.
inline std::vector<uint8_t> WavOfMs(int ms, int channels = 1, int rate = 22050) {
    return PcmWav(Tone(rate * ms / 1000, channels, rate), channels, rate);
}

inline bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && ok;
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::vector<uint8_t> data;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return data;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    std::fclose(file);
    return data;
}

// Writes "data/<folder>.dat" holding the files (names use backslashes), in
// the order of their names.
inline void WriteArchive(const std::string& folder, const std::map<std::string, std::vector<uint8_t>>& files) {
    ArchiveFiles packed;
    for (const auto& [name, data] : files) packed.emplace_back(name, std::string(data.begin(), data.end()));
    ::WriteArchive(folder, packed);
}

}  // namespace soundtest
