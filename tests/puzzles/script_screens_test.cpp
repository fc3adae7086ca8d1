// The screens played through their objects' scripts: the scripts and tags
// each action leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interface/interface_fixture.h"
#include "platform/testing/random_source.h"
#include "puzzles/script_screens.h"
#include "support/node_tags.h"

namespace iface_test {
namespace {

// The tests call OnAction directly and read the commands it queues. Unless a test runs the loop,
// those commands are not carried out: a queued "tag" leaves the node tag as it was.
class ScriptScreensTest : public ::testing::Test, public InterfaceWorld {
protected:
    ScriptScreensTest()
        : InterfaceWorld({"sounds\\clothing1.wav", "sounds\\clothing2.wav", "sounds\\clothing3.wav"}) {}
    ~ScriptScreensTest() override { platform::SetRandomSource({}); }
    // The commands queued since the last call.
    std::vector<std::string> Queued() {
        std::vector<std::string> all = loop->Commands();
        std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }
    // Compares whole commands and says nothing about their order or number.
    static bool Has(const std::vector<std::string>& commands, const std::string& command) {
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

private:
    size_t seen_ = 0;
};

TEST_F(ScriptScreensTest, ALeverPoursUnitByUnitUntilTheSourceIsEmptyOrTheDestinationFull) {
    AddNodeTag("court_level", 5);
    AddNodeTag("bath_level", 0);
    AddNodeTag("shower_level", 0);
    auto* pump = Give(new CBilgePump(), "bilge_pump");
    EXPECT_EQ(pump->showInterface, 1);
    EXPECT_EQ(pump->cardState, 0);
    pump->OnAction("round", "right");  // tank 0 into tank 2, which holds 2
    const auto poured = Queued();
    // Stops the test before the list is indexed, should it be too short.
    ASSERT_GE(poured.size(), 4u);
    EXPECT_EQ(poured[0], "sounda bilge_lever");
    EXPECT_EQ(poured[1], "fade in round_right");
    EXPECT_EQ(poured.back(), "fade out round_right");
    // One light sound for each unit poured. Tank 2 takes two units, so tank 0 goes from 5 to 3:
    // "squash5" and "squash4" fade out while "shower1" and "shower2" fade in.
    EXPECT_EQ(std::count(poured.begin(), poured.end(), "sounda bilge_light"), 2);
    for (const char* step : {"fadea out squash5", "fade in shower1", "tag shower_level 1", "fadea out squash4",
                             "fade in shower2", "tag court_level 3", "tag shower_level 2"})
        EXPECT_TRUE(Has(poured, step)) << step;
    // The level fields hold the final state as soon as OnAction returns, while the queued "tag"
    // commands bring the node tags after them step by step.
    EXPECT_EQ(std::vector<int16_t>(pump->level, pump->level + 3), (std::vector<int16_t>{3, 0, 2}));

    // The same lever again: the destination is full; only the lever moves.
    pump->OnAction("round", "right");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"sounda bilge_lever", "fade in round_right", "sounda bilge_lever2",
                                                  "fade out round_right"}));
    // Any side but "left" is the right one; other words do nothing.
    pump->OnAction("other", "up");  // tank 1 (empty) into tank 2
    EXPECT_TRUE(Has(Queued(), "fade in other_right"));
    pump->OnAction("valve", "left");
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ScriptScreensTest, DressingSwapsTheWornPieceAndTestsTheOutfit) {
    for (const char* tag : {"dress_hat", "dress_coat", "dress_shoes", "dress_scarf"}) AddNodeTag(tag, 0);
    AddNodeEvent("dress_win", "tag dressed, scene node4_hall");
    SetNodeTag("dress_hat", 2);
    auto* dress = Give(new CDressUp(), "fsp_dressup");
    EXPECT_EQ(dress->cardState, 1);
    dress->OnAction("hat", "3");  // the card is up: nothing
    EXPECT_TRUE(Queued().empty());
    dress->cardState = 0;

    platform::SetRandomSource([] { return 4; });  // 4 % 3: the second sound
    dress->OnAction("hat", "3");
    EXPECT_EQ(Plays("sounds\\clothing2.wav"), 1);
    // The worn hat, 2 by its tag, goes back to the rack before hat 3 is put on. The tag is written
    // before "update" and "action test", so the test will judge the new outfit.
    EXPECT_EQ(Queued(), (std::vector<std::string>{"fadea out hat02_on", "fadea in hat02.", "fadea in hat03_on",
                                                  "fade out hat03.", "tag dress_hat 3", "update", "action test"}));
    // A negative number takes that piece off. The scarf's tag is 0 here, so the 1 in "scarf01"
    // comes from the argument and not from the tag.
    dress->OnAction("scarf", "-1");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"fadea out scarf01_on", "fade in scarf01.", "tag dress_scarf 0",
                                                  "update", "action test"}));

    // The loop hasn't carried out "tag dress_hat 3", so the hat's tag is still 2 and the outfit
    // doesn't pass.
    dress->OnAction("test", "");
    EXPECT_TRUE(Queued().empty());
    // Hat, coat and shoes at 3 with the scarf at 0 win, and the event's script is queued as two
    // commands, split at the comma.
    for (const char* tag : {"dress_hat", "dress_coat", "dress_shoes"}) SetNodeTag(tag, 3);
    dress->OnAction("test", "");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"tag dressed", "scene node4_hall"}));
}

// The outfit is what the queued scripts' "tag" commands leave: carried out
// by the loop, they change it, each piece's "action test" judges it, and
// the full outfit wins only with the scarf off.
TEST_F(ScriptScreensTest, TheQueuedTagsChangeTheOutfitAndOnlyTheOutfitWithoutAScarfWins) {
    for (const char* tag : {"dress_hat", "dress_coat", "dress_shoes", "dress_scarf"}) AddNodeTag(tag, 0);
    AddNodeEvent("dress_win", "scene node4_hall");
    auto* dress = Give(new CDressUp(), "fsp_dressup");
    dress->cardState = 0;
    // The words the loop carries out in this test. "scene" is left out, so the winning command
    // stays in the queue for won to find.
    loop->realWords = {"tag", "fadea", "fade", "update", "action"};
    auto put = [&](const char* category, const char* piece) {
        dress->OnAction(category, piece);
        // Runs the queue until it is empty or the win appears, for at most 40 updates, 4 seconds
        // in all, so a script that never finishes can't hang the test.
        for (int i = 0; i < 40 && loop->IsBusy() && !Has(loop->Commands(), "scene node4_hall"); ++i)
            loop->Update(0.1f);
    };
    auto won = [&] { return Has(loop->Commands(), "scene node4_hall"); };
    put("scarf", "2");
    EXPECT_EQ(GetNodeTag("dress_scarf"), 2);
    put("hat", "3");
    put("coat", "3");
    EXPECT_EQ(GetNodeTag("dress_hat"), 3);
    EXPECT_EQ(GetNodeTag("dress_coat"), 3);
    EXPECT_FALSE(won());
    put("shoes", "3");  // every piece right but the scarf on
    EXPECT_EQ(GetNodeTag("dress_shoes"), 3);
    EXPECT_FALSE(won());
    put("hat", "1");  // another hat: the third goes back
    EXPECT_EQ(GetNodeTag("dress_hat"), 1);
    put("scarf", "-2");  // the scarf off: still the wrong hat
    EXPECT_EQ(GetNodeTag("dress_scarf"), 0);
    EXPECT_FALSE(won());
    // Coat and shoes are still at 3 and the scarf is off, so putting the hat back is the one
    // change that was lacking.
    put("hat", "3");
    EXPECT_TRUE(won());
}

class DrinkCartTest : public ScriptScreensTest {
protected:
    // The tags carry the drink between visits to the scene, and "bermuda" is the event that the
    // right drink runs.
    DrinkCartTest() {
        for (const char* tag : {"drink_level", "drink_ingred0", "drink_ingred1", "drink_ingred2", "drink_garnish"})
            AddNodeTag(tag, 0);
        AddNodeEvent("bermuda", "tag mixed");
    }
    // In the order level, the three liquors as poured, garnish. {3, 3, 4, 1, 0} reads as three
    // pours, vermouth, brandy and gin, and no garnish yet.
    std::vector<int16_t> Tags() const {
        std::vector<int16_t> tags;
        for (const char* tag : {"drink_level", "drink_ingred0", "drink_ingred1", "drink_ingred2", "drink_garnish"})
            tags.push_back(GetNodeTag(tag));
        return tags;
    }
};

TEST_F(DrinkCartTest, ThreePoursAndAGarnishMakeTheRightDrink) {
    auto* cart = Give(new CDrinkCart(), "drink_cart");
    EXPECT_EQ(cart->showInterface, 1);
    cart->OnAction("pour", "vermouth");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"sounda cork", "fade out vermouth_cap", "fadea in firstdrink",
                                                  "sound pour", "fade in vermouth_cap", "action test"}));
    cart->OnAction("test", "");  // not yet three pours: no judgement
    EXPECT_TRUE(Queued().empty());
    cart->OnAction("pour", "brandy");
    EXPECT_TRUE(Has(Queued(), "fadea in seconddrink"));
    cart->OnAction("pour", "gin");
    EXPECT_TRUE(Has(Queued(), "fadea in thirddrink"));
    // The cart writes these tags itself at each pour, so they are right although no queued command
    // has been carried out.
    EXPECT_EQ(Tags(), (std::vector<int16_t>{3, 3, 4, 1, 0}));
    cart->OnAction("pour", "vodka");  // a fourth pour is refused
    EXPECT_EQ(Queued(), std::vector<std::string>{"conv 10a07"});
    cart->OnAction("lime", "");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"clear", "fade in lime_drink", "action test"}));
    cart->OnAction("test", "");
    EXPECT_EQ(Queued(), std::vector<std::string>{"tag mixed"});
    // The judgement clears the tags at once, so a later visit to the scene starts with an empty
    // glass.
    EXPECT_EQ(Tags(), (std::vector<int16_t>{0, 0, 0, 0, 0}));
    // The fields keep the drink until the scene is entered again.
    EXPECT_EQ(cart->level, 3);
    cart->OnSceneReenter();
    EXPECT_EQ(cart->level, 0);
    EXPECT_EQ(cart->garnish, 0);
}

TEST_F(DrinkCartTest, AWrongDrinkIsHandedOverAndAGarnishTwiceStillRunsItsUse) {
    // Set before the puzzle is made, as a drink left half mixed: the cart takes its level from the
    // tags, so the brandy below is its third and last pour.
    SetNodeTag("drink_level", 2);
    SetNodeTag("drink_ingred0", 1);
    SetNodeTag("drink_ingred1", 2);
    auto* cart = Give(new CDrinkCart(), "drink_cart");
    EXPECT_EQ(cart->level, 2);
    cart->OnAction("pour", "brandy");
    Queued();
    cart->OnAction("pine", "");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"use pine restore", "fade in pine_drink", "action test"}));
    cart->OnAction("pine", "");
    // The garnish is in the glass already, so there is no fade and no second test; the item's use
    // is still run.
    EXPECT_EQ(Queued(), std::vector<std::string>{"use pine restore"});
    cart->OnAction("olive", "");
    // Another garnish replaces the first, so the pine fades out as the olive comes in.
    EXPECT_EQ(Queued(),
              (std::vector<std::string>{"use olive restore", "fadea out pine_drink", "fade in olive_drink", "action test"}));
    cart->OnAction("test", "");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"conv 10a05", "take drink_olives", "waitfor take", "fade out",
                                                  "scene node10_10a", "fade in"}));
    EXPECT_EQ(Tags(), (std::vector<int16_t>{0, 0, 0, 0, 0}));
    cart->OnAction("drink", "");
    EXPECT_EQ(Queued(), std::vector<std::string>{"conv gen_incomplete"});
    // A new drink once the scene is entered again; an unknown liquor pours nothing.
    cart->OnSceneReenter();
    cart->OnAction("pour", "water");
    EXPECT_TRUE(Queued().empty());
}

// Only lime with gin, vermouth and brandy is right: the right liquors with
// another garnish are wrong, and so is lime with one liquor changed.
TEST_F(DrinkCartTest, TheGarnishAndEachLiquorCountInTheJudgement) {
    struct Case {
        std::vector<const char*> liquors;
        const char* garnish;
        bool right;
    };
    // The second row shows that the order of pouring doesn't matter, and the last that a liquor
    // poured twice doesn't make up for a missing one.
    const Case cases[] = {
        {{"gin", "vermouth", "brandy"}, "lime", true},
        {{"brandy", "gin", "vermouth"}, "lime", true},
        {{"gin", "vermouth", "brandy"}, "olive", false},
        {{"gin", "vermouth", "brandy"}, "pine", false},
        {{"vodka", "vermouth", "brandy"}, "lime", false},
        {{"gin", "vodka", "brandy"}, "lime", false},
        {{"gin", "vermouth", "vodka"}, "lime", false},
        {{"gin", "gin", "vermouth"}, "lime", false},
    };
    auto* cart = Give(new CDrinkCart(), "drink_cart");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.liquors[0]) + " " + c.liquors[1] + " " + c.liquors[2] + " " + c.garnish);
        // The fields keep the last case's three pours until the scene is entered again; without
        // this the next pour would be refused as a fourth.
        cart->OnSceneReenter();
        for (const char* liquor : c.liquors) cart->OnAction("pour", liquor);
        cart->OnAction(c.garnish, "");
        // Drops the commands of the pours and the garnish, so that only the judgement is looked
        // at.
        Queued();
        cart->OnAction("test", "");
        const auto judged = Queued();
        EXPECT_EQ(Has(judged, "tag mixed"), c.right);
        // Each case must end in exactly one of the two outcomes, so a drink that isn't judged at
        // all fails too.
        EXPECT_EQ(Has(judged, "conv 10a05"), !c.right);
    }
}

// The crane adds no action of its own, so OnAction queues nothing. It also starts without a card
// and leaves showInterface at 0, unlike the pump and the drink cart, which set it to 1.
TEST_F(ScriptScreensTest, TheCraneIsTheBasePuzzle) {
    auto* crane = Give(new CCraneControl(), "crane_control");
    crane->OnAction("lift", "1");
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(crane->cardState, 0);
    EXPECT_EQ(crane->showInterface, 0);
}

}  // namespace
}  // namespace iface_test
