// Hints and skips: the hint button's outcomes, the ring's size and count,
// the glow's scale and shrink, and replacing and clearing the effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "engine/emitter_kinds.h"
#include "interface_fixture.h"

namespace iface_test {
namespace {

using Commands = std::vector<std::string>;

// Drives hints straight through the scene and through the interface's button, then reads the
// results from the scene's fields, the recorded draws and the recorded commands. ShowHint creates
// two things with separate lives: a ring in the scene's emitter list, reached through the handle
// hintRing, and a glow sprite with its own timer. UpdateHint runs only the glow's time and
// emitters.Update only the ring's, so a test must advance the one it checks.
class HintTest : public InterfaceTest {
protected:
    // The cast holds as long as ShowHint puts a circle emitter in the handle. An empty handle
    // gives null, so a test that may have no ring must check before it reads a field.
    CCircleEmitter* Ring() const { return static_cast<CCircleEmitter*>(scene->hintRing.Get()); }
    // The ring's centre in screen pixels.
    void ExpectCentre(float x, float y) const {
        float wx = 0, wy = 0;
        // Emitters keep their place in world units, so the expected pixel goes through the same
        // conversion before it is compared.
        CBaseEmitter::ScreenToWorld(x, y, &wx, &wy);
        EXPECT_FLOAT_EQ(Ring()->posX, wx);
        EXPECT_FLOAT_EQ(Ring()->posY, wy);
    }
};

// The radius is the larger of half the width and the whole height, held between 35 and 100. The
// counts agree with a third of the radius, rounded: 35 gives 12, 60 gives 20 and 100 gives 33.
struct RingCase {
    const char* name;
    ObjectRect rect;
    float radius;
    int count;
    float cx, cy;
};

TEST_F(HintTest, RingRadiusAndCountFollowTheTargetsSize) {
    // The centre is the low edge plus half the side, with the fraction cut. Over the full range
    // the side is 4294967295, half of it is 2147483647, and added to INT32_MIN that gives -1. Both
    // steps need more than 32 signed bits for the side.
    const RingCase cases[] = {
        {"40 x 30 raised to the least", {100, 100, 140, 130}, 35.0f, 12, 120, 115},
        {"300 x 50 cut to the most", {0, 200, 300, 250}, 100.0f, 33, 150, 225},
        {"100 x 120: the whole height counts", {10, 10, 110, 130}, 100.0f, 33, 60, 70},
        {"90 x 60: half the width loses to the height", {0, 0, 90, 60}, 60.0f, 20, 45, 30},
        // A scene file may hold any rectangle; the sides do not overflow.
        {"the whole 32-bit range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 100.0f, 33, -1, -1},
        {"a sliver at the low end", {INT32_MIN, INT32_MIN, INT32_MIN + 40, INT32_MIN + 30}, 35.0f, 12,
         float(INT32_MIN + 20), float(INT32_MIN + 15)},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGameObject* target = AddObject(c.name, c.rect, nullptr);
        scene->ShowHint(target, "");
        CCircleEmitter* ring = Ring();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->radius, c.radius);
        EXPECT_EQ(ring->ringMode, 1);
        EXPECT_EQ(ring->maxParticles, c.count);
        EXPECT_EQ(ring->LiveCount(), c.count);  // one burst
        EXPECT_FALSE(ring->emitting);
        EXPECT_EQ(ring->additive, 1);
        EXPECT_EQ(ring->life, 10.0f);
        EXPECT_EQ(ring->size, 25.0f);
        ExpectCentre(c.cx, c.cy);
    }
    // The sound manager is not updated inside the loop, so the sound of every case still counts as
    // playing here.
    EXPECT_EQ(Plays("sounds\\hint.wav"), int(std::size(cases)));
}

// With an empty rectangle the size comes from elsewhere: the polygon's bounds (200 to 300 by 100
// to 220), or the picture's size at the sprite's position. The same radius rule then applies, so
// the 64 x 80 picture gives max(32, 80) = 80.
TEST_F(HintTest, TargetsWithoutARectangleUseTheirPolygonOrPicture) {
    CGameObject* shape = AddObject("shape", {}, nullptr);
    shape->AddPoint(200, 100);
    shape->AddPoint(300, 100);
    shape->AddPoint(250, 220);
    scene->ShowHint(shape, "");
    EXPECT_EQ(Ring()->radius, 100.0f);  // 100 x 120
    ExpectCentre(250.0f, 160.0f);

    Picture("scenes\\node3\\barrel.png", 64, 80);
    auto* barrel = new CSprite();
    barrel->typeTag = kTagSprite;
    barrel->Create("scenes\\node3\\barrel.png");
    barrel->position = {100.5f, 200.0f, 0.0f};
    // The direct push relies on the AddObject call above, which creates the scene's factory when
    // there is none.
    scene->factory->objects.push_back(barrel);
    scene->ShowHint(barrel, "");
    EXPECT_EQ(Ring()->radius, 80.0f);
    ExpectCentre(132.0f, 240.0f);  // 32 + 100.5, cut
}

TEST_F(HintTest, GlowIsScaledToTheRingAndShrinksInItsLastSecond) {
    Picture("scenes\\node3\\items\\key_glow.png", 64, 32);
    CGameObject* target = AddObject("door", {100, 100, 140, 130}, nullptr);  // r 35
    scene->ShowHint(target, "key");
    ASSERT_TRUE(scene->hintGlow);
    CSprite& glow = *scene->hintGlow;
    // Both axes share one factor, so the picture keeps its proportions: 64 x 32 is shown as 60 x
    // 30.
    EXPECT_FLOAT_EQ(glow.scale.x, 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(glow.scale.y, 60.0f / 64.0f);
    EXPECT_EQ(glow.additive, 1);
    // The position is taken from the unscaled picture: the ring's centre (120, 115) less half of
    // 64 x 32 gives (88, 99).
    EXPECT_EQ(glow.position.x, 120.0f - 32.0f);
    EXPECT_EQ(glow.position.y, 115.0f - 16.0f);
    EXPECT_EQ(scene->hintGlowTime, 11.0f);

    // Of the 11 seconds 0.5 remain, which is inside the last second, so the remaining time itself
    // serves as the shrink factor.
    scene->UpdateHint(10.5f);
    device.draws.Clear();
    scene->RenderHint();
    const auto calls = device.draws.TriangleCalls();
    // The ring exists too, but RenderHint draws only the glow; the ring belongs to the emitter
    // list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].blend, platform::BlendMode::Additive);
    const auto v = device.draws.Vertices(calls[0]);
    ASSERT_FALSE(v.empty());
    float minX = v.front().x, maxX = v.front().x;
    for (const auto& p : v) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // 64 pixels at scale 60/64 are 60 wide, and half of that is 30.
    EXPECT_NEAR(maxX - minX, 64.0f * 60.0f / 64.0f * 0.5f, 0.01f);  // half its scale
    EXPECT_FLOAT_EQ(glow.scale.x, 60.0f / 64.0f);                 // restored after the draw

    // This uses up the time and the scene drops the sprite, so the reference glow must not be used
    // from here on.
    scene->UpdateHint(0.5f);
    EXPECT_FALSE(scene->hintGlow);
    EXPECT_EQ(scene->hintGlowTime, 0.0f);
}

// The glow's time runs on every update of a shown scene, also where the
// update stops before the objects.
TEST(HintGlow, TimeRunsUnderTheMapUnderABoxAndOnAFadeOutsLastFrame) {
    struct Case {
        const char* name;
        std::function<void(InterfaceWorld&)> arrange;
    };
    const Case cases[] = {
        {"current scene", [](InterfaceWorld&) {}},
        {"under the map", [](InterfaceWorld& w) { gCurrentScene = w.AddScene("node3_map", 3); }},
        {"a box is up", [](InterfaceWorld& w) { w.pause->shown = 1; }},
        {"the fade-out's last frame", [](InterfaceWorld& w) { w.scene->Deactivate(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh world, because the arrangements change the current scene, the
        // pause menu or the scene's own state.
        InterfaceWorld w;
        w.Picture("scenes\\node3\\items\\key_glow.png", 64, 32);
        w.scene->ShowHint(w.AddObject("door", {100, 100, 140, 130}, nullptr), "key");
        ASSERT_TRUE(w.scene->hintGlow);
        c.arrange(w);
        // The update goes to the scene that holds the hint, even where another scene has become
        // the current one. One second takes the time from 11 to 10.
        w.scene->Update(1.0f);
        EXPECT_FLOAT_EQ(w.scene->hintGlowTime, 10.0f);
    }
}

TEST_F(HintTest, GlowThatDidNotLoadDrawsNothingAndTheRingStillShows) {
    CGameObject* target = AddObject("door", {100, 100, 140, 130}, nullptr);
    scene->ShowHint(target, "nothing");
    ASSERT_TRUE(scene->hintGlow);
    // A sprite object is kept even without a picture. Its scale of 0 marks that there is nothing
    // to draw, so code that tests hintGlow alone can't tell the two apart.
    EXPECT_EQ(scene->hintGlow->scale.x, 0.0f);
    EXPECT_TRUE(scene->hintRing);
    device.draws.Clear();
    scene->RenderHint();
    EXPECT_TRUE(device.draws.TriangleCalls().empty());
}

TEST_F(HintTest, ASecondHintReplacesTheFirstAndTheRingHandleFollowsTheList) {
    Picture("scenes\\node3\\items\\key_glow.png", 64, 32);
    CGameObject* door = AddObject("door", {100, 100, 140, 130}, nullptr);
    CGameObject* crate = AddObject("crate", {300, 100, 340, 130}, nullptr);
    scene->ShowHint(door, "key");
    CBaseEmitter* first = scene->hintRing.Get();
    ASSERT_NE(first, nullptr);
    scene->ShowHint(crate, "key");
    // Replacing a ring only disables it, so the old pointer can still be read here. The emitter
    // update below may delete it, and after that it must not be followed.
    EXPECT_EQ(first->enabled, 0);  // the list removes it as finished
    EXPECT_NE(scene->hintRing.Get(), first);
    ASSERT_TRUE(scene->hintGlow);
    EXPECT_EQ(scene->hintGlow->position.x, 320.0f - 32.0f);
    scene->emitters.Update(0.016f);
    // Removing the old ring must leave the handle on the new one.
    EXPECT_TRUE(scene->hintRing);

    // The particles die after 10 seconds and the list deletes the ring: the
    // handle turns null and clearing touches nothing.
    for (int i = 0; i < 12; ++i) scene->emitters.Update(1.0f);
    EXPECT_FALSE(scene->hintRing);
    scene->ClearHint();
    // Only the emitters were advanced, so the glow outlived the ring and it is ClearHint that
    // removes it.
    EXPECT_FALSE(scene->hintGlow);
}

TEST_F(HintTest, HintButtonHasThreeOutcomes) {
    ui->LoadUIBar();
    struct Outcome {
        const char* name;
        std::vector<SceneEntry> hints, skips;
        int node;
        Commands commands;
        float chargeAfter;
    };
    // The condition "0" fails and an empty one holds. The first enabled hint runs and spends the
    // charge; the other outcomes leave it at 30. A skip that is not enabled counts as none, and
    // node 19 has a remark of its own.
    const Outcome outcomes[] = {
        {"an enabled hint runs", {{"0", "hint crate"}, {"", "hint door"}}, {}, 3, {"hint door"}, 0.0f},
        {"no hint but a skip", {{"0", "hint crate"}}, {{"", "scene next"}}, 3, {"buttonbox 4 nohintskip"}, 30.0f},
        {"nothing at all", {}, {{"0", "scene next"}}, 3, {"conv gen_nothing"}, 30.0f},
        {"nothing at all in the capital", {}, {}, 19, {"conv gen_nothingcap 1"}, 30.0f},
    };
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.name);
        loop->Clear();
        // Clear empties the loop's queue, while the list of started commands belongs to the
        // recording loop and has to be emptied separately.
        loop->started.clear();
        scene->hints = o.hints;
        scene->skips = o.skips;
        gameState->CurrentProfile().node = uint8_t(o.node);
        ui->hintCharge = 30.0f;
        ui->OnLButtonDown(680, 30);
        EXPECT_EQ(loop->Commands(), o.commands);
        EXPECT_EQ(ui->hintCharge, o.chargeAfter);
    }
}

// A hint or skip script runs from a buffer of 259 characters: what lies
// beyond is cut off.
TEST_F(HintTest, HintAndSkipScriptsAreCutAt259Characters) {
    std::string script;
    for (int i = 0; i < 27; ++i) script += "sound abcd,";  // 297
    // 23 whole commands take 253 characters and leave 6 for the next one. Its argument is lost,
    // and since empty fields are left out of the recorded text, the bare word remains.
    Commands cut(23, "sound abcd");
    cut.push_back("sound");  // 23 x 11 + "sound "
    for (bool hint : {true, false}) {
        SCOPED_TRACE(hint ? "hint" : "skip");
        loop->Clear();
        loop->started.clear();
        scene->hints.clear();
        // The skip is present in both passes, so the first also shows that UseHint takes the
        // hint's script.
        scene->skips = {{"", script}};
        if (hint) scene->hints = {{"", script}};
        if (hint)
            scene->UseHint();
        else
            scene->UseSkip();
        EXPECT_EQ(loop->Commands(), cut);
        std::string copy;
        // The getters hand out the script already cut, the same as the one that runs.
        EXPECT_TRUE(hint ? scene->GetHint(&copy) : scene->GetSkip(&copy));
        EXPECT_EQ(copy.size(), 259u);
    }
}

TEST_F(HintTest, HintAndSkipActOnlyOnTheCurrentLayer) {
    CScene* overlay = AddScene("node3_chest", 2);
    overlay->hints = {{"", "hint lid"}};
    overlay->skips = {{"", "tag opened"}};
    overlay->UseHint();
    overlay->UseSkip();
    EXPECT_TRUE(loop->Commands().empty());
    // Nothing but the current scene changes between the two attempts, so that alone decides
    // whether the script runs.
    gCurrentScene = overlay;
    overlay->UseSkip();
    EXPECT_EQ(loop->Commands(), Commands{"tag opened"});
    gCurrentScene = scene;
}

}  // namespace
}  // namespace iface_test
