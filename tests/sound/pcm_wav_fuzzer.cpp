// The re-encoder's readers over arbitrary files: the PCM WAV reader, the
// encoder on what it accepts, and the ADPCM decoder.
#include <cstdint>
#include <vector>

#include "engine/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PcmSound pcm;
    if (ReadPcmWav(data, size, &pcm) == WavReadResult::Ok) {
        const std::vector<uint8_t> encoded = EncodeImaAdpcmWav(pcm);
        PcmSound back;
        if (!DecodeImaAdpcmWav(encoded.data(), encoded.size(), &back) || back.Frames() != pcm.Frames())
            __builtin_trap();
    }
    PcmSound decoded;
    DecodeImaAdpcmWav(data, size, &decoded);
    return 0;
}
