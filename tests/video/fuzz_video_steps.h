// What the video fuzzers do with a video that opened: a few frames, a wrap
// and a return to the start reach every path; a hostile stream must not make
// the run long. The sound track's feed is pulled too, so its decoding is
// fuzzed as well.
#pragma once

#include <cstdint>

#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "platform/movie.h"

inline void WorkFuzzedVideo(platform::Video& video, fake::FakeDevice& device, platform::TextureId tile,
                            platform::FakeAudio& audio) {
    for (int i = 0; i < 6; ++i) {
        video.DecodeFrame();
        video.CopyRect(device, tile, 0, 0, 64, 64);
        video.CopyRect(device, tile, video.Width() / 2, video.Height() / 2, 64, 64);
        video.NextFrame();
    }
    video.GoToFirstFrame();
    video.DecodeFrame();
    video.Pause(true);
    video.Wait();
    for (auto& [id, stream] : audio.streams) {
        int16_t out[512];
        if (stream.feed != nullptr) stream.feed->Fill(out, 512);
    }
}
