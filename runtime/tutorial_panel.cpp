// The interface's hosting of the tutorial panel (runtime/tutorial_box.h).
#include <cstring>

#include "engine/names.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/tutorial_box.h"

void CInterface::ShowTutorial(const char* key, const char* orientation, const char* position, const char* arrow) {
    const bool horizontal = orientation != nullptr && NamesEqual(orientation, "horz");
    int x = -1, y = -1;
    // Two numbers joined by an underscore; anything else is no position.
    const char* joint = position ? std::strchr(position, '_') : nullptr;
    // "120_80" gives 120 and 80; without an underscore both stay -1 and the panel is centred.
    if (joint != nullptr) {
        x = ReadDecimalInt(position);
        y = ReadDecimalInt(joint + 1);
    }
    const int clock = (arrow == nullptr || arrow[0] == '\0') ? -1 : ReadDecimalInt(arrow);
    delete tutorialPanel;
    tutorialPanel = new CTutorialBox();
    tutorialPanel->Open(9, key, horizontal, int16_t(x), int16_t(y), int16_t(clock));
    // A flag left set by the panel just replaced would fade out and delete the new one.
    tutorialClosing = 0;
}

void CInterface::CloseTutorial() {
    if (tutorialPanel) tutorialClosing = 1;
}

void CInterface::UpdateTutorialPanel(float dt) {
    if (!tutorialPanel) return;
    tutorialPanel->Update(dt);
    if (tutorialClosing && tutorialPanel->alpha == 0.0f) {
        tutorialClosing = 0;
        delete tutorialPanel;
        tutorialPanel = nullptr;
        // The report comes last, with pointer and flag already cleared, so a tutorial opened in
        // answer to it is kept.
        RefOf(gEventLoop).Report("waitfor", "tutorial");
    }
}

bool CInterface::TutorialPanelTakesClick(int16_t x, int16_t y) {
    if (!tutorialPanel) return false;
    // Accept and cancel just set the closing flag, so the panel still exists for the hit test. A
    // click outside it closes the panel and returns false, leaving the click to the caller.
    tutorialPanel->OnLButtonDown(x, y);
    if (tutorialPanel->HitTestPanel(x, y)) return true;
    CloseTutorial();
    return false;
}

void CInterface::RenderTutorialPanel() {
    if (tutorialPanel) tutorialPanel->Render();
}

void CInterface::TutorialPanelKey(int key) {
    if (tutorialPanel) tutorialPanel->OnChar(uint8_t(key));
}
