// A video's sound track on the real mixer (dummy driver): the mixer pulls
// the feed from its own thread while the stream plays, and stops when it is
// paused or closed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/sdl_platform.h"
#include "platform/audio.h"

namespace {

// Counts the samples the mixer asks for, so a test can tell from the count alone whether a stream
// is being pulled. The count is atomic because Fill runs on the mixer's thread while the test
// reads it.
class CountingFeed : public platform::PcmFeed {
public:
    void Fill(int16_t* out, int samples) override {
        for (int i = 0; i < samples; ++i) out[i] = 1000;
        pulled += samples;
    }
    std::atomic<long> pulled{0};
};

// Polls every 10 ms for about 2 s, then checks one last time.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(SoundFeedTest, TheMixerPullsAFeedWhileItPlays) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto audio = platform::CreateSystemAudio();
    ASSERT_TRUE(audio->OpenOutput());
    CountingFeed feed;
    EXPECT_EQ(audio->OpenFeed(nullptr), 0u);
    const platform::StreamId id = audio->OpenFeed(&feed);
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(feed.pulled.load(), 0) << "not before it starts";
    audio->StartStream(id);
    EXPECT_TRUE(WaitFor([&] { return feed.pulled.load() > 4096; }));
    audio->PauseStream(id, true);
    // Lets a pull already under way finish before the count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long paused = feed.pulled.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(feed.pulled.load(), paused) << "a paused stream is not pulled";
    audio->PauseStream(id, false);
    EXPECT_TRUE(WaitFor([&] { return feed.pulled.load() > paused; }));
    audio->CloseStream(id);
    // No such wait here: once CloseStream returns, a late pull would fail the check below.
    const long closed = feed.pulled.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(feed.pulled.load(), closed) << "closed: the feed may go";
    audio->CloseOutput();
}

}  // namespace
