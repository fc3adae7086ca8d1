// The clip puzzles: clicks and script actions that play the scene's video
// clips, the clips' last frames counted as motions, the tags that keep the
// progress, and the scripts they run on the main loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bink_object.h"
#include "fake/fake_movies.h"
#include "interface/interface_fixture.h"
#include "puzzles/clip_support.h"
#include "puzzles/counted_puzzles.h"
#include "puzzles/crank_puzzles.h"
#include "puzzles/pineapple_rope.h"
#include "puzzles/puzzle_words.h"
#include "puzzles/shaking_puzzles.h"
#include "puzzles/stroke_puzzles.h"
#include "runtime/tutorial_box.h"
#include "support/node_tags.h"
#include "support/scoped_env.h"

namespace iface_test {
namespace {

using Strings = std::vector<std::string>;

// Outlives the world, whose scene owns the videos.
struct MovieClock {
    // Clip table handed to the video code. It is keyed by path, and AddClip fills it.
    fake::FakeMovies movies;
    // Fake time in milliseconds. It moves on in Frame, so a clip shows a new picture when a test
    // asks for one and not with real time.
    uint64_t now = 1000;
};

// Drives one puzzle at a time through clicks, actions and fake frames, then compares the commands
// it left on the main loop. The order of the bases matters: MovieClock is built before
// InterfaceWorld and destroyed after it, so the movies are still there when the scene deletes its
// videos.
class ClipPuzzleTest : public ::testing::Test, public MovieClock, public InterfaceWorld {
protected:
    // Gives each puzzle a win event whose tag is easy to recognise in the loop's commands. The
    // event names do not always match the puzzle's word: the shovel is built as "wii_shovel" but
    // ends through "fsp_shovel", and the windows through "window1" and "window2".
    ClipPuzzleTest()
        : InterfaceWorld({"sounds\\crank.wav", "sounds\\hose_crank.wav", "sounds\\wincrank.wav",
                          "sounds\\salt_shake_1.wav"}) {
        // The fake reads the time through this call, so it sees the new value of now as soon as
        // Frame has changed it.
        movies.clock = [this] { return now; };
        AddNodeEvent("wii_slash", "tag slash_done");
        AddNodeEvent("wii_knife", "tag knife_done");
        AddNodeEvent("fsp_shovel", "tag shovel_done");
        AddNodeEvent("wii_sand", "tag sand_done");
        AddNodeEvent("wii_crank", "tag crank_done");
        AddNodeEvent("wii_unravel", "tag hose_done");
        AddNodeEvent("window1", "tag window1_done");
        AddNodeEvent("window2", "tag window2_done");
        AddNodeEvent("wii_fire", "tag fire_done");
        AddNodeEvent("hospital", "scene hospital");
    }

    // A video object of the scene, showing, on a clip of `frames` frames at
    // ten frames a second. Each frame of the test shows one frame of it.
    CBinkObject* AddClip(const std::string& fileName, int frames = 6, uint8_t looping = 0) {
        // At ten frames a second one picture lasts 100 ms, which is the default step of Frame.
        fake::FakeClip shape;
        shape.frames = frames;
        shape.fps = 10;
        // The directory and the movie table use forward slashes while Create gets the same path
        // with backslashes, so opening a clip also depends on the two spellings meeting.
        const std::string path = "scenes/" + fileName;
        dir.Write(path, "clip");
        movies.files[path] = shape;
        auto* video = new CBinkObject();
        EXPECT_TRUE(video->Create(("scenes\\" + fileName).c_str()));
        video->visible = 1;
        video->loop = looping;
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        // The factory owns the video from here on; the pointer kept in clips and the one returned
        // are borrowed.
        scene->factory->objects.push_back(video);
        clips.push_back(video);
        return video;
    }


    // Adds a dialogue row that opens a conversation. The status stands for whether that
    // conversation has been played, which is what the knock puzzle looks at.
    void AddConversation(const char* conversation, int16_t status) {
        auto row = std::make_unique<DialogueRow>();
        CopyCut(row->conversation, sizeof row->conversation, conversation);
        row->status = status;
        row->startsConversation = true;
        gNodeDialogue.push_back(std::move(row));
    }

    // Built as the scene builds it: while the scene is current, Init right after.
    template <typename T>
    T* Build(const char* word) {
        // The new puzzle is constructed before reset deletes the one it replaces, so for a moment
        // both exist. Pointers to the earlier puzzle are dead once reset returns. Clips and tags
        // have to be in place before this call, because the puzzle picks them up while it is
        // built.
        auto* puzzle = new T();
        scene->puzzle.reset(puzzle);
        puzzle->Init(word, scene);
        return puzzle;
    }

    // One frame of the game: the clock moves on, the scene's clips update,
    // then the puzzle.
    void Frame(float seconds = 0.1f) {
        // The half rounds to the nearest millisecond. Without it a product that fell just under
        // 100 would be cut to 99, and the clip could lag one picture behind the test.
        now += uint64_t(seconds * 1000.0f + 0.5f);
        // Clips go first so that the puzzle sees a clip's last picture in the same frame in which
        // it is reached.
        for (CBinkObject* video : clips) video->Update(seconds);
        if (scene->puzzle) scene->puzzle->Update(seconds);
    }
    // Six default frames are enough to carry a six-frame clip from its first picture to its end
    // and let the puzzle react.
    void Frames(int n, float seconds = 0.1f) {
        for (int i = 0; i < n; ++i) Frame(seconds);
    }

    // Shows the card fully, then a click starts its fade and the fade ends.
    void DismissCard() {
        // Walks cardState through 1 (fading in), 2 (shown), 3 (fading out) and back to 0. A puzzle
        // that has no card up fails the first check. A failed ASSERT leaves this helper but not
        // the test that called it.
        CPuzzle* puzzle = scene->puzzle.get();
        while (puzzle->cardState == 1) Frame();
        ASSERT_EQ(puzzle->cardState, 2);
        puzzle->OnLButtonDown(400, 300);
        ASSERT_EQ(puzzle->cardState, 3);
        while (puzzle->cardState == 3) Frame();
    }

    // Goes straight to the puzzle, not through the scene. The clip puzzles here take a click
    // anywhere, so the point is arbitrary.
    void Click() { scene->puzzle->OnLButtonDown(400, 300); }

    // What the puzzle ran on the main loop since the last call; the loop is
    // idle again afterwards.
    Strings Ran() {
        // Copied before the loop is cleared. Tests also call Ran just to empty the loop, since
        // several puzzles refuse clicks while it is busy.
        Strings commands = loop->Commands();
        loop->started.clear();
        loop->Clear();
        return commands;
    }

    // A copy of the world's services with the fake movies put in. The bases are complete by the
    // time members are initialised, so both services and movies can be read here.
    platform::Services withMovies = [this] {
        platform::Services s = services;
        s.movies = &movies;
        return s;
    }();
    // Has to be declared after withMovies, from which it is built. It is in force before the
    // constructor's body runs, so every clip a test adds opens through the fake.
    platform::ScopedServices moviesInstalled{withMovies};
    // Borrowed pointers that let Frame update the videos. The scene's factory deletes them.
    std::vector<CBinkObject*> clips;
};

// ---------------------------------------------------------------- strokes

TEST_F(ClipPuzzleTest, TheAxeTakesThreeStrokesEachAPlayOfItsClip) {
    CBinkObject* axe = AddClip("axe_anim.bik");
    AddNodePuzzle("wii_slash", "Click to swing the axe.");
    auto* puzzle = Build<CWiiAxe>("wii_slash");
    EXPECT_EQ(puzzle->clip, axe);
    EXPECT_STREQ(puzzle->text, "Click to swing the axe.");
    EXPECT_STREQ(puzzle->name, "wii_slash");
    EXPECT_EQ(puzzle->cardState, 1);
    // The state is the number of the stroke to come: 1 at the start, 4 once three are done.
    EXPECT_EQ(puzzle->state, 1);
    EXPECT_EQ(axe->paused, 1);
    // The clip stands paused on its first picture, and pictures are counted from 1.
    EXPECT_EQ(axe->Video()->CurrentFrame(), 1);
    EXPECT_FALSE(puzzle->BlocksInterface());

    // Clicks while the card fades in, and the one that starts its fade-out,
    // play nothing; nor does a click while it fades out.
    Click();
    // A click during the fade-in does not hurry the card along either.
    EXPECT_EQ(puzzle->cardState, 1);
    while (puzzle->cardState == 1) Frame();
    Click();
    EXPECT_EQ(puzzle->cardState, 3);
    Click();
    EXPECT_EQ(puzzle->cardState, 3);
    while (puzzle->cardState == 3) Frame();
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(axe->paused, 1);

    // From the second stroke on, the picture of the stroke before is faded out as the new one
    // comes in: stroke 2 removes slash_axed1 and shows slash_axed2.
    const Strings strokes[3] = {
        {"sounda b_knob2", "wait .5", "fade in slash_axed1"},
        {"sounda b_knob2", "wait .5", "fadea out slash_axed1", "fade in slash_axed2"},
        {"sounda b_knob2", "wait .5", "fadea out slash_axed2", "fade in slash_axed3"},
    };
    for (int stroke = 1; stroke <= 3; ++stroke) {
        Click();
        EXPECT_EQ(axe->paused, 0) << stroke;
        // The exact comparison also proves that the end of the previous stroke queued nothing, as
        // its commands would stand first here.
        EXPECT_EQ(Ran(), strokes[stroke - 1]) << stroke;
        // Still playing: the click is ignored.
        Frame();
        // Ran has just emptied the loop, so what refuses this click is the playing clip and not a
        // busy loop.
        Click();
        EXPECT_TRUE(Ran().empty()) << stroke;
        Frames(6);
        EXPECT_EQ(GetNodeTag("axe_count"), -1);  // no such tag in the node: nothing kept
        // The stroke is counted when its clip ends, not at the click.
        EXPECT_EQ(puzzle->state, stroke + 1);
        EXPECT_EQ(axe->paused, 1);
        EXPECT_FALSE(axe->IsAtLastFrame());  // rewound
    }
    // After the third stroke the win follows, behind a wait of its own.
    EXPECT_EQ(Ran(), (Strings{"wait 1", "tag slash_done"}));
    Click();
    Frames(5);
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(puzzle->state, 4);
}

TEST_F(ClipPuzzleTest, StrokesAreKeptInTheTagAndResumeFromIt) {
    // The tag has to exist in the node for the count to be kept. In the test before this one it
    // does not, and GetNodeTag gives -1.
    AddNodeTag("axe_count", 0);
    CBinkObject* axe = AddClip("axe_anim.bik");
    auto* puzzle = Build<CWiiAxe>("wii_slash");
    DismissCard();
    Click();
    // Empties the loop so that the stroke's own script cannot be what blocks a later click.
    Ran();
    Frames(6);
    // The tag holds strokes done and the state the next one, so the state is the tag plus one: 1
    // and 2 here.
    EXPECT_EQ(GetNodeTag("axe_count"), 1);
    EXPECT_EQ(puzzle->state, 2);

    // A busy main loop takes no stroke.
    gEventLoop->RunScript("wait 3", nullptr);
    Click();
    EXPECT_EQ(axe->paused, 1);
    // Nothing was added behind the wait. Reading it also leaves the loop idle for the next part.
    EXPECT_EQ(Ran(), Strings{"wait 3"});

    // A new puzzle (the scene built again) resumes at the third stroke.
    SetNodeTag("axe_count", 2);
    puzzle = Build<CWiiAxe>("wii_slash");
    EXPECT_EQ(puzzle->state, 3);
    DismissCard();
    Click();
    EXPECT_EQ(Ran().back(), "fade in slash_axed3");
    Frames(6);
    EXPECT_EQ(GetNodeTag("axe_count"), 3);
    EXPECT_EQ(Ran(), (Strings{"wait 1", "tag slash_done"}));

    // All three done: nothing to do, the end never runs again.
    puzzle = Build<CWiiAxe>("wii_slash");
    // A tag of 3 gives state 4, past the last stroke. The win is not run on building, so returning
    // to the scene does not repeat it.
    EXPECT_EQ(puzzle->state, 4);
    DismissCard();
    for (int i = 0; i < 3; ++i) {
        Click();
        Frames(6);
    }
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(axe->paused, 1);
}

TEST_F(ClipPuzzleTest, TheKnifeCutsTheRopeInThreeStrokes) {
    AddNodeTag("rope_cuts", 0);
    CBinkObject* knife = AddClip("knife.bik");
    auto* puzzle = Build<CWiiKnife>("wii_knife");
    EXPECT_EQ(puzzle->clip, knife);
    DismissCard();
    // The third cut shows no new picture but fades out the second one, so its script has four
    // steps where the others have five.
    const char* lastSteps[3] = {"fade in rope_cut1", "fade in rope_cut2", "fadea out rope_cut2"};
    for (int stroke = 1; stroke <= 3; ++stroke) {
        Click();
        const Strings ran = Ran();
        ASSERT_EQ(ran.size(), stroke < 3 ? 5u : 4u);
        EXPECT_EQ(ran[0], "sounda card_wrong");
        EXPECT_EQ(ran[1], "wait .5f");
        EXPECT_EQ(ran[2], "sounda cut_rope");
        EXPECT_EQ(ran.back(), lastSteps[stroke - 1]);
        Frames(6);
        // The tag goes up once the clip has ended: 1, 2, 3 over the loop.
        EXPECT_EQ(GetNodeTag("rope_cuts"), stroke);
    }
    EXPECT_EQ(Ran(), (Strings{"wait 1", "tag knife_done"}));
}

TEST_F(ClipPuzzleTest, TheShovelWaitsForStartAndKeepsTheBarUntilThen) {
    AddNodeTag("shovel_count", 1);
    CBinkObject* dustpan = AddClip("_dustpan.bik");
    // The row has a text, but this puzzle shows no card, so the text stays empty.
    AddNodePuzzle("wii_shovel", "never shown");
    auto* puzzle = Build<CWiiShovel>("wii_shovel");
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_EQ(puzzle->cardState, 0);
    EXPECT_STREQ(puzzle->text, "");
    EXPECT_STREQ(puzzle->name, "wii_shovel");
    // State 0 means not started. Clicks are refused until the "start" action arrives.
    EXPECT_EQ(puzzle->state, 0);
    Click();
    Frames(6);
    EXPECT_TRUE(Ran().empty());

    // Hidden first, so that the check below shows that starting makes the clip visible.
    dustpan->Hide();
    // Action words match in either case; other tests send "start".
    puzzle->OnAction("START", "");
    EXPECT_EQ(puzzle->showInterface, 0);
    EXPECT_EQ(dustpan->visible, 1);
    EXPECT_EQ(puzzle->state, 2);  // one shovelful already in the tag
    Click();
    // With one shovelful in the tag, the first click here is the second stroke: it takes away
    // coal_coal1 and shows coal_coal2.
    EXPECT_EQ(Ran(), (Strings{"sounda getcoal", "wait .25", "fadea out coal_coal1", "fade in coal_coal2"}));
    Frames(6);
    Click();
    EXPECT_EQ(Ran().back(), "fade in coal_coal3");
    Frames(6);
    EXPECT_EQ(Ran(), (Strings{"wait .5", "tag shovel_done"}));
    EXPECT_EQ(GetNodeTag("shovel_count"), 3);

    puzzle->OnSceneExit();
    // Leaving the scene gives the interface bar back but keeps the progress in state.
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_EQ(puzzle->state, 4);
    // A word the puzzle does not know changes nothing; in particular it does not start the puzzle
    // again.
    puzzle->OnAction("dig", "");
    EXPECT_EQ(puzzle->showInterface, 1);
}

// ---------------------------------------------------------------- counted plays

TEST_F(ClipPuzzleTest, TheBagTakesThreePunchesThenStaysFinished) {
    CBinkObject* bag = AddClip("_punching.bik");
    auto* puzzle = Build<CWiiBoxing>("wii_sand");
    EXPECT_EQ(puzzle->clip, bag);
    EXPECT_EQ(puzzle->cardState, 1);
    DismissCard();
    for (int punch = 1; punch <= 3; ++punch) {
        Click();
        // Unlike the stroke puzzles, the state stays 1 for the whole series, and the progress is
        // in count.
        EXPECT_EQ(puzzle->state, 1);
        EXPECT_EQ(Ran(), (Strings{"wait .1f", "sounda punch"}));
        Frame();
        Click();  // still playing
        EXPECT_TRUE(Ran().empty());
        Frames(6);
        // A punch counts when its clip reaches the last picture, which is why the frames come
        // before this check.
        EXPECT_EQ(puzzle->count, punch);
    }
    EXPECT_EQ(puzzle->state, 2);
    EXPECT_EQ(Ran(), Strings{"tag sand_done"});
    // The clip stays where it stopped; later clicks do nothing.
    EXPECT_TRUE(bag->IsAtLastFrame());
    Click();
    Frames(6);
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(puzzle->count, 3);
}

TEST_F(ClipPuzzleTest, TheKnockFollowUpComesFromTheGameState) {
    // One game state and the script it leads to. The two conversation fields are the status of
    // "7b02" and "7b04".
    struct Case {
        int awake;  // -1: no such tag
        int conv7b02;
        int conv7b04;
        Strings expected;
    };
    // A missing tag acts like an awake value of 1 and leads to the door scene. With 0 the first
    // conversation not yet played is chosen: 7b02, then 7b04, and 7b05 when both have been played.
    const Case cases[] = {
        {-1, 0, 0, {"fade out", "scene node7_door", "fade in", "conv 7b03"}},
        {1, 0, 0, {"fade out", "scene node7_door", "fade in", "conv 7b03"}},
        {0, 0, 0, {"conv 7b02", "fade out", "scene node7_7b", "fade in"}},
        {0, 1, 0, {"conv 7b04", "fade out", "scene node7_7b", "fade in"}},
        {0, 1, 1, {"conv 7b05", "fade out", "scene node7_7b", "fade in"}},
    };
    for (const Case& c : cases) {
        // Each case begins with an empty node, so the tag and the dialogue rows of the case before
        // cannot decide this one.
        ClearNode();
        AddNodeEvent("end", "");
        if (c.awake >= 0) AddNodeTag("quorvel_awake", int16_t(c.awake));
        AddConversation("7b02", int16_t(c.conv7b02));
        AddConversation("7b04", int16_t(c.conv7b04));
        auto* puzzle = Build<CWiiKnock>("wii_knock");
        // "skip" jumps to the follow-up with the card still up and no clip in the scene, so the
        // table tests the choice alone.
        puzzle->OnAction("skip", "");
        EXPECT_EQ(puzzle->state, 2);
        EXPECT_EQ(Ran(), c.expected) << c.awake << " " << c.conv7b02 << " " << c.conv7b04;
    }
}

TEST_F(ClipPuzzleTest, TheThirdKnockRunsTheFollowUp) {
    AddNodeTag("quorvel_awake", 0);
    AddConversation("7b02", 0);
    CBinkObject* door = AddClip("knock_anim.bik");
    auto* puzzle = Build<CWiiKnock>("wii_knock");
    EXPECT_EQ(puzzle->clip, door);
    DismissCard();
    for (int knock = 1; knock <= 3; ++knock) {
        Click();
        // The first two knocks leave nothing at their end, or it would stand in front of the next
        // knock's commands.
        EXPECT_EQ(Ran(), (Strings{"wait .4f", "sounda doorknock"}));
        Frames(6);
    }
    EXPECT_EQ(puzzle->state, 2);
    // Awake is 0 and 7b02 has status 0, so this is the third row of the table in the test above.
    EXPECT_EQ(Ran(), (Strings{"conv 7b02", "fade out", "scene node7_7b", "fade in"}));
    Click();
    Frames(6);
    EXPECT_TRUE(Ran().empty());
}

// ---------------------------------------------------------------- one play

TEST_F(ClipPuzzleTest, TheCrankPlaysItsClipOnceWithItsSound) {
    // Added as a looping clip, which would not stay on its last picture. The puzzle has to switch
    // looping off when it starts, and the check below looks for that.
    CBinkObject* crank = AddClip("crank.bik", 6, 1);
    auto* puzzle = Build<CWiiCrank>("wii_crank");
    EXPECT_EQ(puzzle->showInterface, 0);
    DismissCard();
    gEventLoop->RunScript("wait 1", nullptr);  // no busy test for the crank
    Click();
    EXPECT_EQ(puzzle->state, 1);
    EXPECT_EQ(crank->loop, 0);
    EXPECT_EQ(crank->paused, 0);
    EXPECT_EQ(Plays("sounds\\crank.wav"), 1);
    // Drops the wait queued above, so that later checks see what the puzzle itself runs.
    Ran();
    Click();  // playing: no second start
    EXPECT_EQ(Plays("sounds\\crank.wav"), 1);
    Frames(2);
    EXPECT_TRUE(Ran().empty());
    Frames(5);
    // State 99 marks a finished play. It keeps the win from running again in the frames that
    // follow.
    EXPECT_EQ(puzzle->state, 99);
    EXPECT_EQ(Ran(), Strings{"tag crank_done"});
    Frames(6);
    EXPECT_TRUE(Ran().empty());

    // The in-game menu stops its sound.
    EXPECT_EQ(Plays("sounds\\crank.wav"), 1);
    puzzle->Suspend();
    EXPECT_EQ(Plays("sounds\\crank.wav"), 0);
}

TEST_F(ClipPuzzleTest, TheCrankInTheFirstNodeShowsTheTutorialFirst) {
    // The tutorial needs both the first node and a tut_wii tag that is still 0. The hose test has
    // the node without the tag and gets no tutorial.
    gameState->CurrentProfile().node = 1;
    AddNodeTag("tut_wii", 0);
    CBinkObject* crank = AddClip("crank.bik");
    auto* puzzle = Build<CWiiCrank>("wii_crank");
    Frames(2);
    EXPECT_TRUE(loop->Commands().empty());  // not while the card is up
    DismissCard();
    // Queued once, though its "tag" has not run yet.
    Frames(6);
    EXPECT_EQ(loop->Commands(), (Strings{"tag tut_wii", "tutorial tutorial16 vert"}));
    Ran();

    // The panel is up: the clip's end waits for it.
    SetNodeTag("tut_wii", 1);
    // The test owns this panel, so it deletes it below and clears the pointer at once to keep
    // later frames from reading a dead object.
    ui->tutorialPanel = new CTutorialBox();
    Click();
    Frames(6);
    EXPECT_TRUE(crank->IsAtLastFrame());
    // The clip is over but the state is still 1: the win is held back, not lost, and one frame
    // after the panel has gone it runs.
    EXPECT_EQ(puzzle->state, 1);
    EXPECT_TRUE(Ran().empty());
    delete ui->tutorialPanel;
    ui->tutorialPanel = nullptr;
    Frame();
    EXPECT_EQ(puzzle->state, 99);
    EXPECT_EQ(Ran(), Strings{"tag crank_done"});
}

TEST_F(ClipPuzzleTest, TheHoseUnravelsOnAClick) {
    gameState->CurrentProfile().node = 1;  // no tut_wii tag: no tutorial
    CBinkObject* hose = AddClip("hallway_hose.bik", 3);
    auto* puzzle = Build<CWiiHose>("wii_unravel");
    EXPECT_EQ(puzzle->clip, hose);
    DismissCard();
    EXPECT_TRUE(Ran().empty());
    Click();
    EXPECT_EQ(Plays("sounds\\hose_crank.wav"), 1);
    Frames(6);
    EXPECT_EQ(puzzle->state, 99);
    EXPECT_EQ(Ran(), Strings{"tag hose_done"});
    // The end of the clip does not stop the sound; it goes on until the puzzle is destroyed or
    // suspended.
    EXPECT_EQ(Plays("sounds\\hose_crank.wav"), 1);
    scene->puzzle.reset();  // its end stops the sound
    EXPECT_EQ(Plays("sounds\\hose_crank.wav"), 0);
}

TEST_F(ClipPuzzleTest, TheWindowCranksStartOnTheirOwnWords) {
    CBinkObject* belvedere = AddClip("belv_crank.bik", 3, 1);
    auto* first = Build<CWiiCrankWin1>("fsp_window1");
    EXPECT_EQ(first->showInterface, 1);
    EXPECT_EQ(first->cardState, 0);
    // The window cranks do not answer to clicks. They wait for a script action.
    Click();
    Frames(6);
    EXPECT_EQ(first->state, 0);
    // "crank" belongs to the second window. The first takes "start", and below the second one
    // refuses "start" in turn.
    first->OnAction("crank", "");
    EXPECT_EQ(first->state, 0);
    first->OnAction("Start", "");
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(belvedere->loop, 0);
    EXPECT_EQ(Plays("sounds\\wincrank.wav"), 1);
    Frames(6);
    EXPECT_EQ(first->state, 99);
    // Here the end of the clip stops the sound, unlike the crank and the hose.
    EXPECT_EQ(Plays("sounds\\wincrank.wav"), 0);
    EXPECT_EQ(Ran(), Strings{"tag window1_done"});
    // Started again, it stands on its last frame and ends at once.
    first->OnAction("start", "");
    Frame();
    EXPECT_EQ(Ran(), Strings{"tag window1_done"});

    CBinkObject* sarn = AddClip("sarn_crank.bik", 3);
    auto* second = Build<CWiiCrankWin2>("fsp_window2");
    EXPECT_EQ(second->clip, sarn);
    second->OnAction("start", "");
    EXPECT_EQ(second->state, 0);
    second->OnAction("crank", "");
    EXPECT_EQ(second->state, 1);
    EXPECT_EQ(Plays("sounds\\wincrank.wav"), 1);
    // Suspending silences the sound but leaves the play going, so the clip still reaches its end
    // and the win.
    second->Suspend();
    EXPECT_EQ(Plays("sounds\\wincrank.wav"), 0);
    Frames(6);
    EXPECT_EQ(Ran(), Strings{"tag window2_done"});
}

// ---------------------------------------------------------------- shaking

TEST_F(ClipPuzzleTest, OnlyShakingTimeCountsTowardTheShakersFiveSeconds) {
    // The shaker ends through "salt_pot", not through an event named after its own word.
    AddNodeEvent("salt_pot", "tag salted, sounda pour");
    CBinkObject* shaker = AddClip("shaker.bik", 50, 1);
    AddNodePuzzle("wii_shaker", "Click to shake.");
    auto* puzzle = Build<CWiiShaker>("wii_shaker");
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_EQ(puzzle->cardState, 0);
    // The text is read on building although the card does not come up until "start".
    EXPECT_STREQ(puzzle->text, "Click to shake.");
    EXPECT_FALSE(puzzle->TestCondition("active"));
    Click();
    EXPECT_EQ(puzzle->shaking, 0);  // not started

    shaker->Hide();
    puzzle->OnAction("start", "");
    EXPECT_EQ(puzzle->cardState, 1);
    EXPECT_EQ(puzzle->showInterface, 0);
    EXPECT_EQ(shaker->visible, 1);
    // Condition names match in either case, like action words.
    EXPECT_TRUE(puzzle->TestCondition("ACTIVE"));
    EXPECT_FALSE(puzzle->TestCondition("shaking"));
    DismissCard();

    // A click switches the shaking on, and the next one switches it off. Clip and sound follow in
    // the update, hence the frame before they are checked.
    Click();
    EXPECT_EQ(puzzle->shaking, 1);
    Frame(0.5f);
    EXPECT_EQ(shaker->paused, 0);
    EXPECT_EQ(Plays("sounds\\salt_shake_1.wav"), 1);
    // One frame above and five here make 6 x 0.5 = 3.0 s.
    Frames(5, 0.5f);  // three seconds of shaking
    EXPECT_FLOAT_EQ(puzzle->value, 3.0f);
    Click();
    // Two seconds at rest add nothing to value.
    Frames(4, 0.5f);
    EXPECT_EQ(shaker->paused, 1);
    EXPECT_EQ(Plays("sounds\\salt_shake_1.wav"), 0);
    EXPECT_FLOAT_EQ(puzzle->value, 3.0f);

    // A busy main loop takes no click.
    gEventLoop->RunScript("wait 1", nullptr);
    Click();
    EXPECT_EQ(puzzle->shaking, 0);
    Ran();
    Click();
    // 3.0 + 3 x 0.5 = 4.5 s, still short of five. Halves are exact in floating point, so the next
    // frame lands on 5.0 without rounding error.
    Frames(3, 0.5f);
    EXPECT_EQ(puzzle->state, 1);
    EXPECT_TRUE(Ran().empty());
    Frame(0.5f);  // the fifth second
    EXPECT_EQ(Ran(), (Strings{"tag salted", "sounda pour"}));
    // Winning puts the puzzle back to not started, hides its clip and returns the interface bar.
    EXPECT_EQ(puzzle->state, 0);
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_EQ(shaker->visible, 0);
    EXPECT_EQ(Plays("sounds\\salt_shake_1.wav"), 0);
    Frames(4, 0.5f);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(ClipPuzzleTest, TheShakerSkipsAtOnceAndPausesForTheMenu) {
    CBinkObject* shaker = AddClip("shaker.bik", 50, 1);
    auto* puzzle = Build<CWiiShaker>("wii_shaker");
    puzzle->OnAction("start", "");
    DismissCard();
    Click();
    Frame();
    EXPECT_EQ(Plays("sounds\\salt_shake_1.wav"), 1);
    puzzle->Suspend();
    // The menu ends the shaking itself, so after it a new click is needed to go on.
    EXPECT_EQ(puzzle->shaking, 0);
    EXPECT_EQ(shaker->paused, 1);
    EXPECT_EQ(Plays("sounds\\salt_shake_1.wav"), 0);

    // No "salt_pot" event: the win runs nothing but still ends the puzzle.
    puzzle->OnAction("skip", "");
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(puzzle->state, 0);
    EXPECT_EQ(shaker->visible, 0);
    EXPECT_EQ(puzzle->showInterface, 1);
}

TEST_F(ClipPuzzleTest, AShakerWithoutItsClipStillCountsTheTime) {
    AddNodeEvent("salt_pot", "tag salted");
    auto* puzzle = Build<CWiiShaker>("wii_shaker");
    EXPECT_EQ(puzzle->clip, nullptr);
    puzzle->OnAction("start", "");
    DismissCard();
    Click();
    // 10 x 0.5 = 5.0 s, the same limit as with the clip.
    Frames(10, 0.5f);
    EXPECT_EQ(Plays("sounds\\salt_shake_1.wav"), 0);
    EXPECT_EQ(Ran(), Strings{"tag salted"});
}

TEST_F(ClipPuzzleTest, TheFireFinishesItsTimeAfterASkip) {
    AddClip("shaker.bik");  // not the fire's: it has no clip
    auto* puzzle = Build<CWiiFire>("wii_fire");
    EXPECT_EQ(puzzle->clip, nullptr);
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_FALSE(puzzle->TestCondition("active"));
    puzzle->OnAction("start", "");
    // The fire keeps the interface bar while it runs; the shaker takes it away.
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_EQ(puzzle->cardState, 1);
    EXPECT_TRUE(puzzle->TestCondition("active"));
    DismissCard();
    Click();
    Frames(2, 0.5f);
    EXPECT_EQ(Plays("sounds\\salt_shake_1.wav"), 0);

    puzzle->OnAction("skip", "");
    // State 2 is the stretch between the skip and the win. The puzzle no longer counts as active,
    // yet it still updates.
    EXPECT_EQ(puzzle->state, 2);
    EXPECT_FALSE(puzzle->TestCondition("active"));
    Click();  // not taken in state 2
    EXPECT_EQ(puzzle->shaking, 1);
    // The first quarter second after the skip runs nothing; the win comes with the second. The
    // shaker, by contrast, ends inside the "skip" action itself.
    Frame(0.25f);
    EXPECT_TRUE(Ran().empty());
    Frame(0.25f);
    EXPECT_EQ(Ran(), Strings{"tag fire_done"});
    EXPECT_EQ(puzzle->state, 0);
    EXPECT_EQ(puzzle->shaking, 0);
    puzzle->Suspend();
    Frames(4, 0.5f);
    EXPECT_TRUE(Ran().empty());
}

// ---------------------------------------------------------------- pineapple, rope

TEST_F(ClipPuzzleTest, ThePineappleEndsOnlyThroughSkip) {
    CBinkObject* pineapple = AddClip("pineapple_anim.bik");
    pineapple->Hide();
    auto* puzzle = Build<CWiiPineapple>("wii_pineapple");
    EXPECT_EQ(puzzle->clip, pineapple);
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_EQ(puzzle->cardState, 0);
    EXPECT_FALSE(puzzle->TestCondition("active"));
    puzzle->OnAction("start", "");
    EXPECT_EQ(puzzle->showInterface, 0);
    EXPECT_EQ(pineapple->visible, 1);
    EXPECT_EQ(pineapple->paused, 1);
    EXPECT_TRUE(puzzle->TestCondition("active"));
    // Neither a click nor the passing of time plays the clip or ends the puzzle.
    Click();
    Frames(5);
    EXPECT_TRUE(Ran().empty());
    puzzle->OnAction("skip", "");
    EXPECT_EQ(Ran(), (Strings{"hide pineapple_anim", "scene hospital"}));
    // Skipping queues the scene change but does not end the puzzle's active state. Leaving the
    // scene does that.
    EXPECT_TRUE(puzzle->TestCondition("active"));
    puzzle->OnSceneExit();
    EXPECT_FALSE(puzzle->TestCondition("active"));
    EXPECT_EQ(puzzle->showInterface, 1);
}

TEST_F(ClipPuzzleTest, TheRopeIsOnlyItsCard) {
    AddNodePuzzle("wii_rope", "Pull the rope.");
    auto* puzzle = Build<CWiiRope>("wii_rope");
    EXPECT_STREQ(puzzle->text, "Pull the rope.");
    EXPECT_EQ(puzzle->cardState, 1);
    ASSERT_NE(puzzle->Card(), nullptr);
    // The rope's card uses the knife's picture.
    EXPECT_STREQ(puzzle->Card()->name, "scenes\\node1\\backs\\wii_knife.png");
    DismissCard();
    EXPECT_EQ(puzzle->cardState, 0);
    Click();
    EXPECT_TRUE(Ran().empty());
}

// ---------------------------------------------------------------- missing clips

// A missing clip counts as a motion played to its end, as it does for the
// aiming puzzles: every clip puzzle can still be finished, and the log names
// the clip it did not find.
TEST_F(ClipPuzzleTest, PuzzlesWithoutTheirClipCountEachMotionAsPlayed) {
    // Switches the debug log on for this test, as the checks in build read the missing clip's name
    // from it.
    ScopedEnv logging("VELMORA_DEBUG_LOG", "1");
    // Builds a puzzle with its clip absent and checks that the log names that clip. The null
    // pointer argument is there so the compiler can deduce T; it is not read.
    auto build = [this]<typename T>(T*, const char* word, const char* clipName) {
        ::testing::internal::CaptureStderr();
        T* puzzle = Build<T>(word);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(clipName), std::string::npos) << word << ": " << log;
        EXPECT_TRUE(clip::IsMissing(puzzle->clip)) << word;
        return puzzle;
    };
    const char* const strokeEnds[] = {"tag slash_done", "tag knife_done", "tag shovel_done"};
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(strokeEnds[which]);
        CPuzzle* puzzle = nullptr;
        if (which == 0) puzzle = build(static_cast<CWiiAxe*>(nullptr), "wii_slash", "axe_anim.bik");
        if (which == 1) puzzle = build(static_cast<CWiiKnife*>(nullptr), "wii_knife", "knife.bik");
        if (which == 2) {
            puzzle = build(static_cast<CWiiShovel*>(nullptr), "wii_shovel", "_dustpan.bik");
            // The shovel has no card to dismiss, but it has to be started.
            puzzle->OnAction("start", "");
        } else {
            DismissCard();
        }
        for (int stroke = 1; stroke <= 3; ++stroke) {
            Click();
            // With no clip to wait for, the stroke counts at the click itself, before a frame has
            // passed.
            EXPECT_EQ(puzzle->state, stroke + 1);
            const Strings ran = Ran();
            ASSERT_FALSE(ran.empty());
            // On the third stroke the win is queued right behind the stroke's own commands, so its
            // tag comes last. On the first two the last command must be something else.
            EXPECT_EQ(ran.back() == strokeEnds[which], stroke == 3) << stroke;
            Frame();
        }
        Click();
        Frames(3);
        EXPECT_TRUE(Ran().empty());
    }

    auto* bag = build(static_cast<CWiiBoxing*>(nullptr), "wii_sand", "_punching.bik");
    DismissCard();
    for (int punch = 1; punch <= 3; ++punch) {
        Click();
        // The counted puzzles differ from the strokes: the click runs its script, and the motion
        // counts in the next update. That is why count is checked after Frame.
        EXPECT_EQ(Ran(), (Strings{"wait .1f", "sounda punch"})) << punch;
        Frame();
        EXPECT_EQ(bag->count, punch);
    }
    EXPECT_EQ(bag->state, 2);
    EXPECT_EQ(Ran(), Strings{"tag sand_done"});

    // An awake value of 1 selects the door scene, whatever the conversations say.
    AddNodeTag("quorvel_awake", 1);
    auto* door = build(static_cast<CWiiKnock*>(nullptr), "wii_knock", "knock_anim.bik");
    DismissCard();
    for (int knock = 1; knock <= 3; ++knock) {
        Click();
        // Throws away the knock's own commands, so that the check after the loop sees the
        // follow-up alone.
        Ran();
        Frame();
    }
    EXPECT_EQ(door->state, 2);
    EXPECT_EQ(Ran(), (Strings{"fade out", "scene node7_door", "fade in", "conv 7b03"}));

    auto* crank = build(static_cast<CWiiCrank*>(nullptr), "wii_crank", "crank.bik");
    DismissCard();
    Click();
    // The crank's sound plays without the clip. The shaker stays silent in the same case.
    EXPECT_EQ(Plays("sounds\\crank.wav"), 1);
    Frame();
    EXPECT_EQ(crank->state, 99);
    EXPECT_EQ(Ran(), Strings{"tag crank_done"});
    auto* hose = build(static_cast<CWiiHose*>(nullptr), "wii_unravel", "hallway_hose.bik");
    DismissCard();
    Click();
    Frame();
    EXPECT_EQ(hose->state, 99);
    EXPECT_EQ(Ran(), Strings{"tag hose_done"});
    auto* first = build(static_cast<CWiiCrankWin1*>(nullptr), "fsp_window1", "belv_crank.bik");
    // The window cranks bring up no card, so the action can follow at once.
    first->OnAction("start", "");
    Frame();
    EXPECT_EQ(first->state, 99);
    EXPECT_EQ(Ran(), Strings{"tag window1_done"});
    auto* second = build(static_cast<CWiiCrankWin2*>(nullptr), "fsp_window2", "sarn_crank.bik");
    second->OnAction("crank", "");
    Frame();
    EXPECT_EQ(second->state, 99);
    EXPECT_EQ(Ran(), Strings{"tag window2_done"});

    // The pineapple's clip is only shown; "skip" still ends it.
    auto* pineapple = Build<CWiiPineapple>("wii_pineapple");
    pineapple->OnAction("start", "");
    EXPECT_TRUE(pineapple->TestCondition("active"));
    pineapple->OnAction("skip", "");
    EXPECT_EQ(Ran(), (Strings{"hide pineapple_anim", "scene hospital"}));
}

// A video object whose file did not open is as missing as no object at all.
TEST_F(ClipPuzzleTest, AClipThatDidNotOpenCountsAsMissing) {
    auto* broken = new CBinkObject();
    // No such file was written in this test, so opening fails. The object is still put into the
    // scene, where the puzzle finds it.
    EXPECT_FALSE(broken->Create("scenes\\axe_anim.bik"));
    if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
    scene->factory->objects.push_back(broken);
    ScopedEnv logging("VELMORA_DEBUG_LOG", "1");
    ::testing::internal::CaptureStderr();
    auto* axe = Build<CWiiAxe>("wii_slash");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("axe_anim.bik"), std::string::npos);
    // The puzzle keeps the pointer although the video did not open, so a test for null would not
    // tell that the clip is missing.
    EXPECT_EQ(axe->clip, broken);
    DismissCard();
    // Declared outside the loop because the commands of the last stroke are checked after it.
    Strings ran;
    for (int stroke = 1; stroke <= 3; ++stroke) {
        Click();
        ran = Ran();
        Frame();
    }
    EXPECT_EQ(axe->state, 4);
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), "tag slash_done");
}

TEST_F(ClipPuzzleTest, EachWordMakesItsClass) {
    // A puzzle word and a test for the class it should make. Lambdas without captures convert to
    // the plain function pointer.
    struct Row {
        const char* word;
        bool (*is)(CPuzzle*);
    };
    const Row rows[] = {
        {"wii_slash", [](CPuzzle* p) { return dynamic_cast<CWiiAxe*>(p) != nullptr; }},
        {"wii_knife", [](CPuzzle* p) { return dynamic_cast<CWiiKnife*>(p) != nullptr; }},
        {"wii_shovel", [](CPuzzle* p) { return dynamic_cast<CWiiShovel*>(p) != nullptr; }},
        {"wii_sand", [](CPuzzle* p) { return dynamic_cast<CWiiBoxing*>(p) != nullptr; }},
        {"wii_knock", [](CPuzzle* p) { return dynamic_cast<CWiiKnock*>(p) != nullptr; }},
        {"wii_crank", [](CPuzzle* p) { return dynamic_cast<CWiiCrank*>(p) != nullptr; }},
        {"wii_unravel", [](CPuzzle* p) { return dynamic_cast<CWiiHose*>(p) != nullptr; }},
        {"fsp_window1", [](CPuzzle* p) { return dynamic_cast<CWiiCrankWin1*>(p) != nullptr; }},
        {"fsp_window2", [](CPuzzle* p) { return dynamic_cast<CWiiCrankWin2*>(p) != nullptr; }},
        {"wii_shaker", [](CPuzzle* p) { return dynamic_cast<CWiiShaker*>(p) != nullptr; }},
        {"wii_fire", [](CPuzzle* p) { return dynamic_cast<CWiiFire*>(p) != nullptr; }},
        {"wii_pineapple", [](CPuzzle* p) { return dynamic_cast<CWiiPineapple*>(p) != nullptr; }},
        {"wii_rope", [](CPuzzle* p) { return dynamic_cast<CWiiRope*>(p) != nullptr; }},
    };
    for (const Row& row : rows) {
        const PuzzleWord* found = FindPuzzleWord(row.word);
        ASSERT_NE(found, nullptr) << row.word;
        ASSERT_NE(found->make, nullptr) << row.word;
        // The caller owns what make returns. Init is not called, so the check concerns the class
        // alone.
        std::unique_ptr<CPuzzle> made(found->make());
        EXPECT_TRUE(row.is(made.get())) << row.word;
    }
}

}  // namespace
}  // namespace iface_test
