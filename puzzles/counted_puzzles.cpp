/*
 * Runs two puzzles that end after three plays of a clip. A click goes through StartPlay, which
 * sets state 1, and Update asks PlayEnded whether the clip is done. After the first two plays the
 * clip is rewound and state returns to 0; after the third the caller sets state 2 and runs what
 * follows. With a missing clip, three clicks still finish the puzzle.
 */
#include "puzzles/counted_puzzles.h"

#include "engine/bink_object.h"
#include "engine/code_sounds.h"
#include "engine/names.h"
#include "puzzles/clip_support.h"
#include "runtime/conditions.h"
#include "runtime/node_data.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr int16_t kPlays = 3;

// State 0 waits for a click, 1 plays, 2 is finished.
bool StartPlay(CPuzzle& puzzle, CBinkObject* clip, const char* script) {
    if (puzzle.cardState != 0) return false;
    // A click is dropped, not stored, while the clip moves or the main loop is busy.
    if (!clip::IsStill(clip) || puzzle::MainLoopBusy() || puzzle.state != 0) return false;
    puzzle.state = 1;
    // A missing clip ends its play on the next update.
    clip::Resume(clip);
    puzzle::RunOnMainLoop(script);
    return true;
}

// True when the play that just ended was the last one; the clip then stays
// where it stopped.
bool PlayEnded(CPuzzle& puzzle, CBinkObject* clip, int16_t& count) {
    if (puzzle.state != 1 || !clip::IsAtEnd(clip)) return false;
    ++count;
    // State is still 1 here, so the caller must set it to 2, or the next update would count the
    // ended play again.
    if (count >= kPlays) return true;
    puzzle.state = 0;
    clip::RewindAndPause(clip);
    return false;
}

}  // namespace

CWiiBoxing::CWiiBoxing() : clip(clip::FindClip("_punching.bik")) {}
CWiiBoxing::~CWiiBoxing() = default;

void CWiiBoxing::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    ShowOverlay("scenes\\node16\\backs\\wii_boxing.png");
    // A new Init starts the count over.
    state = 0;
    value = 0.0f;
    count = 0;
}

void CWiiBoxing::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    StartPlay(*this, clip, CodeScript("wait .1f, sounda punch"));
}

void CWiiBoxing::Update(float dt) {
    CPuzzle::Update(dt);
    if (!PlayEnded(*this, clip, count)) return;
    state = 2;
    puzzle::RunOnMainLoop("event wii_sand");
}

CWiiKnock::CWiiKnock() : clip(clip::FindClip("knock_anim.bik")) {}
CWiiKnock::~CWiiKnock() = default;

void CWiiKnock::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    ShowOverlay("scenes\\node7\\backs\\wii_knock.png");
    state = 0;
    value = 0.0f;
    count = 0;
}

void CWiiKnock::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    StartPlay(*this, clip, CodeScript("wait .4f, sounda doorknock"));
}

void CWiiKnock::Update(float dt) {
    CPuzzle::Update(dt);
    // The third knock takes the same path as the script's "skip", so both choose the next scene
    // alike.
    if (PlayEnded(*this, clip, count)) OnAction("skip", "");
}

void CWiiKnock::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (!NamesEqual(word, "skip")) return;
    // Set before the script is queued: it blocks further clicks and keeps a play cut short by
    // "skip" from being counted.
    state = 2;
    // A tag that does not exist reads -1 and counts as awake.
    if (GetNodeTag("quorvel_awake") != 0)
        puzzle::RunOnMainLoop("fade out, scene node7_door, fade in, conv 7b03, event end");
    else if (EvalCondition("!conv 7b02"))
        puzzle::RunOnMainLoop("conv 7b02, fade out, scene node7_7b, fade in");
    else if (EvalCondition("!conv 7b04"))
        puzzle::RunOnMainLoop("conv 7b04, fade out, scene node7_7b, fade in");
    else
        puzzle::RunOnMainLoop("conv 7b05, fade out, scene node7_7b, fade in");
}
