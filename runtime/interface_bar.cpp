// The top bar: its pictures, the five buttons, the strip's place among them,
// the hint and skip charges with their meters, and the cursor.
#include <cstdio>

#include "engine/code_sounds.h"
#include "engine/display_device.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/viewport.h"
#include "engine/window_state.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/pause_menu.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"
#include "runtime/tutorial_box.h"

namespace {

constexpr const char* kCursorPictures[kCursorCount] = {
    "interface\\cursor01.png",   "interface\\cursor_inv.png",  "interface\\cursor_look.png",
    "interface\\cursor_talk.png", "interface\\cursor_use.png",  "interface\\cursor_take.png",
    "interface\\cursor_walk.png", "interface\\cursor_zoom.png", "interface\\cursor_invuse.png",
};

// The map button's scripts, formats of the node number.
constexpr char kMapCloseScript[] = "sounda map_close, scene node%d_map 0";
constexpr char kMapShowScript[] = "sounda map_show, scene node%d_map 3";
static_assert(ScriptSoundsListed(kMapCloseScript) && ScriptSoundsListed(kMapShowScript));

constexpr const char* kBarPictures[kBarSpriteCount] = {
    "interface\\ui_top.png", "interface\\ui_bottom.png", "interface\\ui_back.png",
    "interface\\ui_hint.png", "interface\\ui_skip.png",
};

// Screen rectangle of a button, with right and bottom just outside it, and the text table key of
// its label.
struct ButtonLayout {
    const char* picture;
    const char* labelKey;
    int32_t left, top, right, bottom;
};

// The order must follow BarButtonIndex, because the position in this table is the button number
// everywhere. It is not the order on screen: skip comes before hint here but stands to its right.
constexpr ButtonLayout kButtons[kBarButtonCount] = {
    {"interface\\uibutton_menu.png", "uibutton1", 9, 3, 72, 66},
    {"interface\\uibutton_map.png", "uibutton2", 76, 3, 139, 66},
    {"interface\\uibutton_skip.png", "uibutton3", 722, 3, 785, 66},
    {"interface\\uibutton_hint.png", "uibutton4", 652, 3, 715, 66},
    {"interface\\uibutton_back.png", "uibutton5", 57, 535, 120, 598},
};

// Meter bands: the picture fills up from the bottom of the band ending at y 59.
constexpr int kMeterTop = 10;
constexpr int kMeterBottom = 59;
// Must stay kMeterBottom minus kMeterTop, 59 - 10 = 49, or a nearly full meter would jump when it
// changes to the unclipped drawing.
constexpr int kMeterHeight = 49;
constexpr int kMeterWidth = 69;

std::unique_ptr<CSprite> NewSprite(const char* path) {
    auto sprite = std::make_unique<CSprite>();
    sprite->Create(path);
    return sprite;
}

void PlaySound(const char* path) {
    if (gSoundManager != nullptr) gSoundManager->Play(path, 0, -1, SinkRef());
}

// Layer 3 is taken to be the map throughout this file.
bool OnMapLayer() { return gCurrentScene != nullptr && gCurrentScene->layer == 3; }

// The scene the back button belongs to: beneath the map, the active scene.
CScene* BackButtonScene() {
    // While the map is open the current scene is the map itself, so the loader is asked for the
    // scene beneath it. The result can be null.
    if (OnMapLayer()) return gLoader != nullptr ? gLoader->GetActiveScene() : nullptr;
    return gCurrentScene;
}

// Null asks only whether some skip is enabled now. Scenes off layer 1 never offer one, so the skip
// meter does not charge there.
bool SceneOffersSkip(CScene* scene) { return scene != nullptr && scene->layer == 1 && scene->GetSkip(nullptr); }

// Without a scene or a puzzle nothing objects to the bar, so the answer is true.
bool PuzzleKeepsBar(const CScene* scene) {
    return scene == nullptr || scene->puzzle == nullptr || scene->puzzle->showInterface != 0;
}

// The sprite's own scale is put back afterwards, so the size asked for holds for this draw only.
void DrawSprite(CSprite& sprite, float x, float y, float scale, int alpha) {
    const ObjectVector saved = sprite.scale;
    sprite.scale.x = scale;
    sprite.scale.y = scale;
    sprite.DrawAt(x, y, 0.0f, int16_t(alpha), 0.0f);
    sprite.scale = saved;
}

// A charge meter: whole when full, else clipped to the part that is charged.
void DrawMeter(CSprite* meter, float x, float charge, float full) {
    if (meter == nullptr) return;
    if (charge >= full) {
        meter->DrawAt(x, float(kMeterTop), 0.0f, -1, 0.0f);
        return;
    }
    // The charge is cut to whole seconds first, so the meter rises in steps. A hint charge of 15.9
    // out of 30 counts as 15: 0.5 * 49 = 24.5, cut to 24, and the band runs from y 35 to 59.
    const int h = int(float(int(charge)) / full * float(kMeterHeight));
    platform::Viewport saved;
    const bool haveSaved = gDevice != nullptr;
    if (haveSaved) GetViewport(&saved);
    const platform::Viewport band{int(x), kMeterBottom - h, kMeterWidth, h, 0.0f, 1.0f};
    // The picture is drawn at the same place as when full; the viewport hides the part above the
    // charge. It has to be restored afterwards, or later drawing would be clipped to this narrow
    // band.
    SetViewport(&band);
    meter->DrawAt(x, float(kMeterTop), 0.0f, -1, 0.0f);
    if (haveSaved) SetViewport(&saved);
}

}  // namespace

void CInterface::LoadCursors() {
    for (int i = 0; i < kCursorCount; ++i) cursors[i] = NewSprite(kCursorPictures[i]);
}

void CInterface::LoadUIBar() { LoadUIBarImages(); }

void CInterface::LoadUIBarImages() {
    // The first button's picture marks the whole group as loaded, so later calls return without
    // loading again.
    if (buttons[0].sprite) return;
    for (int i = 0; i < kBarSpriteCount; ++i) barSprites[i] = NewSprite(kBarPictures[i]);
    for (int i = 0; i < kBarButtonCount; ++i) {
        BarButton& button = buttons[i];
        const ButtonLayout& layout = kButtons[i];
        // The array overload passes the label's size, 32, so a longer text is cut to 31
        // characters.
        GetText(layout.labelKey, button.label);
        button.sprite = NewSprite(layout.picture);
        button.left = layout.left;
        button.top = layout.top;
        button.right = layout.right;
        button.bottom = layout.bottom;
    }
    // Forgets the hover, so the next Update treats a button already under the pointer as newly
    // entered.
    hoveredButton = -1;
}

bool CInterface::IsInputFree() const { return fadeMode == 0 && (gPauseMenu == nullptr || !gPauseMenu->shown); }

bool CInterface::IsBarShown() const {
    return gCurrentScene != nullptr && !gCurrentScene->movieOnly && gLoader != nullptr && gLoader->IsInterfaceShown();
}

// On the map two scenes have a say: the map's own puzzle and that of the scene beneath. IsBarShown
// has already made sure that gCurrentScene and gLoader are not null.
bool CInterface::IsInventoryBarActive() const {
    if (!IsBarShown() || !PuzzleKeepsBar(gCurrentScene)) return false;
    if (OnMapLayer()) return PuzzleKeepsBar(gLoader->GetActiveScene());
    return true;
}

bool CInterface::IsCursorShown() const {
    if (gCurrentScene == nullptr || gCurrentScene->movieOnly || gCursorOutside) return false;
    if (gPauseMenu != nullptr && gPauseMenu->shown) return false;
    // Scenes with this text in their name show no cursor. During a dialogue it is hidden as well,
    // except while a choice is on screen.
    if (NameContains(gCurrentScene->name, "strap_main")) return false;
    return gDialogue == nullptr || !gDialogue->shown || gDialogue->IsChoiceShown();
}

// Whether a button reacts to the pointer at all; IsButtonEnabled separately tells whether its
// action is ready. A hint button still charging is available but not enabled, so it can be hovered
// and shows its label.
bool CInterface::IsButtonAvailable(int button) const {
    if (fadeMode != 0 || !IsInputFree() || !IsBarShown()) return false;
    if (gEventLoop != nullptr && gEventLoop->IsBusy()) return false;
    // On the map only the menu and map buttons remain, which also rules out every inventory cell.
    if (OnMapLayer() && button != kMenuButton && button != kMapButton) return false;
    // IsBarShown above has ruled out a null scene.
    CPuzzle* puzzle = gCurrentScene->puzzle.get();
    return puzzle == nullptr || !puzzle->BlocksInterface();
}

// PressButton does not ask this itself, so its caller has to.
bool CInterface::IsButtonEnabled(int button) const {
    switch (button) {
        case kSkipButton:
            return SceneOffersSkip(gCurrentScene) && skipCharge >= kFullSkipCharge;
        case kHintButton:
            return hintCharge >= kFullHintCharge;
        case kBackButton: {
            const CScene* scene = BackButtonScene();
            return scene != nullptr && scene->layer == 1 && !scene->backScene.empty();
        }
        default:
            // Menu, map and inventory cells are enabled at all times; -1, meaning no button, is
            // not.
            return button >= 0;
    }
}

// Left and top edges belong to a button, right and bottom do not: x 71 hits the menu button, x 72
// misses it. Before the bar is loaded the rectangles are all zero and contain no point. Fixed
// buttons are tried before the strip.
int16_t CInterface::HitTestButtons(int x, int y) const {
    for (int i = 0; i < kBarButtonCount; ++i) {
        const BarButton& b = buttons[i];
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom && IsButtonAvailable(i)) return int16_t(i);
    }
    // Availability is the same for all cells, so asking about the first one covers the strip. Cell
    // 2 is returned as 7.
    if (gInventory != nullptr && IsInventoryBarActive() && IsButtonAvailable(kFirstCellButton)) {
        const int16_t cell = gInventory->HitTest(x, y);
        if (cell >= 0) return int16_t(kFirstCellButton + cell);
    }
    return -1;
}

void CInterface::PressButton(int button) {
    CPuzzle* puzzle = gCurrentScene != nullptr ? gCurrentScene->puzzle.get() : nullptr;
    char script[128];
    switch (button) {
        case kMenuButton:
            PlaySound(CodeSound("sounds\\ui_click.wav"));
            // The puzzle is suspended before the menu or the map covers it.
            if (puzzle != nullptr) puzzle->Suspend();
            if (gPauseMenu != nullptr) gPauseMenu->OpenBox(3, nullptr, false, false);
            return;
        // One button both opens and closes the map, depending on whether the map is the current
        // layer. Without a game state the node number is 0.
        case kMapButton: {
            if (puzzle != nullptr) puzzle->Suspend();
            const int node = gGameState != nullptr ? gGameState->GetNode() : 0;
            if (OnMapLayer())
                std::snprintf(script, sizeof script, kMapCloseScript, node);
            else
                std::snprintf(script, sizeof script, kMapShowScript, node);
            if (gEventLoop != nullptr) gEventLoop->RunScript(script, nullptr);
            return;
        }
        case kSkipButton:
            if (gCurrentScene != nullptr) gCurrentScene->UseSkip();
            PlaySound(CodeSound("sounds\\ui_click.wav"));
            // Emptied here whatever UseSkip did. The hint case below leaves its charge to UseHint,
            // which empties it only when a hint ran.
            skipCharge = 0.0f;
            return;
        case kHintButton:
            if (gCurrentScene != nullptr) gCurrentScene->UseHint();
            return;
        case kBackButton: {
            // Uses the same scene as IsButtonEnabled, which is also where an empty backScene is
            // ruled out; here only a missing scene is caught.
            const CScene* scene = BackButtonScene();
            if (scene == nullptr) return;
            PlaySound(CodeSound("sounds\\ui_click.wav"));
            std::snprintf(script, sizeof script, "fade out, scene %s, fade in", scene->backScene.c_str());
            if (gEventLoop != nullptr) gEventLoop->RunScript(script, nullptr);
            return;
        }
        default:
            // Refuses -1 and any other number below the first cell, so the index passed on is
            // never negative.
            if (button < kFirstCellButton || gInventory == nullptr) return;
            PlaySound(CodeSound("sounds\\inv_click.wav"));
            gInventory->SelectIndex(button - kFirstCellButton);
            return;
    }
}

void CInterface::Update(float dt) {
    if (IsBarShown()) {
        // The skip charge grows only while the scene offers a skip, the hint charge whenever the
        // bar is shown. Each is set to exactly its full value on reaching it, so the test fails on
        // the next frame and the profile is saved once per filling, not every frame.
        if (skipCharge < kFullSkipCharge && SceneOffersSkip(gCurrentScene)) {
            skipCharge += dt;
            if (skipCharge >= kFullSkipCharge) {
                skipCharge = kFullSkipCharge;
                if (gGameState != nullptr) gGameState->SaveProfile();
            }
        }
        if (hintCharge < kFullHintCharge) {
            hintCharge += dt;
            if (hintCharge >= kFullHintCharge) {
                hintCharge = kFullHintCharge;
                if (gGameState != nullptr) gGameState->SaveProfile();
            }
        }
    }

    UpdateTutorialPanel(dt);

    const int16_t hovered = HitTestButtons(TruncToInt(gMouseX), TruncToInt(gMouseY));
    // Only a change of button makes a sound, so resting on one is silent. Entering a button that
    // is not enabled is silent too, but is still remembered as the hover.
    if (hovered != hoveredButton) {
        hoveredButton = hovered;
        if (hovered != -1 && IsButtonEnabled(hovered))
            PlaySound(hovered < kFirstCellButton ? CodeSound("sounds\\ui_over.wav")
                                                  : CodeSound("sounds\\inv_over.wav"));
    }

    if (gInventory != nullptr) gInventory->Update(dt);
    // DrawCursor draws the arrow at this stored position, so the cursor moves once per Update.
    if (cursors[0]) {
        cursors[0]->position.x = gMouseX;
        cursors[0]->position.y = gMouseY;
    }
    StepFade(dt);
}

void CInterface::RenderUIBar() {
    if (!IsBarShown()) return;
    if (barSprites[0]) barSprites[0]->DrawAt(0.0f, 0.0f, 0.0f, -1, 0.0f);
    if (barSprites[1]) barSprites[1]->DrawAt(0.0f, 508.0f, 0.0f, -1, 0.0f);
    // The plate behind the back button appears and disappears with the button.
    if (barSprites[2] && IsButtonEnabled(kBackButton)) barSprites[2]->DrawAt(0.0f, 528.0f, 0.0f, -1, 0.0f);
    DrawMeter(barSprites[3].get(), 650.0f, hintCharge, kFullHintCharge);
    DrawMeter(barSprites[4].get(), 719.0f, skipCharge, kFullSkipCharge);
}

void CInterface::Render() {
    BeginText();
    if (IsBarShown()) {
        // Turns the hovered number into a cell index: 7 becomes 2. A bar button or -1 gives a
        // negative number, which matches no cell.
        if (gInventory != nullptr && IsInventoryBarActive()) gInventory->Render(hoveredButton - kFirstCellButton, 0);
        for (int i = 0; i < kBarButtonCount; ++i) {
            BarButton& button = buttons[i];
            if (!button.sprite) continue;
            const bool enabled = IsButtonEnabled(i);
            // The back button vanishes when it has nowhere to lead, while the others stay and are
            // dimmed.
            if (i == kBackButton && !enabled) continue;
            int alpha = 255;
            if (i == kBackButton && gDialogue != nullptr && gDialogue->shown) {
                // The back button gives way to the dialogue text: with text alpha 100 it is drawn
                // at 92, and from 192 on not at all, label included.
                const int textAlpha = gDialogue->GetTextAlpha();
                if (textAlpha >= 192) continue;
                alpha = 192 - textAlpha;
            }
            const bool hovered = hoveredButton == i;
            if (!enabled) alpha = 128;
            // An enabled button grows from 0.65 to 0.75 under the pointer; a disabled one keeps
            // its size.
            DrawSprite(*button.sprite, float(button.left), float(button.top), hovered && enabled ? 0.75f : 0.65f,
                       alpha);
            if (!hovered) continue;
            if (i == kBackButton)
                DrawTextInRect(6, TextRect{button.left - 100, 518, button.right + 100, 528}, 0, button.label,
                               int16_t(alpha), 9);
            else
                DrawTextInRect(6, TextRect{button.left - 100, 68, button.right + 100, 82}, 0, button.label,
                               int16_t(alpha), 1);
        }
    }
    // Later drawing covers earlier: scene objects go over the bar, the tutorial panel over them,
    // and the cursor over both.
    if (gLoader != nullptr) gLoader->RenderSceneObjects();
    RenderTutorialPanel();
    EndText();
    DrawCursor();
    // Over the cursor, so it dims with the screen.
    RenderFadeQuad();
}

void CInterface::DrawCursor() {
    CSprite* arrow = cursors[0].get();
    // Draws nothing when the option for the game's own cursor is off.
    if (arrow == nullptr || gGameState == nullptr || gGameState->options.ownCursor == 0 || !IsCursorShown()) return;
    const int x = TruncToInt(arrow->position.x);
    const int y = TruncToInt(arrow->position.y);
    arrow->DrawAt(float(x), float(y), 0.0f, -1, 0.0f);
    // From layer 3 up, which includes the map, the arrow stays bare. IsBarShown also guards the
    // scene pointer used here.
    if (!IsBarShown() || gCurrentScene->layer >= 3) return;
    const float bx = float(x + 25);
    const float by = float(y + 25);
    // A held item takes the place of the badges. The frame is drawn first, then the item, then the
    // use mark on top, all 25 pixels right of and below the pointer.
    if (gInventory != nullptr && gInventory->heldItem != nullptr) {
        if (cursors[1]) cursors[1]->DrawAt(bx, by, 0.0f, -1, 0.0f);
        gInventory->DrawSelectedAtCursor(x + 25, y + 25);
        if (useCursor && cursors[8]) cursors[8]->DrawAt(bx, by, 0.0f, -1, 0.0f);
        return;
    }
    // Over the tutorial panel no badge is drawn, as it would describe an object the panel covers.
    if (tutorialPanel != nullptr && tutorialPanel->HitTestPanel(int16_t(x), int16_t(y))) return;
    // The limits keep the number inside the badge pictures: 0 means no badge, and slots 1 and 8
    // are the item frame and the use mark.
    if (cursorNumber >= 2 && cursorNumber <= 7 && cursors[cursorNumber])
        cursors[cursorNumber]->DrawAt(bx, by, 0.0f, -1, 0.0f);
}

void CInterface::DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) {
    if (gDevice != nullptr) gDevice->DrawLine(x1, y1, x2, y2, argb);
}
