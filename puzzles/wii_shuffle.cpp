/*
 * Plays one shuffleboard shot. In state 0 Aim turns the pointer's place into an angle; a click
 * fixes that angle, picks a slide length in the inherited value field and enters state 2. Slide
 * then uses up that length frame by frame until Finish enters state 3 and runs the script for the
 * outcome. There is no way back to state 0 here, so each object gives one shot.
 */
#include "puzzles/wii_shuffle.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/code_sounds.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/type_tag.h"
#include "engine/window_state.h"
#include "platform/random.h"
#include "puzzles/pointer_aim.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kMaxAngle = 45;
// A shot aimed at most this far left may be pulled to the hard right.
constexpr float kPulledAimLimit = 2.0f;
// This is also the limit Finish tests, so a shot aimed at -30 or below by the player ends like a
// pulled one.
constexpr float kPulledAngle = -30.0f;
constexpr float kLongSlide = 350.0f;
constexpr int kShortSlide = 225;
constexpr int kShortSlideSpread = 50;
constexpr float kPushSpeed = 250.0f;
constexpr float kSlowingDistance = 100.0f;
constexpr float kSlowingPerSecond = 350.0f;
constexpr float kSlowest = 25.0f;
constexpr float kDriftPerDegree = 0.025f;
constexpr float kShrinkPerPixel = 0.0025f;

// The tag picks the puck's object in the constructor and the script for a pulled shot in Finish.
bool IceInUse() { return GetNodeTag("use_ice") == 1; }

}  // namespace

CWiiShuffle::CWiiShuffle() {
    if (gCurrentScene != nullptr) {
        cue = gCurrentScene->FindObject("shuffle_cue", 1, 0);
        puck = gCurrentScene->FindObject(IceInUse() ? "shuffle_ice" : "shuffle_puck", 1, 0);
    }
    if (cue != nullptr) {
        cue->rotationCentre.x = 31.0f;
        cue->rotationCentre.y = 0.0f;
    }
    if (puck != nullptr) {
        // Integer halves: a width of 45 gives a centre at 22.
        puck->rotationCentre.x = float(puck->width / 2);
        puck->rotationCentre.y = float(puck->height / 2);
    }
    speed = 100.0f;
}

CWiiShuffle::~CWiiShuffle() = default;

void CWiiShuffle::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
    puzzle::CopyRowText("pc_shuffle", text);
    ShowOverlay("scenes\\node6\\backs\\pc_shuffle.png");
}

void CWiiShuffle::Aim() {
    const float half = float(gScreenWidth / 2);
    const float pointer = gMouseX;
    if (pointer == half) {
        angle = 0.0f;
        if (cue != nullptr) cue->rotation.roll = 0.0f;
        if (puck != nullptr) puck->rotation.roll = 0.0f;
        return;
    }
    // Four pixels make one degree, cut to whole degrees and capped at 45. A pointer 100 pixels
    // right of the middle gives angle -25; from 180 pixels on, the cap holds.
    const float off = pointer > half ? pointer - half : half - pointer;
    // Through the clamped integer first: a float outside the 16-bit range does not convert directly.
    const int degrees = std::min(int(int16_t(TruncToInt(off))) / 4, kMaxAngle);
    angle = pointer > half ? float(-degrees) : float(degrees);
    if (cue != nullptr) cue->rotation.roll = angle * kDegreesToRadians;
}

void CWiiShuffle::Update(float dt) {
    CPuzzle::Update(dt);
    if (puzzle::Frozen(*this)) return;
    if (state == 0)
        Aim();
    else if (state == 2)
        Slide(dt);
}

void CWiiShuffle::Slide(float dt) {
    // The floor keeps the puck moving, so the remaining distance always runs out. At speed 250
    // with dt 0.1 the speed drops to 215 and the step is 21.5.
    if (value < kSlowingDistance) speed = std::max(speed - kSlowingPerSecond * dt, kSlowest);
    const float step = dt * speed;
    value -= step;
    if (puck != nullptr) {
        puck->position.y -= step;
        // Drift grows with both step and angle: a 4 pixel step at angle -30 shifts x by -3.
        puck->position.x += step * angle * kDriftPerDegree;
        // The scale falls with distance, not time: a slide of 225 takes off about 0.56, one of 350
        // about 0.88.
        puck->scale.x -= step * kShrinkPerPixel;
        puck->scale.y -= step * kShrinkPerPixel;
    }
    if (value <= 0.0f) Finish();
}

void CWiiShuffle::Finish() {
    state = 3;
    // The angle is judged before the target, so a pulled shot never reaches the hot spot test.
    if (angle <= kPulledAngle) {
        puzzle::RunOnMainLoop(IceInUse() ? "event fsp_shuffle" : "conv 6e07, fade out, scene node6_6e, fade in");
        return;
    }
    bool inTarget = false;
    // A missing scene, hot spot or puck counts as a miss. The tested point is the middle of the
    // unscaled picture.
    CGameObject* target = gCurrentScene != nullptr ? gCurrentScene->FindObjectByTag(1, kTagHotSpot) : nullptr;
    if (target != nullptr && puck != nullptr)
        inTarget = target->PointInPolygon(TruncToInt(puck->position.x + float(puck->width / 2)),
                                          TruncToInt(puck->position.y + float(puck->height / 2)));
    puzzle::RunOnMainLoop(inTarget ? "conv 6e05, fade out, scene node6_6e, fade in"
                                : "conv 6e06, fade out, scene node6_6e, fade in");
}

void CWiiShuffle::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || state != 0) return;
    puzzle::PlayOnce(CodeSound("sounds\\shuffle_push.wav"));
    state = 2;
    // The board pulls weak and rightward shots hard right now and then.
    if (angle <= kPulledAimLimit && platform::Random() % 3 == 1) angle = kPulledAngle;
    // Must follow the pull above, which may change the angle. Other shots slide 225 to 274 pixels;
    // a remainder of 30 gives 255.
    value = angle <= kPulledAngle ? kLongSlide : float(kShortSlide + platform::Random() % kShortSlideSpread);
    speed = kPushSpeed;
}
