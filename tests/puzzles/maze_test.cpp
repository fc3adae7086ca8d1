// The walking maze: corridors from the scene's paths, moves and turns, the
// end event, and the darkness around the lit window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/path.h"
#include "engine/sprite.h"
#include "interface/interface_fixture.h"
#include "puzzles/maze.h"
#include "support/node_tags.h"

namespace iface_test {
namespace {

class MazeTest : public ::testing::Test, public InterfaceWorld {
protected:
    MazeTest() : InterfaceWorld({"sounds\\metal_walk.wav"}) {
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        // A corridor right from the start, a junction at (300, 300) with one
        // corridor up and the end corridor on to the right.
        AddPath(1, {{100, 300}, {300, 300}});
        AddPath(0, {{300, 300}, {300, 100}});
        AddPath(2, {{300, 300}, {500, 300}});
        figure = AddSprite("belvina_maze", 40, 60);
        glow = AddSprite("maze_glow", 256, 256);
        AddNodeEvent("maze1_done", "tag first_way_out");
        AddNodeEvent("maze2_done", "tag second_way_out");
        maze = new CMaze();
        scene->puzzle.reset(maze);
        maze->Init("maze", scene);
        maze->cardState = 0;
    }
    void AddPath(int16_t type, const std::vector<ObjectPoint>& points) {
        auto* path = new CPath();
        path->pathType = type;
        path->polygon = points;
        scene->factory->objects.push_back(path);
    }
    CSprite* AddSprite(const char* objectName, int16_t w, int16_t h) {
        auto* sprite = new CSprite();
        CopyCut(sprite->name, sizeof sprite->name, objectName);
        sprite->imageWidth = w;
        sprite->imageHeight = h;
        scene->factory->objects.push_back(sprite);
        return sprite;
    }
    // Updates of `dt` until the walker stands still, at most `limit`.
    int RunUntilStill(float dt, int limit = 200) {
        int frames = 0;
        while ((maze->moving || maze->turning) && frames < limit) {
            maze->Update(dt);
            ++frames;
        }
        return frames;
    }
    void WalkTo300() {
        maze->OnKeyDown('d');
        RunUntilStill(0.1f);
        ASSERT_EQ(maze->x, 300.0f);
    }
    CSprite* figure = nullptr;
    CSprite* glow = nullptr;
    CMaze* maze = nullptr;
};

TEST_F(MazeTest, CorridorsComeFromThePathsAndTheWalkerStartsOnTheStartPath) {
    ASSERT_EQ(maze->segments.size(), 3u);
    EXPECT_EQ(maze->segments[0]->direction, 90);
    EXPECT_EQ(maze->segments[1]->direction, 0);
    EXPECT_EQ(maze->segments[2]->kind, 2);
    EXPECT_EQ(maze->x, 100.0f);
    EXPECT_EQ(maze->heading, 90.0f);
    EXPECT_EQ(figure->position.x, 80.0f);
    EXPECT_EQ(figure->position.y, 270.0f);
    EXPECT_EQ(glow->position.x, 100.0f - 128.0f);
    EXPECT_EQ(maze->name[0], '\0');
    // Up to 4 pixels across is upright; 5 is across.
    CMaze::MazeSegment s{10, 10, 14, 50};
    EXPECT_EQ(CMaze::SegmentDirection(s), 180);
    s.x2 = 15;
    EXPECT_EQ(CMaze::SegmentDirection(s), 90);
    s.x2 = 5;
    EXPECT_EQ(CMaze::SegmentDirection(s), 270);
}

TEST_F(MazeTest, TheFigureWalksToTheJunctionAndTurnsBeforeGoingUp) {
    EXPECT_FALSE(maze->CanMove(0));  // no corridor up from the start
    maze->OnKeyDown('d');
    EXPECT_EQ(maze->moving, 1);
    EXPECT_EQ(maze->turning, 0);
    maze->Update(0.4f);
    EXPECT_EQ(maze->x, 200.0f);
    EXPECT_TRUE(Plays("sounds\\metal_walk.wav") >= 1);
    maze->Update(0.5f);
    EXPECT_EQ(maze->x, 300.0f);
    EXPECT_EQ(maze->atPoint, 1);
    // Up from the junction: a quarter turn anticlockwise at 500 a second.
    maze->OnKeyDown('w');
    EXPECT_EQ(maze->turning, 1);
    EXPECT_EQ(maze->turnSign, -1);
    EXPECT_EQ(maze->turnSpeed, 500.0f);
    maze->Update(0.1f);
    EXPECT_FLOAT_EQ(maze->heading, 40.0f);
    EXPECT_EQ(maze->y, 300.0f);  // the move waits for the turn
    maze->Update(0.1f);
    EXPECT_EQ(maze->heading, 0.0f);
    EXPECT_FLOAT_EQ(figure->rotation.roll, 0.0f);
    maze->Update(0.4f);
    EXPECT_EQ(maze->y, 200.0f);
    // Midway only the corridor's own two ways are open.
    EXPECT_FALSE(maze->CanMove(90));
    EXPECT_TRUE(maze->CanMove(180));
}

TEST_F(MazeTest, TurnsTakeTheWaysRoundTheirTableGives) {
    struct Case {
        float from;
        int to;
        int sign;
        float speed;
        float startHeading;
        int16_t targetHeading;
    };
    const Case cases[] = {
        {90, 270, 1, 750, 90, 270}, {270, 0, 1, 500, 270, 360}, {0, 270, -1, 500, 360, 270},
        {180, 0, -1, 750, 180, 0},  {0, 180, 1, 750, 0, 180},   {270, 90, -1, 750, 270, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.from)) + " to " + std::to_string(c.to));
        maze->heading = c.from;
        maze->chosen = maze->segments[0].get();
        maze->StartMove(c.to);
        EXPECT_EQ(maze->turnSign, c.sign);
        EXPECT_EQ(maze->turnSpeed, c.speed);
        EXPECT_EQ(maze->heading, c.startHeading);
        EXPECT_EQ(maze->targetHeading, c.targetHeading);
        maze->moving = 0;
        RunUntilStill(0.05f);
        EXPECT_EQ(maze->heading, float(c.to));
    }
}

TEST_F(MazeTest, TheEndOfTheEndCorridorRunsTheDoneEvent) {
    AddNodeTag("maze1_done", 0);
    WalkTo300();
    maze->OnKeyDown('d');  // on along the end corridor
    RunUntilStill(0.1f);
    EXPECT_EQ(maze->x, 500.0f);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag first_way_out"});
    EXPECT_EQ(Plays("sounds\\metal_walk.wav"), 0);
    SetNodeTag("maze1_done", 1);
    maze->OnAction("skip", "");
    EXPECT_EQ(loop->Commands().back(), "tag second_way_out");
}

// The event comes on the frame the walker reaches the far end, not while it
// walks there.
TEST_F(MazeTest, TheDoneEventWaitsForTheWalkerToReachTheEnd) {
    AddNodeTag("maze1_done", 0);
    WalkTo300();
    maze->OnKeyDown('d');
    EXPECT_TRUE(loop->Commands().empty());
    for (int frame = 1; frame <= 8; ++frame) {
        maze->Update(0.1f);  // 25 pixels a frame: 500 is reached on the eighth
        SCOPED_TRACE(frame);
        if (frame < 8) {
            EXPECT_LT(maze->x, 500.0f);
            EXPECT_TRUE(loop->Commands().empty());
            EXPECT_EQ(Plays("sounds\\metal_walk.wav"), 1);
        } else {
            EXPECT_EQ(maze->x, 500.0f);
            EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag first_way_out"});
        }
    }
    EXPECT_EQ(Plays("sounds\\metal_walk.wav"), 0);
}

// A reversal in the middle of a turn across up: the heading and its target
// stay in 0..360, so the next move the same way needs no turn and walks with
// its sound from the first frame.
TEST_F(MazeTest, AReversalInMidTurnKeepsTheHeadingInItsRange) {
    AddPath(0, {{300, 100}, {150, 100}});  // left from the top
    AddPath(0, {{300, 100}, {450, 100}});  // right from the top
    maze = new CMaze();
    scene->puzzle.reset(maze);
    maze->Init("maze", scene);
    maze->cardState = 0;
    WalkTo300();
    maze->OnKeyDown('w');
    RunUntilStill(0.05f);
    ASSERT_EQ(maze->y, 100.0f);
    ASSERT_EQ(maze->heading, 0.0f);
    maze->OnKeyDown('a');  // anticlockwise from 360 toward 270
    maze->Update(0.05f);
    ASSERT_FLOAT_EQ(maze->heading, 335.0f);
    maze->OnKeyDown('d');  // back clockwise across up toward 90
    EXPECT_EQ(maze->turnSign, 1);
    EXPECT_GE(maze->targetHeading, 0);
    EXPECT_LE(maze->targetHeading, 360);
    for (int i = 0; i < 40 && (maze->turning || maze->moving); ++i) {
        maze->Update(0.05f);
        EXPECT_GE(maze->heading, 0.0f);
        EXPECT_LE(maze->heading, 360.0f);
    }
    EXPECT_EQ(maze->heading, 90.0f);
    EXPECT_FLOAT_EQ(figure->rotation.roll, 90.0f * 0.017453292f);
    ASSERT_EQ(maze->atPoint, 1);
    maze->OnKeyDown('d');  // on to the right: no turn left to make
    EXPECT_EQ(maze->turning, 0);
    maze->Update(0.1f);
    EXPECT_EQ(Plays("sounds\\metal_walk.wav"), 1);
    EXPECT_EQ(maze->x, 325.0f);
}

TEST_F(MazeTest, WithoutTheTagTheSecondEventRunsAndSkipLetsATurnFinish) {
    WalkTo300();
    maze->OnKeyDown('w');
    maze->Update(0.05f);
    maze->OnAction("skip", "");
    EXPECT_EQ(maze->moving, 0);
    EXPECT_EQ(maze->turning, 1);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag second_way_out"});
    RunUntilStill(0.05f);
    EXPECT_EQ(maze->heading, 0.0f);
    EXPECT_EQ(maze->y, 300.0f);
}

TEST_F(MazeTest, ClicksGoTheLongerWayFirstAndDiagonalsUpOrDown) {
    WalkTo300();
    // Exactly diagonal up-right: up is tried first and is open.
    maze->OnLButtonDown(350, 250);
    EXPECT_EQ(maze->moveDirection, 0);
    RunUntilStill(0.05f);
    // Back at the junction: far right, a little up: right wins.
    maze->OnKeyDown('s');
    RunUntilStill(0.05f);
    ASSERT_EQ(maze->y, 300.0f);
    maze->OnLButtonDown(450, 280);
    EXPECT_EQ(maze->moveDirection, 90);
    // A click on the walker does nothing.
    maze->moving = 0;
    maze->turning = 0;
    maze->atPoint = 1;
    const float x = maze->x;
    maze->OnLButtonDown(uint16_t(x), uint16_t(maze->y));
    EXPECT_EQ(maze->moving, 0);
}

TEST_F(MazeTest, EverythingButTheWindowIsDark) {
    device.draws.Clear();
    maze->Render();
    const auto quads = device.draws.TriangleCalls();
    ASSERT_EQ(quads.size(), 4u);
    const auto left = device.draws.Vertices(quads[0]);
    EXPECT_EQ(left[1].x, float(int(glow->position.x + 1.0f)));
    const auto right = device.draws.Vertices(quads[2]);
    EXPECT_EQ(right[0].x, float(int(glow->position.x + 255.0f)));
    EXPECT_EQ(left[0].argb >> 24, 255u);
    EXPECT_EQ(quads[0].viewport.width, 800);
}

}  // namespace
}  // namespace iface_test
