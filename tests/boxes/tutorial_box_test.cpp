// The tutorial panel: placement, its text, the arrow by clock position, skip
// and continue, and the script's "tutorial" and 'waitfor tutorial'.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "engine/sprite.h"
#include "runtime/node_data.h"
#include "runtime/tutorial_box.h"

namespace {

using boxtest::BoxTest;
using Reports = std::vector<std::string>;

// Fixture for the tutorial panel. It puts one text row, "intro", into the global node data that
// ShowTutorial looks names up in.
class TutorialTest : public BoxTest {
protected:
    TutorialTest() {
        auto row = std::make_unique<TutorialText>();
        std::strcpy(row->name, "intro");
        row->text = "Click things.";
        gNodeTutorials.push_back(std::move(row));
    }
    // The rows are global and outlive the fixture, so they are cleared to keep them out of the
    // next test.
    ~TutorialTest() override { gNodeTutorials.clear(); }

    // The reference is good only while this panel is up. A later ShowTutorial replaces the panel,
    // so call this again after each one.
    CTutorialBox& Panel() { return *ui->tutorialPanel; }
    void ShowPanelFully() {
        // Stops at full alpha, when the panel is gone, or after ten frames, so a panel that never
        // fades in cannot hang the test.
        for (int i = 0; i < 10 && ui->tutorialPanel && ui->tutorialPanel->alpha < 255.0f; ++i) Frame(0.1f);
    }
};

TEST_F(TutorialTest, CentredOrPlacedPanelWithItsTextAndButtons) {
    ui->ShowTutorial("intro", "HORZ", "", "");
    CTutorialBox& centred = Panel();
    EXPECT_TRUE(centred.horizontal);
    // Centred on an 800 x 600 screen: (800 - 400) / 2 is 200 and (600 - 300) / 2 is 150.
    EXPECT_EQ(centred.background->position.x, 200.0f);
    EXPECT_EQ(centred.background->position.y, 150.0f);
    EXPECT_STREQ(centred.message, "Click things.");
    EXPECT_EQ(centred.textRect.left, 232);
    EXPECT_EQ(centred.textRect.top, 270);
    EXPECT_EQ(centred.textRect.right, 567);
    EXPECT_EQ(centred.textRect.bottom, 360);
    EXPECT_EQ(centred.buttonRects[0].left, 295);
    EXPECT_EQ(centred.buttonRects[1].left, 405);
    EXPECT_EQ(centred.buttonRects[0].top, 395);
    EXPECT_EQ(centred.arrow, nullptr);
    EXPECT_EQ(centred.arrowClock, -1);

    // Content coordinates; a second panel replaces the first.
    ui->ShowTutorial("missing", "vert", "100_50", "");
    CTutorialBox& placed = Panel();
    EXPECT_FALSE(placed.horizontal);
    EXPECT_EQ(placed.background->position.x, 84.0f);
    EXPECT_EQ(placed.background->position.y, 122.0f);
    // An unknown name still opens the panel, with an empty text.
    EXPECT_STREQ(placed.message, "");
    EXPECT_TRUE(placed.HitTestPanel(84, 122));
    // The right and bottom edges lie outside: a panel 350 wide at 84 covers 84 to 433, so 433 hits
    // and 434 misses.
    EXPECT_TRUE(placed.HitTestPanel(84 + 349, 122 + 419));
    EXPECT_FALSE(placed.HitTestPanel(84 + 350, 200));

    // A position without an underscore is no position.
    ui->ShowTutorial("intro", "vert", "100", "");
    // The panel falls back to the centre, (800 - 350) / 2 = 225 and (600 - 420) / 2 = 90.
    EXPECT_EQ(Panel().background->position.x, 225.0f);
    EXPECT_EQ(Panel().background->position.y, 90.0f);
}

TEST_F(TutorialTest, ArrowPlacementByClockPosition) {
    struct Case {
        const char* clock;
        bool horizontal;
        int x;
        int y;
        // Width separates right (40) from left (41). Down and up are both 30 wide, and there y
        // differs, such as 432 against 125.
        int arrowWidth;  // tells the picture apart
    };
    // Horizontal panel 400 x 300 at (200, 150); vertical 350 x 420 at
    // (225, 90). Right 40 x 30, left 41 x 30, down 30 x 40, up 30 x 41.
    const Case cases[] = {
        {"3", true, 557, 285, 40},  {"2", true, 557, 200, 40},  {"4", true, 557, 370, 40},
        {"3", false, 532, 285, 40}, {"6", true, 385, 432, 30},  {"7", true, 275, 432, 30},
        {"5", true, 495, 432, 30},  {"6", false, 385, 447, 30}, {"9", true, 175, 285, 41},
        {"10", true, 175, 200, 41}, {"8", true, 175, 370, 41},  {"12", true, 385, 125, 30},
        {"11", true, 275, 125, 30}, {"1", true, 495, 125, 30},  {"0", true, 385, 125, 30},
        {"13", false, 385, 65, 30},
    };
    // Hours 2 to 4 use the right side, 5 to 7 the bottom, 8 to 10 the left and 11 to 1 the top,
    // shifted along the side by 85 pixels down or 110 across from its middle. The out-of-range 0
    // and 13 are placed like 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + (c.horizontal ? " horz" : " vert"));
        ui->ShowTutorial("intro", c.horizontal ? "horz" : "vert", "", c.clock);
        CTutorialBox& panel = Panel();
        ASSERT_NE(panel.arrow, nullptr);
        EXPECT_EQ(panel.arrow->width, c.arrowWidth);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(panel.ArrowPlace(x, y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // The arrow is drawn there, after the panel.
    ui->ShowTutorial("intro", "horz", "", "3");
    // Alpha is set directly, so the panel can be drawn fully shown without running the fade.
    Panel().alpha = 255.0f;
    device.draws.Clear();
    Panel().Render();
    const auto calls = device.draws.TriangleCalls();
    bool drawn = false;
    // Looks for a quad whose first corner is at the place expected for clock 3 on a horizontal
    // panel.
    for (const fake::DrawCall& call : calls) {
        const platform::Vertex corner = device.draws.VerticesOf(call)[0];
        drawn = drawn || (corner.x == 557.0f && corner.y == 285.0f);
    }
    EXPECT_TRUE(drawn);
}

TEST_F(TutorialTest, EnterSkipsAllTutorialsAndEscapeOnlyCloses) {
    state->CurrentProfile().tutorialsSkipped = 0;
    ui->ShowTutorial("intro", "horz", "", "");
    Frame(0.1f);
    // Keys are ignored until the panel is fully shown, so this early Escape must not start the
    // closing.
    ui->OnKeyDown(27);  // still fading in
    EXPECT_FALSE(ui->tutorialClosing);
    ShowPanelFully();
    ui->OnKeyDown(27);
    EXPECT_TRUE(ui->tutorialClosing);
    EXPECT_EQ(state->GetTutorialsSkipped(), 0);
    // The closing fade ends within these three frames; then the panel is gone and the wait is
    // reported.
    Frames(3, 0.1f);
    EXPECT_EQ(ui->tutorialPanel, nullptr);
    EXPECT_EQ(loop->reports, Reports{"waitfor tutorial"});

    ui->ShowTutorial("intro", "horz", "", "");
    ShowPanelFully();
    ui->OnKeyDown(13);
    EXPECT_TRUE(ui->tutorialClosing);
    // Enter closes like Escape but also sets the flag in the profile that turns tutorials off.
    EXPECT_EQ(state->GetTutorialsSkipped(), 1);
}

TEST_F(TutorialTest, SkipAndContinueButtons) {
    ui->ShowTutorial("intro", "horz", "", "");
    ShowPanelFully();
    int x = 0, y = 0;
    // Button 1 continues and leaves the flag alone; button 0, clicked further down, skips and sets
    // it.
    BoxTest::ButtonCentre(Panel(), 1, x, y);
    Click(x, y);
    EXPECT_TRUE(ui->tutorialClosing);
    EXPECT_EQ(state->GetTutorialsSkipped(), 0);
    EXPECT_EQ(Plays("button_click"), 1);
    // Lets the first panel finish closing before another is shown.
    Frames(3, 0.1f);

    ui->ShowTutorial("intro", "horz", "", "");
    ShowPanelFully();
    BoxTest::ButtonCentre(Panel(), 0, x, y);
    Click(x, y);
    EXPECT_EQ(state->GetTutorialsSkipped(), 1);
}

TEST_F(TutorialTest, ScriptWaitsForThePanelUnlessTutorialsAreSkipped) {
    state->CurrentProfile().tutorialsSkipped = 0;
    // The words after the command are name, orientation, position and clock, the same order
    // ShowTutorial takes them in.
    loop->RunScript("tutorial intro horz 100_50 3, waitfor tutorial", nullptr);
    Frames(2, 0.01f);
    ASSERT_NE(ui->tutorialPanel, nullptr);
    EXPECT_EQ(Panel().arrowClock, 3);
    EXPECT_TRUE(loop->IsBusy());
    ShowPanelFully();
    // Half a second at full alpha shows that the script waits for the player and not for the fade.
    Frames(5, 0.1f);
    EXPECT_TRUE(loop->IsBusy());
    ui->OnKeyDown(27);
    Frames(3, 0.1f);
    EXPECT_EQ(ui->tutorialPanel, nullptr);
    EXPECT_FALSE(loop->IsBusy());

    state->CurrentProfile().tutorialsSkipped = 1;
    loop->RunScript("tutorial intro horz, waitfor tutorial", nullptr);
    Frames(3, 0.01f);
    // With tutorials skipped no panel is made, and the wait must end at once or the script would
    // hang.
    EXPECT_EQ(ui->tutorialPanel, nullptr);
    EXPECT_FALSE(loop->IsBusy());
}

}  // namespace
