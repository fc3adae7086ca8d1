// Makes the sample game's content folder from its sources: the written files
// under <sources>/content are copied as they stand, and the sounds listed in
// <sources>/sounds.txt are synthesised. Packing is velmora-pack's job.
//
//   velmora-sample <sources> <content folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/pcm_wav.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;

// 16-bit stereo PCM at the output rate.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& mono) {
    PcmSound stereo{2, kRate, {}};
    stereo.samples.reserve(mono.size() * 2);
    for (int16_t s : mono) {
        stereo.samples.push_back(s);
        stereo.samples.push_back(s);
    }
    return EncodePcmWav(stereo);
}

// kind "tone": a sine with a short fade at both ends; "chime": two partials
// decaying; "pad": a slow three-note chord for loops.
std::vector<int16_t> Synthesise(const std::string& kind, double hz, double seconds, double volume) {
    const size_t n = size_t(seconds * kRate);
    std::vector<int16_t> out(n);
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
        out[i] = int16_t(std::lround(std::clamp(v * edge * volume, -1.0, 1.0) * 32767.0));
    }
    return out;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velmora-sample <sources> <content folder>\n";
        return 2;
    }
    const fs::path sources = argv[1];
    const fs::path out = argv[2];
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out / "data");

    fs::copy(sources / "content", out, fs::copy_options::recursive, ec);
    if (ec) {
        std::cerr << "velmora-sample: cannot copy " << (sources / "content") << ": " << ec.message() << "\n";
        return 1;
    }

    // sounds.txt: <content path> <kind> <hz> <seconds> <volume>
    std::ifstream list(sources / "sounds.txt");
    std::string line;
    int made = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string path, kind;
        double hz = 0, seconds = 0, volume = 0;
        if (!(row >> path >> kind >> hz >> seconds >> volume)) {
            std::cerr << "velmora-sample: bad sound row: " << line << "\n";
            return 1;
        }
        if (!WriteFile(out / path, MakeWav(Synthesise(kind, hz, seconds, volume)))) {
            std::cerr << "velmora-sample: cannot write " << (out / path) << "\n";
            return 1;
        }
        ++made;
    }
    std::cout << "velmora-sample: content in " << out << " (" << made << " sounds made)\n";
    return 0;
}
