/*
 * Lets the player draw numbered paths over a grid of 75 cells on three faces and checks whether
 * they join their endpoints. A press on an endpoint wipes that number's old path and starts a
 * drag, Update adds at most one cell per call under the mouse, and the release ends the drag and
 * tests for the solution. drawingNumber says whether a drag is on, zero meaning none, and lastFace
 * and lastCell mark the end that the next cell must touch. Hit tests and drawing both use a single
 * picture per face, placed at each cell in turn.
 */
#include "puzzles/lock_box.h"

#include <string>

#include "engine/code_sounds.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/window_state.h"
#include "platform/host.h"
#include "platform/services.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// Cell positions as the content gives them; the screen is 16 to the left
// and 72 down.
constexpr int16_t kCellPositions[3][25][2] = {
    {{420, 218}, {460, 194}, {497, 172}, {536, 148}, {570, 128}, {419, 264}, {459, 239}, {496, 215}, {534, 191},
     {567, 169}, {419, 307}, {457, 283}, {495, 257}, {532, 232}, {565, 211}, {419, 348}, {455, 325}, {493, 299},
     {529, 275}, {562, 251}, {419, 389}, {458, 361}, {492, 338}, {529, 312}, {560, 290}},
    {{227, 126}, {263, 149}, {299, 172}, {339, 197}, {378, 221}, {230, 172}, {265, 193}, {302, 216}, {340, 240},
     {378, 265}, {231, 211}, {265, 234}, {302, 259}, {340, 284}, {378, 309}, {237, 253}, {268, 276}, {304, 300},
     {342, 325}, {378, 350}, {237, 291}, {270, 317}, {305, 339}, {342, 365}, {378, 390}},
    {{230, 100}, {268, 89},  {308, 58},  {345, 39},  {382, 19},  {265, 121}, {305, 100}, {344, 79},  {382, 58},
     {419, 37},  {302, 144}, {345, 122}, {382, 100}, {420, 79},  {456, 59},  {342, 168}, {382, 145}, {422, 122},
     {458, 100}, {496, 78},  {382, 192}, {422, 169}, {460, 144}, {497, 122}, {533, 101}},
};

// These values index cells, kCellPositions and facePictures alike, so the order of the faces must
// match in all of them.
constexpr int kFront = 0, kLeft = 1, kTop = 2;

struct Placed {
    int face, row, column, kind, number;
};
// Cells count row by row, so row 4, column 0 is cell 20. Each number from 1 to 5 must stand here
// exactly twice as kind 1, for its two endpoints.
constexpr Placed kStartLayout[] = {
    {kFront, 2, 0, 2, 0}, {kFront, 3, 4, 2, 0}, {kFront, 4, 2, 2, 0}, {kLeft, 0, 0, 2, 0},  {kLeft, 2, 2, 2, 0},
    {kLeft, 3, 3, 2, 0},  {kTop, 0, 1, 2, 0},   {kTop, 2, 2, 2, 0},   {kTop, 3, 1, 2, 0},   {kFront, 2, 2, 1, 1},
    {kLeft, 0, 1, 1, 1},  {kFront, 4, 0, 1, 2}, {kLeft, 2, 1, 1, 2},  {kLeft, 1, 3, 1, 3},  {kTop, 1, 3, 1, 3},
    {kLeft, 2, 3, 1, 4},  {kTop, 4, 3, 1, 4},   {kLeft, 4, 0, 1, 5},  {kTop, 4, 1, 1, 5},
};

constexpr ObjectColour kPathColours[6] = {{1, 1, 1, 1},          {0.875f, 0, 0, 1}, {0.5f, 0.25f, 1, 1},
                                          {0, 0.875f, 0, 1},     {0, 0.875f, 1, 1}, {1, 1, 0, 1}};

// Which face's cell meets which across one seam, one way round.
bool SeamOneWay(int faceA, int a, int faceB, int b) {
    // Front's top row meets the bottom row of the top face in the same column: front 2 touches top
    // 22. Below, front's left column meets the left face's right column (front 10, left 14), and
    // the left face's top row meets the top face's left column (left 3, top 15). At the shared
    // corner front 0, left 4 and top 20 all touch one another.
    if (faceA == kFront && faceB == kTop) return a < 5 && b >= 20 && a % 5 == b % 5;
    if (faceA == kFront && faceB == kLeft) return a % 5 == 0 && b == a + 4;
    if (faceA == kLeft && faceB == kTop) return a < 5 && b == 5 * a;
    return false;
}

}  // namespace

CLockBox::CLockBox() {
    for (int face = 0; face < 3; ++face) {
        for (int cell = 0; cell < 25; ++cell) {
            LockBoxCell& c = cells[face][cell];
            c.x = int16_t(kCellPositions[face][cell][0] - 16);
            c.y = int16_t(kCellPositions[face][cell][1] + 72);
        }
    }
    for (const Placed& p : kStartLayout) {
        LockBoxCell& c = cells[p.face][p.row * 5 + p.column];
        c.kind = int16_t(p.kind);
        c.value = int16_t(p.number);
    }
    if (gCurrentScene != nullptr) {
        const char* const names[3] = {"puzzle_box_front", "puzzle_box_left", "puzzle_box_top"};
        for (int face = 0; face < 3; ++face) facePictures[face] = gCurrentScene->FindObject(names[face], 1, 0);
        overlay = gCurrentScene->FindObject("puzzle_box_alpha", 1, 0);
    }
}

void CLockBox::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
}

bool CLockBox::CellAt(int x, int y, int& face, int& cell) {
    for (int f = 0; f < 3; ++f) {
        CGameObject* picture = facePictures[f];
        if (picture == nullptr) continue;
        for (int c = 0; c < 25; ++c) {
            // The face's picture is moved onto each cell and hit-tested there, so it is left
            // wherever the search stopped. The first hit wins, and face and cell are written only
            // then.
            picture->position.x = float(cells[f][c].x);
            picture->position.y = float(cells[f][c].y);
            if (picture->HitTest(int16_t(x), int16_t(y), true, false)) {
                face = f;
                cell = c;
                return true;
            }
        }
    }
    return false;
}

void CLockBox::ClearPath(int number) {
    for (auto& face : cells)
        for (LockBoxCell& c : face)
            if (c.kind == 0 && c.value == number) c.value = 0;
}

bool CLockBox::AreAdjacent(int faceA, int a, int faceB, int b) {
    if (faceA == faceB) {
        // The column checks stop a step from wrapping round to the next row: cells 4 and 5 follow
        // each other but are not neighbours.
        return (b == a + 5 && a < 20) || (b == a - 5 && a > 4) || (b == a - 1 && a % 5 > 0) ||
               (b == a + 1 && a % 5 < 4);
    }
    return SeamOneWay(faceA, a, faceB, b) || SeamOneWay(faceB, b, faceA, a);
}

bool CLockBox::EndpointConnected(int face, int cell, int number) const {
    // Only path cells count, so two endpoints side by side would not connect each other without a
    // path cell next to each.
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 25; ++c)
            if (cells[f][c].kind == 0 && cells[f][c].value == number && AreAdjacent(face, cell, f, c)) return true;
    return false;
}

bool CLockBox::IsSolved() const {
    // Looking at the endpoints is enough. A path grows from one endpoint through touching cells,
    // and a new start clears the number first, so a number has one unbroken chain; if the other
    // endpoint touches it too, the two are joined. Cells may stay empty.
    for (int number = 1; number <= 5; ++number)
        for (int f = 0; f < 3; ++f)
            for (int c = 0; c < 25; ++c)
                if (cells[f][c].kind == 1 && cells[f][c].value == number && !EndpointConnected(f, c, number))
                    return false;
    return true;
}

void CLockBox::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || (gEventLoop != nullptr && gEventLoop->IsBusy())) return;
    int face = 0, cell = 0;
    if (!CellAt(x, y, face, cell) || cells[face][cell].kind != 1) return;
    drawingNumber = cells[face][cell].value;
    ClearPath(drawingNumber);
    // The endpoint itself counts as the last cell, so the first cell laid must touch it.
    lastFace = int16_t(face);
    lastCell = int16_t(cell);
    if (platform::Host* host = platform::GetHost()) host->SetCapture();
    puzzle::PlayOnce(CodeSound("sounds\\square_start.wav"));
}

void CLockBox::Update(float dt) {
    CPuzzle::Update(dt);
    if (cardState != 0 || drawingNumber == 0) return;
    int face = 0, cell = 0;
    if (!CellAt(int(gMouseX), int(gMouseY), face, cell)) return;
    if (face == lastFace && cell == lastCell) return;
    LockBoxCell& c = cells[face][cell];
    // Only an empty, unused cell next to the last one is taken, so a path can cross neither itself
    // nor another. The far endpoint is not empty either: the path ends beside it, which is what
    // EndpointConnected looks for.
    if (c.kind != 0 || c.value != 0 || !AreAdjacent(lastFace, lastCell, face, cell)) return;
    puzzle::PlayOnce(CodeSound("sounds\\square_fill.wav"));
    c.value = drawingNumber;
    lastFace = int16_t(face);
    lastCell = int16_t(cell);
}

void CLockBox::OnLButtonUp(uint16_t x, uint16_t y) {
    if (drawingNumber != 0) {
        drawingNumber = 0;
        if (platform::Host* host = platform::GetHost()) host->ReleaseCapture();
        puzzle::PlayOnce(CodeSound("sounds\\square_end.wav"));
        if (IsSolved()) puzzle::RunOnMainLoop("event fsp_lockbox");
    }
    CPuzzle::OnLButtonUp(x, y);
}

void CLockBox::Suspend() {
    // A drag still going is ended as by a normal release, with the capture given back and the
    // solution tested.
    if (drawingNumber != 0) OnLButtonUp(0, 0);
    CPuzzle::Suspend();
}

void CLockBox::Render() {
    CPuzzle::Render();
    for (int face = 0; face < 3; ++face) {
        CGameObject* picture = facePictures[face];
        if (picture == nullptr) continue;
        // The picture is drawn once for each path cell in that number's colour, so its own colour
        // is put back afterwards.
        const ObjectColour saved = picture->material.diffuse;
        for (const LockBoxCell& c : cells[face]) {
            // The range check also keeps the index inside kPathColours, whose entry 0 is not used
            // for drawing.
            if (c.kind != 0 || c.value < 1 || c.value > 5) continue;
            picture->material.diffuse = kPathColours[c.value];
            picture->DrawAt(float(c.x), float(c.y), 0.0f, -1, 0.0f);
        }
        picture->material.diffuse = saved;
    }
    if (overlay != nullptr) overlay->DrawAt(overlay->position.x, overlay->position.y, overlay->position.z, -1, 0.0f);
}
