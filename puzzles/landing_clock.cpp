#include "puzzles/landing_clock.h"

#include <cmath>
#include <cstdlib>

#include "engine/code_sounds.h"
#include "engine/game_object.h"
#include "engine/window_state.h"
#include "platform/host.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kRadiansPerDegree = 0.017453292f;
// A press this many whole degrees from a hand grabs it.
constexpr int kReach = 15;
// Presses beyond this, near six o'clock, are also tried mirrored.
constexpr float kMirrorBeyond = 150.0f;

// A profile keeps each tag as one byte and gives it back as 0..255, which
// cannot tell 360 whole degrees apart. So a hand's tag holds half its angle,
// -90..90, and is read back as the signed byte it was stored as: every angle
// a hand rests on comes back from a save unchanged.
float TagAngle(const char* tag) {
    const int half = int(static_cast<int8_t>(static_cast<uint8_t>(GetNodeTag(tag) & 0xFF)));
    return float(2 * half);
}

int16_t AngleTag(float degrees) { return int16_t(int(degrees) / 2); }

void PrepareHand(CGameObject* hand, float degrees) {
    if (hand == nullptr) return;
    hand->rotationCentre.x = hand->width / 2.0f;
    hand->rotationCentre.y = hand->height / 2.0f;
    hand->rotation.roll = degrees * kRadiansPerDegree;
}

bool WithinReach(float a, float handAngle) { return std::abs(int(a - handAngle)) <= kReach; }

}  // namespace

CLandingClock::CLandingClock() {
    if (gCurrentScene != nullptr) {
        minuteHand = gCurrentScene->FindObject("clock_minute_hand", 1, 0);
        hourHand = gCurrentScene->FindObject("clock_hour_hand", 1, 0);
    }
    minuteAngle = TagAngle("min_angle");
    hourAngle = TagAngle("hour_angle");
    PrepareHand(minuteHand, minuteAngle);
    PrepareHand(hourHand, hourAngle);
}

CLandingClock::~CLandingClock() = default;

float CLandingClock::AngleAt(float x, float y) {
    const float dx = kCentreX - x;
    const float dy = kCentreY - y;
    if (dx > 0.0f) return std::atan(dy / dx) - kPi / 2.0f;
    if (dx < 0.0f) return std::atan(dy / dx) + kPi / 2.0f;
    return dy < 0.0f ? -kPi : 0.0f;
}

void CLandingClock::Render() { CPuzzle::Render(); }

void CLandingClock::OnAction(const char* word, const char* argument) { CPuzzle::OnAction(word, argument); }

void CLandingClock::Init(const char* word, CScene* scene) { CPuzzle::Init(word, scene); }

// A missing hand cannot be grabbed.
bool CLandingClock::Grab(float degrees) {
    if (minuteHand != nullptr && WithinReach(degrees, minuteAngle)) {
        dragging = 1;
        return true;
    }
    if (hourHand != nullptr && WithinReach(degrees, hourAngle)) {
        dragging = 2;
        return true;
    }
    return false;
}

void CLandingClock::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    float a = AngleAt(x, y) * kDegreesPerRadian;
    if (!Grab(a)) {
        if (a >= -kMirrorBeyond && a <= kMirrorBeyond) return;
        // A hand near six o'clock on the other side.
        a = -a;
        if (!Grab(a)) return;
    }
    puzzle::PlayOnce(CodeSound("sounds\\card_click.wav"));
    if (platform::Host* host = platform::GetHost()) host->SetCapture();
}

void CLandingClock::Update(float dt) {
    CPuzzle::Update(dt);
    if ((gPauseMenu != nullptr && gPauseMenu->shown) || Owner() != gCurrentScene) return;
    CGameObject* hand = dragging == 1 ? minuteHand : dragging == 2 ? hourHand : nullptr;
    if (hand != nullptr) hand->rotation.roll = AngleAt(gMouseX, gMouseY);
}

void CLandingClock::OnLButtonUp(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonUp(x, y);
    if (dragging != 0) {
        const bool minute = dragging == 1;
        dragging = 0;
        puzzle::PlayOnce(CodeSound("sounds\\card_drop.wav"));
        if (platform::Host* host = platform::GetHost()) host->ReleaseCapture();
        CGameObject* hand = minute ? minuteHand : hourHand;
        float& angle = minute ? minuteAngle : hourAngle;
        angle = hand->rotation.roll * kDegreesPerRadian;
        SetNodeTag(minute ? "min_angle" : "hour_angle", AngleTag(angle));
    }
    if (std::abs(int(hourAngle - 90.0f)) < 5 && std::abs(int(minuteAngle)) < 5 && gEventLoop != nullptr)
        gEventLoop->RunScript("event fsp_clock", nullptr);
}

void CLandingClock::Suspend() {
    if (dragging != 0) OnLButtonUp(0, 0);
}
