// Where the mouse buttons and keys go: the buttons, the item close-up, the
// script's click hook, the scene's objects and the scene's puzzle.
#include <cstring>
#include <string>

#include "engine/code_sounds.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/text_util.h"
#include "engine/type_tag.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/pause_menu.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

namespace {

constexpr int kEscape = 27;
constexpr int kBarBottom = 72;

bool InCapitalNode() { return gGameState != nullptr && gGameState->GetNode() == 19; }

void RunOnMainLoop(const char* script, CGameObject* object) {
    if (gEventLoop != nullptr) gEventLoop->RunScript(script, object);
}

// A click with an item on the cursor; always handled.
void UseHeldItemOn(CGameObject* object, int y) {
    // The caller must have found gInventory set, as the bar branch uses it untested. A null object
    // means the click hit nothing: at y 71 the item is put back, at y 72 the miss line plays.
    std::string script;
    if (object != nullptr && object->GetEvent(&script, true)) {
        // This sound goes to the loop ahead of the object's own script, and only when that script
        // contains "use ".
        if (NameContains(script, "use ")) RunOnMainLoop(CodeScript("sounda inv_use"), nullptr);
        RunOnMainLoop(script.c_str(), nullptr);
    } else if (object != nullptr) {
        RunOnMainLoop(InCapitalNode() ? CodeScript("sounda inv_miss, conv gen_usewrongcap, clear")
                                      : CodeScript("sounda inv_miss, conv gen_usewrong, clear"),
                      nullptr);
    } else if (y < kBarBottom) {
        gInventory->Deselect();
    } else {
        RunOnMainLoop(InCapitalNode() ? CodeScript("sounda inv_miss, conv gen_wrongcap, clear")
                                      : CodeScript("sounda inv_miss, conv gen_wrong, clear"),
                      nullptr);
    }
}

// The main loop is waiting for the end of a movie, which Escape ends.
bool WaitingForMovie() {
    if (gEventLoop == nullptr || !gEventLoop->IsRunning()) return false;
    const EventRecord* current = gEventLoop->GetCurrentEvent();
    return current != nullptr && NamesEqual(current->word, "waitfor") && NamesEqual(current->first, "movie");
}

}  // namespace

// Returns true when a script was found, which keeps the click from the puzzle. False after a bare
// OnClick lets OnLButtonDown pass the same click on.
bool CInterface::ClickSceneObject(CGameObject* object) {
    if (object == nullptr) return false;
    std::string script;
    object->GetEvent(&script, false);
    if (script.empty()) {
        object->OnClick();
        return false;
    }
    if (object->typeTag == kTagHotSpot) object->OnClick();
    if (gEventLoop != nullptr) {
        // Clear must come before RunScript, or it would drop the script just given. The text is a
        // local copy, so emptying the loop cannot touch it.
        gEventLoop->Clear();
        gEventLoop->RunScript(script.c_str(), object);
    }
    return true;
}

void CInterface::OnLButtonDown(uint16_t x, uint16_t y) {
    CScene* scene = gCurrentScene;
    if (scene != nullptr) scene->ClearHint();
    if (TutorialPanelTakesClick(int16_t(x), int16_t(y))) return;

    int16_t button = HitTestButtons(x, y);
    // A disabled button counts as no button, so the click goes on to what lies beneath it.
    if (button != -1 && !IsButtonEnabled(button)) button = -1;
    if (button != -1) PressButton(button);
    if (gInventory != nullptr && gInventory->IsTakeOpen()) {
        gInventory->ConfirmTake();
        return;
    }
    if (button != -1) return;

    if (gEventLoop != nullptr) gEventLoop->OnClick(int16_t(x), int16_t(y));
    // The loop gets the click even when the scene may not. Asking afterwards lets the answer
    // reflect whatever OnClick changed.
    if (!CanInteract()) return;
    // A button may have changed scenes.
    scene = gCurrentScene;
    if (scene == nullptr) return;

    CGameObject* object = scene->PickObject(int16_t(x), int16_t(y), 0);
    bool handled = false;
    // A held item comes before the object's own click and counts as handled even on a miss, so the
    // puzzle never sees that click. From layer 3 up the held item is ignored. While the puzzle's
    // cardState is not 0, objects are passed over and the puzzle takes the click.
    if (gInventory != nullptr && gInventory->heldItem != nullptr && scene->layer < 3) {
        UseHeldItemOn(object, y);
        handled = true;
    } else if (object != nullptr && (scene->puzzle == nullptr || scene->puzzle->cardState == 0)) {
        handled = ClickSceneObject(object);
    }
    if (!handled && scene->puzzle != nullptr) scene->puzzle->OnLButtonDown(x, y);
}

// Not held back by CanInteract, so a release still reaches the puzzle if input was blocked after
// the press.
void CInterface::OnLButtonUp(uint16_t x, uint16_t y) {
    if (gCurrentScene != nullptr && gCurrentScene->puzzle != nullptr) gCurrentScene->puzzle->OnLButtonUp(x, y);
}

void CInterface::OnRButtonDown(uint16_t x, uint16_t y) {
    if (gInventory != nullptr) gInventory->Deselect();
    if (IsButtonAvailable(kMapButton) && IsButtonEnabled(kMapButton)) PressButton(kMapButton);
    if (CanInteract() && gCurrentScene != nullptr && gCurrentScene->puzzle != nullptr)
        gCurrentScene->puzzle->OnRButtonDown(x, y);
}

void CInterface::OnRButtonUp(uint16_t, uint16_t) {}

void CInterface::OnKeyDown(int key) {
    if (gCurrentScene != nullptr && gCurrentScene->puzzle != nullptr) gCurrentScene->puzzle->OnKeyDown(uint8_t(key));
    // An Escape that ends the movie's wait is used up there.
    const bool endsMovieWait = key == kEscape && WaitingForMovie();
    // The movie wait is tested before this call because OnKey may move the loop past that event;
    // tested later, the same Escape could also open the menu box.
    if (gEventLoop != nullptr) gEventLoop->OnKey(key);
    TutorialPanelKey(key);
    if (endsMovieWait) return;
    if (IsInputFree() && key == kEscape && IsButtonAvailable(kMenuButton) && IsButtonEnabled(kMenuButton)) {
        if (gCurrentScene != nullptr && gCurrentScene->puzzle != nullptr) gCurrentScene->puzzle->Suspend();
        if (gPauseMenu != nullptr) gPauseMenu->OpenBox(3, nullptr, false, false);
    }
}
