// The top bar: charges and their meters, button availability, hover sounds,
// the buttons' looks, and the cursor with its badges.
#include <gtest/gtest.h>

#include <filesystem>

#include "interface_fixture.h"
#include "runtime/dialogue.h"

namespace iface_test {
namespace {

class BarTest : public InterfaceTest {
protected:
    BarTest() { ui->LoadUIBar(); }

    // Draw calls of the last render whose viewport starts at x.
    std::vector<fake::DrawCall> DrawsClippedAt(int x) const {
        std::vector<fake::DrawCall> found;
        for (const fake::DrawCall& call : device.draws.TriangleCalls())
            if (call.viewport.x == x) found.push_back(call);
        return found;
    }
    // The alpha and width of the first triangle draw whose first vertex lies
    // at (x, y) (the sprite's top-left tile).
    struct Quad {
        bool found = false;
        int alpha = 0;
        float left = 0, top = 0, width = 0;
    };
    Quad QuadNear(float x, float y, float slack) const {
        Quad q;
        for (const fake::DrawCall& call : device.draws.TriangleCalls()) {
            const auto v = device.draws.Vertices(call);
            if (v.empty()) continue;
            float minX = v[0].x, minY = v[0].y, maxX = v[0].x;
            for (const auto& p : v) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
            }
            if (std::abs(minX - x) <= slack && std::abs(minY - y) <= slack) {
                q = {true, int(v[0].argb >> 24), minX, minY, maxX - minX};
                return q;
            }
        }
        return q;
    }
};

struct ChargeCase {
    const char* name;
    bool barShown;
    int16_t layer;
    bool skipEnabled;
    bool hintGrows;
    bool skipGrows;
};

TEST_F(BarTest, ChargesGrowOnlyWhereTheyShould) {
    const ChargeCase cases[] = {
        {"main scene with a skip", true, 1, true, true, true},
        {"main scene without an enabled skip", true, 1, false, true, false},
        {"overlay with a skip", true, 2, true, true, false},
        {"map with a skip", true, 3, true, true, false},
        {"no bar", false, 1, true, false, false},
    };
    for (const ChargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui->hintCharge = 5.0f;
        ui->skipCharge = 5.0f;
        scene->showInterface = c.barShown ? 1 : 0;
        scene->layer = c.layer;
        scene->skips = {{c.skipEnabled ? "" : "0", "tag skipped"}};
        ui->Update(1.5f);
        EXPECT_FLOAT_EQ(ui->hintCharge, c.hintGrows ? 6.5f : 5.0f);
        EXPECT_FLOAT_EQ(ui->skipCharge, c.skipGrows ? 6.5f : 5.0f);
    }
}

TEST_F(BarTest, ChargesGrowWhileABoxIsOpenAndStopFullSavingTheProfile) {
    std::snprintf(gameState->CurrentProfile().name, 32, "Ada");
    std::filesystem::create_directories(gameState->SaveFolder());
    pause->shown = true;
    scene->skips = {{"", "tag skipped"}};
    ui->hintCharge = 29.5f;
    ui->skipCharge = 59.0f;
    ui->Update(1.0f);
    EXPECT_EQ(ui->hintCharge, 30.0f);
    EXPECT_EQ(ui->skipCharge, 60.0f);
    const std::string slot = gameState->ProfilePath(gameState->CurrentProfileIndex());
    ASSERT_TRUE(std::filesystem::exists(slot));
    std::filesystem::remove(slot);
    ui->Update(1.0f);  // full: nothing more to save
    EXPECT_EQ(ui->hintCharge, 30.0f);
    EXPECT_FALSE(std::filesystem::exists(slot));
}

TEST_F(BarTest, MetersAreClippedToTheirCharge) {
    ui->hintCharge = 15.0f;  // 15 / 30 x 49 = 24 pixels
    ui->skipCharge = 59.9f;  // truncated 59 / 60 x 49 = 48 pixels
    const platform::Viewport band{0, 72, 800, 456, 0.0f, 1.0f};
    device.SetViewport(band);
    ui->RenderUIBar();
    const auto hint = DrawsClippedAt(650);
    ASSERT_FALSE(hint.empty());
    EXPECT_EQ(hint[0].viewport.y, 59 - 24);
    EXPECT_EQ(hint[0].viewport.height, 24);
    EXPECT_EQ(hint[0].viewport.width, 69);
    const auto skip = DrawsClippedAt(719);
    ASSERT_FALSE(skip.empty());
    EXPECT_EQ(skip[0].viewport.height, 48);
    // The saved viewport is back afterwards.
    EXPECT_EQ(device.GetViewport().y, 72);
    EXPECT_EQ(device.GetViewport().height, 456);

    device.draws.Clear();
    ui->hintCharge = 30.0f;
    ui->RenderUIBar();
    EXPECT_TRUE(DrawsClippedAt(650).empty());  // whole, under the saved viewport
    EXPECT_TRUE(QuadNear(650, 10, 0.5f).found);
}

TEST_F(BarTest, HoverPlaysItsSoundOncePerChangeAndNotForDisabledButtons) {
    AddItem("key", 1, "Key");
    ui->hintCharge = 0.0f;
    MoveTo(20, 20);  // menu
    EXPECT_EQ(ui->hoveredButton, kMenuButton);
    MoveTo(30, 30);  // still the menu
    EXPECT_EQ(Plays("sounds\\ui_over.wav"), 1);
    MoveTo(100, 20);  // map
    EXPECT_EQ(Plays("sounds\\ui_over.wav"), 2);
    MoveTo(680, 20);  // hint, not charged
    EXPECT_EQ(ui->hoveredButton, kHintButton);
    EXPECT_EQ(Plays("sounds\\ui_over.wav"), 2);
    MoveTo(160, 20);  // inventory cell 0
    EXPECT_EQ(ui->hoveredButton, kFirstCellButton);
    EXPECT_EQ(Plays("sounds\\inv_over.wav"), 1);
    MoveTo(400, 300);
    EXPECT_EQ(ui->hoveredButton, -1);
    MoveTo(20, 20);
    EXPECT_EQ(Plays("sounds\\ui_over.wav"), 3);
}

struct AvailabilityCase {
    const char* name;
    std::function<void(BarTest&)> set;
    bool menu, hint, cell;
};

TEST_F(BarTest, ButtonsAreAvailableOnlyWhileThePlayerIsFree) {
    const AvailabilityCase cases[] = {
        {"free", nullptr, true, true, true},
        {"fading", [](BarTest& t) { t.ui->fadeMode = 2; }, false, false, false},
        {"box", [](BarTest& t) { t.pause->shown = true; }, false, false, false},
        {"script", [](BarTest& t) { t.loop->RunScript("wait 1", nullptr); }, false, false, false},
        {"no bar", [](BarTest& t) { t.scene->showInterface = 0; }, false, false, false},
        {"movie scene", [](BarTest& t) { t.scene->movieOnly = true; }, false, false, false},
        {"map", [](BarTest& t) { t.scene->layer = 3; }, true, false, false},
        {"blocking puzzle",
         [](BarTest& t) { t.GivePuzzle()->blocks = true; },
         false, false, false},
    };
    for (const AvailabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set) c.set(*this);
        EXPECT_EQ(ui->IsButtonAvailable(kMenuButton), c.menu);
        EXPECT_EQ(ui->IsButtonAvailable(kHintButton), c.hint);
        EXPECT_EQ(ui->IsButtonAvailable(kFirstCellButton), c.cell);
        ui->fadeMode = 0;
        pause->shown = false;
        loop->Clear();
        scene->showInterface = 1;
        scene->movieOnly = false;
        scene->layer = 1;
        scene->puzzle.reset();
    }
}

TEST_F(BarTest, ButtonsAreEnabledByChargesSkipsAndBackScenes) {
    EXPECT_TRUE(ui->IsButtonEnabled(kMenuButton));
    EXPECT_TRUE(ui->IsButtonEnabled(kMapButton));
    ui->hintCharge = 29.9f;
    EXPECT_FALSE(ui->IsButtonEnabled(kHintButton));
    ui->hintCharge = 30.0f;
    EXPECT_TRUE(ui->IsButtonEnabled(kHintButton));
    ui->skipCharge = 60.0f;
    EXPECT_FALSE(ui->IsButtonEnabled(kSkipButton));  // no skip entry
    scene->skips = {{"", "tag skipped"}};
    EXPECT_TRUE(ui->IsButtonEnabled(kSkipButton));
    scene->layer = 2;
    EXPECT_FALSE(ui->IsButtonEnabled(kSkipButton));
    EXPECT_FALSE(ui->IsButtonEnabled(kBackButton));
    scene->layer = 1;
    EXPECT_FALSE(ui->IsButtonEnabled(kBackButton));
    scene->backScene = "node3_pier";
    EXPECT_TRUE(ui->IsButtonEnabled(kBackButton));
}

TEST_F(BarTest, SkipButtonRunsTheSkipAndEmptiesTheCharge) {
    scene->skips = {{"0", "tag never"}, {"", "tag skipped, scene node3_end"}};
    ui->skipCharge = 60.0f;
    ui->OnLButtonDown(750, 30);
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"tag skipped", "scene node3_end"}));
    EXPECT_EQ(ui->skipCharge, 0.0f);
    EXPECT_EQ(Plays("sounds\\ui_click.wav"), 1);
}

TEST_F(BarTest, ButtonsDrawSmallerWhenNotHoveredAndFaintWhenDisabled) {
    ui->hintCharge = 0.0f;
    MoveTo(20, 20);  // hover the menu
    ui->Render();
    // A sprite scaled about its centre: 63 x 0.75 wide, hovered and enabled.
    const Quad menu = QuadNear(9 + 63 / 2 - 63 * 0.75f / 2, 3 + 63 / 2 - 63 * 0.75f / 2, 1.0f);
    ASSERT_TRUE(menu.found);
    EXPECT_EQ(menu.alpha, 255);
    EXPECT_NEAR(menu.width, 63 * 0.75f, 0.01f);  // the picture's part of its tile of 64
    const Quad hint = QuadNear(652 + 63 / 2 - 63 * 0.65f / 2, 3 + 63 / 2 - 63 * 0.65f / 2, 1.0f);
    ASSERT_TRUE(hint.found);
    EXPECT_EQ(hint.alpha, 128);
    EXPECT_NEAR(hint.width, 63 * 0.65f, 0.01f);
    EXPECT_EQ(loader->topPasses, 1);
}

struct CursorCase {
    const char* name;
    std::function<void(BarTest&)> set;
    bool shown;
};

class ChoiceDialogue : public CDialogue {
public:
    bool IsChoiceShown() const override { return choice; }
    bool choice = false;
};

TEST_F(BarTest, CursorShowsOnlyOverAPlayableScene) {
    ChoiceDialogue dialogue;
    const CursorCase cases[] = {
        {"scene", nullptr, true},
        {"movie scene", [](BarTest& t) { t.scene->movieOnly = true; }, false},
        {"pointer outside", [](BarTest&) { gCursorOutside = true; }, false},
        {"box", [](BarTest& t) { t.pause->shown = true; }, false},
        {"strap screen", [](BarTest& t) { t.scene->name = "node3_STRAP_main"; }, false},
        {"conversation", [&dialogue](BarTest&) { dialogue.shown = true; }, false},
        {"conversation choice",
         [&dialogue](BarTest&) {
             dialogue.shown = true;
             dialogue.choice = true;
         },
         true},
        {"no scene", [](BarTest&) { gCurrentScene = nullptr; }, false},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set) c.set(*this);
        EXPECT_EQ(ui->IsCursorShown(), c.shown);
        scene->movieOnly = false;
        gCursorOutside = false;
        pause->shown = false;
        scene->name = "node3_harbour";
        dialogue.shown = dialogue.choice = false;
        gCurrentScene = scene;
    }
}

TEST_F(BarTest, CursorCarriesItsBadgeOrTheHeldItem) {
    MoveTo(300.7f, 200.2f);
    ui->cursorNumber = 2;  // look
    device.draws.Clear();
    ui->DrawCursor();
    EXPECT_TRUE(QuadNear(300, 200, 0.01f).found);  // the arrow, on whole pixels
    EXPECT_TRUE(QuadNear(325, 225, 0.01f).found);  // the look badge
    EXPECT_EQ(device.draws.TriangleCalls().size(), 2u);

    // No badge on the map.
    scene->layer = 3;
    device.draws.Clear();
    ui->DrawCursor();
    EXPECT_EQ(device.draws.TriangleCalls().size(), 1u);
    scene->layer = 1;

    // A held item: the frame, then its icon at 0.65 centred in 64 pixels.
    AddItem("key", 1, "Key", 40);
    inventory->heldItem = inventory->FindItem("key");
    device.draws.Clear();
    ui->DrawCursor();
    EXPECT_TRUE(QuadNear(325, 225, 0.01f).found);
    const float iconLeft = 325 + 12 + 20 - 40 * 0.65f / 2;
    const Quad icon = QuadNear(iconLeft, iconLeft - 100, 0.5f);
    EXPECT_TRUE(icon.found);
    EXPECT_NEAR(icon.width, 40 * 0.65f, 0.01f);

    // The system cursor shows when the own cursor is off.
    gameState->options.ownCursor = 0;
    device.draws.Clear();
    ui->DrawCursor();
    EXPECT_TRUE(device.draws.TriangleCalls().empty());
}

}  // namespace
}  // namespace iface_test

namespace iface_test {
namespace {

TEST_F(InterfaceTest, BarPicturesArriveWithTheFirstLoadingScreen) {
    EXPECT_FALSE(ui->buttons[0].sprite);
    EXPECT_EQ(ui->HitTestButtons(20, 20), -1);  // empty rectangles
    loader->loadState = 2;
    CopyCut(loader->pendingScene, sizeof loader->pendingScene, "node3_nowhere");
    loader->Update(0.016f);
    ASSERT_TRUE(ui->buttons[0].sprite);
    EXPECT_TRUE(inventory->box);
    EXPECT_EQ(ui->buttons[kBackButton].top, 535);
    // Once: a later load keeps the same pictures.
    CSprite* menu = ui->buttons[0].sprite.get();
    ui->LoadUIBar();
    EXPECT_EQ(ui->buttons[0].sprite.get(), menu);
}

TEST_F(BarTest, FadeQuadLiesOverTheCursorAndTakesThePauseDimmingWhenDarker) {
    MoveTo(400, 300);
    ui->fadeMode = 1;
    ui->fadeAlpha = 100.0f;
    device.draws.Clear();
    ui->Render();
    auto calls = device.draws.TriangleCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().texture, 0u);
    EXPECT_EQ(device.draws.Vertices(calls.back())[0].argb, 100u << 24);
    EXPECT_TRUE(QuadNear(400, 300, 0.01f).found);  // the arrow, drawn before it

    pause->shown = true;
    pause->overlayAlpha = 192;
    device.draws.Clear();
    ui->Render();
    calls = device.draws.TriangleCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(device.draws.Vertices(calls.back())[0].argb, 192u << 24);

    // The pause host's dimming alone, without a fade.
    ui->fadeMode = 0;
    ui->fadeAlpha = 0.0f;
    device.draws.Clear();
    ui->Render();
    calls = device.draws.TriangleCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(device.draws.Vertices(calls.back())[0].argb, 192u << 24);
}

}  // namespace
}  // namespace iface_test

namespace iface_test {
namespace {

// The interface's frame steps the screen fade: one step a frame, however
// long the frame, and one report when black.
TEST_F(InterfaceTest, FadeTakesAFrameAStepEvenWithSecondLongFrames) {
    RecordingSink fadeLoop;
    ui->StartFade(1, &fadeLoop, 8, 0.01f);
    int frames = 0;
    while (fadeLoop.reports.empty() && frames < 100) {
        ui->Update(1.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 32);
    for (int i = 0; i < 10; ++i) ui->Update(1.0f);  // held black
    EXPECT_EQ(fadeLoop.reports, std::vector<std::string>{"fade"});
    EXPECT_EQ(ui->fadeMode, 1);
    EXPECT_FALSE(ui->CanInteract());
}

}  // namespace
}  // namespace iface_test

namespace iface_test {
namespace {

class TalkingDialogue : public CDialogue {
public:
    int16_t GetTextAlpha() const override { return textAlpha; }
    int16_t textAlpha = 0;
};

TEST_F(BarTest, BackButtonGivesWayToAConversationsText) {
    Picture("interface\\uibutton_back.png", 63, 63);
    ui->buttons[kBackButton].sprite = std::make_unique<CSprite>();
    ui->buttons[kBackButton].sprite->Create("interface\\uibutton_back.png");
    scene->backScene = "node3_pier";
    TalkingDialogue dialogue;
    struct Case {
        bool talking;
        int16_t textAlpha;
        int drawnAlpha;  // -1: not drawn
    };
    for (const Case c : {Case{false, 0, 255}, Case{true, 0, 192}, Case{true, 100, 92}, Case{true, 192, -1}}) {
        SCOPED_TRACE(c.textAlpha);
        dialogue.shown = c.talking;
        dialogue.textAlpha = c.textAlpha;
        device.draws.Clear();
        ui->Render();
        bool found = false;
        int alpha = -1;
        for (const fake::DrawCall& call : device.draws.TriangleCalls()) {
            const auto v = device.draws.Vertices(call);
            if (v.empty() || v.front().y < 500.0f) continue;
            found = true;
            alpha = int(v.front().argb >> 24);
        }
        EXPECT_EQ(found, c.drawnAlpha != -1);
        if (found) {
            EXPECT_EQ(alpha, c.drawnAlpha);
        }
    }
}

}  // namespace
}  // namespace iface_test

namespace iface_test {
namespace {

class ReleasePuzzle : public StandInPuzzle {
public:
    void OnLButtonUp(uint16_t x, uint16_t y) override { releases.push_back({x, y}); }
    std::vector<std::pair<int, int>> releases;
};

TEST_F(InterfaceTest, LinesAndReleasesGoStraightThrough) {
    ui->DrawLine(10.0f, 20.0f, 300.0f, 40.0f, 0xFF00FF00u);
    const auto lines = device.draws.LineCalls();
    ASSERT_EQ(lines.size(), 1u);
    const auto v = device.draws.Vertices(lines[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[1].y, 40.0f);
    EXPECT_EQ(v[0].argb, 0xFF00FF00u);

    auto* puzzle = new ReleasePuzzle();
    scene->puzzle.reset(puzzle);
    ui->OnLButtonUp(12, 34);
    EXPECT_EQ(puzzle->releases, (std::vector<std::pair<int, int>>{{12, 34}}));
    gCurrentScene = nullptr;
    ui->OnLButtonUp(1, 1);  // no scene: nothing to tell
    EXPECT_EQ(puzzle->releases.size(), 1u);
    gCurrentScene = scene;
}

}  // namespace
}  // namespace iface_test
