// The pictures the game does not start without are exactly those without
// which a box or the bar cannot be seen or clicked: each box's background
// and the normal pictures of its buttons (which size them), the tutorial
// panel's, the top and bottom bars with their buttons, and the arrow.
#include <set>
#include <string>

#include "box_fixture.h"
#include "engine/sprite.h"
#include "runtime/needed_pictures.h"
#include "runtime/tutorial_box.h"

namespace {

using boxtest::BoxTest;

TEST_F(BoxTest, NeededPicturesAreTheBackgroundsAndButtonsOfEveryBoxAndTheBar) {
    std::set<std::string> used;
    const auto take = [&](const CSprite* sprite) {
        ASSERT_NE(sprite, nullptr);
        used.insert(sprite->name);
    };
    const auto takeBox = [&](const CButtonBox& box) {
        take(box.background);
        for (int i = 0; i < box.buttonCount; ++i) take(box.buttons[i].normal);
    };
    for (int16_t type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 99}) {
        SCOPED_TRACE(type);
        host->OpenBox(type, "", true, true);
        ASSERT_NE(host->currentBox, nullptr);
        takeBox(*host->currentBox);
    }
    for (const char* orientation : {"HORZ", "VERT"}) {
        ui->ShowTutorial("intro", orientation, "", "");
        takeBox(*ui->tutorialPanel);
    }
    ui->LoadUIBar();
    take(ui->barSprites[0].get());  // the top bar
    take(ui->barSprites[1].get());  // the bottom bar
    for (const auto& button : ui->buttons) take(button.sprite.get());
    take(ui->cursors[0].get());  // drawn in place of the system's pointer

    const std::set<std::string> needed(NeededInterfacePictures().begin(), NeededInterfacePictures().end());
    EXPECT_EQ(used, needed);
    EXPECT_EQ(needed.size(), NeededInterfacePictures().size()) << "each named once";
}

}  // namespace
