// Opening and decoding videos from memory must survive any bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_video_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VideoFuzzWorld& world = VideoFuzzWorld::Get();
    auto video = world.Movies().OpenMemory(data, size, {});
    if (video) world.Work(*video);
    return 0;
}
