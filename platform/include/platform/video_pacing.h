// When a video's next frame is due, on the video's own clock: the wall clock
// less the time spent paused. Shared by the movie services.
#pragma once

#include <cstdint>

#include "platform/movie.h"

namespace platform {

class VideoPacing {
public:
    VideoPacing() = default;
    VideoPacing(MovieClock clock, double frameMs) : clock_(std::move(clock)), frameMs_(frameMs) {
        nextDue_ = double(Now());
    }

    uint64_t Now() const { return (paused_ ? pausedAt_ : clock_()) - pausedTotal_; }
    bool Wait() const { return double(Now()) < nextDue_; }
    // The frame after the one just shown. After a stall (an invisible
    // object, a slow frame) the schedule starts again from now instead of
    // racing to catch up.
    void Step() {
        const double now = double(Now());
        nextDue_ += frameMs_;
        if (nextDue_ < now) nextDue_ = now + frameMs_;
    }
    void DueNow() { nextDue_ = double(Now()); }
    void Pause(bool paused) {
        if (paused == paused_) return;
        const uint64_t now = clock_();
        if (paused)
            pausedAt_ = now;
        else
            pausedTotal_ += now - pausedAt_;
        paused_ = paused;
    }
    bool Paused() const { return paused_; }
    double FrameMs() const { return frameMs_; }

private:
    MovieClock clock_;
    double frameMs_ = 1000.0 / 15.0;
    double nextDue_ = 0.0;
    bool paused_ = false;
    uint64_t pausedAt_ = 0;
    uint64_t pausedTotal_ = 0;
};

}  // namespace platform
