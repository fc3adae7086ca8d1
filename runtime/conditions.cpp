/*
 * Evaluates condition texts against the inventory, game state, node data and scenes. EvalCondition
 * cuts a text into terms and hands each to EvalConditionTerm, which splits off a keyword and has
 * it looked up; an "event" term fetches another condition text and calls EvalCondition again. That
 * recursion, like the one for a group, is bounded by counters shared across the file, which the
 * outermost call resets, so two evaluations must not run at the same time on different threads.
 */
#include "runtime/conditions.h"

#include <cstdint>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/text_util.h"
#include "platform/random.h"
#include "runtime/game_state.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

namespace {

// EvalCondition calls now running; 0 marks the outermost one, which resets the limits below.
int gDepth = 0;
int gEventTerms = 0;
// Set when a nesting limit was reached: the rest of that evaluation answers
// false at once, so that self-reaching events cannot branch without end.
bool gGaveUp = false;

// Lowers the depth on each way out of EvalCondition, early returns included; a missed decrement
// would keep later calls from counting as outermost.
struct DepthGuard {
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

bool HasItem(const char* name) { return gInventory != nullptr && gInventory->HasItem(name); }

bool UsingItem(const char* name) {
    return gInventory != nullptr && gInventory->heldItem != nullptr && NamesEqual(gInventory->heldItem->name, name);
}

bool SceneHintHolds(const char* name) {
    CScene* scene = gLoader != nullptr ? gLoader->FindScene(name) : nullptr;
    return scene != nullptr && scene->GetHint(nullptr);
}

// Matches any part of the name, so "scene hall" also holds in a scene named "hallway".
bool SceneNamed(const char* text) {
    return gCurrentScene != nullptr && ContainsNoCase(gCurrentScene->name.c_str(), text);
}

bool Entering() { return gCurrentScene != nullptr && gCurrentScene->entering; }

bool PuzzleHolds(const char* name) {
    return gCurrentScene != nullptr && gCurrentScene->TestPuzzleCondition(name);
}

// Next blank-separated token of `p` into `out` (cut to fit); returns the
// position after it.
const char* NextToken(const char* p, char* out, size_t outSize) {
    while (*p == ' ') ++p;
    size_t n = 0;
    while (*p != '\0' && *p != ' ') {
        // An overlong token is cut but still read to its end, so the next call starts at the
        // following token. With nothing left, the result is empty.
        if (n + 1 < outSize) out[n++] = *p;
        ++p;
    }
    out[n] = '\0';
    return p;
}

// Sign and number must form one token: "tag coins >3" holds from 4 up, "tag coins 3" at exactly 3,
// and "tag coins" at any value above 0.
bool TagHolds(const char* name, const char* comparison) {
    const int value = GetNodeTag(name);
    switch (comparison[0]) {
    case '\0':
        return value > 0;
    case '<':
        return value < ReadDecimalInt(comparison + 1);
    case '>':
        return value > ReadDecimalInt(comparison + 1);
    default:
        return value == ReadDecimalInt(comparison);
    }
}

// "rand 4" holds when the random value divides by 4, one time in four; "rand 1" always holds.
bool RandomHolds(const char* number) {
    const int n = int16_t(ReadDecimalInt(number));
    // A chance of one in zero (or fewer) is no chance.
    if (n < 1) return false;
    return platform::Random() % n == 0;
}

bool EventHolds(const char* name) {
    // Events that name several other events would multiply without end.
    if (++gEventTerms > kMaxConditionEvents) {
        if (!gGaveUp) DebugLog("EvalCondition - TOO MANY EVENTS - %s", name);
        gGaveUp = true;
        return false;
    }
    char script[260];
    GetNodeEvent(name, script, sizeof script);
    return EvalCondition(script);
}

bool KeywordHolds(const char* keyword, const char* name, const char* comparison) {
    if (NamesEqual(keyword, "1") || NamesEqual(keyword, "pcver")) return true;
    if (NamesEqual(keyword, "tag")) return TagHolds(name, comparison);
    if (NamesEqual(keyword, "conv")) return GetConvStatus(name) != 0;
    if (NamesEqual(keyword, "has")) return HasItem(name);
    if (NamesEqual(keyword, "use")) return UsingItem(name);
    if (NamesEqual(keyword, "event")) return EventHolds(name);
    if (NamesEqual(keyword, "scene")) return SceneNamed(name);
    if (NamesEqual(keyword, "enter")) return Entering();
    if (NamesEqual(keyword, "action")) return PuzzleHolds(name);
    if (NamesEqual(keyword, "hint")) return SceneHintHolds(name);
    if (NamesEqual(keyword, "rand")) return RandomHolds(name);
    if (NamesEqual(keyword, "node")) return gGameState != nullptr && gGameState->GetNode() == ReadDecimalInt(name);
    // A tie goes to acount: with both counters at 3 it holds and bcount fails.
    if (NamesEqual(keyword, "acount") || NamesEqual(keyword, "bcount")) {
        if (gGameState == nullptr) return false;
        const ProfileRecord& profile = gGameState->CurrentProfile();
        return NamesEqual(keyword, "acount") ? profile.counterA >= profile.counterB
                                             : profile.counterB > profile.counterA;
    }
    // "0", "cheat", "debug", the other builds' versions and every unlisted word.
    return false;
}

bool IsTermSeparator(char c) { return c == ',' || c == '|'; }

}  // namespace

bool EvalConditionTerm(const char* term) {
    if (term == nullptr) return false;
    bool negated = false;
    if (term[0] == '!') {
        negated = true;
        term += 1;
    } else if (term[0] == ' ' && term[1] == '!') {
        negated = true;
        term += 2;
    }
    char keyword[64];
    char name[256];
    char comparison[64];
    const char* p = NextToken(term, keyword, sizeof keyword);
    p = NextToken(p, name, sizeof name);
    NextToken(p, comparison, sizeof comparison);
    return KeywordHolds(keyword, name, comparison) != negated;
}

bool EvalCondition(const char* text) {
    if (text == nullptr || text[0] == '\0' || std::strcmp(text, "1") == 0) return true;
    if (gDepth == 0) {
        gGaveUp = false;
        gEventTerms = 0;
    }
    if (gGaveUp) return false;
    if (gDepth >= kMaxConditionDepth) {
        DebugLog("EvalCondition - NESTED TOO DEEP - %s", text);
        gGaveUp = true;
        return false;
    }
    DepthGuard guard;

    // Work on a copy: terms may evaluate further conditions.
    char condition[kMaxConditionLength + 1];
    CopyCut(condition, sizeof condition, text);

    // The group is evaluated first and replaced by its result: "has key, (tag a | tag b)" becomes
    // "has key, 1" when tag a is above 0. The terminator after the digit ends the text, so a group
    // has to come last. A "!" in front of it still applies.
    if (char* open = std::strchr(condition, '(')) {
        char* group = open;
        while (*group == '(') ++group;
        // An unclosed group runs to the end of the text.
        if (char* close = std::strchr(group, ')')) *close = '\0';
        const bool inner = EvalCondition(group);
        open[0] = inner ? '1' : '0';
        open[1] = '\0';
    }

    // Looked for once the group is gone, so a "|" inside it does not count. A single "|" outside
    // makes every separator mean "or".
    const bool any = std::strchr(condition, '|') != nullptr;
    char term[kMaxConditionLength + 1];
    const char* p = condition;
    while (true) {
        while (IsTermSeparator(*p)) ++p;
        if (*p == '\0') break;
        size_t n = 0;
        while (*p != '\0' && !IsTermSeparator(*p)) term[n++] = *p++;
        term[n] = '\0';
        // Evaluation stops at the first term that settles the answer; later terms are not looked
        // up.
        const bool holds = EvalConditionTerm(term);
        if (any && holds) return true;
        if (!any && !holds) return false;
    }
    // With "|" no term held, so false; with "," none failed, so true.
    return !any;
}
