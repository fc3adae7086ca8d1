// Words to the player for failures the game cannot hide: a message box, and
// the same text on standard error, where a headless run or a terminal keeps
// it. The texts are the program's own: the interface text may be what is
// missing.
#pragma once

#include <string>

void TellPlayer(const std::string& text);

// The game cannot go on (its content is missing or damaged): the player is
// told, and the shell ends the run with a failure status.
void StopForContentError(const std::string& text);
bool ContentErrorShown();
// A new run starts without one.
void ClearContentError();
