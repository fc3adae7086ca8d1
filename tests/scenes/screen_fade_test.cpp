// The interface's black screen fade, as "fade out, scene x, fade in" uses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell.h"
#include "runtime/interface.h"
#include "scene_fixture.h"

namespace {

class ScreenFadeTest : public scenetest::SceneTest {
protected:
    // Frames of a fixed time until the loop hears of the end; its number.
    int FramesUntilReport(float dt, int limit = 200) {
        const size_t before = loop.reports.size();
        for (int frame = 1; frame <= limit; ++frame) {
            ui.Update(dt);
            if (loop.reports.size() > before) return frame;
        }
        return -1;
    }
    CInterface ui;
};

TEST_F(ScreenFadeTest, ToBlackIsHeldThenFromBlackEnds) {
    ui.StartFade(1, nullptr, 8, 0.01f);
    EXPECT_FALSE(ui.CanInteract());
    // One step per frame however short the interval: 32 steps of 8.
    EXPECT_EQ(FramesUntilReport(0.016f), 32);
    EXPECT_EQ(loop.reports, std::vector<std::string>{"fade"});
    EXPECT_EQ(ui.fadeMode, 1);
    EXPECT_EQ(ui.fadeAlpha, 255.0f);
    // Held black: no more steps, no more reports, no interaction.
    EXPECT_EQ(FramesUntilReport(0.016f, 20), -1);
    EXPECT_FALSE(ui.CanInteract());

    ui.StartFade(2, nullptr, 8, 0.01f);
    EXPECT_EQ(ui.fadeAlpha, 255.0f);
    EXPECT_EQ(FramesUntilReport(0.016f), 32);
    EXPECT_EQ(ui.fadeMode, 0);
    EXPECT_EQ(ui.fadeAlpha, 0.0f);
    EXPECT_TRUE(ui.CanInteract());
}

TEST_F(ScreenFadeTest, ALongIntervalWaitsAndTheGivenLoopHears) {
    scenetest::RecordingLoop other;
    ui.StartFade(1, &other, 128, 0.5f);
    // 0.2 s frames: the first step after the third frame, the second (past
    // 255) after three more.
    std::vector<float> alphas;
    for (int i = 0; i < 6; ++i) {
        ui.Update(0.2f);
        alphas.push_back(ui.fadeAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<float>{0, 0, 128, 128, 128, 255}));
    EXPECT_EQ(other.reports, std::vector<std::string>{"fade"});
    EXPECT_TRUE(loop.reports.empty());
}

// A step falls due as soon as its interval has passed, not a frame later
// and not before: frames of an eighth of a second, a step every half second.
TEST_F(ScreenFadeTest, AStepFallsDueTheFrameItsIntervalHasPassed) {
    ui.StartFade(1, nullptr, 128, 0.5f);
    std::vector<float> alphas;
    for (int i = 0; i < 8; ++i) {
        ui.Update(0.125f);
        alphas.push_back(ui.fadeAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<float>{0, 0, 0, 128, 128, 128, 128, 255}));
    EXPECT_EQ(loop.reports, std::vector<std::string>{"fade"});
    // Half a millisecond short of the interval is not yet due.
    ui.StartFade(1, nullptr, 128, 0.5f);
    ui.Update(0.4995f);
    EXPECT_EQ(ui.fadeAlpha, 0.0f);
    ui.Update(0.001f);
    EXPECT_EQ(ui.fadeAlpha, 128.0f);
}

TEST_F(ScreenFadeTest, TheQuadCoversTheScreenInBlack) {
    const int32_t width = gScreenWidth, height = gScreenHeight;
    gScreenWidth = 800;
    gScreenHeight = 600;
    ui.RenderFadeQuad();
    EXPECT_TRUE(TakeDraws().empty()) << "no fade, no quad";
    ui.StartFade(1, nullptr, 8, 0.01f);
    ui.Update(0.016f);
    ui.Render();
    auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texture, 0u);
    EXPECT_EQ(calls[0].blend, platform::BlendMode::Alpha);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const platform::Vertex& v : VerticesOf(calls[0])) {
        EXPECT_EQ(v.argb, 8u << 24);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_EQ(VerticesOf(calls[0]).size(), 6u);
    EXPECT_LE(minX, 0.0f);
    EXPECT_GE(maxX, 800.0f);
    EXPECT_LE(minY, 0.0f);
    EXPECT_GE(maxY, 600.0f);
    // A rectangle of its own, and alpha 0 draws nothing.
    const CInterface::TextRect band{10, 20, 110, 70};
    ui.DrawFadeQuad(200, &band);
    ui.DrawFadeQuad(0, &band);
    calls = TakeDraws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(VerticesOf(calls[0])[4].x, 110.0f);
    EXPECT_EQ(VerticesOf(calls[0])[4].y, 70.0f);
    gScreenWidth = width;
    gScreenHeight = height;
}

}  // namespace
