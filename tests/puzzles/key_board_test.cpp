// The key board: picking keys up, hanging them on hooks, sending them home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/window_proc.h"
#include "interface/interface_fixture.h"
#include "puzzles/key_board.h"

namespace iface_test {
namespace {

class KeyBoardTest : public ::testing::Test, public InterfaceWorld {
protected:
    KeyBoardTest()
        : InterfaceWorld({"sounds\\key_click.wav", "sounds\\key_drop.wav", "sounds\\key_wrong.wav"}) {
        // Ten keys of 20 x 60 on the table, 40 apart.
        for (int i = 0; i < 10; ++i) {
            auto* key = new CSprite();
            CopyCut(key->name, sizeof key->name, ("key_" + std::to_string(i + 1)).c_str());
            key->imageWidth = 20;
            key->imageHeight = 60;
            key->position = {float(100 + 40 * i), 450.0f, 0.0f};
            key->visible = 1;
            if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
            scene->factory->objects.push_back(key);
            objects.push_back(key);
        }
        AddNodeEvent("fsp_peggle", "tag keys_hung");
        board = new CKeyBoard();
        scene->puzzle.reset(board);
        board->Init("fsp_peggle", scene);
        board->cardState = 0;
    }
    // A click where the mouse is.
    void ClickAt(float x, float y) {
        gMouseX = x;
        gMouseY = y;
        board->OnLButtonDown(uint16_t(x), uint16_t(y));
    }
    // Picks key `index` up from the table and carries it to hook `hook`.
    void Hang(int index, int hook) {
        ClickAt(float(board->keys[index].homeX), float(board->keys[index].homeY));
        ASSERT_EQ(board->heldKey, index);
        ClickAt(float(board->hookX[hook] + 20), float(board->hookY[hook] + 40));
        ASSERT_EQ(board->heldKey, -1) << "key " << index << " on hook " << hook;
    }
    std::vector<CSprite*> objects;
    CKeyBoard* board = nullptr;
};

TEST_F(KeyBoardTest, AKeyIsCarriedToAHookOrGlidesHome) {
    EXPECT_EQ(board->hookX[0], 236);
    EXPECT_EQ(board->hookY[0], 152);
    EXPECT_EQ(board->keys[0].homeX, 110);
    EXPECT_EQ(board->keys[0].homeY, 480);
    ClickAt(110, 480);
    EXPECT_EQ(board->heldKey, 0);
    EXPECT_EQ(Plays("sounds\\key_click.wav"), 1);
    EXPECT_EQ(objects[0]->position.z, 1000.0f);
    // It follows the mouse.
    gMouseX = 300;
    gMouseY = 300;
    board->Update(0.016f);
    EXPECT_EQ(objects[0]->position.x, 290.0f);
    EXPECT_EQ(objects[0]->position.y, 270.0f);
    // Too high over hook 0: a miss, and a glide of 0.2 s home.
    ClickAt(236 + 20, 152 + 5);
    EXPECT_EQ(board->glide, 1.0f);
    EXPECT_EQ(Plays("sounds\\key_wrong.wav"), 1);
    ClickAt(110, 480);  // clicks during the glide do nothing
    board->Update(0.1f);
    EXPECT_EQ(board->heldKey, 0);
    EXPECT_FLOAT_EQ(objects[0]->position.x, 0.5f * float(256 - 10) + 0.5f * 100.0f);
    board->Update(0.1f);
    EXPECT_EQ(board->heldKey, -1);
    EXPECT_EQ(objects[0]->position.x, 100.0f);
    EXPECT_EQ(objects[0]->position.y, 450.0f);
    EXPECT_EQ(objects[0]->position.z, 0.0f);

    // Right over hook 0: it hangs there.
    ClickAt(110, 480);
    ClickAt(236 + 20, 152 + 40);
    EXPECT_EQ(board->heldKey, -1);
    EXPECT_EQ(board->hookKeys[0], 0);
    EXPECT_EQ(objects[0]->position.x, 236.0f);
    EXPECT_EQ(objects[0]->position.y, 152.0f);
    EXPECT_EQ(Plays("sounds\\key_drop.wav"), 1);
    // A second key dropped on the taken hook goes home; the first stays.
    ClickAt(150, 480);
    ClickAt(236 + 20, 152 + 40);
    EXPECT_EQ(board->glide, 1.0f);
    board->Update(0.25f);
    EXPECT_EQ(board->hookKeys[0], 0);
    EXPECT_EQ(objects[1]->position.x, 140.0f);
    // Picking the hung key up again frees its hook.
    ClickAt(240, 160);
    EXPECT_EQ(board->heldKey, 0);
    EXPECT_TRUE(board->IsHookFree(0));
}

TEST_F(KeyBoardTest, TheEventRunsWhenTheLastRightKeyIsHung) {
    const int solution[10] = {1, 3, 4, 7, 9, 0, 2, 5, 6, 8};
    // All hung with keys 1 and 3 swapped: no event.
    for (int hook = 0; hook < 10; ++hook) {
        const int key = hook == 0 ? 3 : hook == 1 ? 1 : solution[hook];
        Hang(key, hook);
    }
    EXPECT_FALSE(board->IsSolved());
    EXPECT_TRUE(loop->Commands().empty());
    // Take both down, hang them the right way round.
    ClickAt(float(board->hookX[0] + 5), float(board->hookY[0] + 5));
    ClickAt(float(board->keys[3].homeX), float(board->keys[3].homeY));  // drop where nothing hangs: a miss
    board->Update(0.25f);
    ClickAt(float(board->hookX[1] + 5), float(board->hookY[1] + 5));
    ClickAt(float(board->hookX[0] + 20), float(board->hookY[0] + 40));
    EXPECT_TRUE(loop->Commands().empty());
    Hang(3, 1);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag keys_hung"});
}

// Every hook counts: with any one hook left empty and the other nine right,
// the board is not solved; the tenth right key solves it.
TEST_F(KeyBoardTest, EveryHookMustHoldItsKey) {
    const int solution[10] = {1, 3, 4, 7, 9, 0, 2, 5, 6, 8};
    for (int empty = 0; empty < 10; ++empty) {
        SCOPED_TRACE(empty);
        for (int hook = 0; hook < 10; ++hook)
            if (hook != empty) Hang(solution[hook], hook);
        EXPECT_FALSE(board->IsSolved());
        EXPECT_TRUE(loop->Commands().empty());
        // All down again, each gliding home from a drop on no hook.
        for (int hook = 0; hook < 10; ++hook) {
            if (hook == empty) continue;
            ClickAt(float(board->hookX[hook] + 5), float(board->hookY[hook] + 5));
            ASSERT_EQ(board->heldKey, solution[hook]);
            ClickAt(20, 580);
            board->Update(0.25f);
            ASSERT_EQ(board->heldKey, -1);
        }
    }
    for (int hook = 0; hook < 10; ++hook) Hang(solution[hook], hook);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag keys_hung"});
}

TEST_F(KeyBoardTest, NothingMovesUnderTheCardOrABox) {
    board->cardState = 2;
    ClickAt(110, 480);  // dismisses the card only
    EXPECT_EQ(board->cardState, 3);
    EXPECT_EQ(board->heldKey, -1);
    board->cardState = 0;
    ClickAt(110, 480);
    pause->shown = 1;
    gMouseX = 400;
    gMouseY = 300;
    board->Update(0.016f);
    EXPECT_EQ(objects[0]->position.x, 100.0f);  // where it was picked up
    pause->shown = 0;
    board->Update(0.016f);
    EXPECT_EQ(objects[0]->position.x, 390.0f);
}

}  // namespace
}  // namespace iface_test
