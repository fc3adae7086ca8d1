// The pause host and the plain box: layout by type, the fade and its input
// rule, the front and the stacked box with their reports, the pause on focus
// loss and the resume, and the script's box words.
#include <memory>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "engine/sprite.h"
#include "runtime/scene.h"
#include "runtime/tutorial_box.h"

namespace {

using boxtest::BoxTest;
using Reports = std::vector<std::string>;

// Opens each type with replacement on, so one box is up at a time, and checks where its text and
// buttons land. Types 4 and 10 get one centred button, 0, 1 and 99 get two, and 9, 12 and 150 get
// none.
TEST_F(BoxTest, PlainBoxLayoutFollowsItsType) {
    struct Case {
        int16_t type;
        int buttons;
        int32_t firstLeft;
        int32_t secondLeft;
    };
    // The 400 x 300 box sits at (200, 150); 100-pixel buttons meet at x 400.
    const Case cases[] = {{0, 2, 300, 400}, {1, 2, 300, 400}, {4, 1, 350, 0},   {10, 1, 350, 0},
                          {99, 2, 300, 400}, {12, 0, 0, 0},   {150, 0, 0, 0}, {9, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The last two arguments are "replace the front box" and "show at once". With the second
        // one false the box starts at alpha 0, and it is still there below because no frame has
        // run.
        host->OpenBox(c.type, "taken", true, false);
        const CButtonBox& box = *host->currentBox;
        EXPECT_EQ(box.type, c.type);
        EXPECT_EQ(box.alpha, 0.0f);
        EXPECT_STREQ(box.message, "That name is taken");
        EXPECT_EQ(box.background->position.x, 200.0f);
        EXPECT_EQ(box.background->position.y, 150.0f);
        // The text area is the box less a margin: 200 + 60 on the left, 600 - 60 on the right, 150
        // + 40 at the top and 450 - 60 at the bottom.
        EXPECT_EQ(box.textRect.left, 260);
        EXPECT_EQ(box.textRect.top, 190);
        EXPECT_EQ(box.textRect.right, 540);
        EXPECT_EQ(box.textRect.bottom, 390);
        // Fatal on failure, since the count decides which entries of buttonRects are read next.
        ASSERT_EQ(box.buttonCount, c.buttons);
        if (c.buttons > 0) {
            // A single 100-pixel button is centred on x 400 and starts at 350; a pair starts at
            // 300 and at 400. Both share one row, 372 to 412, inside the box bottom at 450.
            EXPECT_EQ(box.buttonRects[0].left, c.firstLeft);
            EXPECT_EQ(box.buttonRects[0].top, 372);
            EXPECT_EQ(box.buttonRects[0].right, c.firstLeft + 100);
            EXPECT_EQ(box.buttonRects[0].bottom, 412);
        }
        if (c.buttons > 1) {
            EXPECT_EQ(box.buttonRects[1].left, c.secondLeft);
        }
    }
    // An unknown key still opens the box with a fallback text, while a null key means a box
    // without text.
    host->OpenBox(4, "no such key", true, false);
    EXPECT_STREQ(host->currentBox->message, "Interface Text Not Found");
    host->OpenBox(4, nullptr, true, false);
    EXPECT_STREQ(host->currentBox->message, "");
    // Ten boxes were opened here and nine of them were replaced, yet no end was reported to the
    // loop.
    EXPECT_TRUE(loop->reports.empty());
}

// A text longer than the fixed message array is cut, and the last place is kept for the
// terminating zero; without it strlen would run past the field.
TEST_F(BoxTest, LongMessageIsCutToTheField) {
    AddText("long", std::string(2000, 'x').c_str());
    host->OpenBox(4, "long", false, false);
    EXPECT_EQ(std::strlen(host->currentBox->message), kBoxMessageSize - 1);
}

TEST_F(BoxTest, InputIsIgnoredUntilTheFadeInEnds) {
    host->OpenBox(4, "taken", false, false);
    // The fade-in adds 1000 alpha per second, so 0.25 s gives 250, just short of the full 255 that
    // input waits for.
    Frame(0.25f);
    EXPECT_EQ(host->currentBox->alpha, 250.0f);
    // 13 is Enter. Both the key and the click are dropped, not kept for later: the box is still
    // open after the next frame completes the fade.
    Type(13);
    ClickButton(0);
    EXPECT_FALSE(host->closeRequested);
    EXPECT_EQ(Plays("button_click"), 0);
    // Another 0.005 s adds 5 and reaches 255 exactly, which opens the box to input.
    Frame(0.005f);
    EXPECT_EQ(host->currentBox->alpha, 255.0f);
    ClickButton(0);
    EXPECT_TRUE(host->closeRequested);
    EXPECT_EQ(Plays("button_click"), 1);
    // A closing box takes nothing more.
    Frame(0.1f);
    ClickButton(0);
    EXPECT_EQ(Plays("button_click"), 1);
    // The box has now had 0.3 s to fade out. The host drops it at the end of the fade and hides
    // itself, and the single report is sent.
    Frame(0.2f);
    EXPECT_EQ(host->currentBox, nullptr);
    EXPECT_FALSE(host->shown);
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
}

TEST_F(BoxTest, InstantBoxTakesInputAtOnce) {
    host->OpenBox(4, "taken", false, true);
    EXPECT_EQ(host->currentBox->alpha, 255.0f);
    // 27 is Escape. No frame has run since the opening, so the box takes the key because it
    // started at full alpha.
    Type(27);
    EXPECT_TRUE(host->closeRequested);
}

// Goes through the three ways out of a box that has no buttons: Enter, Escape and KillBox. In each
// pass a click on the box comes first and must leave it open.
TEST_F(BoxTest, BoxesWithoutButtonsCloseOnlyWithEnterEscapeOrKillbox) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // The loop outlives the passes, so the report of the previous one has to go before exactly
        // one is expected again.
        loop->reports.clear();
        host->OpenBox(12, "taken", false, true);
        Click(400, 300);
        Frame(0.01f);
        ASSERT_NE(host->currentBox, nullptr);
        if (way == 0) Type(13);
        if (way == 1) Type(27);
        if (way == 2) host->KillBox();
        Settle();
        EXPECT_FALSE(host->shown);
        EXPECT_EQ(loop->reports, Reports{"buttonbox"});
    }
}

TEST_F(BoxTest, TypeNineFromTheFactoryIsAMessageBoxThatCloses) {
    host->OpenBox(9, "taken", false, true);
    // The cast also gives null when no box is up at all; the report expected at the end shows that
    // one was opened and closed.
    EXPECT_EQ(dynamic_cast<CTutorialBox*>(host->currentBox), nullptr);
    Type(13);
    Settle();
    EXPECT_FALSE(host->shown);
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
}

// The host holds two boxes, the front one and one below it. A third pushes the lowest out without
// a report, so three openings end in two reports.
TEST_F(BoxTest, ThirdBoxPushesOutTheLowestAndEachCloseReports) {
    host->OpenBox(4, "taken", false, true);
    // Kept to compare addresses later. After the third box is opened this pointer is not used
    // again, since the host no longer holds that box.
    CButtonBox* lowest = host->currentBox;
    host->OpenBox(99, "taken", false, true);
    CButtonBox* middle = host->currentBox;
    EXPECT_EQ(host->stackedBox, lowest);
    // A box loses its active flag when another covers it and gets it back when it returns to the
    // front.
    EXPECT_FALSE(lowest->active);
    host->OpenBox(0, "taken", false, true);
    EXPECT_EQ(host->stackedBox, middle);
    EXPECT_FALSE(middle->active);
    EXPECT_TRUE(loop->reports.empty());

    // The stacked box takes no input.
    Type(27);
    Settle();
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
    // Must hold before middle is read below: it proves that the host still has this box and has
    // moved it to the front.
    ASSERT_EQ(host->currentBox, middle);
    EXPECT_TRUE(middle->active);
    EXPECT_EQ(host->stackedBox, nullptr);
    EXPECT_TRUE(host->shown);

    Type(27);
    Settle();
    EXPECT_EQ(loop->reports, (Reports{"buttonbox", "buttonbox"}));
    EXPECT_EQ(host->currentBox, nullptr);
    EXPECT_FALSE(host->shown);
}

TEST_F(BoxTest, ReplacingSendsNoReport) {
    host->OpenBox(4, "taken", false, true);
    host->OpenBox(99, "taken", true, true);
    EXPECT_EQ(host->stackedBox, nullptr);
    EXPECT_EQ(host->currentBox->type, 99);
    // Half a second of frames gives a late report from the replaced box time to show up.
    Frames(5, 0.1f);
    EXPECT_TRUE(loop->reports.empty());
}

TEST_F(BoxTest, PushingOverAClosingBoxEndsItInsteadOfBringingItBack) {
    host->OpenBox(4, "taken", false, true);
    Type(13);
    Frame(0.1f);
    // The first box must still be fading out at this point; had it already gone, the next opening
    // would prove nothing.
    ASSERT_TRUE(host->closeRequested);
    host->OpenBox(99, "taken", false, false);
    // The close request belongs to the host, not to the box. If it stayed set, the new box would
    // start fading out in place of the old one.
    EXPECT_FALSE(host->closeRequested);
    EXPECT_EQ(host->stackedBox, nullptr);
    // The old box is ended inside OpenBox, so its report is here before any further frame.
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
    // The new box fades in as usual and is the last one.
    ShowFully();
    ASSERT_NE(host->currentBox, nullptr);
    EXPECT_EQ(host->currentBox->alpha, 255.0f);
    Type(27);
    Settle();
    EXPECT_FALSE(host->shown);
    EXPECT_EQ(loop->reports, (Reports{"buttonbox", "buttonbox"}));
}

TEST_F(BoxTest, QuitBoxRunsTheQuitScript) {
    host->OpenBox(0, "taken", false, true);
    ClickButton(0);
    // Button 0 queues a script in the loop and closes the box. The queue is read straight after
    // the click, before a frame can run its first word.
    ASSERT_NE(loop->QueueFront(), nullptr);
    EXPECT_STREQ(loop->QueueFront()->word, "fade");
    EXPECT_TRUE(host->closeRequested);
    // Empties the queue, so that a length of 0 after the second button means that button added
    // nothing.
    loop->Clear();
    // No closes nothing but the box.
    host->OpenBox(0, "taken", true, true);
    // Cleared by hand so that the last check can be met by the click on the second button alone,
    // not by the request left from the first box.
    host->closeRequested = 0;
    ClickButton(1);
    EXPECT_EQ(loop->QueueLength(), 0u);
    EXPECT_TRUE(host->closeRequested);
}

// The sound depends on a change of hoveredButton, not on the mouse being over a button: resting on
// button 0 for two frames plays it once, moving to button 1 makes it two, and leaving for the bare
// box adds nothing.
TEST_F(BoxTest, HoverPlaysTheOverSoundOnEachNewButtonOnly) {
    host->OpenBox(0, "taken", false, true);
    const CButtonBox& box = *host->currentBox;
    int x = 0, y = 0;
    BoxTest::ButtonCentre(box, 0, x, y);
    gMouseX = float(x), gMouseY = float(y);
    Frame(0.01f);
    EXPECT_EQ(box.hoveredButton, 0);
    EXPECT_EQ(Plays("button_over"), 1);
    Frame(0.01f);
    EXPECT_EQ(Plays("button_over"), 1);
    BoxTest::ButtonCentre(box, 1, x, y);
    // The y from before still fits, because the two buttons lie in one row.
    gMouseX = float(x);
    Frame(0.01f);
    EXPECT_EQ(box.hoveredButton, 1);
    EXPECT_EQ(Plays("button_over"), 2);
    gMouseX = 250.0f, gMouseY = 200.0f;  // on the box, off the buttons
    Frame(0.01f);
    EXPECT_EQ(box.hoveredButton, -1);
    EXPECT_EQ(Plays("button_over"), 2);
}

// --- the pause ---------------------------------------------------------

TEST_F(BoxTest, FocusLossPausesExceptInTheMenuSplashOrWithTheMenuBox) {
    // One row is a scene name with the boxes that are up. -1 stands for no box, as 0 is a real box
    // type.
    struct Case {
        const char* name;
        const char* scene;
        int16_t front;  // -1 none
        int16_t under;  // -1 none
        bool pauses;
    };
    const Case cases[] = {
        {"in play", "harbour", -1, -1, true},
        {"in play with a notice", "harbour", 4, -1, true},
        {"main menu", "Menu_Main", -1, -1, false},
        {"splash", "splash_screen", -1, -1, false},
        {"menu box", "harbour", 3, -1, false},
        {"help over the menu box", "harbour", 5, 3, false},
        {"no scene", nullptr, -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own host, so neither a pause nor a box carries over to the next.
        auto pause = std::make_unique<CPauseMenu>();
        CScene scene;
        if (c.scene) {
            scene.name = c.scene;
            // Points at a local of this pass, so it has to be cleared before the scene goes out of
            // scope. For the row without a name it stays null, and the pause still happens.
            gCurrentScene = &scene;
        }
        // The lower box is opened first; the second opening then pushes it down. For "help over
        // the menu box" that is 3, then 5, and the pause is refused because of the covered box.
        if (c.under != -1) pause->OpenBox(c.under, nullptr, false, true);
        if (c.front != -1) pause->OpenBox(c.front, nullptr, false, true);
        const bool wasShown = pause->shown;
        pause->Pause(false);
        EXPECT_EQ(pause->pauseState, c.pauses ? 1 : 0);
        // A pause shows the host, while a refused one leaves it as it was: hidden in the main
        // menu, still shown when the menu box is up.
        EXPECT_EQ(pause->shown != 0, c.pauses || wasShown);
        if (c.pauses) {
            // Pause(false) dims in full at once; Pause(true) starts from 0 and fades.
            EXPECT_EQ(pause->dimAlpha, 192.0f);
            EXPECT_EQ(pause->overlayAlpha, 192);
        }
        gCurrentScene = nullptr;
        pause.reset();
    }
    host = std::make_unique<CPauseMenu>();
}

TEST_F(BoxTest, PauseTextAndFadeInPause) {
    host->Pause(true);
    EXPECT_EQ(host->dimAlpha, 0.0f);
    Frame(0.2f);
    // The dimming grows by 500 per second: 0.2 s gives 100, and 0.4 s would give 200 but stops at
    // 192.
    EXPECT_FLOAT_EQ(host->dimAlpha, 100.0f);
    Frame(0.2f);
    EXPECT_EQ(host->dimAlpha, 192.0f);
    EXPECT_EQ(host->overlayAlpha, 192);
    // Already paused: nothing more happens.
    host->Pause(false);
    EXPECT_EQ(host->pauseState, 1);

    // Throws away the texts collected so far, so the next call returns what this Render drew.
    TakeTexts();
    host->Render();
    const auto texts = TakeTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Paused"), texts.end());
}

TEST_F(BoxTest, ResumeOnClickFadesOutAndSwallowsClicksMeanwhile) {
    CScene scene;
    scene.name = "harbour";
    gCurrentScene = &scene;
    host->OpenBox(4, "taken", false, true);
    host->Pause(false);
    // While paused no button is hit, highlighted or heard.
    int x = 0, y = 0;
    BoxTest::ButtonCentre(*host->currentBox, 0, x, y);
    gMouseX = float(x), gMouseY = float(y);
    Frame(0.01f);
    // The mouse is at the centre of the button, yet the pause keeps the hover at -1, and so the
    // sound stays silent too.
    EXPECT_EQ(host->currentBox->hoveredButton, -1);
    EXPECT_EQ(Plays("button_over"), 0);
    ClickButton(0);
    // pauseState goes from 1, paused, to 2, resuming, and back to 0 when the dimming has faded.
    // The click is used up by the resume and does not reach the button.
    EXPECT_EQ(host->pauseState, 2);
    EXPECT_FALSE(host->closeRequested);
    EXPECT_EQ(Plays("button_click"), 0);

    Frame(0.2f);
    ClickButton(0);  // still resuming: a resume again
    EXPECT_FALSE(host->closeRequested);
    // This point is inside the button, which spans 350 to 450 by 372 to 412, but hit tests fail
    // until the resume is over.
    EXPECT_EQ(host->currentBox->HitTest(400, 390), -1);
    // The dimming is gone 0.384 s after the first resume.
    Frame(0.18f);
    EXPECT_EQ(host->pauseState, 2);
    Frame(0.004f);
    EXPECT_EQ(host->pauseState, 0);
    EXPECT_EQ(host->dimAlpha, 0.0f);
    EXPECT_TRUE(host->shown);  // the box is still up
    // The same click that was swallowed twice now reaches the button.
    ClickButton(0);
    EXPECT_TRUE(host->closeRequested);
    // The scene is a local of this test, so the global must not keep its address.
    gCurrentScene = nullptr;
}

TEST_F(BoxTest, TypedCharacterResumesAndTheHostGoesWhenTheDimIsGone) {
    host->Pause(false);
    EXPECT_TRUE(host->shown);
    Type('a');
    EXPECT_EQ(host->pauseState, 2);
    // At 500 per second, 0.383 s takes 191.5 of the 192 and leaves half a step. With no box up,
    // that remainder alone keeps the host shown.
    Frame(0.383f);
    EXPECT_TRUE(host->shown);
    Frame(0.002f);
    EXPECT_FALSE(host->shown);
    EXPECT_EQ(host->overlayAlpha, 0);
}

TEST_F(BoxTest, BoxClosingDuringTheResumeLeavesTheHostUntilTheDimIsGone) {
    host->OpenBox(4, "taken", false, true);
    host->Pause(false);
    Type('x');
    // KillBox takes effect during the resume as well. The box goes on the next frame, while the
    // dimming has 142 left.
    host->KillBox();
    Frame(0.1f);
    EXPECT_EQ(host->currentBox, nullptr);
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
    EXPECT_TRUE(host->shown);  // still updated, so the dimming can end
    Frame(0.3f);
    EXPECT_FALSE(host->shown);
    EXPECT_EQ(host->pauseState, 0);
    // A new pause is accepted because the state came back to 0; in state 1 the call would do
    // nothing.
    host->Pause(false);
    EXPECT_EQ(host->pauseState, 1);
}

TEST_F(BoxTest, ResumeRestoresTheVolumesOfTheOptions) {
    state->options.musicVolume = 3;
    state->options.soundVolume = 8;
    host->Pause(false);
    // Any place will do for the resume. The volumes are set by the click itself, before a frame
    // runs: the options count in tenths, so 3 becomes 0.3 and 8 becomes 0.8.
    Click(10, 10);
    EXPECT_FLOAT_EQ(sound->MusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sound->EffectsVolume(), 0.8f);
}

TEST_F(BoxTest, OverlayFollowsTheBoxUntilDimAndStaysDimWithAStackedBox) {
    host->OpenBox(4, "taken", false, false);
    Frame(0.1f);
    EXPECT_EQ(host->overlayAlpha, 100);
    Frame(0.1f);
    // The box is at alpha 200 by now, but the overlay stops at 192.
    EXPECT_EQ(host->overlayAlpha, 192);
    host->OpenBox(99, "taken", false, false);
    Frame(0.01f);
    // The new front box is only at alpha 10. Following it would brighten the screen for a moment,
    // so the overlay stays at 192 while a box lies below.
    EXPECT_EQ(host->overlayAlpha, 192);
}

TEST_F(BoxTest, InterfaceQuadTakesTheLargerOfFadeAndOverlay) {
    struct Case {
        const char* name;
        int16_t fadeMode;
        float fadeAlpha;
        bool boxUp;
        int expected;  // -1: no quad
    };
    const Case cases[] = {
        {"nothing", 0, 0.0f, false, -1},
        {"box only", 0, 0.0f, true, 192},
        {"fade below the box", 1, 100.0f, true, 192},
        {"fade above the box", 1, 250.0f, true, 250},
        {"fade only", 1, 80.0f, false, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_unique<CPauseMenu>();
        if (c.boxUp) {
            host->OpenBox(4, "taken", false, true);
            // Lets the overlay take its value from the open box: alpha 255, limited to 192.
            Frame(0.01f);
        }
        ui->fadeMode = c.fadeMode;
        ui->fadeAlpha = c.fadeAlpha;
        device.draws.Clear();
        // One quad serves both the screen fade and the dimming. With a fade of 100 under an
        // overlay of 192 it gets 192, and with a fade of 250 it gets 250; the two are not added.
        ui->RenderFadeQuad();
        const auto calls = device.draws.TriangleCalls();
        if (c.expected < 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].texture, 0u);
        // The top byte of the vertex colour is its alpha.
        EXPECT_EQ(device.draws.VerticesOf(calls[0])[0].argb >> 24, uint32_t(c.expected));
    }
    ui->fadeMode = 0;
}

TEST_F(BoxTest, CursorIsDrawnLastAboveTheBoxes) {
    ASSERT_NE(ui->cursors[0], nullptr);
    state->options.ownCursor = 1;
    host->OpenBox(4, "taken", false, true);
    gMouseX = 123.0f, gMouseY = 234.0f;
    device.draws.Clear();
    host->Render();
    const auto calls = device.draws.TriangleCalls();
    ASSERT_FALSE(calls.empty());
    // What is drawn last lies on top, and its first corner is at the mouse position.
    const platform::Vertex first = device.draws.VerticesOf(calls.back())[0];
    EXPECT_FLOAT_EQ(first.x, 123.0f);
    EXPECT_FLOAT_EQ(first.y, 234.0f);

    state->options.ownCursor = 0;
    device.draws.Clear();
    host->Render();
    const auto without = device.draws.TriangleCalls();
    // Exactly one draw fewer with the option off, which shows that the extra call was the cursor.
    EXPECT_EQ(without.size(), calls.size() - 1);
}

// --- script words ------------------------------------------------------

TEST_F(BoxTest, ButtonboxWaitsForTheBoxToClose) {
    // The killbox queued behind it would close the box at once if buttonbox did not hold up the
    // queue.
    loop->RunScript("buttonbox 4 taken, killbox", nullptr);
    Frame(0.01f);
    ASSERT_NE(host->currentBox, nullptr);
    EXPECT_EQ(host->currentBox->type, 4);
    EXPECT_STREQ(host->currentBox->message, "That name is taken");
    // Long enough for a wrongly released killbox to run, and for the fade-in to end so that Enter
    // is taken below.
    Frames(5, 0.1f);
    EXPECT_TRUE(loop->IsBusy());
    Type(13);
    Settle();
    Frame(0.01f);
    EXPECT_FALSE(loop->IsBusy());
}

// The end of a box still fading out goes to the loop that waited for it:
// never to the "buttonbox" that is just starting on the main loop, and to
// the main loop when another loop opens the next box.
TEST_F(BoxTest, ABoxFadingOutWhenTheNextButtonboxStartsEndsForItsOwnWaiter) {
    // No script waits for this one.
    host->OpenBox(4, "taken", false, true);
    Type(13);
    Frame(0.1f);
    ASSERT_TRUE(host->closeRequested);
    // The main loop now opens a box while the earlier one is still fading out, which ends the
    // earlier one on the spot.
    loop->RunScript("buttonbox 99 taken", nullptr);
    Frame(0.01f);
    ASSERT_NE(host->currentBox, nullptr);
    EXPECT_EQ(host->currentBox->type, 99);
    EXPECT_EQ(host->stackedBox, nullptr);
    // A report here would count as the end of the buttonbox that has just started, and the script
    // would go on with its box still open.
    EXPECT_TRUE(loop->reports.empty());
    Frames(5, 0.1f);
    EXPECT_TRUE(loop->IsBusy());
    Type(27);
    Settle();
    Frame(0.01f);
    EXPECT_FALSE(loop->IsBusy());
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});

    // The main loop waits for this one; another loop opens the next.
    loop->reports.clear();
    loop->RunScript("buttonbox 4 taken", nullptr);
    Frame(0.01f);
    ShowFully();
    Type(13);
    Frame(0.1f);
    ASSERT_TRUE(host->closeRequested);
    // A second loop with its own queue; it is updated by hand below.
    CEventLoop side;
    side.RunScript("buttonbox 99 taken", nullptr);
    side.Update(0.01f);
    // Box 4 was opened by the main loop, so its end goes there and frees that loop, although the
    // other one caused it.
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
    EXPECT_FALSE(loop->IsBusy());
    ASSERT_NE(host->currentBox, nullptr);
    EXPECT_EQ(host->currentBox->type, 99);
}

TEST_F(BoxTest, ClueboxOpensANameBoxThatEndsOnItsClose) {
    loop->RunScript("cluebox riddle", nullptr);
    Frame(0.01f);
    ASSERT_NE(host->currentBox, nullptr);
    EXPECT_EQ(host->currentBox->type, 8);
    // The word opens the box with a fade-in, so Escape would be ignored without this.
    ShowFully();
    Type(27);
    Settle();
    Frame(0.01f);
    EXPECT_FALSE(loop->IsBusy());
    EXPECT_FALSE(host->shown);
}

TEST_F(BoxTest, KillboxClosesTheFrontBox) {
    host->OpenBox(4, "taken", false, true);
    loop->RunScript("killbox", nullptr);
    Frame(0.01f);
    EXPECT_TRUE(host->closeRequested);
    // killbox skips the fade-out by setting alpha to 0 at once; the next frame, however short,
    // removes the box.
    EXPECT_EQ(host->currentBox->alpha, 0.0f);
    Frame(0.01f);
    EXPECT_FALSE(host->shown);
}

}  // namespace
