/*
 * Hands a scene clip over to the script: start shows the clip held at its beginning and raises
 * active, which TestCondition reports, and skip runs the closing script. The second puzzle only
 * loads its name and card.
 */
#include "puzzles/pineapple_rope.h"

#include "engine/bink_object.h"
#include "engine/names.h"
#include "puzzles/clip_support.h"
#include "puzzles/puzzle_services.h"

// Before a double colon only namespaces and types are looked up, so clip:: names the helpers here
// although the member is called clip too.
CWiiPineapple::CWiiPineapple() : clip(clip::FindClip("pineapple_anim")) {
    active = 0;
    showInterface = 1;
}

CWiiPineapple::~CWiiPineapple() = default;

void CWiiPineapple::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    CopyCut(name, sizeof name, word);
}

void CWiiPineapple::OnAction(const char* word, const char* argument) {
    CPuzzle::OnAction(word, argument);
    if (NamesEqual(word, "start")) {
        showInterface = 0;
        if (clip != nullptr) clip->Show();
        clip::RewindAndPause(clip);
        active = 1;
        state = 0;
        value = 0.0f;
    } else if (NamesEqual(word, "skip")) {
        puzzle::RunOnMainLoop("hide pineapple_anim, event hospital");
    }
}

bool CWiiPineapple::TestCondition(const char* word) { return NamesEqual(word, "active") && active != 0; }

void CWiiPineapple::OnSceneExit() {
    active = 0;
    showInterface = 1;
}

CWiiRope::CWiiRope() = default;
CWiiRope::~CWiiRope() = default;

void CWiiRope::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::TakeNameAndRow(*this, word);
    ShowOverlay("scenes\\node1\\backs\\wii_knife.png");
}
