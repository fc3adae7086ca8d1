// Subtitles: a conversation in movie mode shows its rows by their start and
// end times, speaks no voice, takes no clicks and marks nothing at its end.
#include <gtest/gtest.h>

#include "dialogue_fixture.h"
#include "runtime/movie.h"
#include "runtime/pause_menu.h"

namespace dialogue_test {
namespace {

class SubtitleTest : public DialogueFixture {
protected:
    // A voice file for the row does exist, so when the test finds that it never played, the reason
    // is movie mode and not a missing sound.
    std::map<std::string, std::string> MoreSounds() override {
        return {{"sounds\\VO\\intro_A1.wav", WavOfMs(500)}};
    }
};

TEST_F(SubtitleTest, ARowFadesInAtItsStartAndGoesOnceItsEndHasPassed) {
    AddRow("plain", "A1", "Meanwhile.");
    AddRow("intro", "A1", "Long ago.", "tag never", "narrator", 2.0f, 4.5f);
    AddRow("intro", "A2", "In a far land.", nullptr, "narrator", 5.0f, 6.0f);
    AddNodeTag("after", 0);
    AddNodeTag("never", 0);
    // The tag command waits for the game's conversation to end. It would be set early if the end
    // of the subtitles were taken for the end of that conversation.
    loop->RunScript("conv plain, tag after", nullptr);
    Frame();
    ASSERT_TRUE(dialogue->shown);

    CDialogue movie(true);
    EXPECT_EQ(gDialogue, dialogue.get()) << "the subtitle player is not the game's dialogue";
    EXPECT_EQ(movie.textRect.left, 25);
    EXPECT_EQ(movie.textRect.right, 775);
    ASSERT_TRUE(movie.StartConversation("intro", -1));
    EXPECT_EQ(movie.currentPortrait, nullptr);
    EXPECT_STREQ(movie.voicePath, "");
    EXPECT_FALSE(EverPlayed("sounds\\VO\\intro_A1.wav"));

    // Steps of 1/8 s add up exactly.
    constexpr float kStep = 0.125f;
    // A value of -1 means not seen yet, so each moment is recorded once, the first time it occurs.
    float fadeStart = -1.0f, leaveAfter = -1.0f, secondStart = -1.0f;
    // Eighty steps of 0.125 make 10 seconds, enough to pass the last end at 6.0. The bound stops
    // the loop if the subtitles never finish.
    for (int i = 0; i < 80 && movie.shown; ++i) {
        const float before = movie.movieTime;
        // The row is noted before the update and the fade is checked after it, so a fade counts
        // for the row that was current when the step began.
        const std::string line = movie.currentRow ? movie.currentRow->lineId : "";
        movie.OnClick(400, 560);  // clicks do nothing
        movie.Update(kStep);
        if (fadeStart < 0 && line == "A1" && movie.currentFade > 0.0f) fadeStart = before;
        // This check looks at the row after the update instead, to catch the very step that
        // changes rows. Reaching 4.5 exactly does not end A1; the next step, to 4.625, does. A2
        // then waits with no fade until 5.0.
        if (leaveAfter < 0 && movie.currentRow && std::string(movie.currentRow->lineId) == "A2") {
            leaveAfter = movie.movieTime;
            EXPECT_EQ(movie.previousState, CDialogue::kFadingOut);
            EXPECT_EQ(movie.currentFade, 0.0f);
        }
        if (secondStart < 0 && line == "A2" && movie.currentFade > 0.0f) secondStart = before;
    }
    EXPECT_FLOAT_EQ(fadeStart, 2.0f) << "held until the movie time reaches its start";
    EXPECT_FLOAT_EQ(leaveAfter, 4.625f) << "the first frame past its end";
    EXPECT_FLOAT_EQ(secondStart, 5.0f);
    EXPECT_FALSE(movie.shown) << "after its last row the subtitles end";
    EXPECT_GT(movie.movieTime, 6.0f);

    Run(0.1f);
    EXPECT_TRUE(dialogue->shown) << "the game's conversation goes on";
    EXPECT_EQ(GetNodeTag("after"), 0) << "the subtitles' end completes no command";
    EXPECT_EQ(GetNodeTag("never"), 0) << "subtitle rows run no scripts";
    EXPECT_EQ(GetConvStatus("intro"), 0);
}

// The one-second update would carry the time past the row's start at 0.5 if the pause were
// ignored. Once the menu is hidden, the time grows by the new step alone, and the second spent
// paused is not made up.
TEST_F(SubtitleTest, TheMovieTimeStandsStillWhileThePauseHostIsShown) {
    AddRow("intro", "A1", "Long ago.", nullptr, "narrator", 0.5f, 1.0f);
    CDialogue movie(true);
    ASSERT_TRUE(movie.StartConversation("intro", -1));
    CPauseMenu pause;
    pause.shown = true;
    movie.Update(1.0f);
    EXPECT_EQ(movie.movieTime, 0.0f);
    pause.shown = false;
    movie.Update(0.25f);
    EXPECT_EQ(movie.movieTime, 0.25f);
}

// A movie owns its subtitle player: rows read from the movie's text file,
// started by the movie's name, driven by the movie's updates.
class MovieSubtitles : public CMovie {
public:
    using CMovie::StartSubtitles;
    using CMovie::UpdateSubtitles;
};

TEST_F(SubtitleTest, AMovieOwnsItsSubtitlePlayer) {
    AddRow("intro", "A1", "Long ago.", nullptr, "narrator", 0.0f, 0.5f);
    MovieSubtitles movie;
    // A failed start must leave no player behind, since callers tell by the null pointer that a
    // movie has no subtitles.
    EXPECT_FALSE(movie.StartSubtitles("outro")) << "no rows: no subtitles";
    EXPECT_EQ(movie.Subtitles(), nullptr);
    ASSERT_TRUE(movie.StartSubtitles("intro"));
    ASSERT_NE(movie.Subtitles(), nullptr);
    EXPECT_TRUE(movie.Subtitles()->movieMode);
    EXPECT_EQ(gDialogue, dialogue.get());
    movie.UpdateSubtitles(0.25f);
    EXPECT_EQ(movie.Subtitles()->movieTime, 0.25f);
    // Stopping only hides the player, which can still be queried afterwards. It goes away in
    // Close, so the order of these two calls matters here.
    movie.StopSubtitles();
    EXPECT_FALSE(movie.Subtitles()->shown);
    movie.Close();
    EXPECT_EQ(movie.Subtitles(), nullptr);
}

}  // namespace
}  // namespace dialogue_test
