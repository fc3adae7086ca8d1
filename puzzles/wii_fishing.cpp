/*
 * Plays a cast of the fishing line as a small state machine. In state 0 the pole follows the
 * pointer, a click moves to 2 and shows the cast clip, and the clip's end moves to 3 and judges
 * the throw. The aim changes only in state 0, so the place of the click decides. The "reset"
 * action, which the script of a miss queues itself, returns to state 0.
 */
#include "puzzles/wii_fishing.h"

#include <string>

#include "engine/bink_object.h"
#include "engine/code_sounds.h"
#include "engine/names.h"
#include "engine/sprite.h"
#include "puzzles/clip_support.h"
#include "puzzles/pointer_aim.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// The aims over the fish.
constexpr float kFishLeft = 359.0f;
// Both ends count as a hit: 359 and 409 catch the fish, 358.9 does not.
constexpr float kFishRight = 409.0f;

}  // namespace

// Without a current scene the three pointers stay null, so the methods below test them before use.
CWiiFishing::CWiiFishing() {
    if (gCurrentScene != nullptr) {
        pole = gCurrentScene->FindObject("fishing_pole", 1, 0);
        finishedPole = gCurrentScene->FindObject("pole_finished", 1, 0);
        castClip = clip::FindVideo("pole_anim");
    }
    aim = aim::StartAim();
    CarryPole();
}

CWiiFishing::~CWiiFishing() = default;

void CWiiFishing::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
    // The text comes from the fixed row "pc_fish", whatever word made the puzzle.
    puzzle::CopyRowText("pc_fish", text);
    ShowOverlay("scenes\\node5\\items\\pole_inv.png");
}

void CWiiFishing::CarryPole() {
    // A pole that is missing or not a sprite gives null here, and the width is then taken as 0.
    const auto* sprite = dynamic_cast<const CSprite*>(pole);
    aim::Carry(pole, aim, sprite != nullptr ? sprite->imageWidth : 0);
}

void CWiiFishing::Update(float dt) {
    CPuzzle::Update(dt);
    if (puzzle::Frozen(*this) || puzzle::MainLoopBusy()) return;
    if (state == 0) {
        aim = aim::Follow(aim, dt);
        CarryPole();
    } else if (state == 2 && aim::ClipFinished(castClip)) {
        // The hidden pole still has the x it was cast from; aim stands in when there is no pole.
        const float x = pole != nullptr ? pole->position.x : aim;
        if (finishedPole != nullptr) {
            finishedPole->position.x = x;
            finishedPole->alpha = 255;
        }
        puzzle::Hide(castClip);
        puzzle::Show(finishedPole);
        // Update does nothing in state 3, so the result is queued once per cast.
        state = 3;
        if (aim >= kFishLeft && aim <= kFishRight)
            puzzle::RunOnMainLoop("event fsp_fish");
        else
            puzzle::RunOnMainLoop(CodeScript("sound fishing_miss, conv 5b09, action reset, wait .5"));
    }
}

void CWiiFishing::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    // Only state 0 takes a click, so a running cast cannot be started again.
    if (cardState != 0 || state != 0) return;
    state = 2;
    // The clip takes the pole's place on the screen before the two are swapped.
    if (castClip != nullptr && pole != nullptr) castClip->position.x = pole->position.x;
    puzzle::Hide(pole);
    puzzle::Show(castClip);
    aim::Rewind(castClip);
    puzzle::PlayOnce(CodeSound("sounds\\fishing_cast.wav"));
}

void CWiiFishing::OnAction(const char* word, const char*) {
    if (word == nullptr || !NamesEqual(word, "reset")) return;
    // Fades report to nobody.
    if (finishedPole != nullptr) finishedPole->StartFade(1, finishedPole->fadeStep, SinkRef());
    if (pole != nullptr) pole->StartFade(2, pole->fadeStep, SinkRef());
    puzzle::Show(pole);
    // The pole follows again from the last aim, without waiting for the fades to end.
    state = 0;
}
