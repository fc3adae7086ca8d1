// Movies and clips opened from a file on disk (the way "Movies\..." files and
// video objects' loose files open) must survive any bytes. The file lives in
// a folder of the fuzzer's own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_video_steps.h"
#include "support/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (FuzzFolder("movie") / "clip.bik").string();
    WriteFuzzFile(path, data, size);

    VideoFuzzWorld& world = VideoFuzzWorld::Get();
    auto video = world.Movies().Open(path, {});
    if (video) world.Work(*video);
    return 0;
}
