// The lock box: seams between the faces, laying and erasing paths, and the
// box opening when every number's endpoints touch its path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window_proc.h"
#include "interface/interface_fixture.h"
#include "puzzles/lock_box.h"

namespace iface_test {
namespace {

// A face picture: a 20 x 20 opaque square wherever it is put; notes its draws.
class FacePicture : public CGameObject {
public:
    bool HitTest(int16_t x, int16_t y, bool, bool) override {
        return x >= position.x && x < position.x + 20 && y >= position.y && y < position.y + 20;
    }
    void Draw() override { tints.push_back(material.diffuse.r); }
    std::vector<float> tints;
};

class LockBoxTest : public ::testing::Test, public InterfaceWorld {
protected:
    LockBoxTest()
        : InterfaceWorld({"sounds\\square_start.wav", "sounds\\square_fill.wav", "sounds\\square_end.wav"}) {
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        for (const char* face : {"puzzle_box_front", "puzzle_box_left", "puzzle_box_top", "puzzle_box_alpha"}) {
            auto* picture = new FacePicture();
            CopyCut(picture->name, sizeof picture->name, face);
            scene->factory->objects.push_back(picture);
            pictures.push_back(picture);
        }
        AddNodeEvent("fsp_lockbox", "tag box_open");
        box = new CLockBox();
        scene->puzzle.reset(box);
        box->Init("fsp_lockbox", scene);
    }
    int Cell(int row, int column) const { return row * 5 + column; }
    // A point inside a cell (cells overlap here and there; the first hit wins).
    void Over(int face, int cell) {
        gMouseX = float(box->cells[face][cell].x + 2);
        gMouseY = float(box->cells[face][cell].y + 2);
    }
    void Press(int face, int cell) {
        Over(face, cell);
        box->OnLButtonDown(uint16_t(gMouseX), uint16_t(gMouseY));
    }
    void DragTo(int face, int cell) {
        Over(face, cell);
        box->Update(0.016f);
    }
    // Lays a path from an endpoint through the listed cells, then lets go.
    void Lay(int face, int cell, const std::vector<std::pair<int, int>>& path) {
        Press(face, cell);
        ASSERT_NE(box->drawingNumber, 0);
        for (const auto& [f, c] : path) DragTo(f, c);
        box->OnLButtonUp(0, 0);
    }
    std::vector<FacePicture*> pictures;
    CLockBox* box = nullptr;
};

TEST_F(LockBoxTest, CellsMeetWithinAFaceAndAcrossTheThreeSeams) {
    struct Case {
        int faceA, cellA, faceB, cellB;
        bool adjacent;
    };
    const Case cases[] = {
        {0, Cell(0, 2), 2, Cell(4, 2), true},   // front top row to top bottom row
        {0, Cell(0, 0), 1, Cell(0, 4), true},   // front left column to left's right column
        {1, Cell(0, 3), 2, Cell(3, 0), true},   // left top row to top's left column
        {2, Cell(3, 0), 1, Cell(0, 3), true},   // and back
        {0, Cell(2, 4), 0, Cell(3, 0), false},  // no wrapping round a row
        {0, Cell(1, 1), 0, Cell(2, 2), false},  // no diagonals
        {0, Cell(0, 1), 2, Cell(4, 2), false},
        {0, Cell(1, 1), 0, Cell(2, 1), true},
        {1, Cell(4, 4), 0, Cell(4, 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLockBox::AreAdjacent(c.faceA, c.cellA, c.faceB, c.cellB), c.adjacent)
            << c.faceA << "/" << c.cellA << " - " << c.faceB << "/" << c.cellB;
    EXPECT_EQ(box->cells[0][Cell(2, 2)].kind, 1);
    EXPECT_EQ(box->cells[0][Cell(2, 2)].value, 1);
    EXPECT_EQ(box->cells[2][Cell(2, 2)].kind, 2);
    EXPECT_EQ(box->cells[0][0].x, 420 - 16);
    EXPECT_EQ(box->cells[0][0].y, 218 + 72);
}

TEST_F(LockBoxTest, APathGrowsCellByCellAndANewOneOfItsNumberErasesIt) {
    Press(0, Cell(2, 2));  // endpoint 1 on the front
    EXPECT_EQ(box->drawingNumber, 1);
    EXPECT_EQ(Plays("sounds\\square_start.wav"), 1);
    DragTo(0, Cell(2, 1));
    DragTo(0, Cell(1, 0));  // diagonal: ignored
    EXPECT_EQ(box->cells[0][Cell(1, 0)].value, 0);
    DragTo(0, Cell(1, 1));
    DragTo(0, Cell(1, 0));
    EXPECT_EQ(box->cells[0][Cell(2, 1)].value, 1);
    EXPECT_EQ(box->cells[0][Cell(1, 0)].value, 1);
    box->OnLButtonUp(0, 0);
    EXPECT_EQ(box->drawingNumber, 0);
    EXPECT_EQ(Plays("sounds\\square_end.wav"), 1);
    // Endpoint 1 on the left face starts again: the old path goes.
    Press(1, Cell(0, 1));
    EXPECT_EQ(box->cells[0][Cell(2, 1)].value, 0);
    EXPECT_EQ(box->cells[0][Cell(1, 0)].value, 0);
    // The drawn path is tinted in its number's colour.
    DragTo(1, Cell(1, 1));
    pictures[1]->tints.clear();
    box->Render();
    EXPECT_EQ(pictures[1]->tints, std::vector<float>{0.875f});
    // A path does not enter an endpoint, a blocked cell or another path.
    DragTo(1, Cell(2, 1));  // endpoint 2
    EXPECT_EQ(box->lastCell, Cell(1, 1));
    box->OnLButtonUp(0, 0);
}

TEST_F(LockBoxTest, EveryNumberConnectedOpensTheBoxOnRelease) {
    // 1: front (2,2) .. left (0,1) across the front's left column.
    Lay(0, Cell(2, 2), {{0, Cell(2, 1)}, {0, Cell(1, 1)}, {0, Cell(1, 0)}, {0, Cell(0, 0)}, {1, Cell(0, 4)},
                        {1, Cell(0, 3)}, {1, Cell(0, 2)}});
    // 2: front (4,0) .. left (2,1).
    Lay(0, Cell(4, 0), {{1, Cell(4, 4)}, {1, Cell(4, 3)}, {1, Cell(4, 2)}, {1, Cell(4, 1)}, {1, Cell(3, 1)}});
    // 3: left (1,3) .. top (1,3): up the left face, over the seam, along the top.
    Lay(1, Cell(1, 3), {{1, Cell(1, 4)}, {1, Cell(0, 4)}});
    EXPECT_TRUE(loop->Commands().empty());
    EXPECT_FALSE(box->IsSolved());
    // Set the rest straight: every endpoint with a path cell of its number
    // beside it, as a finished box has.
    auto place = [&](int face, int cell, int number) { box->SetCellValue(face, cell, number); };
    place(1, Cell(0, 4), 0);
    place(1, Cell(1, 2), 3);
    place(2, Cell(1, 2), 3);
    place(1, Cell(2, 4), 4);
    place(2, Cell(4, 4), 4);
    place(1, Cell(4, 1), 5);
    place(2, Cell(4, 0), 5);
    place(1, Cell(3, 0), 5);
    EXPECT_TRUE(box->IsSolved());
    Press(1, Cell(4, 0));  // endpoint 5 again: its path goes...
    EXPECT_FALSE(box->IsSolved());
    DragTo(1, Cell(4, 1));  // ...and is laid beside both ends
    box->cells[2][Cell(4, 0)].value = 5;
    box->Suspend();  // the menu opening ends the drag like a release
    EXPECT_EQ(box->drawingNumber, 0);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag box_open"});
}

// The box solved the way a player solves it: each number's path dragged
// from one endpoint, cell by cell, until it lies beside the other. Each path
// short of its last cell touches only the endpoint it started from, and
// that does not open the box.
TEST_F(LockBoxTest, PathsDraggedBetweenBothEndpointsOfEveryNumberOpenTheBox) {
    struct Path {
        int face, cell;  // the endpoint pressed
        std::vector<std::pair<int, int>> through;
    };
    const Path paths[] = {
        {0, 12, {{0, 13}, {0, 14}, {0, 9}, {0, 4}, {2, 24}, {2, 19}, {2, 14}, {2, 9}, {2, 4}, {2, 3}, {2, 2}, {2, 7},
                 {2, 6}, {2, 5}}},
        {0, 20, {{0, 15}, {1, 19}, {1, 24}, {1, 23}, {1, 22}, {1, 17}, {1, 16}}},
        {1, 8, {{1, 3}, {1, 4}, {0, 0}, {0, 1}, {0, 2}, {2, 22}, {2, 17}, {2, 18}, {2, 13}}},
        {1, 13, {{1, 14}, {1, 9}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 3}}},
        {1, 20, {{1, 15}, {1, 10}, {1, 5}, {1, 6}, {1, 7}, {1, 2}, {2, 10}, {2, 15}, {2, 20}}},
    };
    for (const Path& path : paths) {
        // Each cell the drag passes is where the pointer finds it.
        for (const auto& [face, cell] : path.through) {
            int hitFace = -1, hitCell = -1;
            Over(face, cell);
            ASSERT_TRUE(box->CellAt(int(gMouseX), int(gMouseY), hitFace, hitCell));
            ASSERT_EQ(hitFace * 25 + hitCell, face * 25 + cell);
        }
        std::vector<std::pair<int, int>> shortOfTheEnd(path.through.begin(), path.through.end() - 1);
        Lay(path.face, path.cell, shortOfTheEnd);
    }
    EXPECT_TRUE(loop->Commands().empty()) << "every path touches only its first endpoint";
    for (size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(i + 1);
        Lay(paths[i].face, paths[i].cell, paths[i].through);
        const auto& [lastFace, lastCell] = paths[i].through.back();
        EXPECT_EQ(box->cells[lastFace][lastCell].value, int16_t(i + 1));
        EXPECT_EQ(loop->Commands().empty(), i + 1 < std::size(paths));
    }
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag box_open"});
}

// A press let go within the same frame, through the window: the path
// starts and ends at once, and the pointer moved afterwards lays nothing.
TEST_F(LockBoxTest, APressLetGoInTheSameFrameEndsThePathAtOnce) {
    Over(0, Cell(2, 2));  // endpoint 1 on the front
    SendLeft(true);
    SendLeft(false);
    EXPECT_EQ(box->drawingNumber, 0);
    EXPECT_EQ(Plays("sounds\\square_start.wav"), 1);
    EXPECT_EQ(Plays("sounds\\square_end.wav"), 1);
    DragTo(0, Cell(2, 1));
    EXPECT_EQ(box->cells[0][Cell(2, 1)].value, 0);
}

TEST_F(LockBoxTest, PressesOutsideEndpointsOrWhileAScriptRunsDoNothing) {
    Press(0, Cell(0, 0));  // an empty cell
    EXPECT_EQ(box->drawingNumber, 0);
    Press(0, Cell(2, 0));  // blocked
    EXPECT_EQ(box->drawingNumber, 0);
    box->OnLButtonDown(5, 5);  // no cell
    EXPECT_EQ(box->drawingNumber, 0);
    loop->RunScript("wait 5", nullptr);
    loop->Update(0.016f);
    Press(0, Cell(2, 2));
    EXPECT_EQ(box->drawingNumber, 0);
}

}  // namespace
}  // namespace iface_test
