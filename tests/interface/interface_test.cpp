// What the interface already answers: the screen fade's start and whether
// the player may act on the scene.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"

namespace {

TEST(ScreenFade, StartSetsDirectionStepAndWhoIsTold) {
    CEventLoop main;
    CEventLoop privateLoop;
    CInterface ui;

    ui.StartFade(1, &privateLoop, 8, 0.01f);
    EXPECT_EQ(ui.fadeMode, 1);
    EXPECT_EQ(ui.fadeAlpha, 0.0f);
    EXPECT_EQ(ui.fadeStep, 8);
    EXPECT_FLOAT_EQ(ui.fadeInterval, 0.01f);
    EXPECT_FLOAT_EQ(ui.fadeTimer, 0.01f);
    EXPECT_TRUE(ui.fadeOwner.Refers(&privateLoop));

    // From black, towards clear; without a loop the main loop is told.
    ui.StartFade(2, nullptr, 8, 0.02f);
    EXPECT_EQ(ui.fadeMode, 2);
    EXPECT_EQ(ui.fadeAlpha, 255.0f);
    EXPECT_EQ(ui.fadeStep, -8);
    EXPECT_TRUE(ui.fadeOwner.Refers(&main));

    // Any mode but 1 starts from black towards clear.
    ui.StartFade(3, nullptr, 16, 0.01f);
    EXPECT_EQ(ui.fadeAlpha, 255.0f);
    EXPECT_EQ(ui.fadeStep, -16);
}

TEST(ScreenFade, OwnerThatWentAwayIsNotTold) {
    CInterface ui;
    auto privateLoop = std::make_unique<CEventLoop>();
    ui.StartFade(1, privateLoop.get(), 8, 0.01f);
    privateLoop.reset();
    EXPECT_FALSE(ui.fadeOwner);
    EXPECT_FALSE(ui.fadeOwner.Report("fade", nullptr));
}

struct InteractCase {
    const char* name;
    int16_t fadeMode;
    bool loopBusy;
    bool boxShown;
    bool canInteract;
};

TEST(Interact, OnlyWithoutFadeBusyLoopOrBox) {
    const InteractCase cases[] = {
        {"idle", 0, false, false, true},
        {"fading", 1, false, false, false},
        {"fading in", 2, false, false, false},
        {"script running", 0, true, false, false},
        {"box shown", 0, false, true, false},
    };
    for (const InteractCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEventLoop main;
        CPauseMenu pause;
        CInterface ui;
        ui.fadeMode = c.fadeMode;
        if (c.loopBusy) main.RunScript("wait 1", nullptr);
        pause.shown = c.boxShown;
        EXPECT_EQ(ui.CanInteract(), c.canInteract);
    }
    // Missing components do not stop the player.
    CInterface alone;
    EXPECT_TRUE(alone.CanInteract());
}

}  // namespace
