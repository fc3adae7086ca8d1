// Where a left press, a right press and a key go.
#include <gtest/gtest.h>

#include "engine/hot_spot.h"
#include "interface_fixture.h"

namespace iface_test {
namespace {

using Commands = std::vector<std::string>;


// A world with the bar loaded, two objects, two items in the strip and one hint. The door has both
// a plain script and a use script, the crate only a plain one, so the same held key can be tried
// on an object that accepts it and on one that does not.
struct RouterWorld : InterfaceWorld {
    RouterWorld() {
        ui->LoadUIBar();
        AddObject("door", {300, 200, 400, 300}, "conv door_locked", "use key", "use key, scene hall");
        AddObject("crate", {500, 200, 600, 300}, "conv crate");
        // The order matters: the key gets the first strip cell and the rope the second, and the
        // cell test clicks them by position.
        AddItem("key", 1, "Key");
        AddItem("rope", 1, "Rope");
        // The second string is the command that a press on the enabled hint button runs.
        scene->hints.push_back({"", "hint door"});
    }

    // Sets the held item directly, without a click on the strip, so no click sound is counted.
    void Hold(const char* name) { inventory->heldItem = inventory->FindItem(name); }
    // A standing close-up of the rope, taken by `takeLoop`.
    void OpenCloseUp() {
        inventory->TakeItem("rope", takeLoop.Ref(), true);
        // Half a second is past the 0.4 s at which the close-up is opaque. Before that a click is
        // swallowed without confirming.
        inventory->Update(0.5f);
    }

    // Records what the taking loop is told, apart from the main loop's commands.
    RecordingSink takeLoop;
};

class RouterTest : public ::testing::Test, public RouterWorld {};

// One press and what it must leave behind. itemStillHeld is compared only when an item was held
// before the press, so its false in the other rows says nothing. A null setUp leaves the world as
// built.
struct RouterCase {
    const char* name;
    std::function<void(RouterWorld&)> setUp;
    int x, y;
    Commands commands;  // run on the main loop, in order
    bool itemStillHeld;
    int puzzleClicks;
    std::vector<std::string> takeReports;
};

TEST(Router, LeftPressTakesThePartsTurnByTurn) {
    // The rows follow a press from the hint button and the close-up through the strip and the
    // objects to the puzzle. Most click (350, 250) on the door or (550, 250) on the crate. Rows y
    // 71 and 72 fix the bar's edge: at 71 a held item goes back, at 72 it gets the wrong-item
    // reply.
    const RouterCase cases[] = {
        {"plain click runs the object's script", nullptr, 350, 250, {"conv door_locked"}, false, 0, {}},
        {"disabled hint falls through to the scene",
         [](RouterWorld& t) {
             // A charge of 10 leaves the button disabled, while 30 in the next row enables it. The
             // sky object lies under the button, so its script shows that the click went through.
             t.ui->hintCharge = 10.0f;
             t.AddObject("sky", {600, 0, 800, 72}, "conv sky");
         },
         680, 30, {"conv sky"}, false, 0, {}},
        {"enabled hint with the close-up open is pressed and confirms",
         [](RouterWorld& t) {
             t.ui->hintCharge = 30.0f;
             t.OpenCloseUp();
         },
         680, 30, {"hint door"}, false, 0, {"waitfor take"}},
        {"close-up open swallows a scene click after confirming",
         [](RouterWorld& t) { t.OpenCloseUp(); }, 350, 250, {}, false, 0,
         {"waitfor take"}},
        {"held item over the empty bar goes back", [](RouterWorld& t) { t.Hold("key"); },
         300, 40, {}, false, 0, {}},
        {"held item over nothing lower down gets the wrong-item reply",
         [](RouterWorld& t) { t.Hold("key"); }, 300, 400,
         {"sounda inv_miss", "conv gen_wrong", "clear"}, true, 0, {}},
        {"held item in the capital node",
         [](RouterWorld& t) {
             t.Hold("key");
             // The node number alone changes the reply from gen_wrong to gen_wrongcap.
             t.gameState->CurrentProfile().node = 19;
         },
         300, 400, {"sounda inv_miss", "conv gen_wrongcap", "clear"}, true, 0, {}},
        {"held item on an object without a use",
         [](RouterWorld& t) { t.Hold("key"); }, 550, 250,
         {"sounda inv_miss", "conv gen_usewrong", "clear"}, true, 0, {}},
        {"held item on an object with a use", [](RouterWorld& t) { t.Hold("key"); },
         350, 250, {"sounda inv_use", "use key", "scene hall"}, true, 0, {}},
        {"held item on an object whose use script has no \"use \" command",
         [](RouterWorld& t) {
             t.Hold("key");
             // "tag used" holds "used" but not "use " with its space, so no inv_use sound is put
             // before the script.
             t.AddObject("lock", {100, 400, 200, 500}, nullptr, "use key", "tag used, sound clunk");
         },
         150, 450, {"tag used", "sound clunk"}, true, 0, {}},
        {"held item over nothing on the bar's last row goes back", [](RouterWorld& t) { t.Hold("key"); },
         300, 71, {}, false, 0, {}},
        {"held item over nothing just under the bar gets the reply", [](RouterWorld& t) { t.Hold("key"); },
         300, 72, {"sounda inv_miss", "conv gen_wrong", "clear"}, true, 0, {}},
        {"map layer with a held item acts as a plain click",
         [](RouterWorld& t) {
             // On layer 3 the held key is ignored: the crate runs its plain script instead of the
             // gen_usewrong reply, and the key stays held.
             t.Hold("key");
             t.scene->layer = 3;
         },
         550, 250, {"conv crate"}, true, 0, {}},
        {"puzzle card up: the object runs nothing and the puzzle gets the click",
         [](RouterWorld& t) {
             t.GivePuzzle()->cardState = 2;
         },
         350, 250, {}, false, 1, {}},
        {"puzzle without a card: a handled click stays from it",
         [](RouterWorld& t) { t.GivePuzzle(); }, 350, 250,
         {"conv door_locked"}, false, 0, {}},
        {"puzzle gets a click on nothing",
         [](RouterWorld& t) { t.GivePuzzle(); }, 100, 400, {}, false, 1,
         {}},
        {"a running script takes the click only through its hook",
         [](RouterWorld& t) { t.loop->RunScript("wait 5", nullptr); }, 350, 250, {"wait 5"}, false, 0, {}},
    };
    for (const RouterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so a charge, a puzzle or a running script does not carry over.
        RouterWorld t;
        if (c.setUp) c.setUp(t);
        // Read before the press, since the press itself may put the item back.
        const bool held = t.inventory->heldItem != nullptr;
        t.ui->OnLButtonDown(uint16_t(c.x), uint16_t(c.y));
        // The loop is not updated after the press, so this is the queue as the router left it.
        EXPECT_EQ(t.loop->Commands(), c.commands);
        if (held) {
            EXPECT_EQ(t.inventory->heldItem != nullptr, c.itemStillHeld);
        }
        // The cast holds because the puzzles in these rows come from GivePuzzle. A null puzzle
        // stays null and counts as no clicks.
        auto* puzzle = static_cast<StandInPuzzle*>(t.scene->puzzle.get());
        EXPECT_EQ(puzzle != nullptr ? int(puzzle->clicks.size()) : 0, c.puzzleClicks);
        EXPECT_EQ(t.takeLoop.reports, c.takeReports);
    }
}

TEST_F(RouterTest, PlainClickClearsTheQueueAndPassesTheObject) {
    CGameObject* door = scene->factory->objects[0];
    ui->OnLButtonDown(350, 250);
    EXPECT_EQ(loop->GetScriptObject(), door);
    // With an item held, the use runs without "this".
    loop->Clear();
    // The loop was cleared first, because a click during a running script would not reach the
    // door.
    Hold("key");
    ui->OnLButtonDown(350, 250);
    EXPECT_EQ(loop->GetScriptObject(), nullptr);
}

// A hot spot with a script plays its click sound before the script runs; an
// object without one only hears the click, which goes on to the puzzle.
TEST_F(RouterTest, AHotSpotClickedPlaysItsSoundAndRunsItsScript) {
    auto* spot = new CHotSpot();
    CopyCut(spot->name, sizeof spot->name, "bell_spot");
    spot->clickRect = {100, 400, 200, 500};
    spot->visible = 1;
    spot->clickSound = "sounds\\ui_click.wav";
    spot->eventScript = "conv bell";
    scene->factory->objects.push_back(spot);
    ui->OnLButtonDown(150, 450);
    EXPECT_EQ(Plays("sounds\\ui_click.wav"), 1);
    EXPECT_EQ(loop->Commands(), Commands{"conv bell"});
    // Without this the first script would still be running and the second click would not reach
    // the spot.
    loop->Clear();
    loop->started.clear();
    spot->eventScript.clear();
    // The puzzle comes in only now, so its one click below can only be the second press.
    auto* puzzle = GivePuzzle();
    ui->OnLButtonDown(150, 450);
    // The count runs over the whole test: one sound for each of the two presses.
    EXPECT_EQ(Plays("sounds\\ui_click.wav"), 2) << "no script: the click is the spot's alone";
    EXPECT_TRUE(loop->Commands().empty());
    EXPECT_EQ(puzzle->clicks.size(), 1u);
}

// While a script runs, a press still reaches the main loop's click hook,
// which ends a 'wait ... click' on the next frame.
TEST_F(RouterTest, APressDuringAScriptEndsAWaitForAClick) {
    // Lets "wait" do its real work, so that it can hold the queue; "conv after" is only recorded
    // in started.
    loop->realWords = {"wait"};
    loop->RunScript("wait 0 click, conv after", nullptr);
    // Ten frames without a click show that time alone does not end the wait, so the later result
    // is due to the press.
    for (int i = 0; i < 10; ++i) loop->Update(0.016f);
    ASSERT_TRUE(loop->started.empty()) << "'wait 0' alone never ends";
    ui->OnLButtonDown(350, 250);
    // Two frames are needed: one ends the wait and the next starts the command after it.
    loop->Update(0.016f);
    loop->Update(0.016f);
    EXPECT_EQ(loop->started, Commands{"conv after"}) << "the wait is over and the next command started";
}

TEST_F(RouterTest, ALeftPressClearsTheHint) {
    // The glow picture has to exist before ShowHint, which finds it by the item's name in the
    // current node's folder.
    Picture("scenes\\node3\\items\\key_glow.png", 32, 32);
    scene->ShowHint(scene->factory->objects[0], "key");
    ASSERT_TRUE(scene->hintRing);
    ASSERT_TRUE(scene->hintGlow);
    // Kept as a plain pointer because the scene lets go of the ring on the press. The emitter is
    // still there afterwards, only switched off, and is read through this pointer.
    CBaseEmitter* ring = scene->hintRing.Get();
    // This point is outside both the door and the crate, so clearing the hint does not depend on
    // hitting an object.
    ui->OnLButtonDown(10, 500);
    EXPECT_FALSE(scene->hintRing);
    EXPECT_FALSE(scene->hintGlow);
    EXPECT_EQ(ring->enabled, 0);
}

TEST_F(RouterTest, BarButtonsPressAndEndTheClick) {
    ui->OnLButtonDown(20, 20);  // menu
    EXPECT_EQ(pause->opened, std::vector<int>{3});
    EXPECT_EQ(Plays("sounds\\ui_click.wav"), 1);
    ui->OnLButtonDown(100, 20);  // map
    EXPECT_EQ(loop->Commands(), (Commands{"sounda map_show", "scene node3_map 3"}));
    loop->Clear();
    // On the map layer the same button closes the map: the sound changes and the scene command
    // ends in 0 instead of 3.
    scene->layer = 3;
    ui->OnLButtonDown(100, 20);
    EXPECT_EQ(loop->Commands(), (Commands{"sounda map_close", "scene node3_map 0"}));
}

TEST_F(RouterTest, InventoryCellsPickUpAndPutBack) {
    ui->OnLButtonDown(150, 10);
    EXPECT_EQ(inventory->heldItem, inventory->FindItem("key"));
    // Cells are 72 pixels apart, so 222 falls in the second one, which spans 220 to 282. Clicking
    // it with the key held swaps straight to the rope; clicking the held item's own cell then puts
    // it back.
    ui->OnLButtonDown(72 + 150, 10);
    EXPECT_EQ(inventory->heldItem, inventory->FindItem("rope"));
    ui->OnLButtonDown(72 + 150, 10);
    EXPECT_EQ(inventory->heldItem, nullptr);
    EXPECT_EQ(Plays("sounds\\inv_click.wav"), 3);
    EXPECT_TRUE(loop->Commands().empty());
}

TEST_F(RouterTest, BackButtonGoesToTheBackScene) {
    scene->backScene = "node3_pier";
    ui->OnLButtonDown(60, 540);
    EXPECT_EQ(loop->Commands(), (Commands{"fade out", "scene node3_pier", "fade in"}));
    // On the map the back button belongs to the scene beneath, and is not
    // available there at all.
    loop->Clear();
    gCurrentScene = AddScene("node3_map", 3);
    // Enabled and available are separate answers: on the map the button keeps the first and loses
    // the second.
    EXPECT_TRUE(ui->IsButtonEnabled(kBackButton));
    EXPECT_FALSE(ui->IsButtonAvailable(kBackButton));
    gCurrentScene = scene;
}

// One right press does two things: it puts the held item back and also queues the map's script.
TEST_F(RouterTest, RightPressPutsTheItemBackAndOpensTheMap) {
    Hold("key");
    StandInPuzzle* puzzle = GivePuzzle();
    ui->OnRButtonDown(400, 400);
    EXPECT_EQ(inventory->heldItem, nullptr);
    EXPECT_EQ(loop->Commands(), (Commands{"sounda map_show", "scene node3_map 3"}));
    // The map's script now runs: the puzzle does not get the press.
    EXPECT_EQ(puzzle->rightClicks, 0);
    EXPECT_EQ(puzzle->suspended, 1);
}

// A shown box stops the map and keeps the press from the puzzle, but the held item still goes
// back.
TEST_F(RouterTest, RightPressWhileABoxIsShownOnlyPutsTheItemBack) {
    Hold("key");
    StandInPuzzle* puzzle = GivePuzzle();
    pause->shown = true;
    ui->OnRButtonDown(400, 400);
    EXPECT_EQ(inventory->heldItem, nullptr);
    EXPECT_TRUE(loop->Commands().empty());
    EXPECT_EQ(puzzle->rightClicks, 0);
    EXPECT_EQ(puzzle->suspended, 0);
}

TEST_F(RouterTest, EscapeOpensTheMenuOnlyWhenThePlayerIsFree) {
    StandInPuzzle& puzzle = *GivePuzzle();
    ui->OnKeyDown(27);
    EXPECT_EQ(pause->opened, std::vector<int>{3});
    // The puzzle hears the key even though it also opens the menu.
    EXPECT_EQ(puzzle.keys, std::vector<int>{27});
    EXPECT_EQ(puzzle.suspended, 1);

    struct Blocked {
        const char* name;
        std::function<void()> set, reset;
    };
    // Each way of not being free is switched on alone and undone again in the same world. A reset
    // that left something behind would let the following rows pass for the wrong reason.
    const Blocked blocked[] = {
        {"fade", [&] { ui->fadeMode = 1; }, [&] { ui->fadeMode = 0; }},
        {"box", [&] { pause->shown = true; }, [&] { pause->shown = false; }},
        {"script", [&] { loop->RunScript("wait 3", nullptr); }, [&] { loop->Clear(); }},
        {"puzzle blocks the bar", [&] { puzzle.blocks = true; }, [&] { puzzle.blocks = false; }},
        {"no bar", [&] { scene->showInterface = 0; }, [&] { scene->showInterface = 1; }},
    };
    for (const Blocked& b : blocked) {
        SCOPED_TRACE(b.name);
        pause->opened.clear();
        b.set();
        ui->OnKeyDown(27);
        EXPECT_TRUE(pause->opened.empty());
        b.reset();
    }
    // Other keys only reach the puzzle and the loop.
    pause->opened.clear();
    ui->OnKeyDown('A');
    EXPECT_TRUE(pause->opened.empty());
}

TEST_F(RouterTest, EscapeThatEndsTheMovieWaitDoesNotOpenTheMenu) {
    loop->RunScript("waitfor movie", nullptr);
    // One frame makes the movie wait the current command, so that the key has something to end.
    loop->Update(0.016f);
    ASSERT_TRUE(loop->IsRunning());
    ui->OnKeyDown(27);
    // The loop is already free after this press, yet the menu stays shut. Whether the player is
    // free therefore has to be judged as it was before the key ended the wait, or one press would
    // do both.
    EXPECT_FALSE(loop->IsBusy());
    EXPECT_TRUE(pause->opened.empty());
    // The next Escape does.
    ui->OnKeyDown(27);
    EXPECT_EQ(pause->opened, std::vector<int>{3});
}

}  // namespace
}  // namespace iface_test
