// Fuzzes the text-line reader and the helpers every text table goes through.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/mem_file.h"
#include "engine/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the line buffer size, the rest is the file.
    const int n = 1 + data[0] % 300;
    MemFile file;
    file.size = static_cast<int32_t>(size - 1);
    file.data = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(file.data, data + 1, size - 1);

    std::vector<char> line(static_cast<size_t>(n));
    std::vector<char> unquoted(static_cast<size_t>(n));
    int lines = 0;
    while (ReadLine(line.data(), n, &file) != nullptr) {
        if (std::strlen(line.data()) >= static_cast<size_t>(n)) std::abort();
        if (++lines > static_cast<int>(size)) std::abort();  // every call consumes input
        Unquote(unquoted.data(), line.data());
        std::string word, first, second, third, rest;
        SplitFields(line.data(), " ", &word, &first, &second, &third, &rest);
        SplitFields(unquoted.data(), "( \t", &word, &first, &second, &third, &rest);
        if (word.size() + first.size() + second.size() + third.size() + rest.size() > 259) std::abort();
        ContainsNoCase(line.data(), word.c_str());
        char stripped[300];
        StripPath(stripped, line.data());
    }
    file.pos = 0;
    char small[3];
    while (MemGets(small, 3, &file) != nullptr) {
    }
    std::free(file.data);
    return 0;
}
