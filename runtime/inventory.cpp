#include "runtime/inventory.h"

CInventory* gInventory = nullptr;

CInventory::CInventory() { gInventory = this; }
CInventory::~CInventory() {
    if (gInventory == this) gInventory = nullptr;
}

void CInventory::OnLostDevice() {}
void CInventory::OnResetDevice() {}
