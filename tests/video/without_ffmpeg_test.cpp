// A system whose FFmpeg libraries cannot be loaded: every video and every
// stream FFmpeg would decode fails to open, as a file that cannot be decoded
// does, while PCM WAV streams, read without FFmpeg, still play.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "sdl/sdl_audio_stream.h"
#include "support/temp_dir.h"
#include "tools/lib/pcm_wav.h"
#include "video_clips.h"

// As a system without them: FFmpeg's libraries are not found.
extern "C" void* dlopen(const char* file, int mode) {
    static const auto real = reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && (std::strncmp(file, "libav", 5) == 0 || std::strncmp(file, "libsw", 5) == 0)) return nullptr;
    return real(file, mode);
}

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WithoutFfmpegTest, VideosAndOtherStreamsFailToOpenWhilePcmWavPlays) {
    TempDir dir;
    const std::string clip = (dir.path() / "intro.bik").string();
    ASSERT_TRUE(MakeClip(clip, {})) << "ffmpeg could not make the clip";
    auto movies = platform::CreateSystemMovies();
    EXPECT_EQ(movies->Open(clip, {}), nullptr);
    const std::vector<uint8_t> bytes = Read(clip);
    EXPECT_EQ(movies->OpenMemory(bytes.data(), bytes.size(), {}), nullptr);

    // An IMA-ADPCM WAV is one only FFmpeg reads.
    const std::string adpcm = (dir.path() / "sea.wav").string();
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'sine=frequency=440:duration=0.5' "
                                "-c:a adpcm_ima_wav '" + adpcm + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(platform::StreamDecoder::Open(adpcm, 22050, 2), nullptr);

    PcmSound pcm;
    pcm.channels = 1;
    pcm.sampleRate = 22050;
    pcm.samples.assign(4000, 12000);
    const std::string wav = (dir.path() / "theme.wav").string();
    Write(wav, EncodePcmWav(pcm));
    auto stream = platform::StreamDecoder::Open(wav, 22050, 2);
    ASSERT_NE(stream, nullptr);
    std::vector<int16_t> out(200);
    stream->Fill(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * 2));
    EXPECT_NEAR(out[100], 12000, 1);
}

}  // namespace
