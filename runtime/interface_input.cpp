// The interface's share of the player's input: a left click reaches the main
// loop's click hook and then, while the player may act, the front-most
// object of the current scene; keys reach the main loop. The top-bar
// buttons, the tutorial panel, the item close-up and the puzzles' own input
// join here as they are built.
#include <string>

#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/type_tag.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

namespace {

constexpr int kFinalNode = 19;

bool InFinalNode() { return gGameState && gGameState->GetNode() == kFinalNode; }

// A click with an item on the cursor: the object's "use" script, else a
// remark that the item does not fit.
void UseHeldItem(CGameObject* target, uint16_t y) {
    std::string script;
    if (target && target->GetEvent(&script, true)) {
        if (NameContains(script, "use ")) gEventLoop->RunScript("sounda inv_use", nullptr);
        gEventLoop->RunScript(script.c_str(), nullptr);
    } else if (target) {
        gEventLoop->RunScript(InFinalNode() ? "sounda inv_miss, conv gen_usewrongcap, clear"
                                            : "sounda inv_miss, conv gen_usewrong, clear",
                              nullptr);
    } else if (y < 72) {
        gInventory->Deselect();
    } else {
        gEventLoop->RunScript(InFinalNode() ? "sounda inv_miss, conv gen_wrongcap, clear"
                                            : "sounda inv_miss, conv gen_wrong, clear",
                              nullptr);
    }
}

}  // namespace

void CInterface::OnLButtonDown(uint16_t x, uint16_t y) {
    if (!gEventLoop) return;
    gEventLoop->OnClick(int16_t(x), int16_t(y));
    if (!CanInteract()) return;
    CScene* scene = gCurrentScene;
    CGameObject* target = scene ? scene->PickObject(int16_t(x), int16_t(y), 0) : nullptr;
    if (gInventory && gInventory->heldItem && scene && scene->layer < 3) {
        UseHeldItem(target, y);
        return;
    }
    if (!target || (scene->puzzle && scene->puzzle->cardState != 0)) return;
    std::string script;
    target->GetEvent(&script, false);
    if (script.empty()) {
        target->OnClick();
        return;
    }
    if (target->typeTag == kTagHotSpot) target->OnClick();
    gEventLoop->Clear();
    gEventLoop->RunScript(script.c_str(), target);
}

void CInterface::OnLButtonUp(uint16_t, uint16_t) {}

void CInterface::OnKeyDown(int key) {
    if (gEventLoop) gEventLoop->OnKey(key);
}
