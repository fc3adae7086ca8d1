// Readers of the interface's two tables: the key-to-text table
// "text\interface.txt" and the font and colour table "text\font.txt". The
// shell reads the text table through the same row reader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/mem_file.h"
#include "platform/fonts.h"

constexpr const char* kInterfaceTextPath = "text\\interface.txt";
constexpr const char* kFontTablePath = "text\\font.txt";
constexpr const char* kInterfaceTextNotFound = "Interface Text Not Found";

// One row of the text table: the key (cut to 31 characters) and its text.
struct InterfaceTextRow {
    char key[32] = {};
    std::string text;  // empty when the row has no text cell
};

// Calls `onRow` for every row in file order until it returns false. The
// first line is a header; a line of four characters or fewer ends the table.
void ReadInterfaceTextRows(MemFile* file, const std::function<bool(const InterfaceTextRow&)>& onRow);
// The same over "text\interface.txt" through the file cache; nothing when
// the file is missing.
void ReadInterfaceTextFile(const std::function<bool(const InterfaceTextRow&)>& onRow);

// Style flags of a font.
namespace font_style {
constexpr int32_t kBold = 0x1;
constexpr int32_t kItalic = 0x2;
constexpr int32_t kShadow = 0x8;
constexpr int32_t kStroke = 0x10;
}  // namespace font_style

constexpr int kMaxFonts = 11;
constexpr int kMaxColours = 12;

// The point sizes a font row may give: from 1 up to the largest the font
// service makes at 96 dots per inch. A size outside is taken to the nearer
// end, so its texts still show.
constexpr int32_t kMinFontPoints = 1;
constexpr int32_t kMaxFontPoints = platform::kMaxFontPixelHeight * 72 / 96;

struct FontRow {
    char face[32] = {};
    int32_t pointSize = 0;
    int32_t style = 0;
};

// "text\font.txt": font rows and colour rows, each numbered from 0 in file
// order.
struct FontTable {
    FontRow fonts[kMaxFonts];
    int fontCount = 0;
    uint32_t colours[kMaxColours] = {};
    int colourCount = 0;
};

void ReadFontTable(MemFile* file, FontTable& table);

// Why "text\font.txt" cannot give the game's texts their fonts and colours,
// as the whole message to the player; empty when it can or when there is no
// such file (the texts then have none, as the file's absence means).
std::string FontTableProblem();
