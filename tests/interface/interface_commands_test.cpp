// The commands "take", "use", "clear", "hint" and "waitfor" through the
// command tables, and the condition keywords on the inventory.
#include <gtest/gtest.h>

#include "interface_fixture.h"
#include "runtime/command_table.h"
#include "runtime/conditions.h"

namespace iface_test {
namespace {

// Runs scripts through the recording loop, with the five words under test passed on to their real
// handlers. Any other command, such as "tag" or "conv", is only recorded and left running, so a
// test can see what a handler queued or what followed it. The effects are then read from the
// inventory, the scene and the loop, which share the fixture's world.
class InterfaceCommandTest : public InterfaceTest {
protected:
    InterfaceCommandTest() {
        for (const char* word : {"take", "use", "clear", "hint", "waitfor"})
            loop->realWords.insert(word);
    }
    // Runs the script on the main loop for that many frames.
    void Run(const char* script, int frames) {
        // Starting a script is not enough to finish it: the loop advances in Update, so the frame
        // count decides how far a chain of commands gets.
        loop->RunScript(script, nullptr);
        for (int i = 0; i < frames; ++i) loop->Update(0.016f);
    }
};

// Only "waitfor" blocks the commands behind it and chains at once; the other four do neither.
struct CommandCase {
    const char* word;
    bool blocks;
    bool chains;
};

TEST(InterfaceCommands, RowsOfTheTable) {
    const CommandCase cases[] = {
        {"take", false, false}, {"use", false, false},    {"clear", false, false},
        {"hint", false, false}, {"waitfor", true, true},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.word);
        const CommandRow* row = FindCommand(c.word);
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->handler, nullptr);
        EXPECT_EQ(row->blocks, c.blocks);
        EXPECT_EQ(row->chainsAtOnce, c.chains);
    }
}

TEST_F(InterfaceCommandTest, TakeCompletesAtOnceAndWaitForTakeWaitsForTheClick) {
    AddItem("key", 0, "Key");
    // The first command completes and the second becomes the current event, which holds back "tag
    // done" until the close-up is dismissed.
    Run("take key, waitfor take, tag done", 2);
    EXPECT_TRUE(inventory->HasItem("key"));
    EXPECT_TRUE(inventory->IsTakeOpen());
    EXPECT_TRUE(loop->IsRunning());
    EXPECT_STREQ(loop->GetCurrentEvent()->word, "waitfor");
    ui->Update(0.4f);
    // The click reaches the close-up although the script runs.
    ui->OnLButtonDown(400, 300);
    loop->Update(0.016f);
    // The real words never enter the started list, so it holds the recorded command alone.
    EXPECT_EQ(loop->started, (std::vector<std::string>{"tag done"}));
}

TEST_F(InterfaceCommandTest, TakeNoShowOpensNoCloseUp) {
    AddItem("key", 0, "Key");
    Run("take key noshow", 1);
    EXPECT_TRUE(inventory->HasItem("key"));
    EXPECT_FALSE(inventory->IsTakeOpen());
    EXPECT_FALSE(loop->IsBusy());
}

TEST_F(InterfaceCommandTest, UseAndClear) {
    AddItem("key", 1);
    AddItem("rope", 1);
    // "clear" needs a held item to let go of. It is set again further down, because "use this"
    // takes whatever is held.
    inventory->heldItem = inventory->FindItem("rope");
    Run("use key restore", 1);
    EXPECT_EQ(inventory->usedItem, inventory->FindItem("key"));
    EXPECT_TRUE(inventory->restoreOnUse);
    Run("clear", 1);
    EXPECT_EQ(inventory->heldItem, nullptr);
    inventory->heldItem = inventory->FindItem("rope");
    // A new use first finishes the pending one. The key was used with "restore", so its state goes
    // from 1 to 0 here, while the rope's own use carries no restore.
    Run("use this", 1);
    EXPECT_EQ(inventory->usedItem, inventory->FindItem("rope"));
    EXPECT_FALSE(inventory->restoreOnUse);
    EXPECT_EQ(inventory->FindItem("key")->state, 0);  // the first use, finished with its restore
}

TEST_F(InterfaceCommandTest, HintFindsItsTargetOrFallsBackToTheRemark) {
    CGameObject* door = AddObject("big_door", {100, 100, 200, 200}, nullptr);
    // The target is found by a part of its name: "door" matches "big_door".
    Run("hint door key", 1);
    ASSERT_TRUE(scene->hintRing);
    ASSERT_TRUE(scene->hintGlow);

    Run("hint nothing", 1);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"conv gen_nothing"});
    // The remark would otherwise still stand in the loop and show up beside the second one in the
    // last check.
    loop->Clear();

    // "hog": the puzzle's hint object.
    StandInPuzzle* puzzle = GivePuzzle();
    puzzle->hintObject = door;
    // Without this the ring left from the door's hint would satisfy the next check.
    scene->ClearHint();
    Run("hint hog", 1);
    EXPECT_TRUE(scene->hintRing);
    // With no object from the puzzle, "hog" ends in the same fallback as an unknown name; the node
    // number picks the remark.
    puzzle->hintObject = nullptr;
    gameState->CurrentProfile().node = 19;
    Run("hint hog", 1);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"conv gen_nothingcap 1"});
}

TEST_F(InterfaceCommandTest, WaitForTutorialIsOverAtOnceWhenTutorialsAreSkipped) {
    gameState->SetTutorialsSkipped(1);
    Run("waitfor tutorial", 1);
    EXPECT_FALSE(loop->IsBusy());
    gameState->SetTutorialsSkipped(0);
    Run("waitfor tutorial", 1);
    EXPECT_TRUE(loop->IsRunning());
    // The wait ends only when its word and argument are reported back to the loop.
    loop->EventDone("waitfor", "tutorial");
    EXPECT_FALSE(loop->IsBusy());
}

TEST_F(InterfaceCommandTest, ConditionsAskTheInventory) {
    AddItem("key", 1);
    AddItem("rope", 2);
    AddItem("lamp", 0);
    inventory->heldItem = inventory->FindItem("key");
    // The scene's only hint depends on the lamp, which ties "hint harbour" to the lamp's state:
    // false at 0, true once it is 1.
    scene->hints = {{"has lamp", "hint lamp"}};
    struct Case {
        const char* condition;
        bool holds;
    };
    // States 1 and 2 both count as having an item and 0 does not. "use" asks for the held item and
    // ignores case, "!" negates, and a comma requires both parts to hold.
    const Case cases[] = {
        {"has key", true},           {"has rope", true},     {"has lamp", false}, {"!has lamp", true},
        {"use KEY", true},           {"use rope", false},    {"hint harbour", false},
        {"has key, !has lamp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(EvalCondition(c.condition), c.holds);
    }
    inventory->FindItem("lamp")->state = 1;
    EXPECT_TRUE(EvalCondition("hint harbour"));
    inventory->Deselect();
    EXPECT_FALSE(EvalCondition("use key"));
}

}  // namespace
}  // namespace iface_test
