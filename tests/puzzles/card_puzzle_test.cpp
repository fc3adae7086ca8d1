// The card puzzle: the deal, the watch's clues, picking, dropping and the
// flights of the cards, and the win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interface/interface_fixture.h"
#include "platform/random.h"
#include "platform/testing/random_source.h"
#include "puzzles/card_puzzle.h"

namespace iface_test {
namespace {

// A card by its rank and suit.
int Card(int rank, int suit) { return suit * 13 + (rank == 1 ? 12 : rank - 2); }

class CardPuzzleTest : public InterfaceTest {
protected:
    CardPuzzleTest() {
        soundtest::WriteArchive("sounds", {
                                              {"sounds\\ui_click.wav", soundtest::WavOfMs(200)},
                                              {"sounds\\watch.wav", soundtest::WavOfMs(200)},
                                              {"sounds\\card_click.wav", soundtest::WavOfMs(200)},
                                              {"sounds\\card_drop.wav", soundtest::WavOfMs(200)},
                                              {"sounds\\card_wrong.wav", soundtest::WavOfMs(200)},
                                          });
        for (int card = 0; card < 52; ++card) {
            char path[64];
            std::snprintf(path, sizeof path, "scenes\\node4\\cards\\%d_%d.png", CCardPuzzle::SuitOf(card),
                          CCardPuzzle::RankOf(card));
            Picture(path, 61, 82);
        }
        Picture("scenes\\node4\\backs\\card_intro.png", 300, 200);
        Picture("scenes\\node4\\watch_hand.png", 10, 41);
        for (const char* hand : {"watch_min.png", "watch_hour.png", "watch_sec.png"}) {
            auto* object = new CSprite();
            object->Create("scenes\\node4\\watch_hand.png");
            CopyCut(object->name, sizeof object->name, hand);
            if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
            scene->factory->objects.push_back(object);
        }
        AddNodePuzzle("fsp_cards", "Lay each card the watch names.");
        AddNodeEvent("cards_win", "tag cards_done 1, scene node4_deck");
    }
    ~CardPuzzleTest() override { platform::SetRandomSource({}); }

    // The generator gives these values, then counts up from 1000.
    void Script(std::vector<int> values) {
        queue = std::deque<int>(values.begin(), values.end());
        platform::SetRandomSource([this] {
            if (queue.empty()) return counter++;
            const int value = queue.front();
            queue.pop_front();
            return value;
        });
    }
    // The puzzle as its scene makes it, its card dismissed when asked.
    CCardPuzzle* Make(bool dismissCard = true) {
        scene->puzzleLine = "fsp_cards";
        scene->CreatePuzzle();
        auto* made = dynamic_cast<CCardPuzzle*>(scene->puzzle.get());
        if (made != nullptr && dismissCard) {
            // Only the card's fade: the puzzle's own frames start after it.
            made->CPuzzle::Update(1.0f);
            made->OnLButtonDown(0, 0);
            made->CPuzzle::Update(1.0f);
        }
        return made;
    }
    void Press(CCardPuzzle& puzzle, int x, int y) {
        gMouseX = float(x);
        gMouseY = float(y);
        puzzle.OnLButtonDown(uint16_t(x), uint16_t(y));
    }
    // A point inside a pile.
    void PressPile(CCardPuzzle& puzzle, int pile) {
        Press(puzzle, puzzle.piles[pile].x + 30, puzzle.piles[pile].y + 40);
    }
    // Frames of 1/20 s until the hands stand and no card flies.
    void Settle(CCardPuzzle& puzzle) {
        for (int i = 0; i < 200 && (puzzle.handsMoving != 0 || puzzle.flight > 0.0f); ++i) puzzle.Update(0.05f);
    }
    int SourceOf(const CCardPuzzle& puzzle, int card) const {
        for (int p = 6; p < 12; ++p)
            if (puzzle.piles[p].count > 0 && puzzle.piles[p].card[puzzle.piles[p].count - 1] == card) return p;
        return -1;
    }
    int FreePlace(const CCardPuzzle& puzzle, int row) const {
        for (int p = row == 0 ? 0 : 12; p < (row == 0 ? 6 : 18); ++p)
            if (puzzle.piles[p].count == 0) return p;
        return -1;
    }

    // A deal of known cards: four forced to each row and four free ones, of
    // which the generator sends two up and two down.
    const std::vector<int> dealt = {Card(2, 1), Card(5, 3),  Card(4, 2), Card(7, 0), Card(1, 1),  Card(12, 3),
                                    Card(6, 1), Card(9, 2),  Card(3, 0), Card(10, 3), Card(1, 2), Card(11, 0)};
    std::vector<int> KnownDeal(int firstClueValue) {
        std::vector<int> values = {Card(13, 0), Card(3, 1), Card(2, 1)};  // rank 13, an excluded pair
        values.push_back(Card(2, 1));                                    // a card dealt already
        values.insert(values.end(), dealt.begin() + 1, dealt.end());
        values.insert(values.end(), {1, 0, 1});  // sides of the free cards but the last
        values.push_back(firstClueValue);
        return values;
    }

    std::deque<int> queue;
    int counter = 1000;
};

TEST_F(CardPuzzleTest, InitReadsItsRowAndShowsItsCardAndTheSceneMakesItByItsWord) {
    CCardPuzzle* puzzle = Make(false);
    ASSERT_NE(puzzle, nullptr);
    EXPECT_STREQ(puzzle->name, "fsp_cards");
    EXPECT_STREQ(puzzle->text, "Lay each card the watch names.");
    EXPECT_EQ(puzzle->cardState, 1);
    ASSERT_NE(puzzle->Card(), nullptr);
    EXPECT_EQ(puzzle->Card()->imageWidth, 300);
    // The hands turn about their pictures' centres.
    CGameObject* hour = scene->FindObject("watch_hour", 1, 0);
    EXPECT_EQ(puzzle->hourHand, hour);
    EXPECT_EQ(hour->rotationCentre.x, 5.0f);
    EXPECT_EQ(hour->rotationCentre.y, 20.0f);
    // Nothing moves while the card is up.
    puzzle->Update(0.1f);
    EXPECT_EQ(puzzle->hourAngle, 0.0f);
    EXPECT_EQ(Plays("sounds\\watch.wav"), 0);
}

TEST_F(CardPuzzleTest, AKnownDealSkipsBarredAndRepeatedCardsAndFillsTheSourcesTwoByTwo) {
    Script(KnownDeal(0));
    CCardPuzzle* puzzle = Make();
    // Sides: forced ones by rank 6 or suit 2 (top) and rank 12 or suit 0
    // (bottom); free ones by the generator, the last one by what is left.
    const int sides[12] = {1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1};
    for (int n = 0; n < 12; ++n) {
        const CCardPuzzle::Pile& pile = puzzle->piles[6 + n / 2];
        EXPECT_EQ(pile.count, 2);
        EXPECT_EQ(pile.card[n % 2], dealt[size_t(n)]) << n;
        EXPECT_EQ(pile.side[n % 2], sides[n]) << n;
    }
    for (int card = 0; card < 52; ++card) {
        const bool isDealt = std::find(dealt.begin(), dealt.end(), card) != dealt.end();
        EXPECT_EQ(puzzle->cardPictures[size_t(card)] != nullptr, isDealt) << card;
    }
    EXPECT_EQ(puzzle->cardPictures[size_t(dealt[0])]->imageWidth, 61);
    // The first clue: the top of pile 6, the five of suit 3 for the top row.
    EXPECT_EQ(puzzle->clueCard, Card(5, 3));
    EXPECT_EQ(puzzle->clueSide, 0);
    EXPECT_EQ(puzzle->hourTarget, 150.0f);
    EXPECT_EQ(puzzle->minuteTarget, 270.0f);
    EXPECT_EQ(puzzle->secondTarget, 0.0f);
}

TEST_F(CardPuzzleTest, TheLayoutIsOnTheScreen) {
    Script(KnownDeal(0));
    CCardPuzzle* puzzle = Make();
    // Where the table's art draws the places: the two rows of six, and the
    // sources down under their first and last places.
    const int expected[18][3] = {{182, 80, 0},  {258, 80, 0},  {334, 80, 0},  {410, 80, 0},  {486, 80, 0},
                                 {562, 80, 0},  {182, 170, 1}, {182, 260, 1}, {182, 350, 1}, {562, 170, 1},
                                 {562, 260, 1}, {562, 350, 1}, {182, 442, 0}, {258, 442, 0}, {334, 442, 0},
                                 {410, 442, 0}, {486, 442, 0}, {562, 442, 0}};
    for (int p = 0; p < 18; ++p) {
        EXPECT_EQ(puzzle->piles[p].x, expected[p][0]) << p;
        EXPECT_EQ(puzzle->piles[p].y, expected[p][1]) << p;
        EXPECT_EQ(puzzle->piles[p].kind, expected[p][2]) << p;
    }
    // 61 by 82 from the corner.
    EXPECT_EQ(puzzle->PileAt(182, 80), 0);
    EXPECT_EQ(puzzle->PileAt(242, 161), 0);
    EXPECT_EQ(puzzle->PileAt(243, 161), -1);
    EXPECT_EQ(puzzle->PileAt(242, 162), -1);
    EXPECT_EQ(puzzle->PileAt(600, 500), 17);
}

TEST_F(CardPuzzleTest, TheInstructionCardIsDrawnOverThePilesUnderItsBox) {
    Script(KnownDeal(0));
    CCardPuzzle* puzzle = Make(false);
    ASSERT_NE(puzzle, nullptr);
    // The card fully shown: its box (400 x 280 at the screen's centre), then
    // its picture.
    puzzle->CPuzzle::Update(1.0f);
    ASSERT_EQ(puzzle->cardState, 2);
    auto drawn = DrawnBy(*puzzle);
    ASSERT_EQ(drawn.size(), 8u);
    const std::vector<std::tuple<int, int, int>> piles(drawn.begin(), drawn.begin() + 6);
    EXPECT_EQ(piles, (std::vector<std::tuple<int, int, int>>{{182, 170, 255},
                                                             {182, 260, 255},
                                                             {182, 350, 255},
                                                             {562, 170, 255},
                                                             {562, 260, 255},
                                                             {562, 350, 255}}));
    EXPECT_EQ(drawn[6], std::make_tuple(200, 160, 255)) << "the box after the piles";
    EXPECT_EQ(drawn[7], std::make_tuple(250, 163, 255)) << "and the card's picture in it";

    // Once the card is gone, only the piles.
    puzzle->OnLButtonDown(0, 0);
    puzzle->CPuzzle::Update(1.0f);
    ASSERT_EQ(puzzle->cardState, 0);
    EXPECT_EQ(DrawnBy(*puzzle), piles);
}

TEST_F(CardPuzzleTest, ASeventhCardForcedIntoOneRowIsDrawnAgainAndTheFreeCardsFillTheOther) {
    // Six cards that must go up, then a seventh (skipped), then free cards.
    Script({Card(6, 1), Card(6, 3), Card(2, 2), Card(3, 2), Card(4, 2), Card(5, 2), Card(7, 2), Card(2, 1),
            Card(4, 1), Card(5, 1), Card(7, 1), Card(8, 1), Card(9, 1), 0});
    CCardPuzzle* puzzle = Make();
    std::vector<int> cards;
    for (int p = 6; p < 12; ++p)
        for (int i = 0; i < 2; ++i) {
            cards.push_back(puzzle->piles[p].card[i]);
            EXPECT_EQ(puzzle->piles[p].side[i], p < 9 ? 0 : 1) << p;
        }
    EXPECT_EQ(std::count(cards.begin(), cards.end(), Card(7, 2)), 0);
    EXPECT_EQ(cards.back(), Card(9, 1));
}

TEST_F(CardPuzzleTest, EveryDealHasNoBarredCardAndSixCardsForEachRow) {
    platform::SetRandomSource({});
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        platform::SeedRandom(seed);
        CCardPuzzle puzzle;
        std::vector<int> cards;
        int top = 0, bottom = 0;
        for (int p = 6; p < 12; ++p) {
            ASSERT_EQ(puzzle.piles[p].count, 2);
            for (int i = 0; i < 2; ++i) {
                const int card = puzzle.piles[p].card[i];
                const int rank = CCardPuzzle::RankOf(card), suit = CCardPuzzle::SuitOf(card);
                cards.push_back(card);
                EXPECT_NE(rank, 13);
                for (auto [r, s] : {std::pair{3, 1}, {6, 0}, {6, 2}, {9, 3}, {12, 0}, {12, 2}})
                    EXPECT_FALSE(rank == r && suit == s) << seed;
                const int side = puzzle.piles[p].side[i];
                if (rank == 6 || suit == 2) {
                    EXPECT_EQ(side, 0);
                }
                if (rank == 12 || suit == 0) {
                    EXPECT_EQ(side, 1);
                }
                (side == 0 ? top : bottom) += 1;
            }
        }
        std::sort(cards.begin(), cards.end());
        EXPECT_EQ(std::unique(cards.begin(), cards.end()), cards.end()) << seed;
        EXPECT_EQ(top, 6) << seed;
        EXPECT_EQ(bottom, 6) << seed;
    }
}

TEST_F(CardPuzzleTest, TheHandsTurnClockwiseToTheClueWithOneTickOfTheWatch) {
    Script(KnownDeal(0));
    CCardPuzzle* puzzle = Make();
    ASSERT_EQ(puzzle->handsMoving, 1);
    puzzle->Update(0.2f);  // 50 degrees a hand
    EXPECT_EQ(Plays("sounds\\watch.wav"), 1);
    EXPECT_FLOAT_EQ(puzzle->hourAngle, 50.0f);
    EXPECT_FLOAT_EQ(puzzle->minuteAngle, 50.0f);
    EXPECT_EQ(puzzle->secondAngle, 0.0f);  // already there
    EXPECT_NEAR(puzzle->hourHand->rotation.roll, 50.0f * 0.017453292f, 1e-5f);
    // Presses wait while the hands turn.
    PressPile(*puzzle, 6);
    EXPECT_EQ(puzzle->held, -1);
    puzzle->Update(0.4f);
    EXPECT_FLOAT_EQ(puzzle->hourAngle, 150.0f);  // capped at its target
    EXPECT_FLOAT_EQ(puzzle->minuteAngle, 150.0f);
    Settle(*puzzle);
    EXPECT_EQ(puzzle->handsMoving, 0);
    EXPECT_FLOAT_EQ(puzzle->minuteAngle, 270.0f);
    EXPECT_EQ(Plays("sounds\\watch.wav"), 1);

    // The next clue (pile 7's top, the seven of suit 0, bottom row) is past
    // 12 for the minute hand: it turns on to 360, then counts from 0 again.
    Script({1});
    PressPile(*puzzle, 6);
    PressPile(*puzzle, 0);
    puzzle->Update(0.25f);  // the card lands
    EXPECT_EQ(puzzle->clueCard, Card(7, 0));
    EXPECT_EQ(Plays("sounds\\watch.wav"), 2);
    EXPECT_FLOAT_EQ(puzzle->hourTarget, 210.0f);
    EXPECT_FLOAT_EQ(puzzle->minuteTarget, 360.0f);
    EXPECT_FLOAT_EQ(puzzle->secondTarget, 180.0f);
    puzzle->Update(0.2f);
    EXPECT_FLOAT_EQ(puzzle->minuteAngle, 320.0f);
    Settle(*puzzle);
    EXPECT_FLOAT_EQ(puzzle->minuteAngle, 0.0f);
    EXPECT_FLOAT_EQ(puzzle->hourAngle, 210.0f);
    EXPECT_FLOAT_EQ(puzzle->secondAngle, 180.0f);
}

TEST_F(CardPuzzleTest, AnyTopCardMayBeTakenButOnlyTheClueCardStaysOnAFreePlaceOfItsRow) {
    Script(KnownDeal(0));
    CCardPuzzle* puzzle = Make();
    Settle(*puzzle);
    // Presses on a target place or beside the piles take nothing.
    PressPile(*puzzle, 0);
    Press(*puzzle, 20, 300);
    EXPECT_EQ(puzzle->held, -1);

    // Another card than the clue flies back home from a free place.
    PressPile(*puzzle, 7);
    EXPECT_EQ(puzzle->held, Card(7, 0));
    EXPECT_EQ(puzzle->piles[7].count, 1);
    EXPECT_EQ(Plays("sounds\\card_click.wav"), 1);
    PressPile(*puzzle, 1);
    EXPECT_EQ(puzzle->fromPile, 7);
    EXPECT_EQ(puzzle->flight, 1.0f);
    EXPECT_EQ(Plays("sounds\\card_wrong.wav"), 1);
    // No press counts during the flight.
    PressPile(*puzzle, 8);
    EXPECT_EQ(Plays("sounds\\card_click.wav"), 1);
    puzzle->Update(0.1f);
    EXPECT_EQ(puzzle->held, Card(7, 0));
    puzzle->Update(0.1f);
    EXPECT_EQ(puzzle->held, -1);
    EXPECT_EQ(puzzle->piles[7].count, 2);
    EXPECT_EQ(puzzle->piles[1].count, 0);
    EXPECT_EQ(puzzle->clueCard, Card(5, 3));  // the clue stays

    // The clue card on the other row, or beside every pile, flies back too.
    for (int where : {12, -1}) {
        PressPile(*puzzle, 6);
        EXPECT_EQ(puzzle->held, Card(5, 3));
        if (where < 0)
            Press(*puzzle, 20, 300);
        else
            PressPile(*puzzle, where);
        Settle(*puzzle);
        EXPECT_EQ(puzzle->piles[6].count, 2) << where;
    }
    EXPECT_EQ(Plays("sounds\\card_wrong.wav"), 3);

    // On a free place of its row it stays, and the watch names the next.
    Script({1});
    PressPile(*puzzle, 6);
    PressPile(*puzzle, 3);
    EXPECT_EQ(Plays("sounds\\card_drop.wav"), 1);
    EXPECT_EQ(puzzle->fromPile, 3);
    Settle(*puzzle);
    EXPECT_EQ(puzzle->piles[3].count, 1);
    EXPECT_EQ(puzzle->piles[3].card[0], Card(5, 3));
    EXPECT_EQ(puzzle->piles[6].count, 1);
    EXPECT_EQ(puzzle->clueCard, Card(7, 0));
    EXPECT_TRUE(loop->Commands().empty());

    // The next clue for the top row on the filled place is wrong.
    Script({1});
    PressPile(*puzzle, 7);
    PressPile(*puzzle, 12);
    Settle(*puzzle);
    ASSERT_EQ(puzzle->clueCard, Card(4, 2));
    PressPile(*puzzle, 7);
    PressPile(*puzzle, 3);
    Settle(*puzzle);
    EXPECT_EQ(puzzle->piles[3].card[0], Card(5, 3));
    EXPECT_EQ(puzzle->piles[7].count, 1);
    EXPECT_EQ(Plays("sounds\\card_wrong.wav"), 4);
}

TEST_F(CardPuzzleTest, FillingBothRowsRunsTheWinEventOnce) {
    platform::SetRandomSource({});
    platform::SeedRandom(77);
    CCardPuzzle* puzzle = Make();
    for (int placed = 0; placed < 12; ++placed) {
        Settle(*puzzle);
        ASSERT_TRUE(loop->Commands().empty()) << placed;
        const int from = SourceOf(*puzzle, puzzle->clueCard);
        const int to = FreePlace(*puzzle, puzzle->clueSide);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0) << placed;  // the last clue always finds a free place
        PressPile(*puzzle, from);
        PressPile(*puzzle, to);
        Settle(*puzzle);
    }
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"tag cards_done 1", "scene node4_deck"}));
    for (int p = 6; p < 12; ++p) EXPECT_EQ(puzzle->piles[p].count, 0);
    // The watch ticked for the first clue and for each of the eleven after it.
    EXPECT_EQ(Plays("sounds\\watch.wav"), 12);
    EXPECT_EQ(Plays("sounds\\card_drop.wav"), 12);
}

TEST_F(CardPuzzleTest, PilesDrawTheirTopCardsInTheSceneFadeAndTheCardInHandFollowsThePointer) {
    Script(KnownDeal(0));
    CCardPuzzle* puzzle = Make();
    Settle(*puzzle);
    auto drawn = DrawnBy(*puzzle);
    ASSERT_EQ(drawn.size(), 6u);  // the top cards of the six sources
    EXPECT_EQ(drawn[0], std::make_tuple(182, 170, 255));

    PressPile(*puzzle, 6);
    gMouseX = 400.0f;
    gMouseY = 300.0f;
    drawn = DrawnBy(*puzzle);
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn.back(), std::make_tuple(370, 259, 255));

    // Halfway home on a wrong drop.
    Press(*puzzle, 400, 300);
    puzzle->Update(0.1f);
    drawn = DrawnBy(*puzzle);
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn.back(), std::make_tuple(276, 215, 255));
    // Not while a box is up; the piles draw in the scene's fade.
    pause->shown = 1;
    scene->fadingIn = true;
    scene->fadeAlpha = 100.0f;
    drawn = DrawnBy(*puzzle);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(std::get<2>(drawn[0]), 100);
}

}  // namespace
}  // namespace iface_test
