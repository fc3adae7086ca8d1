// A yes/no question made a screen of its own answers Enter and Escape as its
// yes and no spots answer a click, the way the yes/no box takes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/type_tag.h"
#include "interface/interface_fixture.h"
#include "puzzles/yes_no_screen.h"

namespace iface_test {
namespace {

using Strings = std::vector<std::string>;

constexpr int kEnter = 13, kEscape = 27;

class YesNoScreenTest : public InterfaceTest {
protected:
    YesNoScreenTest() {
        scene->puzzleLine = "yesno confirm_yes confirm_no";
        // A picture whose name holds the spot's, before it, is not the spot.
        AddObject("confirm_yes_picture", {0, 0, 10, 10}, "wrong");
        yes = Spot("confirm_yes", {300, 372, 400, 408}, "sounda click, node 1");
        no = Spot("confirm_no", {400, 372, 500, 408}, "sounda click, scene menu_main");
    }
    CGameObject* Spot(const char* name, ObjectRect rect, const char* click) {
        CGameObject* spot = AddObject(name, rect, click);
        spot->typeTag = kTagHotSpot;
        return spot;
    }
    CYesNoScreen* Make() { return Give(new CYesNoScreen(), "yesno"); }
    Strings Answered(int key) {
        loop->Clear();
        loop->started.clear();
        ui->OnKeyDown(key);
        return loop->Commands();
    }

    CGameObject* yes = nullptr;  // owned by the scene
    CGameObject* no = nullptr;
};

TEST_F(YesNoScreenTest, EnterIsYesAndEscapeIsNo) {
    const CYesNoScreen* screen = Make();
    EXPECT_EQ(screen->yesSpot, "confirm_yes");
    EXPECT_EQ(screen->noSpot, "confirm_no");
    EXPECT_EQ(Answered(kEnter), (Strings{"sounda click", "node 1"}));
    EXPECT_EQ(Answered(kEscape), (Strings{"sounda click", "scene menu_main"}));
    EXPECT_EQ(loop->GetScriptObject(), no) << "run as a click on the spot runs it";
    for (int key : {int(' '), int('Y'), int('N'), 8, int('a')}) EXPECT_TRUE(Answered(key).empty()) << key;
}

// Only while a click could answer; Escape on a screen with the bar answers
// and opens no menu over the question.
TEST_F(YesNoScreenTest, OnlyWhenAClickCouldAnswer) {
    Make();
    ui->fadeMode = 1;
    EXPECT_TRUE(Answered(kEnter).empty()) << "during a fade";
    ui->fadeMode = 0;
    pause->shown = true;
    EXPECT_TRUE(Answered(kEnter).empty()) << "under a box";
    pause->shown = false;
    loop->RunScript("wait 1", nullptr);
    ui->OnKeyDown(kEnter);
    EXPECT_EQ(loop->Commands(), Strings{"wait 1"}) << "while a script runs";
    yes->visible = 0;
    EXPECT_TRUE(Answered(kEnter).empty()) << "a hidden spot";
    EXPECT_EQ(Answered(kEscape), (Strings{"sounda click", "scene menu_main"}));
    EXPECT_TRUE(pause->opened.empty());
}

TEST_F(YesNoScreenTest, ALineWithoutSpotsOrAMissingSpotAnswersNothing) {
    scene->puzzleLine = "yesno";
    Make();
    EXPECT_TRUE(Answered(kEnter).empty());
    EXPECT_TRUE(Answered(kEscape).empty());
    scene->puzzle.reset();
    scene->puzzleLine = "yesno gone_yes confirm_no";
    Make();
    EXPECT_TRUE(Answered(kEnter).empty());
    EXPECT_EQ(Answered(kEscape), (Strings{"sounda click", "scene menu_main"}));
}

}  // namespace
}  // namespace iface_test
