/*
 * Turns Windows-1252 bytes into Unicode code points and those into UTF-8, one byte at a time.
 */
#include "platform/fonts.h"

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F; the unassigned ones keep their number.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

// Outside 0x80..0x9F the byte is its own code point, as in Latin-1; 0x80 itself gives kHigh[0],
// 0x20AC.
uint32_t Cp1252CodePoint(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

void Cp1252ToUtf8(const char* text, size_t length, std::string& out) {
    out.clear();
    for (size_t i = 0; i < length; ++i) {
        const uint32_t cp = Cp1252CodePoint(static_cast<unsigned char>(text[i]));
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            // Two bytes: 0xE9 becomes 0xC3 0xA9.
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            // Three bytes are the most needed, as the table stays below 0x10000: 0x20AC becomes
            // 0xE2 0x82 0xAC.
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
}

}  // namespace platform
