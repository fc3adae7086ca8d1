/*
 * Loads a text file into a list of styled lines and pictures, then draws the list as one rising
 * column that starts again once it has left the band. The constructor fills entries; after that
 * Update moves only scroll, and Render lays out the entries afresh from it. Render also resets
 * scroll, since the column's full height is known only after the layout.
 */
#include "puzzles/credits.h"

#include <cstdint>
#include <cstring>

#include "engine/mem_file.h"
#include "engine/names.h"
#include "engine/sprite.h"
#include "engine/text_util.h"
#include "runtime/interface.h"

namespace {

// At this speed the first entry climbs from 528 to 72 in about 9 seconds.
constexpr float kPixelsPerSecond = 50.0f;
constexpr int32_t kColumnLeft = 420;
constexpr int32_t kColumnWidth = 360;
constexpr int32_t kBandTop = 72;
constexpr int kLineBuffer = 512;  // 511 characters of a line; the rest is skipped

int16_t FontOf(int16_t style) { return style == 0 ? 6 : style == 1 ? 9 : 8; }

}  // namespace

CCredits::CCredits() { ReadFile(); }

CCredits::~CCredits() = default;

void CCredits::ReadFile() {
    MemFile* file = OpenTextFile("text\\credits.txt");
    if (file == nullptr) return;
    ReadEntries(file);
    MemClose(file);
}

// A block's first line gets style 2, which becomes 1 when a second line follows. The lines Art,
// Ann, Bob and a blank give styles 1, 0 and 0.
void CCredits::ReadEntries(MemFile* file) {
    char line[kLineBuffer];
    // The first line starts a block, as does every line after a separator.
    bool blockStart = true;
    // The block's heading while it is still alone in its block.
    size_t heading = SIZE_MAX;
    while (ReadLine(line, kLineBuffer, file) != nullptr) {
        if (std::strlen(line) <= 1) {
            blockStart = true;
            heading = SIZE_MAX;
            continue;
        }
        Entry entry;
        if (ContainsNoCase(line, ".png")) {
            entry.picture = std::make_unique<CSprite>();
            entry.picture->Create(line);
        }
        char unquoted[kLineBuffer];
        Unquote(unquoted, line);
        entry.text = unquoted;
        if (blockStart) {
            entry.style = 2;
            blockStart = false;
            // An index, not a pointer, because push_back may move the entries.
            heading = entries.size();
        } else {
            if (heading != SIZE_MAX) entries[heading].style = 1;
            heading = SIZE_MAX;
            entry.style = 0;
        }
        entries.push_back(std::move(entry));
    }
}

void CCredits::Update(float dt) { scroll -= kPixelsPerSecond * dt; }

void CCredits::Render() {
    if (gInterface == nullptr) return;
    gInterface->BeginText();
    int32_t y = int32_t(scroll);
    for (Entry& entry : entries) {
        CInterface::TextRect rect{kColumnLeft, y, kColumnLeft + kColumnWidth, y + 100};
        TextSize size;
        gInterface->MeasureTextInRect(FontOf(entry.style), rect, entry.text.c_str(), size, 1);
        // With a height of 20, a text heading reached at y 100 is drawn at 120 and the next entry
        // starts at 140.
        if (entry.style != 0) {
            // A gap of one heading height above every block.
            y += size.height;
            rect.top += size.height;
            rect.bottom += size.height;
        }
        if (entry.picture) {
            // Centred in the column: a picture 200 wide starts at 420 + 80 = 500.
            const int32_t x = kColumnLeft + (kColumnWidth - entry.picture->imageWidth) / 2;
            entry.picture->DrawAt(float(x), float(y), 0.0f, -1, 0.0f);
            y += entry.picture->imageHeight;
        } else {
            gInterface->DrawTextInRect(FontOf(entry.style), rect, 0, entry.text.c_str(), 255, 1);
            y += size.height;
        }
    }
    // y is now the bottom of the last entry, so the test below waits for the whole list to pass.
    gInterface->EndText();
    // Everything has risen past the top of the scene band: round again.
    if (y < kBandTop) scroll = kStart;
}

void CCredits::OnLostDevice() {
    for (Entry& entry : entries)
        if (entry.picture) entry.picture->OnLostDevice();
}

void CCredits::OnResetDevice() {
    for (Entry& entry : entries)
        if (entry.picture) entry.picture->OnResetDevice();
}
