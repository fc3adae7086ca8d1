/*
 * Exercises a CScene at run time: drawing, picking and finding objects, then fades, activation,
 * music, particle effects, puzzles and movies. Objects are put straight into the scene's factory,
 * which owns them, so the raw pointers in the tests are only for looking. Time passes through
 * calls of Update with a fixed step, and the RecordingLoop of the fixture notes what the scene
 * reports. The draw tests make their own scenes with no current scene set, while the life tests
 * share one member scene that is the current one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/bink_object.h"
#include "engine/emitter_kinds.h"
#include "engine/hot_spot.h"
#include "engine/item.h"
#include "engine/sprite.h"
#include "engine/window_proc.h"
#include "puzzles/puzzle_words.h"
#include "runtime/interface.h"
#include "runtime/puzzle.h"
#include "scene_fixture.h"

namespace {

using scenetest::Probe;
using scenetest::Put;
using Strings = std::vector<std::string>;

class SceneDrawTest : public scenetest::SceneTest {};

// Smaller depths are drawn first and equal ones in list order, so the last drawn is in front. The
// third argument of PickObject is how many hits to pass over from the front: 0 gives third, 1
// first, 2 second and 3 nothing.
TEST_F(SceneDrawTest, EqualDepthsKeepListOrderAndThePickTakesTheFrontMost) {
    CScene scene;
    Strings drawn;
    Put(scene, new Probe("first", 5, &drawn));
    Put(scene, new Probe("second", 1, &drawn));
    Probe* third = Put(scene, new Probe("third", 5, &drawn));
    scene.Render();
    EXPECT_EQ(drawn, (Strings{"second@255", "first@255", "third@255"}));
    EXPECT_EQ(scene.PickObject(50, 50, 0), third);
    EXPECT_STREQ(scene.PickObject(50, 50, 1)->name, "first");
    EXPECT_STREQ(scene.PickObject(50, 50, 2)->name, "second");
    EXPECT_EQ(scene.PickObject(50, 50, 3), nullptr);
    EXPECT_EQ(scene.PickObject(150, 50, 0), nullptr);
    // Hidden objects are neither drawn nor picked.
    third->visible = 0;
    drawn.clear();
    scene.Render();
    EXPECT_EQ(drawn, (Strings{"second@255", "first@255"}));
    EXPECT_STREQ(scene.PickObject(50, 50, 0)->name, "first");
}

// During a fade the scene's alpha, cut from 100.7 to 100, takes the place of each object's own for
// the drawing only: faint is drawn at 100 and still has its 40 afterwards.
TEST_F(SceneDrawTest, AFadingSceneDrawsEveryObjectAtItsAlpha) {
    CScene scene;
    Strings drawn;
    Probe* faint = Put(scene, new Probe("faint", 0, &drawn));
    faint->alpha = 40;
    Put(scene, new Probe("full", 1, &drawn));
    scene.fadingIn = true;
    scene.fadeAlpha = 100.7f;
    EXPECT_EQ(scene.GetFadeAlpha(), 100);
    scene.Render();
    EXPECT_EQ(drawn, (Strings{"faint@100", "full@100"}));
    EXPECT_EQ(faint->alpha, 40);
    scene.fadingIn = false;
    EXPECT_EQ(scene.GetFadeAlpha(), 255);
}

// The second argument counts matches from 1 in list order, and a tag of 0 admits any class. Names
// match by any part and without regard to case, so "door" finds the three pictures first and the
// hot spot fourth. A hot spot's description must match as a whole, which is why "doo" does not
// find it.
TEST_F(SceneDrawTest, FindObjectByPartOfTheNameOrAHotSpotsAlias) {
    CScene scene;
    Put(scene, new Probe("door_a.png", 0, nullptr));
    Put(scene, new Probe("Door_b.png", 0, nullptr));
    Put(scene, new Probe("trapdoor.png", 0, nullptr));
    auto* spot = Put(scene, new CHotSpot());
    CopyCut(spot->name, sizeof spot->name, "hs_17");
    spot->description = "Door";
    EXPECT_STREQ(scene.FindObject("door", 2, 0)->name, "Door_b.png");
    EXPECT_STREQ(scene.FindObject("door", 3, 0)->name, "trapdoor.png");
    EXPECT_EQ(scene.FindObject("door", 4, 0), spot);
    EXPECT_EQ(scene.FindObject("door", 1, kTagHotSpot), spot);
    EXPECT_EQ(scene.FindObject("doo", 1, kTagHotSpot), nullptr);
    EXPECT_EQ(scene.FindObject("door", 0, 0), nullptr);
    EXPECT_EQ(scene.FindObject("door", -1, 0), nullptr);
    EXPECT_EQ(scene.FindObject("window", 1, 0), nullptr);
    EXPECT_EQ(scene.FindObjectByTag(1, kTagHotSpot), spot);
    EXPECT_EQ(scene.FindObjectByTag(2, kTagHotSpot), nullptr);
}

// A plain picture with a picture of its own, so the pixel hit test finds it.
CSprite* Picture(CScene& scene, const char* name, float z, int16_t scroll, uint8_t ignore) {
    auto* sprite = Put(scene, new CSprite());
    sprite->Create(name);
    sprite->position.z = z;
    sprite->scrollMode = scroll;
    sprite->ignoreClicks = ignore;
    sprite->Show();
    return sprite;
}

// The picture at depth 10 covers the item at the tested point. It is passed over if it scrolls or
// ignores clicks; a plain one hides the item, and the pick gives null.
TEST_F(SceneDrawTest, PickItemLooksThroughScrollingAndIgnoredPicturesOnly) {
    WritePicture("pics/solid.png", 64, 64, true, 0xFF00FF00u);
    struct Case {
        int16_t scroll;
        uint8_t ignore;
        bool found;
    };
    for (const Case& c : {Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << "scroll " << c.scroll << " ignore " << int(c.ignore));
        CScene scene;
        auto* item = Put(scene, new CItem());
        item->Create("pics/solid.png");
        item->Show();
        Picture(scene, "pics/solid.png", 10, c.scroll, c.ignore);
        EXPECT_EQ(scene.PickItem(10, 10), c.found ? item : nullptr);
    }
}

// Makes its own scene the current one after the base constructor has cleared the global. The scene
// is destroyed before the base class part, so the loop, the cache and the sound manager still
// exist while it goes.
class SceneLifeTest : public scenetest::SceneTest {
protected:
    SceneLifeTest() { gCurrentScene = &scene; }
    ~SceneLifeTest() override { gCurrentScene = nullptr; }
    // Frames of a fixed 0.1 s; the frame numbers on which "scene" arrived.
    std::vector<int> Run(int frames) {
        // A frame is listed once if anything was reported during its Update, whatever the word and
        // however many reports came.
        std::vector<int> reportedAt;
        for (int i = 1; i <= frames; ++i) {
            const size_t before = loop.reports.size();
            scene.Update(0.1f);
            if (loop.reports.size() > before) reportedAt.push_back(i);
        }
        return reportedAt;
    }
    CScene scene;
};

// Activated on layer 2, the scene stays there while it fades in and reaches layer 1 only in the
// frame that ends the fade, which also sends the one report and sets the alpha back to 0.
TEST_F(SceneLifeTest, FadeInTimelineOnLayerTwo) {
    Probe* probe = Put(scene, new Probe("p", 0, nullptr));
    scene.Activate(2);
    EXPECT_TRUE(scene.fadingIn);
    EXPECT_EQ(scene.fadeSpeed, 500.0f);
    std::vector<float> alphas;
    std::vector<int16_t> layers;
    for (int i = 0; i < 6; ++i) {
        scene.Update(0.1f);
        alphas.push_back(scene.fadeAlpha);
        layers.push_back(scene.layer);
    }
    // 50 a frame; the sixth frame passes 255 and ends the fade.
    EXPECT_EQ(alphas, (std::vector<float>{50, 100, 150, 200, 250, 0}));
    EXPECT_EQ(layers, (std::vector<int16_t>{2, 2, 2, 2, 2, 1}));
    EXPECT_EQ(loop.reports, Strings{"scene"});
    EXPECT_FALSE(scene.fadingIn);
    // Objects update while the scene is on the current scene's layer.
    EXPECT_EQ(probe->updates, 6);
}

TEST_F(SceneLifeTest, FadeOutEndsOnLayerZeroWithoutUpdatingObjects) {
    Probe* probe = Put(scene, new Probe("p", 0, nullptr));
    scene.preload = 0;
    scene.Activate(3);
    EXPECT_EQ(scene.fadeSpeed, 1000.0f);
    EXPECT_EQ(Run(3), std::vector<int>{3});  // 100 a frame, past 255 on the third
    EXPECT_EQ(scene.layer, 3);
    const int updates = probe->updates;
    scene.Deactivate(true);
    EXPECT_EQ(scene.fadeAlpha, 255.0f);
    // From 255 at 100 a frame the alpha goes to 155, then 55, then below zero, so the third frame
    // ends the fade.
    EXPECT_EQ(Run(3), std::vector<int>{3});
    EXPECT_EQ(scene.layer, 0);
    EXPECT_TRUE(scene.discard);
    // The frame that ends the fade-out updates no object.
    EXPECT_EQ(probe->updates, updates + 2);
}

// The second activation cancels the running fade-out and begins again at alpha 0. That is why it
// takes the full six frames; going on from the alpha left by the fade-out would end it sooner.
TEST_F(SceneLifeTest, ActivatedAgainDuringItsFadeOutTheNewerFadeWins) {
    scene.Activate(2);
    Run(6);
    scene.Deactivate(true);
    Run(2);
    scene.Activate(2);
    EXPECT_FALSE(scene.fadingOut);
    loop.reports.clear();
    EXPECT_EQ(Run(6), std::vector<int>{6});
    EXPECT_EQ(scene.layer, 1);
    EXPECT_FALSE(scene.fadingIn || scene.fadingOut);
}

// On layer 1 without a fade both steps take effect inside the call, with no Update needed. The
// scene is then kept, unless it is marked movieOnly.
TEST_F(SceneLifeTest, DeactivateWithoutFadeLeavesAtOnce) {
    scene.Activate(1);
    EXPECT_EQ(scene.layer, 1);
    scene.Deactivate(false);
    EXPECT_EQ(scene.layer, 0);
    EXPECT_FALSE(scene.discard);
    scene.movieOnly = true;
    scene.Activate(1);
    scene.Deactivate(false);
    EXPECT_TRUE(scene.discard);
}

// The saved location is the base name, without folders and extension. Events are tried against
// their conditions: while the scene is being entered "!enter" fails and "enter" holds, so the door
// is shown; with the argument false it is the other way round.
TEST_F(SceneLifeTest, ActivationSavesTheLastLocationAndRunsTheEntryEvent) {
    scene.name = "scenes\\n2\\n2_deck.vlm";
    scene.AddEvent("!enter", "show never");
    scene.AddEvent("enter", "show door");
    scene.Activate(1);
    EXPECT_STREQ(gameState.CurrentProfile().lastLocation, "n2_deck");
    ASSERT_GE(loop.QueueLength(), 1u);
    EXPECT_STREQ(loop.QueueFront()->word, "show");
    EXPECT_STREQ(loop.QueueFront()->first, "door");
    EXPECT_FALSE(scene.entering);
    // 'event scene' chooses with "enter" false.
    loop.Clear();
    scene.RunSceneEvent(false);
    ASSERT_GE(loop.QueueLength(), 1u);
    EXPECT_STREQ(loop.QueueFront()->first, "never");

    // A scene without the interface, and the map, keep the last location.
    CScene menu;
    menu.name = "menu_main.vlm";
    menu.showInterface = 0;
    menu.Activate(1);
    CScene map;
    map.name = "map_world.vlm";
    map.Activate(3);
    EXPECT_STREQ(gameState.CurrentProfile().lastLocation, "n2_deck");
}

// On activation a stream the scene does not list is stopped and a listed one whose condition holds
// is started, so old gives way to calm, and never stays out because of its condition "0".
// IsSceneMusic ignores case and extension, so calm.ogg counts as calm.mp3.
TEST_F(SceneLifeTest, MusicStartsStopsAndTheMapKeepsIt) {
    StartSound();
    for (const char* file : {"sounds/music/calm.mp3", "sounds/music/old.mp3", "sounds/music/map.mp3"})
        dir.Write(file, "stream");
    scene.AddMusic("", "sounds\\music\\calm.mp3");
    scene.AddMusic("0", "sounds\\music\\never.mp3");
    ASSERT_TRUE(sound->Play("sounds\\music\\old.mp3", 1, -1, SinkRef()));
    scene.Activate(1);
    EXPECT_EQ(StreamNames(), Strings{"sounds\\music\\calm.mp3"});
    EXPECT_TRUE(scene.IsSceneMusic("SOUNDS\\music\\calm.ogg"));
    EXPECT_FALSE(scene.IsSceneMusic("sounds\\music\\never.mp3"));

    CScene map;
    map.AddMusic("", "sounds\\music\\map.mp3");
    gCurrentScene = &map;
    map.Activate(3);
    EXPECT_EQ(StreamNames(), Strings{"sounds\\music\\calm.mp3"});

    // The movie scene lists no music: everything stops.
    CScene movie;
    gCurrentScene = &movie;
    movie.Activate(1);
    EXPECT_TRUE(StreamNames().empty());
}

// The name is compared without regard to case, and the hot spot before it is passed over. The half
// sizes are whole-number halves of the rectangle: 151 - 100 = 51 gives 25, and 301 - 200 = 101
// gives 50.
TEST_F(SceneLifeTest, RefreshGivesTheFlareToTheFirstParticleHotSpot) {
    auto* plain = Put(scene, new CHotSpot());
    plain->mouseOverObject = "glow";
    plain->clickRect = {0, 0, 10, 10};
    auto* spot = Put(scene, new CHotSpot());
    spot->mouseOverObject = "Particles";
    spot->clickRect = {100, 200, 151, 301};
    scene.RefreshObjects();
    EXPECT_TRUE(scene.flare->emitting);
    EXPECT_EQ(scene.flare->halfExtents.x, 25.0f);
    EXPECT_EQ(scene.flare->halfExtents.y, 50.0f);
    spot->visibilityCondition = "hidden";  // the fake services hold nothing unlisted
    scene.RefreshObjects();
    EXPECT_FALSE(scene.flare->emitting);
}

// A flare already burning stays where it was started, whatever a later
// refresh finds; it starts warm, half a second of particles already out.
TEST_F(SceneLifeTest, AStartedFlareStartsWarmAndStaysWhereItWasStarted) {
    const auto particle = fake::EncodeFakeImage(8, 8, true, 0xFFFFFFFFu);
    // The picture must be in the archive before lit is made, since the flare is created with the
    // scene. The member scene already exists by now, so a scene of its own is needed here.
    WriteScenes({{"scenes\\particles\\flare_yellow.png", std::string(particle.begin(), particle.end())}});
    CScene lit;  // its flare made with its picture
    gCurrentScene = &lit;
    auto* spot = Put(lit, new CHotSpot());
    spot->mouseOverObject = "particles";
    spot->clickRect = {100, 200, 150, 300};
    lit.RefreshObjects();
    ASSERT_TRUE(lit.flare->emitting);
    EXPECT_GT(lit.flare->LiveCount(), 0);
    const float x = lit.flare->posX, y = lit.flare->posY;
    spot->clickRect = {500, 400, 520, 420};
    lit.RefreshObjects();
    EXPECT_EQ(lit.flare->posX, x);
    EXPECT_EQ(lit.flare->posY, y);
    EXPECT_EQ(lit.flare->halfExtents.x, 25.0f);
    // lit ends with this test, so the global must not go on pointing at it.
    gCurrentScene = &scene;
}

// A box opening takes away the highlight of the hot spot the pointer is over.
TEST_F(SceneLifeTest, ABoxOpeningTakesAwayTheHotSpotsHighlight) {
    Probe* glow = Put(scene, new Probe("glow", 0, nullptr));
    // The hot spot looks up its highlight by name through the services, so the object has to be
    // listed there as well as in the scene.
    services.objects["glow"] = glow;
    auto* spot = Put(scene, new CHotSpot());
    spot->mouseOverObject = "glow";
    spot->pointerOver = 1;
    glow->Show();
    scene.ClearHotSpotHighlights();
    EXPECT_EQ(spot->pointerOver, 0);
    EXPECT_FALSE(glow->IsVisible());
}

// Rectangles from a scene file may reach the ends of the 32-bit range; the
// flare's halves and centre are still the true ones.
TEST_F(SceneLifeTest, TheFlareOverExtremeRectanglesKeepsItsTrueHalvesAndCentre) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        ObjectRect rect;
        float halfX, halfY, centreX, centreY;
    };
    // The centre is the left or top edge plus the half. In the first row the width is 4294967295,
    // too large for 32 bits, so it needs a wider type; its half is 2147483647, and -2147483648 +
    // 2147483647 gives the centre -1. In the second row the edges are swapped: the half is
    // -2147483647 and the centre 2147483647 - 2147483647 = 0.
    for (const Case& c : {Case{{kMin, kMin, kMax, kMax}, 2147483647.0f, 2147483647.0f, -1.0f, -1.0f},
                          Case{{kMax, kMax, kMin, kMin}, -2147483647.0f, -2147483647.0f, 0.0f, 0.0f},
                          Case{{kMin, 0, kMin + 1, kMax}, 0.0f, 1073741823.0f, float(kMin), 1073741823.0f},
                          Case{{-kMax, 10, kMax, 20}, 2147483647.0f, 5.0f, 0.0f, 15.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                          << c.rect.bottom);
        CScene own;
        auto* spot = Put(own, new CHotSpot());
        spot->mouseOverObject = "particles";
        spot->clickRect = c.rect;
        own.RefreshObjects();
        ASSERT_TRUE(own.flare->emitting);
        EXPECT_EQ(own.flare->halfExtents.x, c.halfX);
        EXPECT_EQ(own.flare->halfExtents.y, c.halfY);
        float x = 0.0f, y = 0.0f;
        // The rows give the centre in screen coordinates while the emitter keeps world
        // coordinates, so the expected point goes through the same conversion.
        CBaseEmitter::ScreenToWorld(c.centreX, c.centreY, &x, &y);
        EXPECT_EQ(own.flare->posX, x);
        EXPECT_EQ(own.flare->posY, y);
    }
}

// The door at depth 0 lies in front of the wall at -1, which covers the whole area. The first case
// therefore hits the door and the second only the wall; the last two are over the door again, but
// on layer 3 or with the interface fading.
TEST_F(SceneLifeTest, TheSparkleFollowsThePointerOverObjectsWithAScript) {
    CInterface ui;
    Probe* door = Put(scene, new Probe("door", 0, nullptr));
    door->eventScript = "scene n1_hold";
    Put(scene, new Probe("wall", -1, nullptr))->clickRect = {0, 0, 800, 600};
    scene.Activate(1);
    loop.Clear();
    struct Case {
        float x, y;
        int16_t layer;
        bool fade;
        bool sparkles;
    };
    const Case cases[] = {
        {50, 50, 1, false, true},    // over the door
        {300, 300, 1, false, false},  // over the wall, which has no script
        {50, 50, 3, false, false},   // the map gets no sparkle
        {50, 50, 1, true, false},    // nor does a screen fading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " layer " << c.layer);
        gMouseX = c.x;
        gMouseY = c.y;
        scene.layer = c.layer;
        ui.fadeMode = c.fade ? 1 : 0;
        scene.Update(0.016f);
        EXPECT_EQ(scene.sparkle->emitting != 0, c.sparkles);
    }
    // The pointer position is global and would otherwise carry over into later tests.
    gMouseX = gMouseY = 0;
}

// The scene makes both effects itself, idle and marked to be kept, with the sparkle ahead of the
// flare.
TEST_F(SceneLifeTest, TheEffectsAreKeptInTheEmitterList) {
    ASSERT_EQ(scene.emitters.Count(), 2u);
    EXPECT_EQ(scene.emitters.At(0), scene.sparkle);
    EXPECT_EQ(scene.emitters.At(1), scene.flare);
    EXPECT_EQ(scene.sparkle->keep, 1);
    EXPECT_EQ(scene.flare->keep, 1);
    EXPECT_FALSE(scene.sparkle->emitting || scene.flare->emitting);
}

// A puzzle that counts what the scene asks of it.
struct CountingPuzzle : CPuzzle {
    void OnSceneExit() override { ++exits; }
    void OnSceneReenter() override { ++reenters; }
    bool TestCondition(const char* word) override { return NamesEqual(word, "solved"); }
    int exits = 0;
    int reenters = 0;
};

TEST_F(SceneLifeTest, PuzzleWordsAndALivingPuzzle) {
    EXPECT_EQ(PuzzleWords().size(), 39u);
    // The lookup ignores case but wants the whole word, so "hogs" does not find "hog".
    ASSERT_NE(FindPuzzleWord("HOG"), nullptr);
    EXPECT_EQ(FindPuzzleWord("hogs"), nullptr);
    // A word with its class makes one puzzle, owned by the scene; a word
    // without one makes nothing.
    for (const PuzzleWord& row : PuzzleWords()) {
        CScene other;
        other.puzzleLine = std::string(row.word) + " cabin";
        other.CreatePuzzle();
        EXPECT_EQ(other.puzzle != nullptr, row.make != nullptr) << row.word;
        if (other.puzzle) {
            EXPECT_EQ(other.puzzle->Owner(), &other) << row.word;
        }
    }
    {
        // The search scene's puzzle is named by the word after "hog".
        CScene search;
        search.puzzleLine = "hog cabin";
        search.CreatePuzzle();
        ASSERT_NE(search.puzzle, nullptr);
        EXPECT_STREQ(search.puzzle->name, "cabin");
        EXPECT_EQ(search.puzzle->Owner(), &search);
    }
    EXPECT_NE(FindPuzzleWord("splash")->make, nullptr);
    EXPECT_NE(FindPuzzleWord("MainMenu")->make, nullptr);
    auto* puzzle = new CountingPuzzle();
    scene.puzzle.reset(puzzle);
    scene.puzzleLine = "fsp_cards";
    // The scene already has a puzzle, so activation tells it that the scene is entered again
    // instead of making a new one. Leaving calls OnSceneExit, and the same puzzle stays with the
    // scene for the next visit.
    scene.Activate(1);
    EXPECT_EQ(puzzle->reenters, 1);
    EXPECT_TRUE(scene.TestPuzzleCondition("solved"));
    scene.Deactivate(false);
    EXPECT_EQ(puzzle->exits, 1);
    EXPECT_EQ(scene.puzzle.get(), puzzle);
}

struct CountingVideo : CBinkObject {
    void Rewind() override { ++rewinds; }
    void Pause() override { ++pauses; }
    int rewinds = 0;
    int pauses = 0;
};

// These words make no puzzle: CreatePuzzle looks for a video among the scene's objects, rewinds it
// and pauses it. The overrides only count, so no real video has to be opened.
TEST_F(SceneLifeTest, MirrorWordsRewindAndPauseTheirVideo) {
    auto* mirror = Put(scene, new CountingVideo());
    CopyCut(mirror->name, sizeof mirror->name, "big_mirror_opening");
    scene.puzzleLine = "FSP_MIRROR";
    scene.CreatePuzzle();
    EXPECT_EQ(mirror->rewinds, 1);
    EXPECT_EQ(mirror->pauses, 1);
    EXPECT_EQ(scene.puzzle, nullptr);
    // The other word looks for its own object only.
    scene.puzzleLine = "fsp_olsteam";
    scene.CreatePuzzle();
    EXPECT_EQ(mirror->rewinds, 1);
}

// PlayMovie fails but still leaves a movie object behind, and through it the end is reported in an
// Update, so a script waiting for the movie can go on. Two updates yield a single report.
TEST_F(SceneLifeTest, AMovieThatDoesNotOpenEndsAtOnce) {
    scene.movieOnly = true;
    scene.Activate(1);
    EXPECT_FALSE(scene.PlayMovie("absent"));
    ASSERT_NE(scene.movie, nullptr);
    scene.Update(0.1f);
    scene.Update(0.1f);
    EXPECT_EQ(loop.reports, Strings{"waitfor movie"});
}

}  // namespace
