// The vault's safe played through the real program: a tap on a turn control
// (pressed and let go within one frame) turns the dial one number and stops
// it; held, the dial turns until it is let go; and a tap onto the third
// number, after the two reversals, opens the safe.
#include <gtest/gtest.h>

#include <string>

#include "playthrough_harness.h"
#include "puzzles/combo_lock.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "sample_steps.h"
#include "vault_steps.h"

using namespace playthrough;

namespace {

struct Button {
    int x, y;
};
constexpr Button kSafe{685, 254};  // in the vault
constexpr Button kLeft{190, 272}, kRight{610, 272};

CComboLock* Lock() { return PuzzleIn<CComboLock>("node2_safe"); }

std::function<bool()> Showing(int16_t number) {
    return [number] { return Lock() && Lock()->position == number; };
}

// Holds a turn control until the dial shows the number, then lets it go.
Script& HoldUntil(Script& script, Button control, int16_t number) {
    return script.Press(control.x, control.y)
        .Until("the dial at " + std::to_string(number), Showing(number), 2 * kSteps)
        .Release(control.x, control.y)
        .Until("the dial still", [] { return Lock() && Lock()->turning == 0; }, kSteps);
}

}  // namespace

TEST(SafePlaythrough, ATapTurnsTheDialOneNumberAndATapOntoTheThirdNumberOpensIt) {
    Game game;
    int16_t afterTap = -1, afterWait = -1, turningAfterTap = -1;
    bool opened = false;

    Script script;
    ContinueIntoTheVault(game, script)
        .Click(kSafe.x, kSafe.y)
        .Until("the safe's card", [] { return Settled() && Lock() && Lock()->cardState == 2; }, 2 * kSteps)
        .Click(400, 300)
        .Until("the card has gone", [] { return Settled() && Lock() && Lock()->cardState == 0; }, kSteps)
        .Click(kRight.x, kRight.y)
        .Until("the tap's step", [] { return Settled() && Lock()->position != 0; }, kSteps)
        .Do("after the tap", [&] {
            afterTap = Lock()->position;
            turningAfterTap = Lock()->turning;
        })
        .Frames(60)
        .Do("a second later", [&] { afterWait = Lock()->position; });
    HoldUntil(script, kRight, 62);
    HoldUntil(script, kLeft, 17);
    HoldUntil(script, kRight, 46);
    script.Click(kRight.x, kRight.y)
        .Until("the vault, the safe open",
               [&] { return opened = SettledIn("node2_vault")() && GetNodeTag("safe_open") == 1; }, 2 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(afterTap, 99);
    EXPECT_EQ(turningAfterTap, 0);
    EXPECT_EQ(afterWait, 99);
    EXPECT_TRUE(opened);
}
