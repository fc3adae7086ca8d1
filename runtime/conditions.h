// The condition language: terms joined by "," (all) or "|" (any), an optional
// "!" per term and at most one group in parentheses.
// The inventory, the loader and the current scene answer their keywords
// through their globals; a missing component answers false.
#pragma once

// Longest condition text looked at; longer texts are cut.
constexpr int kMaxConditionLength = 255;
// How deep "event" terms and groups may nest before the evaluation gives up,
// and how many "event" terms one outermost evaluation may look up in all.
constexpr int kMaxConditionDepth = 32;
constexpr int kMaxConditionEvents = 256;

bool EvalCondition(const char* text);
bool EvalConditionTerm(const char* term);
