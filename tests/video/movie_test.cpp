// Full-screen movies: streamed from the movies folder, finished at their
// last frame or at once when missing, paused by the pause host.
#include "runtime/movie.h"
#include "video_object_fixture.h"

namespace {

class MovieTest : public VideoObjectTest {
protected:
    // Runs the movie a frame at a time; the updates until it finished.
    int PlayToTheEnd(CMovie& movie) {
        for (int i = 1; i <= 100; ++i) {
            now += 100;
            if (movie.Update(0.1f)) return i;
        }
        return -1;
    }
};

TEST_F(MovieTest, AMissingMovieFinishesOnTheNextUpdateAndTellsItsWaiterOnce) {
    CMovie movie;
    movie.waiter = sink.Ref();
    EXPECT_FALSE(movie.Open("nothere"));
    EXPECT_STREQ(movie.path, "Movies\\nothere.bik");
    EXPECT_EQ(movie.Video(), nullptr);
    EXPECT_TRUE(movie.Update(0.016f));
    EXPECT_TRUE(movie.Update(0.016f));
    EXPECT_EQ(sink.words, (std::vector<std::string>{"waitfor"}));
    movie.Draw();
    movie.DrawOverlay();
    movie.SetPaused(true);
    EXPECT_TRUE(device.draws.TriangleCalls().empty());
}

TEST_F(MovieTest, AMovieStreamsFromDiskPlaysOnceAndEndsAtItsLastFrame) {
    LooseClip("Movies/intro.bik", clip);
    CMovie movie;
    movie.waiter = sink.Ref();
    ASSERT_TRUE(movie.Open("intro"));
    ASSERT_NE(movie.Video(), nullptr);
    EXPECT_EQ(movies.opens, (std::vector<std::string>{"path Movies/intro.bik"})) << "never preloaded";
    EXPECT_EQ(movie.Video()->typeTag, kTagMovie);
    EXPECT_EQ(movie.Video()->loop, 0);
    EXPECT_TRUE(movie.Video()->visible);
    EXPECT_EQ(movie.Video()->position.x, -16.0f);
    EXPECT_EQ(movie.Video()->position.y, 72.0f);
    EXPECT_EQ(PlayToTheEnd(movie), 5) << "one frame an update at the clip's rate";
    EXPECT_EQ(sink.words, (std::vector<std::string>{"waitfor"}));
    EXPECT_TRUE(movie.Update(0.1f)) << "stays finished";
    EXPECT_EQ(sink.words.size(), 1u);
    movie.Draw();
    const auto calls = device.draws.TriangleCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(device.draws.Vertices(calls[0])[0].x, -16.0f) << "drawn at its place like a picture";
    EXPECT_EQ(device.draws.Vertices(calls[0])[0].y, 72.0f);
}

TEST_F(MovieTest, ThePauseHostStopsTheMoviesClockWithoutTouchingThePausedFlag) {
    LooseClip("Movies/intro.bik", clip);
    CMovie movie;
    ASSERT_TRUE(movie.Open("intro"));
    movie.Update(0.0f);
    movie.SetPaused(true);
    for (int i = 0; i < 10; ++i) {
        now += 100;
        EXPECT_FALSE(movie.Update(0.1f));
    }
    EXPECT_EQ(movie.Video()->Video()->CurrentFrame(), 2);
    EXPECT_FALSE(movie.Video()->paused);
    movie.SetPaused(false);
    EXPECT_EQ(PlayToTheEnd(movie), 4);
}

TEST_F(MovieTest, ADeviceResetReachesTheMoviesVideo) {
    LooseClip("Movies/intro.bik", clip);
    CMovie movie;
    ASSERT_TRUE(movie.Open("intro"));
    movie.Update(0.0f);
    device.LoseDevice();
    device.Present();
    movie.OnLostDevice();
    now += 100;
    movie.Update(0.1f);
    device.Reset(device.params);
    movie.OnResetDevice();
    movie.Draw();
    EXPECT_TRUE(movie.Video()->firstFrameCopied);
    EXPECT_TRUE(TilesShow(*movie.Video(), 2));
    EXPECT_EQ(device.textures.misuse, 0);
}

// What the movie asks of the interface text and the conversations.
class RecordingMovie : public CMovie {
public:
    std::vector<std::string> calls;

protected:
    void LoadSkipPrompt() override { std::snprintf(skipPrompt, sizeof skipPrompt, "Space to skip"); }
    void DrawSkipPrompt() override { calls.push_back(std::string("prompt ") + skipPrompt); }
    bool StartSubtitles(const char* name) override {
        calls.push_back(std::string("subtitles ") + name);
        return true;
    }
    void RenderSubtitles() override { calls.push_back("render subtitles"); }
};

TEST_F(MovieTest, SubtitlesStartWhenTheMovieHasATextFileAndDrawBeforeThePrompt) {
    LooseClip("Movies/intro.bik", clip);
    LooseClip("Movies/outro.bik", clip);
    dir.Write("data/text.dat", PackedArchive({{"text\\intro.txt", "1\tline\n"}}));
    RecordingMovie with;
    ASSERT_TRUE(with.Open("intro"));
    with.DrawOverlay();
    EXPECT_EQ(with.calls,
              (std::vector<std::string>{"subtitles intro", "render subtitles", "prompt Space to skip"}));
    RecordingMovie without;
    ASSERT_TRUE(without.Open("outro"));
    without.DrawOverlay();
    EXPECT_EQ(without.calls, (std::vector<std::string>{"prompt Space to skip"}));
}

}  // namespace
