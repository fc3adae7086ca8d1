// A movie service for tests: clips of solid-colour frames that play on the
// scripted clock. Clips are registered by path, or opened from a memory
// block made by EncodeClip; every open is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/movie.h"

namespace fake {

struct FakeClip {
    int width = 64;
    int height = 64;
    int frames = 10;
    int fps = 10;
    bool alpha = false;
};

// The colour every pixel of a frame of the clip has (frame 1-based).
uint32_t ClipColour(const FakeClip& clip, int frame);

// The block OpenMemory takes for the clip.
std::vector<uint8_t> EncodeClip(const FakeClip& clip);

class FakeMovies : public platform::MovieService {
public:
    // The scripted clock; without one, the installed host's clock.
    platform::MovieClock clock;
    std::map<std::string, FakeClip> files;

    std::vector<std::string> opens;  // "path <p>" or "memory <size>"
    platform::Audio* soundOutput = nullptr;
    int liveVideos = 0;

    std::unique_ptr<platform::Video> Open(const std::string& path, platform::VideoOpenFlags flags) override;
    std::unique_ptr<platform::Video> OpenMemory(const uint8_t* data, size_t size,
                                                platform::VideoOpenFlags flags) override;
    void SetSoundOutput(platform::Audio* audio) override { soundOutput = audio; }

private:
    std::unique_ptr<platform::Video> Make(const FakeClip& clip, platform::VideoOpenFlags flags);
};

}  // namespace fake
