/*
 * Implements the modal box: opening loads pictures and lays out rectangles, Update fades and
 * tracks the hovered button, and Render draws with the shared alpha. Clicks and keys end in
 * OnAccept or OnCancel, which mostly just set closeRequested on the pause menu. Update reads that
 * flag back and fades the box out. The box owns its sprites and deletes them when they are
 * replaced or when it is destroyed.
 */
#include "runtime/button_box.h"

#include <cmath>
#include <cstring>

#include "engine/code_sounds.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"
#include "runtime/user_box.h"

// The caller owns the new sprite and must delete it.
CSprite* MakeBoxPicture(const char* path) {
    auto* sprite = new CSprite();
    sprite->Create(path);
    return sprite;
}

int32_t PictureWidth(const CSprite* sprite) { return sprite ? sprite->width : 0; }
int32_t PictureHeight(const CSprite* sprite) { return sprite ? sprite->height : 0; }

void DrawBoxPicture(CSprite* sprite, float x, float y, float alpha) {
    if (sprite) sprite->DrawAt(x, y, 0.0f, int16_t(alpha), 0.0f);
}

int16_t BoxMouseX() { return int16_t(std::trunc(gMouseX)); }
int16_t BoxMouseY() { return int16_t(std::trunc(gMouseY)); }

CButtonBox::~CButtonBox() {
    delete background;
    for (BoxButton& button : buttons) {
        delete button.normal;
        delete button.highlight;
        delete button.disabled;
    }
}

void CButtonBox::SetMessage(const char* key) {
    message[0] = '\0';
    if (key == nullptr || key[0] == '\0' || gInterface == nullptr) return;
    gInterface->GetText(key, message, sizeof message);
}

void CButtonBox::PlaceBackground(const char* path) {
    // A background already loaded is kept even when the path differs; OpenOnBackground deletes it
    // first for that reason.
    if (background == nullptr) background = MakeBoxPicture(path);
    // Integer halves: a 301 wide picture on an 800 wide screen starts at 249.
    background->position.x = float((gScreenWidth - background->width) / 2);
    background->position.y = float((gScreenHeight - background->height) / 2);
    background->visible = 1;
}

void CButtonBox::OpenOnBackground(int16_t boxType, const char* path) {
    active = 1;
    alpha = 0.0f;
    type = boxType;
    message[0] = '\0';
    delete background;
    // Must be null before PlaceBackground, which would otherwise use the deleted sprite.
    background = nullptr;
    PlaceBackground(path);
}

int32_t CButtonBox::BoxX() const { return background ? int32_t(background->position.x) : 0; }
int32_t CButtonBox::BoxY() const { return background ? int32_t(background->position.y) : 0; }
int32_t CButtonBox::BoxWidth() const { return PictureWidth(background); }
int32_t CButtonBox::BoxHeight() const { return PictureHeight(background); }

void CButtonBox::SetButton(int index, const char* normal, const char* highlight, const char* disabled, int32_t left,
                           int32_t top) {
    BoxButton& button = buttons[index];
    // Freeing the old pictures first lets a button be set again without a leak.
    delete button.normal;
    delete button.highlight;
    delete button.disabled;
    button.normal = normal ? MakeBoxPicture(normal) : nullptr;
    button.highlight = highlight ? MakeBoxPicture(highlight) : nullptr;
    button.disabled = disabled ? MakeBoxPicture(disabled) : nullptr;
    // The size comes from the normal picture alone. Without one the rectangle is empty and can
    // never be hit.
    buttonRects[index] = {left, top, left + PictureWidth(button.normal), top + PictureHeight(button.normal)};
}

void CButtonBox::Open(int16_t boxType, const char* key) {
    active = 1;
    alpha = 0.0f;
    type = boxType;
    SetMessage(key);
    PlaceBackground("interface\\button_box.png");
    const int32_t x = BoxX(), y = BoxY(), w = BoxWidth(), h = BoxHeight();
    // The text keeps 60 pixels from the sides and bottom and 40 from the top. A 400 by 300 box at
    // (200, 100) gives (260, 140) to (540, 340).
    textRect = {x + 60, y + 40, x + w - 60, y + h - 60};
    // Types above 99 get the background and message here, and their button count is left as it
    // was.
    if (type > 99) return;

    const char* pictures[2][2] = {};
    switch (type) {
        case 0:
        case 1:
            buttonCount = 2;
            pictures[0][0] = "interface\\smallbutton_yes.png";
            pictures[0][1] = "interface\\smallbutton_yes_highlight.png";
            pictures[1][0] = "interface\\smallbutton_no.png";
            pictures[1][1] = "interface\\smallbutton_no_highlight.png";
            break;
        case 4:
        case 10:
            buttonCount = 1;
            pictures[0][0] = "interface\\smallbutton_ok.png";
            pictures[0][1] = "interface\\smallbutton_ok_highlight.png";
            break;
        case 99:
            buttonCount = 2;
            pictures[0][0] = "interface\\smallbutton_ok.png";
            pictures[0][1] = "interface\\smallbutton_ok_highlight.png";
            pictures[1][0] = "interface\\smallbutton_cancel.png";
            pictures[1][1] = "interface\\smallbutton_cancel_highlight.png";
            break;
        default:
            buttonCount = 0;
            break;
    }
    for (int i = 0; i < buttonCount; ++i) {
        // The width is known only once the picture is loaded, so left is passed as 0 and corrected
        // below.
        SetButton(i, pictures[i][0], pictures[i][1], nullptr, 0, y + h - 78);
        const int32_t bw = PictureWidth(buttons[i].normal);
        // With the box at x 200, 400 wide, and buttons 100 wide, a single button starts at 350; a
        // pair starts at 300 and 400.
        int32_t left = x + (w - bw) / 2;
        // Two buttons meet at the centre line.
        if (buttonCount == 2) left += i == 0 ? -(bw / 2) : bw / 2;
        buttonRects[i].left = left;
        buttonRects[i].right = left + bw;
    }
}

void CButtonBox::Fade(float dt, bool closing) {
    // Clamping matters: TakesInput compares alpha with exactly 255, so an overshoot would leave
    // the box deaf. A full fade takes about a quarter of a second, and closing starts from
    // whatever alpha has been reached.
    if (closing && alpha > 0.0f) {
        alpha -= kBoxFadeSpeed * dt;
        if (alpha < 0.0f) alpha = 0.0f;
    } else if (!closing && alpha < 255.0f) {
        alpha += kBoxFadeSpeed * dt;
        if (alpha > 255.0f) alpha = 255.0f;
    }
}

void CButtonBox::UpdateHover() {
    const int16_t hit = HitTest(BoxMouseX(), BoxMouseY());
    // The sound plays once on entering a button; moving off all buttons only clears the index.
    if (hit != hoveredButton) {
        hoveredButton = hit;
        if (hit != -1) PlayOverSound();
    }
}

void CButtonBox::Update(float dt) {
    Fade(dt, gPauseMenu != nullptr && gPauseMenu->closeRequested);
    UpdateHover();
}

void CButtonBox::RenderButtons() {
    for (int i = 0; i < buttonCount && i < kBoxButtons; ++i) {
        const BoxButton& button = buttons[i];
        if (button.normal == nullptr) continue;
        CSprite* picture = button.normal;
        // Disabled wins over highlight. A disabled button without a picture for it is not drawn,
        // since DrawBoxPicture skips null.
        if (buttonDisabled[i])
            picture = button.disabled;
        else if (i == hoveredButton && button.highlight != nullptr && active)
            picture = button.highlight;
        DrawBoxPicture(picture, float(buttonRects[i].left), float(buttonRects[i].top), alpha);
    }
}

void CButtonBox::Render() {
    // Drawn from back to front: background, message, then buttons.
    if (background) DrawBoxPicture(background, background->position.x, background->position.y, alpha);
    if (message[0] != '\0' && gInterface != nullptr) {
        const CInterface::TextRect rect{textRect.left, textRect.top, textRect.right, textRect.bottom};
        gInterface->DrawTextInRect(0, rect, 1, message, int16_t(alpha), 5);
    }
    RenderButtons();
}

int16_t CButtonBox::HitTest(int16_t x, int16_t y) {
    // While pauseState is set no button is hit, which stops clicks and also clears the hover.
    if (gPauseMenu != nullptr && gPauseMenu->pauseState != 0) return -1;
    for (int i = 0; i < buttonCount && i < kBoxButtons; ++i)
        if (!buttonDisabled[i] && buttonRects[i].Contains(x, y)) return int16_t(i);
    return -1;
}

void CButtonBox::OnLButtonDown(int16_t x, int16_t y) {
    if (!TakesInput()) return;
    // Button 0 accepts and button 1 cancels; a higher index only makes the click sound here.
    const int16_t hit = HitTest(x, y);
    if (hit == -1) return;
    PlayClickSound();
    if (hit == 0)
        OnAccept();
    else if (hit == 1)
        OnCancel();
}

// Buttons act on the press, so the release does nothing in the plain box.
void CButtonBox::OnLButtonUp(int16_t, int16_t) {}

// Escape cancels and Enter accepts wherever the mouse is. Escape works on a one-button box too,
// though it has no cancel button.
void CButtonBox::OnChar(uint8_t c) {
    if (!TakesInput()) return;
    if (c == 27)
        OnCancel();
    else if (c == 13)
        OnAccept();
}

void CButtonBox::OnAccept() {
    // Type 10 opens a type 2 box instead of asking for a close, whether accepted or cancelled, so
    // it returns before closeRequested is set.
    if (type == 10) {
        if (gPauseMenu) gPauseMenu->OpenBox(2, "", true, true);
        return;
    }
    // The quit script is started first, then the box is asked to close like the others.
    if (type == 0 && gEventLoop != nullptr) gEventLoop->RunScript("fade out, quit", nullptr);
    // Only a profile box beneath has a current profile to delete.
    if (type == 1 && gPauseMenu != nullptr)
        if (auto* profiles = dynamic_cast<CUserBox*>(gPauseMenu->stackedBox)) profiles->DeleteCurrentUser();
    // This only asks for the close; Update does the fading, and the box is not deleted here.
    if (gPauseMenu) gPauseMenu->closeRequested = 1;
}

void CButtonBox::OnCancel() {
    if (type == 10) {
        if (gPauseMenu) gPauseMenu->OpenBox(2, "", true, true);
        return;
    }
    if (gPauseMenu) gPauseMenu->closeRequested = 1;
}

// Goes through every button slot, not just the first buttonCount, so pictures left from an earlier
// layout are told as well.
void CButtonBox::OnLostDevice() {
    if (background) background->OnLostDevice();
    for (BoxButton& button : buttons)
        for (CSprite* sprite : {button.normal, button.highlight, button.disabled})
            if (sprite) sprite->OnLostDevice();
}

// Reaches the same sprites as OnLostDevice, so each one told of the loss is also told of the
// reset.
void CButtonBox::OnResetDevice() {
    if (background) background->OnResetDevice();
    for (BoxButton& button : buttons)
        for (CSprite* sprite : {button.normal, button.highlight, button.disabled})
            if (sprite) sprite->OnResetDevice();
}

void CButtonBox::PlayClickSound() {
    if (gSoundManager) gSoundManager->Play(CodeSound("sounds\\button_click.wav"), 0, 0, SinkRef());
}

void CButtonBox::PlayOverSound() {
    if (gSoundManager) gSoundManager->Play(CodeSound("sounds\\button_over.wav"), 0, 0, SinkRef());
}
