// A full-screen movie with a subtitle file: its rows are read into the node
// data and played by the movie's own subtitle player, in step with the movie.
#include <memory>

#include "engine/text_util.h"
#include "runtime/dialogue.h"
#include "runtime/movie.h"
#include "runtime/node_data.h"
#include "video/video_object_fixture.h"

namespace {

// Node rows live in the global gNodeDialogue, so the fixture empties the node on both sides of a
// test. Rows left by one test would otherwise change the row counts the next one checks.
class MovieSubtitleTest : public VideoObjectTest {
protected:
    MovieSubtitleTest() { ClearNode(); }
    ~MovieSubtitleTest() override { ClearNode(); }
};

TEST_F(MovieSubtitleTest, TheMoviesTextFileBecomesItsSubtitlesShownByTime) {
    clip.frames = 40;  // four seconds at 10 frames a second
    LooseClip("Movies/intro.bik", clip);
    // In these rows the last two fields are the start and end in seconds: A1 runs from 0.5 to 1.5
    // and A2 from 2 to 3, inside the four seconds of the clip.
    dir.Write("data/text.dat", PackedArchive({{"text\\intro.txt",
                                               "intro\tA1\tnarrator\tLong ago.\t0\t0.5\t1.5\n"
                                               "intro\tA2\tnarrator\tFar away.\t0\t2\t3\n"}}));
    CDialogue game;
    CMovie movie;
    ASSERT_TRUE(movie.Open("intro"));
    ASSERT_NE(movie.Subtitles(), nullptr);
    CDialogue& subtitles = *movie.Subtitles();
    EXPECT_TRUE(subtitles.movieMode);
    EXPECT_EQ(gDialogue, &game);
    EXPECT_TRUE(subtitles.shown);
    EXPECT_FALSE(game.shown);
    EXPECT_EQ(gNodeDialogue.size(), 2u) << "the rows join the node's dialogue rows";

    float firstIn = -1.0f, secondIn = -1.0f;
    for (int i = 0; i < 40 && subtitles.shown; ++i) {
        // The time is read before the update, so what gets recorded is the time at which the step
        // that first raised the fade began. With steps of 0.125, A1 is held for four updates and
        // fades in during the fifth, which starts at 0.5.
        const float before = subtitles.movieTime;
        now += 100;
        movie.Update(0.125f);
        const std::string line = subtitles.currentRow ? subtitles.currentRow->lineId : "";
        if (firstIn < 0 && line == "A1" && subtitles.currentFade > 0.0f) firstIn = before;
        if (secondIn < 0 && line == "A2" && subtitles.currentFade > 0.0f) secondIn = before;
    }
    EXPECT_FLOAT_EQ(firstIn, 0.5f);
    EXPECT_FLOAT_EQ(secondIn, 2.0f);
    EXPECT_FALSE(subtitles.shown) << "the last row has gone by the movie's end";
    EXPECT_EQ(GetConvStatus("intro"), 0);
    movie.DrawOverlay();  // without an interface nothing is drawn
    // The movie owns the player, so the subtitles reference must not be used after this call.
    movie.Close();
    EXPECT_EQ(movie.Subtitles(), nullptr);
}

TEST_F(MovieSubtitleTest, AMoviePlayedAgainInTheNodeShowsEachSubtitleOnce) {
    LooseClip("Movies/intro.bik", clip);
    dir.Write("data/text.dat", PackedArchive({{"text\\intro.txt", "intro\tA1\tnarrator\tLong ago.\t0\t0\t1\n"}}));
    CDialogue game;
    // The node is not cleared between the two showings, so the second Open meets the rows of the
    // first and must leave one row, not two.
    for (int time = 0; time < 2; ++time) {
        CMovie movie;
        ASSERT_TRUE(movie.Open("intro"));
        ASSERT_NE(movie.Subtitles(), nullptr);
        EXPECT_EQ(gNodeDialogue.size(), 1u) << "showing " << time + 1;
        movie.Close();
    }
}

TEST_F(MovieSubtitleTest, AMovieWithoutATextFileHasNoSubtitles) {
    LooseClip("Movies/outro.bik", clip);
    CMovie movie;
    ASSERT_TRUE(movie.Open("outro"));
    EXPECT_EQ(movie.Subtitles(), nullptr);
    // Both calls run while the movie has no player, so each has to cope with a null one.
    movie.StopSubtitles();
    movie.DrawOverlay();
}

}  // namespace
