// The vault's puzzles played through the real program: the card table's
// piles round its instruction card.
#include <gtest/gtest.h>

#include <string>

#include "playthrough_harness.h"
#include "puzzles/card_puzzle.h"
#include "engine/sprite.h"
#include "runtime/inventory.h"
#include "runtime/scene.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

template <class Puzzle>
Puzzle* PuzzleIn(const char* scene) {
    if (!gCurrentScene || SceneName() != scene || !gCurrentScene->puzzle) return nullptr;
    return dynamic_cast<Puzzle*>(gCurrentScene->puzzle.get());
}

// Screen pixels of the vault's buttons.
struct Button {
    int x, y;
};
constexpr Button kCards{495, 434};

// Node 2 as the hall's stairs start it, then through the cellar's door.
Script& ToTheVault(Script& script) {
    return ToTheHall(script, "Ada")
        .Do("node 2", [] { gEventLoop->RunScript("node 2", nullptr); })
        .Until("the cellar", SettledIn("node2_cellar"), 2 * kSteps)
        .Click(670, 312)
        .Until("the vault", SettledIn("node2_vault"), kSteps);
}

}  // namespace

TEST(VaultPlaythrough, TheCardTablesPilesLieRoundItsInstructionCard) {
    Game game;
    int piles = 0, underTheCard = -1;
    Script script;
    ToTheVault(script)
        .Click(kCards.x, kCards.y)
        .Until("the card table's instruction card",
               [] {
                   auto* cards = PuzzleIn<CCardPuzzle>("node2_cards");
                   return Settled() && cards && cards->cardState == 2;
               },
               2 * kSteps)
        .Do("where the piles lie", [&] {
            // The close-up box the card shows in, centred on the screen.
            const CSprite* box = gInventory->box.get();
            if (box == nullptr) return;
            const int left = (800 - box->imageWidth) / 2, top = (600 - box->imageHeight) / 2;
            const int right = left + box->imageWidth, bottom = top + box->imageHeight;
            underTheCard = 0;
            for (const auto& pile : PuzzleIn<CCardPuzzle>("node2_cards")->piles) {
                ++piles;
                if (pile.x < right && pile.x + 61 > left && pile.y < bottom && pile.y + 82 > top) ++underTheCard;
            }
        });
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(piles, 18);
    EXPECT_EQ(underTheCard, 0);
}
