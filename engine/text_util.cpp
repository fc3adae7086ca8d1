#include "engine/text_util.h"

#include <cstring>
#include <string_view>

#include "engine/names.h"

MemFile* OpenTextFile(const char* path) {
    if (path == nullptr) return nullptr;
    // MemOpen may rewrite the path (".tga" to ".png"); text paths never have
    // that ending, but the caller's text is not ours to change.
    char local[256];
    CopyCut(local, sizeof local, path);
    return MemOpen(local, "rb");
}

char* ReadLine(char* buffer, int n, MemFile* file) {
    if (MemGets(buffer, n, file) == nullptr) return nullptr;
    // strlen stops at the first zero byte, which cuts the archive's padding.
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
    return buffer;
}

void Unquote(char* destination, const char* source) {
    if (destination == nullptr) return;
    if (source == nullptr) {
        destination[0] = '\0';
        return;
    }
    const size_t length = std::strlen(source);
    const char* begin = source;
    size_t count = length;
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
    for (size_t in = 0; in < count; ++in) {
        if (destination[in] == '"' && out > 0 && destination[out - 1] == '"') continue;
        destination[out++] = destination[in];
    }
    destination[out] = '\0';
}

bool ContainsNoCase(const char* text, const char* part) {
    if (text == nullptr || part == nullptr) return false;
    // The texts were copied into 1024-byte buffers: what is past them is not looked at.
    constexpr size_t kBound = 1023;
    return NameContains(std::string_view(text, strnlen(text, kBound)), std::string_view(part, strnlen(part, kBound)));
}

void StripPath(char* destination, const char* source) {
    if (destination == nullptr) return;
    if (source == nullptr) {
        destination[0] = '\0';
        return;
    }
    const char* slash = std::strrchr(source, '\\');
    const char* name = slash != nullptr ? slash + 1 : source;
    std::memmove(destination, name, std::strlen(name) + 1);
}

void SplitFields(const char* text, const char* delimiters, std::string* word, std::string* first,
                 std::string* second, std::string* third, std::string* rest) {
    std::string* outputs[5] = {word, first, second, third, rest};
    for (std::string* output : outputs)
        if (output != nullptr) output->clear();
    if (text == nullptr) return;
    if (delimiters == nullptr) delimiters = "";

    // Commands are short; longer text is cut like the fixed buffer it was
    // always split in.
    constexpr size_t kLimit = 259;
    const size_t length = strnlen(text, kLimit);
    auto isDelimiter = [delimiters](char c) { return std::strchr(delimiters, c) != nullptr; };

    size_t pos = 0;
    int field = 0;
    while (true) {
        while (pos < length && isDelimiter(text[pos])) ++pos;
        if (pos >= length) return;
        const size_t start = pos;
        while (pos < length && !isDelimiter(text[pos])) ++pos;
        std::string* output = outputs[field < 4 ? field : 4];
        if (output == nullptr) return;
        output->append(text + start, pos - start);
        if (field < 4) ++field;
    }
}

int SplitTabRow(char* line, char** cells, int maxCells) {
    int count = 0;
    if (line == nullptr || cells == nullptr) return 0;
    char* p = line;
    while (*p != '\0' && count < maxCells) {
        while (*p == '\t') ++p;
        if (*p == '\0') break;
        cells[count++] = p;
        while (*p != '\0' && *p != '\t') ++p;
        if (*p == '\t') *p++ = '\0';
    }
    return count;
}
