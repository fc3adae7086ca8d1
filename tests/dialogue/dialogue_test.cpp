// Conversations played through the "conv" command on the main loop: rows
// moving on by click or at the end of their voice, choices, row scripts,
// generic remarks and what the end of a conversation records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogue_fixture.h"
#include "engine/sprite.h"
#include "files/mem_file_bytes.h"
#include "runtime/conditions.h"
#include "runtime/pause_menu.h"

namespace dialogue_test {
namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own, apart from the
// parameterised suites below.
class ConversationTest : public DialogueFixture {};

TEST_F(ConversationTest, TwoOrdinaryRowsFollowEachOtherAndTheCommandCompletesAfterTheLastFades) {
    AddRow("plain", "A1", "Hello.");
    AddRow("plain", "A2", "Goodbye.");
    AddNodeTag("after", 0);
    // The second command shows when the first completes: the loop reaches "tag after" only once
    // the conversation is over, and a tag command without a number sets the tag to 1.
    loop->RunScript("conv plain, tag after", nullptr);
    Frame();
    ASSERT_TRUE(dialogue->shown);
    EXPECT_EQ(CurrentLine(), "A1");
    EXPECT_EQ(dialogue->currentState, CDialogue::kFadingIn);
    Click();  // while it fades in a click does nothing
    EXPECT_EQ(CurrentLine(), "A1");

    UntilShown();
    Run(3.0f);  // no voice: the row waits for a click
    EXPECT_EQ(CurrentLine(), "A1");
    Click();
    EXPECT_EQ(CurrentLine(), "A2");
    EXPECT_EQ(dialogue->choiceState, CDialogue::kNoChoice);
    // The row just left stays in the previous slot while it fades out, as the new one fades in
    // from the current slot.
    ASSERT_NE(dialogue->previousRow, nullptr);
    EXPECT_STREQ(dialogue->previousRow->lineId, "A1");
    EXPECT_EQ(dialogue->previousState, CDialogue::kFadingOut);

    UntilShown();
    // Being on the last row is not enough: the status stays 0 until that row has been clicked away
    // and has faded.
    EXPECT_EQ(GetConvStatus("plain"), 0);
    Click();
    EXPECT_EQ(dialogue->currentState, CDialogue::kFadingOut);
    EXPECT_TRUE(dialogue->shown) << "the last text fades before the end";
    EXPECT_EQ(GetNodeTag("after"), 0);
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 1.0f));
    // The command's completion and the start of the next one need a few more frames of the main
    // loop after the text is gone.
    Run(0.1f);
    EXPECT_EQ(GetNodeTag("after"), 1) << "the command completed and the next one ran";
    EXPECT_EQ(GetConvStatus("plain"), 1);
    EXPECT_EQ(state->GetConvFlag(0), 1);
    EXPECT_TRUE(EvalCondition("conv plain"));
    EXPECT_FALSE(EvalCondition("!conv plain"));
}

TEST_F(ConversationTest, ConversationsReadFromANodeFileMarkTheirOwnProfileSlot) {
    // Columns are parted by tabs: conversation, line id, speaker, text and script. In a quoted
    // text a doubled quote stands for one, so the first row reads Hello, "friend". with plain
    // quotes around the word.
    MemFile* file = MakeMemFile(
        "dialogue\n"
        "intro\tA1\tanna\t\"Hello, \"\"friend\"\".\"\t0\n"
        "intro\tA2\tanna\tBye.\ttag met\n"
        "talk\tA1\tmarek\tYes?\t0\n"
        "tags\n"
        "met\t0\n"
        "\n");
    ReadNodeStream(file);
    MemClose(file);
    // The second conversation in the file is played first. Slot 1 is then set while slot 0 stays
    // clear, so the slot follows the order in the node, not the order of playing.
    loop->RunScript("conv talk", nullptr);
    UntilShown();
    ASSERT_NE(dialogue->currentRow, nullptr);
    EXPECT_FALSE(dialogue->currentRow->script) << "\"0\" is no script";
    Click();
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 1.0f));
    EXPECT_EQ(state->GetConvFlag(0), 0);
    EXPECT_EQ(state->GetConvFlag(1), 1);

    Run(0.1f);
    loop->RunScript("conv intro", nullptr);
    UntilShown();
    EXPECT_EQ(dialogue->currentRow->text, "Hello, \"friend\".");
    Click();
    UntilShown();
    Click();
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 1.0f));
    Run(0.1f);
    EXPECT_EQ(state->GetConvFlag(0), 1);
    // The script of the last row has run as well, although no row follows it.
    EXPECT_EQ(GetNodeTag("met"), 1);
}

TEST_F(ConversationTest, AConversationWithoutRowsCompletesAtOnce) {
    AddRow("plain", "A1", "Hello.");
    AddNodeTag("after", 0);
    // No row carries this name, so the command has nothing to show and must complete by itself;
    // otherwise the loop would wait for good and "after" would stay 0.
    loop->RunScript("conv nobody, tag after", nullptr);
    Run(0.1f);
    EXPECT_FALSE(dialogue->shown);
    EXPECT_EQ(GetNodeTag("after"), 1);
    EXPECT_EQ(GetConvStatus("plain"), 0);
}

TEST_F(ConversationTest, VoicedRowsMoveOnAtTheEndOfTheirVoice) {
    AddRow("voiced", "A1", "First.", "tag heard");
    AddRow("voiced", "A2", "Second.");
    AddNodeTag("heard", 0);
    loop->RunScript("conv voiced", nullptr);
    Frame();
    // The path is put together from the conversation's name and the line id, here "voiced" and
    // "A1".
    EXPECT_STREQ(dialogue->voicePath, "sounds\\VO\\voiced_A1.wav");
    EXPECT_TRUE(VoicePlaying("sounds\\VO\\voiced_A1.wav"));
    Run(0.5f);
    EXPECT_EQ(CurrentLine(), "A1") << "still speaking";
    ASSERT_TRUE(RunUntil([&] { return CurrentLine() == "A2"; }, 1.0f));
    EXPECT_FALSE(VoicePlaying("sounds\\VO\\voiced_A1.wav"));
    EXPECT_TRUE(VoicePlaying("sounds\\VO\\voiced_A2.wav"));
    // The row's script runs on a loop of its own, which needs a few frames before its tag is set.
    Run(0.1f);
    EXPECT_EQ(GetNodeTag("heard"), 1) << "the row's script ran when its voice ended";

    // A click while a voice plays moves on and stops it.
    UntilShown();
    Click();
    EXPECT_FALSE(VoicePlaying("sounds\\VO\\voiced_A2.wav"));
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 1.0f));
}

TEST_F(ConversationTest, WithTheEffectsVolumeAtZeroNoVoicePlaysAndEveryRowWaitsForAClick) {
    // Voice files exist for both rows, so the volume alone is what keeps them silent here.
    state->options.soundVolume = 0;
    AddRow("voiced", "A1", "First.");
    AddRow("voiced", "A2", "Second.");
    loop->RunScript("conv voiced", nullptr);
    Frame();
    // The path stays empty when no voice is started, and a row without a voice has no end to wait
    // for, so only a click moves it on.
    EXPECT_STREQ(dialogue->voicePath, "");
    EXPECT_TRUE(sound->PlayingSounds().empty());
    Run(3.0f);
    EXPECT_EQ(CurrentLine(), "A1");
    Click();
    EXPECT_EQ(CurrentLine(), "A2");
    Run(3.0f);
    EXPECT_EQ(CurrentLine(), "A2");
    EXPECT_TRUE(dialogue->shown);
    EXPECT_FALSE(EverPlayed("sounds\\VO\\voiced_A2.wav"));
}

TEST_F(ConversationTest, ARowWithoutItsVoiceFileWaitsForAClick) {
    AddRow("voiced", "A1", "First.");
    // Line numbers may have gaps: the row after A1 is simply the next A row of the conversation,
    // here A5.
    AddRow("voiced", "A5", "No file.");
    AddRow("voiced", "A6", "Last.");
    loop->RunScript("conv voiced", nullptr);
    ASSERT_TRUE(RunUntil([&] { return CurrentLine() == "A5"; }, 2.0f));
    EXPECT_STREQ(dialogue->voicePath, "");
    Run(2.0f);
    EXPECT_EQ(CurrentLine(), "A5");
    Click();
    EXPECT_EQ(CurrentLine(), "A6");
}

// Rows A1 B1 C1 A2: the answer picked by the strip clicked, and the rows
// that follow it.
struct ChoiceCase {
    const char* name;
    // The pointer's height decides the answer; x stays at 400, inside both strips, throughout the
    // test.
    float clickY;
    const char* answer;
};

class ChoiceTest : public DialogueFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, AQuestionOpensTheChoiceAndTheAnswerPickedLeadsBackToTheLines) {
    const ChoiceCase& c = GetParam();
    AddRow("ask", "A1", "Will you come?");
    AddRow("ask", "B1", "Yes.");
    AddRow("ask", "C1", "No.");
    AddRow("ask", "A2", "Then so be it.");
    AddNodeTag("after", 0);
    loop->RunScript("conv ask, tag after", nullptr);
    Frame();
    EXPECT_TRUE(VoicePlaying("sounds\\VO\\ask_A1.wav"));
    // No click is made here: the end of the question's voice opens the choice, just as it would
    // move an ordinary row on.
    ASSERT_TRUE(RunUntil([&] { return dialogue->choiceState != CDialogue::kNoChoice; }, 2.0f))
        << "the question's voice ends and the choice opens";
    EXPECT_TRUE(EverPlayed("sounds\\dlg_box.wav"));
    EXPECT_TRUE(dialogue->IsChoiceShown());
    // The question does not linger in the previous slot to fade out beside the box.
    EXPECT_EQ(dialogue->previousRow, nullptr);
    ASSERT_NE(dialogue->firstAnswer, nullptr);
    ASSERT_NE(dialogue->secondAnswer, nullptr);
    EXPECT_STREQ(dialogue->firstAnswer->lineId, "B1");
    EXPECT_STREQ(dialogue->secondAnswer->lineId, "C1");
    EXPECT_EQ(CurrentLine(), "B1") << "the row after the question, not drawn while the choice is up";
    EXPECT_STREQ(dialogue->voicePath, "") << "and without voice";

    ASSERT_TRUE(RunUntil([&] { return dialogue->choiceState == CDialogue::kChoiceUp; }, 1.0f));
    EXPECT_FLOAT_EQ(dialogue->choiceAlpha, 255.0f);
    // A click that hits neither strip must leave the choice open, since the conversation cannot go
    // on without an answer.
    ClickAt(400.0f, 300.0f);  // above both strips
    EXPECT_EQ(dialogue->choiceState, CDialogue::kChoiceUp);

    gMouseX = 400.0f;
    gMouseY = c.clickY;
    // The hover is taken from the pointer during an update, so one frame must pass before
    // hoveredAnswer and its sound can be checked.
    Frame();
    EXPECT_EQ(dialogue->hoveredAnswer, std::strcmp(c.answer, "B1") == 0 ? 0 : 1);
    EXPECT_TRUE(EverPlayed("sounds\\dlg_over.wav"));

    ClickAt(400.0f, c.clickY);
    EXPECT_EQ(dialogue->choiceState, CDialogue::kChoiceOut);
    EXPECT_TRUE(EverPlayed("sounds\\dlg_click.wav"));
    EXPECT_EQ(CurrentLine(), c.answer);
    EXPECT_EQ(dialogue->previousRow, nullptr);
    // Of the two answers only C1 has a voice file, so the paths differ from here: C1 moves on when
    // its voice ends, B1 waits for a click.
    const bool second = std::strcmp(c.answer, "C1") == 0;
    EXPECT_EQ(VoicePlaying("sounds\\VO\\ask_C1.wav"), second) << "the answer speaks with its own voice";
    ASSERT_TRUE(RunUntil([&] { return dialogue->choiceState == CDialogue::kNoChoice; }, 1.0f));
    EXPECT_FALSE(dialogue->IsChoiceShown());

    if (!second) {
        UntilShown();
        Click();
    }
    // From B1 the next row in the node is C1, yet it must be passed over. Waiting for any change
    // of line, and only then checking for A2, would expose a stop at the other answer.
    ASSERT_TRUE(RunUntil([&] { return CurrentLine() != c.answer; }, 2.0f));
    EXPECT_EQ(CurrentLine(), "A2") << "either answer leads to the next line, never to the other answer";
    UntilShown();
    Click();
    ASSERT_TRUE(RunUntil([&] { return GetNodeTag("after") == 1; }, 1.0f));
    EXPECT_EQ(GetConvStatus("ask"), 1);
}

// The heights are the first and last whole pixel of each strip, 346 to 425 and 426 to 505, so a
// border shifted by one pixel breaks a case.
INSTANTIATE_TEST_SUITE_P(Strips, ChoiceTest,
                         ::testing::Values(ChoiceCase{"FirstStripTop", 346.0f, "B1"},
                                           ChoiceCase{"FirstStripBottom", 425.0f, "B1"},
                                           ChoiceCase{"SecondStripTop", 426.0f, "C1"},
                                           ChoiceCase{"SecondStripBottom", 505.0f, "C1"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ConversationTest, AMissingAnswerRowCannotBePickedAndAnswersDoNotOutliveTheirNode) {
    state->options.soundVolume = 0;
    AddRow("first", "A1", "Which?");
    AddRow("first", "B1", "This.");
    AddRow("first", "C1", "That.");
    AddRow("first", "A2", "Good.");
    loop->RunScript("conv first", nullptr);
    UntilShown();
    Click();
    // Makes sure that a second answer was held at all; without it the later check for null would
    // prove nothing.
    ASSERT_NE(dialogue->secondAnswer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return dialogue->choiceState == CDialogue::kChoiceUp; }, 1.0f));
    ClickAt(400.0f, 350.0f);
    // The last argument is called while waiting, so the remaining rows are clicked away as soon as
    // each accepts a click.
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 5.0f, [&] { Click(); }));

    // A new node: the old rows are gone. Its question has no second answer.
    ClearNode();
    AddRow("second", "A1", "Sure?");
    AddRow("second", "B1", "Yes.");
    AddRow("second", "A2", "Then go.");
    loop->RunScript("conv second", nullptr);
    UntilShown();
    Click();
    // The row after B1 is now A2, so the first answer is found and the second must be null, not a
    // pointer left over from the node just freed.
    EXPECT_NE(dialogue->firstAnswer, nullptr);
    EXPECT_EQ(dialogue->secondAnswer, nullptr) << "no answer is kept from the freed rows";
    ASSERT_TRUE(RunUntil([&] { return dialogue->choiceState == CDialogue::kChoiceUp; }, 1.0f));
    ClickAt(400.0f, 450.0f);  // the empty second strip
    EXPECT_EQ(dialogue->choiceState, CDialogue::kChoiceUp) << "the choice waits for an answer that exists";
    ClickAt(400.0f, 350.0f);
    EXPECT_EQ(CurrentLine(), "B1");
}

struct HitCase {
    float x, y;
    // 0 is the first answer, 1 the second and -1 neither.
    int16_t answer;
};

TEST_F(ConversationTest, TheAnswerStripsAreHalfOpenAndUseThePointerNotTheClick) {
    // A strip takes its left and top edge but not its right and bottom: x from 233 up to but not
    // including 743, y from 346 to 426 and from 426 to 506. Thus 425 is still the first answer and
    // 426 already the second. No conversation is needed, since the test depends on the pointer
    // alone.
    const HitCase cases[] = {
        {233, 346, 0},  {232, 346, -1}, {742, 346, 0}, {743, 346, -1}, {400, 345, -1}, {400, 425, 0},
        {400, 426, 1},  {400, 505, 1},  {400, 506, -1}, {233, 426, 1}, {743, 426, -1},
    };
    for (const HitCase& c : cases) {
        gMouseX = c.x;
        gMouseY = c.y;
        EXPECT_EQ(dialogue->HitTestChoice(), c.answer) << c.x << ", " << c.y;
    }
    // Fractions of the pointer are cut off.
    gMouseX = 232.9f;
    // 425.9 counts as 425, in the first strip; rounding would make it 426 and the second. With x
    // at 232.9 the pointer is still left of the strips, at 233.9 it is inside.
    gMouseY = 425.9f;
    EXPECT_EQ(dialogue->HitTestChoice(), -1);
    gMouseX = 233.9f;
    EXPECT_EQ(dialogue->HitTestChoice(), 0);
}

// A generic remark picks one of the first three rows (a scripted generator
// value r gives the row r % 3 + 1), shows that one row only and marks nothing.
struct GenericCase {
    // May end in a number, which names the row directly and leaves the random source unused.
    const char* script;
    int randomValue;
    const char* shows;  // empty: nothing shown
};

class GenericTest : public DialogueFixture, public ::testing::WithParamInterface<GenericCase> {};

TEST_P(GenericTest, OneRowIsShownAndNoFlagIsSet) {
    const GenericCase& c = GetParam();
    // Takes the first place in the node, so a flag wrongly set for the remark would land in a
    // later slot; the loop at the end looks at all 32.
    AddRow("before", "A1", "Something else.");
    AddRow("gen_nothing", "A1", "One.");
    AddRow("gen_nothing", "A2", "Two.");
    AddRow("gen_nothing", "A3", "Three.");
    AddRow("gen_nothing", "A4", "Four.");
    AddNodeTag("after", 0);
    int draws = 0;
    // Replaces chance with the case's value and counts the calls, so the test can tell a drawn row
    // from one asked for by number.
    platform::SetRandomSource([&] {
        ++draws;
        return c.randomValue;
    });
    loop->RunScript((std::string(c.script) + ", tag after").c_str(), nullptr);
    Frame();
    // A number without a row, such as 5 of four rows, shows nothing, and the command completes at
    // once.
    if (c.shows[0] == '\0') {
        EXPECT_FALSE(dialogue->shown);
        Run(0.1f);
        EXPECT_EQ(GetNodeTag("after"), 1);
        return;
    }
    ASSERT_TRUE(dialogue->shown);
    EXPECT_TRUE(dialogue->generic);
    ASSERT_NE(dialogue->currentRow, nullptr);
    EXPECT_EQ(dialogue->currentRow->text, c.shows);
    // The blank after the name is found only in scripts that give a number, and those must not
    // draw. One draw is expected otherwise, also for the name in capitals, which strstr does not
    // match.
    EXPECT_EQ(draws, std::strstr(c.script, "gen_nothing ") ? 0 : 1);
    UntilShown();
    Click();
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 1.0f)) << "the remark ends after its one row";
    Run(0.1f);
    EXPECT_EQ(GetNodeTag("after"), 1);
    EXPECT_EQ(GetConvStatus("gen_nothing"), 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(state->GetConvFlag(i), 0) << i;
}

// 5 % 3 = 2 picks the third row and 32767 % 3 = 1 the second. The fourth row lies outside the
// random choice but can be asked for by number.
INSTANTIATE_TEST_SUITE_P(
    Remarks, GenericTest,
    ::testing::Values(GenericCase{"conv gen_nothing", 0, "One."}, GenericCase{"conv gen_nothing", 1, "Two."},
                      GenericCase{"conv gen_nothing", 2, "Three."}, GenericCase{"conv gen_nothing", 5, "Three."},
                      GenericCase{"conv gen_nothing", 32767, "Two."},
                      GenericCase{"conv gen_nothing 1", 2, "One."}, GenericCase{"conv gen_nothing 4", 0, "Four."},
                      GenericCase{"conv gen_nothing 5", 0, ""}, GenericCase{"conv GEN_NOTHING", 0, "One."}));

TEST_F(ConversationTest, AWaitingRowScriptHoldsTheConversationWithItsTextFadedOut) {
    // The wait holds the conversation on this row; the tag behind it shows when the script has got
    // past the wait.
    AddRow("hold", "A1", "Wait here.", "wait 2, tag a 1");
    AddRow("hold", "A2", "Done waiting.");
    AddNodeTag("a", 0);
    loop->RunScript("conv hold", nullptr);
    UntilShown();
    Click();
    EXPECT_TRUE(dialogue->waiting);
    EXPECT_EQ(dialogue->currentState, CDialogue::kFadingOut);
    EXPECT_EQ(CurrentLine(), "A1");
    Run(0.5f);
    EXPECT_EQ(dialogue->currentState, CDialogue::kHidden);
    EXPECT_TRUE(dialogue->shown) << "the faded text does not end the conversation while it waits";
    EXPECT_EQ(dialogue->GetTextAlpha(), 0);
    Click();  // clicks do nothing meanwhile
    EXPECT_EQ(CurrentLine(), "A1");
    // 0.5 s and 1.3 s make 1.8 s, just short of the two seconds. The next wait allows 0.5 s more,
    // so the row must change close to the 2 s mark.
    Run(1.3f);  // 1.8 s since the click
    EXPECT_EQ(CurrentLine(), "A1");
    EXPECT_EQ(GetNodeTag("a"), 0);
    ASSERT_TRUE(RunUntil([&] { return CurrentLine() == "A2"; }, 0.5f)) << "two seconds, then the next row";
    EXPECT_EQ(GetNodeTag("a"), 1);
    EXPECT_FALSE(dialogue->waiting);
    EXPECT_EQ(dialogue->currentState, CDialogue::kFadingIn);
    // A row already hidden must keep that state as it moves to the previous slot; set to fading
    // out it would flash up again.
    EXPECT_EQ(dialogue->previousState, CDialogue::kHidden) << "the faded row does not fade a second time";
}

TEST_F(ConversationTest, ARowScriptThatChangesSceneRunsOnTheMainLoopAfterTheConversation) {
    // The scene command is put off until the conversation is over, so the second row can still be
    // shown.
    AddRow("leave", "A1", "Let us go.", "scene x_y");
    AddRow("leave", "A2", "Now.");
    loop->RunScript("conv leave", nullptr);
    UntilShown();
    Click();
    EXPECT_EQ(CurrentLine(), "A2") << "a script that changes scene does not hold the conversation";
    // A full second is given for the script to start too early, before the log is checked for it.
    Run(1.0f);
    EXPECT_FALSE(loop->StartedCommand("scene x_y"));
    Click();
    ASSERT_TRUE(RunUntil([&] { return loop->StartedCommand("scene x_y"); }, 2.0f));
    EXPECT_FALSE(dialogue->shown);
    EXPECT_EQ(GetConvStatus("leave"), 1);
    EXPECT_EQ(dialogue->privateLoop, nullptr) << "it never ran on a private loop";
}

// A row script holding the word "scene" or "event" followed by a blank, in
// any case, runs on the main loop once the conversation is over; a script
// holding either only inside a longer word runs at once on a private loop.
TEST_F(ConversationTest, ARowScriptHoldingSceneOrEventAndABlankRunsOnTheMainLoopAfterTheConversation) {
    // An event whose script only sets a tag: when "event leave_now" runs on the main loop, the
    // command seen there is "tag left 1".
    auto leave = std::make_unique<NodeEvent>();
    leave->name = "leave_now";
    leave->script = "tag left 1";
    gNodeEvents.push_back(std::move(leave));
    AddNodeTag("left", 0);
    AddNodeTag("a", 0);
    AddNodeTag("scenery", 0);
    AddNodeTag("eventful", 0);
    const struct {
        const char* conversation;
        const char* script;
        bool mainLoop;
        // For the event cases this is the command inside the event, since that is what proves the
        // event itself was carried out.
        const char* started;  // the command that shows where it ran
    } cases[] = {
        {"by_scene", "scene x_y", true, "scene x_y"},
        {"by_event", "event leave_now", true, "tag left 1"},
        {"by_event_caps", "tag a 1, EVENT leave_now", true, "tag left 1"},
        {"by_scene_caps", "tag a 1, Scene x_y", true, "Scene x_y"},
        {"scenery", "tag scenery 1", false, "tag scenery 1"},
        {"eventful", "tag eventful 1", false, "tag eventful 1"},
    };
    // All conversations are loaded before the first is played, each under its own name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        AddRow(c.conversation, "A1", "Let us go.", c.script);
        AddRow(c.conversation, "A2", "Now.");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Commands, log and private loop left by the case before are dropped, so the checks below
        // speak of this script alone.
        loop->Clear();
        loop->started.clear();
        dialogue->privateLoop.reset();
        loop->RunScript((std::string("conv ") + c.conversation).c_str(), nullptr);
        UntilShown();
        Click();
        EXPECT_EQ(CurrentLine(), "A2") << "the script does not hold the conversation";
        Run(1.0f);
        EXPECT_FALSE(loop->StartedCommand(c.started)) << "nothing of it runs on the main loop meanwhile";
        EXPECT_EQ(dialogue->privateLoop != nullptr, !c.mainLoop);
        Click();
        // A script put off starts only when the conversation is over, so the wait covers the main
        // loop's remaining work too, not just the fade.
        ASSERT_TRUE(RunUntil([&] { return !dialogue->shown && !loop->IsBusy(); }, 3.0f));
        EXPECT_EQ(loop->StartedCommand(c.started), c.mainLoop);
    }
    EXPECT_EQ(GetNodeTag("left"), 1);
    EXPECT_EQ(GetNodeTag("scenery"), 1);
    EXPECT_EQ(GetNodeTag("eventful"), 1);
}

TEST_F(ConversationTest, OtherRowScriptsRunOnAPrivateLoopWhileTheConversationGoesOn) {
    AddRow("mark", "A1", "Marked.", "tag a 5");
    AddRow("mark", "A2", "Next.");
    AddNodeTag("a", 0);
    loop->RunScript("conv mark", nullptr);
    UntilShown();
    Click();
    EXPECT_EQ(CurrentLine(), "A2");
    ASSERT_NE(dialogue->privateLoop, nullptr);
    // The private loop must not take the place of the global one, which is still busy with the
    // "conv" command.
    EXPECT_NE(dialogue->privateLoop.get(), gEventLoop);
    Run(0.1f);
    EXPECT_EQ(GetNodeTag("a"), 5);
    // The tag is set, yet the main loop has not started the command, so it ran on the private
    // loop.
    EXPECT_FALSE(loop->StartedCommand("tag a 5"));
}

TEST_F(ConversationTest, AReplacedPrivateLoopTakesNoLaterReports) {
    AddRow("loops", "A1", "One.", "tag a 1");
    AddRow("loops", "A2", "Two.", "tag b 1");
    AddRow("loops", "A3", "Three.");
    AddNodeTag("a", 0);
    AddNodeTag("b", 0);
    loop->RunScript("conv loops", nullptr);
    UntilShown();
    Click();
    ASSERT_NE(dialogue->privateLoop, nullptr);
    // Something the first row's loop started still holds it: a long sound.
    ASSERT_TRUE(sound->Play("sounds\\VO\\voiced_A1.wav", 0, -1, dialogue->privateLoop->Ref()));
    // The reference does not keep the loop alive: it turns false once the loop is destroyed, and a
    // report through it then returns false instead of reaching freed memory.
    const SinkRef first = dialogue->privateLoop->Ref();
    UntilShown();
    Click();  // the second row's script replaces the loop
    EXPECT_FALSE(first) << "the old loop is gone and its reference knows it";
    ASSERT_TRUE(dialogue->privateLoop);
    EXPECT_FALSE(first.Report("sound"));
    // Lets the sound run out after its loop is gone, the moment at which a stale pointer would be
    // used.
    Run(1.0f);  // the sound ends and reports to no one
    EXPECT_EQ(GetNodeTag("b"), 1);
    EXPECT_EQ(CurrentLine(), "A3");
}

// What "killbox" does to a shown conversation.
TEST_F(ConversationTest, StopHidesTheConversationWithoutCompletingIt) {
    AddRow("plain", "A1", "Hello.");
    AddRow("plain", "A2", "Goodbye.");
    AddNodeTag("after", 0);
    loop->RunScript("conv plain, tag after", nullptr);
    UntilShown();
    // Unlike a click on the last row, this skips the fade and drops the row at once, and it
    // neither marks the conversation nor tells the main loop.
    dialogue->Stop();
    EXPECT_FALSE(dialogue->shown);
    EXPECT_EQ(dialogue->GetTextAlpha(), 0);
    EXPECT_EQ(dialogue->currentRow, nullptr);
    Click();
    Run(1.0f);
    EXPECT_EQ(GetNodeTag("after"), 0) << "the main loop still waits for the conversation";
    EXPECT_EQ(GetConvStatus("plain"), 0);
    // The command is still the loop's current one, so "tag after" behind it cannot start.
    ASSERT_NE(loop->GetCurrentEvent(), nullptr);
    EXPECT_STREQ(loop->GetCurrentEvent()->word, "conv");
}

TEST_F(ConversationTest, NothingMovesWhileThePauseHostIsShown) {
    AddRow("plain", "A1", "Hello.");
    CPauseMenu pause;
    loop->RunScript("conv plain", nullptr);
    // One frame starts the row with its fade still at 0, so any progress during the pause would
    // show in the check below.
    Frame();
    pause.shown = true;
    Run(1.0f);
    EXPECT_EQ(dialogue->currentState, CDialogue::kFadingIn);
    EXPECT_FLOAT_EQ(dialogue->currentFade, 0.0f);
    // Once the pause is lifted, the fade must pick up and finish; the conversation was held, not
    // dropped.
    pause.shown = false;
    UntilShown();
}

TEST_F(ConversationTest, TheTextAlphaFollowsTheSlots) {
    AddRow("plain", "A1", "Hello.");
    AddRow("plain", "A2", "Goodbye.");
    loop->RunScript("conv plain", nullptr);
    Frame();
    // The product is cut to a whole number, not rounded: a fade of 0.5 gives 127.
    EXPECT_EQ(dialogue->GetTextAlpha(), int16_t(dialogue->currentFade * 255.0f));
    UntilShown();
    EXPECT_EQ(dialogue->GetTextAlpha(), 255);
    Click();
    Frame();
    // While two rows change places the alpha stays full, so what follows it does not dip between
    // rows. Only the last row, with none coming after it, takes it down.
    EXPECT_EQ(dialogue->GetTextAlpha(), 255) << "one row fading in while the other fades out";
    UntilShown();
    Click();
    Run(0.2f);
    const int16_t fading = dialogue->GetTextAlpha();
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 255);
}

// The conversation flag of a conversation beyond the profile's 32 slots, and
// a name longer than the rows' name field.
TEST_F(ConversationTest, FlagsStayInTheirOwnSlots) {
    // The names run from c0 to c32, so c32 is the 33rd conversation and the first without one of
    // the slots 0 to 31.
    for (int i = 0; i < 33; ++i) AddRow(("c" + std::to_string(i)).c_str(), "A1", "Row.");
    AddRow("averyveryverylongname", "A1", "Long.");  // read in cut to 15 characters
    loop->RunScript("conv c32", nullptr);
    UntilShown();
    Click();
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 1.0f));
    // The status is kept for the node's conversation even without a profile slot, and no other
    // slot may be set in its place.
    EXPECT_EQ(GetConvStatus("c32"), 1);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(state->GetConvFlag(i), 0) << "slot " << i;

    Run(0.1f);
    // The command gives all 21 letters while the row holds only 15, so the name asked for has to
    // be cut the same way before the two can match.
    loop->RunScript("conv averyveryverylongname", nullptr);
    UntilShown();
    EXPECT_STREQ(dialogue->conversationName, "averyveryverylo");
    Click();
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }, 1.0f));
    EXPECT_EQ(GetConvStatus("averyveryverylo"), 1);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(state->GetConvFlag(i), 0) << "slot " << i;
    EXPECT_EQ(GetConvStatus("c0"), 0);
}

// Everything that can sway the choice for one speaker: the kind of conversation, the node, the
// outfit item and the tag that says it was placed.
struct PortraitCase {
    const char* speaker;
    const char* conversation;
    int node;
    bool hasOutfit;
    int outfitPlaced;
    const char* portrait;
};

class PortraitTest : public DialogueFixture, public ::testing::WithParamInterface<PortraitCase> {};

TEST_P(PortraitTest, TheSpeakerChoosesThePortrait) {
    const PortraitCase& c = GetParam();
    // Node, tag and item must be in place before StartConversation, which picks the portrait for
    // the first row as it starts.
    state->CurrentProfile().node = uint8_t(c.node);
    AddNodeTag("outfit_placed", int16_t(c.outfitPlaced));
    if (c.hasOutfit) {
        auto item = std::make_unique<NodeItem>();
        CopyCut(item->name, sizeof item->name, "outfit");
        item->state = 1;
        inventory->AddItem(std::move(item));
    }
    AddRow(c.conversation, "A1", "Hello.", nullptr, c.speaker);
    ASSERT_TRUE(dialogue->StartConversation(c.conversation, 1));
    EXPECT_STREQ(dialogue->currentPortraitName, c.portrait);
    ASSERT_NE(dialogue->currentPortrait, nullptr);
    // The sprite is named after the file chosen, so this shows that the picture loaded belongs to
    // the name, not just that one was loaded.
    EXPECT_STREQ(dialogue->currentPortrait->name, ("scenes\\portraits\\" + std::string(c.portrait) + ".png").c_str());
}

// The hat needs a gen_ conversation in node 1 or 2 and comes before the outfit; in node 3 it is
// gone. The outfit shows in node 4 alone, when the item is held and the tag is 0. Speaker names
// match in any case, but without a variant the row's own spelling is kept, as "Belvina" shows.
// Other speakers use their own name.
INSTANTIATE_TEST_SUITE_P(
    Speakers, PortraitTest,
    ::testing::Values(PortraitCase{"belvina", "gen_hello", 2, false, 0, "belvina_hat"},
                      PortraitCase{"BELVINA", "gen_hello", 1, true, 0, "belvina_hat"},
                      PortraitCase{"belvina", "gen_hello", 3, false, 0, "belvina"},
                      PortraitCase{"Belvina", "talk", 2, false, 0, "Belvina"},
                      PortraitCase{"belvina", "talk", 4, true, 0, "belvina_outfit"},
                      PortraitCase{"belvina", "gen_hello", 4, true, 0, "belvina_outfit"},
                      PortraitCase{"belvina", "talk", 4, true, 1, "belvina"},
                      PortraitCase{"belvina", "talk", 4, false, 0, "belvina"},
                      PortraitCase{"belvina", "talk", 5, true, 0, "belvina"},
                      PortraitCase{"marek", "gen_hello", 1, false, 0, "marek"}));

TEST_F(ConversationTest, PortraitsAreCachedOncePerPicture) {
    AddRow("talk", "A1", "One.", nullptr, "anna");
    // The same speaker in capitals must find the picture already cached, so four rows need only
    // two entries.
    AddRow("talk", "A2", "Two.", nullptr, "ANNA");
    AddRow("talk", "A3", "Three.", nullptr, "marek");
    AddRow("talk", "A4", "Four.", nullptr, "anna");
    loop->RunScript("conv talk", nullptr);
    Frame();
    CSprite* anna = dialogue->currentPortrait;
    // Three clicks lead from A1 to A4, past marek and back to anna.
    for (int i = 0; i < 3; ++i) {
        UntilShown();
        Click();
    }
    // The same pointer, not merely an equal picture: coming back to a speaker must reuse the
    // sprite from the first row.
    EXPECT_EQ(dialogue->currentPortrait, anna);
    EXPECT_EQ(dialogue->portraitCache.size(), 2u);
    EXPECT_STREQ(dialogue->previousPortraitName, "marek");
}

}  // namespace
}  // namespace dialogue_test
