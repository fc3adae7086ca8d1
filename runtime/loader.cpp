#include "runtime/loader.h"

CLoader* gLoader = nullptr;

CLoader::CLoader() { gLoader = this; }
CLoader::~CLoader() {
    if (gLoader == this) gLoader = nullptr;
}

void CLoader::Update(float) {}
void CLoader::RenderScenes() {}
void CLoader::RenderLoadScreen() {}
void CLoader::OnLostDevice() {}
void CLoader::OnResetDevice() {}
CScene* CLoader::FindScene(const char*) { return nullptr; }
void CLoader::SwitchScene(const char*, int) {}
CScene* CLoader::GetActiveScene() { return nullptr; }
bool CLoader::IsInterfaceShown() { return false; }
void CLoader::RenderSceneObjects() {}
