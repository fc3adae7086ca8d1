#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/player_message.h"
#include "engine/shell.h"
#include "runtime/loader.h"
#include "runtime/puzzle.h"
#include "scene_fixture.h"
#include "support/scoped_env.h"
#include "tools/lib/pcm_wav.h"

namespace {

using records::SceneFileWriter;
using scenetest::Base;
using Strings = std::vector<std::string>;

SceneFileWriter SceneNamed(const std::string& path, int16_t load = 1) {
    SceneFileWriter w;
    w.Name(path).Preload(load).Sprite(Base("back.png")).Done();
    return w;
}

class LoaderTest : public scenetest::SceneTest {
protected:
    LoaderTest() {
        // Loading a scene restarts the shell's frame clock.
        InstallShellServices();
        records::BaseRecord marker = Base("deck_red");
        marker.visibilityCondition = "hidden";
        records::BaseRecord toHold = Base("hs_hold");
        toHold.eventScript = "scene N1_HOLD 0";
        records::BaseRecord holdRed = Base("cargo_red");
        holdRed.visibilityCondition = "hidden";
        SceneFileWriter map;
        map.Name("scenes\\n1\\n1_map.vlm").Sprite(marker).Sprite(holdRed).HotSpot(toHold, {"cargo_glow", "", ""}).Done();
        WriteScenes({
            File("scenes\\n1\\n1_deck.vlm", SceneNamed("scenes\\n1\\n1_deck.vlm")),
            File("scenes\\n1\\n1_hold.vlm", SceneNamed("scenes\\n1\\n1_hold.vlm")),
            File("scenes\\n1\\n1_cabin.vlm", SceneNamed("scenes\\n1\\n1_cabin.vlm", 0)),
            File("scenes\\n1\\n1_galley.vlm",
                 SceneFileWriter().Name("scenes\\n1\\n1_galley.vlm").Preload(0).BackScene("n1_deck").Done()),
            File("scenes\\n1\\n1_map.vlm", map),
            File("scenes\\menu\\menu.vlm", SceneNamed("scenes\\menu\\menu.vlm")),
            File("scenes\\n2\\n2_pier.vlm", SceneNamed("scenes\\n2\\n2_pier.vlm", 0)),
            // Beside it a file that is no scene file: it counts towards no loading screen.
            {"scenes\\n2\\n2_pier.txt", "notes"},
            // Cut off in its first object.
            {"scenes\\n3\\n3_broken.vlm", SceneNamed("scenes\\n3\\n3_broken.vlm").Text().substr(0, 300)},
        });
    }

    // Updates of a fixed 1/8 s, exact in binary.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) loader.Update(0.125f);
    }
    // Scene files by their script names; the movie scene has no file.
    static std::string Named(const CScene* scene) {
        return NameEndsWith(scene->name, ".vlm") ? scene->BaseName() : scene->name;
    }
    Strings Loaded() const {
        Strings names;
        for (CScene* scene : loader.scenes) names.push_back(Named(scene));
        return names;
    }
    std::string Current() const { return gCurrentScene ? Named(gCurrentScene) : "(none)"; }
    // Switches to the deck through its loading screen and lets it settle.
    void StartOnDeck() {
        loader.SwitchScene("n1_deck", 1);
        Run(20);
        loop.reports.clear();
    }

    CLoader loader;
};

// A scene a switch cannot show is logged by name with the reason; only when
// nothing is left on screen can the game not go on.
TEST_F(LoaderTest, AScreenThatCannotBeShownIsLoggedAndWithNothingOnScreenStopsTheGame) {
    struct Case {
        const char* scene;
        int type;
        const char* why;
        bool stops;
    };
    ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    for (const Case& c : {Case{"n1_nothere", 3, "scenes\\n1\\n1_nothere.vlm is not in data/scenes.dat", false},
                          Case{"n1_nothere", 1, "scenes\\n1\\n1_nothere.vlm is not in data/scenes.dat", true},
                          Case{"n1_nothere", 2, "scenes\\n1\\n1_nothere.vlm is not in data/scenes.dat", true},
                          Case{"n3_broken", 1, "scenes\\n3\\n3_broken.vlm is damaged", true}}) {
        SCOPED_TRACE(::testing::Message() << c.scene << " type " << c.type);
        StartOnDeck();
        ClearContentError();
        ::testing::internal::CaptureStderr();
        loader.SwitchScene(c.scene, c.type);
        Run(20);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("CANNOT SHOW SCENE ") + c.scene), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_EQ(ContentErrorShown(), c.stops);
        EXPECT_EQ(Current(), c.stops ? "(none)" : "n1_deck");
        EXPECT_EQ(err.find("velmora: The game cannot go on") != std::string::npos, c.stops) << err;
    }
    ClearContentError();
}

TEST_F(LoaderTest, LoadingScreenTimeline) {
    loader.SwitchScene("n1_deck", 2);
    EXPECT_STREQ(loader.group, "n1");
    EXPECT_EQ(loader.loadState, 1);
    ASSERT_NE(loader.loadingSprite, nullptr);
    EXPECT_EQ(Current(), "(none)");
    std::vector<int16_t> states;
    std::vector<float> fades;
    for (int i = 0; i < 9; ++i) {
        loader.Update(0.125f);
        states.push_back(loader.loadState);
        fades.push_back(loader.loadFade);
    }
    // Half a second in, one update loading, half a second out.
    EXPECT_EQ(states, (std::vector<int16_t>{1, 1, 1, 2, 3, 3, 3, 3, 0}));
    EXPECT_EQ(fades, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 0.75f, 0.5f, 0.25f, 0}));
    EXPECT_EQ(loop.reports, Strings{"scene"});
    // The group's preloaded scenes, in archive order; the LOAD 0 scene waits.
    EXPECT_EQ(Loaded(), (Strings{"n1_deck", "n1_hold", "n1_map"}));
    EXPECT_EQ(Current(), "n1_deck");
    // The scene starts its fade-in only once the loading screen has gone.
    EXPECT_EQ(gCurrentScene->layer, 2);
    EXPECT_EQ(gCurrentScene->fadeAlpha, 0.0f);
    Run(6);
    EXPECT_EQ(gCurrentScene->layer, 1);
    EXPECT_EQ(loop.reports, (Strings{"scene", "scene"}));
}

TEST_F(LoaderTest, WithinAGroupThereIsNoLoadingScreen) {
    StartOnDeck();
    for (int type : {1, 2}) {
        loader.SwitchScene(type == 1 ? "n1_hold" : "n1_deck", type);
        EXPECT_EQ(loader.loadState, 0);
        EXPECT_EQ(Current(), type == 1 ? "n1_hold" : "n1_deck");
        Run(10);
    }
    // A scene loaded only when entered is read then, forced, and the time
    // spent reading is not taken as frame time.
    host.now = 5000;
    loader.SwitchScene("n1_cabin", 1);
    EXPECT_EQ(gLastFrameTime, 5000u);
    EXPECT_EQ(loader.loadState, 0);
    EXPECT_EQ(Current(), "n1_cabin");
    EXPECT_EQ(Loaded(), (Strings{"n1_deck", "n1_hold", "n1_map", "n1_cabin"}));
    // ... and discarded once left.
    loader.SwitchScene("n1_deck", 1);
    Run(1);
    EXPECT_EQ(Loaded(), (Strings{"n1_deck", "n1_hold", "n1_map"}));
}

TEST_F(LoaderTest, ASingleFileGroupLoadsAtOnce) {
    loader.SwitchScene("n2_pier", 1);
    EXPECT_EQ(loader.loadState, 0);
    EXPECT_EQ(Current(), "n2_pier");
    EXPECT_EQ(gCurrentScene->layer, 1);
    // A name without '_' is its own group.
    loader.SwitchScene("menu", 1);
    EXPECT_STREQ(loader.group, "menu");
    EXPECT_EQ(Current(), "menu");
    EXPECT_EQ(Loaded(), Strings{"menu"});
}

TEST_F(LoaderTest, SwitchingToTheCurrentSceneChangesNothing) {
    StartOnDeck();
    CScene* deck = gCurrentScene;
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        loop.reports.clear();
        // The wanted name lives in the very scene that is current.
        loader.SwitchScene(deck->name.c_str(), type);
        EXPECT_EQ(gCurrentScene, deck);
        EXPECT_EQ(deck->layer, 1);
        EXPECT_FALSE(deck->fadingIn || deck->fadingOut);
        EXPECT_EQ(loop.reports, type == 1 ? Strings{} : Strings{"scene"});
    }
    // Closing it fades it out; nothing else is on layer 1 to take over.
    loop.reports.clear();
    loader.SwitchScene("n1_deck", 0);
    EXPECT_TRUE(deck->fadingOut);
    Run(6);
    EXPECT_EQ(deck->layer, 0);
    EXPECT_EQ(loop.reports, Strings{"scene"});
}

TEST_F(LoaderTest, OverlayThenCloseGivesTheSceneBelowBack) {
    StartOnDeck();
    CScene* deck = gCurrentScene;
    loader.SwitchScene("n1_map", 3);
    ASSERT_EQ(Current(), "n1_map");
    CScene* map = gCurrentScene;
    EXPECT_EQ(map->layer, 3);
    EXPECT_EQ(deck->layer, 1);
    EXPECT_EQ(loader.GetActiveScene(), deck);
    // The map marks where the player is.
    EXPECT_TRUE(map->FindObject("deck_red", 1, 0)->IsVisible());
    EXPECT_FALSE(map->FindObject("cargo_red", 1, 0)->IsVisible());
    Run(3);
    EXPECT_EQ(loop.reports, Strings{"scene"});
    loader.SwitchScene("n1_map", 0);
    EXPECT_EQ(gCurrentScene, deck);
    Run(3);
    EXPECT_EQ(map->layer, 0);
    EXPECT_EQ(loop.reports, (Strings{"scene", "scene"}));
}

TEST_F(LoaderTest, TheMarkerFollowsTheHotSpotLeadingThere) {
    loader.SwitchScene("n1_hold", 1);
    Run(20);
    loader.SwitchScene("n1_map", 3);
    CScene* map = gCurrentScene;
    ASSERT_NE(map, nullptr);
    // No "hold_red": the hot spot whose script leads to the hold names the
    // marker by its mouse-over object.
    EXPECT_TRUE(map->FindObject("cargo_red", 1, 0)->IsVisible());
    EXPECT_FALSE(map->FindObject("deck_red", 1, 0)->IsVisible());
}

TEST_F(LoaderTest, WithoutAMarkerOfItsOwnAPlaceShowsItsBackScenes) {
    StartOnDeck();
    loader.SwitchScene("n1_galley", 1);
    loader.SwitchScene("n1_map", 3);
    CScene* map = gCurrentScene;
    ASSERT_EQ(Current(), "n1_map");
    EXPECT_TRUE(map->FindObject("deck_red", 1, 0)->IsVisible());
    EXPECT_FALSE(map->FindObject("cargo_red", 1, 0)->IsVisible());
}

TEST_F(LoaderTest, DiscardedScenesGoOnePerUpdate) {
    StartOnDeck();
    loader.SwitchScene("n1_cabin", 1);
    loader.SwitchScene(nullptr, 1);  // the movie scene takes the cabin's place
    EXPECT_EQ(Current(), "emptymoviescene");
    EXPECT_EQ(Loaded(), (Strings{"n1_deck", "n1_hold", "n1_map", "n1_cabin", "emptymoviescene"}));
    loader.SwitchScene("n1_deck", 1);
    Run(1);
    EXPECT_EQ(Loaded(), (Strings{"n1_deck", "n1_hold", "n1_map", "emptymoviescene"}));
    Run(1);
    EXPECT_EQ(Loaded(), (Strings{"n1_deck", "n1_hold", "n1_map"}));
    EXPECT_EQ(Current(), "n1_deck");
}

TEST_F(LoaderTest, ADiscardedSceneShownAgainIsKept) {
    StartOnDeck();
    loader.SwitchScene("n1_cabin", 1);
    loader.SwitchScene("n1_deck", 1);
    CScene* cabin = loader.FindScene("cabin");
    ASSERT_TRUE(cabin != nullptr && cabin->discard);
    // Back before the loader's next update.
    loader.SwitchScene("n1_cabin", 1);
    Run(2);
    EXPECT_EQ(gCurrentScene, cabin);
    EXPECT_EQ(Current(), "n1_cabin");
}

TEST_F(LoaderTest, ASceneThatIsNotThereStillEndsTheCommand) {
    StartOnDeck();
    loader.SwitchScene("n1_attic", 2);
    EXPECT_EQ(Current(), "(none)");
    EXPECT_EQ(loop.reports, Strings{"scene"});
    loop.reports.clear();
    loader.SwitchScene("nothing", 0);
    EXPECT_EQ(loop.reports, Strings{"scene"});
    loop.reports.clear();
    loader.SwitchScene("n1_attic", 1);
    EXPECT_TRUE(loop.reports.empty());
}

// A switch that shows nothing new reports "scene" at once, whatever its
// type, or the main loop would stay busy for ever.
TEST_F(LoaderTest, ASwitchThatShowsNothingEndsTheCommandAtOnce) {
    struct Case {
        const char* name;
        int type;
    };
    const Case cases[] = {
        {"n1_attic", 3},  // an overlay whose file is not in the group
        {"n1_hold", 0},   // closing a scene that is loaded but not shown
        {"nothing", 0},
    };
    StartOnDeck();
    CScene* deck = gCurrentScene;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.type));
        loop.reports.clear();
        loader.SwitchScene("n1_deck", 1);
        ASSERT_EQ(gCurrentScene, deck);
        loader.SwitchScene(c.name, c.type);
        EXPECT_EQ(loop.reports, Strings{"scene"});
        Run(10);
        EXPECT_EQ(loop.reports, Strings{"scene"});
    }
    EXPECT_EQ(loader.FindScene("n1_hold")->layer, 0);
}

TEST_F(LoaderTest, EveryTypeButTheOverlayDropsIdleVoiceOver) {
    PcmSound tone{1, 22050, std::vector<int16_t>(2205, 1000)};
    const std::vector<uint8_t> wav = EncodePcmWav(tone);
    WriteArchive("sounds", {{"sounds\\VO\\anna_1.wav", std::string(wav.begin(), wav.end())}});
    StartSound();
    StartOnDeck();
    ASSERT_TRUE(sound->Play("sounds\\VO\\anna_1.wav", 0, -1, SinkRef()));
    sound->Stop("anna_1");
    ASSERT_EQ(sound->LoadedSamples().size(), 1u);
    loader.SwitchScene("n1_hold", 3);
    EXPECT_EQ(sound->LoadedSamples().size(), 1u);
    loader.SwitchScene("n1_deck", 0);
    EXPECT_TRUE(sound->LoadedSamples().empty());
}

TEST_F(LoaderTest, ShownScenesDecideTheInterfaceBar) {
    EXPECT_FALSE(loader.IsInterfaceShown());
    StartOnDeck();
    EXPECT_TRUE(loader.IsInterfaceShown());
    loader.SwitchScene(nullptr, 1);
    EXPECT_FALSE(loader.IsInterfaceShown());
    EXPECT_EQ(loader.FindScene("HOLD")->BaseName(), "n1_hold");
    EXPECT_EQ(loader.FindScene("attic"), nullptr);
}

// A scene's group is its name up to the first underscore.
TEST_F(LoaderTest, AGroupIsTheNameUpToItsFirstUnderscore) {
    const std::pair<const char*, const char*> cases[] = {
        {"n1_deck", "n1"}, {"n1_deck_top", "n1"}, {"menu", "menu"}, {"_deck", ""}, {"N12_a_b_c", "N12"}};
    for (auto [name, group] : cases) {
        char out[32];
        SceneGroupOf(name, out, sizeof out);
        EXPECT_STREQ(out, group) << name;
    }
}

// A loaded scene whose name holds the wanted text is shown before the text's
// own group is looked at: part of a name switches within the loaded group.
TEST_F(LoaderTest, APartOfALoadedScenesNameShowsItWithoutChangingGroup) {
    StartOnDeck();
    CScene* hold = loader.FindScene("n1_hold");
    ASSERT_NE(hold, nullptr);
    loader.SwitchScene("HOLD", 1);
    EXPECT_EQ(gCurrentScene, hold);
    EXPECT_STREQ(loader.group, "n1");
    EXPECT_EQ(loader.loadState, 0);
    EXPECT_EQ(Loaded(), (Strings{"n1_deck", "n1_hold", "n1_map"}));
}

// Scenes marked for deletion go one an update in load order, even when they
// are not next to each other.
TEST_F(LoaderTest, DiscardedScenesApartStillGoOnePerUpdate) {
    for (const char* name : {"a", "b", "c"}) {
        auto* scene = new CScene();
        scene->name = name;
        scene->discard = std::string(name) != "b";
        loader.scenes.push_back(scene);
    }
    Run(1);
    EXPECT_EQ(Loaded(), (Strings{"b", "c"}));
    Run(1);
    EXPECT_EQ(Loaded(), Strings{"b"});
}

// Only scenes on a layer are updated: a scene on layer 0 keeps its fade
// where it stood.
TEST_F(LoaderTest, AHiddenSceneIsNotUpdated) {
    for (int16_t layer : {0, 1}) {
        auto* scene = new CScene();
        scene->name = layer == 0 ? "hidden" : "shown";
        scene->layer = layer;
        scene->fadingIn = true;
        scene->fadeSpeed = 500.0f;
        loader.scenes.push_back(scene);
    }
    Run(1);
    EXPECT_EQ(loader.scenes[0]->fadeAlpha, 0.0f);
    EXPECT_EQ(loader.scenes[1]->fadeAlpha, 62.5f);
}

// The loading picture stands in the middle of the screen by whole-pixel
// halves of what is left around it, and fades in and out with its screen.
TEST_F(LoaderTest, TheLoadingPictureIsCentredAndFadesWithTheLoadingScreen) {
    WritePicture("interface/loading.png", 201, 101, true, 0xFFFFFFFFu);
    const int32_t width = gScreenWidth, height = gScreenHeight;
    gScreenWidth = 800;
    gScreenHeight = 600;
    loader.SwitchScene("n1_deck", 1);
    TakeDraws();
    std::vector<int> alphas;
    for (int i = 0; i < 9; ++i) {
        loader.RenderLoadScreen();
        const auto calls = TakeDraws();
        if (loader.loadState == 0) {
            EXPECT_TRUE(calls.empty());
            break;
        }
        ASSERT_EQ(calls.size(), 1u) << i;
        const auto v = VerticesOf(calls[0]);
        float minX = 1e9f, minY = 1e9f;
        for (const auto& p : v) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
        EXPECT_EQ(minX, 299.0f);  // (800 - 201) / 2
        EXPECT_EQ(minY, 249.0f);  // (600 - 101) / 2
        alphas.push_back(int(v[0].argb >> 24));
        loader.Update(0.125f);
    }
    // The fade times 255, cut to whole numbers.
    EXPECT_EQ(alphas, (std::vector<int>{0, 63, 127, 191, 255, 255, 191, 127, 63}));
    gScreenWidth = width;
    gScreenHeight = height;
}

}  // namespace

namespace {

// Counts what the loader hands on to its scenes' objects.
class DeviceProbe : public scenetest::Probe {
public:
    using Probe::Probe;
    void OnLostDevice() override { ++lost; }
    void OnResetDevice() override { ++reset; }
    int lost = 0;
    int reset = 0;
};

// Notes its puzzle's top pass.
class TopPassProbe : public CPuzzle {
public:
    TopPassProbe(int number, Strings* log) : number_(number), log_(log) {}
    void RenderTop() override { log_->push_back("s" + std::to_string(number_)); }

private:
    int number_;
    Strings* log_;
};

TEST_F(LoaderTest, ScenesDrawByLayerThenLoadOrder) {
    Strings drawn;
    const int16_t layers[] = {3, 1, 0, 2, 1};
    std::vector<DeviceProbe*> probes;
    for (int i = 0; i < 5; ++i) {
        auto* scene = new CScene();
        scene->layer = layers[i];
        probes.push_back(scenetest::Put(*scene, new DeviceProbe(("s" + std::to_string(i)).c_str(), 0, &drawn)));
        loader.scenes.push_back(scene);
    }
    loader.RenderScenes();
    EXPECT_EQ(drawn, (Strings{"s1@255", "s4@255", "s3@255", "s0@255"}));
    EXPECT_EQ(loader.GetActiveScene(), loader.scenes[1]);
    // The puzzles' top pass after the bar, in the same order.
    Strings tops;
    for (int i = 0; i < 5; ++i) loader.scenes[size_t(i)]->puzzle = std::make_unique<TopPassProbe>(i, &tops);
    loader.RenderSceneObjects();
    EXPECT_EQ(tops, (Strings{"s1", "s4", "s3", "s0"}));
    // A scene fading in is active too, ahead of a later one on layer 1.
    loader.scenes[1]->layer = 2;
    loader.scenes[0]->layer = 0;
    EXPECT_EQ(loader.GetActiveScene(), loader.scenes[1]);
    // Device loss reaches every loaded scene, shown or not.
    loader.OnLostDevice();
    loader.OnResetDevice();
    for (DeviceProbe* probe : probes) {
        EXPECT_EQ(probe->lost, 1);
        EXPECT_EQ(probe->reset, 1);
    }
}

}  // namespace
