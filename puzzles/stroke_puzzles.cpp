/*
 * Drives three puzzles that each take three strokes, with one set of helpers and a Strokes record
 * per puzzle. In state, 1 to 3 is the stroke to play next, 4 means done and 0 means not armed.
 * StrokeClick queues the stroke's script and resumes the clip, StrokeUpdate waits for the last
 * frame, and StrokeEnded stores the count and moves on. The node tag holds the strokes done, from
 * which Init, or "start" for the shovel, picks up again.
 */
#include "puzzles/stroke_puzzles.h"

#include "engine/bink_object.h"
#include "engine/code_sounds.h"
#include "engine/names.h"
#include "puzzles/clip_support.h"
#include "runtime/node_data.h"
#include "puzzles/puzzle_services.h"

namespace {

// The script for stroke n is scripts[n - 1]; endScript runs after the third stroke.
struct Strokes {
    const char* tag;
    const char* endScript;
    const char* scripts[3];
};

constexpr Strokes kAxe = {"axe_count",
                          "wait 1, event wii_slash",
                          {CodeScript("sounda b_knob2, wait .5, fade in slash_axed1"),
                           CodeScript("sounda b_knob2, wait .5, fadea out slash_axed1, fade in slash_axed2"),
                           CodeScript("sounda b_knob2, wait .5, fadea out slash_axed2, fade in slash_axed3")}};

// The last cut only fades a picture out, with none to take its place.
constexpr Strokes kKnife = {
    "rope_cuts",
    "wait 1, event wii_knife",
    {CodeScript("sounda card_wrong, wait .5f, sounda cut_rope, fadea out rope_cut0, fade in rope_cut1"),
     CodeScript("sounda card_wrong, wait .5f, sounda cut_rope, fadea out rope_cut1, fade in rope_cut2"),
     CodeScript("sounda card_wrong, wait .5f, sounda cut_rope, fadea out rope_cut2")}};

constexpr Strokes kShovel = {"shovel_count",
                             "wait .5, event fsp_shovel",
                             {CodeScript("sounda getcoal, wait .25, fade in coal_coal1"),
                              CodeScript("sounda getcoal, wait .25, fadea out coal_coal1, fade in coal_coal2"),
                              CodeScript("sounda getcoal, wait .25, fadea out coal_coal2, fade in coal_coal3")}};

// The next stroke after those the tag counts (a missing tag reads -1).
int16_t ResumedStroke(const Strokes& strokes) {
    // A tag of 2 resumes at stroke 3, and -1 or 0 begins at 1. A tag of 3 gives 4, where clicks do
    // nothing.
    const int16_t done = GetNodeTag(strokes.tag);
    return done > 0 ? int16_t(done + 1) : int16_t(1);
}

// The stroke just played is kept in the tag; after the third the end runs.
void StrokeEnded(CPuzzle& puzzle, CBinkObject* clip, const Strokes& strokes) {
    // Stored before state is raised, so the tag holds the stroke just finished: after the third
    // the tag is 3 and state is 4.
    SetNodeTag(strokes.tag, puzzle.state);
    ++puzzle.state;
    // Rewound, the clip leaves its last frame, so the end runs once.
    clip::RewindAndPause(clip);
    if (puzzle.state == 4) puzzle::RunOnMainLoop(strokes.endScript);
}

void StrokeClick(CPuzzle& puzzle, CBinkObject* clip, const Strokes& strokes) {
    if (puzzle.cardState != 0) return;
    // A clip still playing its stroke takes no click.
    if (!clip::IsStill(clip) || puzzle::MainLoopBusy()) return;
    // Keeps the index below within the three scripts and turns away clicks before arming and after
    // the end.
    if (puzzle.state < 1 || puzzle.state > 3) return;
    puzzle::RunOnMainLoop(strokes.scripts[puzzle.state - 1]);
    // Without a clip to wait for, the stroke is played as soon as it starts.
    if (clip::IsMissing(clip))
        StrokeEnded(puzzle, clip, strokes);
    else
        clip->Resume();
}

void StrokeUpdate(CPuzzle& puzzle, CBinkObject* clip, const Strokes& strokes) {
    if (puzzle.cardState != 0 || puzzle.state < 1) return;
    // The missing clip is tested first, so it is never asked for its frame. StrokeClick has
    // already ended the stroke in that case.
    if (clip::IsMissing(clip) || !clip->IsAtLastFrame()) return;
    StrokeEnded(puzzle, clip, strokes);
}

void StrokeInit(CPuzzle& puzzle, const Strokes& strokes) {
    puzzle.value = 0.0f;
    puzzle.state = ResumedStroke(strokes);
}

}  // namespace

// Before a double colon only namespaces and types are looked up, so clip:: means the namespace
// even though the member has the same name.
CWiiAxe::CWiiAxe() : clip(clip::FindClip("axe_anim.bik")) {}
CWiiAxe::~CWiiAxe() = default;

void CWiiAxe::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    ShowOverlay("scenes\\node18\\backs\\wii_axe.png");
    StrokeInit(*this, kAxe);
}

void CWiiAxe::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    StrokeClick(*this, clip, kAxe);
}

void CWiiAxe::Update(float dt) {
    CPuzzle::Update(dt);
    StrokeUpdate(*this, clip, kAxe);
}

CWiiKnife::CWiiKnife() : clip(clip::FindClip("knife.bik")) {}
CWiiKnife::~CWiiKnife() = default;

void CWiiKnife::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    ShowOverlay("scenes\\node1\\backs\\wii_knife.png");
    StrokeInit(*this, kKnife);
}

void CWiiKnife::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    StrokeClick(*this, clip, kKnife);
}

void CWiiKnife::Update(float dt) {
    CPuzzle::Update(dt);
    StrokeUpdate(*this, clip, kKnife);
}

CWiiShovel::CWiiShovel() : clip(clip::FindClip("_dustpan.bik")) { showInterface = 1; }
CWiiShovel::~CWiiShovel() = default;

void CWiiShovel::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
    // Not armed until the script's "start".
    state = 0;
    value = 0.0f;
}

// Arms the puzzle. With shovel_count at 1, state becomes 2 and the next click swaps coal_coal1 for
// coal_coal2.
void CWiiShovel::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (!NamesEqual(word, "start")) return;
    showInterface = 0;
    if (clip != nullptr) clip->Show();
    // The clip must stand still at its start, since StrokeClick refuses a clip that is still
    // playing.
    clip::RewindAndPause(clip);
    state = ResumedStroke(kShovel);
}

// "start" cleared the flag and no other method here sets it again, so it is restored on leaving.
void CWiiShovel::OnSceneExit() { showInterface = 1; }

void CWiiShovel::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    StrokeClick(*this, clip, kShovel);
}

void CWiiShovel::Update(float dt) {
    CPuzzle::Update(dt);
    StrokeUpdate(*this, clip, kShovel);
}
