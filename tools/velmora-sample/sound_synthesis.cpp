#include "sound_synthesis.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sample {

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

double Pad(double hz, double t) {
    return (std::sin(kTwoPi * hz * t) + std::sin(kTwoPi * hz * 1.25 * t) + std::sin(kTwoPi * hz * 1.5 * t)) / 3.0;
}

// A frequency that fits a whole number of periods into the length, so a
// loop of it joins without a click.
double Whole(double hz, double seconds) { return std::max(1.0, std::round(hz * seconds)) / seconds; }

// I, vi, IV, V: each chord's root against the pitch; vi is the minor one.
constexpr double kChordRoots[4] = {1.0, 5.0 / 6.0, 2.0 / 3.0, 3.0 / 4.0};

double Music(double hz, double seconds, double t) {
    const double part = seconds / 4.0;
    const double at = t / part;  // 0..4 over the length
    double v = 0.0;
    for (int k = 0; k < 4; ++k) {
        // Each chord holds round its middle and hands over to the next; the
        // last hands over to the first, where the loop starts again.
        double d = std::fabs(at - (k + 0.5));
        d = std::min(d, 4.0 - d);
        const double fade = std::clamp((d - 0.35) / 0.3, 0.0, 1.0);
        const double weight = 0.5 + 0.5 * std::cos(3.141592653589793 * fade);
        if (weight <= 0.0) continue;
        const double root = hz * kChordRoots[k];
        const double chord = (std::sin(kTwoPi * Whole(root, seconds) * t) +
                              std::sin(kTwoPi * Whole(root * (k == 1 ? 1.2 : 1.25), seconds) * t) +
                              std::sin(kTwoPi * Whole(root * 1.5, seconds) * t) +
                              0.6 * std::sin(kTwoPi * Whole(root / 2.0, seconds) * t)) /
                             3.6;
        v += weight * chord;
    }
    return v * (0.8 + 0.2 * std::sin(kTwoPi * Whole(0.25, seconds) * t));
}

// A pause or a sounding stretch of a spoken line, in unscaled seconds.
struct Stretch {
    double seconds = 0.0;
    char vowel = 0;  // 0: silence
};

constexpr double kLetter = 0.065;
constexpr double kWordGap = 0.06;
constexpr double kCommaPause = 0.2;
constexpr double kStopPause = 0.3;
constexpr double kAfterLine = 0.25;

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

// Every word split into syllables of about three letters, each sounding its
// first vowel; the pauses between.
std::vector<Stretch> Timeline(const std::string& text) {
    std::vector<Stretch> out;
    std::string word;
    const auto endWord = [&] {
        if (word.empty()) return;
        const size_t syllables = std::max<size_t>(1, (word.size() + 1) / 3);
        for (size_t s = 0; s < syllables; ++s) {
            const size_t from = s * word.size() / syllables, to = (s + 1) * word.size() / syllables;
            char vowel = 'e';
            for (size_t i = from; i < to; ++i)
                if (IsVowel(word[i])) {
                    vowel = word[i];
                    break;
                }
            out.push_back({double(to - from) * kLetter, vowel});
        }
        word.clear();
    };
    for (const char raw : text) {
        const char c = char(std::tolower(static_cast<unsigned char>(raw)));
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += std::isdigit(static_cast<unsigned char>(c)) ? 'e' : c;
            continue;
        }
        endWord();
        if (c == ' ' || c == '_') out.push_back({kWordGap, 0});
        else if (c == ',' || c == ';' || c == ':') out.push_back({kCommaPause, 0});
        else if (c == '.' || c == '!' || c == '?') out.push_back({kStopPause, 0});
    }
    endWord();
    out.push_back({kAfterLine, 0});
    return out;
}

struct Formants {
    double first, second;
};

Formants VowelFormants(char vowel) {
    switch (vowel) {
        case 'a': return {730, 1090};
        case 'i':
        case 'y': return {270, 2290};
        case 'o': return {570, 840};
        case 'u': return {300, 870};
        default: return {530, 1840};
    }
}

// A two-pole resonator at `hz` with the bandwidth `width`.
struct Resonator {
    double b1 = 0, b2 = 0, gain = 0, y1 = 0, y2 = 0;
    void Tune(double hz, double width) {
        const double r = std::exp(-3.141592653589793 * width / kRate);
        b1 = 2.0 * r * std::cos(kTwoPi * hz / kRate);
        b2 = -r * r;
        gain = 1.0 - r;
    }
    double Step(double x) {
        const double y = gain * x + b1 * y1 + b2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

PcmSound Synthesise(const std::string& kind, double hz, double seconds, double volume) {
    if (kind != "tone" && kind != "chime" && kind != "pad" && kind != "music" && kind != "swish") return {};
    uint32_t noise = 0x2545F491u;  // the same swish every time the content is made
    const size_t n = size_t(seconds * kRate);
    PcmSound stereo{2, kRate, {}};
    stereo.samples.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        double v = 0.0;
        double edge = std::min({1.0, t / 0.01, (seconds - t) / 0.01});
        if (kind == "chime") {
            v = (std::sin(kTwoPi * hz * t) + 0.5 * std::sin(kTwoPi * hz * 2.01 * t)) * std::exp(-4.0 * t) / 1.5;
        } else if (kind == "pad") {
            v = Pad(hz, t) * (0.75 + 0.25 * std::sin(kTwoPi * 0.25 * t));
        } else if (kind == "swish") {
            // A blade through the air: a hiss under a falling whistle, dying away.
            noise = noise * 1664525u + 1013904223u;
            const double hiss = double(noise >> 8) / double(1u << 23) - 1.0;
            const double whistle = std::sin(kTwoPi * hz * (1.0 - 0.5 * t / seconds) * t);
            v = (0.6 * hiss + 0.4 * whistle) * std::exp(-5.0 * t / seconds);
        } else if (kind == "music") {
            v = Music(hz, seconds, t);
            edge = 1.0;  // it loops: the end runs on into the start
        } else {
            v = std::sin(kTwoPi * hz * t);
        }
        const auto s = int16_t(std::lround(std::clamp(v * edge * volume, -1.0, 1.0) * 32767.0));
        stereo.samples.push_back(s);
        stereo.samples.push_back(s);
    }
    return stereo;
}

std::vector<uint8_t> SynthesiseWav(const std::string& kind, double hz, double seconds, double volume) {
    const PcmSound sound = Synthesise(kind, hz, seconds, volume);
    if (sound.channels == 0) return {};
    return EncodePcmWav(sound);
}

double VoiceSeconds(const std::string& text) {
    double seconds = 0.0;
    for (const Stretch& stretch : Timeline(text)) seconds += stretch.seconds;
    return seconds;
}

double VoicePitch(const std::string& speaker) {
    // A fixed spread of pitches picked by the name's letters.
    unsigned sum = 0;
    for (const char c : speaker) sum = sum * 31 + unsigned(std::tolower(static_cast<unsigned char>(c)));
    return 140.0 + double(sum % 9) * 15.0;
}

PcmSound Murmur(const std::string& text, double hz, double seconds, double volume) {
    const std::vector<Stretch> timeline = Timeline(text);
    const double natural = VoiceSeconds(text);
    const double stretch = seconds > 0.0 ? seconds / natural : 1.0;
    const double total = natural * stretch;
    const bool question = text.find('?') != std::string::npos;
    PcmSound mono{1, kRate, {}};
    mono.samples.reserve(size_t(total * kRate) + 1);
    std::vector<double> syllable;
    double phase = 0.0, at = 0.0;
    for (const Stretch& part : timeline) {
        const size_t n = size_t(std::lround(part.seconds * stretch * kRate));
        if (part.vowel == 0) {
            mono.samples.insert(mono.samples.end(), n, 0);
            at += double(n) / kRate;
            continue;
        }
        // The buzz through the vowel's two resonances, each syllable brought
        // to the same loudness and shaped to start and end in silence.
        const Formants f = VowelFormants(part.vowel);
        Resonator first, second;
        first.Tune(f.first, 90.0);
        second.Tune(f.second, 140.0);
        syllable.assign(n, 0.0);
        double smooth = 0.0, peak = 0.0;
        for (size_t i = 0; i < n; ++i, at += 1.0 / kRate) {
            // The pitch drifts a little, and a question rises at its end.
            double pitch = hz * (1.0 + 0.06 * std::sin(kTwoPi * 0.9 * at));
            if (question) pitch *= 1.0 + 0.3 * std::clamp((at - (total - 0.9)) / 0.6, 0.0, 1.0);
            phase += pitch / kRate;
            phase -= std::floor(phase);
            smooth += 0.35 * ((2.0 * phase - 1.0) - smooth);
            syllable[i] = first.Step(smooth) + 0.5 * second.Step(smooth);
            peak = std::max(peak, std::fabs(syllable[i]));
        }
        for (size_t i = 0; i < n; ++i) {
            const double envelope = std::pow(std::sin(3.141592653589793 * double(i) / double(n)), 0.6);
            const double v = peak > 0.0 ? syllable[i] / peak * envelope * volume : 0.0;
            mono.samples.push_back(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)));
        }
    }
    return mono;
}

void MixInto(PcmSound& stereo, const PcmSound& mono, double seconds) {
    if (stereo.channels != 2 || mono.channels != 1 || stereo.sampleRate != mono.sampleRate) return;
    const size_t from = size_t(std::max(0.0, seconds) * stereo.sampleRate);
    for (size_t i = 0; i < mono.samples.size() && from + i < stereo.Frames(); ++i)
        for (size_t side = 0; side < 2; ++side) {
            int16_t& s = stereo.samples[(from + i) * 2 + side];
            s = int16_t(std::clamp(int(s) + int(mono.samples[i]), -32768, 32767));
        }
}

}  // namespace sample
