/*
 * Lets two keys answer a question screen. Init reads the names of the yes and no hot spots from
 * the scene's puzzle line, and a key press looks the matching spot up and passes it to the
 * interface as a click.
 */
#include "puzzles/yes_no_screen.h"

#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "engine/text_util.h"
#include "engine/type_tag.h"
#include "runtime/interface.h"
#include "runtime/scene.h"

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;

}  // namespace

void CYesNoScreen::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    // Without a scene both names stay empty, and Answer ignores empty names.
    if (scene == nullptr) return;
    std::string ignored;
    // The first field is the puzzle's own word and is dropped.
    SplitFields(scene->puzzleLine.c_str(), " ", &ignored, &yesSpot, &noSpot, nullptr, nullptr);
    if (yesSpot.empty() || noSpot.empty())
        DebugLog("CYesNoScreen - %s - the puzzle line names no yes and no spot", scene->puzzleLine.c_str());
}

void CYesNoScreen::OnKeyDown(uint8_t key) {
    if (key == kEnter)
        Answer(yesSpot);
    else if (key == kEscape)
        Answer(noSpot);
}

void CYesNoScreen::Answer(const std::string& spot) {
    // Only when a click could answer: no fade, no box, no script running.
    if (gInterface == nullptr || !gInterface->CanInteract() || Owner() == nullptr || spot.empty()) return;
    if (Owner() != gCurrentScene) return;
    CGameObject* object = Owner()->FindObject(spot.c_str(), 1, kTagHotSpot);
    // A hidden spot cannot be answered with, just like a missing one.
    if (object == nullptr || !object->IsVisible()) {
        DebugLog("CYesNoScreen - no hot spot %s to answer with", spot.c_str());
        return;
    }
    gInterface->ClickSceneObject(object);
}
