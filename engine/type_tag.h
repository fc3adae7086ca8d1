// Four-character codes naming object classes, scene-file chunks and object
// sub-chunks. The first character is the high byte, so a tag reads as its
// text in a hex dump of the value; files store it little-endian, so the bytes
// on disk appear reversed ("BOD2" for '2DOB').
#pragma once

#include <cstdint>

using TypeTag = uint32_t;

constexpr TypeTag MakeTypeTag(const char (&text)[5]) {
    return (TypeTag(uint8_t(text[0])) << 24) | (TypeTag(uint8_t(text[1])) << 16) |
           (TypeTag(uint8_t(text[2])) << 8) | TypeTag(uint8_t(text[3]));
}

// Object classes.
constexpr TypeTag kTagSprite = MakeTypeTag("2DOB");
constexpr TypeTag kTagAnim = MakeTypeTag("2DAN");
constexpr TypeTag kTagHotSpot = MakeTypeTag("SPOT");
constexpr TypeTag kTagItem = MakeTypeTag("ITEM");
constexpr TypeTag kTagPath = MakeTypeTag("PATH");
constexpr TypeTag kTagBink = MakeTypeTag("BINK");
constexpr TypeTag kTagMovie = MakeTypeTag("MOVI");

// Sub-chunks inside object records. The item chunk shares its tag with the
// item class.
constexpr TypeTag kChunkSprite = MakeTypeTag("SPRT");
constexpr TypeTag kChunkAnim = MakeTypeTag("2DSP");
constexpr TypeTag kChunkHotSpot = MakeTypeTag("HOTS");
constexpr TypeTag kChunkItem = MakeTypeTag("ITEM");
constexpr TypeTag kChunkPath = MakeTypeTag("PA7H");
constexpr TypeTag kChunkBink = MakeTypeTag("BNKX");

static_assert(kTagSprite == 0x32444F42u);
