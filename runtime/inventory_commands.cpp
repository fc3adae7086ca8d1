/*
 * Carries out four script words by looking up a handler in a table and passing it the event
 * record. The record's first text names the item or object and its second carries an option. The
 * handlers reach the inventory, the current scene and the event loop through their global pointers
 * and do without those that are null. Each one returns true even when it found nothing to act on.
 */
#include "runtime/inventory_commands.h"

#include "engine/game_object.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/inventory.h"
#include "runtime/node_data.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

namespace {

// Completes at once; a script that wants the player's confirmation follows
// it with 'waitfor take'.
bool Take(CEventLoop& loop, const EventRecord& record) {
    if (gInventory != nullptr) gInventory->TakeItem(record.first, loop.Ref(), !NamesEqual(record.second, "noshow"));
    return true;
}

bool Use(CEventLoop&, const EventRecord& record) {
    if (gInventory != nullptr) gInventory->UseItem(record.first, NamesEqual(record.second, "restore"));
    return true;
}

bool ClearHeld(CEventLoop&, const EventRecord&) {
    if (gInventory != nullptr) gInventory->Deselect();
    return true;
}

// "hog" takes the target from the scene's puzzle; other names are looked up among the scene's
// objects.
bool Hint(CEventLoop&, const EventRecord& record) {
    CScene* scene = gCurrentScene;
    CGameObject* target = nullptr;
    if (scene != nullptr) {
        if (NamesEqual(record.first, "hog"))
            target = scene->puzzle != nullptr ? scene->puzzle->GetHintObject() : nullptr;
        else
            target = scene->FindObject(record.first, 1, 0);
    }
    // A target can come only from a scene, so `scene` needs no second null test here.
    if (target != nullptr) {
        scene->ShowHint(target, record.second);
    } else if (gEventLoop != nullptr) {
        // Node 19 has its own "nothing" line; without a game state the general one is run.
        const bool capital = gGameState != nullptr && gGameState->GetNode() == 19;
        gEventLoop->RunScript(capital ? "conv gen_nothingcap 1" : "conv gen_nothing", nullptr);
    }
    return true;
}

const CommandRow kRows[] = {
    {.word = "take", .handler = Take},
    {.word = "use", .handler = Use},
    {.word = "clear", .handler = ClearHeld},
    {.word = "hint", .handler = Hint},
};

}  // namespace

const CommandTable kInventoryCommandTable{"inventory and interface", kRows};
