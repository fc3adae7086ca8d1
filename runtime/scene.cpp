#include "runtime/scene.h"

CScene* gCurrentScene = nullptr;

CScene::CScene() = default;
CScene::~CScene() {
    if (gCurrentScene == this) gCurrentScene = nullptr;
}

CGameObject* CScene::FindObject(const char*, int, TypeTag) { return nullptr; }
