// The re-encoder's reader over arbitrary files: the PCM WAV reader, and the
// writer and reader agreeing on whatever it accepts.
#include <cstdint>
#include <vector>

#include "tools/lib/pcm_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PcmSound pcm;
    if (ReadPcmWav(data, size, &pcm) == WavReadResult::Ok) {
        const std::vector<uint8_t> written = EncodePcmWav(pcm);
        PcmSound back;
        if (ReadPcmWav(written.data(), written.size(), &back) != WavReadResult::Ok || back.samples != pcm.samples ||
            back.channels != pcm.channels || back.sampleRate != pcm.sampleRate)
            __builtin_trap();
    }
    return 0;
}
