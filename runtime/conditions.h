// The condition language: terms joined by "," (all) or "|" (any), an optional
// "!" per term and at most one group in parentheses.
#pragma once

#include <functional>

// Answers that come from components wired in by their own work. An empty
// member answers false.
struct ConditionHooks {
    std::function<bool(const char* item)> hasItem;        // "has": held or used
    std::function<bool(const char* item)> usingItem;      // "use": on the cursor
    std::function<bool(const char* scene)> sceneHint;     // "hint": a loaded scene's hint holds
    std::function<bool(const char* text)> sceneNamed;     // "scene": current scene's name contains
    std::function<bool()> entering;                       // "enter": current scene picks its entry
    std::function<bool(const char* name)> puzzleCondition;  // "action": current puzzle's test
};
extern ConditionHooks gConditionHooks;

// Longest condition text looked at; longer texts are cut.
constexpr int kMaxConditionLength = 255;
// How deep "event" terms and groups may nest before the evaluation gives up,
// and how many "event" terms one outermost evaluation may look up in all.
constexpr int kMaxConditionDepth = 32;
constexpr int kMaxConditionEvents = 256;

bool EvalCondition(const char* text);
bool EvalConditionTerm(const char* term);
