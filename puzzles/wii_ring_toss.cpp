/*
 * Runs the ring throw, which stays idle until the "start" word sets active. From then on state 0
 * carries the ring with the pointer, a click enters state 2 and plays the throw, and Update judges
 * the landing when the clip ends. A win runs the scene's event; a miss runs a script that ends in
 * "action reset", which returns to state 0 through OnAction.
 */
#include "puzzles/wii_ring_toss.h"

#include <string>

#include "engine/bink_object.h"
#include "engine/code_sounds.h"
#include "engine/names.h"
#include "puzzles/clip_support.h"
#include "puzzles/pointer_aim.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// The ring's left edges that land on the swimmer.
constexpr float kLandLeft = 229.0f;
// Both limits land: 229 and 249 win, 250 misses.
constexpr float kLandRight = 249.0f;

}  // namespace

CWiiRingToss::CWiiRingToss() {
    if (gCurrentScene != nullptr)
        ringClip = clip::FindVideo("lifering_anim");
    aim = aim::StartAim();
    CarryRing();
    aim::Rewind(ringClip);
    aim::Pause(ringClip);
    // The game waits for "start" with the bar shown.
    showInterface = 1;
    active = 0;
}

CWiiRingToss::~CWiiRingToss() = default;

void CWiiRingToss::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
}

void CWiiRingToss::CarryRing() { aim::Carry(ringClip, aim, ringClip != nullptr ? ringClip->width : 0); }

void CWiiRingToss::ReadyRing() {
    puzzle::Show(ringClip);
    aim::Rewind(ringClip);
    aim::Pause(ringClip);
}

void CWiiRingToss::Update(float dt) {
    CPuzzle::Update(dt);
    // A running main loop script holds back both the aiming and the end of a throw.
    if (puzzle::Frozen(*this) || puzzle::MainLoopBusy() || !active) return;
    if (state == 0) {
        aim = aim::Follow(aim, dt);
        CarryRing();
    } else if (state == 2 && aim::ClipFinished(ringClip)) {
        // Set before the script is handed over, so one throw gives one result.
        state = 3;
        puzzle::Hide(ringClip);
        // The ring is carried only in state 0, so its place here is still the one it was thrown
        // from.
        const float left = ringClip != nullptr ? ringClip->position.x : aim;
        if (left >= kLandLeft && left <= kLandRight)
            puzzle::RunOnMainLoop(CodeScript("sounda life_win, event fsp_toss"));
        else
            puzzle::RunOnMainLoop(CodeScript("sounda life_miss, wait 1, conv 8d06, action reset"));
    }
}

void CWiiRingToss::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || state != 0 || !active) return;
    puzzle::PlayOnce(CodeSound("sounds\\life_throw.wav"));
    state = 2;
    aim::Resume(ringClip);
}

void CWiiRingToss::OnAction(const char* word, const char*) {
    if (word == nullptr) return;
    if (NamesEqual(word, "start")) {
        showInterface = 0;
        aim = aim::StartAim();
        CarryRing();
        ReadyRing();
        active = 1;
        state = 0;
        puzzle::CopyRowText("pc_toss", text);
        ShowOverlay("scenes\\node8\\items\\ring_inv.png");
    } else if (NamesEqual(word, "reset")) {
        // Unlike "start", a reset keeps the aim, so the ring goes on from where it was.
        ReadyRing();
        state = 0;
    } else if (NamesEqual(word, "skip")) {
        // Skipping runs the same event as a win, and state 3 stops further throws.
        state = 3;
        puzzle::Hide(ringClip);
        puzzle::RunOnMainLoop("event fsp_toss");
    }
}

bool CWiiRingToss::TestCondition(const char* word) { return word != nullptr && NamesEqual(word, "active") && active; }

void CWiiRingToss::OnSceneExit() {
    // On return the game waits for "start" again, which also sets the state back to 0.
    active = 0;
    showInterface = 1;
}
