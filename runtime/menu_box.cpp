/*
 * Lays four buttons on a background and turns a click into closing the box, opening another box or
 * leaving for the main menu. Open gives each button the index of its table row, and OnLButtonDown
 * switches on the index that HitTest returns. Table and enum must therefore keep the same order.
 */
#include "runtime/menu_box.h"

#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/pause_menu.h"

namespace {

struct MenuButton {
    const char* normal;
    const char* highlight;
    BoxRect place;  // from the background's top-left corner
};

// Each button is 190 x 30 pixels and starts 40 below the one before.
const MenuButton kMenuButtons[] = {
    {"interface\\mediumbuttons_resume.png", "interface\\mediumbuttons_resume_highlight.png", {85, 52, 275, 82}},
    {"interface\\mediumbuttons_options.png", "interface\\mediumbuttons_options_highlight.png", {85, 92, 275, 122}},
    {"interface\\mediumbuttons_help.png", "interface\\mediumbuttons_help_highlight.png", {85, 132, 275, 162}},
    {"interface\\mediumbuttons_mainmenu.png", "interface\\mediumbuttons_mainmenu_highlight.png",
     {85, 172, 275, 202}},
};

enum { kResume, kOptions, kHelp, kMainMenu };

}  // namespace

void CMenuBox::Open(int16_t boxType, const char*) {
    alpha = 0.0f;
    type = boxType;
    message[0] = '\0';
    PlaceBackground("interface\\button_box.png");
    // Asked for after PlaceBackground, since the table's places count from that picture's corner.
    // With the corner at 200, 100 the first button spans 285, 152 to 475, 182.
    const int32_t x = BoxX(), y = BoxY();
    buttonCount = 4;
    for (int i = 0; i < buttonCount; ++i) {
        const MenuButton& b = kMenuButtons[i];
        SetButton(i, b.normal, b.highlight, nullptr, 0, 0);
        buttonRects[i] = {x + b.place.left, y + b.place.top, x + b.place.right, y + b.place.bottom};
    }
    active = 1;
}

void CMenuBox::OnLButtonDown(int16_t x, int16_t y) {
    // A click is also ignored while the interface's fadeMode is not 0.
    if (!TakesInput() || (gInterface != nullptr && gInterface->fadeMode != 0)) return;
    const int16_t hit = HitTest(x, y);
    if (hit == -1) return;
    PlayClickSound();
    switch (hit) {
        case kResume:
            OnCancel();
            break;
        case kOptions:
            if (gPauseMenu) gPauseMenu->OpenBox(box_type::kOptions, nullptr, false, false);
            break;
        case kHelp:
            if (gPauseMenu) gPauseMenu->OpenBox(box_type::kHelp, nullptr, false, false);
            break;
        case kMainMenu:
            // The order matters: the box is cancelled and the held item put back, then the event
            // loop is cleared, and only then is the script started. Clearing after RunScript would
            // hit the new script too.
            OnCancel();
            if (gInventory) gInventory->Deselect();
            if (gEventLoop) {
                gEventLoop->Clear();
                gEventLoop->RunScript("fade out null 192, killbox, scene menu_main, fade in", nullptr);
            }
            break;
        default:
            break;
    }
}
