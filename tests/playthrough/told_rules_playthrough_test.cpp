// The rules a player meets in the sample's puzzles, played through the real
// program: what each puzzle does that its card, its board or a remark tells.
// The ball's gutter sounds and is remarked on; a drag does not put a book
// down; a key hangs from a click in the frame drawn under its hook and not
// from one on the peg; a wrong pin of the course stands until a later one,
// and the remark names no hazard wrongly; the fuse box's labels decide its
// wiring; the crate's
// display shows the digits keyed in; Quorvel, once woken, opens his door to
// a click on it; and the pointer's tip is where a click lands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/path.h"
#include "playthrough_harness.h"
#include "puzzles/ball_game.h"
#include "puzzles/book_puzzle.h"
#include "puzzles/counted_puzzles.h"
#include "puzzles/crate_lock.h"
#include "puzzles/fuse_box.h"
#include "puzzles/key_board.h"
#include "puzzles/push_pin.h"
#include "runtime/dialogue.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "room_steps.h"
#include "sample_steps.h"
#include "vault_steps.h"

using namespace playthrough;

namespace {

constexpr Point kWorkshop{105, 194};  // in the vault
constexpr Point kKnocker{160, 227};   // in the workshop
constexpr Point kDoorstepWindow{400, 136}, kDoorstepDoor{400, 330};

// Where a feed's colour ends: the description of the last node of its chain.
std::string ChainEnd(const CFuseBox& board, const char* feed) {
    for (const auto& node : board.nodes) {
        if (node->type != 1 || node->path == nullptr || node->path->description != feed) continue;
        const CFuseBox::Node* last = node.get();
        for (int guard = 0; last->next != nullptr && guard < 64; ++guard) last = last->next;
        return last->type == 2 && last->path != nullptr ? last->path->description : std::string();
    }
    return "no feed " + std::string(feed);
}

// How many pixels of the frame inside the rectangle are near the colour.
int PixelsNear(const std::vector<uint32_t>& frame, int left, int top, int right, int bottom, uint32_t rgb,
               int tolerance) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (PixelNear(frame, x, y, rgb, tolerance)) ++count;
    return count;
}

CBallGame* Board() { return PuzzleIn<CBallGame>("node2_ball"); }

}  // namespace

TEST(ToldRulesPlaythrough, TheBallDropsIntoTheGutterWithASoundAndARemarkAndStartsAgain) {
    Game game;
    std::string card;
    bool inGutter = false, gutterSounded = false, remarked = false, backAtStart = false;

    Script script;
    ContinueIntoTheVault(game, script);
    EnterPuzzle<CBallGame>(script, kVaultBall.x, kVaultBall.y, "node2_ball")
        .Do("read the card", [&] { card = Board()->text; })
        // Row 8 is open to the left edge: the ball rolls into the gutter.
        .Key(platform::vk::Left)
        .Until("the ball stopped",
               [] { return Board() && Board()->direction == CBallGame::kIdle && Board()->cell != CBallGame::kStartCell; },
               kSteps)
        .Do("in the gutter", [&] {
            inGutter = Board()->grid[Board()->cell] == CBallGame::kGutter;
            gutterSounded = Playing("sounds\\ball_gutter.wav");
        })
        .Until("the remark", [&] { return remarked = RowUp("ball_gutter")(); }, 2 * kSteps)
        .Until("the ball back at the start",
               [&] { return backAtStart = Settled() && Board() && Board()->cell == CBallGame::kStartCell; },
               20 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_NE(card.find("gutter"), std::string::npos) << card;
    EXPECT_NE(card.find("restarts"), std::string::npos) << card;
    EXPECT_TRUE(inGutter);
    EXPECT_TRUE(gutterSounded);
    EXPECT_TRUE(remarked);
    EXPECT_TRUE(backAtStart);
}

TEST(ToldRulesPlaythrough, TheShelfsCardTellsThatAClickTakesABookAndAClickSetsItDown) {
    Game game;
    std::string card;
    int16_t heldAfterDrag = -2;
    bool placedByClick = false;
    const Point home{70, 150}, place{267, 177};  // book 1 beside the shelf, and a place it fits

    Script script;
    ContinueIntoTheVault(game, script);
    EnterPuzzle<CBookPuzzle>(script, kVaultShelf.x, kVaultShelf.y, "node2_shelf")
        .Do("read the card", [&] { card = PuzzleIn<CBookPuzzle>("node2_shelf")->text; })
        // A drag: the press takes the book, the release leaves it in hand.
        .Press(home.x, home.y)
        .Move(place.x, place.y)
        .Frames(2)
        .Release(place.x, place.y)
        .Frames(5)
        .Do("after the drag", [&] { heldAfterDrag = PuzzleIn<CBookPuzzle>("node2_shelf")->held; })
        // The click the card asks for sets it down.
        .Click(place.x, place.y)
        .Until("the book in the shelf",
               [&] {
                   const CBookPuzzle* shelf = PuzzleIn<CBookPuzzle>("node2_shelf");
                   return placedByClick = shelf && shelf->held == -1 && shelf->books[0].placed != 0;
               },
               kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_NE(card.find("Click a book, then its place"), std::string::npos) << card;
    EXPECT_NE(card.find("a drag does not set it down"), std::string::npos) << card;
    EXPECT_NE(card.find("No overlaps"), std::string::npos) << card;
    EXPECT_EQ(heldAfterDrag, 0);
    EXPECT_TRUE(placedByClick);
}

TEST(ToldRulesPlaythrough, AKeyHangsFromAClickInTheFrameDrawnUnderItsHookNotOnThePeg) {
    Game game;
    std::string card;
    bool framesDrawn = false, missedOnPeg = false, hungInFrame = false;
    std::string framesMissing;
    const int hook = 0, key = kHookKey[hook];
    const uint32_t kFrameColour = 0xA08A60;

    Script script;
    SaveAtTheStartOf(game, 3, "node3_room");
    ContinueTo(script, "node3_room");
    EnterPuzzle<CKeyBoard>(script, kRoomKeys.x, kRoomKeys.y, "node3_keys")
        .Move(700, 340)
        .Frames(2)
        .Do("read the card and the board", [&] {
            card = PuzzleIn<CKeyBoard>("node3_keys")->text;
            // Each hook's frame edges lie on the rectangle where a click
            // hangs a key: 0 to 38 pixels right of the hook, 11 to 74 below.
            const std::vector<uint32_t> frame = ReadFrame();
            framesDrawn = !frame.empty();
            for (int h = 0; h < 10; ++h) {
                const int x = kHookX[h], y = kHookY[h];
                const bool drawn = PixelNear(frame, x, y + 40, kFrameColour) &&
                                   PixelNear(frame, x + 38, y + 40, kFrameColour) &&
                                   PixelNear(frame, x + 19, y + 11, kFrameColour) &&
                                   PixelNear(frame, x + 19, y + 74, kFrameColour) &&
                                   !PixelNear(frame, x + 19, y + 40, kFrameColour);
                if (!drawn) framesMissing += " " + std::to_string(h);
            }
            framesDrawn = framesDrawn && framesMissing.empty();
        })
        // A click on the peg: the key goes home.
        .Click(KeyX(key), kKeyY)
        .Until("the key held", [key] { return PuzzleIn<CKeyBoard>("node3_keys")->heldKey == key; }, kSteps)
        .Click(kHookX[hook] + 15, kHookY[hook] + 4)
        .Until("the key home again",
               [&] {
                   const CKeyBoard* keys = PuzzleIn<CKeyBoard>("node3_keys");
                   return missedOnPeg = keys->heldKey == -1 && keys->hookKeys[hook] == -1;
               },
               kSteps)
        // A click in the middle of its frame hangs it.
        .Click(KeyX(key), kKeyY)
        .Until("the key held again", [key] { return PuzzleIn<CKeyBoard>("node3_keys")->heldKey == key; }, kSteps)
        .Click(kHookX[hook] + 19, kHookY[hook] + 43)
        .Until("the key on its hook",
               [&] {
                   const CKeyBoard* keys = PuzzleIn<CKeyBoard>("node3_keys");
                   return hungInFrame = keys->heldKey == -1 && keys->hookKeys[hook] == key;
               },
               kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_NE(card.find("click in the frame under its hook"), std::string::npos) << card;
    EXPECT_NE(card.find("not on the peg"), std::string::npos) << card;
    EXPECT_TRUE(framesDrawn) << "hooks without their frame:" << framesMissing;
    EXPECT_TRUE(missedOnPeg);
    EXPECT_TRUE(hungInFrame);
}

namespace {

// Which hazards a remark names: both or neither may be right for any wrong
// course, one alone not, since the puzzle picks the remark at random.
bool NamesOneHazardAlone(const std::string& text) {
    const bool rocks = text.find("rock") != std::string::npos, shoals = text.find("shoal") != std::string::npos;
    return rocks != shoals;
}

}  // namespace

TEST(ToldRulesPlaythrough, AWrongCourseIsJudgedAtALaterPinAndItsRemarkNamesNoHazardWrongly) {
    Game game;
    std::string card, remark;
    std::vector<std::string> remarkTexts;
    int16_t picksAfterWrongPin = -1;
    const Point wrongFirst{531 - 16, 220 + 72};  // step 1's second spot, beside the rocks

    Script script;
    SaveAtTheStartOf(game, 3, "node3_room");
    ContinueTo(script, "node3_room");
    EnterPuzzle<CPushPin>(script, kRoomCourse.x, kRoomCourse.y, "node3_course")
        .Do("read the card and the remarks", [&] {
            card = PuzzleIn<CPushPin>("node3_course")->text;
            for (const auto& row : gNodeDialogue)
                if (row->conversation == std::string("19e05") || row->conversation == std::string("19e06"))
                    remarkTexts.push_back(row->text);
        })
        .Click(wrongFirst.x, wrongFirst.y)
        .Frames(30)
        .Do("the wrong pin stands", [&] { picksAfterWrongPin = PuzzleIn<CPushPin>("node3_course")->pickCount; })
        .Click(kPinX[1], kPinY[1])
        .Until("the remark", [&] { return !(remark = LineShown()).empty(); }, 2 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_NE(card.find("wrong pins show later"), std::string::npos) << card;
    EXPECT_EQ(picksAfterWrongPin, 1);
    EXPECT_TRUE(remark == "19e05" || remark == "19e06") << remark;
    ASSERT_EQ(remarkTexts.size(), 2u);
    for (const std::string& text : remarkTexts) EXPECT_FALSE(NamesOneHazardAlone(text)) << text;
}

TEST(ToldRulesPlaythrough, TheFuseBoxsLabelsDecideItsWiringNotTheRowsStraightAcross) {
    Game game;
    std::string card;
    std::vector<std::string> straightEnds;
    bool wonStraight = true, cleared = false;
    int16_t fuseDone = -1;
    const int rows[3] = {153, 237, 321};

    Script script;
    ContinueIntoTheVault(game, script);
    EnterPuzzle<CFuseBox>(script, kVaultFuse.x, kVaultFuse.y, "node2_fusebox")
        .Do("read the card", [&] { card = PuzzleIn<CFuseBox>("node2_fusebox")->text; });
    // Every row joined straight across, as the old board was won.
    for (int y : rows)
        for (int x : {225, 415}) script.Until("the board is free", Settled, kSteps).Click(x, y).Frames(1);
    script.Frames(30).Do("the straight board", [&] {
        const CFuseBox* board = PuzzleIn<CFuseBox>("node2_fusebox");
        wonStraight = board == nullptr || GetNodeTag("fuse_done") != 0;
        if (board)
            for (const char* feed : {"red", "green", "blue"}) straightEnds.push_back(ChainEnd(*board, feed));
    });
    // Pulled out again, then the crossing leads the labels ask for.
    for (int y : rows)
        for (int x : {225, 415}) script.Until("the board is free", Settled, kSteps).Click(x, y).Frames(1);
    script.Do("no jack left", [&] {
        const CFuseBox* board = PuzzleIn<CFuseBox>("node2_fusebox");
        cleared = board && board->jacks.empty();
    });
    for (const Point& jack : kFuseJacks)
        script.Until("the board is free", [] { return Settled() || SettledIn("node2_vault")(); }, kSteps)
            .Click(jack.x, jack.y)
            .Frames(1);
    script.Until("every feed at its cable, back in the vault",
                 [&] { return VaultWith("fuse_done")() && (fuseDone = GetNodeTag("fuse_done")) == 1; }, 2 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_NE(card.find("red to cable 5, green to cable 3, blue to cable 4"), std::string::npos) << card;
    EXPECT_FALSE(wonStraight);
    EXPECT_EQ(straightEnds, (std::vector<std::string>{"cable_3", "cable_4", "cable_5"}));
    EXPECT_TRUE(cleared);
    EXPECT_EQ(fuseDone, 1);
}

TEST(ToldRulesPlaythrough, TheCratesDisplayShowsTheDigitsKeyedIn) {
    Game game;
    std::string shownAfterThree;
    int goldBefore = -1, goldAfterThree = -1, goldWhenOpen = -1;
    const uint32_t kGold = 0xFFDC8C;
    const int left = 250, top = 282, right = 552, bottom = 326;  // the display
    auto press = [](Script& script, int digit) {
        const int x = 250 + 62 * (digit % 5) + 27, y = 152 + 62 * (digit / 5) + 27;
        script.Until("the keypad is free", SettledIn("node2_crate"), kSteps).Click(x, y).Frames(1);
    };

    Script script;
    ContinueIntoTheVault(game, script)
        .Click(kVaultCrate.x, kVaultCrate.y)
        .Until("the crate", [] { return Settled() && PuzzleIn<CCrateLock>("node2_crate"); }, 2 * kSteps)
        .Move(700, 450)
        .Frames(2)
        .Do("the empty display", [&] { goldBefore = PixelsNear(ReadFrame(), left, top, right, bottom, kGold, 40); });
    for (int digit : {4, 7, 1}) press(script, digit);
    script.Until("the keypad is free", SettledIn("node2_crate"), kSteps)
        .Move(700, 450)
        .Frames(2)
        .Do("three digits keyed", [&] {
            shownAfterThree = PuzzleIn<CCrateLock>("node2_crate")->DisplayText();
            goldAfterThree = PixelsNear(ReadFrame(), left, top, right, bottom, kGold, 40);
        });
    for (int digit : {9, 2}) press(script, digit);
    script.Until("the crate open", [] { return SettledIn("node2_crate")() && GetNodeTag("crate_open") == 1; }, kSteps)
        .Move(700, 450)
        .Frames(2)
        .Do("the open crate", [&] { goldWhenOpen = PixelsNear(ReadFrame(), left, top, right, bottom, kGold, 40); });

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(goldBefore, 0);
    EXPECT_EQ(shownAfterThree, "4 7 1");
    EXPECT_GT(goldAfterThree, 20);
    // The open crate stands where the display was; no digits over it.
    EXPECT_EQ(goldWhenOpen, 0);
}

TEST(ToldRulesPlaythrough, OnceWokenQuorvelOpensHisDoorToAClickOnIt) {
    Game game;
    std::string asleep, woken;
    bool doorOpen = false;
    int16_t doorOpened = -1;

    Script script;
    ContinueIntoTheVault(game, script)
        .Click(kWorkshop.x, kWorkshop.y)
        .Until("the workshop", SettledIn("node2_workshop"), 2 * kSteps);
    EnterPuzzle<CWiiKnock>(script, kKnocker.x, kKnocker.y, "node2_knock");
    for (int i = 0; i < 3; ++i)
        script.Until("the knocker is free",
                     [i] {
                         auto* knock = PuzzleIn<CWiiKnock>("node2_knock");
                         return knock && Settled() && knock->count == i && knock->state == 0;
                     },
                     kSteps)
            .Click(420, 260)
            .Frames(2);
    script.Until("nobody answers", [] { return LineShown() == "7b02"; }, 2 * kSteps)
        .Click(400, 560)
        .Until("the doorstep", SettledIn("node7_7b"), 2 * kSteps)
        // The door before he wakes: he does not hear it.
        .Click(kDoorstepDoor.x, kDoorstepDoor.y)
        .Until("the remark at the door", [&] { return !(asleep = LineShown()).empty(); }, 2 * kSteps)
        .Click(400, 560)
        .Until("the doorstep again", SettledIn("node7_7b"), 20 * kSteps)
        // The pebble wakes him, and the remark says where to go on.
        .Click(kDoorstepWindow.x, kDoorstepWindow.y)
        .Until("he wakes", [&] { return !(woken = LineShown()).empty(); }, 2 * kSteps)
        .Click(400, 560)
        .Until("the doorstep after waking him", SettledIn("node7_7b"), 20 * kSteps)
        .Click(kDoorstepDoor.x, kDoorstepDoor.y)
        .Until("the open door",
               [&] { return doorOpen = SceneName() == "node7_door" && gInterface->fadeMode == 0; }, 2 * kSteps)
        .Until("the workshop after the door",
               [&] { return SettledIn("node2_workshop")() && (doorOpened = GetNodeTag("door_opened")) == 1; },
               20 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(asleep, "7b05");
    EXPECT_EQ(woken, "7b06");
    EXPECT_TRUE(doorOpen);
    EXPECT_EQ(doorOpened, 1);
}

TEST(ToldRulesPlaythrough, ThePointersTipIsThePointWhereAClickLands) {
    Game game;
    std::vector<uint32_t> without, with;
    const Point at{600, 420};  // on the cellar's floor

    Script script;
    SaveAtTheStartOf(game, 2, "node2_cellar");
    ContinueTo(script, "node2_cellar")
        .Move(at.x, at.y)
        .Frames(3)
        .Do("the game's own pointer off", [&] {
            gGameState->options.ownCursor = 0;
        })
        .Frames(3)
        .Do("the scene alone", [&] { without = ReadFrame(); })
        .Do("the game's own pointer on", [] { gGameState->options.ownCursor = 1; })
        .Frames(3)
        .Do("the scene with the pointer", [&] { with = ReadFrame(); });

    EXPECT_EQ(game.Play(script), 0);
    ASSERT_FALSE(without.empty());
    ASSERT_EQ(with.size(), without.size());
    auto pixel = [](const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * 800 + size_t(x)] & 0xFFFFFF; };
    auto covered = [&](int x, int y) { return pixel(with, x, y) != pixel(without, x, y); };
    // The arrow's dark outline on the very point, its white body just inside
    // the tip, and nothing of it above or left of the point.
    EXPECT_TRUE(PixelNear(with, at.x, at.y, 0x1B1230, 24));
    EXPECT_TRUE(PixelNear(with, at.x + 1, at.y + 4, 0xFFFFFF, 24));
    for (const Point& outside : {Point{at.x - 1, at.y - 1}, Point{at.x - 1, at.y + 5}, Point{at.x + 5, at.y - 1}})
        EXPECT_FALSE(covered(outside.x, outside.y)) << outside.x - at.x << ", " << outside.y - at.y;
}
