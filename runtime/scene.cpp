#include "runtime/scene.h"

#include "engine/sprite.h"

CScene* gCurrentScene = nullptr;

CScene::CScene() = default;
CScene::~CScene() {
    if (gCurrentScene == this) gCurrentScene = nullptr;
}

CGameObject* CScene::FindObject(const char*, int, TypeTag) { return nullptr; }

CGameObject* CScene::PickObject(int16_t, int16_t) { return nullptr; }

bool CScene::IsSceneMusic(const char*) const { return false; }
bool CScene::TestPuzzleCondition(const char*) { return false; }
void CScene::StopMovieSubtitles() {}
