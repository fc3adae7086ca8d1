// The top bar: charges and their meters, button availability, hover sounds,
// the buttons' looks, and the cursor with its badges.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake/fake_fonts.h"
#include "interface_fixture.h"
#include "runtime/dialogue.h"
#include "runtime/tutorial_box.h"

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

// Each charge button by its own charge, just below and at its own full
// mark (the skip's is not the hint's); the skip also by the scene's skip
// and layer, the back button by the back scene of the scene it belongs to.
TEST_F(BarTest, EachButtonIsEnabledByItsOwnRuleAtItsEdge) {
    CScene* map = AddScene("node3_map", 3);
    const struct {
        const char* what;
        float hint, skip;
        const char* skipCondition;  // null: no skip entry
        int16_t layer;              // of the harbour
        bool onMap;                 // the map is the current scene, over the harbour
        const char* back;
        bool hintEnabled, skipEnabled, backEnabled;
    } cases[] = {
        {"hint just short", 29.9f, 60.0f, "", 1, false, "", false, true, false},
        {"hint full", 30.0f, 0.0f, "", 1, false, "", true, false, false},
        {"skip at the hint's mark", 30.0f, 30.0f, "", 1, false, "", true, false, false},
        {"skip just short", 30.0f, 59.9f, "", 1, false, "", true, false, false},
        {"skip full", 0.0f, 60.0f, "", 1, false, "", false, true, false},
        {"skip full, its entry off", 30.0f, 60.0f, "0", 1, false, "", true, false, false},
        {"skip full, no entry", 30.0f, 60.0f, nullptr, 1, false, "", true, false, false},
        {"skip full, fading in on layer 2", 30.0f, 60.0f, "", 2, false, "", true, false, false},
        {"back on the main layer", 0.0f, 0.0f, nullptr, 1, false, "node3_pier", false, false, true},
        {"back while fading in", 0.0f, 0.0f, nullptr, 2, false, "node3_pier", false, false, false},
        {"back beneath the map", 0.0f, 0.0f, nullptr, 1, true, "node3_pier", false, false, true},
        {"back beneath the map, none", 0.0f, 0.0f, nullptr, 1, true, "", false, false, false},
        {"skip beneath the map", 30.0f, 60.0f, "", 1, true, "", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui->hintCharge = c.hint;
        ui->skipCharge = c.skip;
        scene->skips.clear();
        if (c.skipCondition != nullptr) scene->skips = {{c.skipCondition, "tag skipped"}};
        map->skips = scene->skips;
        scene->layer = c.layer;
        scene->backScene = c.back;
        gCurrentScene = c.onMap ? map : scene;
        EXPECT_EQ(ui->IsButtonEnabled(kHintButton), c.hintEnabled);
        EXPECT_EQ(ui->IsButtonEnabled(kSkipButton), c.skipEnabled);
        EXPECT_EQ(ui->IsButtonEnabled(kBackButton), c.backEnabled);
        EXPECT_TRUE(ui->IsButtonEnabled(kMenuButton));
        EXPECT_TRUE(ui->IsButtonEnabled(kMapButton));
    }
    gCurrentScene = scene;
}

// A button's rectangle holds its left and top edges, not its right and
// bottom ones.
TEST_F(BarTest, AButtonIsHitFromItsLeftAndTopEdgesToBeforeItsRightAndBottom) {
    ui->hintCharge = ui->skipCharge = 0.0f;  // hit tests do not ask whether a button is enabled
    for (int b = 0; b < kBarButtonCount; ++b) {
        SCOPED_TRACE(b);
        const auto& r = ui->buttons[b];
        EXPECT_EQ(ui->HitTestButtons(r.left, r.top), b);
        EXPECT_EQ(ui->HitTestButtons(r.right - 1, r.bottom - 1), b);
        EXPECT_NE(ui->HitTestButtons(r.left - 1, r.top), b);
        EXPECT_NE(ui->HitTestButtons(r.left, r.top - 1), b);
        EXPECT_NE(ui->HitTestButtons(r.right, r.bottom - 1), b);
        EXPECT_NE(ui->HitTestButtons(r.right - 1, r.bottom), b);
    }
}

// A meter shows whole seconds of charge: 29.9 of 30 is 29 / 30 x 49 = 47
// pixels, 30.9 of 60 is 30 / 60 x 49 = 24.
TEST_F(BarTest, AMeterShowsWholeSecondsOfCharge) {
    ui->hintCharge = 29.9f;
    ui->skipCharge = 30.9f;
    ui->RenderUIBar();
    const auto hint = DrawsClippedAt(650);
    ASSERT_FALSE(hint.empty());
    EXPECT_EQ(hint[0].viewport.height, 47);
    EXPECT_EQ(hint[0].viewport.y, 59 - 47);
    const auto skip = DrawsClippedAt(719);
    ASSERT_FALSE(skip.empty());
    EXPECT_EQ(skip[0].viewport.height, 24);
}

// Each charge that fills saves the profile, the hint's alone too.
TEST_F(BarTest, EachChargeThatFillsSavesTheProfileByItself) {
    std::snprintf(gameState->CurrentProfile().name, 32, "Ada");
    std::filesystem::create_directories(gameState->SaveFolder());
    const std::string slot = gameState->ProfilePath(gameState->CurrentProfileIndex());
    for (bool hint : {true, false}) {
        SCOPED_TRACE(hint ? "hint" : "skip");
        scene->skips.clear();
        if (!hint) scene->skips = {{"", "tag skipped"}};
        ui->hintCharge = hint ? 29.5f : 30.0f;
        ui->skipCharge = hint ? 0.0f : 59.5f;
        std::filesystem::remove(slot);
        ui->Update(0.25f);
        EXPECT_FALSE(std::filesystem::exists(slot)) << "not full yet";
        ui->Update(0.25f);
        EXPECT_TRUE(std::filesystem::exists(slot));
    }
}

// On the map the strip follows the puzzle of the scene beneath it as well
// as the map's own.
TEST_F(BarTest, OnTheMapTheStripGoesWithThePuzzleOfTheSceneBeneath) {
    CScene* map = AddScene("node3_map", 3);
    gCurrentScene = map;
    EXPECT_TRUE(ui->IsInventoryBarActive());
    auto* beneath = GivePuzzle();  // the harbour's
    beneath->showInterface = 0;
    EXPECT_FALSE(ui->IsInventoryBarActive());
    beneath->showInterface = 1;
    EXPECT_TRUE(ui->IsInventoryBarActive());
    map->puzzle = std::make_unique<StandInPuzzle>();
    EXPECT_FALSE(ui->IsInventoryBarActive());
    gCurrentScene = scene;
}

// The back plate lies under the back button only while that is enabled.
TEST_F(BarTest, TheBackPlateShowsOnlyWithTheBackButton) {
    Picture("interface\\ui_back.png", 180, 72);
    ui->barSprites[2] = std::make_unique<CSprite>();
    ui->barSprites[2]->Create("interface\\ui_back.png");
    for (const char* back : {"", "node3_pier"}) {
        SCOPED_TRACE(back);
        scene->backScene = back;
        device.draws.Clear();
        ui->RenderUIBar();
        EXPECT_EQ(QuadNear(0, 528, 0.01f).found, *back != '\0');
    }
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

// Hovered but disabled, a button keeps its small size and is faint.
TEST_F(BarTest, AHoveredButtonThatIsDisabledStaysSmallAndFaint) {
    ui->hintCharge = 0.0f;
    MoveTo(680, 20);  // the hint button
    ASSERT_EQ(ui->hoveredButton, kHintButton);
    ui->Render();
    const Quad hint = QuadNear(652 + 63 / 2 - 63 * 0.65f / 2, 3 + 63 / 2 - 63 * 0.65f / 2, 1.0f);
    ASSERT_TRUE(hint.found);
    EXPECT_EQ(hint.alpha, 128);
    EXPECT_NEAR(hint.width, 63 * 0.65f, 0.01f);
}

// The hovered button's label, centred on it: under the top bar, or above
// the back button, standing on the bar's edge.
TEST_F(BarTest, AHoveredButtonsLabelShowsUnderTheBarOrAboveTheBackButton) {
    fake::FakeFonts fontService;
    platform::Services withFonts = platform::GetServices();
    withFonts.fonts = &fontService;
    platform::ScopedServices fontsInstalled{withFonts};
    delete ui->fonts[6];
    ui->fonts[6] = new CGameFont("Test Face", 12, 0);  // 16 pixels high, 8 wide a character
    // The font belongs to this test's font service: it goes before the service does.
    struct DropFont {
        CGameFont*& font;
        ~DropFont() {
            delete font;
            font = nullptr;
        }
    } dropFont{ui->fonts[6]};
    scene->backScene = "node3_pier";
    CopyCut(ui->buttons[kMenuButton].label, sizeof ui->buttons[kMenuButton].label, "Menu");
    CopyCut(ui->buttons[kBackButton].label, sizeof ui->buttons[kBackButton].label, "Back");
    const struct {
        int button, x, y;
        int textX, textY;
    } cases[] = {
        // Menu: (9 - 100 + 72 + 100) / 2 - 16, from the top of 68..82.
        {kMenuButton, 20, 20, 24, 68},
        // Back: (57 - 100 + 120 + 100) / 2 - 16, bottom at 528.
        {kBackButton, 80, 560, 72, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MoveTo(float(c.x), float(c.y));
        ASSERT_EQ(ui->hoveredButton, c.button);
        fontService.draws.clear();
        ui->Render();
        ASSERT_EQ(fontService.draws.size(), 1u);
        EXPECT_EQ(fontService.draws[0].x, c.textX);
        EXPECT_EQ(fontService.draws[0].y, c.textY);
    }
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

// Cursor numbers 2 to 7 carry their badge at (25, 25) from the arrow; any
// other number shows the arrow alone. A held item carries the use mark only
// where it can be used; over the tutorial panel nothing carries a badge.
TEST_F(BarTest, OnlyCursorNumbersTwoToSevenCarryABadge) {
    const char* pictures[] = {"interface\\cursor_inv.png",  "interface\\cursor_look.png", "interface\\cursor_talk.png",
                              "interface\\cursor_use.png",  "interface\\cursor_take.png", "interface\\cursor_walk.png",
                              "interface\\cursor_zoom.png", "interface\\cursor_invuse.png"};
    for (int i = 0; i < 8; ++i) {
        Picture(pictures[i], 20, 20);
        ui->cursors[i + 1] = std::make_unique<CSprite>();
        ui->cursors[i + 1]->Create(pictures[i]);
    }
    MoveTo(300, 200);
    for (int16_t number = -1; number <= 9; ++number) {
        SCOPED_TRACE(number);
        ui->cursorNumber = number;
        device.draws.Clear();
        ui->DrawCursor();
        const bool badge = number >= 2 && number <= 7;
        EXPECT_EQ(device.draws.TriangleCalls().size(), badge ? 2u : 1u);
        EXPECT_EQ(QuadNear(325, 225, 0.01f).found, badge);
    }
    // A held item: its frame and picture, and the use mark only with useCursor.
    AddItem("key", 1, "Key", 40);
    inventory->heldItem = inventory->FindItem("key");
    for (uint8_t use : {0, 1}) {
        SCOPED_TRACE(use ? "usable here" : "not usable here");
        ui->useCursor = use;
        device.draws.Clear();
        ui->DrawCursor();
        EXPECT_EQ(device.draws.TriangleCalls().size(), use ? 4u : 3u);  // arrow, frame, item, mark
    }
    inventory->heldItem = nullptr;
    // Over the tutorial panel the look badge gives way; beside it, it shows.
    Picture("interface\\tutorial_horz.png", 300, 100);
    ui->ShowTutorial("intro", "horz", "", "");
    ASSERT_NE(ui->tutorialPanel, nullptr);
    ui->cursorNumber = 2;
    for (bool over : {true, false}) {
        SCOPED_TRACE(over ? "over the panel" : "beside it");
        MoveTo(over ? 400 : 40, over ? 300 : 560);
        ASSERT_EQ(ui->tutorialPanel->HitTestPanel(int16_t(gMouseX), int16_t(gMouseY)), over);
        device.draws.Clear();
        ui->DrawCursor();
        EXPECT_EQ(device.draws.TriangleCalls().size(), over ? 1u : 2u);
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

// The screen quad: the fade's alpha, raised to the pause host's dimming
// only while the host is shown and only when that is darker; a pixel beyond
// every edge of the screen.
TEST_F(BarTest, TheScreenQuadTakesTheDarkerOfTheFadeAndAShownHostsDimming) {
    const struct {
        const char* what;
        int16_t fadeMode;
        float fadeAlpha;
        bool hostShown;
        int16_t overlay;
        int quadAlpha;  // -1: no quad
    } cases[] = {
        {"no fade, no host", 0, 0.0f, false, 0, -1},
        {"fading", 1, 100.0f, false, 0, 100},
        {"fading under a lighter dimming", 1, 200.0f, true, 192, 200},
        {"fading under a darker dimming", 1, 100.0f, true, 192, 192},
        {"a dimming alone", 0, 0.0f, true, 192, 192},
        {"a dimming left over by a host no longer shown", 0, 0.0f, false, 192, -1},
        {"a host shown without dimming", 0, 0.0f, true, 0, -1},
        {"held black under a dimming", 1, 255.0f, true, 192, 255},
    };
    const int32_t width = gScreenWidth, height = gScreenHeight;
    gScreenWidth = 800;
    gScreenHeight = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui->fadeMode = c.fadeMode;
        ui->fadeAlpha = c.fadeAlpha;
        pause->shown = c.hostShown;
        pause->overlayAlpha = c.overlay;
        device.draws.Clear();
        ui->RenderFadeQuad();
        const auto calls = device.draws.TriangleCalls();
        if (c.quadAlpha < 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        const auto v = device.draws.Vertices(calls[0]);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const auto& p : v) {
            EXPECT_EQ(p.argb, uint32_t(c.quadAlpha) << 24);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        EXPECT_EQ(minX, -1.0f);
        EXPECT_EQ(maxX, 801.0f);
        EXPECT_EQ(minY, -1.0f);
        EXPECT_EQ(maxY, 601.0f);
    }
    pause->shown = false;
    gScreenWidth = width;
    gScreenHeight = height;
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
