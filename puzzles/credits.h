// The credits screen: the lines, headings and pictures of "text\credits.txt"
// scrolling up a column on the right of the scene band, round and round.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/puzzle.h"

class CSprite;
struct MemFile;

class CCredits : public CPuzzle {
public:
    struct Entry {
        std::string text;
        int16_t style = 0;  // 0 body line, 1 heading with lines under it, 2 heading alone
        std::unique_ptr<CSprite> picture;  // null for a text line
    };

    CCredits();
    ~CCredits() override;

    void Update(float dt) override;
    void Render() override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    // The screen y where the first entry is drawn.
    float scroll = kStart;
    std::vector<Entry> entries;

    static constexpr float kStart = 528.0f;

    // Appends the entries of a credits file, read from its current place.
    void ReadEntries(MemFile* file);

private:
    void ReadFile();
};
