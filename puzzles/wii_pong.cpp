/*
 * Runs the racquet game through the inherited state value: in state 0 the racquet follows the
 * pointer, and a click moves to state 2, settles hit or miss at once and starts the matching clip.
 * Update waits for that clip, then FinishSwing enters state 3 and hands "action reset" to the main
 * loop; that word reaching OnAction brings back state 0. Hits are written to node tags as well as
 * the done flags, so a newly built game starts with earlier hits counted. The last hit sends the
 * game's event in place of the reset.
 */
#include "puzzles/wii_pong.h"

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

// The racquet's left edge under each ball.
struct BallWindow {
    // Both ends count as a hit: 63 and 95 hit the first ball, while 100 lies between two windows
    // and misses.
    float left;
    float right;
    const char* tag;
    const char* fadeIn;
};

constexpr BallWindow kBalls[] = {
    {63.0f, 95.0f, "engine_ball1", "fade in engine_ball1"},
    {148.0f, 180.0f, "engine_ball2", "fade in engine_ball2"},
    {232.0f, 264.0f, "engine_ball3", "fade in engine_ball3"},
};

// The ball clips stand this far right of the racquet.
constexpr float kBallClipOffset = 196.0f;

CBinkObject* FindClip(const char* objectName) { return clip::FindVideo(objectName); }

}  // namespace

CWiiPong::CWiiPong() {
    racquetClip = FindClip("racquet_anim");
    missClip = FindClip("ball_anim_miss");
    makeClip = FindClip("ball_anim_make");
    for (CBinkObject* clip : {racquetClip, missClip, makeClip}) {
        aim::Rewind(clip);
        aim::Pause(clip);
    }
    aim = aim::StartAim();
    CarryRacquet();
    // A missing tag reads -1 and so counts as done.
    done1 = GetNodeTag(kBalls[0].tag) != 0;
    done2 = GetNodeTag(kBalls[1].tag) != 0;
    done3 = GetNodeTag(kBalls[2].tag) != 0;
}

CWiiPong::~CWiiPong() = default;

void CWiiPong::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
    // The text and overlay are for a fresh start; with a ball already gone they are skipped.
    if (done1 || done2 || done3) return;
    puzzle::CopyRowText("pc_pong", text);
    ShowOverlay("scenes\\node9\\backs\\pc_pong.png");
}

void CWiiPong::CarryRacquet() { aim::Carry(racquetClip, aim, racquetClip != nullptr ? racquetClip->width : 0); }

void CWiiPong::Update(float dt) {
    CPuzzle::Update(dt);
    if (puzzle::Frozen(*this)) return;
    if (state == 0) {
        aim = aim::Follow(aim, dt);
        CarryRacquet();
    } else if (state == 2 && aim::ClipFinished(ball != 0 ? makeClip : missClip)) {
        FinishSwing();
    }
}

void CWiiPong::FinishSwing() {
    // Leaving state 2 first keeps the next Update from finishing the same swing again.
    state = 3;
    puzzle::Hide(racquetClip);
    if (ball == 0) {
        puzzle::PlayOnce(CodeSound("sounds\\ball_miss.wav"));
        puzzle::Hide(missClip);
        puzzle::RunOnMainLoop("action reset");
        return;
    }
    puzzle::PlayOnce(CodeSound("sounds\\ball_hit.wav"));
    // After the last ball no reset is sent, so the state stays 3 and further clicks are ignored.
    if (!AllDone()) puzzle::RunOnMainLoop("action reset");
    // The ball number counts from 1, so ball 2 takes its script from entry 1.
    puzzle::RunOnMainLoop(kBalls[ball - 1].fadeIn);
    puzzle::Hide(makeClip);
    if (AllDone()) puzzle::RunOnMainLoop("event wii_pong");
}

void CWiiPong::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || state != 0) return;
    state = 2;
    aim::Resume(racquetClip);
    ball = 0;
    puzzle::PlayOnce(CodeSound("sounds\\raquet_swing.wav"));
    const float left = racquetClip != nullptr ? racquetClip->position.x : aim;
    uint8_t* done[] = {&done1, &done2, &done3};
    for (int i = 0; i < 3; ++i) {
        // A ball already gone is passed over, so a swing under it plays the miss. With left at
        // 150, the first window fails (150 > 95) and the second fits, giving ball 2.
        if (left < kBalls[i].left || left > kBalls[i].right || *done[i]) continue;
        ball = int16_t(i + 1);
        *done[i] = 1;
        // The hit is recorded at the click, so AllDone already counts this ball when FinishSwing
        // asks.
        SetNodeTag(kBalls[i].tag, 1);
        break;
    }
    CBinkObject* clip = ball != 0 ? makeClip : missClip;
    puzzle::Show(clip);
    aim::Rewind(clip);
    aim::Resume(clip);
    if (clip != nullptr) clip->position.x = left + kBallClipOffset;
}

void CWiiPong::OnAction(const char* word, const char*) {
    if (word == nullptr || !NamesEqual(word, "reset")) return;
    puzzle::Show(racquetClip);
    aim::Rewind(racquetClip);
    aim::Pause(racquetClip);
    state = 0;
}
