// The oil pressure panel and the wine bottles: what their script actions do
// to the scene's objects and when they run their events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "interface/interface_fixture.h"
#include "platform/testing/random_source.h"
#include "puzzles/oil_pressure.h"
#include "puzzles/wine_bottles.h"

namespace iface_test {
namespace {

// An object that notes where it is drawn and at what roll.
class DrawNoting : public CGameObject {
public:
    // The override only notes the call and draws nothing, so one object drawn several times in a
    // frame leaves one entry for each, with the place and roll it had at that moment.
    void Draw() override { draws.emplace_back(position.x, rotation.roll); }
    std::vector<std::pair<float, float>> draws;
};

// The scene's side of both puzzles. Each event is a single "tag" command, so finding that command
// in the loop shows that the event was run, and finding it twice shows two runs.
class PanelPuzzleTest : public ::testing::Test, public InterfaceWorld {
protected:
    PanelPuzzleTest() : InterfaceWorld({"sounds\\bottle_slide.wav"}) {
        AddNodeEvent("fsp_oil", "tag oil_done");
        AddNodeEvent("fsp_wine", "tag wine_done");
    }
    // No test here updates the loop, so the commands add up from one action to the next and their
    // number can be compared over a whole test.
    std::vector<std::string> Ran() const { return loop->Commands(); }
};

class OilPressureTest : public PanelPuzzleTest {
protected:
    // The lamps and the needle are put in the scene before Give hands it the puzzle, so that they
    // are there when the puzzle is set up. lampObjects[i] is "oil_bulb" plus i, which lets an
    // index into it match the same index into oil->lamps.
    OilPressureTest() {
        for (int i = 0; i < 16; ++i) lampObjects.push_back(AddObject(("oil_bulb" + std::to_string(i)).c_str(), {}, nullptr));
        auto* noting = new DrawNoting();
        CopyCut(noting->name, sizeof noting->name, "_arrow_1");
        scene->factory->objects.push_back(noting);
        needle = noting;
        AddNodePuzzle("fsp_oil", "Empty the first line.");
        oil = Give(new COilPressure(), "fsp_oil");
    }
    std::vector<int> Lit() const {
        std::vector<int> lit;
        for (CGameObject* lamp : lampObjects) lit.push_back(lamp->visible);
        return lit;
    }
    // Writes the lamp values alone. The objects' visible flags and columnSums stay as they were
    // until an action works them out again, so a test must call OnAction before it reads those.
    // The vector needs at least 16 values, since it is indexed without a check.
    void Set(const std::vector<int16_t>& lamps) {
        for (size_t i = 0; i < 16; ++i) oil->lamps[i] = lamps[i];
    }
    std::vector<CGameObject*> lampObjects;
    DrawNoting* needle = nullptr;
    COilPressure* oil = nullptr;
};

TEST_F(OilPressureTest, TogglesFlipThreeRowsAndTheLampsFollow) {
    EXPECT_EQ(oil->showInterface, 1);
    EXPECT_STREQ(oil->text, "Empty the first line.");
    EXPECT_EQ(oil->cardState, 1);
    EXPECT_EQ(Lit(), std::vector<int>(16, 1));
    oil->OnAction("toggle", "0");  // rows 0, 1 and 3
    // Four lamps to a row: rows 0, 1 and 3 are lamps 0 to 7 and 12 to 15. Only row 2 stays lit,
    // which leaves one lit lamp in each column.
    EXPECT_EQ(Lit(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int16_t>(oil->columnSums, oil->columnSums + 4), (std::vector<int16_t>{1, 1, 1, 1}));
    EXPECT_TRUE(Ran().empty());
    // Each toggle names its rows.
    const std::vector<std::vector<int>> rows = {{0, 1, 3}, {0, 1, 2}, {1, 2, 3}, {2, 3, 0}};
    for (int n = 0; n < 4; ++n) {
        // Relights the whole board, so that each toggle is judged alone and not on top of the one
        // before.
        Set(std::vector<int16_t>(16, 1));
        oil->OnAction("toggle", std::to_string(n).c_str());
        for (int row = 0; row < 4; ++row) {
            const bool flipped = std::find(rows[size_t(n)].begin(), rows[size_t(n)].end(), row) != rows[size_t(n)].end();
            // The lamp in column 2 stands for its whole row, at index row * 4 + 2. Toggle 1 flips
            // rows 0, 1 and 2, so lamps 2, 6 and 10 go dark and 14 stays lit.
            EXPECT_EQ(oil->lamps[row * 4 + 2], flipped ? 0 : 1) << n << " row " << row;
        }
    }
}

TEST_F(OilPressureTest, AShiftMovesAColumnUpWithTheTopLampWrapping) {
    // Column 0 is lamps 0, 4, 8 and 12, here 1, 0, 0, 0 from the top. Each takes the value below
    // it and lamp 12 takes the old lamp 0, giving 0, 0, 0, 1. The sum stays 1, as a shift moves
    // lamps without changing how many are lit.
    Set({1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1});
    oil->OnAction("shift", "0");
    EXPECT_EQ(oil->lamps[0], 0);
    EXPECT_EQ(oil->lamps[4], 0);
    EXPECT_EQ(oil->lamps[8], 0);
    EXPECT_EQ(oil->lamps[12], 1);
    EXPECT_EQ(oil->columnSums[0], 1);
    EXPECT_EQ(lampObjects[12]->visible, 1);
    EXPECT_EQ(lampObjects[0]->visible, 0);
}

TEST_F(OilPressureTest, TheEventRunsWheneverTheFirstColumnIsDark) {
    // Only the first column counts.
    Set({0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1});
    oil->OnAction("toggle", "2");  // rows 1, 2, 3: lamp 8 goes dark, 4 and 12 light
    EXPECT_TRUE(Ran().empty());
    // Column 0 is dark while the other columns are mixed, so the event can't depend on them. Lamp
    // 5 starts at 0 and would be lit if "toggle 7" flipped row 1.
    Set({0, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0});
    oil->OnAction("toggle", "7");  // outside 0..3: nothing moves, the test still runs
    EXPECT_EQ(Ran(), std::vector<std::string>{"tag oil_done"});
    EXPECT_EQ(oil->lamps[5], 0);
    // There is no column 9 to move, but the first column is still dark, so the event runs a second
    // time: it is not limited to once.
    oil->OnAction("shift", "9");
    EXPECT_EQ(Ran().size(), 2u);
    oil->OnAction("listen", "0");  // other words do nothing at all
    EXPECT_EQ(Ran().size(), 2u);
}

TEST_F(OilPressureTest, EachGaugeShowsItsColumnsLitLamps) {
    Set({1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1});
    // Set leaves columnSums stale, and this action recounts them. Shifting column 3 moves its one
    // lit lamp from row 3 to row 2, so the sums stay 4, 2, 0 and 1.
    oil->OnAction("shift", "3");
    needle->draws.clear();
    oil->Render();
    // There is one needle object for four gauges: Render moves it and draws it once for each
    // column, from left to right.
    ASSERT_EQ(needle->draws.size(), 4u);
    const float sums[4] = {4, 2, 0, 1};
    const float xs[4] = {276, 358, 441, 520};
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(needle->draws[c].first, xs[c]);
        // Each lit lamp turns the needle by 75 degrees, and 0.017453292 is pi / 180. Two lamps
        // give 150 degrees, about 2.618 radians.
        EXPECT_NEAR(needle->draws[c].second, sums[c] * 75.0f * 0.017453292f, 1e-5f) << c;
    }
}

class WineBottlesTest : public PanelPuzzleTest {
protected:
    // Bottle numbers in the slots count from 0 while the object names count from 1, so bottles[n]
    // is "_bottle" plus n + 1. The starting x of 0 is none of the row's places, which run from 42
    // to 442 in steps of 100.
    WineBottlesTest() {
        for (int n = 1; n <= 5; ++n) {
            bottles.push_back(AddObject(("_bottle" + std::to_string(n)).c_str(), {}, nullptr));
            bottles.back()->position = {0.0f, 300.0f, 2.0f};
        }
    }
    // The random source outlives the fixture, so it is cleared here to keep a test's prepared
    // draws out of the next one.
    ~WineBottlesTest() override { platform::SetRandomSource({}); }
    // The random draws, in order, then zeros.
    void Draws(std::vector<int> values) {
        // The position is shared through a pointer because std::function may copy the lambda, and
        // all copies must go on from the same draw.
        auto at = std::make_shared<size_t>(0);
        platform::SetRandomSource([values, at] { return *at < values.size() ? values[(*at)++] : 0; });
    }
    std::vector<int> Order(const CWineBottles& wine) const {
        std::vector<int> order;
        for (const auto& slot : wine.slots) order.push_back(slot.number);
        return order;
    }
    void Run(CWineBottles& wine, float seconds, float dt) {
        for (float t = 0.0f; t < seconds; t += dt) wine.Update(dt);
    }
    std::vector<CGameObject*> bottles;
};

TEST_F(WineBottlesTest, TheRowStartsShuffledNeverInOrder) {
    // The first shuffle comes out in order and is drawn again; draws that
    // name a used bottle are drawn again too.
    Draws({0, 1, 1, 2, 3, 4, 4, 3, 3, 2, 1, 0});
    CWineBottles wine;
    EXPECT_EQ(Order(wine), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(bottles[4]->position.x, 42.0f);
    EXPECT_EQ(bottles[0]->position.x, 442.0f);
    EXPECT_FALSE(wine.IsSolved());
}

TEST_F(WineBottlesTest, TwoPicksSwapWithASlideThatEndsExactlyOnThePlaces) {
    Draws({4, 1, 2, 3, 0});
    auto* wine = Give(new CWineBottles(), "fsp_wine");
    // With the card up Update would hold the slide still, as the next test shows.
    wine->cardState = 0;
    wine->OnAction("bottle", "0");
    wine->OnAction("bottle", "0");  // the same place again: still the first pick
    EXPECT_EQ(wine->pickCount, 1);
    EXPECT_FALSE(wine->BlocksInterface());
    wine->OnAction("bottle", "4");
    // The way from place 0 at x 42 to place 4 at x 442.
    EXPECT_EQ(wine->slideDistance, 400.0f);
    EXPECT_TRUE(wine->BlocksInterface());
    EXPECT_EQ(Plays("sounds\\bottle_slide.wav"), 1);
    EXPECT_EQ(Order(*wine), (std::vector<int>{0, 1, 2, 3, 4}));  // already assigned
    EXPECT_EQ(bottles[4]->position.z, 10.0f);
    // A pick while sliding is ignored.
    wine->OnAction("bottle", "2");
    EXPECT_EQ(wine->pickCount, 2);
    // 550 pixels a second: not yet over after 0.7 s, and no event before the end.
    Run(*wine, 0.7f, 0.05f);
    EXPECT_GT(wine->slideDistance, 0.0f);
    EXPECT_TRUE(Ran().empty());
    Run(*wine, 0.1f, 0.05f);
    EXPECT_EQ(wine->slideDistance, 0.0f);
    EXPECT_EQ(bottles[0]->position.x, 42.0f);
    EXPECT_EQ(bottles[4]->position.x, 442.0f);
    EXPECT_EQ(wine->pickCount, 0);
    EXPECT_EQ(Ran(), std::vector<std::string>{"tag wine_done"});
    EXPECT_FALSE(wine->BlocksInterface());
}

TEST_F(WineBottlesTest, NeighboursSlideSlowerAndNothingMovesUnderABoxOrTheCard) {
    Draws({1, 0, 2, 3, 4});
    auto* wine = Give(new CWineBottles(), "fsp_wine");
    // Picks are taken even while the card is up; it is the movement in Update that waits.
    wine->OnAction("bottle", "1");
    wine->OnAction("bottle", "0");
    EXPECT_EQ(wine->slideDistance, 100.0f);
    wine->Update(0.1f);  // the card is up
    EXPECT_EQ(wine->slideDistance, 100.0f);
    wine->cardState = 0;
    pause->shown = 1;
    wine->Update(0.1f);
    EXPECT_EQ(wine->slideDistance, 100.0f);
    pause->shown = 0;
    wine->Update(0.1f);  // 250 pixels a second
    EXPECT_FLOAT_EQ(wine->slideDistance, 75.0f);
    EXPECT_FLOAT_EQ(bottles[0]->position.x, 142.0f - 25.0f);
    EXPECT_FLOAT_EQ(bottles[1]->position.x, 42.0f + 25.0f);
    // Three updates of 25 pixels use up the remaining 75. The update after them finds nothing to
    // slide and must not run the event again.
    Run(*wine, 0.4f, 0.1f);
    EXPECT_EQ(bottles[0]->position.x, 42.0f);
    EXPECT_EQ(bottles[1]->position.x, 142.0f);
    EXPECT_EQ(Ran(), std::vector<std::string>{"tag wine_done"});
    // Places outside the row are not picks.
    wine->OnAction("bottle", "7");
    EXPECT_EQ(wine->pickCount, 0);
}

}  // namespace
}  // namespace iface_test
