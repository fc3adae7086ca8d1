// A yes/no question that is a screen of its own (a box cannot tell a script
// which of its buttons was pressed): its scene's puzzle line
// "yesno <yes spot> <no spot>" names the two hot spots, and Enter and Escape
// answer as a click on the yes and the no spot would, the way the yes/no box
// takes them.
#pragma once

#include <string>

#include "runtime/puzzle.h"

class CYesNoScreen : public CPuzzle {
public:
    void Init(const char* word, CScene* scene) override;
    void OnKeyDown(uint8_t key) override;

    std::string yesSpot, noSpot;

private:
    void Answer(const std::string& spot);
};
