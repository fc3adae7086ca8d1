// Every word the scenes, the game and the sounds carry out: whether it
// completes at once or waits, which report ends it and which loop hears it,
// run against the real components on the fakes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim.h"
#include "engine/bink_object.h"
#include "engine/shell.h"
#include "fake/fake_host.h"
#include "fake/fake_movies.h"
#include "engine/game_object.h"
#include "engine/sound_manager.h"
#include "runtime/conditions.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
#include "runtime/puzzle.h"
#include "scene_fixture.h"
#include "tools/lib/pcm_wav.h"

namespace {

using records::SceneFileWriter;
using scenetest::Base;
using scenetest::RecordingLoop;

SceneFileWriter Room(const std::string& path) {
    SceneFileWriter w;
    records::BaseRecord lamp = Base("lamp");
    records::BaseRecord door = Base("door_anim");
    records::AnimChunk anim;
    anim.frameRate = 20.0f;
    w.Name(path).Sprite(lamp).Anim(door, anim).Bink(Base("clip")).Events({{"!enter", "tag replayed"}});
    if (path.find("hold") != std::string::npos) w.Hints({{"0", "never"}, {"scene deck", "conv look"}});
    w.Done();
    return w;
}

// What a command that completes at once is seen to do: set-up before it
// runs, the test of its effect, and the undoing of the set-up.
struct AtOnceEffect {
    std::function<void()> arrange;
    std::function<bool()> done;
    std::function<void()> restore;
};
using AtOnceEffects = std::map<std::string, AtOnceEffect>;

// A puzzle that keeps the actions it is sent.
struct ActionProbe : CPuzzle {
    void OnAction(const char* word, const char* argument) override {
        actions.push_back(std::string(word) + " " + argument);
    }
    std::vector<std::string> actions;
};

class SceneCommandsTest : public scenetest::SceneTest {
protected:
    SceneCommandsTest() {
        // "quit" and "gamma" reach the window and the display options through the shell.
        InstallShellServices();
        WriteScenes({File("scenes\\n1\\n1_deck.vlm", Room("scenes\\n1\\n1_deck.vlm")),
                     File("scenes\\n1\\n1_hold.vlm", Room("scenes\\n1\\n1_hold.vlm")),
                     File("scenes\\n3\\n3_dock.vlm", Room("scenes\\n3\\n3_dock.vlm")),
                     File("scenes\\n3\\n3_pier.vlm", Room("scenes\\n3\\n3_pier.vlm"))});
        PcmSound tone{1, 22050, std::vector<int16_t>(4410, 1000)};  // 0.2 s
        const std::vector<uint8_t> wav = EncodePcmWav(tone);
        WriteArchive("sounds", {{"sounds\\bell.wav", std::string(wav.begin(), wav.end())},
                                {"sounds\\chime.mp3", std::string(wav.begin(), wav.end())}});
        dir.Write("sounds/music/theme.mp3", "stream");
        StartSound();
        // Through the group's loading screen: about 64 frames.
        loader.SwitchScene("n1_deck", 1);
        Frames(80);
        loop.reports.clear();
    }

    // Frames of 16 ms through every component that reports.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            audio.Advance(16);
            sound->Update(0.016f);
            ui.Update(0.016f);
            loader.Update(0.016f);
            loop.Update(0.016f);
            side.Update(0.016f);
        }
    }

    AtOnceEffects EffectsOfTheAtOnceCommands();

    CInterface ui;
    CLoader loader;
    RecordingLoop side;
    // A device that can set a gamma ramp, for the "gamma" command.
    fake::FakeDevice gammaDevice{nullptr, {}, {1024, 1024, 1.0f, true}};
};

struct CommandCase {
    const char* script;
    bool waits;
    const char* endedBy;  // the report that ends it; null when at once
    bool mainLoopHears;   // the report goes to the main loop, not the loop that ran it
    const char* before = nullptr;  // run on the main loop first
};

AtOnceEffects SceneCommandsTest::EffectsOfTheAtOnceCommands() {
    ProfileRecord& profile = gameState.CurrentProfile();
    auto lamp = [] { return gCurrentScene->FindObject("lamp", 1, 0); };
    auto door = [] { return static_cast<CAnim*>(gCurrentScene->FindObject("door_anim", 1, 0)); };
    auto reel = [] { return static_cast<CBinkObject*>(gCurrentScene->FindObject("reel", 1, 0)); };
    auto playing = [this](const char* name) { return sound->IsPlaying(name); };
    return {
        {"acount", {[&] { profile.counterA = 3; }, [&] { return profile.counterA == 4; }, {}}},
        {"bcount", {[&] { profile.counterB = 3; }, [&] { return profile.counterB == 4; }, {}}},
        {"action solve lever",
         {[] { gCurrentScene->puzzle = std::make_unique<ActionProbe>(); },
          [] {
              auto* probe = dynamic_cast<ActionProbe*>(gCurrentScene->puzzle.get());
              return probe != nullptr && probe->actions == std::vector<std::string>{"solve lever"};
          },
          [] { gCurrentScene->puzzle.reset(); }}},
        // The entry event chosen with the entry flag off runs on the main loop.
        {"event scene", {{}, [this] { return loop.IsBusy(); }, [this] { loop.Clear(); }}},
        // On a clear screen a fade from black has nothing to do.
        {"fade in", {{}, [this] { return ui.fadeMode == 0 && ui.fadeAlpha == 0.0f; }, {}}},
        {"fadea out", {{}, [this] { return ui.fadeMode == 1; }, [this] { ui.fadeMode = 0; }}},
        {"fadea in lamp", {{}, [lamp] { return lamp()->fadeMode == 2; }, {}}},
        {"gamma",
         {[this] {
              gDevice = &gammaDevice;
              gameState.options.fullscreen = 1;
              gameState.options.gamma = 2;
          },
          [this] {
              // Level 2: each entry i is i x 161, up to the top.
              return gammaDevice.gammaRamps.size() == 1 && gammaDevice.gammaRamps.back().red[255] == 255 * 161;
          },
          [this] {
              gDevice = &device;
              gameState.options.fullscreen = 0;
              gameState.options.gamma = 5;
          }}},
        {"hide lamp", {[lamp] { lamp()->Show(); }, [lamp] { return lamp()->visible == 0; }, [lamp] { lamp()->Show(); }}},
        {"show lamp", {[lamp] { lamp()->Hide(); }, [lamp] { return lamp()->visible == 1; }, {}}},
        {"musica theme",
         {[this] { sound->Stop("theme"); }, [playing] { return playing("sounds\\music\\theme.mp3"); },
          [this] { sound->Stop("theme"); }}},
        {"node set 3", {[&] { profile.node = 1; }, [&] { return profile.node == 3; }, {}}},
        {"pause reel", {[reel] { reel()->Resume(); }, [reel] { return reel()->paused == 1; }, {}}},
        {"resume reel", {[reel] { reel()->Pause(); }, [reel] { return reel()->paused == 0; }, {}}},
        // The door has no frames, so a started run is over at once.
        {"playa door_anim", {[door] { door()->state = 0; }, [door] { return door()->GetState() == 3; }, {}}},
        {"quit",
         {[] { gMainWindow = true; }, [] { return !gMainWindow; }, [] { gMainWindow = false; }}},
        {"reset",
         {[&] {
              profile.counterA = 7;
              profile.node = 4;
          },
          [&] { return profile.counterA == 0 && profile.node == 0; }, {}}},
        {"scene n1_hold", {{}, [] { return gCurrentScene->BaseName() == "n1_hold"; }, {}}},
        {"sounda bell", {{}, [playing] { return playing("sounds\\bell.wav"); }, {}}},
        {"stop bell",
         {[this] { sound->Play("sounds\\bell.wav", 0, -1, SinkRef()); },
          [playing] { return !playing("sounds\\bell.wav"); }, {}}},
        // The scene's objects take the visibility their conditions give.
        {"update",
         {[lamp] {
              lamp()->Show();
              lamp()->visibilityCondition = "macver";
          },
          [lamp] { return lamp()->visible == 0; },
          [lamp] {
              lamp()->visibilityCondition.clear();
              lamp()->Show();
          }}},
        {"updatemusic",
         {[this] {
              sound->Stop("theme");
              gCurrentScene->music = {{"", "sounds\\music\\theme.mp3"}};
          },
          [playing] { return playing("sounds\\music\\theme.mp3"); },
          [this] {
              gCurrentScene->ClearMusic();
              sound->Stop("theme");
          }}},
        {"zooma out lamp", {{}, [lamp] { return lamp()->zoomMode == 1; }, {}}},
        // An empty movie scene takes the deck's place.
        {"movie intro", {{}, [] { return gCurrentScene != nullptr && gCurrentScene->BaseName() != "n1_deck"; }, {}}},
    };
}

TEST_F(SceneCommandsTest, EveryWordCompletesAtOnceOrWaitsForItsReport) {
    const CommandCase cases[] = {
        {"acount", false, nullptr, false},
        {"bcount", false, nullptr, false},
        {"action solve lever", false, nullptr, false},
        {"event scene", false, nullptr, false},
        {"fade in", false, nullptr, false},
        {"fade out", true, "fade", false},
        {"fadea out", false, nullptr, false},
        {"fade out lamp", true, "fade", false},
        {"fadea in lamp", false, nullptr, false},
        {"gamma", false, nullptr, false},
        {"hide lamp", false, nullptr, false},
        {"show lamp", false, nullptr, false},
        {"musica theme", false, nullptr, false},
        {"node set 3", false, nullptr, false},
        {"pause reel", false, nullptr, false},
        {"resume reel", false, nullptr, false},
        {"play door_anim", true, "play", false},
        {"playa door_anim", false, nullptr, false},
        {"quit", false, nullptr, false},
        {"reset", false, nullptr, false},
        {"scene n1_hold", false, nullptr, false},
        {"scene n1_hold 2", true, "scene", true},
        {"sound bell", true, "sound", false},
        {"sounda bell", false, nullptr, false},
        {"stop bell", false, nullptr, false},
        {"update", false, nullptr, false},
        {"updatemusic", false, nullptr, false},
        {"wait .1", true, "wait", false},
        {"zoom in lamp", true, "zoom", false},
        {"zooma out lamp", false, nullptr, false},
        {"movie intro", false, nullptr, false},
        {"waitfor movie", true, "waitfor movie", true, "movie intro"},
    };
    // A video object that opens, for "pause" and "resume".
    fake::FakeMovies movies;
    platform::Services withMovies = platform::GetServices();
    withMovies.movies = &movies;
    platform::ScopedServices moviesInstalled{withMovies};
    movies.files["scenes/reel.bik"] = fake::FakeClip{};
    dir.Write("scenes/reel.bik", "clip");
    auto* reelObject = new CBinkObject();
    ASSERT_TRUE(reelObject->Create("scenes\\reel.bik"));
    scenetest::Put(*gCurrentScene, reelObject);

    const AtOnceEffects effects = EffectsOfTheAtOnceCommands();
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.script);
        // The screen clear, the deck current and on show.
        ui.fadeMode = 0;
        ui.fadeAlpha = 0.0f;
        loader.SwitchScene("n1_deck", 1);
        Frames(40);
        loop.Clear();
        side.Clear();
        if (c.before != nullptr) loop.RunScript(c.before, nullptr);
        loop.reports.clear();
        side.reports.clear();

        const auto effect = effects.find(c.script);
        if (!c.waits) {
            // Every command that completes at once has its effect checked:
            // being idle alone a word without a row would give too.
            ASSERT_NE(effect, effects.end()) << "no effect to check";
            if (effect->second.arrange) effect->second.arrange();
        }
        side.RunScript(c.script, nullptr);
        side.Update(0.016f);
        // A command that completes at once is done within the frame it
        // starts in.
        if (!c.waits) {
            EXPECT_FALSE(side.IsBusy());
            EXPECT_TRUE(effect->second.done()) << "its effect is missing";
            if (effect->second.restore) effect->second.restore();
            continue;
        }
        ASSERT_TRUE(side.IsRunning());
        const std::string word = side.GetCurrentEvent()->word;
        side.Update(0.016f);
        ASSERT_TRUE(side.IsRunning());
        EXPECT_EQ(word, side.GetCurrentEvent()->word);
        Frames(120);
        RecordingLoop& hearer = c.mainLoopHears ? loop : side;
        std::vector<std::string>& heard = hearer.reports;
        EXPECT_NE(std::find(heard.begin(), heard.end(), c.endedBy), heard.end()) << "not heard";
        // Reports for the main loop leave a command on another loop waiting.
        EXPECT_EQ(side.IsBusy(), c.mainLoopHears);
    }
    // The reel goes before the movies that made its video.
    for (CScene* loaded : loader.scenes) {
        if (!loaded->factory) continue;
        auto& objects = loaded->factory->objects;
        const auto found = std::find(objects.begin(), objects.end(), reelObject);
        if (found == objects.end()) continue;
        objects.erase(found);
        delete reelObject;
    }
}

TEST_F(SceneCommandsTest, CountersAndNodeStayWithinWhatASaveAccepts) {
    ProfileRecord& profile = gameState.CurrentProfile();
    profile.counterA = 24;
    profile.counterB = 25;
    loop.RunScript("acount, acount, bcount", nullptr);
    Frames(5);
    EXPECT_EQ(profile.counterA, 25);
    EXPECT_EQ(profile.counterB, 25);
    profile.node = 4;
    loop.RunScript("node set 21, node set 300, node set -1", nullptr);
    Frames(5);
    EXPECT_EQ(profile.node, 4);
    loop.RunScript("node set 20", nullptr);
    Frames(3);
    EXPECT_EQ(profile.node, 20);
    EXPECT_FALSE(gameState.ProfileInvalid());
}

TEST_F(SceneCommandsTest, SceneChangesAndTheirEntryEvents) {
    gameState.SetLastLocation("n1_hold");
    loop.RunScript("scene last_location", nullptr);
    Frames(2);
    ASSERT_NE(gCurrentScene, nullptr);
    EXPECT_EQ(gCurrentScene->BaseName(), "n1_hold");
    // The entry event ("!enter") chose nothing on entering; 'event scene'
    // chooses with "enter" false.
    EXPECT_EQ(std::find(loop.reports.begin(), loop.reports.end(), "tag"), loop.reports.end());
    loop.RunScript("event scene", nullptr);
    Frames(3);
    EXPECT_NE(std::find(loop.reports.begin(), loop.reports.end(), "tag"), loop.reports.end());
    // Behind a loading screen even type 1 waits for "scene".
    loop.reports.clear();
    loop.RunScript("scene n3_dock", nullptr);
    Frames(2);
    EXPECT_TRUE(loop.IsRunning());
    Frames(80);
    EXPECT_FALSE(loop.IsBusy());
    EXPECT_EQ(gCurrentScene->BaseName(), "n3_dock");
    // A movie scene with a movie that does not open: 'waitfor movie' ends.
    loop.reports.clear();
    loop.RunScript("movie missing, waitfor movie, scene n1_deck", nullptr);
    Frames(80);
    EXPECT_FALSE(loop.IsBusy());
    EXPECT_EQ(gCurrentScene->BaseName(), "n1_deck");
    EXPECT_STREQ(loader.group, "n1");
}

TEST_F(SceneCommandsTest, ObjectCommandsFindTheirObjects) {
    CGameObject* lamp = gCurrentScene->FindObject("lamp", 1, 0);
    ASSERT_NE(lamp, nullptr);
    loop.RunScript("hide lamp", nullptr);
    Frames(2);
    EXPECT_FALSE(lamp->IsVisible());
    loop.RunScript("show lamp", nullptr);
    Frames(2);
    EXPECT_TRUE(lamp->IsVisible());
    // "this" is the loop's script object.
    loop.RunScript("hide this", lamp);
    Frames(2);
    EXPECT_FALSE(lamp->IsVisible());
    // Without one, "this" names nothing, not an object whose name holds it.
    auto* thistle = new CGameObject();
    CopyCut(thistle->name, sizeof thistle->name, "thistle");
    thistle->visible = 1;
    gCurrentScene->factory->objects.push_back(thistle);
    loop.RunScript("hide this", nullptr);
    Frames(2);
    EXPECT_TRUE(thistle->IsVisible());
    // "fade out null 192" dims from 192 even when already black.
    ui.StartFade(1, nullptr, 8, 0.01f);
    Frames(40);
    loop.RunScript("fadea out null 192", nullptr);
    Frames(1);
    EXPECT_EQ(ui.fadeMode, 1);
    EXPECT_GT(ui.fadeAlpha, 191.0f);
    EXPECT_LT(ui.fadeAlpha, 255.0f);
}

// The screen fade's commands, run on a loop of their own: whether each
// starts (a fade in on a clear screen and a fade out on a black one have
// nothing to do unless a second argument is given), where it starts from,
// how many frames of one step it takes, and that its own loop hears the end.
TEST_F(SceneCommandsTest, EachScreenFadeCommandStartsWhereItShouldAndEndsOnItsOwnLoop) {
    const struct {
        const char* script;
        bool black;        // the screen held black before
        bool starts;
        float startAlpha;  // right after the start
        int steps;         // frames until "fade" is heard
    } cases[] = {
        {"fade in", false, false, 0.0f, 0},
        {"fade in null", false, true, 255.0f, 32},
        {"fade in", true, true, 255.0f, 32},
        {"fade out", false, true, 0.0f, 32},
        {"fade out", true, false, 255.0f, 0},
        {"fade out null", true, true, 0.0f, 32},
        {"fade out null 192", true, true, 192.0f, 8},
        {"fade in null 248", false, true, 248.0f, 31},  // to exactly 0
        {"fade out null 7", false, true, 7.0f, 31},     // to exactly 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + (c.black ? " on black" : " on a clear screen"));
        ui.fadeMode = c.black ? 1 : 0;
        ui.fadeAlpha = c.black ? 255.0f : 0.0f;
        ui.fadeTimer = 0.0f;
        side.Clear();
        side.reports.clear();
        loop.reports.clear();
        side.RunScript(c.script, nullptr);
        side.Update(0.016f);
        EXPECT_EQ(side.IsBusy(), c.starts);
        EXPECT_EQ(ui.fadeAlpha, c.startAlpha);
        if (!c.starts) continue;
        int frames = 0;
        while (frames < 100 && side.reports.empty()) {
            ui.Update(0.016f);
            ++frames;
        }
        EXPECT_EQ(frames, c.steps);
        EXPECT_EQ(side.reports, std::vector<std::string>{"fade"});
        EXPECT_TRUE(loop.reports.empty()) << "the main loop hears nothing of it";
        side.Update(0.016f);
        EXPECT_FALSE(side.IsBusy());
    }
    ui.fadeMode = 0;
    ui.fadeAlpha = 0.0f;
}

// The sample commands: ".wav" is added unless the name already holds ".wav"
// or ".mp3"; "loop" loops it; a sample that does not play leaves nothing to
// wait for.
TEST_F(SceneCommandsTest, SampleCommandsFindTheirFileLoopWhenToldAndNeverWaitForNothing) {
    const struct {
        const char* script;
        const char* playing;  // after half a second; null: nothing
        bool waits;
    } cases[] = {
        {"sounda bell", nullptr, false},
        {"sounda bell loop", "sounds\\bell.wav", false},
        {"sounda chime.mp3 loop", "sounds\\chime.mp3", false},
        {"sounda BELL.WAV loop", "sounds\\BELL.WAV", false},
        {"sound bell", nullptr, true},
        {"sound nothing_here", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        side.Clear();
        side.RunScript(c.script, nullptr);
        side.Update(0.016f);
        EXPECT_EQ(side.IsBusy(), c.waits);
        Frames(30);
        if (c.playing != nullptr) {
            EXPECT_TRUE(sound->IsPlaying(c.playing));
            sound->Stop(c.playing);
        }
        EXPECT_FALSE(sound->IsPlaying("sounds\\bell.wav"));
        EXPECT_FALSE(side.IsBusy()) << "a waited-for sample has ended";
    }
}

// 'node set n' moves the profile without loading the node and clears its
// progress; 'node' alone goes on with the saved node at its last place.
TEST_F(SceneCommandsTest, NodeSetClearsTheProgressAndNodeAloneContinuesTheSavedGame) {
    // Only a node whose file can start it is started.
    WriteArchive("text", {{"text\\node1.txt", "Node 1\nevents\nstart\tscene n1_deck\n"}});
    ProfileRecord& profile = gameState.CurrentProfile();
    profile.node = 1;
    profile.tags[0] = 5;
    gameState.SetLastLocation("n1_hold");
    loop.RunScript("node", nullptr);
    Frames(3);
    EXPECT_EQ(profile.node, 1);
    EXPECT_EQ(profile.tags[0], 5);
    char last[32];
    gameState.GetLastLocation(last, sizeof last);
    EXPECT_STREQ(last, "n1_hold");
    Frames(120);
    ASSERT_NE(gCurrentScene, nullptr);
    EXPECT_EQ(gCurrentScene->BaseName(), "n1_hold");

    loop.Clear();
    loop.RunScript("node set 3", nullptr);
    Frames(2);
    EXPECT_EQ(profile.node, 3);
    EXPECT_EQ(profile.tags[0], 0);
    gameState.GetLastLocation(last, sizeof last);
    EXPECT_STREQ(last, "");
    EXPECT_EQ(gCurrentScene->BaseName(), "n1_hold") << "nothing is loaded";
}

// "hide" and "show" take the n-th match; "play" alone plays the script
// object when it is an animation; a zoom other than "in" shrinks.
TEST_F(SceneCommandsTest, ObjectCommandsTakeTheNthMatchTheScriptObjectAndAnyOtherZoomShrinks) {
    CGameObject* lamp = gCurrentScene->FindObject("lamp", 1, 0);
    auto* second = new CGameObject();
    CopyCut(second->name, sizeof second->name, "lamp_two");
    second->visible = 1;
    gCurrentScene->factory->objects.push_back(second);
    loop.RunScript("hide lamp 2", nullptr);
    Frames(2);
    EXPECT_TRUE(lamp->IsVisible());
    EXPECT_FALSE(second->IsVisible());
    loop.RunScript("hide lamp, show lamp 2", nullptr);
    Frames(3);
    EXPECT_FALSE(lamp->IsVisible());
    EXPECT_TRUE(second->IsVisible());

    auto* door = static_cast<CAnim*>(gCurrentScene->FindObject("door_anim", 1, 0));
    door->state = 0;
    loop.RunScript("playa", door);
    Frames(2);
    EXPECT_EQ(door->GetState(), 3) << "started, and with no frames over at once";
    door->state = 0;
    loop.RunScript("playa", lamp);  // not an animation
    Frames(2);
    EXPECT_EQ(door->GetState(), 0);

    loop.RunScript("zooma away lamp", nullptr);
    Frames(1);
    EXPECT_EQ(lamp->zoomMode, 1);
}

// An object fade's third argument is its step, and "this" is the loop's
// script object.
TEST_F(SceneCommandsTest, AnObjectFadeTakesItsStepAndItsScriptObject) {
    CGameObject* lamp = gCurrentScene->FindObject("lamp", 1, 0);
    ASSERT_NE(lamp, nullptr);
    loop.RunScript("fadea out lamp 4", nullptr);
    Frames(1);
    EXPECT_EQ(lamp->fadeMode, 1);
    EXPECT_EQ(lamp->fadeStep, 4);
    loop.RunScript("fadea in this", lamp);
    Frames(1);
    EXPECT_EQ(lamp->fadeMode, 2);
    EXPECT_EQ(lamp->fadeStep, 8);
}

}  // namespace

namespace {

struct SolvedPuzzle : CPuzzle {
    bool TestCondition(const char* word) override { return NamesEqual(word, "lever"); }
};

TEST_F(SceneCommandsTest, ConditionsReadTheCurrentAndTheLoadedScenes) {
    EXPECT_TRUE(EvalCondition("scene DECK"));
    EXPECT_FALSE(EvalCondition("scene hold"));
    // A loaded scene's hint holds by its own conditions, read now.
    EXPECT_TRUE(EvalCondition("hint n1_hold"));
    EXPECT_FALSE(EvalCondition("hint n1_deck"));
    EXPECT_FALSE(EvalCondition("hint n1_attic"));
    EXPECT_FALSE(EvalCondition("enter"));
    EXPECT_FALSE(EvalCondition("action lever"));
    gCurrentScene->puzzle = std::make_unique<SolvedPuzzle>();
    EXPECT_TRUE(EvalCondition("action lever"));
    EXPECT_FALSE(EvalCondition("action wheel"));
    gCurrentScene->puzzle.reset();
    loader.SwitchScene("n1_hold", 1);
    EXPECT_FALSE(EvalCondition("hint n1_hold"));
}

}  // namespace
