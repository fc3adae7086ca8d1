/*
 * Lets the player place four pins, one per step, and judges the course as it grows. pickCount is
 * both the number of pins placed and the index of the step to click next, with 5 marking a
 * finished course. A click goes through SpotAt into picks and IsWrongSequence checks it. A wrong
 * course runs a script ending in the reset action, which OnAction answers by starting over. Render
 * rebuilds the line and the pins from picks on each call.
 */
#include "puzzles/push_pin.h"

#include <cstdio>
#include <string>

#include "engine/code_sounds.h"
#include "engine/display_device.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/viewport.h"
#include "platform/random.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// Content coordinates; the screen is 16 to the left and 72 down.
constexpr CPushPin::Point kStart = {624, 172};
constexpr CPushPin::Point kEnd = {194, 223};
constexpr CPushPin::Point kSpots[4][3] = {{{528, 187}, {531, 220}, {536, 246}},
                                          {{432, 165}, {468, 191}, {451, 244}},
                                          {{370, 166}, {355, 204}, {377, 227}},
                                          {{297, 172}, {306, 192}, {294, 214}}};
constexpr uint32_t kLineColour = 0xFF004D43u;

// kStart at (624,172) becomes (608,244) on the screen.
CPushPin::Point Shifted(CPushPin::Point p) { return {p.x - 16, p.y + 72}; }

CGameObject* Find(const char* objectName) {
    return gCurrentScene != nullptr ? gCurrentScene->FindObject(objectName, 1, 0) : nullptr;
}

void FadeOut(CGameObject* object) {
    if (object == nullptr) return;
    object->alpha = 255;
    object->fadeMode = 1;
}

void FadeIn(CGameObject* object) {
    if (object == nullptr) return;
    object->Show();
    // The fade has to begin at 0, or the object just shown would appear at its old strength.
    object->alpha = 0;
    object->fadeMode = 2;
}

}  // namespace

CPushPin::CPushPin() {
    pin = Find("push_pin");
    for (int i = 0; i < 4; ++i) {
        char markerName[16];
        std::snprintf(markerName, sizeof markerName, "plot_%d", i + 1);
        markers[i] = Find(markerName);
    }
    start = Shifted(kStart);
    end = Shifted(kEnd);
    for (int step = 0; step < 4; ++step)
        for (int spot = 0; spot < 3; ++spot) candidates[step][spot] = Shifted(kSpots[step][spot]);
    if (markers[0] != nullptr) markers[0]->Show();
}

void CPushPin::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
    ShowOverlay("scenes\\node19\\items\\pins_inv.png");
}

// Looks only at the current step's spots, each a square of 20 pixels without its far edge: for a
// spot at x 512, 502 to 521 count. The range check keeps a full course, with pickCount 4 or 5,
// from indexing past the candidates.
int CPushPin::SpotAt(int x, int y) const {
    if (pickCount < 0 || pickCount > 3) return -1;
    for (int spot = 0; spot < 3; ++spot) {
        const Point& p = candidates[pickCount][spot];
        if (x >= p.x - 10 && x < p.x + 10 && y >= p.y - 10 && y < p.y + 10) return spot;
    }
    return -1;
}

// Tests only the newest pair, since the earlier pairs passed when they were placed. The one course
// that gets through is 0, 0, 0, 1: the last pair has to be 0 then 1, a third pick of 0 needs a
// second of 0, and that needs a first of 0. A course of 2, 2, 2 passes until its fourth pin.
bool CPushPin::IsWrongSequence() const {
    if (pickCount < 2) return false;
    const int a = picks[pickCount - 2], b = picks[pickCount - 1];
    switch (pickCount) {
        case 2: return a == 1 || (a == 0 && b == 2) || (a == 2 && b < 2);
        case 3: return a == 1 || (a == 0 && b == 2) || (a == 2 && b == 0);
        default: return a == 1 || a == 2 || (a == 0 && b != 1);
    }
}

void CPushPin::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || pickCount >= 4) return;
    const int spot = SpotAt(x, y);
    if (spot < 0) return;
    puzzle::PlayOnce(CodeSound("sounds\\push_pin.wav"));
    // Stored before pickCount goes up, as IsWrongSequence reads the two picks just below the
    // count.
    picks[pickCount] = int16_t(spot);
    FadeOut(markers[pickCount]);
    ++pickCount;
    if (IsWrongSequence()) {
        if (gEventLoop != nullptr)
            gEventLoop->RunScript(platform::Random() % 2 != 0 ? "conv 19e05, action reset" : "conv 19e06, action reset",
                                  nullptr);
    } else if (pickCount < 4) {
        FadeIn(markers[pickCount]);
    } else if (picks[3] == 1 && picks[2] == 0) {
        pickCount = 5;
        puzzle::RunOnMainLoop("wait 1, event fsp_course");
    }
}

void CPushPin::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (cardState != 0 || !NamesEqual(word, "reset")) return;
    pickCount = 0;
    for (int i = 1; i < 4; ++i)
        if (markers[i] != nullptr && markers[i]->IsVisible()) FadeOut(markers[i]);
    // A first marker that is already showing is left alone, because FadeIn would set its alpha
    // back to 0.
    if (markers[0] != nullptr && !(markers[0]->IsVisible() && markers[0]->alpha != 0)) FadeIn(markers[0]);
}

void CPushPin::Render() {
    CPuzzle::Render();
    const int placed = pickCount > 4 ? 4 : pickCount;
    // The course: start, each placed pin, and the end once it is complete.
    Point course[6];
    int points = 0;
    course[points++] = start;
    for (int i = 0; i < placed; ++i) course[points++] = candidates[i][picks[i]];
    if (pickCount == 5) course[points++] = end;
    if (gInterface != nullptr && points > 1) {
        platform::Viewport saved;
        const bool known = gDevice != nullptr;
        GetViewport(&saved);
        const platform::Viewport screen{0, 0, 800, 600, 0.0f, 1.0f};
        SetViewport(&screen);
        for (int i = 0; i + 1 < points; ++i) {
            // Each stretch is drawn twice, one pixel apart in height, which thickens the line.
            for (int lift : {1, 0}) {
                gInterface->DrawLine(float(course[i].x), float(course[i].y - lift), float(course[i + 1].x),
                                     float(course[i + 1].y - lift), kLineColour);
            }
        }
        if (known) SetViewport(&saved);
    }
    if (pin == nullptr) return;
    // The course point lies 7 pixels right of and 28 below the position the pin is drawn at.
    auto drawPin = [this](const Point& p) { pin->DrawAt(float(p.x - 7), float(p.y - 28), 0.0f, -1, 0.0f); };
    drawPin(start);
    drawPin(end);
    for (int i = 0; i < placed; ++i) drawPin(candidates[i][picks[i]]);
}
