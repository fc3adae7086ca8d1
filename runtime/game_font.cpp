/*
 * Wraps fonts of the platform's font service and batches the lines drawn with them. Measuring or
 * drawing opens a batch, DrawText only queues, and the lines reach the device when EndBatch or a
 * full queue calls Flush. LoadFonts hands the font files to the service first and then rebuilds
 * the interface's numbered fonts and colours from the font table.
 */
#include "runtime/game_font.h"

#include <cstring>

#include "engine/debug_log.h"
#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/text_util.h"
#include "platform/services.h"
#include "runtime/interface.h"
#include "runtime/interface_text.h"

namespace {

constexpr const char* kFontFolder = "interface\\fonts";
// A caller that never closes its text bracket would grow the batch forever;
// past this many lines it is drawn at once.
constexpr size_t kMaxQueuedLines = 4096;

}  // namespace

int32_t PixelHeightForPoints(int32_t pointSize) {
    // Rounded half away from zero, the way the system's multiply-divide does.
    const int64_t n = int64_t(pointSize) * 96;
    // Adding half the divisor before the truncating division rounds: 11 points give 1056 + 36 =
    // 1092, and 1092 / 72 is 15. The 64-bit product cannot overflow.
    return int32_t((n + (n < 0 ? -36 : 36)) / 72);
}

CGameFont::CGameFont(const char* face, int32_t pointSize, int32_t styleFlags) : style(styleFlags) {
    service_ = platform::GetServices().fonts;
    // Without a service, font stays 0, and measuring and drawing then return at once.
    if (service_ == nullptr) return;
    font = service_->CreateFont(face ? face : "", PixelHeightForPoints(pointSize), (style & font_style::kBold) != 0,
                                (style & font_style::kItalic) != 0);
    queued_.reserve(64);
    queuedText_.reserve(1024);
}

CGameFont::~CGameFont() {
    if (service_ != nullptr && font != 0) service_->DestroyFont(font);
}

// The service owns every device resource of its fonts and follows the
// device itself; the interface passes the calls on to it once.
void CGameFont::OnLostDevice() {}
void CGameFont::OnResetDevice() {}

// Leaves out untouched when there is no font or no text, so the caller should set it beforehand.
void CGameFont::MeasureText(const char* text, size_t length, TextSize& out) {
    if (font == 0 || text == nullptr) return;
    if (!batchOpen) OpenBatch();
    const platform::TextExtent extent = service_->MeasureText(font, text, length);
    out.width = extent.width;
    out.height = extent.height;
}

void CGameFont::MeasureText(const char* text, TextSize& out) {
    MeasureText(text, text ? std::strlen(text) : 0, out);
}

void CGameFont::DrawText(float x, float y, uint32_t argb, const char* text, size_t length) {
    if (font == 0 || text == nullptr) return;
    if (!batchOpen) OpenBatch();
    if (queued_.size() >= kMaxQueuedLines) Flush();
    QueuedLine line;
    line.x = int32_t(x);
    line.y = int32_t(y);
    line.argb = argb;
    // Taken after the possible Flush above, which empties the text and restarts offsets at 0. An
    // offset is stored because appending may move the buffer: after "Hi" at 0, the next line
    // starts at 2.
    line.offset = queuedText_.size();
    line.length = length;
    queuedText_.append(text, length);
    queued_.push_back(line);
}

void CGameFont::EndBatch() {
    if (!batchOpen) return;
    Flush();
    batchOpen = false;
}

void CGameFont::Flush() {
    if (gDevice != nullptr && service_ != nullptr && font != 0) {
        for (const QueuedLine& line : queued_)
            service_->DrawText(font, *gDevice, line.x, line.y, line.argb, queuedText_.data() + line.offset,
                               line.length);
    }
    // Emptied even when nothing could be drawn, so lines do not pile up while there is no device.
    queued_.clear();
    queuedText_.clear();
}

void CInterface::LoadFonts() {
    platform::FontService* service = platform::GetServices().fonts;
    if (gFileCache != nullptr) {
        gFileCache->FindFirst(kFontFolder);
        char name[256];
        while (gFileCache->FindNext(kFontFolder, name, ".ttf")) {
            int32_t size = 0;
            uint8_t* data = gFileCache->LoadFile(name, &size);
            // Its faces are drawn in the default face; the log says which file.
            if (service != nullptr && (data == nullptr || size <= 0 || service->AddFontMemory(data, size_t(size)) == 0))
                DebugLog("CInterface::LoadFonts - CANNOT READ FONT - %s", name);
            CFileCache::FreeFile(data);
        }
    }

    FontTable table;
    if (MemFile* file = OpenTextFile(kFontTablePath)) {
        ReadFontTable(file, table);
        MemClose(file);
    }
    // Every slot is emptied first, so a reload with a shorter table leaves no old font behind its
    // end.
    for (int i = 0; i < kMaxFonts; ++i) {
        delete fonts[i];
        fonts[i] = nullptr;
        fontStyles[i] = 0;
    }
    for (int i = 0; i < table.fontCount; ++i) {
        fonts[i] = new CGameFont(table.fonts[i].face, table.fonts[i].pointSize, table.fonts[i].style);
        fontStyles[i] = table.fonts[i].style;
    }
    for (int i = 0; i < kMaxColours; ++i) colours[i] = i < table.colourCount ? table.colours[i] : 0;
}
