/*
 * Turns a safe dial in single steps and checks three numbers in turn. OnAction starts a run and
 * takes its first step, Update repeats the step while the button is held, and the release ends the
 * run. The first two numbers are checked when the direction reverses, the third on release. Stage
 * and last direction outlast a release, so one run may be made of several presses.
 */
#include "puzzles/combo_lock.h"

#include <string>
#include <vector>

#include "engine/code_sounds.h"
#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/window_state.h"
#include "platform/host.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// A hundredth of a full turn.
constexpr float kStepRadians = 0.06283185f;
constexpr float kFirstInterval = 0.25f;
// Shortening stops once the interval is no longer above this, so the last one is a little less:
// six cuts take 0.25 to about 0.094 s.
constexpr float kFastestInterval = 0.1f;
constexpr float kSpeedUp = 0.85f;
constexpr char kCombinationRow[] = "fsp_lock_code";

}  // namespace

CComboLock::CComboLock() {
    dial = gCurrentScene != nullptr ? gCurrentScene->FindObject("combolock_dial", 1, 0) : nullptr;
    if (dial != nullptr) {
        dial->rotationCentre.x = dial->width / 2.0f;
        dial->rotationCentre.y = dial->height / 2.0f;
        dial->rotation.roll = 0.0f;
    }
    ReadCombination();
}

// Exactly three groups of at most two digits are accepted; otherwise all three numbers become -1.
void CComboLock::ReadCombination() {
    std::vector<std::string> numbers;
    bool ok = puzzle::ReadDigitGroups(kCombinationRow, numbers) && numbers.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) ok = numbers[i].size() <= 2;
    for (int i = 0; i < 3; ++i) combination[i] = ok ? int16_t(ReadDecimalInt(numbers[size_t(i)].c_str())) : -1;
    if (!ok) DebugLog("CComboLock - NO COMBINATION (three numbers 0..99) - %s", kCombinationRow);
}

CComboLock::~CComboLock() = default;

void CComboLock::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
    puzzle::CopyRowText("pc_lock", text);
    ShowOverlay("scenes\\node5\\backs\\combolock_dial.png");
}

void CComboLock::Render() { CPuzzle::Render(); }

void CComboLock::OnLButtonDown(uint16_t x, uint16_t y) { CPuzzle::OnLButtonDown(x, y); }

// Turning right counts down, turning left counts up, and the number wraps between 0 and 99.
// Without a dial picture the position still changes.
void CComboLock::Step(int16_t direction) {
    if (direction == 1) {
        if (dial != nullptr) dial->rotation.roll += kStepRadians;
        --position;
    } else {
        if (dial != nullptr) dial->rotation.roll -= kStepRadians;
        ++position;
    }
    puzzle::PlayOnce(CodeSound("sounds\\1safeclick.wav"));
    if (position < 0) position += 100;
    if (position >= 100) position -= 100;
}

void CComboLock::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (state == 1) return;
    // The action comes through the script queue, so a click shorter than a
    // frame has been let go before it arrives.
    const bool held = gLeftButtonDown;
    // The release must reach the puzzle wherever it happens.
    platform::Host* host = platform::GetHost();
    // Captured only while the button is down, since after an already handled release no button-up
    // would follow to end the capture.
    if (held && host != nullptr) host->SetCapture();
    // Taken before the step, because a reversal is judged by where the last run stopped. If the
    // first number is 30, the press that moves the dial from 30 to 31 still passes.
    const int16_t old = position;
    turning = NamesEqual(word != nullptr ? word : "", "right") ? 1 : 2;
    if (lastDirection == 0) lastDirection = turning;
    Step(turning);
    if (turning != lastDirection) {
        // Only two reversals lead anywhere; the third number is tested on
        // the release.
        if (stage < 2 && old == combination[stage]) {
            lastDirection = turning;
            ++stage;
        } else {
            // A wrong reversal, or a third one, starts the combination over. The dial keeps its
            // position, and the held button turns it no further.
            puzzle::RunOnMainLoop("conv 5c08, wait .5");
            turning = 0;
            stage = 0;
            lastDirection = 0;
        }
    }
    stepTimer = 0.0f;
    stepInterval = kFirstInterval;
    // Its release was handled already: the one step, then the release test.
    if (!held && turning != 0) ReleaseTest();
}

void CComboLock::Update(float dt) {
    CPuzzle::Update(dt);
    if (puzzle::Frozen(*this) || state == 1 || turning == 0) return;
    stepTimer += dt;
    // A long frame makes up several steps. The test for a positive interval keeps the loop from
    // running forever.
    while (stepInterval > 0.0f && stepTimer >= stepInterval) {
        stepTimer -= stepInterval;
        Step(turning);
        if (stepInterval > kFastestInterval) stepInterval *= kSpeedUp;
    }
}

void CComboLock::OnLButtonUp(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonUp(x, y);
    if (platform::Host* host = platform::GetHost()) host->ReleaseCapture();
    if (turning != 0) ReleaseTest();
}

// Leaving in the middle of a turn counts as a release, so it can open the lock too.
void CComboLock::Suspend() {
    if (turning != 0) ReleaseTest();
}

void CComboLock::ReleaseTest() {
    if (stage == 2 && position == combination[2]) {
        puzzle::RunOnMainLoop("event fsp_lock");
        state = 1;
    }
    turning = 0;
}
