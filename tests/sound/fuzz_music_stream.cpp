// Music and ambience streams are loose files decoded while they play (PCM
// WAV by the game's own reader, the rest through FFmpeg, quiet once
// loaded); any bytes must decode to sound or silence. The file lives in a
// folder of the fuzzer's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdl/sdl_audio_stream.h"
#include "support/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The name says nothing: FFmpeg finds the format from the bytes.
    static const std::string path = (FuzzFolder("stream") / "music_fuzz.mp3").string();
    WriteFuzzFile(path, data, size);

    // The output format of the game's mixer.
    auto stream = platform::StreamDecoder::Open(path, 22050, 2);
    if (!stream) return 0;
    // Enough for a wrap of a short file; a hostile one must not make the run long.
    std::vector<uint8_t> buffer(4096);
    for (int i = 0; i < 12; ++i) stream->Fill(buffer.data(), int(buffer.size()));
    return 0;
}
