// The book shelf: picking books up, where a dropped book lands or why it
// glides home, and the win when the shelf is full.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interface/interface_fixture.h"
#include "puzzles/book_puzzle.h"
#include "puzzles/puzzle_words.h"

namespace iface_test {
namespace {

struct BookShape {
    int width, height;  // picture size
    int cell;           // where it goes in the packed shelf
};

// Five 3-by-7 books across the top rows, six 2-by-6 and one 3-by-6 across
// the rest; the first picture is a few pixels over its cells.
const BookShape kShapes[CBookPuzzle::kBooks] = {
    {67, 147, 0},  {60, 140, 3},  {60, 140, 6},  {60, 140, 9},  {60, 140, 12}, {40, 120, 105},
    {40, 120, 107}, {40, 120, 109}, {40, 120, 111}, {40, 120, 113}, {40, 120, 115}, {60, 120, 117},
};

struct Point {
    int x, y;
};

Point CellCorner(int cell) { return {237 + 20 * (cell % 15), 107 + 20 * (cell / 15)}; }

class BookPuzzleTest : public ::testing::Test, public InterfaceWorld {
protected:
    BookPuzzleTest()
        : InterfaceWorld({"sounds\\book_click.wav", "sounds\\book_drop.wav", "sounds\\book_wrong.wav"}) {
        Picture("scenes\\node4\\backs\\book_intro.png", 240, 180);
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        for (int i = 0; i < CBookPuzzle::kBooks; ++i) {
            const std::string name = "book" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
            const std::string path = "scenes\\node4\\" + name + ".png";
            Picture(path, kShapes[i].width, kShapes[i].height);
            auto sprite = std::make_unique<CSprite>();
            CopyCut(sprite->name, sizeof sprite->name, name.c_str());
            sprite->Create(path.c_str());
            sprite->visible = 1;
            // Half size beside the shelf, left and right of it.
            const int slot = i % 6;
            sprite->position.x = float((i < 6 ? 30 : 560) + (slot % 2) * 100);
            sprite->position.y = float(80 + (slot / 2) * 150);
            sprite->scale.x = sprite->scale.y = 0.5f;
            sprites.push_back(sprite.get());
            scene->factory->objects.push_back(sprite.release());
        }
        AddNodeEvent("books_win", "tag shelf_full 1");
        AddNodePuzzle("fsp_shelf", "Fill the shelf.");

        shelf = new CBookPuzzle();
        scene->puzzle.reset(shelf);
        shelf->Init("fsp_shelf", scene);
        DismissCard();
    }
    void DismissCard() {
        shelf->Update(1.0f);
        shelf->OnLButtonDown(0, 0);
        shelf->Update(1.0f);
        ASSERT_EQ(shelf->cardState, 0);
    }
    void Press(int x, int y) {
        gMouseX = float(x);
        gMouseY = float(y);
        shelf->OnLButtonDown(uint16_t(x), uint16_t(y));
    }
    void MoveMouse(int x, int y, float dt) {
        gMouseX = float(x);
        gMouseY = float(y);
        shelf->Update(dt);
    }
    // The mouse that puts a book's top-left corner there.
    static Point MouseForCorner(int book, Point corner) {
        return {corner.x + kShapes[book].width / 2, corner.y + kShapes[book].height / 2};
    }
    void PickUp(int book) { Press(shelf->books[book].homeX, shelf->books[book].homeY); }
    void DropWithCorner(int book, Point corner) {
        const Point mouse = MouseForCorner(book, corner);
        Press(mouse.x, mouse.y);
    }
    void Place(int book) {
        PickUp(book);
        ASSERT_EQ(shelf->held, book);
        DropWithCorner(book, CellCorner(kShapes[book].cell));
        ASSERT_EQ(shelf->books[book].placed, 1) << book;
    }
    int FilledCells() const {
        int filled = 0;
        for (int16_t value : shelf->shelf) filled += value;
        return filled;
    }
    std::vector<CSprite*> sprites;
    CBookPuzzle* shelf = nullptr;
};

TEST_F(BookPuzzleTest, BooksAreMeasuredWhereTheyLieBesideTheShelf) {
    EXPECT_STREQ(shelf->name, "fsp_shelf");
    EXPECT_STREQ(shelf->text, "Fill the shelf.");
    for (int i = 0; i < CBookPuzzle::kBooks; ++i) {
        const CBookPuzzle::Book& book = shelf->books[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(book.object, sprites[size_t(i)]);
        EXPECT_EQ(book.placed, 0);
        EXPECT_EQ(book.homeX, int(sprites[size_t(i)]->position.x) + kShapes[i].width / 2);
        EXPECT_EQ(book.homeY, int(sprites[size_t(i)]->position.y) + kShapes[i].height / 2);
    }
    // Whole cells only: 67 by 147 is 3 by 7.
    EXPECT_EQ(shelf->books[0].widthCells, 3);
    EXPECT_EQ(shelf->books[0].heightCells, 7);
    EXPECT_EQ(shelf->books[5].widthCells, 2);
    EXPECT_EQ(shelf->books[5].heightCells, 6);
    EXPECT_EQ(FilledCells(), 0);
    EXPECT_EQ(shelf->held, -1);
    EXPECT_EQ(shelf->returnTime, 0.0f);

    const PuzzleWord* word = FindPuzzleWord("fsp_shelf");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->make, nullptr);
    std::unique_ptr<CPuzzle> made(word->make());
    ASSERT_NE(dynamic_cast<CBookPuzzle*>(made.get()), nullptr);
}

TEST_F(BookPuzzleTest, TheCardTakesTheFirstPressAlone) {
    shelf->ShowOverlay("scenes\\node4\\backs\\book_intro.png");
    ASSERT_NE(shelf->Card(), nullptr);
    EXPECT_EQ(shelf->Card()->imageWidth, 240);
    shelf->Update(1.0f);
    PickUp(1);
    EXPECT_EQ(shelf->cardState, 3);
    EXPECT_EQ(shelf->held, -1);
    EXPECT_EQ(Plays("sounds\\book_click.wav"), 0);
    shelf->Update(1.0f);
    PickUp(1);
    EXPECT_EQ(shelf->held, 1);
}

// A book beside the shelf is hit where it is drawn, at its scale; one in the
// shelf over its whole picture. Left and top edges are inside.
TEST_F(BookPuzzleTest, APressFindsTheBookWhereItIsDrawn) {
    const CBookPuzzle::Book& book = shelf->books[1];  // 60 by 140 at half size
    struct Case {
        int x, y, want;
    };
    for (const Case& c : std::vector<Case>{{book.homeX, book.homeY, 1},
                                           {book.homeX - 15, book.homeY - 35, 1},
                                           {book.homeX + 14, book.homeY + 34, 1},
                                           {book.homeX + 15, book.homeY, -1},
                                           {book.homeX, book.homeY + 35, -1},
                                           {book.homeX - 16, book.homeY, -1},
                                           {book.homeX + 25, book.homeY, -1}})
        EXPECT_EQ(shelf->BookAt(c.x, c.y), c.want) << c.x << "," << c.y;

    Place(1);  // corner (297, 107)
    EXPECT_EQ(shelf->BookAt(297, 107), 1);
    EXPECT_EQ(shelf->BookAt(356, 246), 1);
    EXPECT_EQ(shelf->BookAt(357, 200), -1);
    EXPECT_EQ(shelf->BookAt(book.homeX, book.homeY), -1);
}

TEST_F(BookPuzzleTest, ThePickedBookFollowsTheMouseGrowsAndSnapsWhereItWouldFit) {
    PickUp(1);
    const CBookPuzzle::Book& book = shelf->books[1];
    CSprite* sprite = sprites[1];
    EXPECT_EQ(shelf->held, 1);
    EXPECT_EQ(sprite->position.z, 1000.0f);
    EXPECT_EQ(sprite->position.x, float(book.homeX - 30));
    EXPECT_EQ(sprite->position.y, float(book.homeY - 70));
    EXPECT_EQ(Plays("sounds\\book_click.wav"), 1);

    MoveMouse(150, 300, 0.0625f);  // off the shelf: just follows
    EXPECT_EQ(sprite->scale.x, 0.8125f);
    EXPECT_EQ(sprite->scale.y, 0.8125f);
    EXPECT_EQ(sprite->position.x, 120.0f);
    EXPECT_EQ(sprite->position.y, 230.0f);
    MoveMouse(270, 180, 0.0625f);  // corner (240, 110): snaps to cell 0
    EXPECT_EQ(sprite->scale.x, 1.0f);
    EXPECT_EQ(sprite->scale.y, 1.0f);
    EXPECT_EQ(sprite->position.x, 237.0f);
    EXPECT_EQ(sprite->position.y, 107.0f);
    MoveMouse(550, 180, 0.0625f);  // corner (520, 110): column 14, too narrow there
    EXPECT_EQ(sprite->position.x, 520.0f);
    EXPECT_EQ(sprite->position.y, 110.0f);

    Press(270, 180);
    EXPECT_EQ(shelf->held, -1);
    EXPECT_EQ(book.placed, 1);
    EXPECT_EQ(book.cell, 0);
    EXPECT_EQ(book.placedLeft, 237);
    EXPECT_EQ(book.placedTop, 107);
    EXPECT_EQ(sprite->position.x, 237.0f);
    EXPECT_EQ(sprite->position.y, 107.0f);
    EXPECT_EQ(sprite->position.z, 0.0f);
    EXPECT_EQ(Plays("sounds\\book_drop.wav"), 1);
    EXPECT_EQ(FilledCells(), 21);
    for (int row = 0; row < 13; ++row)
        for (int column = 0; column < 15; ++column)
            EXPECT_EQ(shelf->shelf[row * 15 + column], row < 7 && column < 3 ? 1 : 0) << row << "," << column;
    EXPECT_TRUE(loop->Commands().empty());
}

TEST_F(BookPuzzleTest, TheBestCellIsTheLargestOverlapAndTheLowerIndexOnATie) {
    struct Case {
        int left, top, want;
    };
    for (const Case& c : std::vector<Case>{
             {237, 107, 0},
             {247, 107, 0},   // half on cell 0, half on cell 1
             {237, 117, 0},   // half on cell 0, half on cell 15
             {247, 117, 0},   // a quarter on each of four
             {248, 107, 1},
             {238, 118, 15},
             {517, 347, 194},
             {536, 366, 194},  // one pixel of the last cell
             {537, 200, -1},   // touching the right edge only
             {217, 107, -1},   // touching the left edge only
             {218, 87, -1},    // touching the top edge only
             {218, 88, 0},
             {300, 367, -1},
             {100, 400, -1},
         })
        EXPECT_EQ(CBookPuzzle::BestCell(c.left, c.top), c.want) << c.left << "," << c.top;
}

// A drop that misses the shelf, would stick out of it or would overlap a
// book is refused: the book glides home in 0.2 s, shrinking to half size.
TEST_F(BookPuzzleTest, ARefusedBookGlidesHomeAndClicksMeanwhileAreIgnored) {
    Place(0);  // columns 0 to 2, rows 0 to 6
    const std::vector<std::pair<const char*, Point>> refused = {
        {"off the shelf", {100, 300}},
        {"out on the right", CellCorner(13)},
        {"out at the bottom", CellCorner(7 * 15 + 3)},
        {"over book01", CellCorner(2)},
    };
    const CBookPuzzle::Book& book = shelf->books[1];
    CSprite* sprite = sprites[1];
    const float homeLeft = float(book.homeX - 30), homeTop = float(book.homeY - 70);
    for (const auto& [why, corner] : refused) {
        SCOPED_TRACE(why);
        sound->Stop("book_wrong");
        PickUp(1);
        ASSERT_EQ(shelf->held, 1);
        DropWithCorner(1, corner);
        EXPECT_EQ(shelf->held, 1);
        EXPECT_EQ(shelf->returnTime, 1.0f);
        EXPECT_EQ(book.placedLeft, corner.x);
        EXPECT_EQ(book.placedTop, corner.y);
        EXPECT_EQ(book.placed, 0);
        EXPECT_EQ(Plays("sounds\\book_wrong.wav"), 1);
        EXPECT_EQ(FilledCells(), 21);

        Press(shelf->books[2].homeX, shelf->books[2].homeY);  // ignored
        EXPECT_EQ(shelf->held, 1);
        EXPECT_EQ(shelf->returnTime, 1.0f);
        shelf->Update(0.125f);
        EXPECT_EQ(shelf->returnTime, 0.375f);
        EXPECT_FLOAT_EQ(sprite->position.x, 0.375f * float(corner.x) + 0.625f * homeLeft);
        EXPECT_FLOAT_EQ(sprite->position.y, 0.375f * float(corner.y) + 0.625f * homeTop);
        EXPECT_FLOAT_EQ(sprite->scale.x, 0.375f + 0.625f * 0.5f);
        shelf->Update(0.125f);
        EXPECT_EQ(shelf->returnTime, 0.0f);
        EXPECT_EQ(shelf->held, -1);
        EXPECT_EQ(sprite->position.x, homeLeft);
        EXPECT_EQ(sprite->position.y, homeTop);
        EXPECT_EQ(sprite->position.z, 0.0f);
        EXPECT_EQ(sprite->scale.x, 0.5f);
        EXPECT_EQ(sprite->scale.y, 0.5f);
    }
    EXPECT_EQ(Plays("sounds\\book_drop.wav"), 1);
}

TEST_F(BookPuzzleTest, TheGlideStandsStillUnderABoxAndWhileTheSceneIsNotCurrent) {
    PickUp(1);
    DropWithCorner(1, {100, 300});
    pause->shown = 1;
    shelf->Update(0.125f);
    EXPECT_EQ(shelf->returnTime, 1.0f);
    pause->shown = 0;
    gCurrentScene = AddScene("node4_study", 1);
    shelf->Update(0.125f);
    EXPECT_EQ(shelf->returnTime, 1.0f);
    gCurrentScene = scene;
    shelf->Update(0.125f);
    EXPECT_EQ(shelf->returnTime, 0.375f);
}

TEST_F(BookPuzzleTest, TheDropThatFillsTheLastCellRunsTheWinAndSoDoesRefillingIt) {
    for (int i = 0; i < CBookPuzzle::kBooks - 1; ++i) {
        Place(i);
        // Put down at once, before it had grown: it still stands full size.
        EXPECT_EQ(sprites[size_t(i)]->scale.x, 1.0f);
    }
    EXPECT_EQ(FilledCells(), 195 - 18);
    EXPECT_FALSE(shelf->ShelfFull());
    EXPECT_TRUE(loop->Commands().empty());
    Place(11);
    EXPECT_TRUE(shelf->ShelfFull());
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag shelf_full 1"});

    // Taken out of the shelf again, its cells are free.
    const Point corner = CellCorner(117);
    Press(corner.x + 5, corner.y + 5);
    EXPECT_EQ(shelf->held, 11);
    EXPECT_EQ(shelf->books[11].placed, 0);
    EXPECT_EQ(FilledCells(), 195 - 18);
    EXPECT_EQ(sprites[11]->position.z, 1000.0f);
    DropWithCorner(11, corner);
    EXPECT_EQ(shelf->books[11].cell, 117);
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"tag shelf_full 1", "tag shelf_full 1"}));
}

// Books the scene lacks are never picked up, and the shelf cannot fill.
TEST_F(BookPuzzleTest, MissingBooksAreLeftOut) {
    std::erase(scene->factory->objects, sprites[11]);
    delete sprites[11];
    auto* partial = new CBookPuzzle();
    scene->puzzle.reset(partial);
    shelf = partial;
    EXPECT_EQ(shelf->books[11].object, nullptr);
    EXPECT_EQ(shelf->BookAt(0, 0), -1);
    for (int i = 0; i < CBookPuzzle::kBooks - 1; ++i) Place(i);
    EXPECT_FALSE(shelf->ShelfFull());
    EXPECT_TRUE(loop->Commands().empty());
}

}  // namespace
}  // namespace iface_test
