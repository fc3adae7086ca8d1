// A numbered font of the interface: one font of the platform's font service
// and the batch of lines drawn with it since the text bracket opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts.h"

struct TextSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Point size at 96 dots per inch, rounded to the nearest pixel.
int32_t PixelHeightForPoints(int32_t pointSize);

class CGameFont {
public:
    CGameFont(const char* face, int32_t pointSize, int32_t styleFlags);
    ~CGameFont();
    CGameFont(const CGameFont&) = delete;
    CGameFont& operator=(const CGameFont&) = delete;

    void OnLostDevice();
    void OnResetDevice();
    // Writes nothing when the font could not be made.
    void MeasureText(const char* text, size_t length, TextSize& out);
    void MeasureText(const char* text, TextSize& out);
    // Queues one line; the batch draws at EndBatch, in the order queued.
    void DrawText(float x, float y, uint32_t argb, const char* text, size_t length);
    void ResetBatch() { batchOpen = false; }
    void EndBatch();

    platform::FontId font = 0;  // 0 when its creation failed
    int32_t style = 0;
    bool batchOpen = false;

private:
    struct QueuedLine {
        int32_t x = 0;
        int32_t y = 0;
        uint32_t argb = 0;
        size_t offset = 0;
        size_t length = 0;
    };
    void OpenBatch() { batchOpen = true; }
    void Flush();

    platform::FontService* service_ = nullptr;
    std::vector<QueuedLine> queued_;
    std::string queuedText_;
};
