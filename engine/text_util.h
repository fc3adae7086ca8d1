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
bool ContainsNoCase(const char* text, const char* part);
// Whole-text equality regardless of case; null equals only null.
bool EqualsNoCase(const char* a, const char* b);
void StripPath(char* destination, const char* source);
// Splits at any delimiter character: word, three arguments, then every later
// token joined into `rest` without separators. Null outputs stop the split.
void SplitFields(const char* text, const char* delimiters, std::string* word, std::string* first,
                 std::string* second, std::string* third, std::string* rest);
