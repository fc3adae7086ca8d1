// Left clicks on the current scene: the front-most object's click script
// runs with the object as "this", only while the player may act; with an
// item on the cursor the object's "use" script runs instead.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/node_data.h"
#include "scenes/scene_fixture.h"

namespace {

using records::SceneFileWriter;
using scenetest::Base;

class InterfaceClickTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        // Content coordinates; the scene shifts them to the screen area
        // (100, 100)-(200, 200) for the door and (150, 100)-(250, 200) for
        // the sign in front of it.
        records::BaseRecord door = Base("door_spot", 1, 116, 28, 216, 128);
        door.eventScript = "tag opened";
        door.events = {{"use key", "tag unlocked"}};
        records::BaseRecord sign = Base("sign_spot", 2, 166, 28, 266, 128);
        sign.eventScript = "tag read";
        SceneFileWriter w;
        w.HotSpot(door).HotSpot(sign).Done();
        scene_ = Read(w, true);
        scene_->RefreshObjects();
        scene_->layer = 1;
        gCurrentScene = scene_.get();
    }
    void TearDown() override { gCurrentScene = nullptr; }

    CGameObject* Object(const char* name) { return scene_->FindObject(name, 1, 0); }

    CInterface ui;
    std::unique_ptr<CScene> scene_;
};

TEST_F(InterfaceClickTest, TheFrontObjectsScriptRunsWithTheObjectAsThis) {
    ui.OnLButtonDown(180, 150);  // both overlap here; the sign is in front
    EXPECT_TRUE(loop.IsEventQueued("tag", "read", "", false));
    EXPECT_FALSE(loop.IsEventQueued("tag", "opened", "", false));
    EXPECT_EQ(loop.GetScriptObject(), Object("sign_spot"));

    loop.Clear();
    ui.OnLButtonDown(120, 150);
    EXPECT_TRUE(loop.IsEventQueued("tag", "opened", "", false));
    EXPECT_EQ(loop.GetScriptObject(), Object("door_spot"));
}

TEST_F(InterfaceClickTest, NothingRunsBesideTheObjectsOrWhileThePlayerMayNotAct) {
    ui.OnLButtonDown(50, 50);
    EXPECT_FALSE(loop.IsBusy());

    ui.fadeMode = 2;  // a screen fade runs
    ui.OnLButtonDown(120, 150);
    EXPECT_FALSE(loop.IsBusy());
    ui.fadeMode = 0;

    loop.RunScript("wait 5", nullptr);  // a script runs: the click only reaches the loop
    ui.OnLButtonDown(120, 150);
    EXPECT_FALSE(loop.IsEventQueued("tag", "opened", "", false));
}

TEST_F(InterfaceClickTest, AHeldItemRunsTheUseScriptWithoutThis) {
    CInventory inventory;
    auto key = std::make_unique<NodeItem>();
    std::snprintf(key->name, sizeof key->name, "key");
    inventory.heldItem = key.get();
    inventory.items.push_back(std::move(key));
    services.holding.insert("use key");

    ui.OnLButtonDown(120, 150);
    EXPECT_TRUE(loop.IsEventQueued("tag", "unlocked", "", false));
    EXPECT_FALSE(loop.IsEventQueued("tag", "opened", "", false));
    EXPECT_EQ(loop.GetScriptObject(), nullptr);
}

}  // namespace
