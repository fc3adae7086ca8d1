/*
 * Lets the player type a name, shows it with a blinking caret and hands it on when accepted. Open
 * has to run first, since it sets the field rectangle that limits how much can be typed. OnChar
 * edits the name and keeps the OK button disabled while it is empty, Render draws it, and OnAccept
 * passes it to the game state or the profile box and asks the pause menu to close.
 */
#include "runtime/name_box.h"

#include <cstring>

#include "engine/names.h"
#include "engine/sprite.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"
#include "runtime/user_box.h"

namespace {

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

CNameBox::~CNameBox() { delete caret; }

void CNameBox::Open(int16_t boxType, const char*) {
    OpenOnBackground(boxType, "interface\\name_box.png");
    delete caret;
    caret = MakeBoxPicture("interface\\caret.png");
    const int32_t x = BoxX(), y = BoxY(), w = BoxWidth(), h = BoxHeight();
    buttonCount = 1;
    SetButton(0, "interface\\smallbutton_ok.png", "interface\\smallbutton_ok_highlight.png",
              "interface\\smallbutton_ok_disable.png", 0, y + h - 95);
    const int32_t bw = PictureWidth(buttons[0].normal);
    // Centred in the box: with x 200, w 400 and a picture 100 wide, the button spans 350 to 450.
    buttonRects[0].left = x + (w - bw) / 2;
    buttonRects[0].right = buttonRects[0].left + bw;
    buttonDisabled[0] = name[0] == '\0' ? 1 : 0;
    nameRect = {x + 80, y + 118, x + 288, y + 141};
}

int32_t CNameBox::NameWidth(const char* text) const {
    TextSize size;
    if (gInterface) gInterface->MeasureText(0, text, size);
    return size.width;
}

void CNameBox::Type(char c) {
    const size_t length = std::strlen(name);
    if (length >= kNameSize - 1) return;
    // A space needs a character other than a space before it, so a name cannot start with a space
    // or hold two in a row.
    const bool allowed = IsLetterOrDigit(c) || (c == ' ' && length > 0 && name[length - 1] != ' ');
    if (!allowed) return;
    name[length] = c;
    name[length + 1] = '\0';
    // The width is known only with the character in place, so it is appended first and cut off
    // again when the text outgrows the field's 208 pixels.
    if (NameWidth(name) > nameRect.right - nameRect.left) name[length] = '\0';
}

void CNameBox::OnChar(uint8_t c) {
    if (!TakesInput()) return;
    if (c == 27) {
        // Type 7 ignores Escape, so the first profile cannot go without a name.
        if (type != 7) OnCancel();
        return;
    }
    if (c == 13) {
        if (name[0] != '\0') OnAccept();
        return;
    }
    if (c == 8) {
        const size_t length = std::strlen(name);
        if (length > 0) name[length - 1] = '\0';
    } else {
        Type(char(c));
    }
    buttonDisabled[0] = name[0] == '\0' ? 1 : 0;
}

void CNameBox::Update(float dt) {
    CButtonBox::Update(dt);
    caretTimer += dt;
    if (caretTimer >= kCaretBlink) {
        caretVisible = caretVisible ? 0 : 1;
        caretTimer = 0.0f;
    }
}

void CNameBox::Render() {
    CButtonBox::Render();
    if (name[0] != '\0' && gInterface) {
        const CInterface::TextRect rect{nameRect.left, nameRect.top, nameRect.right, nameRect.bottom};
        gInterface->DrawTextInRect(0, rect, 0, name, int16_t(alpha), 5);
    }
    if (!caretVisible || !active || !caret) return;
    const int32_t rw = nameRect.right - nameRect.left, rh = nameRect.bottom - nameRect.top;
    // An empty field has the caret in its middle; text moves it right by half the text's width
    // plus 2, so 60 pixels of text move it by 32.
    int32_t x = nameRect.left + (rw - PictureWidth(caret)) / 2;
    const int32_t y = nameRect.top + (rh - PictureHeight(caret)) / 2;
    const size_t length = std::strlen(name);
    if (length > 0) {
        x += NameWidth(name) / 2 + 2;
        if (name[length - 1] == ' ') x += 4;
    }
    DrawBoxPicture(caret, float(x), float(y), alpha);
}

void CNameBox::OnAccept() {
    if (type == 7) {
        if (gGameState) {
            gGameState->ResetProfile();
            // The name goes in after the reset and before the save, so the saved profile carries
            // it.
            CopyCut(gGameState->CurrentProfile().name, sizeof gGameState->CurrentProfile().name, name);
            gGameState->SaveProfile();
        }
    } else if (gPauseMenu) {
        // Only a profile box beneath takes the name.
        if (auto* profiles = dynamic_cast<CUserBox*>(gPauseMenu->stackedBox)) profiles->AddUser(name);
    }
    if (gPauseMenu) gPauseMenu->closeRequested = 1;
}

void CNameBox::OnLostDevice() {
    CButtonBox::OnLostDevice();
    if (caret) caret->OnLostDevice();
}

void CNameBox::OnResetDevice() {
    CButtonBox::OnResetDevice();
    if (caret) caret->OnResetDevice();
}
