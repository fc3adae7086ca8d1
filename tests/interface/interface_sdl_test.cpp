// The interface on the real SDL renderer, headless: the top bar with a
// button, the cursor carrying a held item, and a hint's additive glow, read
// back from the presented frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/game_object.h"
#include "engine/sprite.h"
#include "engine/window_proc.h"
#include "platform/services.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/node_data.h"
#include "runtime/object_factory.h"
#include "runtime/scene.h"
#include "sdl_test_support.h"
#include "support/temp_data_home.h"
#include "support/temp_dir.h"

namespace {

using platform::DeviceResult;

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 4) {
    return velmora_test::ColourNear(got, want, tolerance);
}

// Distinct opaque ARGB colours, so a pixel read back tells which picture was drawn there. The glow
// is added to black, so it reads back as its own colour.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kBar = 0xFF203060u;
constexpr uint32_t kMenu = 0xFFC02020u;
constexpr uint32_t kArrow = 0xFFFFFFFFu;
constexpr uint32_t kFrame = 0xFFE0E040u;
constexpr uint32_t kIcon = 0xFF20C020u;
constexpr uint32_t kGlow = 0xFF604020u;

class InterfaceSdlTest : public velmora_test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before the decoder is set up on a device that may not exist.
        if (HasFatalFailure()) return;
        UsePictureDecoder();
        gMaxTextureWidth = gMaxTextureHeight = 2048;
    }

    // Writes a one-colour PNG below the temporary folder under the game's own backslash name. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    void WriteSolid(const std::string& path, int width, int height, uint32_t argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        // The pitch is in bytes and may include padding, so rows are stepped by pitch / 4 pixels
        // and not by the width.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] = argb;
        std::string name = path;
        for (char& c : name)
            if (c == '\\') c = '/';
        // IMG_SavePNG does not create folders, so the parent has to exist first.
        dir.MakeFolder(std::filesystem::path(name).parent_path().string());
        ASSERT_EQ(IMG_SavePNG(s, (dir.path() / name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }

    TempDataHome dataHome;
    TempDir dir;
};

TEST_F(InterfaceSdlTest, BarCursorWithAHeldItemAndHintGlow) {
    WriteSolid("interface\\ui_top.png", 800, 72, kBar);
    WriteSolid("interface\\uibutton_menu.png", 63, 63, kMenu);
    WriteSolid("interface\\cursor01.png", 16, 16, kArrow);
    WriteSolid("interface\\cursor_inv.png", 40, 40, kFrame);
    WriteSolid("scenes\\node0\\items\\key_ico.png", 40, 40, kIcon);
    WriteSolid("scenes\\node0\\items\\key_glow.png", 64, 64, kGlow);

    CGameState gameState;
    gameState.options.ownCursor = 1;
    CInventory inventory;
    CEventLoop loop;
    CLoader loader;
    CInterface ui;
    auto* scene = new CScene();
    scene->name = "node0_harbour";
    scene->layer = 1;
    scene->showInterface = 1;
    loader.scenes.push_back(scene);
    gCurrentScene = scene;
    ui.LoadUIBar();

    auto key = std::make_unique<NodeItem>();
    CopyCut(key->name, sizeof key->name, "key");
    // State 1 gives the item a cell in the strip, which the last two checks read.
    key->state = 1;
    inventory.AddItem(std::move(key));
    // The unique_ptr was moved away above, so the item is looked up again by name.
    inventory.heldItem = inventory.FindItem("key");

    auto* target = new CGameObject();
    target->clickRect = {100, 200, 140, 230};  // ring radius 35 about (120, 215)
    scene->factory = std::make_unique<CObjectFactory>();
    scene->factory->objects.push_back(target);
    scene->ShowHint(target, "key");

    gCursorOutside = false;
    gMouseX = 400.0f;
    gMouseY = 300.0f;
    ui.Update(0.0f);

    // The hint is drawn straight after the clear so that its glow is summed with black; over
    // another background the pixel would be a mix.
    device->Clear(kBlack);
    scene->RenderHint();
    ui.RenderUIBar();
    ui.Render();
    const auto frame = PresentAndRead();

    EXPECT_TRUE(Near(At(frame, 400, 30), kBar)) << "the top bar";
    EXPECT_TRUE(Near(At(frame, 400, 100), kBlack)) << "below the bar";
    EXPECT_TRUE(Near(At(frame, 40, 34), kMenu)) << "the menu button about its centre";
    // At 0.65 the 63 pixel button is about 41 wide, so around (40, 34) it starts near x 19 and y
    // 13. At full size it would start near (8, 2) and cover this point.
    EXPECT_TRUE(Near(At(frame, 12, 6), kBar)) << "the button is drawn at 0.65";
    EXPECT_TRUE(Near(At(frame, 405, 305), kArrow)) << "the arrow";
    // With the cursor at (400, 300) the frame starts at (425, 325), so this point is 3 pixels
    // inside it.
    EXPECT_TRUE(Near(At(frame, 428, 328), kFrame)) << "the item frame at +25, +25";
    EXPECT_TRUE(Near(At(frame, 457, 357), kIcon)) << "the held item's icon in the frame";
    EXPECT_TRUE(Near(At(frame, 120, 215), kGlow)) << "the glow, added to black";
    // Half of 60 is 30, so the glow ends at x 150 and 152 is clear of it.
    EXPECT_TRUE(Near(At(frame, 120 + 32, 215), kBlack)) << "the glow is 60 pixels wide";
    // The strip shows the held item at half alpha over the bar.
    const uint32_t strip = At(frame, 148 + 32, 3 + 32);
    // The first cell starts at (148, 3). Half of kIcon over half of kBar gives about 0xFF207840,
    // which is neither colour.
    EXPECT_FALSE(Near(strip, kBar));
    EXPECT_FALSE(Near(strip, kIcon));

    // Cleared first, so the global does not point at the scene while the node is taken down.
    gCurrentScene = nullptr;
    ClearNode();
}

}  // namespace
