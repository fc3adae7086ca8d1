// Fuzzes the reader of the credits file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/mem_file.h"
#include "puzzles/credits.h"

// Runs the input through ReadEntries, one update and one render, and aborts when the parsed list
// breaks a bound: no more entries than input bytes, style 0 to 2, text of at most 511 characters,
// and a first entry whose style is not 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemFile file;
    file.size = static_cast<int32_t>(size);
    // The copy is exactly as long as the input, so a memory checker can catch a read past its end;
    // malloc(0) may return null, hence the one byte.
    file.data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(file.data, data, size);

    CCredits credits;  // no file cache: no file of its own
    credits.ReadEntries(&file);
    if (credits.entries.size() > size) std::abort();
    for (const CCredits::Entry& entry : credits.entries) {
        if (entry.style < 0 || entry.style > 2 || entry.text.size() > 511) std::abort();
    }
    if (!credits.entries.empty() && credits.entries.front().style == 0) std::abort();
    credits.Update(0.5f);
    credits.Render();
    std::free(file.data);
    return 0;
}
