/*
 * Runs four puzzles that play one clip with a sound and then an end script. StartPlay sets the
 * state to playing, and each Update waits for the clip's last frame, marks the puzzle finished and
 * runs its script once for that play. The crank and the hose start on a click and may wait for a
 * tutorial; the window cranks start on a script action and do not.
 */
#include "puzzles/crank_puzzles.h"

#include "engine/bink_object.h"
#include "engine/code_sounds.h"
#include "engine/names.h"
#include "puzzles/clip_support.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr int16_t kPlaying = 1;
constexpr int16_t kFinished = 99;

constexpr const char* kWindowSound = CodeSound("sounds\\wincrank.wav");

// The clip plays once and stops on its last frame; a missing clip ends its
// play on the next update.
void StartPlay(CPuzzle& puzzle, CBinkObject* clip, const char* sound) {
    puzzle::Play(sound, false);
    // A looping clip would not come to rest on its last frame, which the end test relies on.
    if (clip != nullptr) clip->loop = 0;
    clip::Resume(clip);
    puzzle.state = kPlaying;
}

// The crank and the hose: the wii tutorial comes first in node 1, and the
// clip's end waits while a tutorial panel is up.
void ClickPlayUpdate(CPuzzle& puzzle, CBinkObject* clip, const char* endScript) {
    if (puzzle.cardState != 0) return;
    // While the tag reads 0 the end of the clip is not tested at all. A click can still start the
    // clip, and its end is noticed later because it stays on the last frame.
    if (gGameState != nullptr && gGameState->GetNode() == 1 && GetNodeTag("tut_wii") == 0) {
        // Until its "tag" has run, the queued tutorial is not queued again.
        if (gEventLoop == nullptr || !gEventLoop->IsEventQueued("tag", "tut_wii", nullptr, false))
            puzzle::RunOnMainLoop("tag tut_wii, tutorial tutorial16 vert");
        return;
    }
    if (gInterface != nullptr && gInterface->tutorialPanel != nullptr) return;
    if (puzzle.state != kPlaying || !clip::IsAtEnd(clip)) return;
    // Leaving the playing state keeps the script from being queued again on the next update.
    puzzle.state = kFinished;
    puzzle::RunOnMainLoop(endScript);
}

// Same end test without the tutorial steps. The crank sound is stopped here, as it may outlast the
// clip.
void WindowUpdate(CPuzzle& puzzle, CBinkObject* clip, const char* endScript) {
    if (puzzle.cardState != 0 || puzzle.state != kPlaying || !clip::IsAtEnd(clip)) return;
    puzzle.state = kFinished;
    puzzle::StopSound("wincrank.wav");
    puzzle::RunOnMainLoop(endScript);
}

}  // namespace

CWiiCrank::CWiiCrank() : clip(clip::FindClip("crank.bik")) {}
// The sound is started apart from the clip, so it has to be stopped by name, both here and in
// Suspend.
CWiiCrank::~CWiiCrank() { puzzle::StopSound("crank.wav"); }

void CWiiCrank::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    ShowOverlay("scenes\\node1\\backs\\wii_crank.png");
}

void CWiiCrank::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    // One play only: the state is nonzero both while playing and once finished.
    if (cardState != 0 || state != 0) return;
    StartPlay(*this, clip, CodeSound("sounds\\crank.wav"));
}

void CWiiCrank::Update(float dt) {
    CPuzzle::Update(dt);
    ClickPlayUpdate(*this, clip, "event wii_crank");
}

void CWiiCrank::Suspend() { puzzle::StopSound("crank.wav"); }

CWiiHose::CWiiHose() : clip(clip::FindClip("hallway_hose.bik")) {}
CWiiHose::~CWiiHose() { puzzle::StopSound("hose_crank.wav"); }

void CWiiHose::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    ShowOverlay("scenes\\node18\\backs\\wii_hose.png");
}

void CWiiHose::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    // As with the crank, clicks during or after the play do nothing.
    if (cardState != 0 || state != 0) return;
    StartPlay(*this, clip, CodeSound("sounds\\hose_crank.wav"));
}

void CWiiHose::Update(float dt) {
    CPuzzle::Update(dt);
    ClickPlayUpdate(*this, clip, "event wii_unravel");
}

void CWiiHose::Suspend() { puzzle::StopSound("hose_crank.wav"); }

// No overlay is shown for the window cranks, and no click handler is needed, since the script
// starts them.
CWiiCrankWin1::CWiiCrankWin1() : clip(clip::FindClip("belv_crank.bik")) { showInterface = 1; }
CWiiCrankWin1::~CWiiCrankWin1() { puzzle::StopSound("wincrank"); }

void CWiiCrankWin1::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
}

void CWiiCrankWin1::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    // At any time: a finished crank stands on its last frame and ends again.
    if (NamesEqual(word, "start")) StartPlay(*this, clip, kWindowSound);
}

// An action may start the clip while cardState is set, but the end is only acted on once it is 0.
void CWiiCrankWin1::Update(float dt) {
    CPuzzle::Update(dt);
    WindowUpdate(*this, clip, "event window1");
}

void CWiiCrankWin1::Suspend() { puzzle::StopSound("wincrank.wav"); }

CWiiCrankWin2::CWiiCrankWin2() : clip(clip::FindClip("sarn_crank.bik")) { showInterface = 1; }
CWiiCrankWin2::~CWiiCrankWin2() { puzzle::StopSound("wincrank"); }

void CWiiCrankWin2::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
}

// Works like the first window but answers to "crank". Repeating the action after the end sets the
// state back to playing, so "event window2" runs again.
void CWiiCrankWin2::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (NamesEqual(word, "crank")) StartPlay(*this, clip, kWindowSound);
}

void CWiiCrankWin2::Update(float dt) {
    CPuzzle::Update(dt);
    WindowUpdate(*this, clip, "event window2");
}

void CWiiCrankWin2::Suspend() { puzzle::StopSound("wincrank.wav"); }
