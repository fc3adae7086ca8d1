#include "sound_synthesis.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/pcm_wav.h"

namespace sample {

namespace {

constexpr int kRate = 22050;

}  // namespace

std::vector<uint8_t> SynthesiseWav(const std::string& kind, double hz, double seconds, double volume) {
    if (kind != "tone" && kind != "chime" && kind != "pad") return {};
    const size_t n = size_t(seconds * kRate);
    PcmSound stereo{2, kRate, {}};
    stereo.samples.reserve(n * 2);
    const double twoPi = 6.283185307179586;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        double v = 0.0;
        if (kind == "chime") {
            v = (std::sin(twoPi * hz * t) + 0.5 * std::sin(twoPi * hz * 2.01 * t)) * std::exp(-4.0 * t) / 1.5;
        } else if (kind == "pad") {
            v = (std::sin(twoPi * hz * t) + std::sin(twoPi * hz * 1.25 * t) + std::sin(twoPi * hz * 1.5 * t)) / 3.0;
            v *= 0.75 + 0.25 * std::sin(twoPi * 0.25 * t);
        } else {
            v = std::sin(twoPi * hz * t);
        }
        const double edge = std::min({1.0, t / 0.01, (seconds - t) / 0.01});
        const auto s = int16_t(std::lround(std::clamp(v * edge * volume, -1.0, 1.0) * 32767.0));
        stereo.samples.push_back(s);
        stereo.samples.push_back(s);
    }
    return EncodePcmWav(stereo);
}

}  // namespace sample
