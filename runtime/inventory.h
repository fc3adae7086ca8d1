#pragma once
// The inventory: it owns the current node's items (the node reader hands each
// row over, clearing the node clears them) and knows the item on the cursor.
// The bar, the close-up and the pictures come later.

#include <memory>
#include <vector>

struct NodeItem;
class CInventory;
extern CInventory* gInventory;

class CInventory {
public:
    CInventory();
    virtual ~CInventory();
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;

    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // Takes one inventory row of the node file.
    virtual void AddItem(std::unique_ptr<NodeItem> item);
    // Deletes every item.
    virtual void Clear();
    // The first item of that name (case-insensitive), or null.
    NodeItem* FindItem(const char* name) const;
    // The item is held or used.
    virtual bool HasItem(const char* name) const;
    // The held item goes back to the bar.
    virtual void Deselect();

    // In node-file order.
    std::vector<std::unique_ptr<NodeItem>> items;
    // The item on the cursor, one of `items`, or null.
    NodeItem* heldItem = nullptr;
};
