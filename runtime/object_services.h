// The adventure runtime's answers to what scene objects ask: conditions,
// whether the player may act, the pause host and the current scene's objects.
#pragma once

#include "engine/object_services.h"

class CRuntimeObjectServices : public CObjectServices {
public:
    bool EvalCondition(const char* condition) override;
    bool CanInteract() override;
    bool PauseShown() override;
    CGameObject* FindObject(const char* name) override;
};

// Installs the runtime's services for every scene object (start-up).
void InstallObjectServices();
