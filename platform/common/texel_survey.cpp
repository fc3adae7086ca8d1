/*
 * Marks with one bit per texel which texels of a picture have any alpha and which have full alpha,
 * and notes whether clear texels still carry colour. SurveyTexels cuts each row into runs of up to
 * 64 texels, and ScanTexels packs a run into a pair of 64-bit words.
 */
#include "platform/texel_survey.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// n must not pass 64, the bits in a word. clearColour is added to and not reset, so one variable
// can collect over many runs.
TexelBits ScanTexels(const uint32_t* texels, int n, uint32_t& clearColour) {
    TexelBits bits;
    int j = 0;
#if defined(__SSE2__)
    // Four at a time: every texel of every picture passes here.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    __m128i colour = zero;
    for (; j + 4 <= n; j += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + j));
        const __m128i alpha = _mm_srli_epi32(v, 24);
        const __m128i isClear = _mm_cmpeq_epi32(alpha, zero);
        colour = _mm_or_si128(colour, _mm_and_si128(v, isClear));
        // The compare marks the clear texels, so its four bits are inverted: with only the second
        // clear, 0b0010 becomes 0b1101, placed at bit j.
        bits.shows |= uint64_t(~unsigned(_mm_movemask_ps(_mm_castsi128_ps(isClear))) & 0xFu) << j;
        bits.opaque |= uint64_t(unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, full))))) << j;
    }
    // Folds the four lanes into the lowest one, first the upper pair onto the lower, then
    // neighbour onto neighbour.
    colour = _mm_or_si128(colour, _mm_shuffle_epi32(colour, 0x4E));
    colour = _mm_or_si128(colour, _mm_shuffle_epi32(colour, 0xB1));
    clearColour |= uint32_t(_mm_cvtsi128_si32(colour));
#endif
    // Takes the last 0 to 3 texels, or the whole run without SSE2.
    for (; j < n; ++j) {
        const uint32_t alpha = texels[j] >> 24;
        bits.shows |= uint64_t(alpha != 0) << j;
        bits.opaque |= uint64_t(alpha == 255) << j;
        // The mask is all ones when alpha is 0 and zero otherwise, which avoids a branch.
        clearColour |= texels[j] & (0u - uint32_t(alpha == 0));
    }
    return bits;
}

TexelSurvey SurveyTexels(const uint32_t* texels, int width, int height, int pitch) {
    TexelSurvey survey;
    if (texels == nullptr || width <= 0 || height <= 0 || pitch < width) return survey;
    survey.width = width;
    survey.height = height;
    // Each row starts a new word: a width of 100 takes two, with the last 28 bits left 0.
    survey.wordsPerRow = (size_t(width) + 63) / 64;
    survey.shows.resize(survey.wordsPerRow * size_t(height));
    survey.opaque.resize(survey.wordsPerRow * size_t(height));
    uint32_t colour = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = texels + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; x += 64) {
            const TexelBits bits = ScanTexels(row + x, width - x < 64 ? width - x : 64, colour);
            const size_t word = size_t(y) * survey.wordsPerRow + size_t(x >> 6);
            survey.shows[word] = bits.shows;
            survey.opaque[word] = bits.opaque;
        }
    }
    survey.colouredClear = colour != 0;
    return survey;
}

}  // namespace platform
