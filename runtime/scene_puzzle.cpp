// The scene's puzzle, made from its puzzle line when the scene is activated.
#include <string>

#include "engine/bink_object.h"
#include "engine/names.h"
#include "engine/text_util.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

namespace {

// Scenes whose video object waits, rewound, for a script to start it.
void RewindAndPause(CScene& scene, const char* objectName) {
    CGameObject* object = scene.FindObject(objectName, 1, 0);
    if (object == nullptr || object->typeTag != kTagBink) return;
    auto* video = static_cast<CBinkObject*>(object);
    video->Rewind();
    video->Pause();
}

}  // namespace

void CScene::CreatePuzzle() {
    if (puzzleLine.empty()) return;
    std::string word, first;
    SplitFields(puzzleLine.c_str(), " ", &word, &first, nullptr, nullptr, nullptr);
    if (puzzle || word.empty()) {
        if (puzzle) puzzle->OnSceneReenter();
        return;
    }
    if (NamesEqual(word, "fsp_mirror")) {
        RewindAndPause(*this, "mirror_opening");
        return;
    }
    if (NamesEqual(word, "fsp_olsteam")) {
        RewindAndPause(*this, "overlook_door");
        return;
    }
    puzzle.reset(MakePuzzle(word.c_str()));
    if (!puzzle) return;
    const bool hiddenObject = NamesEqual(word, "hog");
    puzzle->Init(hiddenObject ? first.c_str() : word.c_str(), this);
}
