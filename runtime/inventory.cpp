#include "runtime/inventory.h"

#include "runtime/node_data.h"

CInventory* gInventory = nullptr;

CInventory::CInventory() { gInventory = this; }
CInventory::~CInventory() {
    items.clear();
    heldItem = nullptr;
    if (gInventory == this) gInventory = nullptr;
}

void CInventory::OnLostDevice() {}
void CInventory::OnResetDevice() {}

void CInventory::AddItem(std::unique_ptr<NodeItem> item) {
    if (item) items.push_back(std::move(item));
}

void CInventory::Clear() {
    heldItem = nullptr;
    items.clear();
}

NodeItem* CInventory::FindItem(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& item : items)
        if (NamesEqual(item->name, name)) return item.get();
    return nullptr;
}

bool CInventory::HasItem(const char* name) const {
    const NodeItem* item = FindItem(name);
    return item != nullptr && (item->state == 1 || item->state == 2);
}

void CInventory::Deselect() { heldItem = nullptr; }
