// What scene objects need from the adventure runtime, which the engine does
// not know: conditions, whether the player may act, the pause host and the
// objects of the current scene. The runtime installs its implementation at
// start-up; tests install their own. Without one, conditions do not hold,
// the player may not act and no object is found.
#pragma once

class CGameObject;

class CObjectServices {
public:
    virtual ~CObjectServices() = default;

    // The script language's condition test.
    virtual bool EvalCondition(const char* condition) = 0;
    // The interface lets the player act on the scene now.
    virtual bool CanInteract() = 0;
    // A box or the pause screen is up.
    virtual bool PauseShown() = 0;
    // The first object of the current scene whose name contains `name`
    // (case-insensitive), any class; null when none or no scene.
    virtual CGameObject* FindObject(const char* name) = 0;
};

CObjectServices* GetObjectServices();
// Returns the services installed before.
CObjectServices* SetObjectServices(CObjectServices* services);
