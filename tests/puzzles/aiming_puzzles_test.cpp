// The aiming puzzles: the aim chasing the pointer, the shots started by a
// click and ended by their clips, and what each tells the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/bink_object.h"
#include "engine/type_tag.h"
#include "fake/fake_movies.h"
#include "interface/interface_fixture.h"
#include "platform/files.h"
#include "platform/testing/random_source.h"
#include "puzzles/puzzle_words.h"
#include "puzzles/wii_fishing.h"
#include "puzzles/wii_pong.h"
#include "puzzles/wii_ring_toss.h"
#include "puzzles/wii_shuffle.h"
#include "support/node_tags.h"

namespace iface_test {
namespace {

using Strings = std::vector<std::string>;

// The movie service outlives the world, whose scenes hold the clips.
struct MovieWorld {
    // The clock lambda holds this and reads now at each call, so adding to now moves the time the
    // movie service sees without installing anything again.
    MovieWorld() {
        movies.clock = [this] { return now; };
    }
    fake::FakeMovies movies;
    // Counted in milliseconds: PlayThrough adds 100 for each step of 0.1 s.
    uint64_t now = 1000;
};

// The order of the bases matters. They are built left to right and destroyed in reverse, so
// MovieWorld, named before InterfaceWorld, is there before the scene and still there while the
// scene's clips are torn down.
class AimingTest : public ::testing::Test, public MovieWorld, public InterfaceWorld {
protected:
    AimingTest()
        : InterfaceWorld({"sounds\\fishing_cast.wav", "sounds\\raquet_swing.wav", "sounds\\ball_hit.wav",
                          "sounds\\ball_miss.wav", "sounds\\life_throw.wav", "sounds\\shuffle_push.wav"}) {
        // Works on a copy of the installed services, so the ones InterfaceWorld set up stay in
        // place and just the movie service is swapped for the fake.
        platform::Services withMovies = platform::GetServices();
        withMovies.movies = &movies;
        platform::detail::InstallServices(withMovies);
        // Each row ties a puzzle's word to the command its win should run. The tests recognise a
        // win by finding that command in Ran().
        AddNodeEvent("fsp_fish", "tag fish_caught");
        AddNodeEvent("wii_pong", "tag pong_won");
        AddNodeEvent("fsp_toss", "tag toss_won");
        AddNodeEvent("fsp_shuffle", "tag ice_slid");
    }
    // Draws installs a source that captures the fixture. Clearing it here keeps a lambda with a
    // dangling this from being called by a later test.
    ~AimingTest() override { platform::SetRandomSource({}); }

    // A video object of the scene, four frames at ten a second.
    CBinkObject* AddClip(const char* objectName, int width) {
        // The clip is written under a path with forward slashes but opened by the game's spelling
        // with backslashes. ResolveContentPath turns the second into the key the fake movie
        // service looks up.
        const std::string file = std::string("scenes/clips/") + objectName + ".bik";
        dir.Write(file, "clip");
        const std::string path = std::string("scenes\\clips\\") + objectName + ".bik";
        const auto resolved = platform::ResolveContentPath(path.c_str());
        EXPECT_TRUE(resolved.has_value());
        fake::FakeClip shape;
        shape.width = width;
        shape.height = 40;
        shape.frames = 4;
        // The fake must know the clip's shape before Create opens the path below.
        if (resolved) movies.files[*resolved] = shape;
        auto* clip = new CBinkObject();
        // A looping clip would not come to an end, and the puzzles wait for the end of a clip to
        // leave state 2.
        clip->loop = 0;
        EXPECT_TRUE(clip->Create(path.c_str()));
        CopyCut(clip->name, sizeof clip->name, objectName);
        clip->typeTag = kTagBink;
        clip->visible = 1;
        Adopt(clip);
        return clip;
    }
    CSprite* AddSprite(const char* objectName, int width, int height = 40) {
        auto* sprite = new CSprite();
        CopyCut(sprite->name, sizeof sprite->name, objectName);
        // Image size and drawn size start equal. The puzzles centre a sprite on the aim by half
        // its width, so the widths passed in decide the positions the tests expect.
        sprite->imageWidth = sprite->width = int16_t(width);
        sprite->imageHeight = sprite->height = int16_t(height);
        sprite->typeTag = kTagSprite;
        sprite->visible = 1;
        Adopt(sprite);
        return sprite;
    }
    // Puts an object where the scene's puzzles can find it, making the factory on first use. The
    // list holds raw pointers, so code that takes an object out must also delete it, as the
    // shuffleboard target test does.
    void Adopt(CGameObject* object) {
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        scene->factory->objects.push_back(object);
    }
    // Fades the card in, clicks it away and lets it fade out.
    void DismissCard(CPuzzle* puzzle) {
        // One second is enough to finish each fade: cardState goes from 1 to 2 here, and after the
        // click from 2 to 0. A failed ASSERT leaves just this helper, and the calling test carries
        // on.
        puzzle->Update(1.0f);
        ASSERT_EQ(puzzle->cardState, 2);
        puzzle->OnLButtonDown(400, 300);
        puzzle->Update(1.0f);
        ASSERT_EQ(puzzle->cardState, 0);
    }
    // The scene plays the clip through.
    void PlayThrough(CBinkObject* clip) {
        // Six steps of 100 ms make 600 ms, past the 400 ms that four frames at ten a second last.
        // The clock and the step passed to Update must advance together.
        for (int i = 0; i < 6; ++i) {
            now += 100;
            clip->Update(0.1f);
        }
    }
    // The commands handed to the main loop since the last Settle, in order. The puzzles only queue
    // them here; the tests do not let the loop carry them out.
    Strings Ran() const { return loop->Commands(); }
    // Empties the main loop, for two reasons: the next Ran() then shows just what follows, and the
    // loop stops being busy, which would otherwise freeze the aim.
    void Settle() {
        loop->Clear();
        loop->started.clear();
    }
};

// ---------------------------------------------------------------- fishing

class FishingTest : public AimingTest {
protected:
    // The objects and the text row go in before Give, because the puzzle looks them up while it is
    // being set up. The odd width of 51 shows how the half is rounded: 25, not 25.5.
    FishingTest() {
        pole = AddSprite("fishing_pole", 51);
        finished = AddSprite("pole_finished", 51);
        finished->visible = 0;
        cast = AddClip("pole_anim", 90);
        cast->visible = 0;
        AddNodePuzzle("pc_fish", "Cast over the fish.");
        fishing = Give(new CWiiFishing(), "fsp_fish");
    }
    // Takes one cast from click to outcome. The puzzle does not see the clip end by itself: after
    // the clip has played, one more Update has to notice it and move on from state 2.
    void Cast() {
        fishing->OnLButtonDown(400, 300);
        ASSERT_EQ(fishing->state, 2);
        PlayThrough(cast);
        fishing->Update(0.016f);
    }
    // Borrowed pointers: the scene's factory list holds the sprites and the clip.
    CSprite* pole = nullptr;
    CSprite* finished = nullptr;
    CBinkObject* cast = nullptr;
    CWiiFishing* fishing = nullptr;
};

// With the aim at 400 the pole's left edge belongs at 400 - 25 = 375. The click at the end goes to
// the card, so the state stays 0 and no cast sound plays.
TEST_F(FishingTest, InitShowsTheCardAndTheRowTextAndCarriesThePole) {
    EXPECT_STREQ(fishing->name, "fsp_fish");
    EXPECT_STREQ(fishing->text, "Cast over the fish.");
    EXPECT_EQ(fishing->cardState, 1);
    EXPECT_FLOAT_EQ(fishing->aim, 400.0f);
    EXPECT_FLOAT_EQ(pole->position.x, 375.0f) << "half of 51 in whole pixels";
    fishing->OnLButtonDown(400, 300);
    EXPECT_EQ(fishing->state, 0) << "a click with the card up does not cast";
    EXPECT_EQ(Plays("sounds\\fishing_cast.wav"), 0);
}

TEST_F(FishingTest, TheAimChasesThePointerOutsideTheDeadZoneAtLimitedSpeed) {
    DismissCard(fishing);
    MoveTo(397.0f, 300.0f);
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 400.0f) << "3 px left is inside the dead zone";
    // Six pixels is outside the dead zone. A frame of 0.1 s allows 35 px, so the step is cut to
    // the 6 that are left.
    MoveTo(394.0f, 300.0f);
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 394.0f) << "never passes the pointer";
    // The pointer is now 194 px away, so the full step applies: 394 - 350 * 0.1 = 359.
    MoveTo(200.0f, 300.0f);
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 359.0f) << "350 px/s";
    EXPECT_FLOAT_EQ(pole->position.x, 359.0f - 25.0f);
    MoveTo(0.0f, 300.0f);
    // Twenty frames allow 700 px, more than the 247 from 359 down to 112 or the 608 from there up
    // to 720. The aim therefore stops at its limits and not for want of time.
    for (int i = 0; i < 20; ++i) fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 112.0f);
    MoveTo(800.0f, 300.0f);
    for (int i = 0; i < 20; ++i) fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 720.0f);
    EXPECT_FLOAT_EQ(pole->position.x, 720.0f - 25.0f);
}

TEST_F(FishingTest, TheDeadZoneEndsAtFivePixelsEitherSide) {
    DismissCard(fishing);
    struct Case {
        float pointer;
        float aim;  // after one frame from 400
    };
    // Exactly 5 px still counts as inside. Beyond that the aim goes all the way to the pointer,
    // not just to the edge of the zone: from 400 a pointer at 394.5 gives 394.5, not 399.5.
    for (const Case& c : {Case{395.0f, 400.0f}, Case{394.5f, 394.5f}, Case{405.0f, 400.0f}, Case{405.5f, 405.5f}}) {
        SCOPED_TRACE(c.pointer);
        // Set back for each case, since the distance to the pointer is what is being tested.
        fishing->aim = 400.0f;
        MoveTo(c.pointer, 300.0f);
        fishing->Update(0.1f);
        EXPECT_FLOAT_EQ(fishing->aim, c.aim);
    }
}

TEST_F(FishingTest, NothingFollowsWhileTheMainLoopIsBusyOrABoxIsUp) {
    DismissCard(fishing);
    // The pointer stays at 200 throughout, so each unmoved aim is the work of the one condition
    // then in force. Once all are lifted, a frame gives 400 - 35 = 365.
    MoveTo(200.0f, 300.0f);
    loop->RunScript("conv 5b09", nullptr);
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 400.0f);
    Settle();
    pause->shown = 1;
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 400.0f);
    pause->shown = 0;
    gCurrentScene = nullptr;
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 400.0f) << "only while its scene is the current one";
    gCurrentScene = scene;
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 365.0f);
}

TEST_F(FishingTest, ACastOverTheFishRunsItsEventAndOneBesideItMisses) {
    struct Case {
        float aim;
        bool hit;
    };
    // The fish is hit for aims from 359 to 409, both ends included; a tenth of a pixel beyond
    // either end misses.
    for (const Case& c : {Case{359.0f, true}, Case{409.0f, true}, Case{358.9f, false}, Case{409.1f, false}}) {
        SCOPED_TRACE(c.aim);
        Settle();
        fishing->cardState = 0;
        fishing->state = 0;
        fishing->aim = c.aim;
        // The pointer is put on the aim and the frame lasts no time, so the aim stays exactly
        // where the case wants it while Update still carries the pole there.
        MoveTo(c.aim, 300.0f);
        fishing->Update(0.0f);
        sound->Stop("fishing_cast");  // the last case's cast: each cast plays its own
        ASSERT_EQ(Plays("sounds\\fishing_cast.wav"), 0);
        fishing->OnLButtonDown(400, 300);
        EXPECT_EQ(fishing->state, 2);
        EXPECT_EQ(pole->visible, 0);
        EXPECT_EQ(cast->visible, 1);
        // The clip takes over from the pole at the same left edge, so the swap does not jump
        // sideways.
        EXPECT_FLOAT_EQ(cast->position.x, pole->position.x);
        EXPECT_EQ(Plays("sounds\\fishing_cast.wav"), 1);
        fishing->Update(0.016f);
        EXPECT_EQ(fishing->state, 2) << "the clip has not ended";
        fishing->OnLButtonDown(400, 300);  // ignored during the cast
        PlayThrough(cast);
        fishing->Update(0.016f);
        EXPECT_EQ(fishing->state, 3);
        EXPECT_EQ(cast->visible, 0);
        EXPECT_EQ(finished->visible, 1);
        EXPECT_EQ(finished->alpha, 255);
        EXPECT_FLOAT_EQ(finished->position.x, pole->position.x);
        // A hit runs the node's event and nothing else. A miss queues its own "action reset",
        // which is what brings the puzzle back to aiming once the loop gets to it.
        const Strings expected = c.hit ? Strings({"tag fish_caught"})
                                       : Strings({"sound fishing_miss", "conv 5b09", "action reset", "wait .5"});
        EXPECT_EQ(Ran(), expected);
    }
}

TEST_F(FishingTest, ResetFadesThePoleBackInAndAimsAgain) {
    DismissCard(fishing);
    Cast();
    // The cast over 400 was a hit and left its event with the loop. Without this the loop would be
    // busy and the aim at the end of the test would not move.
    Settle();
    // Upper case on purpose: action words match whatever their case.
    fishing->OnAction("RESET", nullptr);
    EXPECT_EQ(fishing->state, 0);
    EXPECT_EQ(pole->visible, 1);
    // The two sprites cross-fade: the pole starts from alpha 0 in fade mode 2, the finished pole
    // from 255 in mode 1.
    EXPECT_EQ(pole->fadeMode, 2);
    EXPECT_EQ(pole->alpha, 0);
    EXPECT_EQ(finished->fadeMode, 1);
    EXPECT_EQ(finished->alpha, 255);
    EXPECT_FALSE(pole->owner);
    fishing->OnAction("cast", nullptr);  // other words do nothing
    EXPECT_EQ(fishing->state, 0);
    MoveTo(300.0f, 300.0f);
    fishing->Update(0.1f);
    EXPECT_FLOAT_EQ(fishing->aim, 365.0f);
}

// ---------------------------------------------------------------- pong

class PongTest : public AimingTest {
protected:
    // Makes the clips but not the puzzle. The ball tags are read when the puzzle is set up, so a
    // test calls Tags first and Start after it.
    PongTest() {
        racquet = AddClip("racquet_anim", 60);
        miss = AddClip("ball_anim_miss", 100);
        make = AddClip("ball_anim_make", 100);
        miss->visible = make->visible = 0;
        AddNodePuzzle("pc_pong", "Knock the balls away.");
    }
    // Zero means the ball is still there to be hit; another value, even -1, counts as done.
    void Tags(int16_t one, int16_t two, int16_t three) {
        AddNodeTag("engine_ball1", one);
        AddNodeTag("engine_ball2", two);
        AddNodeTag("engine_ball3", three);
    }
    CWiiPong* Start() {
        pong = Give(new CWiiPong(), "wii_pong");
        // Puts the card away at once, without the fades, so that the next click is a swing.
        pong->cardState = 0;
        return pong;
    }
    // The racquet's left edge at x: the aim is 30 px right of it.
    void SwingAt(float x) {
        // Half the racquet's width of 60. The zero-length Update then places the clip without
        // letting the aim chase anything.
        pong->aim = x + 30.0f;
        MoveTo(pong->aim, 300.0f);
        pong->Update(0.0f);
        ASSERT_FLOAT_EQ(racquet->position.x, x);
        // Clears what the loop holds before the click, so Ran() afterwards shows this swing alone.
        Settle();
        pong->OnLButtonDown(400, 300);
        ASSERT_EQ(pong->state, 2);
    }
    // Takes the ball's clip, make or miss, whichever the swing started. The racquet's clip is not
    // stepped here, yet the swing ends, so it is the ball's clip that decides.
    void FinishSwing(CBinkObject* clip) {
        PlayThrough(clip);
        pong->Update(0.016f);
        ASSERT_EQ(pong->state, 3);
    }
    CBinkObject* racquet = nullptr;
    CBinkObject* miss = nullptr;
    CBinkObject* make = nullptr;
    CWiiPong* pong = nullptr;
};

// The clips stand paused until a swing. The racquet is 60 wide, so an aim of 400 puts its left
// edge at 370. A ball tagged 1 is taken over as done from the start.
TEST_F(PongTest, ConstructionPausesTheClipsPlacesTheRacquetAndReadsTheBalls) {
    Tags(0, 1, 0);
    Start();
    EXPECT_EQ(racquet->paused, 1);
    EXPECT_EQ(miss->paused, 1);
    EXPECT_EQ(make->paused, 1);
    EXPECT_FLOAT_EQ(racquet->position.x, 370.0f);
    EXPECT_EQ(pong->ball, 0);
    EXPECT_EQ(pong->done1, 0);
    EXPECT_EQ(pong->done2, 1);
    EXPECT_EQ(pong->done3, 0);
}

TEST_F(PongTest, TheCardShowsOnlyWhileNoBallIsDone) {
    struct Case {
        int16_t one, two, three;
        bool card;
    };
    // One ball done is enough to drop the card, and with it the text, so a player coming back to a
    // half-finished game goes straight to aiming.
    for (const Case& c : {Case{0, 0, 0, true}, Case{1, 0, 0, false}, Case{0, 0, -1, false}}) {
        gNodeTags.clear();
        Tags(c.one, c.two, c.three);
        pong = Give(new CWiiPong(), "wii_pong");
        EXPECT_STREQ(pong->name, "wii_pong");
        EXPECT_EQ(pong->cardState, c.card ? 1 : 0);
        EXPECT_STREQ(pong->text, c.card ? "Knock the balls away." : "");
    }
}

// With no tags at all there is no ball left to hit. A test that wants balls must therefore set all
// three tags before Start.
TEST_F(PongTest, MissingTagsCountAsDoneBalls) {
    Start();
    EXPECT_TRUE(pong->AllDone());
    EXPECT_EQ(pong->cardState, 0);
}

TEST_F(PongTest, ASwingUnderABallKnocksItAwayAndAimsAgain) {
    Tags(0, 0, 0);
    Start();
    // A left edge of 95 lies in the first ball's window. The click settles the outcome at once:
    // ball, flag and node tag are set here, before any clip has played.
    SwingAt(95.0f);
    EXPECT_EQ(pong->ball, 1);
    EXPECT_EQ(pong->done1, 1);
    EXPECT_EQ(GetNodeTag("engine_ball1"), 1);
    EXPECT_EQ(racquet->paused, 0);
    EXPECT_EQ(make->visible, 1);
    EXPECT_EQ(make->paused, 0);
    // The ball's clip is placed 196 px right of the racquet's left edge; the miss clip uses the
    // same offset.
    EXPECT_FLOAT_EQ(make->position.x, 95.0f + 196.0f);
    EXPECT_EQ(miss->visible, 0);
    EXPECT_EQ(Plays("sounds\\raquet_swing.wav"), 1);
    pong->Update(0.016f);
    EXPECT_EQ(pong->state, 2);
    // The hit sound and the commands come when the clip ends, not at the click. The ball already
    // went into its tag, so the reset queued here leaves it done.
    FinishSwing(make);
    EXPECT_EQ(racquet->visible, 0);
    EXPECT_EQ(make->visible, 0);
    EXPECT_EQ(Plays("sounds\\ball_hit.wav"), 1);
    EXPECT_EQ(Ran(), Strings({"action reset", "fade in engine_ball1"}));
    pong->OnAction("reset", nullptr);
    EXPECT_EQ(pong->state, 0);
    EXPECT_EQ(racquet->visible, 1);
    EXPECT_EQ(racquet->paused, 1);
}

TEST_F(PongTest, EachBallHasItsWindowOfTheRacquetsLeftEdge) {
    struct Case {
        float x;
        int16_t ball;
    };
    // The cases sit at the edges of each window. 147 falls in the gap between the first two balls
    // and 148 already belongs to the second; 180 and 264 are still hits, 181 and 265 are not.
    const Case cases[] = {{62.0f, 0}, {63.0f, 1}, {147.0f, 0}, {148.0f, 2}, {180.0f, 2},
                          {181.0f, 0}, {232.0f, 3}, {264.0f, 3}, {265.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        gNodeTags.clear();
        Tags(0, 0, 0);
        // Hides the clip the last case left showing, so the check below sees this swing's choice.
        make->visible = miss->visible = 0;
        Start();
        SwingAt(c.x);
        EXPECT_EQ(pong->ball, c.ball);
        EXPECT_EQ((c.ball != 0 ? make : miss)->visible, 1);
    }
}

// An edge of 95 would hit ball 1, but its tag already says done, so the swing counts as a miss.
// The miss clip lands at 95 + 196 = 291, and the reset follows with nothing to fade in.
TEST_F(PongTest, ASwingOverABallAlreadyHitMisses) {
    Tags(1, 0, 0);
    Start();
    SwingAt(95.0f);
    EXPECT_EQ(pong->ball, 0);
    EXPECT_EQ(miss->visible, 1);
    EXPECT_EQ(make->visible, 0);
    EXPECT_FLOAT_EQ(miss->position.x, 291.0f);
    FinishSwing(miss);
    EXPECT_EQ(miss->visible, 0);
    EXPECT_EQ(racquet->visible, 0);
    EXPECT_EQ(Plays("sounds\\ball_miss.wav"), 1);
    EXPECT_EQ(Plays("sounds\\ball_hit.wav"), 0);
    EXPECT_EQ(Ran(), Strings({"action reset"}));
}

// Balls 1 and 3 are already done and 160 is inside ball 2's window of 148 to 180. With none left,
// the win event takes the place of "action reset", and state 3 then refuses further clicks.
TEST_F(PongTest, TheLastBallEndsTheGameWithoutAReset) {
    Tags(1, 0, 1);
    Start();
    SwingAt(160.0f);
    EXPECT_EQ(pong->ball, 2);
    FinishSwing(make);
    EXPECT_EQ(Ran(), Strings({"fade in engine_ball2", "tag pong_won"}));
    pong->OnLButtonDown(400, 300);
    EXPECT_EQ(pong->state, 3) << "no swing after the game";
}

// ---------------------------------------------------------------- ring toss

class RingTossTest : public AimingTest {
protected:
    // The puzzle can be made here, unlike in pong, because it stays inert until the "start"
    // action.
    RingTossTest() {
        ring = AddClip("lifering_anim", 80);
        AddNodePuzzle("pc_toss", "Throw the ring to the swimmer.");
        toss = Give(new CWiiRingToss(), "fsp_toss");
    }
    void Begin() {
        toss->OnAction("start", nullptr);
        // Must come after the action, which raises the card again.
        toss->cardState = 0;
    }
    void ThrowFrom(float left) {
        // An earlier throw may have left commands with the loop, and a busy loop would keep Update
        // from moving the ring.
        Settle();
        // Half the ring's width of 80, so the ring's left edge comes out at left.
        toss->aim = left + 40.0f;
        MoveTo(toss->aim, 300.0f);
        toss->Update(0.0f);
        ASSERT_FLOAT_EQ(ring->position.x, left);
        Settle();
        toss->OnLButtonDown(400, 300);
        ASSERT_EQ(toss->state, 2);
        // The ring is both the thing aimed and the clip of the throw: it stands paused while
        // aiming and plays from the click.
        PlayThrough(ring);
        toss->Update(0.016f);
    }
    CBinkObject* ring = nullptr;
    CWiiRingToss* toss = nullptr;
};

// Before "start" the pointer and the click are both ignored, although no card is up. The ring
// rests at 400 - 40 = 360.
TEST_F(RingTossTest, TheRingWaitsForStartWithTheBarShown) {
    EXPECT_STREQ(toss->name, "fsp_toss");
    EXPECT_EQ(toss->showInterface, 1);
    EXPECT_EQ(toss->cardState, 0);
    EXPECT_EQ(ring->paused, 1);
    EXPECT_FLOAT_EQ(ring->position.x, 360.0f);
    EXPECT_FALSE(toss->TestCondition("active"));
    MoveTo(200.0f, 300.0f);
    toss->Update(0.1f);
    EXPECT_FLOAT_EQ(toss->aim, 400.0f);
    toss->OnLButtonDown(400, 300);
    EXPECT_EQ(toss->state, 0);
    EXPECT_EQ(Plays("sounds\\life_throw.wav"), 0);
}

TEST_F(RingTossTest, StartTakesTheBarAwayAndShowsTheCard) {
    ring->visible = 0;
    // A displaced aim and a hidden ring show that "start" really puts both back, rather than
    // finding them in place.
    toss->aim = 250.0f;
    toss->OnAction("Start", nullptr);
    EXPECT_EQ(toss->showInterface, 0);
    EXPECT_EQ(toss->active, 1);
    EXPECT_TRUE(toss->TestCondition("ACTIVE"));
    EXPECT_FALSE(toss->TestCondition("done"));
    EXPECT_FLOAT_EQ(toss->aim, 400.0f);
    EXPECT_FLOAT_EQ(ring->position.x, 360.0f);
    EXPECT_EQ(ring->visible, 1);
    EXPECT_EQ(ring->paused, 1);
    EXPECT_EQ(toss->cardState, 1);
    EXPECT_STREQ(toss->text, "Throw the ring to the swimmer.");
    DismissCard(toss);
    MoveTo(300.0f, 300.0f);
    toss->Update(0.1f);
    EXPECT_FLOAT_EQ(toss->aim, 365.0f);
}

TEST_F(RingTossTest, AThrowFromOverTheSwimmerWinsAndOtherThrowsMiss) {
    struct Case {
        float left;
        bool win;
    };
    // The swimmer is hit for left edges from 229 to 249, both included. Begin is called for every
    // case because a finished throw leaves state 3, and "start" makes the puzzle ready again.
    for (const Case& c : {Case{229.0f, true}, Case{249.0f, true}, Case{228.0f, false}, Case{250.0f, false}}) {
        SCOPED_TRACE(c.left);
        Begin();
        sound->Stop("life_throw");  // the last case's throw: each throw plays its own
        ASSERT_EQ(Plays("sounds\\life_throw.wav"), 0);
        ThrowFrom(c.left);
        EXPECT_EQ(toss->state, 3);
        EXPECT_EQ(ring->visible, 0);
        EXPECT_EQ(Plays("sounds\\life_throw.wav"), 1);
        const Strings expected = c.win ? Strings({"sounda life_win", "tag toss_won"})
                                       : Strings({"sounda life_miss", "wait 1", "conv 8d06", "action reset"});
        EXPECT_EQ(Ran(), expected);
    }
}

// Reset keeps the aim where the last throw left it, 190 for a ring at 150, while "start" goes back
// to 400. Skip needs no throw: it runs the win event directly and hides the ring.
TEST_F(RingTossTest, ResetReadiesTheRingWhereItIsAimedAndSkipWins) {
    Begin();
    ThrowFrom(150.0f);
    Settle();
    toss->OnAction("reset", nullptr);
    EXPECT_EQ(toss->state, 0);
    EXPECT_EQ(ring->visible, 1);
    EXPECT_EQ(ring->paused, 1);
    EXPECT_FLOAT_EQ(ring->position.x, 150.0f);
    toss->OnAction("skip", nullptr);
    EXPECT_EQ(toss->state, 3);
    EXPECT_EQ(ring->visible, 0);
    EXPECT_EQ(Ran(), Strings({"tag toss_won"}));
}

TEST_F(RingTossTest, LeavingTheSceneMakesItInertAgain) {
    Begin();
    toss->OnSceneExit();
    EXPECT_EQ(toss->active, 0);
    EXPECT_EQ(toss->showInterface, 1);
    EXPECT_FALSE(toss->TestCondition("active"));
    // The card is already away, so what stops this click is the cleared active flag.
    toss->OnLButtonDown(400, 300);
    EXPECT_EQ(toss->state, 0);
}

TEST_F(RingTossTest, NothingMovesWhileTheMainLoopIsBusy) {
    Begin();
    loop->RunScript("wait 1", nullptr);
    MoveTo(200.0f, 300.0f);
    toss->Update(0.1f);
    EXPECT_FLOAT_EQ(toss->aim, 400.0f);
}

// ---------------------------------------------------------------- shuffleboard

class ShuffleTest : public AimingTest {
protected:
    // Makes the sprites but not the puzzle, since use_ice is read during setup to choose between
    // puck and ice. Tests that need the tag add it before Start.
    ShuffleTest() {
        cue = AddSprite("shuffle_cue", 62, 200);
        puckObject = AddSprite("shuffle_puck", 41, 31);
        ice = AddSprite("shuffle_ice", 50, 20);
        AddNodePuzzle("pc_shuffle", "Slide the puck into the box.");
    }
    CWiiShuffle* Start() {
        shuffle = Give(new CWiiShuffle(), "fsp_shuffle");
        shuffle->cardState = 0;
        return shuffle;
    }
    void AddTarget(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        auto* spot = new CGameObject();
        CopyCut(spot->name, sizeof spot->name, "target");
        // The corners go round the rectangle in turn, so that the points form its outline and no
        // sides cross.
        spot->typeTag = kTagHotSpot;
        spot->AddPoint(left, top);
        spot->AddPoint(right, top);
        spot->AddPoint(right, bottom);
        spot->AddPoint(left, bottom);
        Adopt(spot);
    }
    // Scripts the random numbers of the next shot. When the list runs out the source gives 0, and
    // next counts just the values taken from the list, which tells a test how many the shot used.
    void Draws(std::vector<int> values) {
        draws = std::move(values);
        next = 0;
        platform::SetRandomSource([this] { return next < draws.size() ? draws[next++] : 0; });
    }
    // One short frame is enough, because the cue takes its angle straight from the pointer with no
    // speed limit.
    void AimAt(float pointerX) {
        MoveTo(pointerX, 300.0f);
        shuffle->Update(0.016f);
    }
    void SlideOut() {
        // The limit of 10000 frames, 100 s of play, just keeps a shot that would not end from
        // hanging the test.
        for (int i = 0; i < 10000 && shuffle->state == 2; ++i) shuffle->Update(0.01f);
    }
    CSprite* cue = nullptr;
    CSprite* puckObject = nullptr;
    CSprite* ice = nullptr;
    CWiiShuffle* shuffle = nullptr;
    std::vector<int> draws;
    size_t next = 0;
};

TEST_F(ShuffleTest, InitShowsTheCardAndSetsTheRotationCentres) {
    shuffle = Give(new CWiiShuffle(), "fsp_shuffle");
    EXPECT_STREQ(shuffle->name, "fsp_shuffle");
    EXPECT_STREQ(shuffle->text, "Slide the puck into the box.");
    EXPECT_EQ(shuffle->cardState, 1);
    EXPECT_EQ(shuffle->puck, puckObject) << "a missing use_ice tag picks the puck";
    EXPECT_FLOAT_EQ(shuffle->speed, 100.0f);
    EXPECT_FLOAT_EQ(cue->rotationCentre.x, 31.0f);
    EXPECT_FLOAT_EQ(cue->rotationCentre.y, 0.0f);
    // Halves in whole pixels again: 41 gives 20 and 31 gives 15. The cue turns about the middle of
    // its top edge, so its centre has y 0.
    EXPECT_FLOAT_EQ(puckObject->rotationCentre.x, 20.0f);
    EXPECT_FLOAT_EQ(puckObject->rotationCentre.y, 15.0f);
}

TEST_F(ShuffleTest, TheIceReplacesThePuckWhenInUse) {
    AddNodeTag("use_ice", 1);
    Start();
    EXPECT_EQ(shuffle->puck, ice);
}

TEST_F(ShuffleTest, TheCueTurnsAQuarterDegreePerPixelUpToFortyFive) {
    Start();
    struct Case {
        float pointer;
        float angle;
    };
    // The angle is (400 - pointer) / 4 in whole degrees, cut towards zero and held to 45 either
    // way. 403 gives -0.75 and so 0; 223 gives 44.25 and so 44; 219 gives 45.25 and is held at 45.
    for (const Case& c : {Case{600.0f, -45.0f}, Case{420.0f, -5.0f}, Case{380.0f, 5.0f}, Case{403.0f, 0.0f},
                          Case{0.0f, 45.0f}, Case{219.0f, 45.0f}, Case{223.0f, 44.0f}}) {
        SCOPED_TRACE(c.pointer);
        AimAt(c.pointer);
        EXPECT_FLOAT_EQ(shuffle->angle, c.angle);
        // The angle is kept in degrees and the sprite's roll in radians; the factor is pi / 180.
        EXPECT_NEAR(cue->rotation.roll, c.angle * 0.017453292f, 1e-6f);
    }
    // Aiming also straightens the puck, so a roll left on it beforehand must be gone after the
    // next frame.
    puckObject->rotation.roll = 1.0f;
    AimAt(400.0f);
    EXPECT_FLOAT_EQ(shuffle->angle, 0.0f);
    EXPECT_FLOAT_EQ(cue->rotation.roll, 0.0f);
    EXPECT_FLOAT_EQ(puckObject->rotation.roll, 0.0f);
}

TEST_F(ShuffleTest, AShotRightOfCentreIsSometimesPulledHardRight) {
    Start();
    AimAt(420.0f);
    // The draw is taken modulo 3 and a remainder of 1 pulls the shot: the aimed -5 degrees become
    // -30 and the slide a fixed 350.
    Draws({1});
    shuffle->OnLButtonDown(400, 300);
    EXPECT_EQ(shuffle->state, 2);
    EXPECT_FLOAT_EQ(shuffle->angle, -30.0f);
    EXPECT_FLOAT_EQ(shuffle->value, 350.0f);
    EXPECT_EQ(next, 1u) << "a long slide draws no length";
    EXPECT_NEAR(cue->rotation.roll, -5.0f * 0.017453292f, 1e-6f) << "the cue shows the aim";
    EXPECT_FLOAT_EQ(shuffle->speed, 250.0f);
    EXPECT_EQ(Plays("sounds\\shuffle_push.wav"), 1);
}

TEST_F(ShuffleTest, OtherShotsSlideTwoHundredTwentyFiveAndALittle) {
    struct Case {
        float pointer;
        std::vector<int> draws;
        float angle;
        float distance;
        size_t used;
    };
    // An aim of 2 degrees or less first draws for the pull. A final angle of -30 or beyond then
    // slides 350 and draws no more; otherwise a further draw gives 225 plus its remainder by 50.
    // So at 400 the draws 2 and 60 mean no pull and 225 + 10 = 235, while at 380 the angle is 5
    // and the single draw 7 is already the length, 232.
    const Case cases[] = {
        {420.0f, {0, 49}, -5.0f, 274.0f, 2},
        {400.0f, {2, 60}, 0.0f, 235.0f, 2},
        {380.0f, {7}, 5.0f, 232.0f, 1},  // left of two degrees: no pull drawn
        {600.0f, {0}, -45.0f, 350.0f, 1},
        {520.0f, {0}, -30.0f, 350.0f, 1},     // aimed at exactly the pulled angle: the long slide
        {516.0f, {0, 10}, -29.0f, 235.0f, 2}, // one degree short of it
        {392.0f, {1}, -30.0f, 350.0f, 1},     // two degrees left: still pulled
        {391.0f, {4}, -30.0f, 350.0f, 1},     // 4 % 3 is 1 too
        {392.0f, {0, 3}, 2.0f, 228.0f, 2},    // not pulled
        {392.0f, {2, 0}, 2.0f, 225.0f, 2},
        {388.0f, {1}, 3.0f, 226.0f, 1},       // three degrees left: no pull is drawn
        {420.0f, {0, 50}, -5.0f, 225.0f, 2},  // the spread wraps at 50
        {420.0f, {0, 99}, -5.0f, 274.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        Start();
        AimAt(c.pointer);
        Draws(c.draws);
        shuffle->OnLButtonDown(400, 300);
        EXPECT_FLOAT_EQ(shuffle->angle, c.angle);
        EXPECT_FLOAT_EQ(shuffle->value, c.distance);
        EXPECT_EQ(next, c.used);
    }
}

TEST_F(ShuffleTest, AShotAtExactlyThePulledAngleHasTheHardRightOutcome) {
    struct Case {
        float pointer;
        std::vector<int> draws;
        bool useIce;
        Strings ran;
    };
    // The two endings differ in their conversation alone; both fade out and change the scene.
    const Strings pulled = {"conv 6e07", "fade out", "scene node6_6e", "fade in"};
    const Strings missed = {"conv 6e06", "fade out", "scene node6_6e", "fade in"};
    // What counts is the final angle, not how it came about: -30 ends alike whether aimed or
    // pulled. At -29 the shot is judged by the target, and as the scene has none it misses, with
    // the ice too.
    const Case cases[] = {
        {520.0f, {0}, false, pulled},          // aimed at -30
        {520.0f, {0}, true, {"tag ice_slid"}},
        {392.0f, {1}, false, pulled},          // pulled to -30
        {392.0f, {1}, true, {"tag ice_slid"}},
        {516.0f, {0, 0}, false, missed},       // -29 is aimed at the target
        {516.0f, {0, 0}, true, missed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer << (c.useIce ? " ice" : " puck"));
        gNodeTags.clear();
        if (c.useIce) AddNodeTag("use_ice", 1);
        Start();
        AimAt(c.pointer);
        Draws(c.draws);
        shuffle->OnLButtonDown(400, 300);
        Settle();
        SlideOut();
        EXPECT_EQ(shuffle->state, 3);
        EXPECT_EQ(Ran(), c.ran);
    }
}

TEST_F(ShuffleTest, TheShotEndsWhenTheDistanceLeftIsExactlyZero) {
    Start();
    AimAt(400.0f);
    // The draws only get the shot going; its distance and speed are overwritten below.
    Draws({0, 0});
    shuffle->OnLButtonDown(400, 300);
    Settle();
    // At the slowest speed a frame of 1/32 s slides 0.78125 pixels, exactly.
    shuffle->value = 0.78125f;
    shuffle->speed = 25.0f;
    // 25 * 0.03125 is 0.78125, and all three numbers are exact in binary, so the subtraction
    // leaves a true zero. The shot has to end at zero, not just below it.
    shuffle->Update(0.03125f);
    EXPECT_FLOAT_EQ(shuffle->value, 0.0f);
    EXPECT_EQ(shuffle->state, 3);
}

TEST_F(ShuffleTest, TheSlideSlowsOnlyOverItsLastHundredPixels) {
    Start();
    const float startX = puckObject->position.x = 380.0f;
    const float startY = puckObject->position.y = 450.0f;
    AimAt(420.0f);
    Draws({0, 0});
    shuffle->OnLButtonDown(400, 300);
    ASSERT_FLOAT_EQ(shuffle->value, 225.0f);
    float slowest = 1000.0f;
    for (int i = 0; i < 10000 && shuffle->state == 2; ++i) {
        // Read before Update, because the speed follows from the distance left at the start of the
        // frame. A frame that starts at 100 still runs at 250, even though it ends at 97.5.
        const bool far = shuffle->value >= 100.0f;
        shuffle->Update(0.01f);
        if (far) {
            EXPECT_FLOAT_EQ(shuffle->speed, 250.0f);
        }
        slowest = std::min(slowest, shuffle->speed);
    }
    EXPECT_EQ(shuffle->state, 3);
    EXPECT_FLOAT_EQ(slowest, 25.0f);
    // The last frame may carry the puck past zero, so the distance really covered is 225 less a
    // value that can be slightly negative.
    const float travelled = 225.0f - shuffle->value;
    EXPECT_NEAR(startY - puckObject->position.y, travelled, 1e-2f);
    // Each pixel of slide shifts the puck sideways by 0.025 px per degree. At -5 degrees that is
    // -0.125 per pixel, about 28 px to the left over 225.
    EXPECT_NEAR(puckObject->position.x - startX, travelled * -5.0f * 0.025f, 1e-2f);
    // The puck shrinks as it goes away: 225 * 0.0025 takes off 0.5625 and leaves a scale near
    // 0.44.
    EXPECT_NEAR(puckObject->scale.x, 1.0f - travelled * 0.0025f, 1e-4f);
    EXPECT_NEAR(puckObject->scale.y, 1.0f - travelled * 0.0025f, 1e-4f);
    EXPECT_LE(shuffle->value, 0.0f);
}

TEST_F(ShuffleTest, ThePuckInTheTargetWinsAndOutsideItLoses) {
    struct Case {
        float pointer;
        int32_t targetLeft;
        const char* conv;
    };
    // 225 straight up from (380, 450): the centre ends near (400, 240).
    for (const Case& c : {Case{400.0f, 390, "conv 6e05"}, Case{400.0f, 410, "conv 6e06"}}) {
        SCOPED_TRACE(c.targetLeft);
        // Takes out the last case's target, which would otherwise still be there to be found. The
        // predicate deletes what it drops, and remove_if calls it once for each element, so each
        // spot is freed once.
        scene->factory->objects.erase(
            std::remove_if(scene->factory->objects.begin(), scene->factory->objects.end(),
                           [](CGameObject* o) {
                               if (o->typeTag != kTagHotSpot) return false;
                               delete o;
                               return true;
                           }),
            scene->factory->objects.end());
        AddTarget(c.targetLeft, 200, c.targetLeft + 40, 280);
        Start();
        // Set for each case, as the previous slide left the puck somewhere else.
        puckObject->position = {380.0f, 450.0f, 0.0f};
        AimAt(400.0f);
        Draws({0, 0});
        shuffle->OnLButtonDown(400, 300);
        Settle();
        SlideOut();
        EXPECT_EQ(shuffle->state, 3);
        EXPECT_EQ(Ran(), Strings({c.conv, "fade out", "scene node6_6e", "fade in"}));
    }
}

TEST_F(ShuffleTest, TheHardRightShotFindsTheIceOrMissesWithThePuck) {
    // The pointer at 600 aims at -45, beyond the pulled angle, and draws 0, so the hard right
    // ending is reached without a pull. With the ice it runs the win event; with the puck it
    // leaves the scene.
    for (const bool useIce : {true, false}) {
        SCOPED_TRACE(useIce);
        gNodeTags.clear();
        if (useIce) AddNodeTag("use_ice", 1);
        Start();
        AimAt(600.0f);
        Draws({0});
        shuffle->OnLButtonDown(400, 300);
        Settle();
        SlideOut();
        EXPECT_EQ(Ran(), useIce ? Strings({"tag ice_slid"})
                                : Strings({"conv 6e07", "fade out", "scene node6_6e", "fade in"}));
        shuffle->OnLButtonDown(400, 300);
        EXPECT_EQ(shuffle->state, 3) << "the shot is over";
    }
}

// With no target to land in, a straight shot gets the same ending as one that stops outside it.
TEST_F(ShuffleTest, WithoutAHotSpotTheShotMisses) {
    Start();
    AimAt(400.0f);
    Draws({0, 0});
    shuffle->OnLButtonDown(400, 300);
    Settle();
    SlideOut();
    EXPECT_EQ(Ran(), Strings({"conv 6e06", "fade out", "scene node6_6e", "fade in"}));
}

// ---------------------------------------------------------------- all four

TEST_F(AimingTest, EachWordMakesItsPuzzleAndAnEmptySceneBreaksNothing) {
    // The first half runs with no scene at all, neither a current one nor one passed to Init.
    gCurrentScene = nullptr;
    for (const char* word : {"fsp_fish", "wii_pong", "fsp_toss", "fsp_shuffle"}) {
        SCOPED_TRACE(word);
        const PuzzleWord* row = FindPuzzleWord(word);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->make, nullptr);
        std::unique_ptr<CPuzzle> puzzle(row->make());
        puzzle->Init(word, nullptr);
        puzzle->cardState = 0;
        puzzle->OnAction("start", nullptr);
        // Cleared a second time because the ring toss raises its card on "start", and a click
        // would then go to the card. The other three puzzles are not started by that word.
        puzzle->cardState = 0;
        // Without a scene nothing is found, yet each shot is taken and ends,
        // and a reset readies the next.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            puzzle->OnLButtonDown(400, 300);
            // At least 2 rather than exactly 2, so a shot that ends at once for want of a clip is
            // accepted as well.
            EXPECT_GE(puzzle->state, 2);
            // 200 frames of 0.05 s give 10 s. The longest slide needs less: 250 px at 250 px/s
            // take 1 s, and the last 100 could take no more than 4 s even at the slowest 25 px/s.
            for (int frame = 0; frame < 200 && puzzle->state == 2; ++frame) puzzle->Update(0.05f);
            EXPECT_EQ(puzzle->state, 3);
            // The shuffleboard's shot always leaves the scene: it has no reset.
            if (NamesEqual(word, "fsp_shuffle")) break;
            puzzle->OnAction("reset", nullptr);
            EXPECT_LT(puzzle->state, 2);
            loop->Clear();
            loop->started.clear();
        }
    }
    // And on a current scene without their objects: every shot ends.
    gCurrentScene = scene;
    for (const char* word : {"fsp_fish", "wii_pong", "fsp_toss", "fsp_shuffle"}) {
        SCOPED_TRACE(word);
        CPuzzle* puzzle = FindPuzzleWord(word)->make();
        // The scene owns the puzzle from here on, and each pass destroys the one before it. The
        // first half kept its puzzles in a unique_ptr of its own, having no scene to give them to.
        scene->puzzle.reset(puzzle);
        puzzle->Init(word, scene);
        puzzle->OnAction("start", nullptr);
        puzzle->cardState = 0;
        // Drops whatever "start" gave the loop, so the click meets an idle one.
        Settle();
        puzzle->OnLButtonDown(400, 300);
        for (int i = 0; i < 200 && puzzle->state == 2; ++i) puzzle->Update(0.05f);
        EXPECT_EQ(puzzle->state, 3);
    }
}

}  // namespace
}  // namespace iface_test
