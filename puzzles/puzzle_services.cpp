/*
 * Wraps the global event loop, sound manager and current scene so that puzzles can call them
 * without testing for null, and reads puzzle rows from the node data.
 */
#include "puzzles/puzzle_services.h"

#include <string>

#include "engine/game_object.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

namespace puzzle {

void RunOnMainLoop(const char* script) {
    if (gEventLoop != nullptr && script != nullptr && *script != '\0') gEventLoop->RunScript(script, nullptr);
}

// Without an event loop the answer is not busy, so a caller waiting for it to go idle is not held
// up.
bool MainLoopBusy() { return gEventLoop != nullptr && gEventLoop->IsBusy(); }

void Play(const char* soundPath, bool loop) {
    if (gSoundManager != nullptr) gSoundManager->Play(soundPath, loop ? 1 : 0, -1, SinkRef());
}

void StopSound(const char* text) {
    if (gSoundManager != nullptr) gSoundManager->Stop(text);
}

void Show(CGameObject* object) {
    if (object != nullptr) object->Show();
}

void Hide(CGameObject* object) {
    if (object != nullptr) object->Hide();
}

// The pause menu holds any puzzle; otherwise a card in any state, even fading, or an owner other
// than the current scene does.
bool Frozen(const CPuzzle& puzzle) {
    if (gPauseMenu != nullptr && gPauseMenu->shown) return true;
    return puzzle.cardState != 0 || puzzle.Owner() != gCurrentScene;
}

void TakeNameAndRow(CPuzzle& puzzle, const char* word) {
    CopyRowText(word, puzzle.text);
    CopyCut(puzzle.name, sizeof puzzle.name, word);
}

CGameObject* FindInScene(const char* text) {
    return gCurrentScene != nullptr ? gCurrentScene->FindObject(text, 1, 0) : nullptr;
}

void CopyRowText(const char* row, char* out, size_t outSize) {
    std::string text;
    if (GetNodePuzzle(row, nullptr, nullptr, &text, nullptr)) CopyCut(out, outSize, text.c_str());
}

bool ReadDigitGroups(const char* row, std::vector<std::string>& groups) {
    groups.clear();
    std::string cell;
    if (!GetNodePuzzle(row, &cell, nullptr, nullptr, nullptr)) return false;
    std::string group;
    // The added blank closes the last group. The cell 62 17 45 gives three groups, a double blank
    // adds no empty one, and 62 1a drops what was gathered and fails.
    for (const char c : cell + ' ') {
        if (c == ' ') {
            if (!group.empty()) groups.push_back(group);
            group.clear();
        } else if (c >= '0' && c <= '9') {
            group.push_back(c);
        } else {
            groups.clear();
            return false;
        }
    }
    // A row whose cell holds only blanks fails too.
    return !groups.empty();
}

}  // namespace puzzle
