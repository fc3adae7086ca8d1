// What the video fuzzers share: the FFmpeg movie service on a clock that
// stands still, with the fake sound output taking the sound tracks, and what
// they do with a video that opened.
#pragma once

#include <cstdint>
#include <memory>

#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"

class VideoFuzzWorld {
public:
    static VideoFuzzWorld& Get() {
        static VideoFuzzWorld world;
        return world;
    }
    platform::MovieService& Movies() { return *movies_; }

    // A few frames, a wrap and a return to the start reach every path; a
    // hostile stream must not make the run long. The sound track's feed is
    // pulled too, so its decoding is fuzzed as well.
    void Work(platform::Video& video) {
        for (int i = 0; i < 6; ++i) {
            video.DecodeFrame();
            video.CopyRect(device_, tile_, 0, 0, 64, 64);
            video.CopyRect(device_, tile_, video.Width() / 2, video.Height() / 2, 64, 64);
            video.NextFrame();
        }
        video.GoToFirstFrame();
        video.DecodeFrame();
        video.Pause(true);
        video.Wait();
        for (auto& [id, stream] : audio_.streams) {
            int16_t out[512];
            if (stream.feed != nullptr) stream.feed->Fill(out, 512);
        }
    }

private:
    VideoFuzzWorld() { movies_->SetSoundOutput(&audio_); }
    platform::FakeAudio audio_;
    std::unique_ptr<platform::MovieService> movies_ = platform::CreateSystemMovies([] { return uint64_t(0); });
    fake::FakeDevice device_{nullptr, {}, {1024, 1024, 64.0f, false}};
    platform::TextureId tile_ = device_.CreateTexture(64, 64, platform::TexturePool::Managed);
};
