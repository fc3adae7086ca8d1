// The music streams' own WAV reader over arbitrary bytes: a layout it
// accepts lies within the file and holds whole frames of a kind it reads.
#include <cstddef>
#include <cstdint>

#include "sdl/wav_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto layout = platform::ReadWavLayout(data, size, size);
    if (!layout) return 0;
    if (layout->channels < 1 || layout->channels > 8 || layout->sampleRate < 1 || layout->blockAlign < 1 ||
        layout->dataLength == 0 || layout->dataLength % uint64_t(layout->blockAlign) != 0 ||
        layout->dataOffset + layout->dataLength > size)
        __builtin_trap();
    return 0;
}
