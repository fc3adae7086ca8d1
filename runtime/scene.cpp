#include "runtime/scene.h"

CScene* gCurrentScene = nullptr;

CScene::CScene() = default;
CScene::~CScene() {
    if (gCurrentScene == this) gCurrentScene = nullptr;
}
