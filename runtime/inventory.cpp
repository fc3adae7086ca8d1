/*
 * Keeps the items of a node and runs their life from being taken to being used up. An item's state
 * selects what happens: 1 puts it in the strip, 2 marks it used, and state changes are also
 * written to the game state. TakeItem and UseItem only start a fade; Update advances it, and the
 * use's final state is written when its fade ends. The held, taken and used items are plain
 * pointers into the owned list, so Clear resets them before it frees the items. Strip cells are
 * counted over state 1 items in list order, in drawing and hit testing alike.
 */
#include "runtime/inventory.h"

#include <cstdio>

#include "engine/code_sounds.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

// Set by the constructor; the destructor resets it only if it still points at the inventory being
// destroyed, so a newer one stays registered.
CInventory* gInventory = nullptr;

namespace {

// Resetting the pointers makes a second call harmless, since deleting null does nothing.
void DeletePictures(NodeItem& item) {
    delete item.closeUp;
    delete item.icon;
    item.closeUp = nullptr;
    item.icon = nullptr;
}

// The caller owns the sprite, which is never null. In node 5, item "key" with suffix "inv" gives
// scenes\node5\items\key_inv.png; without a game state the node is 0.
CSprite* LoadItemPicture(const char* itemName, const char* suffix) {
    const int node = gGameState != nullptr ? gGameState->GetNode() : 0;
    char path[260];
    std::snprintf(path, sizeof path, "scenes\\node%d\\items\\%s_%s.png", node, itemName, suffix);
    auto* sprite = new CSprite();
    sprite->Create(path);
    return sprite;
}

// Truncates, so 0.5 gives 127. Values past 1 are capped, which matters because takeProgress keeps
// growing while the box waits.
int AlphaOf(float fraction) { return fraction >= 1.0f ? 255 : int(fraction * 255.0f); }

void DrawSpriteAt(CSprite* sprite, float x, float y, float scale, int alpha) {
    if (sprite == nullptr) return;
    // The strip and the cursor draw the same icon at different scales, so the sprite's own scale
    // is put back after each draw.
    const ObjectVector saved = sprite->scale;
    sprite->scale.x = scale;
    sprite->scale.y = scale;
    sprite->DrawAt(x, y, 0.0f, int16_t(alpha), 0.0f);
    sprite->scale = saved;
}

}  // namespace

CInventory::CInventory() { gInventory = this; }
CInventory::~CInventory() {
    Clear();
    if (gInventory == this) gInventory = nullptr;
}

// Every sprite held here needs its call in both device methods, so a new picture must be added to
// each.
void CInventory::OnLostDevice() {
    for (const auto& item : items) {
        if (item->closeUp != nullptr) item->closeUp->OnLostDevice();
        if (item->icon != nullptr) item->icon->OnLostDevice();
    }
    if (box) box->OnLostDevice();
}
void CInventory::OnResetDevice() {
    for (const auto& item : items) {
        if (item->closeUp != nullptr) item->closeUp->OnResetDevice();
        if (item->icon != nullptr) item->icon->OnResetDevice();
    }
    if (box) box->OnResetDevice();
}

void CInventory::AddItem(std::unique_ptr<NodeItem> item) {
    if (!item) return;
    // Pictures the item already carries are freed before the pointers are overwritten. The name
    // and the current node must be right by now, as the paths are built from them.
    DeletePictures(*item);
    item->closeUp = LoadItemPicture(item->name, "inv");
    item->icon = LoadItemPicture(item->name, "ico");
    // The list holds pointers, not items, so heldItem and the others stay valid when it grows.
    items.push_back(std::move(item));
}

void CInventory::Clear() {
    // A use still fading is dropped unwritten: by now the profile may hold
    // the next node's item states. Nothing may point at the items afterwards.
    usedItem = nullptr;
    useTimer = 0.0f;
    takeItem = nullptr;
    takeState = 0;
    takeProgress = 0.0f;
    takeLoop.Reset();
    heldItem = nullptr;
    labelState = 0;
    for (const auto& item : items) DeletePictures(*item);
    items.clear();
}

void CInventory::LoadBox() {
    if (box) return;
    box = std::make_unique<CSprite>();
    box->Create("interface\\inventory_box.png");
}

NodeItem* CInventory::FindItem(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& item : items)
        if (NamesEqual(item->name, name)) return item.get();
    return nullptr;
}

bool CInventory::HasItem(const char* name) const {
    const NodeItem* item = FindItem(name);
    // A used item in state 2 still counts as had, though the strip no longer shows it.
    return item != nullptr && (item->state == 1 || item->state == 2);
}

void CInventory::SetState(NodeItem& item, int16_t state) {
    item.state = state;
    // The item's own state changes in any case; an index outside the profile's range is just not
    // saved.
    if (gGameState != nullptr && item.index >= 0 && item.index < kMaxProfileItems)
        gGameState->SetItemState(item.index, state);
}

void CInventory::TakeItem(const char* name, SinkRef loop, bool show) {
    if (show) {
        if (gSoundManager != nullptr) gSoundManager->Play(CodeSound("sounds\\inv_take.wav"), 0, -1, SinkRef());
        // The strip, and with it the close-up, is drawn over the puzzle.
        if (gCurrentScene != nullptr && gCurrentScene->puzzle != nullptr && !gCurrentScene->puzzle->showInterface)
            gCurrentScene->puzzle->showInterface = 1;
    }
    NodeItem* item = FindItem(name);
    if (item == nullptr) return;
    // The state is written at once, not when the box closes, so HasItem is already true while the
    // box fades in.
    SetState(*item, 1);
    if (!show) return;
    LoadBox();
    takeItem = item;
    takeProgress = 0.0f;
    takeState = 1;
    takeLoop = std::move(loop);
}

void CInventory::ConfirmTake() {
    // A click before the box is fully open does nothing, so the box cannot be dismissed half faded
    // in.
    if (takeItem == nullptr || takeState != 1 || takeProgress < 1.0f) return;
    // Update lets the progress run on past 1. Without this reset, a box left open until 30 would
    // need as long again to close.
    takeProgress = 1.0f;
    takeState = 0;
    // The loop is moved out and the fields settled before the report, so a take started from
    // inside it would not be overwritten. takeItem stays set until Update has faded the box out.
    SinkRef loop = std::move(takeLoop);
    takeLoop.Reset();
    loop.Report("waitfor", "take");
}

void CInventory::FinishUse() {
    if (usedItem != nullptr) SetState(*usedItem, restoreOnUse ? 0 : 2);
    usedItem = nullptr;
    useTimer = 0.0f;
}

void CInventory::UseItem(const char* name, bool restore) {
    // A use still fading is finished first, while restoreOnUse still holds its own choice;
    // otherwise its final state would never be written.
    if (usedItem != nullptr && useTimer > 0.0f) FinishUse();
    NodeItem* item = FindItem(name);
    // An empty name or "this" means the held item, but a listed item of that name would win.
    if (item == nullptr && (name == nullptr || name[0] == '\0' || NamesEqual(name, "this"))) item = heldItem;
    if (item == nullptr) return;
    if (item == heldItem) heldItem = nullptr;
    usedItem = item;
    useTimer = 1.0f;
    restoreOnUse = restore;
}

NodeItem* CInventory::HeldAt(int n) const {
    if (n < 0) return nullptr;
    for (const auto& item : items)
        if (item->state == 1 && n-- == 0) return item.get();
    return nullptr;
}

void CInventory::SelectIndex(int n) {
    NodeItem* item = HeldAt(n);
    if (item == nullptr) return;
    // Picking the held item again puts it back.
    if (item == heldItem)
        Deselect();
    else
        heldItem = item;
}

void CInventory::Deselect() {
    heldItem = nullptr;
    labelState = 0;
}

int16_t CInventory::HitTest(int x, int y) const {
    if (y < kStripTop || y >= kStripTop + kStripCellSide || x < kStripLeft) return -1;
    int held = 0;
    for (const auto& item : items)
        if (item->state == 1) ++held;
    const int cell = (x - kStripLeft) / kStripPitch;
    // Rejects cells past the last state 1 item and the gap between cells, where the offset within
    // the pitch reaches kStripCellSide.
    if (cell >= held || x - kStripLeft - cell * kStripPitch >= kStripCellSide) return -1;
    return int16_t(cell);
}

void CInventory::Update(float dt) {
    if (takeItem != nullptr) {
        if (takeState == 1) {
            // At this rate the box opens, and later closes, over a third of a unit of dt; a use
            // fades at the same speed.
            takeProgress += 3.0f * dt;
        } else {
            takeProgress -= 3.0f * dt;
            if (takeProgress <= 0.0f) {
                // Runs while takeItem is still set; the pointer is dropped only afterwards.
                OnBoxClosed();
                takeItem = nullptr;
            }
        }
    }
    if (usedItem != nullptr) {
        useTimer -= 3.0f * dt;
        if (useTimer <= 0.0f) FinishUse();
    }
    if (labelState == 1) {
        labelTimer -= dt;
        if (labelTimer <= 0.0f) {
            labelState = 2;
            // labelTimer changes meaning here: in state 1 it is time left, in state 2 it is the
            // alpha. At 500 per unit of dt, 255 is gone in 0.51.
            labelTimer = 255.0f;
        }
    } else if (labelState == 2) {
        labelTimer -= 500.0f * dt;
        if (labelTimer <= 0.0f) labelState = 0;
    }
}

void CInventory::Render(int hoveredCell, int yOffset) {
    if (takeItem != nullptr) DrawItemBox(takeItem->closeUp, takeItem->label.c_str(), AlphaOf(takeProgress));
    int cell = 0;
    for (const auto& owned : items) {
        NodeItem* item = owned.get();
        // Skipped items take no cell, which keeps the cell numbers equal to those of HitTest and
        // HeldAt.
        if (item->state != 1) continue;
        int alpha = 255;
        // Later tests override earlier ones: a held item is drawn at 128, but a fade in or a use's
        // fade out takes its place.
        if (item == heldItem) alpha = 128;
        if (item == takeItem && takeState == 1 && takeProgress < 1.0f) alpha = AlphaOf(takeProgress);
        if (item == usedItem && useTimer < 1.0f) alpha = AlphaOf(useTimer);
        const int x = kStripLeft + kStripPitch * cell;
        const bool hovered = cell == hoveredCell;
        DrawSpriteAt(item->icon, float(x), float(kStripTop - yOffset), hovered ? hoverScale : iconScale, alpha);
        if (hovered && gInterface != nullptr) {
            const CInterface::TextRect rect{x - 100, 70, x + cellWidth + 100, 82};
            gInterface->DrawTextInRect(6, rect, 0, item->label.c_str(), int16_t(alpha), 1);
        }
        ++cell;
    }
}

void CInventory::DrawSelectedAtCursor(int x, int y) {
    if (heldItem == nullptr || heldItem->icon == nullptr) return;
    CSprite* icon = heldItem->icon;
    // Centres the icon's unscaled size in a 64 by 64 square that starts at the given point: a
    // width of 48 shifts it 8 right, a width of 80 shifts it 8 left.
    const int drawX = x + (64 - icon->imageWidth) / 2;
    const int drawY = y + (64 - icon->imageHeight) / 2;
    DrawSpriteAt(icon, float(drawX), float(drawY), 0.65f, icon->alpha);
    if ((labelState == 1 || labelState == 2) && gInterface != nullptr) {
        const int alpha = labelState == 1 ? 255 : int(labelTimer);
        const CInterface::TextRect rect{drawX - 100, drawY, drawX + icon->imageWidth + 100, drawY + 80};
        gInterface->BeginText();
        gInterface->DrawTextInRect(6, rect, 0, heldItem->label.c_str(), int16_t(alpha), 9);
        gInterface->EndText();
    }
}

void CInventory::DrawItemBox(CSprite* picture, const char* text, int alpha) {
    LoadBox();
    const int bw = box->imageWidth;
    const int bh = box->imageHeight;
    const int bx = (gScreenWidth - bw) / 2;
    const int by = (gScreenHeight - bh) / 2;
    box->DrawAt(float(bx), float(by), 0.0f, int16_t(alpha), 0.0f);
    if (picture != nullptr) {
        const int px = bx + (bw - picture->imageWidth) / 2;
        // Centres the picture in a band 192 high that starts 7 below the box's top: a height of
        // 128 gives 32 + 7 = 39.
        const int py = by + (192 - picture->imageHeight) / 2 + 7;
        picture->DrawAt(float(px), float(py), 0.0f, int16_t(alpha), 0.0f);
    }
    if (gInterface == nullptr) return;
    gInterface->BeginText();
    const CInterface::TextRect textRect{bx + 35, by + 205, bx + bw - 35, by + 241};
    TextSize size;
    // The text is measured with the same rectangle it will be drawn in; a result above 2 switches
    // from 10 to 5 and adds 0x100 to the last argument.
    if (gInterface->MeasureTextInRect(10, textRect, text, size, 5) > 2)
        gInterface->DrawTextInRect(5, textRect, 0, text, int16_t(alpha), 0x105);
    else
        gInterface->DrawTextInRect(10, textRect, 0, text, int16_t(alpha), 5);
    char prompt[32];
    gInterface->GetText("continue", prompt);
    const CInterface::TextRect promptRect{bx, by + 248, bx + bw, by + 269};
    gInterface->DrawTextInRect(6, promptRect, 0, prompt, int16_t(alpha), 5);
    gInterface->EndText();
}

void CInventory::DrawItemBoxByName(const char* itemName, const char* text, int alpha) {
    const NodeItem* item = FindItem(itemName);
    if (item == nullptr) return;
    // Draws the item's close-up with the caller's text instead of its label, whatever the item's
    // state; an unknown name draws nothing.
    DrawItemBox(item->closeUp, text, alpha);
}
