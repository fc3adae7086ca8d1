/*
 * Shows one picture page at a time inside a button box and lets the player leaf through them. Open
 * has the base class lay out the box, then places the buttons and loads a picture for each page. A
 * click on the second or third button only changes the page index, and the next Render draws the
 * picture that index selects. The pages are raw pointers owned by the box, freed on reopening and
 * on destruction.
 */
#include "runtime/help_box.h"

#include <cstdio>

#include "engine/sprite.h"

CHelpBox::~CHelpBox() {
    for (CSprite* picture : pages) delete picture;
}

void CHelpBox::Open(int16_t boxType, const char*) {
    OpenOnBackground(boxType, "interface\\help_box.png");
    const int32_t x = BoxX(), y = BoxY(), w = BoxWidth(), h = BoxHeight();
    const int32_t top = y + h - 80;
    buttonCount = 3;
    SetButton(0, "interface\\smallbutton_ok.png", "interface\\smallbutton_ok_highlight.png", nullptr, 0, top);
    SetButton(1, "interface\\smallbutton_prev.png", "interface\\smallbutton_prev_highlight.png", nullptr, 0, top);
    SetButton(2, "interface\\smallbutton_next.png", "interface\\smallbutton_next_highlight.png", nullptr, 0, top);
    // With pictures 100 wide, previous and next stand 125 pixels left and right of the centred ok
    // button, a gap of 25.
    const int32_t shift = int32_t(1.25f * float(PictureWidth(buttons[2].normal)));
    for (int i = 0; i < buttonCount; ++i) {
        const int32_t bw = PictureWidth(buttons[i].normal);
        int32_t left = x + (w - bw) / 2;
        if (i == 1) left -= shift;
        if (i == 2) left += shift;
        buttonRects[i].left = left;
        buttonRects[i].right = left + bw;
    }
    for (int i = 0; i < kHelpPages; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "interface\\help_back%d.jpg", i + 1);
        // Frees the picture of an earlier Open; on the first one the pointer is null and nothing
        // happens.
        delete pages[i];
        pages[i] = MakeBoxPicture(path);
        pages[i]->position.x = float(x + 50);
        pages[i]->position.y = float(y + 70);
        pages[i]->visible = 1;
    }
}

void CHelpBox::Render() {
    // The base draws first, so the page lies over the background.
    CButtonBox::Render();
    CSprite* picture = pages[page];
    if (picture) DrawBoxPicture(picture, picture->position.x, picture->position.y, alpha);
}

void CHelpBox::OnLButtonDown(int16_t x, int16_t y) {
    if (!TakesInput()) return;
    const int16_t hit = HitTest(x, y);
    if (hit == -1) return;
    PlayClickSound();
    if (hit == 0)
        OnAccept();
    else if (hit == 1)
        page = int16_t(page == 0 ? kHelpPages - 1 : page - 1);
    else if (hit == 2)
        page = int16_t(page == kHelpPages - 1 ? 0 : page + 1);
}

void CHelpBox::OnLostDevice() {
    CButtonBox::OnLostDevice();
    for (CSprite* picture : pages)
        if (picture) picture->OnLostDevice();
}

void CHelpBox::OnResetDevice() {
    CButtonBox::OnResetDevice();
    for (CSprite* picture : pages)
        if (picture) picture->OnResetDevice();
}
