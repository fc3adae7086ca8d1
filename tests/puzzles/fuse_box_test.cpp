// The fuse box: the board read from the scene's paths, jacks put in and
// pulled out, the colours flowing along the joined wires, and the win.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/path.h"
#include "interface/interface_fixture.h"
#include "puzzles/fuse_box.h"

namespace iface_test {
namespace {

struct Tint {
    float r, g, b;
    bool operator==(const Tint&) const = default;
};
constexpr Tint kWhite{1, 1, 1}, kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

// Jack presses of the red row, feed to cable, and of the other rows.
constexpr std::array<std::pair<int, int>, 3> kRedJacks{{{225, 111}, {301, 111}, {377, 111}}};
constexpr std::pair<int, int> kGreenJack{225, 153};
constexpr std::array<std::pair<int, int>, 2> kBlueJacks{{{225, 195}, {301, 195}}};

class FuseBoxTest : public InterfaceTest {
protected:
    FuseBoxTest() {
        soundtest::WriteArchive("sounds", {
                                              {"sounds\\ui_click.wav", soundtest::WavOfMs(200)},
                                              {"sounds\\jack_place.wav", soundtest::WavOfMs(200)},
                                              {"sounds\\jack_remove.wav", soundtest::WavOfMs(200)},
                                          });
        Picture("scenes\\node12\\jack.png", 16, 16);
        Picture("scenes\\node12\\wire.png", 60, 8);
        Picture("scenes\\node12\\items\\jacks_inv.png", 120, 120);
        scene->factory = std::make_unique<CObjectFactory>();
        jack = AddPicture("jack.png", "scenes\\node12\\jack.png");
        AddNodePuzzle("fsp_fusebox", "Join the wires.");
        AddNodeEvent("fsp_fusebox", "tag fusebox_done 1");
    }

    CGameObject* AddPicture(const char* name, const char* path = "scenes\\node12\\wire.png") {
        auto* picture = new CSprite();
        picture->Create(path);
        CopyCut(picture->name, sizeof picture->name, name);
        // Not white, so the board's first tint shows.
        picture->material.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
        scene->factory->objects.push_back(picture);
        return picture;
    }
    CPath* AddPath(const char* name, int16_t type, const char* description, std::vector<std::pair<int, int>> points) {
        auto* path = new CPath();
        CopyCut(path->name, sizeof path->name, name);
        path->pathType = type;
        path->description = description;
        for (auto [x, y] : points) path->AddPoint(x, y);
        scene->factory->objects.push_back(path);
        return path;
    }
    // The red row: feed, two wires and cable_5 (or another end), ends on the lattice.
    void RedRow(const char* cable = "cable_5") {
        AddPath("path_red", 1, "red", {{150, 111}, {216, 111}});
        AddPath("path_w1", 0, "wire_1", {{235, 111}, {292, 111}});
        AddPath("path_w2", 0, "wire_2", {{311, 111}, {368, 111}});
        AddPath("path_c5", 2, cable, {{387, 111}, {450, 111}});
        wire1 = AddPicture("wire_1.png");
        wire2 = AddPicture("wire_2.png");
        cable5 = AddPicture((std::string(cable) + ".png").c_str());
    }
    void OtherRows() {
        AddPath("path_green", 1, "Green", {{150, 153}, {216, 153}});
        AddPath("path_c3", 2, "cable_3", {{235, 153}, {300, 153}});
        AddPath("path_blue", 1, "blue", {{150, 195}, {216, 195}});
        AddPath("path_w3", 0, "wire_3", {{235, 195}, {292, 195}});
        AddPath("path_c4", 2, "CABLE_4", {{311, 195}, {380, 195}});
        cable3 = AddPicture("cable_3.png");
        wire3 = AddPicture("wire_3.png");
        cable4 = AddPicture("cable_4.png");
    }
    // A board read afresh, its card never shown.
    CFuseBox* Board() {
        auto* board = new CFuseBox();
        scene->puzzle.reset(board);
        board->CPuzzle::Init("fsp_fusebox", scene);
        return board;
    }
    void Press(CFuseBox& board, std::pair<int, int> at) {
        gMouseX = float(at.first);
        gMouseY = float(at.second);
        board.OnLButtonDown(uint16_t(at.first), uint16_t(at.second));
    }
    static Tint TintOf(const CGameObject* picture) {
        return {picture->material.diffuse.r, picture->material.diffuse.g, picture->material.diffuse.b};
    }

    CGameObject* jack = nullptr;
    CGameObject *wire1 = nullptr, *wire2 = nullptr, *cable5 = nullptr;
    CGameObject *cable3 = nullptr, *wire3 = nullptr, *cable4 = nullptr;
};

TEST_F(FuseBoxTest, TheBoardIsReadFromThePathsInSceneOrder) {
    RedRow();
    AddPath("path_odd", 1, "purple", {{150, 400}, {216, 400}});
    AddPath("path_short", 0, "wire_9", {{500, 400}});  // one point: its second end takes no jack
    scene->puzzleLine = "fsp_fusebox";
    scene->CreatePuzzle();
    auto* board = dynamic_cast<CFuseBox*>(scene->puzzle.get());
    ASSERT_NE(board, nullptr);
    EXPECT_STREQ(board->name, "fsp_fusebox");
    EXPECT_STREQ(board->text, "Join the wires.");
    ASSERT_NE(board->Card(), nullptr);
    EXPECT_EQ(board->Card()->imageWidth, 120);
    EXPECT_EQ(board->jackPicture, jack);

    ASSERT_EQ(board->nodes.size(), 6u);
    const CFuseBox::Node& feed = *board->nodes[0];
    EXPECT_EQ(feed.type, 1);
    EXPECT_EQ(feed.colour, 1);
    EXPECT_EQ(feed.picture, nullptr);
    EXPECT_EQ(feed.usedA, 1);
    EXPECT_EQ(feed.endB.x, 216);
    const CFuseBox::Node& wire = *board->nodes[1];
    EXPECT_EQ(wire.picture, wire1);
    EXPECT_EQ(wire.endA.x, 235);
    EXPECT_EQ(wire.endB.x, 292);
    EXPECT_EQ(wire.usedA + wire.usedB, 0);
    const CFuseBox::Node& cable = *board->nodes[3];
    EXPECT_EQ(cable.picture, cable5);
    EXPECT_EQ(cable.endA.x, 387);
    EXPECT_EQ(cable.usedB, 1);
    EXPECT_EQ(board->nodes[4]->colour, 0);  // an unknown colour
    EXPECT_EQ(board->nodes[5]->usedB, 1);
    for (CGameObject* picture : {wire1, wire2, cable5}) EXPECT_EQ(TintOf(picture), kWhite);
    // While the card is up a press puts no jack in.
    Press(*board, kRedJacks[0]);
    EXPECT_TRUE(board->jacks.empty());
}

TEST_F(FuseBoxTest, JackPositionsSnapToTheBoardLattice) {
    const std::pair<int, int> xs[] = {{-5, 197}, {100, 197}, {197, 197}, {206, 197}, {207, 216}, {216, 216}, {330, 330}};
    for (auto [in, out] : xs) EXPECT_EQ(CFuseBox::SnapX(in), out) << in;
    const std::pair<int, int> ys[] = {{0, 90}, {90, 90}, {100, 90}, {101, 111}, {111, 111}, {121, 111}, {122, 132}};
    for (auto [in, out] : ys) EXPECT_EQ(CFuseBox::SnapY(in), out) << in;
}

TEST_F(FuseBoxTest, TheRedRunColoursAndSolvesInEveryOrderOfPlacing) {
    RedRow();
    std::array<int, 3> order{0, 1, 2};
    do {
        loop->Clear();
        CFuseBox* board = Board();
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_TRUE(loop->Commands().empty());
            Press(*board, kRedJacks[size_t(order[i])]);
            ASSERT_EQ(board->jacks.size(), i + 1);
        }
        for (CGameObject* picture : {wire1, wire2, cable5}) EXPECT_EQ(TintOf(picture), kRed) << order[0] << order[1];
        for (size_t n = 1; n < 4; ++n) EXPECT_EQ(board->nodes[n]->colour, 1);
        EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag fusebox_done 1"}) << order[0] << order[1];
        // Pulling a jack out never runs the check.
        loop->Clear();
        Press(*board, kRedJacks[2]);
        EXPECT_EQ(board->jacks.size(), 2u);
        EXPECT_EQ(TintOf(cable5), kWhite);
        EXPECT_TRUE(loop->Commands().empty());
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(Plays("sounds\\jack_place.wav"), 18);
}

TEST_F(FuseBoxTest, EveryFeedMustReachItsOwnCable) {
    RedRow();
    OtherRows();
    CFuseBox* board = Board();
    for (auto at : kRedJacks) Press(*board, at);
    Press(*board, kGreenJack);
    EXPECT_EQ(TintOf(cable3), kGreen);
    Press(*board, kBlueJacks[1]);
    EXPECT_EQ(TintOf(cable4), kWhite);  // the run is not fed yet
    EXPECT_TRUE(loop->Commands().empty());
    Press(*board, kBlueJacks[0]);
    EXPECT_EQ(TintOf(wire3), kBlue);
    EXPECT_EQ(TintOf(cable4), kBlue);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag fusebox_done 1"});
    // While the main loop is busy a press does nothing.
    Press(*board, kGreenJack);
    EXPECT_EQ(board->jacks.size(), 6u);
}

TEST_F(FuseBoxTest, AChainThatEndsInAWireOrTheWrongCableDoesNotSolve) {
    for (const char* cable : {"cable_3", "cable_5"}) {
        scene->factory = std::make_unique<CObjectFactory>();
        jack = AddPicture("jack.png", "scenes\\node12\\jack.png");
        RedRow(cable);
        CFuseBox* board = Board();
        Press(*board, kRedJacks[0]);
        Press(*board, kRedJacks[1]);
        EXPECT_EQ(TintOf(wire2), kRed);
        EXPECT_TRUE(loop->Commands().empty()) << cable;  // ends in a wire
        Press(*board, kRedJacks[2]);
        EXPECT_EQ(TintOf(cable5), kRed);
        EXPECT_EQ(loop->Commands().empty(), std::string(cable) == "cable_3") << cable;
        scene->puzzle.reset();
        loop->Clear();
    }
}

// Each feed joined straight to a cable end, the other two to their own: the
// board solves only when every feed has its own end, whichever feed is
// joined to a wrong one.
TEST_F(FuseBoxTest, EachFeedSolvesOnlyOnItsOwnCableEnd) {
    const struct {
        const char* feed;
        int16_t colour;
        const char* own;
        int y;
    } rows[] = {{"red", 1, "cable_5", 111}, {"green", 2, "cable_3", 153}, {"blue", 3, "cable_4", 195}};
    for (const auto& changed : rows) {
        for (const char* end : {"cable_3", "cable_4", "cable_5", "cable_1"}) {
            SCOPED_TRACE(std::string(changed.feed) + " to " + end);
            scene->factory = std::make_unique<CObjectFactory>();
            for (const auto& row : rows) {
                AddPath("path_feed", 1, row.feed, {{150, row.y}, {216, row.y}});
                AddPath("path_end", 2, &row == &changed ? end : row.own, {{235, row.y}, {300, row.y}});
            }
            loop->Clear();
            CFuseBox* board = Board();
            for (const auto& row : rows) Press(*board, {225, row.y});
            ASSERT_EQ(board->jacks.size(), 3u);
            for (size_t n = 0; n < 6; n += 2) EXPECT_EQ(board->nodes[n + 1]->colour, board->nodes[n]->colour);
            const bool own = std::string(end) == changed.own;
            EXPECT_EQ(loop->Commands(), own ? std::vector<std::string>{"tag fusebox_done 1"} : std::vector<std::string>{});
        }
    }
}

// A jack goes where a free end lies less than 8 whole pixels from each of
// two points 10 pixels either side of the press, across or down.
TEST_F(FuseBoxTest, AJackReachesEndsUpToSevenWholePixelsFromTenEachSide) {
    AddPath("path_a", 0, "wire_a", {{200, 300}, {300, 300}});
    AddPath("path_b", 0, "wire_b", {{320, 300}, {420, 300}});
    AddPath("path_c", 0, "wire_c", {{500, 200}, {500, 300}});
    AddPath("path_d", 0, "wire_d", {{500, 320}, {500, 420}});
    const struct {
        int x, y;
        bool possible;
    } presses[] = {
        {310, 300, true},  {317, 300, true},  {318, 300, false}, {303, 300, true},  {302, 300, false},
        {310, 307, true},  {310, 308, false}, {310, 293, true},  {310, 292, false}, {315, 306, true},
        {316, 306, false}, {500, 310, true},  {507, 310, true},  {508, 310, false}, {500, 317, true},
        {500, 318, false}, {493, 310, true},  {492, 310, false},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        loop->Clear();  // a board without feeds is solved by any jack
        CFuseBox* board = Board();
        EXPECT_EQ(board->JackPossible(p.x, p.y), p.possible);
        Press(*board, {p.x, p.y});
        EXPECT_EQ(board->jacks.size(), p.possible ? 1u : 0u);
    }
}

// A jack is pulled out by a press in the 20-by-20 box round the midpoint of
// its lattice positions, left and top edges in, right and bottom out.
TEST_F(FuseBoxTest, AJackIsPulledOutByAPressInsideItsBoxOnly) {
    AddPath("path_a", 0, "wire_a", {{200, 300}, {300, 300}});
    AddPath("path_b", 0, "wire_b", {{320, 300}, {420, 300}});
    // The ends snap to 292 and 311 across and 300 down: the midpoint is (301, 300).
    const struct {
        int x, y;
        bool pulled;
    } presses[] = {{301, 300, true}, {291, 300, true},  {290, 300, false}, {310, 300, true},
                   {311, 300, false}, {301, 290, true}, {301, 289, false}, {301, 309, true},
                   {301, 310, false}, {291, 290, true}, {310, 309, true},  {311, 310, false}};
    for (const auto& p : presses) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        loop->Clear();  // a board without feeds is solved by any jack
        CFuseBox* board = Board();
        Press(*board, {310, 300});
        ASSERT_EQ(board->jacks.size(), 1u);
        ASSERT_EQ(board->jacks[0]->x1 + (board->jacks[0]->x2 - board->jacks[0]->x1) / 2, 301);
        loop->Clear();
        Press(*board, {p.x, p.y});
        EXPECT_EQ(board->jacks.size(), p.pulled ? 0u : 1u);
    }
}

// A row of three wires between the red feed and its cable, across or down
// the board and fed from either end, each wire's first point on the feed's
// side. Every run of six presses on the row's four jack places (each puts a
// jack in or pulls it out): after each press what the jacks in place join
// to the feed is red and the rest white, and a jack that completes the row
// solves it.
TEST_F(FuseBoxTest, AnyRowOfWiresColoursAsFarAsItsJacksReachWhateverWasPlacedAndPulledBefore) {
    // Places along the row; slot i runs from kFrom[i] to kTo[i], jack j
    // joins slots j and j + 1.
    const int kFrom[5] = {150, 235, 311, 387, 463}, kTo[5] = {216, 292, 368, 444, 520};
    const int kJack[4] = {225, 301, 377, 453};
    constexpr int kPresses = 6;
    const struct {
        const char* what;
        bool down, fromStart;
    } layouts[] = {{"across, fed from the left", false, true},
                   {"across, fed from the right", false, false},
                   {"down, fed from the top", true, true},
                   {"down, fed from the bottom", true, false}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        auto at = [&](int along) { return layout.down ? std::pair{300, along} : std::pair{along, 111}; };
        // The slot's two places, the feed's side first.
        auto slot = [&](int i) {
            return layout.fromStart ? std::vector{at(kFrom[i]), at(kTo[i])} : std::vector{at(kTo[i]), at(kFrom[i])};
        };
        scene->factory = std::make_unique<CObjectFactory>();
        const int feedSlot = layout.fromStart ? 0 : 4, cableSlot = 4 - feedSlot;
        for (int i = 0; i < 5; ++i) {
            if (i == feedSlot)
                AddPath("path_red", 1, "red", slot(i));
            else if (i == cableSlot)
                AddPath("path_c5", 2, "cable_5", slot(i));  // its end, the first point, faces the row
            else
                AddPath("path_w", 0, "wire", slot(i));
        }
        // Red where the jacks in place join a slot to the feed.
        auto reached = [&](const std::array<bool, 4>& placed) {
            std::vector<int16_t> want(5, 0);
            want[size_t(feedSlot)] = 1;
            const int step = layout.fromStart ? 1 : -1;
            for (int i = feedSlot; i + step >= 0 && i + step <= 4 && placed[size_t(std::min(i, i + step))]; i += step)
                want[size_t(i + step)] = 1;
            return want;
        };
        int failures = 0;
        for (int run = 0; run < (1 << (2 * kPresses)) && failures < 3; ++run) {
            loop->Clear();
            CFuseBox* board = Board();
            std::array<bool, 4> placed{};
            std::string presses;
            for (int k = 0; k < kPresses; ++k) {
                const int j = (run >> (2 * k)) & 3;
                presses += std::to_string(j);
                Press(*board, at(kJack[j]));
                placed[size_t(j)] = !placed[size_t(j)];
                std::vector<int16_t> colours;
                for (const auto& node : board->nodes) colours.push_back(node->colour);
                const bool solves = placed[0] && placed[1] && placed[2] && placed[3] && placed[size_t(j)];
                if (colours != reached(placed) || loop->Commands().size() != (solves ? 1u : 0u)) {
                    ADD_FAILURE() << "after presses " << presses;
                    ++failures;
                    break;
                }
                loop->Clear();  // the win's script has run
            }
        }
    }
}

TEST_F(FuseBoxTest, PullingAJackWhitensTheRunDownstreamAndPuttingItBackSolvesAgain) {
    RedRow();
    OtherRows();
    CFuseBox* board = Board();
    for (auto at : kRedJacks) Press(*board, at);
    Press(*board, kRedJacks[1]);  // the middle jack's box holds its press
    ASSERT_EQ(board->jacks.size(), 2u);
    EXPECT_EQ(Plays("sounds\\jack_remove.wav"), 1);
    EXPECT_EQ(TintOf(wire1), kRed);
    EXPECT_EQ(TintOf(wire2), kWhite);
    EXPECT_EQ(TintOf(cable5), kWhite);
    EXPECT_EQ(board->nodes[2]->colour, 0);
    // The first jack: the rest of the run goes white, its links stay.
    Press(*board, kRedJacks[0]);
    EXPECT_EQ(TintOf(wire1), kWhite);
    EXPECT_EQ(board->nodes[0]->next, nullptr);
    // Putting both back colours the run again; pulling never ran the check.
    Press(*board, kRedJacks[1]);
    Press(*board, kRedJacks[0]);
    for (CGameObject* picture : {wire1, wire2, cable5}) EXPECT_EQ(TintOf(picture), kRed);
    // A press beside every jack and every pair of ends does nothing.
    Press(*board, {600, 300});
    EXPECT_EQ(board->jacks.size(), 3u);
    EXPECT_TRUE(loop->Commands().empty());  // green and blue are not joined
    Press(*board, kGreenJack);
    for (auto at : kBlueJacks) Press(*board, at);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag fusebox_done 1"});
}

TEST_F(FuseBoxTest, AFeedJoinedFromTheOtherSideStillColoursAndLetsGoOfIt) {
    // The feed on the right: the wire is the jack's first node.
    AddPath("path_red", 1, "red", {{400, 111}, {311, 111}});
    AddPath("path_w1", 0, "wire_1", {{235, 111}, {292, 111}});
    wire1 = AddPicture("wire_1.png");
    CFuseBox* board = Board();
    Press(*board, {301, 111});
    EXPECT_EQ(TintOf(wire1), kRed);
    EXPECT_EQ(board->nodes[0]->next, board->nodes[1].get());
    Press(*board, {301, 111});
    EXPECT_TRUE(board->jacks.empty());
    EXPECT_EQ(TintOf(wire1), kWhite);
    EXPECT_EQ(board->nodes[0]->next, nullptr);
}

TEST_F(FuseBoxTest, DiagonalEndsAndTheEndsOfFeedsAndCablesTakeNoJack) {
    AddPath("path_a", 0, "wire_a", {{400, 300}, {500, 300}});
    AddPath("path_b", 0, "wire_b", {{520, 320}, {600, 400}});  // 20 across and 20 down
    AddPath("path_feed", 1, "red", {{300, 450}, {250, 450}});  // its first point
    AddPath("path_c", 0, "wire_c", {{320, 450}, {330, 500}});
    AddPath("path_end", 2, "cable_5", {{100, 480}, {200, 480}});  // its second point
    AddPath("path_d", 0, "wire_d", {{220, 480}, {230, 540}});
    CFuseBox* board = Board();
    int possible = 0;
    for (int y = 260; y <= 520; ++y)
        for (int x = 180; x <= 560; ++x) possible += board->JackPossible(x, y) ? 1 : 0;
    EXPECT_EQ(possible, 0);
}

TEST_F(FuseBoxTest, JacksDrawCentredOnTheirLatticeMidpointsWithAFaintOneUnderThePointer) {
    RedRow();
    CFuseBox* board = Board();
    Press(*board, kRedJacks[0]);
    gMouseX = 301.0f;
    gMouseY = 111.0f;
    // The placed jack (216..235 on the lattice), then where one could go.
    EXPECT_EQ(DrawnBy(*board), (std::vector<std::tuple<int, int, int>>{{217, 103, 255}, {293, 103, 128}}));
    gMouseX = 600.0f;
    EXPECT_EQ(DrawnBy(*board).size(), 1u);
    board->ShowOverlay("scenes\\node12\\items\\jacks_inv.png");
    for (const auto& drawn : DrawnBy(*board)) EXPECT_NE(std::get<2>(drawn), 128);
}

}  // namespace
}  // namespace iface_test
