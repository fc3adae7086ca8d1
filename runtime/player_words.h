// The words of the game's own message boxes, looked up in rows of
// "text\interface.txt" so a game can word them its own way. Each has a
// built-in wording for when the row, or the whole table, is missing: a
// damaged text archive must still be told in words.
#pragma once

#include <string>
#include <vector>

// The text of `key` (Windows-1252, as a UTF-8 string), else `builtIn`; each
// "%s" in it takes the next of `parts` in order, "%%" is one '%'. Parts are
// put in as they are (they may hold MessagePath marks). A row without text
// counts as missing.
std::string PlayerWords(const char* key, const char* builtIn, const std::vector<std::string>& parts = {});

// Fills the "%s" places of `format` with `parts` in order, as above.
std::string FillWords(const std::string& format, const std::vector<std::string>& parts);

// The caption of a notice: a box that tells and lets the game go on.
std::string NoticeCaption();
