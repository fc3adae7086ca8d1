// The main menu screen: on the action "profiles" it checks the five save
// files (damaged ones go, the rest close up at the front, the current index
// is mended, a first name is asked for when none is left), and it writes a
// welcome line with the current player's name at the bottom of the screen.
#pragma once

#include <cstddef>

#include "runtime/puzzle.h"

class CMainMenu : public CPuzzle {
public:
    // The welcome line only; no card.
    void Render() override;
    void OnAction(const char* word, const char* argument) override;

    // The profile check.
    void CheckProfiles();
};

// The welcome text with the name put in for its first "%s" ("%%" is a
// percent sign, any other '%' stays as it is), cut to fit `out`.
void FormatWelcome(char* out, size_t outSize, const char* format, const char* name);
