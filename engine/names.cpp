/*
 * Compares, copies and parses content text without the C locale. Comparisons fold both sides with
 * FoldCase, so neither text has to be folded beforehand. The number readers walk the text
 * themselves, ignore whatever follows the number and clamp the result to the range of its type.
 */
#include "engine/names.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>

bool NamesEqual(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    while (*a != '\0' && FoldCase(*a) == FoldCase(*b)) {
        ++a;
        ++b;
    }
    // The loop also stops at the end of `a`, so this last comparison tells a full match from a
    // prefix: "ab" against "abc" compares zero with 'c'.
    return FoldCase(*a) == FoldCase(*b);
}

namespace {

bool SameLetter(char x, char y) { return FoldCase(x) == FoldCase(y); }

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

bool NameContains(std::string_view text, std::string_view part) {
    if (part.empty()) return true;  // also in the empty text
    return std::search(text.begin(), text.end(), part.begin(), part.end(), SameLetter) != text.end();
}

bool NameEndsWith(std::string_view text, std::string_view end) {
    // The size test comes first because the subtraction would wrap around for a longer `end`.
    return text.size() >= end.size() && NamesEqual(text.substr(text.size() - end.size()), end);
}

void CopyCut(char* out, size_t outSize, const char* text) {
    if (out == nullptr || outSize == 0) return;
    size_t i = 0;
    if (text != nullptr)
        for (; i + 1 < outSize && text[i] != '\0'; ++i) out[i] = text[i];
    out[i] = '\0';
}

int ReadDecimalInt(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
           *text == '\f')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        // Digits stop counting once the value reaches 2147483648, so the long long cannot overflow
        // however many follow. That value itself must be reachable: negated, it is INT_MIN.
        if (value < (long long)INT_MAX + 1) value = value * 10 + (*text - '0');
        ++text;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

float ReadDecimalFraction(const char* text) {
    if (text == nullptr) return 0.0f;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    // The sign is taken off here and applied at the end, as from_chars accepts no leading plus.
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    // Only digits, a point and an exponent form the number, so words such as
    // "nan" or "inf" read as 0 like any other text without digits.
    const char* begin = text;
    const char* p = text;
    bool digits = false;
    while (*p >= '0' && *p <= '9') ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p, digits = true;
    }
    if (!digits) return 0.0f;
    bool tinyExponent = false;
    if (*p == 'e' || *p == 'E') {
        // Looks ahead, so that an exponent counts only when it has a digit: "1e" and "1e-" both
        // read as 1.
        const char* q = p + 1;
        if (*q == '-' || *q == '+') tinyExponent = *q++ == '-';
        if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9') ++q;
            p = q;
        } else {
            tinyExponent = false;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(begin, p, value, std::chars_format::general);
    // from_chars reports too large and too small alike, so the exponent's sign decides: "1e999"
    // gives FLT_MAX, "1e-999" gives 0.
    if (result.ec == std::errc::result_out_of_range)
        value = tinyExponent ? 0.0 : double(FLT_MAX);
    else if (result.ec != std::errc())
        value = 0.0;
    // Needed for values such as 1e39, which fit a double but not a float.
    if (value > double(FLT_MAX)) value = double(FLT_MAX);
    return float(negative ? -value : value);
}
