// What the sample game's playthroughs wait for (the player may act, a box or
// the tutorial panel is fully up) and the ways they start: the logos, the
// main menu, the first name, "New game", node 1's hall; or a game saved at a
// chapter's start, continued. Also the house's story played to its end, the
// way on to node 2.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/sound_manager.h"
#include "platform/messages.h"
#include "playthrough_harness.h"
#include "puzzles/hidden_object.h"
#include "puzzles/splash.h"
#include "runtime/button_box.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/name_box.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "runtime/tutorial_box.h"

namespace playthrough {

inline constexpr int kSteps = 900;  // frame budget of a step that waits for the game

// The in-game menu box's "Main menu" button.
inline constexpr int kMainMenuX = 380, kMainMenuY = 362;

inline std::string SceneName() { return gCurrentScene ? gCurrentScene->BaseName() : std::string(); }

// The player may act: the main loop is idle, no screen fade and no loading
// screen run, and no scene is still fading.
inline bool Settled() {
    if (!gEventLoop || gEventLoop->IsBusy() || !gInterface || gInterface->fadeMode != 0) return false;
    if (!gLoader || gLoader->loadState != 0) return false;
    for (const CScene* scene : gLoader->scenes)
        if (scene->fadingIn || scene->fadingOut) return false;
    return true;
}

inline std::function<bool()> SettledIn(const std::string& scene) {
    return [scene] { return Settled() && SceneName() == scene; };
}

// The scene is current and shown, its fade and any loading screen over,
// while its entry event may still run.
inline std::function<bool()> ArrivedIn(const std::string& scene) {
    return [scene] {
        if (SceneName() != scene || !gInterface || gInterface->fadeMode != 0 || !gLoader || gLoader->loadState != 0)
            return false;
        for (const CScene* loaded : gLoader->scenes)
            if (loaded->fadingIn || loaded->fadingOut) return false;
        return true;
    };
}

// The front box is of this type, fully shown and not closing.
inline std::function<bool()> BoxUp(int16_t type) {
    return [type] {
        const CButtonBox* box = gPauseMenu ? gPauseMenu->currentBox : nullptr;
        return box && box->type == type && box->alpha == 255.0f && !gPauseMenu->closeRequested;
    };
}

inline bool NoBox() { return gPauseMenu && !gPauseMenu->shown; }

inline bool TutorialUp() {
    return gInterface && gInterface->tutorialPanel && gInterface->tutorialPanel->alpha == 255.0f;
}

// The puzzle of the current scene, when that is `scene` and the puzzle is one.
template <typename Puzzle>
Puzzle* PuzzleIn(const char* scene) {
    if (!gCurrentScene || SceneName() != scene || !gCurrentScene->puzzle) return nullptr;
    return dynamic_cast<Puzzle*>(gCurrentScene->puzzle.get());
}

// The current scene's object of that name (its first), if any.
inline CGameObject* SceneObject(const char* name) {
    return gCurrentScene ? gCurrentScene->FindObject(name, 1, 0) : nullptr;
}

inline bool Shown(const char* name) {
    CGameObject* object = SceneObject(name);
    return object && object->IsVisible();
}

// The main menu offers "Continue".
inline bool ContinueShown() { return Shown("continue_button"); }

// Shown and fully faded in.
inline bool FullyShown(const char* name) {
    const CGameObject* object = SceneObject(name);
    return object && object->visible != 0 && object->fadeMode == 0 && object->alpha == 255;
}

inline bool Hidden(const char* name) {
    const CGameObject* object = SceneObject(name);
    return object && object->visible == 0;
}

// The conversation whose line is shown, fully faded in ("" without one).
inline std::string LineShown() {
    if (!gDialogue || !gDialogue->shown || !gDialogue->currentRow || gDialogue->currentState != CDialogue::kShown)
        return "";
    return gDialogue->currentRow->conversation;
}

// The scene has settled with its puzzle's instruction card fully up.
template <typename Puzzle>
std::function<bool()> CardUpIn(const char* scene) {
    return [scene] {
        const Puzzle* puzzle = PuzzleIn<Puzzle>(scene);
        return Settled() && puzzle && puzzle->cardState == 2;
    };
}

template <typename Puzzle>
std::function<bool()> CardGoneIn(const char* scene) {
    return [scene] {
        const Puzzle* puzzle = PuzzleIn<Puzzle>(scene);
        return Settled() && puzzle && puzzle->cardState == 0;
    };
}

// Settled in a puzzle's scene with its puzzle, and its instruction card,
// when it shows one, read and clicked away.
template <typename Puzzle>
Script& ReadTheCard(Script& script, const char* scene) {
    return script
        .Until(std::string("the puzzle of ") + scene,
               [scene] {
                   const Puzzle* puzzle = PuzzleIn<Puzzle>(scene);
                   return Settled() && puzzle && (puzzle->cardState == 0 || puzzle->cardState == 2);
               },
               2 * kSteps)
        .ClickAt(std::string("the card of ") + scene,
                 [scene]() -> std::optional<Point> {
                     const Puzzle* puzzle = PuzzleIn<Puzzle>(scene);
                     if (puzzle && puzzle->cardState == 2) return Point{400, 300};
                     return std::nullopt;
                 })
        .Until(std::string("no card over ") + scene, CardGoneIn<Puzzle>(scene), kSteps);
}

// Into a puzzle's scene by its button, and its card read.
template <typename Puzzle>
Script& EnterPuzzle(Script& script, int x, int y, const char* scene) {
    script.Until(std::string("free to go into ") + scene, Settled, kSteps).Click(x, y);
    return ReadTheCard<Puzzle>(script, scene);
}

inline bool Playing(const char* sound) { return gSoundManager && gSoundManager->IsPlaying(sound); }

// The logo the splash screen shows, 0 off the splash screen.
inline int LogoNumber() {
    const auto* splash = gCurrentScene ? dynamic_cast<const CSplash*>(gCurrentScene->puzzle.get()) : nullptr;
    return splash ? splash->logoNumber : 0;
}

// The main menu's buttons, in a column at x 400; "Continue" shows only while
// the current player has progress.
inline constexpr int kMenuX = 400;
inline constexpr int kContinueY = 176;
inline constexpr int kNewGameY = 224;
inline constexpr int kPlayersY = 272;
inline constexpr int kOptionsY = 320;
inline constexpr int kHelpY = 368;
inline constexpr int kCreditsY = 416;
inline constexpr int kQuitY = 464;

// What the start showed on its way, for the playthroughs that look at it.
struct StartLooks {
    std::vector<uint32_t> firstFrame, logo, secondLogo, nameBox, menu, loading, tutorial;
    std::string typed;  // what the name box kept of the name
    std::string tutorialText;
    int16_t heardChime = -1;  // when the tutorial panel was up
};

// From the first frame through both logos, each skipped by a click once it
// has faded in, to the main menu scene, faded in and its profile check run.
inline Script& ToTheMenu(Script& script, StartLooks* looks = nullptr) {
    return script.Frames(1)
        .Do("the first frame", [looks] {
            if (looks) looks->firstFrame = ReadFrame();
        })
        .Until("the first logo has faded in", [] { return SettledIn("splash_screen")() && LogoNumber() == 1; }, kSteps)
        .Frames(1)
        .Do("look at the first logo", [looks] {
            if (looks) looks->logo = ReadFrame();
        })
        .Click(400, 300)
        .Until("the second logo has faded in", [] { return SettledIn("splash_screen")() && LogoNumber() == 2; }, kSteps)
        .Frames(1)
        .Do("look at the second logo", [looks] {
            if (looks) looks->secondLogo = ReadFrame();
        })
        .Click(400, 300)
        .Until("the main menu has faded in",
               [] {
                   return SceneName() == "menu_main" && gInterface->fadeMode == 0 && gLoader->loadState == 0 &&
                          !gEventLoop->IsEventQueued("action", "profiles", nullptr, false);
               },
               kSteps);
}

// A first start, to the settled hall: the menu, the first-name box (the
// name typed as it stands, then Enter), "New game", the loading screen, the
// first visit's tutorial panel closed with `tutorialKey` (Enter skips every
// later one, Escape only this one).
inline Script& ToTheHall(Script& script, const std::string& name, StartLooks* looks = nullptr,
                         uint32_t tutorialKey = platform::vk::Return) {
    return ToTheMenu(script, looks)
        .Until("the name box over the menu", BoxUp(box_type::kFirstName), kSteps)
        .Frames(1)
        .Do("look at the name box", [looks] {
            if (looks) looks->nameBox = ReadFrame();
        })
        .Type(name)
        .Frames(1)
        .Do("read the name typed", [looks] {
            if (looks) looks->typed = static_cast<const CNameBox*>(gPauseMenu->currentBox)->name;
        })
        .Type("\r")
        .Until("the menu, welcoming the player", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Frames(1)
        .Do("look at the menu", [looks] {
            if (looks) looks->menu = ReadFrame();
        })
        .Click(kMenuX, kNewGameY)
        .Until("the loading screen fades out", [] { return gLoader->loadState == 3; }, kSteps)
        .Frames(1)
        .Do("look at the loading screen", [looks] {
            if (looks) looks->loading = ReadFrame();
        })
        // The first visit waits for the chime, which plays in real time, and
        // then for the tutorial panel.
        .Until("the tutorial panel, after the chime", TutorialUp, 20 * kSteps)
        .Frames(1)
        .Do("look at the tutorial panel", [looks] {
            if (!looks) return;
            looks->tutorial = ReadFrame();
            looks->heardChime = GetNodeTag("heard_chime");
            looks->tutorialText = gInterface->tutorialPanel->message;
        })
        .Key(tutorialKey)
        .Until("the hall", SettledIn("node1_hall"), kSteps);
}

// A save at the start of a chapter, as a player who stopped there left it:
// the player in `scene` of `node` with nothing of the chapter done yet and the
// later tutorials skipped, as Enter on the first panel leaves them.
inline void SaveAtTheStartOf(const Game& game, uint8_t node, const char* scene, const char* name = "Ada") {
    ProfileRecord record{};
    std::strncpy(record.name, name, sizeof record.name - 1);
    std::strncpy(record.lastLocation, scene, sizeof record.lastLocation - 1);
    record.node = node;
    record.tutorialsSkipped = 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    game.WriteSlot(0, std::vector<uint8_t>(bytes, bytes + sizeof record));
}

// From the logos through the menu's "Continue" to the saved place, settled.
inline Script& ContinueTo(Script& script, const std::string& scene) {
    return ToTheMenu(script)
        .Until("the menu is free", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Click(kMenuX, kContinueY)
        .Until("the saved place, " + scene, SettledIn(scene), 20 * kSteps);
}

// A row of a conversation on screen in full.
inline std::function<bool()> RowUp(const std::string& conversation, const std::string& line = "A1") {
    return [conversation, line] {
        return gDialogue && gDialogue->shown && gDialogue->currentRow &&
               gDialogue->currentRow->conversation == conversation && gDialogue->currentRow->lineId == line &&
               gDialogue->currentState == CDialogue::kShown;
    };
}

// A one-row remark: up in full (or already over, when its voice ended it),
// clicked away in the bottom bar, until the player may act again.
inline Script& ClickAway(Script& script, const std::string& conversation) {
    return script
        .Until("the remark " + conversation,
               [conversation] { return RowUp(conversation)() || GetConvStatus(conversation.c_str()) == 1; },
               20 * kSteps)
        .Click(400, 560)
        .Until("the remark " + conversation + " has gone",
               [] { return Settled() && gDialogue && !gDialogue->shown; }, 20 * kSteps);
}

// In node 1's hall: the study's door, the garden's door and its lamp, the
// shed, the garden's door back, Mara, the cellar stairs.
inline constexpr int kStudyDoorX = 270, kStudyDoorY = 220;
inline constexpr int kGardenDoorX = 680, kGardenDoorY = 300;
inline constexpr int kLampX = 220, kLampY = 354;
inline constexpr int kShedX = 640, kShedY = 345;
inline constexpr int kHallDoorX = 90, kHallDoorY = 400;
inline constexpr int kMaraX = 540, kMaraY = 320;
inline constexpr int kStairsX = 115, kStairsY = 350;
// A chapter's "leave?" screen: its yes and no buttons.
inline constexpr int kLeaveYesX = 350, kLeaveNoX = 450, kLeaveY = 390;

// The study's things in scene order, each with a point on its picture.
struct StudyThing {
    const char* label;
    int x, y;
};
inline constexpr StudyThing kStudyThings[] = {
    {"Key", 90, 142},    {"Book", 235, 182},   {"Cup", 379, 141},    {"Candle", 500, 170}, {"Coin", 658, 158},
    {"Quill", 110, 320}, {"Apple", 270, 354}, {"Scroll", 436, 403}, {"Bell", 580, 342},   {"Gem", 718, 298},
};

inline CHiddenObject* StudySearch() {
    if (!gCurrentScene || SceneName() != "node1_study" || !gCurrentScene->puzzle) return nullptr;
    return dynamic_cast<CHiddenObject*>(gCurrentScene->puzzle.get());
}

// From the settled hall: the study searched thing by thing, back in the hall.
inline Script& SearchTheStudy(Script& script) {
    script.Click(kStudyDoorX, kStudyDoorY)
        .Until("the study", [] { return SettledIn("node1_study")() && StudySearch() != nullptr; }, kSteps);
    for (int i = 0; i < 10; ++i) {
        script.Until("the player may act in the study", SettledIn("node1_study"), kSteps)
            .Click(kStudyThings[i].x, kStudyThings[i].y)
            .Until(std::string("found ") + kStudyThings[i].label,
                   [i] {
                       const CHiddenObject* search = StudySearch();
                       return search == nullptr || search->foundCount == i + 1;
                   },
                   kSteps);
    }
    return script.Until("back in the hall, the study searched",
                        [] { return SettledIn("node1_hall")() && GetNodeTag("study_searched") == 1; }, 2 * kSteps);
}

// From the settled hall: the garden's lamp taken and used on the shed, back
// in the hall.
inline Script& LightTheShed(Script& script) {
    return script.Click(kGardenDoorX, kGardenDoorY)
        .Until("the garden", SettledIn("node1_garden"), kSteps)
        .Click(kLampX, kLampY)
        .Until("the lamp's close-up", [] { return gInventory->IsTakeOpen(); }, kSteps)
        .Frames(30)  // a click in its first third of a second is used up
        .Click(400, 300)
        .Until("the lamp is taken", [] { return Settled() && !gInventory->IsTakeOpen(); }, kSteps)
        .Click(180, 35)  // the lamp, first in the bar
        .Click(kShedX, kShedY)
        .Until("the shed is lit", [] { return Settled() && GetNodeTag("garden_lit") == 1; }, kSteps)
        .Click(kHallDoorX, kHallDoorY)
        .Until("the hall again", SettledIn("node1_hall"), kSteps);
}

// From the settled hall: Mara's question, the second answer, her tale (its
// movie skipped with Escape), back in the hall.
inline Script& HearMara(Script& script) {
    return script.Click(kMaraX, kMaraY)
        // Her voice runs in real time; its end opens the choice.
        .Until("the choice box", [] { return gDialogue->choiceState == CDialogue::kChoiceUp; }, 40 * kSteps)
        .Frames(30)
        .Click(400, 466)  // the second answer
        .Until("the answer", RowUp("greet", "C1"), 20 * kSteps)
        .Click(400, 560)
        .Until("her reply to it", RowUp("lamp_no"), 20 * kSteps)
        .Click(400, 560)
        .Until("the tale",
               [] {
                   const EventRecord* current = gEventLoop->IsRunning() ? gEventLoop->GetCurrentEvent() : nullptr;
                   return current != nullptr && std::string(current->word) == "waitfor" &&
                          std::string(current->first) == "movie";
               },
               20 * kSteps)
        .Key(platform::vk::Escape)
        .Until("back in the hall, Mara heard",
               [] { return SceneName() == "node1_hall" && GetNodeTag("greeted") == 1 && gInterface->fadeMode == 0; },
               20 * kSteps);
}

// From the settled hall: everything the house asks (the study, the shed,
// Mara), the hall's word that the stairs are open, to the settled hall.
inline Script& FinishTheHouse(Script& script) {
    SearchTheStudy(script);
    LightTheShed(script);
    HearMara(script);
    return ClickAway(script, "way_down").Until("the hall, done", SettledIn("node1_hall"), kSteps);
}

// From the settled hall of a finished house: down the stairs, "Yes" on the
// question, node 2's cellar.
inline Script& DownToTheCellar(Script& script) {
    return script.Click(kStairsX, kStairsY)
        .Until("the question", SettledIn("node1_leave"), kSteps)
        .Click(kLeaveYesX, kLeaveY)
        .Until("the cellar", SettledIn("node2_cellar"), 2 * kSteps);
}

}  // namespace playthrough
