/*
 * Runs two puzzles that are won by keeping a shaking going for a set total time. The "start"
 * action arms them through Start, a click flips shaking, and Update hands each frame to Shake,
 * which adds the time to value. Once the total is reached, Win queues the closing script and sets
 * state back to 0. The fire uses the same helpers with a null clip, so it has no picture or sound
 * to steer.
 */
#include "puzzles/shaking_puzzles.h"

#include "engine/bink_object.h"
#include "engine/code_sounds.h"
#include "engine/names.h"
#include "puzzles/clip_support.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr float kShakerSeconds = 5.0f;
constexpr float kFireSeconds = 1.5f;
constexpr char kCard[] = "scenes\\node2\\backs\\wii_shaker.png";
constexpr const char* kShakeSound = CodeSound("sounds\\salt_shake_1.wav");
constexpr char kShakeName[] = "salt_shake_1";

// The clip and its sound run exactly while shaking; true once the shaking
// time reaches `seconds`.
bool Shake(CPuzzle& puzzle, CBinkObject* clip, uint8_t shaking, float dt, float seconds) {
    if (shaking != 0) {
        // The paused flag marks the change from still to shaking, so the sound starts once per run
        // and not in every frame.
        if (clip != nullptr && clip->paused != 0) {
            puzzle::Play(kShakeSound, true);
            clip->Resume();
        }
        // The total survives breaks: 3 seconds, a pause and 2 more seconds reach the shaker's 5.
        puzzle.value += dt;
        return puzzle.value >= seconds;
    }
    if (clip != nullptr && clip->paused == 0) {
        puzzle::StopSound(kShakeName);
        clip->Pause();
    }
    return false;
}

void Start(CPuzzle& puzzle, CBinkObject* clip) {
    puzzle.ShowOverlay(kCard);
    puzzle.state = 1;
    puzzle.value = 0.0f;
    if (clip != nullptr) clip->Show();
}

}  // namespace

CWiiShaker::CWiiShaker() : clip(clip::FindClip("shaker.bik")) {
    showInterface = 1;
    shaking = 0;
    value = 0.0f;
}

// The shaking sound loops and would go on after the puzzle is gone.
CWiiShaker::~CWiiShaker() { puzzle::StopSound(kShakeName); }

void CWiiShaker::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    state = 0;
    value = 0.0f;
}

void CWiiShaker::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (NamesEqual(word, "start")) {
        Start(*this, clip);
        showInterface = 0;
    } else if (NamesEqual(word, "skip")) {
        Win();
    }
}

bool CWiiShaker::TestCondition(const char* word) { return NamesEqual(word, "active") && state != 0; }

void CWiiShaker::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    // Clicks count only when armed, with no card up and no script running.
    if (cardState != 0 || puzzle::MainLoopBusy() || state != 1) return;
    shaking ^= 1;
}

void CWiiShaker::Update(float dt) {
    CPuzzle::Update(dt);
    // With a card up Shake is not called, so no time is added.
    if (cardState != 0 || state != 1) return;
    if (Shake(*this, clip, shaking, dt, kShakerSeconds)) Win();
}

void CWiiShaker::Win() {
    char script[kMaxScriptLength + 1];
    GetNodeEvent("salt_pot", script, sizeof script);
    puzzle::RunOnMainLoop(script);
    puzzle::StopSound(kShakeName);
    if (clip != nullptr) clip->Hide();
    // Without this the next update would win again, as value is still at the limit.
    state = 0;
    showInterface = 1;
}

// Turning shaking off keeps Shake from resuming the clip by itself, so a new click is needed. The
// time gathered so far stays in value.
void CWiiShaker::Suspend() {
    if (shaking != 0 && clip != nullptr && clip->paused == 0) {
        clip->Pause();
        shaking = 0;
    }
    puzzle::StopSound(kShakeName);
}

CWiiFire::CWiiFire() {
    showInterface = 1;
    shaking = 0;
    value = 0.0f;
}

CWiiFire::~CWiiFire() = default;

void CWiiFire::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    state = 0;
    value = 0.0f;
}

void CWiiFire::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (NamesEqual(word, "start")) {
        Start(*this, clip);
        showInterface = 1;
    } else if (NamesEqual(word, "skip")) {
        // The rest of the time runs out by itself.
        state = 2;
        // In state 2 clicks are ignored, so nothing can switch the shaking off again. Skipping at
        // 0.6 seconds leaves 0.9 to run.
        shaking = 1;
    }
}

bool CWiiFire::TestCondition(const char* word) { return NamesEqual(word, "active") && state == 1; }

void CWiiFire::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || puzzle::MainLoopBusy() || state != 1) return;
    shaking ^= 1;
}

void CWiiFire::Update(float dt) {
    CPuzzle::Update(dt);
    // Tests for less than 1 so that state 2, set by "skip", keeps counting as well.
    if (cardState != 0 || state < 1) return;
    if (Shake(*this, clip, shaking, dt, kFireSeconds)) Win();
}

void CWiiFire::Win() {
    puzzle::RunOnMainLoop("event wii_fire");
    state = 0;
    // Start leaves shaking as it is, so clearing it here makes a restarted fire wait for a click.
    shaking = 0;
}
