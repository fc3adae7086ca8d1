/*
 * Runs a ball over a grid of cells, one straight roll at a time. A key or an action word goes
 * through Tilt, which asks MovePossible and lets StartMove set direction, speed and the pixels to
 * the next centre. Update then spends each frame's distance cell by cell until MovePossible
 * refuses, and StopRolling decides from the cell reached whether the ball was won, lost or merely
 * stopped. direction is the state they share: while it is not kIdle, new tilts and resets are
 * ignored.
 */
#include "puzzles/ball_game.h"

#include "engine/code_sounds.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr float kStartSpeed = 100.0f;
constexpr float kTopSpeed = 250.0f;
// From 100 to 250 pixels a second takes 0.6 seconds of rolling.
constexpr float kSpeedUpPerSecond = 250.0f;
constexpr float kColumnStep = 22.0f;
constexpr float kRowStep = 24.0f;
// Dropping off the board's top and bottom edges goes further than a row.
constexpr float kIntoTopGutter = 12.0f;
constexpr float kIntoBottomGutter = 18.0f;
constexpr float kStartX = 395.0f;
constexpr float kStartY = 294.0f;
constexpr int kStartRow = 8;
constexpr int kStartColumn = 9;

constexpr int16_t kUp = 0;
constexpr int16_t kRight = 90;
constexpr int16_t kDown = 180;
constexpr int16_t kLeft = 270;

constexpr const char* kRollSound = CodeSound("sounds\\ball_roll.wav");

struct RowColumn {
    int row;
    int column;
};

// Row and column of each wall. From the start at row 8, column 9, the wall {7, 9} refuses a tilt
// up, and {8, 15} stops a roll to the right at column 14.
constexpr RowColumn kWalls[] = {
    {1, 6},  {2, 3},  {2, 8},   {3, 5},  {4, 4},   {4, 14},  {5, 3},  {6, 9},
    {7, 1},  {7, 9},  {8, 15},  {9, 11}, {10, 7},  {11, 15}, {13, 6}, {13, 13},
    {14, 2}, {14, 8}, {14, 10}, {15, 4}, {15, 7},  {15, 11},
};

// Cells are numbered row by row, so a step up or down is kColumns cells. Anything but up, right
// and down counts as left, so kIdle must not be passed in.
int Neighbour(int cell, int16_t towards) {
    switch (towards) {
        case kUp: return cell - CBallGame::kColumns;
        case kRight: return cell + 1;
        case kDown: return cell + CBallGame::kColumns;
        default: return cell - 1;
    }
}

void StopRollSound() {
    puzzle::StopSound("ball_roll");
}

}  // namespace

CBallGame::CBallGame() {
    if (gCurrentScene != nullptr) ball = gCurrentScene->FindObject("metal_ball", 1, 0);
    // The outer ring becomes gutter; inside it, cells not listed in kWalls keep the kFree they
    // were initialised with.
    for (int i = 0; i < kCells; ++i) {
        const int row = i / kColumns, column = i % kColumns;
        if (row == 0 || row == kRows - 1 || column == 0 || column == kColumns - 1) grid[i] = kGutter;
    }
    for (const RowColumn& wall : kWalls) grid[wall.row * kColumns + wall.column] = kWall;
    Reset();
}

CBallGame::~CBallGame() { StopRollSound(); }

void CBallGame::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
    puzzle::CopyRowText("pc_ball", text);
    ShowOverlay("interface\\keyboard.png");
}

float CBallGame::CentreX(int16_t cell) {
    return kStartX + kColumnStep * float(cell % kColumns - kStartColumn);
}

// The gutter rows lie further out than a normal row: row 1 is centred at 126 and row 0 at 90,
// which is 36 pixels and not 24. DistanceOut must give the same gaps, or the ball would jump when
// Update sets it on the centre.
float CBallGame::CentreY(int16_t cell) {
    const int row = cell / kColumns;
    if (row == 0) return kStartY + kRowStep * float(1 - kStartRow) - kRowStep - kIntoTopGutter;
    if (row == kRows - 1) return kStartY + kRowStep * float(kRows - 2 - kStartRow) + kRowStep + kIntoBottomGutter;
    return kStartY + kRowStep * float(row - kStartRow);
}

void CBallGame::Reset() {
    cell = kStartCell;
    ballX = kStartX;
    ballY = kStartY;
    PlaceBall();
}

// ballX and ballY are the ball's centre while the object's position is its top left corner, hence
// the half size taken off. An object that is no sprite counts as size 0.
void CBallGame::PlaceBall() {
    if (ball == nullptr) return;
    int width = 0, height = 0;
    if (const auto* sprite = dynamic_cast<const CSprite*>(ball)) {
        width = sprite->imageWidth;
        height = sprite->imageHeight;
    }
    ball->position.x = ballX - float(width / 2);
    ball->position.y = ballY - float(height / 2);
}

bool CBallGame::MovePossible(int16_t towards) const {
    if (cell < 0 || cell >= kCells) return false;
    // The gutter and the hole end every roll, even with free cells beyond, and no tilt leads out
    // of them; only Reset does.
    if (grid[cell] == kGutter || cell == kHoleCell) return false;
    // Every cell off the gutter has its four neighbours on the board.
    return grid[Neighbour(cell, towards)] != kWall;
}

float CBallGame::DistanceOut(int16_t towards) const {
    const int row = cell / kColumns;
    if (towards == kLeft || towards == kRight) return kColumnStep;
    if (towards == kUp && row == 1) return kRowStep + kIntoTopGutter;
    if (towards == kDown && row == kRows - 2) return kRowStep + kIntoBottomGutter;
    return kRowStep;
}

void CBallGame::StartMove(int16_t towards) {
    direction = towards;
    speed = kStartSpeed;
    remaining = DistanceOut(towards);
    puzzle::Play(kRollSound, true);
}

void CBallGame::Tilt(int16_t towards) {
    if (MovePossible(towards)) StartMove(towards);
}

void CBallGame::OnKeyDown(uint8_t key) {
    if (cardState != 0 || direction != kIdle) return;
    switch (key) {
        case 'a': Tilt(kLeft); break;
        case 'd': Tilt(kRight); break;
        case 'w': Tilt(kUp); break;
        case 's': Tilt(kDown); break;
        default: break;
    }
}

void CBallGame::OnAction(const char* word, const char*) {
    if (direction != kIdle || word == nullptr) return;
    if (NamesEqual(word, "reset"))
        Reset();
    else if (NamesEqual(word, "left"))
        Tilt(kLeft);
    else if (NamesEqual(word, "right"))
        Tilt(kRight);
    else if (NamesEqual(word, "up"))
        Tilt(kUp);
    else if (NamesEqual(word, "down"))
        Tilt(kDown);
}

void CBallGame::Suspend() {
    // Only the sound stops here. direction, speed and remaining are kept, so a later Update
    // carries the roll on.
    if (gSoundManager != nullptr && gSoundManager->IsPlaying(kRollSound)) StopRollSound();
}

void CBallGame::Update(float dt) {
    CPuzzle::Update(dt);
    if (cardState != 0 || direction == kIdle) return;
    if (speed < kTopSpeed) {
        speed += kSpeedUpPerSecond * dt;
        if (speed > kTopSpeed) speed = kTopSpeed;
    }
    float step = speed * dt;
    while (true) {
        float leftover = 0.0f;
        // The frame reaches the next centre. With 3 pixels remaining and a step of 5, the ball
        // moves 3 and the other 2 are spent in the next cell, so the speed does not depend on
        // where frames fall.
        if (remaining <= step) {
            leftover = step - remaining;
            step = remaining;
            remaining = 0.0f;
        }
        switch (direction) {
            case kLeft: ballX -= step; break;
            case kRight: ballX += step; break;
            case kUp: ballY -= step; break;
            default: ballY += step; break;
        }
        // Exactly 0 is the mark, set above, that the centre was reached; otherwise the ball is
        // still between cells and the frame is used up.
        if (remaining != 0.0f) {
            remaining -= step;
            break;
        }
        cell = int16_t(Neighbour(cell, direction));
        // On the cell's centre exactly, whatever the rounding of the steps.
        ballX = CentreX(cell);
        ballY = CentreY(cell);
        // Asked from the cell just entered, so a long frame cannot carry the ball through a wall
        // or across the hole.
        if (MovePossible(direction)) {
            remaining = DistanceOut(direction);
            step = leftover;
            continue;
        }
        StopRolling();
        break;
    }
    PlaceBall();
}

void CBallGame::StopRolling() {
    StopRollSound();
    // Input is taken again from here, but in the hole or the gutter MovePossible still refuses
    // each tilt.
    direction = kIdle;
    if (cell == kHoleCell) {
        puzzle::PlayOnce(CodeSound("sounds\\ball_win.wav"));
        if (ball != nullptr) {
            ball->zoomMode = 1;
            ball->zoomValue = 1.0f;
            ball->zoomSpeed = 2.5f;
            ball->owner.Reset();
        }
        puzzle::RunOnMainLoop("wait .5");
        puzzle::RunOnMainLoop("event fsp_ball");
    } else if (grid[cell] == kGutter) {
        puzzle::PlayOnce(CodeSound("sounds\\ball_gutter.wav"));
        puzzle::RunOnMainLoop("event ball_gutter");
    } else {
        puzzle::PlayOnce(CodeSound("sounds\\ball_stop.wav"));
    }
}
