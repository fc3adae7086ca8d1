// A click shorter than a frame (a touchpad tap) on the controls of the
// screens played through their objects' scripts: the control's action comes
// through the script queue after the release, and what it leaves must be
// what a click held over several frames leaves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interface/interface_fixture.h"
#include "puzzles/ball_game.h"
#include "puzzles/script_screens.h"
#include "support/node_tags.h"

namespace iface_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The crane's first "Right" button of the sample game.
constexpr char kCraneRight[] =
    "sounda crane_motor, hide crane_right1, fadea out crane_hook1, fade in crane_hook2, show crane_left2, "
    "show crane_right2";

struct Screen {
    const char* what;
    // Builds the scene's objects and tags and returns its puzzle, its card gone.
    std::function<CPuzzle*(InterfaceWorld&)> make;
    const char* control;  // the control's click script
    // What the click left: tags, the visible objects, the puzzle's state.
    std::function<std::string(InterfaceWorld&)> probe;
};

std::string Tags(const std::vector<const char*>& names) {
    std::string text;
    for (const char* name : names) text += std::string(name) + "=" + std::to_string(GetNodeTag(name)) + " ";
    return text;
}

std::string Shown(InterfaceWorld& world) {
    std::string text;
    for (const CGameObject* object : world.scene->factory->objects)
        if (object->visible != 0) text += std::string(object->name) + " ";
    return text;
}

CGameObject* Add(InterfaceWorld& world, const char* name, bool visible) {
    CGameObject* object = world.AddObject(name, {0, 80, 20, 100}, nullptr);
    object->visible = visible ? 1 : 0;
    return object;
}

CBallGame* BallBoard(InterfaceWorld& world) {
    world.Picture("scenes\\node3\\metal_ball.png", 17, 17);
    auto sprite = std::make_unique<CSprite>();
    CopyCut(sprite->name, sizeof sprite->name, "metal_ball");
    sprite->Create("scenes\\node3\\metal_ball.png");
    sprite->visible = 1;
    if (!world.scene->factory) world.scene->factory = std::make_unique<CObjectFactory>();
    world.scene->factory->objects.push_back(sprite.release());
    AddNodeTag("ball_lost", 0);
    world.AddNodeEvent("ball_gutter", "tag ball_lost 1");
    return world.Give(new CBallGame(), "fsp_ball");
}

const Screen kScreens[] = {
    {"the crane's button",
     [](InterfaceWorld& w) -> CPuzzle* {
         Add(w, "crane_hook1", true);
         Add(w, "crane_hook2", false);
         Add(w, "crane_left2", false);
         Add(w, "crane_right2", false);
         return w.Give(new CCraneControl(), "crane_control");
     },
     kCraneRight, [](InterfaceWorld& w) { return Shown(w); }},
    {"the ball board's tilt", [](InterfaceWorld& w) -> CPuzzle* { return BallBoard(w); }, "action left",
     [](InterfaceWorld& w) {
         const auto* board = static_cast<const CBallGame*>(w.scene->puzzle.get());
         return Tags({"ball_lost"}) + "cell=" + std::to_string(board->cell) + " x=" + std::to_string(board->ballX);
     }},
    {"the dress-up rack",
     [](InterfaceWorld& w) -> CPuzzle* {
         for (const char* tag : {"dress_hat", "dress_coat", "dress_shoes", "dress_scarf"}) AddNodeTag(tag, 0);
         Add(w, "hat03.png", true);
         Add(w, "hat03_on.png", false);
         return w.Give(new CDressUp(), "fsp_dressup");
     },
     "action hat 3", [](InterfaceWorld& w) { return Tags({"dress_hat"}) + Shown(w); }},
    {"the drink cart's bottle",
     [](InterfaceWorld& w) -> CPuzzle* {
         for (const char* tag : {"drink_level", "drink_ingred0", "drink_ingred1", "drink_ingred2", "drink_garnish"})
             AddNodeTag(tag, 0);
         Add(w, "gin_cap", true);
         Add(w, "firstdrink", false);
         return w.Give(new CDrinkCart(), "drink_cart");
     },
     "action pour gin", [](InterfaceWorld& w) { return Tags({"drink_level", "drink_ingred0"}) + Shown(w); }},
    {"the bilge pump's lever",
     [](InterfaceWorld& w) -> CPuzzle* {
         AddNodeTag("court_level", 5);
         AddNodeTag("bath_level", 0);
         AddNodeTag("shower_level", 0);
         for (const char* name : {"squash4", "squash5", "shower1", "shower2"})
             Add(w, name, NamesEqual(name, "squash5"));
         return w.Give(new CBilgePump(), "bilge_pump");
     },
     "action round right", [](InterfaceWorld& w) { return Tags({"court_level", "shower_level"}) + Shown(w); }},
};

// Plays one click on the screen's control, let go at once or after half a
// second, then four seconds of frames; returns what it left.
std::string PlayClick(const Screen& screen, bool quick, std::string& before) {
    InterfaceWorld world;
    CPuzzle* puzzle = screen.make(world);
    puzzle->cardState = 0;
    world.AddObject("control", {300, 250, 380, 330}, screen.control);
    world.loop->realWords = {"action", "hide", "show", "fade", "fadea", "tag", "update",
                             "sound", "sounda", "wait", "clear"};
    before = screen.probe(world);
    world.MoveTo(340, 290);
    world.SendLeft(true);
    if (quick) world.SendLeft(false);
    for (int frame = 0; frame < 240; ++frame) {
        if (frame == 30 && !quick) world.SendLeft(false);
        world.loop->Update(kFrame);
        world.scene->Update(kFrame);
    }
    EXPECT_FALSE(world.loop->IsBusy()) << world.loop->Commands().front();
    return screen.probe(world);
}

TEST(QuickClick, EveryScriptedControlLetGoBeforeItsActionDoesWhatAHeldClickDoes) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        std::string before, unused;
        const std::string held = PlayClick(screen, false, before);
        const std::string quick = PlayClick(screen, true, unused);
        EXPECT_NE(held, before);
        EXPECT_EQ(quick, held);
    }
}

}  // namespace
}  // namespace iface_test
