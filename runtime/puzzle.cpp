/*
 * Runs the instruction card of a puzzle: ShowOverlay starts it, Update fades it in, a left press
 * starts the fade out, and Update then tells the inventory and frees the picture.
 */
#include "runtime/puzzle.h"

#include "engine/sprite.h"
#include "runtime/inventory.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"

namespace {

constexpr float kCardFadePerSecond = 500.0f;

}  // namespace

CPuzzle::CPuzzle() = default;

// Defined here, where CSprite is a complete type, as the unique_ptr must be able to delete it.
CPuzzle::~CPuzzle() = default;

void CPuzzle::Init(const char*, CScene* scene) { owner_ = scene; }

void CPuzzle::Update(float dt) {
    if ((gPauseMenu != nullptr && gPauseMenu->shown) || owner_ != gCurrentScene) return;
    if (cardState == 1) {
        cardAlpha += kCardFadePerSecond * dt;
        if (cardAlpha >= 255.0f) {
            cardState = 2;
            cardAlpha = 255.0f;
        }
    } else if (cardState == 3) {
        cardAlpha -= kCardFadePerSecond * dt;
        if (cardAlpha <= 0.0f) {
            cardAlpha = 0.0f;
            cardState = 0;
            if (gInventory != nullptr) gInventory->OnBoxClosed();
            card_.reset();
        }
    }
}

void CPuzzle::Render() {
    if (cardState > 0 && gInventory != nullptr) gInventory->DrawItemBox(card_.get(), text, int(cardAlpha));
}

void CPuzzle::OnLButtonDown(uint16_t, uint16_t) {
    // Presses during a fade do nothing, so the card cannot be dismissed before its alpha has
    // reached 255, about half a second after it starts.
    if (cardState != 2) return;
    cardState = 3;
    cardAlpha = 255.0f;
}

void CPuzzle::OnLostDevice() {
    if (card_) card_->OnLostDevice();
}

void CPuzzle::OnResetDevice() {
    if (card_) card_->OnResetDevice();
}

void CPuzzle::ShowOverlay(const char* picturePath) {
    card_ = std::make_unique<CSprite>();
    card_->Create(picturePath);
    cardState = 1;
    cardAlpha = 0.0f;
}
