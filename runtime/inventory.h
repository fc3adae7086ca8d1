#pragma once
// The inventory: the current node's items (the node reader hands each row
// over, clearing the node clears them) with their states mirrored into the
// profile, the strip of held items in the top bar, the item on the cursor,
// the close-up box of a take and the fade of a use.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/event_sink.h"

struct NodeItem;
class CSprite;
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

    // Takes one inventory row of the node file and loads its close-up
    // picture and its icon.
    virtual void AddItem(std::unique_ptr<NodeItem> item);
    // Deletes every item; a use still fading is finished first and the
    // close-up, the cursor and the use forget their items.
    virtual void Clear();
    // The frame of the close-up box, loaded once.
    void LoadBox();
    // The first item of that name (case-insensitive), or null.
    NodeItem* FindItem(const char* name) const;
    // The item is held or used.
    virtual bool HasItem(const char* name) const;

    // "take": the item becomes held; with `show` the close-up opens and its
    // confirming click reports "waitfor take" to `loop`.
    virtual void TakeItem(const char* name, SinkRef loop, bool show);
    // The player's click on the close-up; only once it stands opaque.
    void ConfirmTake();
    // An item close-up is open (opening, standing or closing).
    bool IsTakeOpen() const { return takeItem != nullptr; }
    // "use": the item fades out of the strip, then is used up, or with
    // `restore` goes back to not held. "this" or "" names the held item.
    virtual void UseItem(const char* name, bool restore);

    // Picks up the n-th held item; the held one again puts it back.
    void SelectIndex(int n);
    // The held item goes back to the bar.
    virtual void Deselect();
    // The strip cell under the point, or -1.
    int16_t HitTest(int x, int y) const;
    // The n-th held item in list order, or null.
    NodeItem* HeldAt(int n) const;

    void Update(float dt);
    void Render(int hoveredCell, int yOffset);
    // The held item's icon at the cursor's badge point.
    void DrawSelectedAtCursor(int x, int y);
    // The close-up box with a picture, a text and the "continue" prompt; also
    // the puzzles' instruction card.
    void DrawItemBox(CSprite* picture, const char* text, int alpha);
    void DrawItemBoxByName(const char* itemName, const char* text, int alpha);

    // Called when a close-up or a card has faded out; nothing to do.
    void OnBoxClosed() {}
    void OnItemBoxClosed(const char*) {}

    // In node-file order.
    std::vector<std::unique_ptr<NodeItem>> items;
    std::unique_ptr<CSprite> box;
    NodeItem* takeItem = nullptr;
    // The item on the cursor, one of `items`, or null.
    NodeItem* heldItem = nullptr;
    NodeItem* usedItem = nullptr;
    float takeProgress = 0.0f;
    float useTimer = 0.0f;
    int16_t takeState = 0;  // 1 opening or standing, 0 closing
    SinkRef takeLoop;
    bool restoreOnUse = false;
    int16_t labelState = 0;  // 0 none, 1 shown, 2 fading
    float labelTimer = 0.0f;
    int16_t cellWidth = 64;
    int16_t cellHeight = 64;
    float iconScale = 0.75f;
    float hoverScale = 0.95f;

private:
    void SetState(NodeItem& item, int16_t state);
    void FinishUse();
};

// Strip geometry: the left of cell i and its hit area of 63 x 63 pixels.
constexpr int kStripLeft = 148;
constexpr int kStripPitch = 72;
constexpr int kStripTop = 3;
constexpr int kStripCellSide = 63;
