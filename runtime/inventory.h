#pragma once
// The inventory bar and held items. Only the device hooks the shell drives
// exist so far.

class CInventory;
extern CInventory* gInventory;

class CInventory {
public:
    CInventory();
    virtual ~CInventory();
    virtual void OnLostDevice();
    virtual void OnResetDevice();
};
