/*
 * Builds, places and draws the tutorial panel on top of the button box it extends. Open loads the
 * pictures and lays everything out from the box position, Update runs the fade and the hover, and
 * Render draws with the current alpha. Accepting and cancelling do not destroy the panel: they set
 * the interface's tutorialClosing, Update passes that flag to Fade, and the interface deletes the
 * panel once alpha is 0. A repeated Open frees the earlier background and arrow first.
 */
#include "runtime/tutorial_box.h"

#include <string>

#include "engine/names.h"
#include "engine/sprite.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"

CTutorialBox::~CTutorialBox() { delete arrow; }

void CTutorialBox::Open(int16_t boxType, const char* key, bool horizontalPanel, int16_t x, int16_t y, int16_t clock) {
    active = 1;
    alpha = 0.0f;
    type = boxType;
    std::string text;
    GetNodeTutorial(key ? key : "", &text);
    CopyCut(message, sizeof message, text.c_str());

    horizontal = horizontalPanel ? 1 : 0;
    delete background;
    background = MakeBoxPicture(horizontal ? "interface\\tutorial_horz.png" : "interface\\tutorial_vert.png");
    // One coordinate of -1 is enough to drop the other. This comes before the rectangles below,
    // which are measured from the placed box.
    if (x == -1 || y == -1) {
        PlaceBackground(nullptr);
    } else {
        background->position.x = float(x - 16);
        background->position.y = float(y + 72);
        background->visible = 1;
    }
    const int32_t px = BoxX(), py = BoxY(), w = BoxWidth(), h = BoxHeight();
    textRect = {px + 32, py + 120, px + w - 33, py + h - 90};

    const int32_t top = py + h - 55;
    buttonCount = 2;
    // The left edge of 0 is provisional: the width is known once the picture is loaded, and the
    // loop below sets left and right.
    SetButton(0, "interface\\tut_skip.png", "interface\\tut_skip_over.png", nullptr, 0, top);
    SetButton(1, "interface\\tut_cont.png", "interface\\tut_cont_over.png", nullptr, 0, top);
    for (int i = 0; i < buttonCount; ++i) {
        const int32_t bw = PictureWidth(buttons[i].normal);
        // A 100 wide button moves 55 from the middle; on a 400 wide panel at x 0 the two span 95
        // to 195 and 205 to 305.
        const int32_t shift = int32_t(0.55f * float(bw));
        int32_t left = px + (w - bw) / 2;
        left += i == 0 ? -shift : shift;
        buttonRects[i].left = left;
        buttonRects[i].right = left + bw;
    }

    delete arrow;
    arrow = nullptr;
    arrowClock = -1;
    if (clock != -1) {
        arrowClock = clock;
        // 11, 12 and 1 keep this picture, and ArrowPlace puts them at the top edge in its last
        // branch.
        const char* picture = "interface\\tutorial_up.png";
        if (clock >= 2 && clock <= 4)
            picture = "interface\\tutorial_right.png";
        else if (clock >= 5 && clock <= 7)
            picture = "interface\\tutorial_down.png";
        else if (clock >= 8 && clock <= 10)
            picture = "interface\\tutorial_left.png";
        arrow = MakeBoxPicture(picture);
    }
}

void CTutorialBox::Update(float dt) {
    Fade(dt, gInterface != nullptr && gInterface->tutorialClosing);
    UpdateHover();
}

bool CTutorialBox::ArrowPlace(int32_t& x, int32_t& y) const {
    if (!arrow) return false;
    const int32_t px = BoxX(), py = BoxY(), w = BoxWidth(), h = BoxHeight();
    const int32_t aw = PictureWidth(arrow), ah = PictureHeight(arrow);
    const int clock = arrowClock;
    // Clock 2 on a horizontal 400 by 300 panel at 0, 0 with a 40 by 30 arrow gives x 357 and y 135
    // - 85 = 50. The right and bottom offsets are fixed for each orientation, so panel pictures of
    // another size need new ones.
    if (clock >= 2 && clock <= 4) {
        x = px + (horizontal ? 357 : 307);
        y = py + (h - ah) / 2 + (clock == 2 ? -85 : clock == 4 ? 85 : 0);
    } else if (clock >= 5 && clock <= 7) {
        y = py + (horizontal ? 282 : 357);
        x = px + (w - aw) / 2 + (clock == 7 ? -110 : clock == 5 ? 110 : 0);
    } else if (clock >= 8 && clock <= 10) {
        x = px - 25;
        y = py + (h - ah) / 2 + (clock == 10 ? -85 : clock == 8 ? 85 : 0);
    } else {
        y = py - 25;
        x = px + (w - aw) / 2 + (clock == 11 ? -110 : clock == 1 ? 110 : 0);
    }
    return true;
}

void CTutorialBox::Render() {
    if (background) DrawBoxPicture(background, background->position.x, background->position.y, alpha);
    int32_t ax = 0, ay = 0;
    if (ArrowPlace(ax, ay)) DrawBoxPicture(arrow, float(ax), float(ay), alpha);
    if (gInterface) {
        char title[kBoxMessageSize];
        gInterface->GetText("tutorial", title);
        const CInterface::TextRect titleRect{textRect.left, textRect.top - 30, textRect.right, textRect.bottom};
        // alpha goes along as a cap, so the text fades with the pictures.
        gInterface->DrawTextInRect(4, titleRect, 1, title, int16_t(alpha), 1);
        if (message[0] != '\0') {
            const CInterface::TextRect rect{textRect.left, textRect.top, textRect.right, textRect.bottom};
            gInterface->DrawTextInRect(2, rect, 1, message, int16_t(alpha), 0);
        }
    }
    RenderButtons();
}

void CTutorialBox::OnAccept() {
    if (gGameState) gGameState->SetTutorialsSkipped(1);
    if (gInterface) gInterface->tutorialClosing = 1;
}

void CTutorialBox::OnCancel() {
    if (gInterface) gInterface->tutorialClosing = 1;
}

bool CTutorialBox::HitTestPanel(int16_t x, int16_t y) const {
    if (!background) return false;
    const BoxRect panel{BoxX(), BoxY(), BoxX() + BoxWidth(), BoxY() + BoxHeight()};
    return panel.Contains(x, y);
}

void CTutorialBox::OnLostDevice() {
    CButtonBox::OnLostDevice();
    // The arrow belongs to this class and not to the base, so it is told here.
    if (arrow) arrow->OnLostDevice();
}

void CTutorialBox::OnResetDevice() {
    CButtonBox::OnResetDevice();
    if (arrow) arrow->OnResetDevice();
}
