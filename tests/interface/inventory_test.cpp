// The inventory: states mirrored into the profile, the take close-up, uses,
// the strip and the close-up box's drawing.
#include <gtest/gtest.h>

#include "interface_fixture.h"

namespace iface_test {
namespace {

class InventoryTest : public InterfaceTest {
protected:
    int ProfileState(const NodeItem* item) const { return gameState->GetItemState(item->index); }
};

TEST_F(InventoryTest, AddingAnItemLoadsItsPicturesFromTheNodeFolder) {
    NodeItem* key = AddItem("key", 0, "Key", 40);
    ASSERT_NE(key->icon, nullptr);
    ASSERT_NE(key->closeUp, nullptr);
    EXPECT_EQ(key->icon->imageWidth, 40);
    EXPECT_EQ(key->closeUp->imageWidth, 120);
    // A missing picture leaves a sprite that draws nothing.
    NodeItem* rope = AddItem("rope", 0);
    ASSERT_NE(rope->icon, nullptr);
    EXPECT_EQ(rope->icon->imageWidth, 0);
}

TEST_F(InventoryTest, CloseUpConfirmsOnlyOnceOpaqueAndTellsTheLoopThatTook) {
    AddItem("key", 0, "Key", 40);
    RecordingSink mainLoopStandIn;
    RecordingSink takingLoop;
    inventory->TakeItem("key", takingLoop.Ref(), true);
    EXPECT_EQ(inventory->FindItem("key")->state, 1);
    EXPECT_EQ(ProfileState(inventory->FindItem("key")), 1);
    EXPECT_EQ(Plays("sounds\\inv_take.wav"), 1);

    ui->Update(0.2f);
    ui->OnLButtonDown(400, 300);  // still opening: swallowed
    EXPECT_TRUE(takingLoop.reports.empty());
    EXPECT_TRUE(inventory->IsTakeOpen());
    EXPECT_TRUE(loop->Commands().empty());

    ui->Update(0.2f);  // 0.4 s: opaque
    ui->OnLButtonDown(400, 300);
    EXPECT_EQ(takingLoop.reports, std::vector<std::string>{"waitfor take"});
    EXPECT_TRUE(mainLoopStandIn.reports.empty());
    EXPECT_EQ(inventory->takeState, 0);
    EXPECT_FLOAT_EQ(inventory->takeProgress, 1.0f);

    // Closing: a further click goes to the close-up, which says nothing more.
    ui->OnLButtonDown(400, 300);
    EXPECT_EQ(takingLoop.reports.size(), 1u);
    ui->Update(0.34f);
    EXPECT_FALSE(inventory->IsTakeOpen());
}

TEST_F(InventoryTest, WaitForTakeEndsOnThePrivateLoopThatRanTheTake) {
    AddItem("key", 0, "Key");
    CEventLoop privateLoop;
    privateLoop.RunScript("take key, waitfor take, tag done", nullptr);
    privateLoop.Update(0.016f);  // take, which completes at once
    privateLoop.Update(0.016f);  // waitfor take
    ASSERT_TRUE(privateLoop.IsRunning());
    EXPECT_STREQ(privateLoop.GetCurrentEvent()->word, "waitfor");
    inventory->Update(0.5f);
    ui->OnLButtonDown(400, 300);
    EXPECT_EQ(privateLoop.QueueLength(), 1u);  // "tag done" is next
    EXPECT_TRUE(loop->Commands().empty());
}

TEST_F(InventoryTest, TwoTakesShowTheSecondAndOneClickClosesIt) {
    AddItem("key", 0, "Key");
    AddItem("rope", 0, "Rope");
    RecordingSink taking;
    inventory->TakeItem("key", taking.Ref(), true);
    inventory->TakeItem("rope", taking.Ref(), true);
    EXPECT_EQ(inventory->takeItem, inventory->FindItem("rope"));
    inventory->Update(0.4f);
    inventory->ConfirmTake();
    EXPECT_EQ(taking.reports.size(), 1u);
    EXPECT_EQ(inventory->takeState, 0);
}

TEST_F(InventoryTest, TakeWithoutShowOpensNothingAndTakeOfNoItemChangesNothing) {
    AddItem("key", 0, "Key");
    RecordingSink taking;
    inventory->TakeItem("key", taking.Ref(), false);
    EXPECT_EQ(inventory->FindItem("key")->state, 1);
    EXPECT_FALSE(inventory->IsTakeOpen());
    EXPECT_EQ(Plays("sounds\\inv_take.wav"), 0);

    // An unknown name still plays its sound and makes a puzzle show the strip.
    StandInPuzzle* puzzle = GivePuzzle();
    inventory->TakeItem("lamp", taking.Ref(), true);
    EXPECT_FALSE(inventory->IsTakeOpen());
    EXPECT_EQ(Plays("sounds\\inv_take.wav"), 1);
    EXPECT_EQ(puzzle->showInterface, 1);
}

struct UseCase {
    const char* name;
    const char* held;  // held before, or null
    const char* use;
    bool restore;
    const char* used;  // the item fading, or null
    bool cursorEmpty;
};

TEST(InventoryUse, FindsItsItem) {
    const UseCase cases[] = {
        {"by name", nullptr, "key", false, "key", true},
        {"by name, another held", "rope", "key", false, "key", false},
        {"the held one by name", "key", "KEY", false, "key", true},
        {"this with nothing held", nullptr, "this", false, nullptr, true},
        {"this with an item held", "rope", "this", false, "rope", true},
        {"empty name with an item held", "rope", "", true, "rope", true},
        {"unknown name", "rope", "lamp", false, nullptr, false},
    };
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.name);
        InterfaceWorld w;
        w.AddItem("key", 1);
        w.AddItem("rope", 1);
        w.inventory->heldItem = c.held ? w.inventory->FindItem(c.held) : nullptr;
        w.inventory->UseItem(c.use, c.restore);
        EXPECT_EQ(w.inventory->usedItem, c.used ? w.inventory->FindItem(c.used) : nullptr);
        EXPECT_EQ(w.inventory->heldItem == nullptr, c.cursorEmpty);
        if (c.used != nullptr) {
            // It stays in the strip while it fades, then takes its new state.
            EXPECT_EQ(w.inventory->usedItem->state, 1);
            NodeItem* item = w.inventory->usedItem;
            w.inventory->Update(0.34f);
            EXPECT_EQ(w.inventory->usedItem, nullptr);
            EXPECT_EQ(item->state, c.restore ? 0 : 2);
            EXPECT_EQ(w.gameState->GetItemState(item->index), c.restore ? 0 : 2);
        }
    }
}

TEST_F(InventoryTest, ASecondUseEndsTheFirstWithItsOwnRestoreChoice) {
    NodeItem* key = AddItem("key", 1);
    NodeItem* rope = AddItem("rope", 1);
    inventory->UseItem("key", true);
    inventory->Update(0.1f);
    inventory->UseItem("rope", false);
    EXPECT_EQ(key->state, 0);
    EXPECT_EQ(ProfileState(key), 0);
    EXPECT_EQ(inventory->usedItem, rope);
    inventory->Update(0.4f);
    EXPECT_EQ(rope->state, 2);
}

TEST_F(InventoryTest, HasHoldsForHeldAndUsedItemsButNotAfterARestore) {
    AddItem("key", 1);
    AddItem("rope", 1);
    AddItem("lamp", 0);
    inventory->UseItem("key", false);
    inventory->UseItem("rope", true);  // ends the key's fade: used
    EXPECT_TRUE(inventory->HasItem("key"));
    EXPECT_TRUE(inventory->HasItem("rope"));  // still fading
    inventory->Update(0.4f);
    EXPECT_TRUE(inventory->HasItem("KEY"));
    EXPECT_FALSE(inventory->HasItem("rope"));
    EXPECT_FALSE(inventory->HasItem("lamp"));
    EXPECT_FALSE(inventory->HasItem("nothing"));
}

TEST_F(InventoryTest, ClearingTheNodeDropsTheUseAndForgetsEveryItem) {
    NodeItem* key = AddItem("key", 1);
    AddItem("rope", 0);
    RecordingSink taking;
    inventory->TakeItem("rope", taking.Ref(), true);
    inventory->heldItem = key;
    inventory->UseItem("key", false);
    const int16_t keyIndex = key->index;
    gameState->SetItemState(keyIndex, 1);
    ClearNode();
    EXPECT_EQ(gameState->GetItemState(keyIndex), 1);  // nothing written
    EXPECT_EQ(inventory->takeItem, nullptr);
    EXPECT_EQ(inventory->heldItem, nullptr);
    EXPECT_EQ(inventory->usedItem, nullptr);
    EXPECT_TRUE(inventory->items.empty());
    // Nothing left to touch a freed item.
    inventory->Update(1.0f);
    inventory->ConfirmTake();
    inventory->Render(0, 0);
    EXPECT_TRUE(taking.reports.empty());
}

// "use key, node 4": the key's fade is cut short by the node change, and
// nothing of it lands in the new node's item states.
TEST_F(InventoryTest, AUseStillFadingWhenTheNodeChangesMarksNothingOfTheNewNode) {
    ::WriteArchive("text", {{"text\\node4.txt", "node 4\nevents\nstart\ninventory\nmap\tA map\nrope\tA rope\n"}});
    cache.reset();
    cache = std::make_unique<CFileCache>();
    NodeItem* key = AddItem("key", 1);
    gameState->SetItemState(key->index, 1);
    inventory->UseItem("key", false);
    StartNode(4);
    ASSERT_NE(inventory->FindItem("map"), nullptr);
    EXPECT_EQ(inventory->FindItem("map")->state, 0);
    EXPECT_EQ(gameState->GetItemState(0), 0);
    EXPECT_FALSE(inventory->HasItem("map"));
    inventory->Update(1.0f);
    EXPECT_EQ(gameState->GetItemState(0), 0);
    EXPECT_EQ(inventory->usedItem, nullptr);
}

TEST_F(InventoryTest, StripCellsHitWithinTheirSquaresOnly) {
    AddItem("key", 1);
    AddItem("lamp", 0);  // not held: no cell
    AddItem("rope", 1);
    struct Point {
        int x, y, cell;
    };
    const Point points[] = {
        {148, 3, 0}, {210, 65, 0}, {211, 30, -1}, {219, 30, -1}, {220, 30, 1},   {282, 30, 1},
        {283, 30, -1}, {292, 30, -1}, {147, 30, -1}, {160, 2, -1}, {160, 66, -1},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(inventory->HitTest(p.x, p.y), p.cell);
    }
    EXPECT_EQ(inventory->HeldAt(1), inventory->FindItem("rope"));
    inventory->SelectIndex(5);  // no such cell
    EXPECT_EQ(inventory->heldItem, nullptr);
}

TEST_F(InventoryTest, StripDrawsHeldItemsFaintOnTheCursorAndFadingWhenUsed) {
    NodeItem* key = AddItem("key", 1, "Key", 40);
    NodeItem* rope = AddItem("rope", 1, "Rope", 40);
    AddItem("lamp", 2, "Lamp", 40);  // used: not in the strip
    inventory->heldItem = key;
    inventory->UseItem("rope", false);
    inventory->heldItem = key;
    inventory->Update(0.1f);  // useTimer 0.7
    device.draws.Clear();
    inventory->Render(-1, 0);
    const auto calls = device.draws.TriangleCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(device.draws.Vertices(calls[0])[0].argb >> 24, 128u);
    EXPECT_EQ(device.draws.Vertices(calls[1])[0].argb >> 24, uint32_t(int(inventory->useTimer * 255.0f)));
    EXPECT_EQ(inventory->usedItem, rope);
}

class InventoryTextTest : public InventoryTest {
protected:
    InventoryTextTest() {
        SetFont(5, 10);
        SetFont(6, 10);
        SetFont(10, 12);
    }
    // The fonts go before the font service they were made on.
    ~InventoryTextTest() override {
        for (int number : {5, 6, 10}) {
            delete ui->fonts[number];
            ui->fonts[number] = nullptr;
        }
    }
    void SetFont(int number, int points) {
        delete ui->fonts[number];
        ui->fonts[number] = new CGameFont("Test Face", points, 0);
    }
    // The pixel height of the font that drew each line, by its text.
    std::map<std::string, int> LineHeights() const {
        std::map<std::string, int> heights;
        for (const fake::TextDraw& draw : fonts.draws) heights[draw.text] = fonts.fonts[draw.font - 1].pixelHeight;
        return heights;
    }
    fake::FakeFonts fonts;
    platform::ScopedServices withFonts{platform::InstalledServicesWith(&fonts)};
};

TEST_F(InventoryTextTest, CloseUpTextSwitchesToTheSmallFontBeyondTwoLines) {
    // The box is 400 wide, so text lines are 330 pixels: 41 characters of
    // font 10 (12 points) and 55 of font 5 (10 points).
    const int smallHeight = PixelHeightForPoints(10);
    const int largeHeight = PixelHeightForPoints(12);
    ui->textTable.push_back({"continue", "Click to continue"});

    inventory->DrawItemBox(nullptr, "A short line", 255);
    auto heights = LineHeights();
    EXPECT_EQ(heights.size(), 2u);
    EXPECT_EQ(heights["A short line"], largeHeight);
    EXPECT_EQ(heights["Click to continue"], smallHeight);

    // Two lines stay in the large font.
    fonts.draws.clear();
    const std::string word(25, 'w');
    inventory->DrawItemBox(nullptr, (word + " " + word).c_str(), 255);
    heights = LineHeights();
    EXPECT_EQ(heights[word], largeHeight);

    // Three lines in the large font switch to the small one, which needs two.
    fonts.draws.clear();
    inventory->DrawItemBox(nullptr, (word + " " + word + " x" + word).c_str(), 255);
    heights = LineHeights();
    EXPECT_EQ(heights[word + " " + word], smallHeight);
    EXPECT_EQ(heights["x" + word], smallHeight);
}

}  // namespace
}  // namespace iface_test
