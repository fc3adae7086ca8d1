/*
 * Works on C strings with no state between calls: memory files are opened and read line by line,
 * and the other functions unquote, compare, search, strip or split text into storage the caller
 * provides. OpenTextFile supplies the file that ReadLine reads, and LowerCopy prepares both sides
 * for ContainsNoCase.
 */
#include "engine/text_util.h"

#include <cctype>
#include <cstring>

MemFile* OpenTextFile(const char* path) {
    if (path == nullptr) return nullptr;
    // MemOpen may rewrite the path (".tga" to ".png"); text paths never have
    // that ending, but the caller's text is not ours to change.
    char local[256];
    std::strncpy(local, path, sizeof local - 1);
    // strncpy writes no terminator when the path has 255 characters or more, so the last byte is
    // set by hand.
    local[sizeof local - 1] = '\0';
    return MemOpen(local, "rb");
}

char* ReadLine(char* buffer, int n, MemFile* file) {
    // Null means nothing was read; an empty line comes back as "" instead, so callers can tell the
    // two apart.
    if (MemGets(buffer, n, file) == nullptr) return nullptr;
    // strlen stops at the first zero byte, which cuts the archive's padding.
    size_t length = std::strlen(buffer);
    // The '\n' has to go first: in "abc\r\n" the '\r' is the last character only after that, and
    // the second test relies on the shortened length.
    if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
    return buffer;
}

// Strips one enclosing pair of quotes, then shrinks the quotes left inside: "say ""hi""" becomes
// say "hi".
void Unquote(char* destination, const char* source) {
    if (destination == nullptr) return;
    if (source == nullptr) {
        destination[0] = '\0';
        return;
    }
    const size_t length = std::strlen(source);
    const char* begin = source;
    size_t count = length;
    // Both ends must carry a quote, so "abc without a closing one keeps its quote. A lone quote is
    // excluded here because length - 2 would wrap around; it gives empty text.
    if (length > 1 && source[0] == '"' && source[length - 1] == '"') {
        begin = source + 1;
        count = length - 2;
    } else if (length == 1 && source[0] == '"') {
        count = 0;
    }
    // Source and destination may be the same text.
    std::memmove(destination, begin, count);
    destination[count] = '\0';
    // Every run of quotes becomes one quote.
    size_t out = 0;
    // Each quote is compared with the last character kept, so three in a row leave one. `out`
    // never passes `in`, which makes the in-place copy work.
    for (size_t in = 0; in < count; ++in) {
        if (destination[in] == '"' && out > 0 && destination[out - 1] == '"') continue;
        destination[out++] = destination[in];
    }
    destination[out] = '\0';
}

namespace {

// Copies at most 1023 characters and always terminates. The cast matters because tolower is
// undefined for negative char values.
void LowerCopy(char (&out)[1024], const char* text) {
    size_t i = 0;
    for (; i < sizeof out - 1 && text[i] != '\0'; ++i)
        out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    out[i] = '\0';
}

}  // namespace

bool ContainsNoCase(const char* text, const char* part) {
    if (text == nullptr || part == nullptr) return false;
    char lowerText[1024];
    char lowerPart[1024];
    LowerCopy(lowerText, text);
    LowerCopy(lowerPart, part);
    return std::strstr(lowerText, lowerPart) != nullptr;
}

void StripPath(char* destination, const char* source) {
    if (destination == nullptr) return;
    if (source == nullptr) {
        destination[0] = '\0';
        return;
    }
    const char* slash = std::strrchr(source, '\\');
    // Only a backslash separates folders, so a\b\c.txt gives c.txt while a/b.txt stays whole.
    const char* name = slash != nullptr ? slash + 1 : source;
    std::memmove(destination, name, std::strlen(name) + 1);
}

// Splitting "a b c d e f" at spaces gives a, b, c and d, and `rest` becomes "ef".
void SplitFields(const char* text, const char* delimiters, std::string* word, std::string* first,
                 std::string* second, std::string* third, std::string* rest) {
    std::string* outputs[5] = {word, first, second, third, rest};
    // Cleared before anything can return, so fields the text doesn't reach are empty and not left
    // from an earlier call.
    for (std::string* output : outputs)
        if (output != nullptr) output->clear();
    if (text == nullptr) return;
    if (delimiters == nullptr) delimiters = "";

    // Commands are short; longer text is cut like the fixed buffer it was
    // always split in.
    constexpr size_t kLimit = 259;
    const size_t length = strnlen(text, kLimit);
    // strchr also finds the terminating zero, but `length` ends before the first zero byte, so
    // that case is never asked.
    auto isDelimiter = [delimiters](char c) { return std::strchr(delimiters, c) != nullptr; };

    size_t pos = 0;
    int field = 0;
    while (true) {
        while (pos < length && isDelimiter(text[pos])) ++pos;
        if (pos >= length) return;
        const size_t start = pos;
        while (pos < length && !isDelimiter(text[pos])) ++pos;
        // `field` stops at 4, so the fifth and later tokens are all appended to `rest`.
        std::string* output = outputs[field < 4 ? field : 4];
        if (output == nullptr) return;
        output->append(text + start, pos - start);
        if (field < 4) ++field;
    }
}

bool EqualsNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops at the first end of either text; "ab" against "abc" compares zero with 'c'
    // here and fails.
    return *a == *b;
}
