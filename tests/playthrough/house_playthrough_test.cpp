// Node 1's house played through the real program: the chest opened and the
// study searched stay so in a continued game, each drawn as it was left and
// each answering a click with a remark.
#include <gtest/gtest.h>

#include <string>

#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "runtime/dialogue.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

constexpr int kChestX = 400, kChestY = 376, kStudyX = 270, kStudyY = 220, kGardenX = 680, kGardenY = 300;
constexpr int kFreeX = 600, kFreeY = 460;

}  // namespace

TEST(HousePlaythrough, TheOpenedChestAndTheSearchedStudyStaySoInAContinuedGame) {
    Game game;
    bool openedAtOnce = false, chestOpen = false, chestAnimGone = false, studyOpen = false;
    std::string chestRemark, studyRemark, afterContinue;

    Script script;
    ToTheHall(script, "Ada")
        .Click(kChestX, kChestY)
        .Until("Mara on the open chest", RowUp("chest_found"), 20 * kSteps)
        .Click(400, 560)  // her voice ends it only in real time
        .Until("the chest opened", [&] { return Settled() && (openedAtOnce = Shown("open_chest")); }, kSteps)
        // The study searched (its search has a playthrough of its own).
        .Do("the study searched", [] { gEventLoop->RunScript("tag study_searched", nullptr); })
        .Until("the tag set", SettledIn("node1_hall"), kSteps)
        .Key(platform::vk::Escape)
        .Until("the menu box is up", BoxUp(box_type::kMenu), kSteps)
        .Click(kMainMenuX, kMainMenuY)
        .Until("the main menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Click(kMenuX, kContinueY)
        .Until("back in the game", [] { return Settled() && SceneName() != "menu_main"; }, 20 * kSteps)
        .Do("look at the hall", [&] {
            afterContinue = SceneName();
            chestOpen = Shown("open_chest");
            chestAnimGone = !Shown("chest00");
            studyOpen = Shown("study_searched");
        })
        .Click(kChestX, kChestY)
        .Until("a remark on the open chest", [] { return LineShown() != ""; }, kSteps)
        .Do("the chest's remark", [&] { chestRemark = LineShown(); })
        .Click(kFreeX, kFreeY)
        .Until("the remark has gone", SettledIn("node1_hall"), kSteps)
        .Click(kStudyX, kStudyY)
        .Until("a remark on the searched study", [] { return LineShown() != ""; }, kSteps)
        .Do("the study's remark", [&] { studyRemark = LineShown(); })
        .Click(kFreeX, kFreeY)
        .Until("the hall again", SettledIn("node1_hall"), kSteps);
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(openedAtOnce);
    EXPECT_EQ(afterContinue, "node1_hall");
    EXPECT_TRUE(chestOpen);
    EXPECT_TRUE(chestAnimGone);
    EXPECT_TRUE(studyOpen);
    EXPECT_EQ(chestRemark, "chest_open");
    EXPECT_EQ(studyRemark, "study_done");
}
