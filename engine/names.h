// Names as the content spells them: file names in the archives, script
// words, sound names, keys of the text tables. Case never matters, and only
// ASCII letters fold, whatever the locale. Also copying names into fixed
// fields, and the readers of the decimal numbers those texts hold.
#pragma once

#include <cstddef>
#include <string_view>

// 'A'..'Z' become 'a'..'z'; every other byte stays.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal without regard to case. Two nulls are equal, a null and a text not.
bool NamesEqual(const char* a, const char* b);
bool NamesEqual(std::string_view a, std::string_view b);
// Whether `part` occurs in `text` without regard to case, at any length (the
// empty part is in every text). ContainsNoCase (text_util.h) is the bounded
// test of the text files.
bool NameContains(std::string_view text, std::string_view part);
bool NameEndsWith(std::string_view text, std::string_view end);

// Copies a name into a fixed field: at most outSize - 1 characters, then a
// terminating zero. A null text copies as the empty one.
void CopyCut(char* out, size_t outSize, const char* text);

// Decimal integer from the start of the text (optional blanks and sign), 0
// when no digit follows; saturates instead of overflowing. Locale-free.
int ReadDecimalInt(const char* text);
// Decimal fraction from the start of the text (".5", "2", "1e3"), 0 when none.
float ReadDecimalFraction(const char* text);
