#include "runtime/scene.h"

#include "runtime/movie.h"

CScene* gCurrentScene = nullptr;

CScene::CScene() = default;
CScene::~CScene() {
    delete movie;
    if (gCurrentScene == this) gCurrentScene = nullptr;
}

CGameObject* CScene::FindObject(const char*, int, TypeTag) { return nullptr; }

bool CScene::GetHint(std::string* script) {
    if (script != nullptr) script->clear();
    return false;
}

bool CScene::IsSceneMusic(const char*) const { return false; }
bool CScene::TestPuzzleCondition(const char*) { return false; }
void CScene::StopMovieSubtitles() {}
void CScene::ClearHotSpotHighlights() {}
