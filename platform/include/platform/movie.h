// Videos: what the video objects and full-screen movies rely on from the
// video library. A video is opened from a file on disk or from a block of
// memory holding the whole file, decodes one frame at a time at its own rate
// and hands its pictures out tile by tile into device textures. Its sound
// track plays through the sound output the shell handed over at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/device.h"

namespace platform {

class Audio;

class Video {
public:
    virtual ~Video() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int FrameCount() const = 0;
    // The video carries an alpha plane (and it was asked for at open).
    virtual bool HasAlpha() const = 0;
    // 1-based number of the frame the next DecodeFrame shows.
    virtual int CurrentFrame() const = 0;

    // True while it is too early for the current frame on the video's own
    // clock, which stands still while the video is paused.
    virtual bool Wait() = 0;
    // Decodes the current frame into the held picture. Asking again for the
    // frame already held decodes nothing.
    virtual void DecodeFrame() = 0;
    // Moves on by one frame; after the last one comes frame 1 again.
    virtual void NextFrame() = 0;
    // Back to frame 1 (due at once).
    virtual void GoToFirstFrame() = 0;
    // Changes whenever a new picture is held; a copy of an unchanged
    // picture may be skipped.
    virtual uint64_t PictureSerial() const = 0;

    // Copies the width x height rectangle at (x, y) of the held picture to
    // the top-left corner of the texture, as 0xAARRGGBB pixels (alpha 255
    // for a video without alpha). The part of the rectangle outside the
    // picture is left as it is. False when the texture cannot be updated or
    // no picture was decoded yet.
    virtual bool CopyRect(Device& device, TextureId texture, int x, int y, int width, int height) = 0;

    virtual void Pause(bool paused) = 0;
    virtual bool Paused() const = 0;
    // 0 (silent) .. 1 (full).
    virtual void SetVolume(float volume) = 0;
};

struct VideoOpenFlags {
    bool alpha = true;  // open the alpha plane when there is one
};

class MovieService {
public:
    virtual ~MovieService() = default;

    // Null when the file is missing or is not a video this layer decodes.
    virtual std::unique_ptr<Video> Open(const std::string& path, VideoOpenFlags flags) = 0;
    // The whole file in memory; the block must outlive the video.
    virtual std::unique_ptr<Video> OpenMemory(const uint8_t* data, size_t size, VideoOpenFlags flags) = 0;
    // The output the sound tracks play on; null plays them silent.
    virtual void SetSoundOutput(Audio* audio) = 0;
};

// Milliseconds on some steady clock.
using MovieClock = std::function<uint64_t()>;

// The FFmpeg service; only the SDL platform library defines it. Without a
// clock the videos run on the monotonic system clock.
std::unique_ptr<MovieService> CreateSystemMovies(MovieClock clock = {});

// The installed service, or null.
MovieService* GetMovies();

}  // namespace platform
