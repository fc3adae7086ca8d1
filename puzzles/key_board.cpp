/*
 * Turns clicks and mouse moves into ten keys hung on ten hooks. The constructor finds the keys in
 * the current scene and works out hook positions on the screen; after that a click picks a key up,
 * hangs the held one or starts its slide home, and Update moves it in between. heldKey and glide
 * are the shared state: nothing held, a key following the mouse, or a key sliding while glide is
 * above zero. hookKeys records what hangs where and is compared with the solution after each
 * hanging.
 */
#include "puzzles/key_board.h"

#include <cstdio>
#include <string>

#include "engine/code_sounds.h"
#include "engine/names.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// Hooks in content coordinates; the screen is 16 to the left and 72 down.
constexpr int16_t kHooks[10][2] = {{252, 80},  {324, 79},  {403, 78},  {489, 77},  {561, 77},
                                   {252, 196}, {321, 197}, {403, 196}, {489, 196}, {560, 195}};
// The key each hook wants.
constexpr int16_t kSolution[10] = {1, 3, 4, 7, 9, 0, 2, 5, 6, 8};
// The slide runs glide from 1 down to 0, so at this rate it takes 0.2 seconds.
constexpr float kGlidePerSecond = 5.0f;

}  // namespace

CKeyBoard::CKeyBoard() {
    for (int i = 0; i < 10; ++i) {
        hookX[i] = int16_t(kHooks[i][0] - 16);
        hookY[i] = int16_t(kHooks[i][1] + 72);
        // An empty hook is -1 because 0 is a real key index; the header's zero fill would read as
        // key 0 on every hook.
        hookKeys[i] = -1;
        char keyName[16];
        std::snprintf(keyName, sizeof keyName, "key_%d", i + 1);
        Key& key = keys[i];
        key.object = gCurrentScene != nullptr ? gCurrentScene->FindObject(keyName, 1, 0) : nullptr;
        if (key.object == nullptr) continue;
        if (const auto* sprite = dynamic_cast<const CSprite*>(key.object)) {
            key.width = sprite->imageWidth;
            key.height = sprite->imageHeight;
        }
        key.homeX = int16_t(key.object->position.x + float(key.width / 2));
        key.homeY = int16_t(key.object->position.y + float(key.height / 2));
    }
}

void CKeyBoard::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
    ShowOverlay("scenes\\node16\\items\\keys_inv.png");
}

void CKeyBoard::Update(float dt) {
    CPuzzle::Update(dt);
    if (puzzle::Frozen(*this)) return;
    if (heldKey < 0) return;
    Key& key = keys[heldKey];
    // heldKey stays set during the slide, which tells this branch what to move. The position
    // blends the drop point into the table place: dropped at x 300 with home at 100, a glide of
    // 0.25 gives 75 + 75 = 150.
    if (glide > 0.0f) {
        glide -= kGlidePerSecond * dt;
        if (glide <= 0.0f) {
            glide = 0.0f;
            ReturnKeyHome();
            return;
        }
        const float homeLeft = float(key.homeX - key.width / 2);
        const float homeTop = float(key.homeY - key.height / 2);
        key.object->position.x = glide * float(key.x) + (1.0f - glide) * homeLeft;
        key.object->position.y = glide * float(key.y) + (1.0f - glide) * homeTop;
        return;
    }
    key.object->position.x = float(int(gMouseX - float(key.width / 2)));
    key.object->position.y = float(int(gMouseY - float(key.height / 2)));
}

void CKeyBoard::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || glide > 0.0f) return;
    if (heldKey < 0) {
        const int key = KeyAt(x, y);
        if (key < 0) return;
        PickUpKey(key);
        puzzle::PlayOnce(CodeSound("sounds\\key_click.wav"));
        return;
    }
    Key& key = keys[heldKey];
    const int hook = HookAt(int(gMouseX), int(gMouseY));
    if (hook >= 0 && IsHookFree(hook)) {
        key.x = hookX[hook];
        key.y = hookY[hook];
        key.object->position.x = float(key.x);
        key.object->position.y = float(key.y);
        key.object->position.z = 0.0f;
        key.onHook = 1;
        key.hook = int16_t(hook);
        // The index is kept here because heldKey is cleared before HangKey, so that Update stops
        // dragging the hung key to the mouse.
        const int hung = heldKey;
        heldKey = -1;
        puzzle::PlayOnce(CodeSound("sounds\\key_drop.wav"));
        HangKey(hook, hung);
        return;
    }
    glide = 1.0f;
    key.x = int16_t(int(gMouseX - float(key.width / 2)));
    key.y = int16_t(int(gMouseY - float(key.height / 2)));
    puzzle::PlayOnce(CodeSound("sounds\\key_wrong.wav"));
}

int CKeyBoard::KeyAt(int x, int y) const {
    for (int i = 0; i < 10; ++i) {
        const Key& key = keys[i];
        if (key.object == nullptr) continue;
        int left, top, right, bottom;
        // A hung key is tested at full size from its top-left corner, one on the table at its
        // scaled size about its centre: width 40 at scale 0.5 with homeX 200 spans 190 to 209.
        // Where boxes overlap, the lowest index wins.
        if (key.onHook != 0) {
            left = key.x;
            top = key.y;
            right = key.x + key.width;
            bottom = key.y + key.height;
        } else {
            const float sx = key.object->scale.x, sy = key.object->scale.y;
            left = int(float(key.homeX) - float(key.width / 2) * sx);
            top = int(float(key.homeY) - float(key.height / 2) * sy);
            right = int(float(key.homeX) + float(key.width / 2) * sx);
            bottom = int(float(key.homeY) + float(key.height / 2) * sy);
        }
        if (x >= left && x < right && y >= top && y < bottom) return i;
    }
    return -1;
}

void CKeyBoard::PickUpKey(int index) {
    heldKey = int16_t(index);
    Key& key = keys[index];
    key.object->position.z = 1000.0f;
    key.object->position.x = float(int(gMouseX - float(key.width / 2)));
    key.object->position.y = float(int(gMouseY - float(key.height / 2)));
    // Lifting a key frees its hook at once, so it can go back there. key.hook has a meaning only
    // while onHook is set.
    if (key.onHook != 0) {
        hookKeys[key.hook] = -1;
        key.onHook = 0;
    }
}

void CKeyBoard::ReturnKeyHome() {
    if (heldKey < 0) return;
    Key& key = keys[heldKey];
    key.object->position.z = 0.0f;
    key.object->position.x = float(key.homeX - key.width / 2);
    key.object->position.y = float(key.homeY - key.height / 2);
    heldKey = -1;
}

int CKeyBoard::HookAt(int x, int y) const {
    // The shift puts most of the target below the hook's point: hook 0 at (236, 152) takes the
    // mouse at x 236 to 274 and y 163 to 226.
    const int probeY = y - 43;
    for (int hook = 0; hook < 10; ++hook)
        if (x >= hookX[hook] && x < hookX[hook] + 39 && probeY >= hookY[hook] - 32 && probeY < hookY[hook] + 32)
            return hook;
    return -1;
}

void CKeyBoard::HangKey(int hook, int key) {
    hookKeys[hook] = int16_t(key);
    if (IsSolved()) puzzle::RunOnMainLoop("event fsp_peggle");
}

bool CKeyBoard::IsSolved() const {
    // An empty hook's -1 matches no wanted key, so all ten must be hung. The values are indices
    // from 0: hook 0 wants 1, the object key_2.
    for (int hook = 0; hook < 10; ++hook)
        if (hookKeys[hook] != kSolution[hook]) return false;
    return true;
}
