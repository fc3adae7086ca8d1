// A conversation and a movie in the sample game, through the real program:
// Mara's voiced question in the hall, the choice box, the second answer and
// the last row moving on by themselves as their voices end (the answer said
// by the visitor, with a portrait of its own), the last row's
// script playing the tale with its subtitles, back to the hall.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/sound_manager.h"
#include "playthrough_harness.h"
#include "save_bytes.h"
#include "sample_steps.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
#include "runtime/movie.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

using playthrough::Game;
using playthrough::PixelNear;
using playthrough::Script;
using namespace playthrough;

namespace {

std::string Line(const CDialogue* dialogue) {
    return dialogue && dialogue->currentRow ? dialogue->currentRow->lineId : "";
}

// The row shown in full.
std::function<bool()> Showing(const char* line) {
    return [line] {
        return gDialogue && gDialogue->shown && Line(gDialogue) == line &&
               gDialogue->currentState == CDialogue::kShown;
    };
}

CDialogue* Subtitles() {
    return gCurrentScene && gCurrentScene->movie ? gCurrentScene->movie->Subtitles() : nullptr;
}

}  // namespace

TEST(SamplePlaythrough, AVoicedQuestionAnAnswerAndATaleWithSubtitles) {
    Game game;
    std::vector<uint32_t> talking, choosing, answering;
    std::string voice, subtitle;
    bool voicePlaying = false, choiceNeedsClick = false, subtitleFaded = false;
    int16_t answeredDuring = -1;

    Script script;
    ToTheHall(script, "Ada")  // Enter on the tutorial panel: no more tutorials
        .Until("the panel has gone", [] { return gInterface->tutorialPanel == nullptr; }, kSteps)
        .Move(540, 320)
        // The talk cursor shows only where a click acts.
        .Until("Mara under the pointer", [] { return gInterface->cursorNumber == 3; }, kSteps)
        .Click(540, 320)  // Mara: "conv greet"
        // Her voice runs on the audio device's own clock for nearly three
        // seconds, so the row is shown in full long before it ends, even on a
        // busy machine.
        .Until("her question is up", Showing("A1"), kSteps)
        .Frames(1)
        .Do("look and listen", [&] {
            talking = playthrough::ReadFrame();
            voice = gDialogue->voicePath;
            voicePlaying = gSoundManager && gSoundManager->IsPlaying(voice.c_str());
        })
        // The voice plays in real time; its end opens the choice by itself.
        .Until("the choice box", [] { return gDialogue->choiceState == CDialogue::kChoiceUp; }, 20 * kSteps)
        .Frames(30)
        .Do("look at the choice", [&] {
            choosing = playthrough::ReadFrame();
            choiceNeedsClick = gDialogue->choiceState == CDialogue::kChoiceUp;
        })
        .Click(400, 466)  // the second strip
        .Until("the second answer", Showing("C1"), kSteps)
        .Frames(1)
        .Do("look at the answer", [&] { answering = playthrough::ReadFrame(); })
        // Every row is voiced, so the answer and the last row move on by
        // themselves when their voices end, with no click.
        .Until("her reply to that answer", RowUp("lamp_no"), 20 * kSteps)
        .Do("the answer's script ran", [&] { answeredDuring = GetNodeTag("answered"); })
        .Until("the tale's first subtitle",
               [] {
                   const CDialogue* tale = Subtitles();
                   return tale && Line(tale) == "A1" && tale->currentState == CDialogue::kShown;
               },
               20 * kSteps)
        .Do("read the subtitle",
            [&] {
                const CDialogue* tale = Subtitles();
                if (tale && tale->currentRow) subtitle = tale->currentRow->text;
            })
        .Until("the second subtitle comes", [] { return Line(Subtitles()) == "A2"; }, 20 * kSteps)
        .Until("the subtitles end",
               [] {
                   const CDialogue* tale = Subtitles();
                   return tale && !tale->shown;
               },
               20 * kSteps)
        .Do("faded out",
            [&] {
                const CDialogue* tale = Subtitles();
                subtitleFaded = tale && tale->GetTextAlpha() == 0;
            })
        .Until("back in the hall", SettledIn("node1_hall"), 20 * kSteps)
        .Frames(3);
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(voice, "sounds\\VO\\greet_A1.wav");
    EXPECT_TRUE(voicePlaying);
    EXPECT_TRUE(PixelNear(talking, 92, 558, 0xe0b890, 16));  // Mara's face, centred on x 92
    // Her portrait stays in the bottom bar: the scene band above it shows.
    EXPECT_FALSE(PixelNear(talking, 92, 510, 0xe0b890, 16));
    EXPECT_FALSE(PixelNear(talking, 92, 510, 0x2e6b4f, 16));
    EXPECT_TRUE(PixelNear(talking, 92, 580, 0x2e6b4f, 16));  // her coat, on the screen's bottom
    EXPECT_TRUE(choiceNeedsClick) << "the choice waits for the player";
    // The player's answer is said by the visitor, not by Mara who asked.
    EXPECT_FALSE(PixelNear(answering, 92, 580, 0x2e6b4f, 16)) << "Mara's coat under the player's answer";
    EXPECT_TRUE(PixelNear(answering, 92, 580, 0x3a4a8a, 16)) << "the visitor's coat";
    EXPECT_TRUE(PixelNear(choosing, 179, 420, 0xd9a441, 24));  // the box's gold frame at (178, 326)
    EXPECT_EQ(answeredDuring, 2);
    EXPECT_EQ(subtitle, "Long ago the lamp was lit in this hall.");
    EXPECT_TRUE(subtitleFaded);
    EXPECT_EQ(GetNodeTag("greeted"), 1);
    EXPECT_EQ(GetConvStatus("greet"), 1);
    const std::vector<uint8_t> slot = game.ReadSlot(0);
    ASSERT_EQ(slot.size(), kSaveSize);
    EXPECT_EQ(slot[112 + 1], 1) << "the second conversation's flag in the save";
    EXPECT_EQ(slot[112 + 0], 0);
}

// Each answer to Mara's question gets its own reply before the same tale.
TEST(SamplePlaythrough, EachAnswerToMarasQuestionGetsItsOwnReply) {
    struct Case {
        int y;  // the answer's strip in the choice box
        const char* reply;
        int16_t answered;
    };
    std::vector<std::string> replies;
    for (const Case& c : {Case{386, "lamp_yes", 1}, Case{466, "lamp_no", 2}}) {
        SCOPED_TRACE(c.reply);
        Game game;
        std::string replyText;
        Script script;
        ToTheHall(script, "Ada")
            .Until("the panel has gone", [] { return gInterface->tutorialPanel == nullptr; }, kSteps)
            .Click(kMaraX, kMaraY)
            .Until("the choice box", [] { return gDialogue->choiceState == CDialogue::kChoiceUp; }, 40 * kSteps)
            .Frames(30)
            .Click(400, c.y)
            .Until("her reply", RowUp(c.reply), 40 * kSteps)
            .Do("read it", [&] { replyText = gDialogue->currentRow->text; });
        EXPECT_EQ(game.Play(script), 0);
        EXPECT_EQ(GetNodeTag("answered"), c.answered);
        replies.push_back(replyText);
    }
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_NE(replies[0], replies[1]);
    EXPECT_FALSE(replies[0].empty());
}
