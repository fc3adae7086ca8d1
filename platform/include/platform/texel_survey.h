// Which texels of a picture show (alpha other than 0) and which are opaque
// (alpha 255), a bit each. A picture decoded on a worker thread is surveyed
// there, while it is still in that core's cache, so that the thread making
// its textures need not read every texel again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Of `n` texels (at most 64), a bit for each that shows and one for each that
// is opaque, the lowest bit the first texel; the colour of those that do not
// show is or-ed into `clearColour`.
struct TexelBits {
    uint64_t shows = 0;
    uint64_t opaque = 0;
};
TexelBits ScanTexels(const uint32_t* texels, int n, uint32_t& clearColour);

// The `n` bits (at most 64) of a row of words from bit `at`, the lowest bit
// the first.
inline uint64_t BitsAt(const uint64_t* row, int at, int n) {
    const int bit = at & 63;
    uint64_t bits = row[at >> 6] >> bit;
    if (bit != 0 && bit + n > 64) bits |= row[(at >> 6) + 1] << (64 - bit);
    return n == 64 ? bits : bits & ((uint64_t(1) << n) - 1);
}

struct TexelSurvey {
    int width = 0;
    int height = 0;
    size_t wordsPerRow = 0;
    std::vector<uint64_t> shows;   // height rows of wordsPerRow words
    std::vector<uint64_t> opaque;  // the same
    // Some texel that does not show carries colour.
    bool colouredClear = false;

    const uint64_t* ShowsRow(int y) const { return shows.data() + size_t(y) * wordsPerRow; }
    const uint64_t* OpaqueRow(int y) const { return opaque.data() + size_t(y) * wordsPerRow; }
};

// Surveys width x height texels in rows of `pitch` texels.
TexelSurvey SurveyTexels(const uint32_t* texels, int width, int height, int pitch);

}  // namespace platform
