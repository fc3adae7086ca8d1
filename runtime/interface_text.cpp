/*
 * Turns tab-separated tables into rows and answers lookups from them. A shared line loop skips the
 * header and hands each line to a row builder, which splits it into cells that point into the line
 * buffer and copies what it keeps. Text rows go to a callback, and CInterface stores them in
 * textTable, where GetText searches them. Font and colour rows fill a FontTable, and a separate
 * check reads the same file to explain to the player why it is unusable.
 */
#include "runtime/interface_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/names.h"
#include "engine/text_util.h"
#include "runtime/interface.h"
#include "runtime/player_words.h"

namespace {

// A view into the caller's line buffer, not zero-terminated and good only until the next line is
// read.
struct Cell {
    const char* start = nullptr;
    size_t length = 0;
};

// Cells run between tabs and line feeds; a run of them counts as one, so an
// empty cell vanishes. Returns how many of the first `max` cells were found.
int SplitCells(const char* line, Cell* cells, int max) {
    int count = 0;
    const char* p = line;
    while (*p && count < max) {
        while (*p == '\t' || *p == '\n') ++p;
        const char* start = p;
        while (*p && *p != '\t' && *p != '\n') ++p;
        // A line that ends in separators leaves p at start, and no cell is added. "key", two tabs,
        // "Hello", a tab, "0" and a line feed give three cells.
        if (p > start) cells[count++] = {start, size_t(p - start)};
    }
    return count;
}

// outSize must be at least 1, since 0 would wrap in the subtraction. Longer cells are cut to leave
// room for the terminator.
void CopyCell(char* out, size_t outSize, const Cell& cell) {
    const size_t n = cell.length < outSize - 1 ? cell.length : outSize - 1;
    // A cell that was not found has a null start and length 0. ReadFontTable copies all four cells
    // however many were found, so memcpy must be skipped for those.
    if (n > 0) std::memcpy(out, cell.start, n);
    out[n] = '\0';
}

std::string UnquotedCell(const Cell& cell) {
    std::string text(cell.start, cell.length);
    // Unquote works in place and may shorten the text, so the string is then cut at its new
    // terminator.
    Unquote(text.data(), text.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Reads every table line after the header until the end of the file or a
// line of four characters or fewer.
template <typename LineFn>
void ForEachTableLine(MemFile* file, LineFn&& onLine) {
    if (file == nullptr) return;
    char line[512];
    if (!ReadLine(line, sizeof line, file)) return;
    while (ReadLine(line, sizeof line, file)) {
        if (std::strlen(line) <= 4) return;
        if (!onLine(static_cast<const char*>(line))) return;
    }
}

}  // namespace

void ReadInterfaceTextRows(MemFile* file, const std::function<bool(const InterfaceTextRow&)>& onRow) {
    // One row is reused for every line, so a callback that wants to keep it must copy it. The text
    // is cleared each time, or a line with only a key would show the previous line's text.
    InterfaceTextRow row;
    ForEachTableLine(file, [&](const char* line) {
        Cell cells[3];
        const int count = SplitCells(line, cells, 3);
        if (count == 0) return true;  // separators only: no key
        CopyCell(row.key, sizeof row.key, cells[0]);
        row.text.clear();
        if (count >= 2) row.text = UnquotedCell(cells[1]);
        // A one-character third cell (the "0" placeholder) leaves the text.
        if (count >= 3 && cells[2].length > 1) row.text = UnquotedCell(cells[2]);
        return onRow(row);
    });
}

void ReadInterfaceTextFile(const std::function<bool(const InterfaceTextRow&)>& onRow) {
    MemFile* file = OpenTextFile(kInterfaceTextPath);
    if (file == nullptr) return;
    ReadInterfaceTextRows(file, onRow);
    MemClose(file);
}

void ReadFontTable(MemFile* file, FontTable& table) {
    // Starting from an empty table keeps the numbering at 0 when the caller reuses one.
    table = FontTable();
    ForEachTableLine(file, [&](const char* line) {
        Cell cells[4];
        SplitCells(line, cells, 4);
        char text[4][32] = {};
        for (int i = 0; i < 4; ++i) CopyCell(text[i], sizeof text[i], cells[i]);

        const int first = std::atoi(text[0]);
        // The first cell decides the kind of row: a number from 1 to 255 is a colour's alpha,
        // while a face name reads as 0 and makes a font row.
        if (first >= 1 && first <= 255) {
            // A colour beyond the limit ends the reading, font rows below it included; a font
            // beyond its limit is merely skipped and reading goes on.
            if (table.colourCount == kMaxColours) return false;
            const uint32_t a = uint32_t(first) & 0xFFu;
            const uint32_t r = uint32_t(std::atoi(text[1])) & 0xFFu;
            const uint32_t g = uint32_t(std::atoi(text[2])) & 0xFFu;
            const uint32_t b = uint32_t(std::atoi(text[3])) & 0xFFu;
            // Packed as alpha, red, green, blue from the top byte down: cells 128, 255, 0, 16 give
            // 0x80FF0010.
            table.colours[table.colourCount++] = a << 24 | r << 16 | g << 8 | b;
            return true;
        }
        if (table.fontCount == kMaxFonts) return true;
        const int number = table.fontCount++;
        FontRow& font = table.fonts[number];
        std::memcpy(font.face, text[0], sizeof font.face);
        // A missing or wordy size reads as 0 and so becomes kMinFontPoints.
        font.pointSize = std::clamp(std::atoi(text[1]), kMinFontPoints, kMaxFontPoints);
        if (font.pointSize != std::atoi(text[1]))
            DebugLog("ReadFontTable - FONT SIZE OUT OF RANGE - font %d: %s %s, drawn at %d points", number, text[0],
                     text[1], int(font.pointSize));
        font.style = 0;
        // These are substring tests, so a third cell "BoldItalic" sets both flags, 0x1 | 0x2 =
        // 0x3.
        if (ContainsNoCase(text[2], "bold")) font.style |= font_style::kBold;
        if (ContainsNoCase(text[2], "italic")) font.style |= font_style::kItalic;
        if (ContainsNoCase(text[3], "shadow")) font.style |= font_style::kShadow;
        if (ContainsNoCase(text[3], "stroke")) font.style |= font_style::kStroke;
        return true;
    });
}

namespace {

// Why the table's bytes are no text (a control character other than tab, line
// feed and carriage return), or empty. The zero bytes that pad an archive's
// entry end it.
std::string NotTextProblem(const MemFile& file) {
    // Only zeros at the very end are forgiven; one in the middle is reported. Bytes from 0x80 up
    // pass, so accented letters are no problem.
    int32_t end = file.size;
    while (end > 0 && file.data[end - 1] == 0) --end;
    for (int32_t i = 0; i < end; ++i) {
        const unsigned char c = file.data[i];
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') continue;
        char why[64];
        std::snprintf(why, sizeof why, "byte %d is 0x%02X, which no text holds", int(i), unsigned(c));
        return why;
    }
    return std::string();
}

}  // namespace

std::string FontTableProblem() {
    MemFile* file = OpenTextFile(kFontTablePath);
    if (file == nullptr) return std::string();
    // This check reads the bytes directly and leaves the read position alone, so ReadFontTable can
    // still start at the header.
    std::string why = NotTextProblem(*file);
    if (why.empty()) {
        // Without a font nothing is drawn, and without a colour every text is
        // drawn clear.
        FontTable table;
        ReadFontTable(file, table);
        if (table.fontCount == 0)
            why = "it has no font row";
        else if (table.colourCount == 0)
            why = "it has no colour row";
    }
    MemClose(file);
    if (why.empty()) return why;
    return PlayerWords(box_words::kTextsCannotShow, {kFontTablePath, why});
}

void CInterface::LoadTextTable() {
    // Clearing first keeps a reload from doubling the rows. If the file is missing, the table
    // stays empty and each lookup gives the not-found text.
    textTable.clear();
    ReadInterfaceTextFile([this](const InterfaceTextRow& row) {
        textTable.push_back(row);
        return true;
    });
}

bool CInterface::GetText(const char* key, char* out, size_t outSize) const {
    auto copy = [out, outSize](const char* text, size_t length) {
        if (out == nullptr || outSize == 0) return;
        const size_t n = length < outSize - 1 ? length : outSize - 1;
        std::memcpy(out, text, n);
        out[n] = '\0';
    };
    // The buffer is filled before the key is looked at, so a caller may draw it without testing
    // the result, as DrawItemBox does. With several rows of one key, the first wins.
    copy(kInterfaceTextNotFound, std::strlen(kInterfaceTextNotFound));
    if (key == nullptr) return false;
    for (const InterfaceTextRow& row : textTable) {
        if (NamesEqual(row.key, key)) {
            copy(row.text.data(), row.text.size());
            return true;
        }
    }
    return false;
}
