// Sample loading from memory through the real output (dummy driver): a
// sample file from the archives is outside data.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl_platform.h"

namespace {
platform::Audio* gAudio = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static std::unique_ptr<platform::Audio> audio = platform::CreateSystemAudio();
    if (!audio->OpenOutput()) std::abort();
    gAudio = audio.get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader may keep pointing at the memory, as it may at a file block.
    std::vector<uint8_t> block(data, data + size);
    const platform::SampleId sample = gAudio->LoadSample(block.data(), block.size());
    if (sample != 0) {
        const platform::CopyId copy = gAudio->CopySample(sample);
        gAudio->SetCopyPosition(copy, 5);
        gAudio->PlayCopy(copy, false);
        gAudio->GetCopyStatus(copy);
        gAudio->UnloadCopy(copy);
        gAudio->UnloadSample(sample);
    }
    return 0;
}
