// Full-screen movies: streamed from the movies folder, finished at their
// last frame or at once when missing, paused by the pause host.
#include "runtime/movie.h"

#include <memory>

#include "fake/fake_fonts.h"
#include "platform/testing/scoped_services.h"
#include "runtime/interface.h"
#include "video_object_fixture.h"

namespace {

// Steps CMovie by hand: the tests move the fixture's clock `now`, call Update until it returns
// true, and check what reached the waiter and the recording device. A clip has to be on disk
// before Open, which also fills the skip prompt, so the text archive and the interface must exist
// by then too. RecordingMovie replaces the two subtitle hooks, so their order against the prompt
// can be checked.
class MovieTest : public VideoObjectTest {
protected:
    // Runs the movie a frame at a time; the updates until it finished.
    int PlayToTheEnd(CMovie& movie) {
        // The result is the 1-based number of the finishing update, or -1 after 100, so a movie
        // that never ends fails the comparison instead of hanging.
        for (int i = 1; i <= 100; ++i) {
            // The clock moves before the call, by 100 ms to match the 0.1 s passed in.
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
    // Two finished updates, one word: the waiter is told on the first only.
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
    // This update leaves the current frame at 2. The ten paused steps below are twice what the
    // whole clip needs and must not move it.
    movie.Update(0.0f);
    movie.SetPaused(true);
    for (int i = 0; i < 10; ++i) {
        now += 100;
        EXPECT_FALSE(movie.Update(0.1f));
    }
    EXPECT_EQ(movie.Video()->Video()->CurrentFrame(), 2);
    EXPECT_FALSE(movie.Video()->paused);
    movie.SetPaused(false);
    // Four, not five: the update before the pause already used one of the clip's five.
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
    // The movie is also updated between loss and reset; its tiles are checked only after
    // OnResetDevice and a Draw.
    now += 100;
    movie.Update(0.1f);
    device.Reset(device.params);
    movie.OnResetDevice();
    movie.Draw();
    EXPECT_TRUE(movie.Video()->firstFrameCopied);
    EXPECT_TRUE(TilesShow(*movie.Video(), 2));
    EXPECT_EQ(device.textures.misuse, 0);
}

// A movie whose subtitle conversation is recorded, as the text lines drawn
// so far when the subtitles are rendered.
class RecordingMovie : public CMovie {
public:
    explicit RecordingMovie(const fake::FakeFonts& drawn) : fonts(drawn) {}
    std::vector<std::string> calls;

protected:
    bool StartSubtitles(const char* name) override {
        calls.push_back(std::string("subtitles ") + name);
        return true;
    }
    // The count of text draws gives the order: 0 means the prompt was not drawn yet, 1 would mean
    // it came first.
    void RenderSubtitles() override { calls.push_back("render subtitles after " + std::to_string(fonts.draws.size())); }

private:
    const fake::FakeFonts& fonts;
};

// Movies with the interface's text: the skip prompt from "skipmovie" in
// font 9 and colour 0 at the right of the top bar.
class MoviePromptTest : public MovieTest {
protected:
    MoviePromptTest() {
        LooseClip("Movies/intro.bik", clip);
        LooseClip("Movies/outro.bik", clip);
    }

    // The interface, made once the text archive is written.
    void MakeInterface(const std::string& skipText) {
        // Only intro gets a text file; the case without subtitles relies on outro having none.
        dir.Write("data/text.dat", PackedArchive({{"text\\interface.txt", "key\ttext\nskipmovie\t" + skipText + "\n"},
                                                  {"text\\intro.txt", "1\tline\n"}}));
        ui = std::make_unique<CInterface>();
        ui->fonts[9] = new CGameFont("Test Face", 12, 0);  // 16 pixels high, 8 wide a character
        ui->fontStyles[9] = 0;
        ui->colours[0] = 0xFFFFFF00u;
    }

    // Members are destroyed in reverse order: the interface first, then the installed services,
    // then the fake fonts they point to.
    fake::FakeFonts fonts;
    platform::ScopedServices withFonts{platform::InstalledServicesWith(&fonts)};
    std::unique_ptr<CInterface> ui;
};

TEST_F(MoviePromptTest, TheSkipPromptIsDrawnAtTheRightOfTheTopBarAfterTheSubtitles) {
    MakeInterface("Space to skip");
    RecordingMovie with(fonts);
    ASSERT_TRUE(with.Open("intro"));
    EXPECT_STREQ(with.skipPrompt, "Space to skip");
    with.DrawOverlay();
    EXPECT_EQ(with.calls, (std::vector<std::string>{"subtitles intro", "render subtitles after 0"}));
    ASSERT_EQ(fonts.draws.size(), 1u);
    const fake::TextDraw& prompt = fonts.draws[0];
    EXPECT_EQ(prompt.text, "Space to skip");
    EXPECT_EQ(prompt.argb, 0xFFFFFF00u);
    // 13 characters of 8 pixels are 104, so the text starts at 686 and ends at 790.
    EXPECT_EQ(prompt.x, 790 - 13 * 8) << "right-aligned";
    // Integer division: the 9 spare pixels leave 4 above the text.
    EXPECT_EQ(prompt.y, (25 - 16) / 2) << "vertically centred";
    EXPECT_EQ(fonts.Font(prompt.font)->pixelHeight, 16);

    fonts.draws.clear();
    RecordingMovie without(fonts);
    ASSERT_TRUE(without.Open("outro"));
    without.DrawOverlay();
    EXPECT_TRUE(without.calls.empty()) << "no text file, no subtitles";
    ASSERT_EQ(fonts.draws.size(), 1u);
    EXPECT_EQ(fonts.draws[0].text, "Space to skip");
}

TEST_F(MoviePromptTest, ALongPromptIsCutToItsField) {
    MakeInterface(std::string(40, 'p'));
    CMovie movie;
    ASSERT_TRUE(movie.Open("intro"));
    // 31 of the 40 characters stay, followed by the terminator that reading it as a C string
    // needs.
    EXPECT_EQ(std::string(movie.skipPrompt), std::string(31, 'p'));
}

TEST_F(MovieTest, WithoutAnInterfaceThereIsNoPrompt) {
    LooseClip("Movies/intro.bik", clip);
    CMovie movie;
    ASSERT_TRUE(movie.Open("intro"));
    // This fixture makes no CInterface, so the prompt stays empty and the overlay has to manage
    // without one.
    EXPECT_STREQ(movie.skipPrompt, "");
    movie.DrawOverlay();
    EXPECT_TRUE(device.draws.TriangleCalls().empty());
}

}  // namespace
