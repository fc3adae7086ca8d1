/*
 * Keeps sixteen lamps as bits, four rows by four columns, and runs an event when the first column
 * is dark. A toggle or shift from OnAction changes the lamps, after which SumColumns has to run
 * before the solved test and before Render, since both read only the sums. ShowLamps copies the
 * lamps to the scene's objects.
 */
#include "puzzles/oil_pressure.h"

#include <cstdio>
#include <string>

#include "engine/names.h"
#include "engine/sprite.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// Where each column's needle is drawn.
constexpr float kGaugeX[4] = {276.0f, 358.0f, 441.0f, 520.0f};
constexpr float kGaugeY = 178.0f;
constexpr float kDegreesPerLamp = 75.0f;
constexpr float kRadiansPerDegree = 0.017453292f;

// The rows each "toggle" flips.
constexpr int kToggledRows[4][3] = {{0, 1, 3}, {0, 1, 2}, {1, 2, 3}, {2, 3, 0}};

}  // namespace

COilPressure::COilPressure() {
    showInterface = 1;
    for (int16_t& lamp : lamps) lamp = 1;
    SumColumns();
    ShowLamps();
    // One object serves all four gauges; Render draws it four times with a different roll.
    needle = gCurrentScene != nullptr ? gCurrentScene->FindObject("_arrow_1", 1, 0) : nullptr;
    if (auto* sprite = dynamic_cast<CSprite*>(needle)) {
        sprite->rotationCentre.x = float(sprite->imageWidth / 2);
        sprite->rotationCentre.y = float(sprite->imageHeight / 2);
    }
}

void COilPressure::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
    ShowOverlay("scenes\\node16\\backs\\oil_gauge.png");
}

void COilPressure::ToggleRow(int row) {
    for (int column = 0; column < 4; ++column) lamps[row * 4 + column] ^= 1;
}

// Moves the lamps up one row and the top one to the bottom, so the column's sum and its needle
// stay the same: 1,0,0,1 from the top becomes 0,0,1,1.
void COilPressure::ShiftColumn(int column) {
    const int16_t top = lamps[column];
    for (int row = 0; row < 3; ++row) lamps[row * 4 + column] = lamps[(row + 1) * 4 + column];
    lamps[12 + column] = top;
}

void COilPressure::SumColumns() {
    for (int column = 0; column < 4; ++column) {
        columnSums[column] = 0;
        for (int row = 0; row < 4; ++row) columnSums[column] = int16_t(columnSums[column] + lamps[row * 4 + column]);
    }
}

void COilPressure::ShowLamps() {
    if (gCurrentScene == nullptr) return;
    for (int i = 0; i < 16; ++i) {
        char lampName[16];
        std::snprintf(lampName, sizeof lampName, "oil_bulb%d", i);
        CGameObject* lamp = gCurrentScene->FindObject(lampName, 1, 0);
        if (lamp == nullptr) continue;
        if (lamps[i] != 0)
            lamp->Show();
        else
            lamp->Hide();
    }
}

void COilPressure::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    const bool toggle = NamesEqual(word, "toggle");
    if (!toggle && !NamesEqual(word, "shift")) return;
    const int16_t n = int16_t(ReadDecimalInt(argument));
    // Outside 0..3 nothing moves; the lamps and the test still run.
    if (n >= 0 && n <= 3) {
        if (toggle) {
            // Each row appears in three of the four lists, so from the starting state, all lit,
            // using each toggle once flips each row three times and darkens every lamp.
            for (int row : kToggledRows[n]) ToggleRow(row);
        } else {
            ShiftColumn(n);
        }
    }
    SumColumns();
    ShowLamps();
    if (columnSums[0] == 0) puzzle::RunOnMainLoop("event fsp_oil");
}

void COilPressure::Render() {
    if (needle != nullptr) {
        for (int column = 0; column < 4; ++column) {
            // Four lit lamps turn the needle 300 degrees and none leaves it at 0.
            needle->rotation.roll = float(columnSums[column]) * kDegreesPerLamp * kRadiansPerDegree;
            needle->DrawAt(kGaugeX[column], kGaugeY, 0.0f, -1, 0.0f);
        }
    }
    CPuzzle::Render();
}
