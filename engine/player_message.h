// Words to the player for failures the game cannot hide: a message box, and
// the same text on standard error, where a headless run or a terminal keeps
// it. The texts are the program's own: the interface text may be what is
// missing.
#pragma once

#include <cstddef>
#include <string>

// The longest line a message box is given: the system's boxes do not wrap,
// so a longer line runs off the screen.
constexpr size_t kMessageLineLength = 70;

// A path (or any text) to name in a message: a line is never broken at its
// blanks, and when it does not fit on the line it has a line of its own (or,
// longer than a line, lines of its own, broken after a '/').
std::string MessagePath(const std::string& path);
// The message as a box shows it: paragraphs kept, lines broken at blanks
// within kMessageLineLength; a word longer than that stands alone.
std::string MessageLines(const std::string& text);
// The message on one line, for standard error.
std::string MessageOneLine(const std::string& text);

// Every message box of the game goes through here.
void ShowMessageBox(const std::string& text, const std::string& caption);

void TellPlayer(const std::string& text);
// The same with the caption given, not "Error": a notice while the game
// goes on, or a box whose caption the content words.
void NotifyPlayer(const std::string& text, const std::string& caption);

// A picture whose bytes were found but do not decode: the player is told
// once a run, naming the first such picture, and the game goes on.
void TellPictureNotShown(const std::string& path);

// The game cannot go on (its content is missing or damaged): the player is
// told, and the shell ends the run with a failure status.
void StopForContentError(const std::string& text);
bool ContentErrorShown();
// A new run starts without one (nor a picture told of).
void ClearContentError();
