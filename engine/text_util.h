// Text helpers shared by every reader of the tab-separated text files, the
// script interpreter and the condition evaluator.
#pragma once

#include <string>

#include "engine/mem_file.h"

MemFile* OpenTextFile(const char* path);
// Like fgets on the memory file, then one trailing '\n' and one trailing '\r'
// removed; the line is cut at its first zero byte (archive padding).
char* ReadLine(char* buffer, int n, MemFile* file);
// `destination` must hold the source.
void Unquote(char* destination, const char* source);
// Whether `part` occurs in `text` without regard to case; both are cut to
// 1023 characters first. NameContains (names.h) has no bound.
bool ContainsNoCase(const char* text, const char* part);
void StripPath(char* destination, const char* source);
// Splits a row of a tab-separated text file in place: each cell is ended
// with a zero and listed in `cells`. Runs of tabs are one separator, so empty
// cells vanish; cells after the first `maxCells` are left in the line.
// Returns the number of cells.
int SplitTabRow(char* line, char** cells, int maxCells);
// Splits at any delimiter character: word, three arguments, then every later
// token joined into `rest` without separators. Null outputs stop the split.
void SplitFields(const char* text, const char* delimiters, std::string* word, std::string* first,
                 std::string* second, std::string* third, std::string* rest);
