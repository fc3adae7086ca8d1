// The sample game played through the real program: real window, renderer
// and audio, scripted clock and input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/shell.h"
#include "playthrough_harness.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"

using playthrough::Game;
using playthrough::Script;

namespace {

bool Idle() { return gEventLoop && !gEventLoop->IsBusy(); }

// What the main menu's new-game button will do: name the first profile.
void NameFirstProfile() {
    std::snprintf(gGameState->profiles[0].name, sizeof gGameState->profiles[0].name, "Ada");
}

}  // namespace

TEST(SamplePlaythrough, StartsBlackThenRunsNodeOneAndSaves) {
    Game game;
    std::vector<uint32_t> firstFrame;
    std::string title;
    Script script;
    script.Frames(1)
        .Do("read the first frame", [&] {
            firstFrame = playthrough::ReadFrame();
            title = gWindowTitle;
        })
        .Until("the first script has run", Idle, 600)
        .Do("start node 1", [] {
            NameFirstProfile();
            StartNode(1);
        })
        .Until("node 1 started", Idle, 600)
        .Frames(3);
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(title, "Velmora Sample");
    ASSERT_FALSE(firstFrame.empty());
    EXPECT_TRUE(playthrough::PixelNear(firstFrame, 400, 300, 0x000000, 2));
    const std::vector<uint8_t> slot = game.ReadSlot(0);
    ASSERT_EQ(slot.size(), 166u);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data()), "Ada");
    EXPECT_EQ(slot[160], 1);  // node
}
