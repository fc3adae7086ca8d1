// The search scene: finding the listed items by clicking them, what the tags
// remember, the saves, the completion, and the counter or list in the bottom
// bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/item.h"
#include "fake/fake_fonts.h"
#include "interface/interface_fixture.h"
#include "platform/random.h"
#include "platform/testing/random_source.h"
#include "puzzles/hidden_object.h"
#include "runtime/dialogue.h"

namespace iface_test {
namespace {

// Click adds half of this to reach an item's centre. AddItems steps by 50, which leaves a gap of
// 10 pixels between neighbours, so a click lands on one item.
constexpr int kItemSide = 40;

// Builds a small search scene around the puzzle named "study". The constructor supplies the tags,
// the completion event and the font; a test then adds its row and items and calls Build, since the
// puzzle makes its list from them as it is created. Clicks and actions drive the puzzle directly,
// and the results are read back from the tags, the save file, the sounds, the queued commands and
// the text given to the fake fonts.
class HiddenObjectTest : public InterfaceTest {
protected:
    HiddenObjectTest() {
        Picture("scenes\\node3\\hog\\thing.png", kItemSide, kItemSide);
        ui->colours[0] = 0xFFFFFFFFu;
        ui->fonts[9] = new CGameFont("Small", 9, 0);  // 12 pixels high, 6 wide a character
        std::strcpy(gameState->CurrentProfile().name, "Ada");
        std::filesystem::create_directories(gameState->SaveFolder());
        // The found flags, then the twelve picks.
        AddTag("study1");
        // The two flag tags are added first and so take indexes 0 and 1, which is where the tests
        // look for them in a saved record.
        AddTag("study2");
        for (int p = 0; p < 12; ++p) AddTag(("study_" + std::to_string(p)).c_str());
        // Completing the search queues these two commands, so the tests can recognise completion
        // by them.
        AddNodeEvent("study", "tag study_done, scene node3_pier");
    }
    ~HiddenObjectTest() override {
        // A test may install a source that captures its own locals by reference. Those are gone by
        // now, so the source must not stay for a later draw.
        platform::SetRandomSource({});
        // The fonts go before the font service they were made on.
        delete ui->fonts[9];
        // The interface belongs to the base fixture and outlives this destructor, so it must not
        // keep a pointer to the deleted font.
        ui->fonts[9] = nullptr;
    }

    void AddTag(const char* name) {
        auto tag = std::make_unique<NodeTag>();
        CopyCut(tag->name, sizeof tag->name, name);
        // Taken before the push, so the index equals the tag's own position in gNodeTags.
        tag->index = int16_t(gNodeTags.size());
        gNodeTags.push_back(std::move(tag));
    }
    // In these tests a count of 10 gives the counted search over the items in scene order, while 0
    // and 3 give the list of twelve picks. Without a singular text the row's secondText stays
    // unset.
    void AddRow(int16_t count, const char* text, const char* singular = nullptr) {
        auto row = std::make_unique<PuzzleRow>();
        CopyCut(row->name, sizeof row->name, "study");
        CopyCut(row->second, sizeof row->second, "lamp");
        row->count = count;
        row->text = text;
        if (singular != nullptr) row->secondText = singular;
        gNodePuzzles.push_back(std::move(row));
    }
    // Items in a row of 40-pixel pictures, labelled "Item 0", "Item 1", ...
    void AddItems(int count, int required = -1) {
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        for (int i = 0; i < count; ++i) {
            auto* item = new CItem();
            item->Create("scenes\\node3\\hog\\thing.png");
            CopyCut(item->name, sizeof item->name, ("thing" + std::to_string(i)).c_str());
            item->description = "Item " + std::to_string(i);
            // Fifteen items fill a row. Item 17, for example, stands at x = 10 + 50 * 2 = 110 and
            // y = 100 + 50 = 150.
            item->position.x = float(10 + 50 * (i % 15));
            item->position.y = float(100 + 50 * (i / 15));
            item->visible = 1;
            item->required = int16_t(i == required ? 1 : 0);
            // The scene's factory holds the item for its lifetime; the fixture's own vector only
            // gives tests a number for each item, the same number as in its label.
            scene->factory->objects.push_back(item);
            items.push_back(item);
        }
    }
    // Replaces the scene's puzzle with a new one made from the current rows, items and tags. The
    // old puzzle is destroyed first, so a pointer from an earlier Build is invalid afterwards. The
    // scene owns the result, and the cast relies on the "hog" line producing a CHiddenObject.
    CHiddenObject* Build() {
        scene->puzzle.reset();
        scene->puzzleLine = "hog study";
        scene->CreatePuzzle();
        return static_cast<CHiddenObject*>(scene->puzzle.get());
    }
    void Click(CHiddenObject* puzzle, int item) {
        const CItem* target = items[size_t(item)];
        puzzle->OnLButtonDown(uint16_t(target->position.x + 20), uint16_t(target->position.y + 20));
    }
    // Turns an object back into its item number, or -1 when it is not one of the fixture's items.
    int IndexOf(const CGameObject* object) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == object) return int(i);
        return -1;
    }
    std::vector<int> ListedItems(const CHiddenObject* puzzle) const {
        std::vector<int> listed;
        for (const auto& entry : puzzle->entries) listed.push_back(IndexOf(entry->object));
        return listed;
    }
    std::string SlotPath() const { return gameState->ProfilePath(gameState->CurrentProfileIndex()); }
    // Gives no record when the file is absent or shorter than a whole ProfileRecord, which lets a
    // test delete the file and then ask whether a save was made.
    std::optional<ProfileRecord> ReadSlot() const {
        std::ifstream in(SlotPath(), std::ios::binary);
        ProfileRecord record{};
        if (!in.read(reinterpret_cast<char*>(&record), sizeof record)) return std::nullopt;
        return record;
    }
    // The lines RenderTop draws.
    std::vector<fake::TextDraw> RenderTop(CHiddenObject* puzzle) {
        // Earlier draws are dropped, so the result holds the lines of this one call.
        fonts.draws.clear();
        ui->BeginText();
        puzzle->RenderTop();
        ui->EndText();
        return fonts.draws;
    }

    fake::FakeFonts fonts;
    // Declared after the fonts it points to, so it is destroyed before them.
    platform::ScopedServices withFonts{platform::InstalledServicesWith(&fonts)};
    std::vector<CItem*> items;  // owned by the scene
};

TEST_F(HiddenObjectTest, CountedModeFindsEveryItemSavesAllButTheLastFindAndCompletes) {
    AddRow(10, "%d things left to find", "%d thing left to find");
    AddItems(10);
    CHiddenObject* puzzle = Build();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_STREQ(puzzle->name, "study");
    EXPECT_STREQ(puzzle->itemName, "lamp");
    EXPECT_EQ(puzzle->showInterface, 1);
    EXPECT_EQ(puzzle->cardState, 0);  // no card
    ASSERT_EQ(puzzle->entries.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(IndexOf(puzzle->entries[size_t(i)]->object), i);  // scene order
        // The slot is the item's bit in the found flags: slots 0 to 7 lie in study1, 8 and up in
        // study2.
        EXPECT_EQ(puzzle->entries[size_t(i)]->slot, i);
    }
    EXPECT_EQ(puzzle->CounterText(), "10 things left to find");

    for (int i = 0; i < 10; ++i) {
        // With the old file removed, a record read below can only come from this find.
        std::filesystem::remove(SlotPath());
        Click(puzzle, i);
        EXPECT_EQ(Plays("sounds\\hog_find.wav"), 1) << "find " << i;
        // Plays adds up while nothing is stopped, as the three misses in a later test show, so
        // each find starts again from zero.
        sound->Stop("hog_find");
        EXPECT_EQ(puzzle->foundCount, i + 1);
        EXPECT_EQ(items[size_t(i)]->collectPhase, 1) << "the collect animation starts";
        EXPECT_EQ(puzzle->justFound, puzzle->entries[size_t(i)].get());
        EXPECT_EQ(puzzle->labelAlpha, 255.0f);
        // One bit for each item found so far. After i = 8 this is (1 << 9) - 1 = 0x1FF, so study1
        // holds 0xFF and study2 holds 0x01.
        const int flags = (1 << (i + 1)) - 1;
        EXPECT_EQ(GetNodeTag("study1"), flags & 0xFF);
        EXPECT_EQ(GetNodeTag("study2"), flags >> 8);
        const auto saved = ReadSlot();
        if (i < 9) {
            ASSERT_TRUE(saved.has_value()) << "a save after find " << i;
            EXPECT_EQ(saved->tags[0], flags & 0xFF);
            EXPECT_EQ(saved->tags[1], flags >> 8);
            EXPECT_TRUE(loop->Commands().empty());
        } else {
            EXPECT_FALSE(saved.has_value()) << "the completing find leaves the save to the completion";
        }
        // One item left selects the singular format; zero left, checked after the loop, goes back
        // to the plural.
        if (i == 8) {
            EXPECT_EQ(puzzle->CounterText(), "1 thing left to find");
        }
    }
    EXPECT_EQ(puzzle->CounterText(), "0 things left to find");
    EXPECT_EQ(Plays("sounds\\hog_win.wav"), 1);
    // The wait comes before the event's own commands, leaving time before the scene changes.
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"wait 1.5", "tag study_done", "scene node3_pier"}));
    EXPECT_EQ(puzzle->GetHintObject(), nullptr);
}

TEST_F(HiddenObjectTest, TheCounterIsDrawnCentredInTheBottomBarWithTheScenesAlpha) {
    AddRow(10, "%d things left to find", "%d thing left to find");
    AddItems(10);
    CHiddenObject* puzzle = Build();
    auto lines = RenderTop(puzzle);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "10 things left to find");
    // 22 characters of 6 pixels, centred in (188, 531) - (787, 597).
    EXPECT_EQ(lines[0].x, 188 + (599 - 22 * 6) / 2);
    // The text is 132 wide, so x is 188 + 467 / 2 = 421, the half pixel being dropped, and y is
    // 531 + 27 = 558.
    EXPECT_EQ(lines[0].y, 531 + (66 - 12) / 2);
    EXPECT_EQ(lines[0].argb, 0xFFFFFFFFu);

    // The font colour is opaque white, so the alpha of 100 in the drawn line can only come from
    // the scene's fade.
    scene->fadingIn = true;
    scene->fadeAlpha = 100.0f;
    lines = RenderTop(puzzle);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].argb >> 24, 100u);
}

TEST_F(HiddenObjectTest, APressThatFindsNothingNewIsAMiss) {
    AddRow(3, "");
    // Fourteen items for twelve picks leave two off the list: item 13, and item 0 once study_0
    // names item 12.
    AddItems(14);
    // The picks: items 0..11 in order.
    for (int p = 0; p < 12; ++p) SetNodeTag(("study_" + std::to_string(p)).c_str(), int16_t(p));
    SetNodeTag("study_0", 12);  // item 12 first, so item 0 is not listed
    CHiddenObject* puzzle = Build();
    ASSERT_EQ(puzzle->entries.size(), 12u);

    Click(puzzle, 3);
    ASSERT_EQ(puzzle->foundCount, 1);
    // Removes the save made by the real find, so the check after the misses sees only what they
    // do.
    std::filesystem::remove(SlotPath());
    const int16_t flags1 = GetNodeTag("study1"), flags2 = GetNodeTag("study2");

    // The same item again (still visible while it shrinks), an item not on
    // the list, and empty floor.
    Click(puzzle, 3);
    Click(puzzle, 0);
    puzzle->OnLButtonDown(400, 500);
    EXPECT_EQ(Plays("sounds\\hog_miss.wav"), 3);
    EXPECT_EQ(Plays("sounds\\hog_find.wav"), 1);
    EXPECT_EQ(puzzle->foundCount, 1);
    EXPECT_EQ(GetNodeTag("study1"), flags1);
    EXPECT_EQ(GetNodeTag("study2"), flags2);
    EXPECT_FALSE(ReadSlot().has_value()) << "a miss saves nothing";
    EXPECT_EQ(items[0]->collectPhase, 0);

    // A picture in front hides the item behind it.
    auto* cover = new CSprite();
    cover->Create("scenes\\node3\\hog\\thing.png");
    cover->position = items[5]->position;
    // The greater z puts the cover in front. It is a plain sprite and not on the list, so the
    // press stops there although item 5 is listed and lies right under it.
    cover->position.z = 5.0f;
    cover->visible = 1;
    scene->factory->objects.push_back(cover);
    Click(puzzle, 5);
    EXPECT_EQ(Plays("sounds\\hog_miss.wav"), 4);
    EXPECT_EQ(puzzle->foundCount, 1);
}

TEST_F(HiddenObjectTest, RandomPicksAreTwelveDifferentItemsWithTheRequiredOneAndAreKept) {
    AddRow(0, "");
    AddItems(20, 17);
    // Forty seeds test the rules of the draw rather than one lucky sequence.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Twelve zeros count as no stored list, so each seed draws afresh; otherwise the picks of
        // the previous seed would stand.
        for (int p = 0; p < 12; ++p) SetNodeTag(("study_" + std::to_string(p)).c_str(), 0);
        platform::SeedRandom(seed);
        CHiddenObject* puzzle = Build();
        const std::vector<int> listed = ListedItems(puzzle);
        ASSERT_EQ(listed.size(), 12u) << "seed " << seed;
        EXPECT_EQ(std::set<int>(listed.begin(), listed.end()).size(), 12u) << "no item twice, seed " << seed;
        EXPECT_NE(std::find(listed.begin(), listed.end(), 17), listed.end()) << "seed " << seed;
        for (int p = 0; p < 12; ++p) {
            // Slots run backwards from the position: the first pick has slot 12 and the last has
            // slot 1, so bit 0 of study1 is unused in this mode.
            EXPECT_EQ(puzzle->entries[size_t(p)]->slot, 12 - p);
            EXPECT_EQ(GetNodeTag(("study_" + std::to_string(p)).c_str()), listed[size_t(p)]);
        }
        // Built again with another sequence: the stored picks stand.
        platform::SeedRandom(seed + 1000);
        // This Build destroys the puzzle above, so the comparison uses the copied item numbers.
        EXPECT_EQ(ListedItems(Build()), listed);
    }
}

TEST_F(HiddenObjectTest, TheRequiredItemTakesTheDrawnPositionAndTheDrawsSkipTakenItems) {
    AddRow(0, "");
    AddItems(16, 2);
    // The required item's position, then the draws: 2 (the required item)
    // and 5 twice are drawn again.
    std::vector<int> draws = {7, 2, 5, 5, 0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12};
    size_t next = 0;
    // The captured locals outlive every draw made in this test; the fixture's destructor then
    // removes the source.
    platform::SetRandomSource([&] { return next < draws.size() ? draws[next++] : 0; });
    CHiddenObject* puzzle = Build();
    // The first draw, 7, is a position and puts item 2 there. Position 0 refuses the 2 and takes
    // 5, position 1 refuses the second 5 and takes 0, and the rest follow in order. Position 7 is
    // already filled and uses no draw, so item 8 goes to position 8.
    EXPECT_EQ(ListedItems(puzzle), (std::vector<int>{5, 0, 1, 3, 4, 6, 7, 2, 8, 9, 10, 11}));
    // Fourteen of the fifteen values are used: one position, eleven accepted items and two refused
    // ones. The final 12 stays unread.
    EXPECT_EQ(next, draws.size() - 1);
}

TEST_F(HiddenObjectTest, RandomListFillsThreeColumnsAndAFoundLabelFadesFromItsCell) {
    AddRow(3, "");
    AddItems(12);
    platform::SeedRandom(7);
    CHiddenObject* puzzle = Build();
    ASSERT_EQ(puzzle->entries.size(), 12u);
    struct Cell {
        int left, top, right, bottom;
    };
    auto cellOf = [](int position) {
        // Cells fill downwards, then to the right. Position 11 is column 2, row 3: left 188 + 398
        // = 586 and top 531 + 48 = 579.
        const int left = 188 + (position / 4) * 199, top = 531 + (position % 4) * 16;
        return Cell{left, top, left + 199, top + 16};
    };
    auto lines = RenderTop(puzzle);
    ASSERT_EQ(lines.size(), 12u);
    for (int p = 0; p < 12; ++p) {
        const std::string label = items[size_t(IndexOf(puzzle->entries[size_t(p)]->object))]->description;
        // Lines are matched by their whole text, so the order of drawing does not matter and "Item
        // 1" is not taken for "Item 10".
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == label; });
        ASSERT_NE(line, lines.end()) << label;
        const Cell cell = cellOf(p);
        const int width = int(label.size()) * 6;
        EXPECT_EQ(line->x, cell.left + (199 - width) / 2) << "position " << p;
        EXPECT_EQ(line->y, cell.top + (16 - 12) / 2) << "position " << p;
    }
    // The bar of 599 by 66 is cut into whole cells of 199 by 16, so the last cell ends 2 pixels
    // short of the bar on both sides.
    EXPECT_EQ(cellOf(11).right, 785);  // the bottom-right cell
    EXPECT_EQ(cellOf(11).bottom, 595);

    // The first pick has slot 12, bit 4 of the second flags; the last has
    // slot 1, bit 1 of the first.
    Click(puzzle, IndexOf(puzzle->entries[0]->object));
    EXPECT_EQ(GetNodeTag("study2"), 1 << 4);
    Click(puzzle, IndexOf(puzzle->entries[11]->object));
    EXPECT_EQ(GetNodeTag("study1"), 1 << 1);

    // The last find's label fades at 250 a second; the earlier one is gone.
    const std::string first = puzzle->entries[0]->object->description;
    const std::string last = puzzle->entries[11]->object->description;
    // Half a second takes 125 off the label's 255 and leaves 130. Only the latest find fades; the
    // second click replaced the first as justFound, so eleven lines remain: ten unfound and one
    // fading.
    puzzle->Update(0.5f);
    lines = RenderTop(puzzle);
    EXPECT_EQ(lines.size(), 11u);
    for (const auto& line : lines) {
        EXPECT_NE(line.text, first);
        if (line.text == last) {
            EXPECT_EQ(line.argb >> 24, 130u);
        }
    }
    // Another 150 would take the alpha below zero, which ends the fade and clears justFound.
    puzzle->Update(0.6f);
    EXPECT_EQ(puzzle->justFound, nullptr);
    EXPECT_EQ(RenderTop(puzzle).size(), 10u);
}

TEST_F(HiddenObjectTest, FewerItemsThanPicksLeaveEmptyPositionsAndBadStoredPicksAreLeftOut) {
    AddRow(0, "");
    AddItems(5, 4);
    platform::SeedRandom(3);
    CHiddenObject* puzzle = Build();
    std::vector<int> listed = ListedItems(puzzle);
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), (std::set<int>{0, 1, 2, 3, 4}));
    int empty = 0;
    // 255 marks a position without an item. Zero could not serve, because it is the number of a
    // real item.
    for (int p = 0; p < 12; ++p) empty += GetNodeTag(("study_" + std::to_string(p)).c_str()) == 255;
    EXPECT_EQ(empty, 7);
    // The stored list comes back the same, each item in the cell it had.
    std::vector<int> slots;
    for (const auto& entry : puzzle->entries) slots.push_back(entry->slot);
    puzzle = Build();
    EXPECT_EQ(ListedItems(puzzle), listed);
    std::vector<int> slotsAgain;
    for (const auto& entry : puzzle->entries) slotsAgain.push_back(entry->slot);
    // The slots must survive as well as the items, since they decide both the cell and the flag
    // bit.
    EXPECT_EQ(slotsAgain, slots);
    // Finding all five completes the search.
    for (int item : listed) Click(puzzle, item);
    EXPECT_EQ(Plays("sounds\\hog_win.wav"), 1);

    // Stored picks naming no item, or an item listed before, are left out.
    for (int p = 0; p < 12; ++p) SetNodeTag(("study_" + std::to_string(p)).c_str(), 0);
    SetNodeTag("study_0", 3);
    SetNodeTag("study_1", 40);
    SetNodeTag("study_2", 3);
    SetNodeTag("study_3", -1);
    SetNodeTag("study_4", 1);
    puzzle = Build();
    // Position 1 (40) and position 3 (-1) name no item, position 2 repeats item 3, and positions 6
    // to 11 repeat item 0.
    EXPECT_EQ(ListedItems(puzzle), (std::vector<int>{3, 1, 0}));  // positions 0, 4 and 5 (a stored 0)
    ASSERT_EQ(puzzle->entries.size(), 3u);
    // The slot follows the stored position, not the place in the shortened list: item 1 is second
    // in the list but keeps slot 8 from position 4.
    EXPECT_EQ(puzzle->entries[1]->slot, 12 - 4);
    EXPECT_EQ(puzzle->entries[2]->slot, 12 - 5);

    // A scene without items: an empty list, no hint.
    scene->puzzle.reset();
    // The puzzle, whose entries point at these objects, is already gone; the fixture's pointers
    // are dropped too before the items are deleted.
    items.clear();
    for (CGameObject* object : scene->factory->objects) delete object;
    scene->factory->objects.clear();
    for (int p = 0; p < 12; ++p) SetNodeTag(("study_" + std::to_string(p)).c_str(), 0);
    puzzle = Build();
    EXPECT_TRUE(puzzle->entries.empty());
    EXPECT_EQ(puzzle->GetHintObject(), nullptr);
    EXPECT_TRUE(RenderTop(puzzle).empty());
}

TEST_F(HiddenObjectTest, FinishMarksTheRestAtOnceWithoutTheWait) {
    AddRow(10, "%d things left to find", "%d thing left to find");
    AddItems(10);
    // 0x05 has bits 0 and 2 set, and Build turns them into found entries and hidden items.
    SetNodeTag("study1", 0x05);  // items 0 and 2 were found on an earlier visit
    CHiddenObject* puzzle = Build();
    EXPECT_EQ(puzzle->foundCount, 2);
    EXPECT_EQ(items[0]->visible, 0);
    // The hint is the first entry not yet found, so it passes over item 0.
    EXPECT_EQ(puzzle->GetHintObject(), items[1]);

    puzzle->OnAction("nonsense", "");
    EXPECT_EQ(puzzle->foundCount, 2);
    // Upper case here and lower case in a later test both work, so the action's name is matched
    // without regard to case.
    puzzle->OnAction("FINISH", "");
    EXPECT_EQ(puzzle->foundCount, 10);
    for (const CItem* item : items) {
        EXPECT_EQ(item->visible, 0);
        EXPECT_EQ(item->collectPhase, 0) << "hidden at once, no animation";
    }
    EXPECT_EQ(GetNodeTag("study1"), 0xFF);
    EXPECT_EQ(GetNodeTag("study2"), 0x03);
    // The last save was made before the entry that reached the count.
    const auto saved = ReadSlot();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->tags[0], 0xFF);
    // The save after the ninth item holds 0x1FF. The tenth sets bit 9, making study2 0x03 in
    // memory, but leaves saving to the completion.
    EXPECT_EQ(saved->tags[1], 0x01);
    EXPECT_EQ(Plays("sounds\\hog_win.wav"), 1);
    EXPECT_EQ(Plays("sounds\\hog_find.wav"), 0);
    // The same commands as after the last click, but without the leading "wait 1.5".
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"tag study_done", "scene node3_pier"}));
}

TEST_F(HiddenObjectTest, TheListHidesWhileAConversationShowsAndTheLabelWaitsForTheTalk) {
    AddRow(0, "");
    AddItems(12);
    CDialogue dialogue;
    // The conversation has to be queued before Build, because the puzzle notes the busy loop when
    // it is set up.
    loop->RunScript("conv greet", nullptr);
    CHiddenObject* puzzle = Build();
    EXPECT_EQ(puzzle->waitingForTalk, 1);
    dialogue.shown = true;
    EXPECT_TRUE(RenderTop(puzzle).empty());
    dialogue.shown = false;
    // Drawing depends on whether the dialogue is shown, not on waitingForTalk, which is still 1
    // here.
    EXPECT_EQ(RenderTop(puzzle).size(), 12u);

    Click(puzzle, IndexOf(puzzle->entries[0]->object));
    // Two seconds would take off 500 and finish the fade if the label were not held.
    puzzle->Update(2.0f);
    EXPECT_EQ(puzzle->labelAlpha, 255.0f) << "the label holds while the talk is coming";
    loop->Clear();
    // This frame only clears the wait; its two seconds are not charged to the fade, which starts
    // with the next update.
    puzzle->Update(2.0f);  // the frame that notices the idle loop
    EXPECT_EQ(puzzle->waitingForTalk, 0);
    EXPECT_EQ(puzzle->labelAlpha, 255.0f);
    puzzle->Update(0.5f);
    EXPECT_EQ(puzzle->labelAlpha, 130.0f);
}

TEST_F(HiddenObjectTest, ReenteringRebuildsTheListFromTheTagsAndHidesWhatWasFound) {
    AddRow(10, "%d things left to find", "%d thing left to find");
    AddItems(10);
    CHiddenObject* puzzle = Build();
    // Items 4 and 9 set bit 4 of study1 and bit 1 of study2, so the rebuilding below has to read
    // both tags.
    Click(puzzle, 4);
    Click(puzzle, 9);
    ASSERT_EQ(puzzle->foundCount, 2);
    // Leaving and coming back: the scene shows its objects again.
    scene->Deactivate(false);
    // Set by hand, so items 4 and 9 being hidden afterwards must be the work of the activation.
    for (CItem* item : items) item->visible = 1;
    scene->Activate(1);
    // Activation keeps the same puzzle object, so its list must be replaced and not added to:
    // still ten entries and two finds, and no old label left to fade.
    ASSERT_EQ(scene->puzzle.get(), puzzle);
    EXPECT_EQ(puzzle->entries.size(), 10u);
    EXPECT_EQ(puzzle->foundCount, 2);
    EXPECT_EQ(puzzle->justFound, nullptr);
    EXPECT_EQ(items[4]->visible, 0);
    EXPECT_EQ(items[9]->visible, 0);
    EXPECT_EQ(items[5]->visible, 1);
    EXPECT_EQ(puzzle->CounterText(), "8 things left to find");
    // A new puzzle (the scene loaded again) reads the same.
    puzzle = Build();
    EXPECT_EQ(puzzle->foundCount, 2);
    EXPECT_EQ(puzzle->entries[4]->found, 1);
}

TEST_F(HiddenObjectTest, ContentFormatsAreFilledSafely) {
    AddItems(10);
    struct Case {
        const char* format;
        const char* singular;
        int found;
        const char* expected;
    };
    // The first integer conversion receives the number left, with its zero padding; later ones
    // stay as text. "%%" becomes one percent sign, and conversions such as "%s" and "%n" are
    // copied unchanged. With 5 of 10 found, "%s and %d and %d" therefore gives "%s and 5 and %d".
    const Case cases[] = {
        {"%d left", "one left", 7, "3 left"},
        {"%d left", "one left", 9, "one left"},
        {"%d left", nullptr, 9, "1 left"},  // no singular format: the plural one
        {"%03d left", nullptr, 0, "010 left"},
        {"%s and %d and %d", nullptr, 5, "%s and 5 and %d"},
        {"100%% of %d", nullptr, 4, "100% of 6"},
        {"%n%ld %99999999d", nullptr, 2, "%n8 %99999999d"},
        {"trailing %", nullptr, 2, "trailing %"},
    };
    for (const Case& c : cases) {
        // The previous case's row has the same name, so it is removed and the new row is the only
        // one to be found.
        gNodePuzzles.clear();
        AddRow(10, c.format, c.singular);
        CHiddenObject* puzzle = Build();
        // Setting the count directly avoids the clicks; CounterText works from the total and this
        // number.
        puzzle->foundCount = int16_t(c.found);
        EXPECT_EQ(puzzle->CounterText(), c.expected) << c.format;
    }
}

TEST_F(HiddenObjectTest, WithoutItsPuzzleRowOrEventTheSearchStillRuns) {
    gNodeEvents.clear();
    AddItems(12);
    platform::SeedRandom(11);
    CHiddenObject* puzzle = Build();
    // A missing row reads as a count of 0, which gives the list of twelve picks.
    EXPECT_EQ(puzzle->total, 0);
    EXPECT_STREQ(puzzle->text, "");
    ASSERT_EQ(puzzle->entries.size(), 12u);
    puzzle->OnAction("finish", "");
    EXPECT_EQ(Plays("sounds\\hog_win.wav"), 1);
    // Completion still plays its sound; with no event there is nothing to queue, not even the
    // wait.
    EXPECT_TRUE(loop->Commands().empty());
    // Without any of its tags nothing reads as found or picked.
    gNodeTags.clear();
    puzzle = Build();
    // The picks have nowhere to be stored now, yet the list is still drawn in full.
    EXPECT_EQ(puzzle->entries.size(), 12u);
    EXPECT_EQ(puzzle->foundCount, 0);
}

TEST_F(HiddenObjectTest, AHeldItemGoesBackAndPressesReachTheSearchThroughTheInterface) {
    AddRow(10, "%d things left to find", "%d thing left to find");
    AddItems(10);
    // The row names "lamp" as its item. Holding it before Build shows that setting up the search
    // empties the hand.
    NodeItem* lamp = AddItem("lamp", 1, "A lamp", 32);
    inventory->heldItem = lamp;
    CHiddenObject* puzzle = Build();
    EXPECT_EQ(inventory->heldItem, nullptr);
    // The mouse is moved first, so the interface's idea of its place agrees with the press. Item 6
    // is at (310, 100), so both use (330, 120).
    MoveTo(items[6]->position.x + 20, items[6]->position.y + 20);
    ui->OnLButtonDown(uint16_t(items[6]->position.x + 20), uint16_t(items[6]->position.y + 20));
    EXPECT_EQ(puzzle->foundCount, 1);
    EXPECT_EQ(puzzle->entries[6]->found, 1);
}

}  // namespace
}  // namespace iface_test
