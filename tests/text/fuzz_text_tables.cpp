// Fuzzes the readers of the interface text table and the font table.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/mem_file.h"
#include "runtime/interface_text.h"

// Gives both table readers the same bytes in memory and aborts when a result breaks a limit, such
// as a key outside 1 to 31 bytes or more rows than input bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemFile file;
    file.size = static_cast<int32_t>(size);
    // An empty input still asks for one byte, as malloc(0) may return null.
    file.data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(file.data, data, size);

    size_t rows = 0;
    ReadInterfaceTextRows(&file, [&](const InterfaceTextRow& row) {
        if (std::strlen(row.key) > 31 || row.key[0] == '\0') std::abort();
        if (row.text.size() > 511) std::abort();
        if (++rows > size) std::abort();
        return true;
    });

    // Rewinds, so the font reader also starts at the first byte.
    file.pos = 0;
    FontTable table;
    ReadFontTable(&file, table);
    if (table.fontCount < 0 || table.fontCount > kMaxFonts) std::abort();
    if (table.colourCount < 0 || table.colourCount > kMaxColours) std::abort();
    for (int i = 0; i < table.fontCount; ++i)
        if (std::strlen(table.fonts[i].face) > 31) std::abort();
    std::free(file.data);
    return 0;
}
