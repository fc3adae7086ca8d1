/*
 * Passes the questions of scene objects on to the runtime's globals, answering false or null when
 * the interface, pause menu or scene is missing.
 */
#include "runtime/object_services.h"

#include "runtime/conditions.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"

bool CRuntimeObjectServices::EvalCondition(const char* condition) { return ::EvalCondition(condition); }

bool CRuntimeObjectServices::CanInteract() { return gInterface && gInterface->CanInteract(); }

bool CRuntimeObjectServices::PauseShown() { return gPauseMenu && gPauseMenu->shown; }

CGameObject* CRuntimeObjectServices::FindObject(const char* name) {
    return gCurrentScene ? gCurrentScene->FindObject(name, 1, 0) : nullptr;
}

void InstallObjectServices() {
    // Registered by address, so it is static and outlives this call.
    static CRuntimeObjectServices services;
    SetObjectServices(&services);
}
