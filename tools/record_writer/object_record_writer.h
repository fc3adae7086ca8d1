// Builds object records byte by byte, little-endian: the primitives, tags,
// the 256-byte name, strings, lists, polygons and sub-chunks, plus raw bytes
// for damaged records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object_record.h"
#include "engine/type_tag.h"

namespace records {

class ObjectRecordWriter {
public:
    ObjectRecordWriter& U8(uint8_t value);
    ObjectRecordWriter& I16(int16_t value);
    ObjectRecordWriter& I32(int32_t value);
    ObjectRecordWriter& U32(uint32_t value);
    ObjectRecordWriter& F32(float value);
    ObjectRecordWriter& Tag(TypeTag tag);
    // 256 bytes: the text (cut to 255) and zero padding.
    ObjectRecordWriter& Name(const std::string& text);
    // Length counting the zero, the bytes, the zero.
    ObjectRecordWriter& String(const std::string& text);
    // Length 0: the field is absent.
    ObjectRecordWriter& AbsentString();
    ObjectRecordWriter& List(const std::vector<ObjectEntry>& entries);
    ObjectRecordWriter& Polygon(const std::vector<ObjectPoint>& points);
    ObjectRecordWriter& Raw(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

// Every field of the base record, with the reader's defaults.
struct BaseRecord {
    std::string name;
    std::string description;  // empty: written absent
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0, roll = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::string eventScript;
    std::vector<ObjectEntry> descriptions;
    std::vector<ObjectEntry> events;
    float scaleX = 1, scaleY = 1, scaleZ = 1;
    std::string visibilityCondition;
    uint8_t reserved = 1;
    uint8_t locked = 0;
    uint8_t ignoreClicks = 0;
    std::string sound;
    uint8_t soundLoop = 0;
    int16_t soundStartFrame = 0;
    int16_t defaultCursor = 0;
    std::vector<ObjectEntry> cursors;
    std::vector<ObjectPoint> polygon;
    uint8_t trailingFlag = 0;
};

// Writes `fieldCount` and then the fields it asks for: none for 0, all 29
// for a count below 0 or above 29.
void WriteBaseRecord(ObjectRecordWriter& out, const BaseRecord& record, int16_t fieldCount = kBaseRecordFields);

struct SpriteChunk {
    int16_t scrollMode = 0;
    float scrollSpeed = 1000.0f;
    float yaw = 0, pitch = 0, roll = 0;
};
struct AnimChunk {
    uint32_t flags = 1;
    float frameRate = 10.0f;
    float interval = 5.0f;
    int16_t loops = 1;
    int16_t framesPerIncrement = 1;
    int16_t startFrame = 0;
    int16_t soundDirection = 0;
};
struct HotSpotChunk {
    std::string mouseOverObject, mouseOverSound, clickSound;
};
struct ItemChunk {
    int16_t partOfSet = 0, bonusOnly = 0, required = 0;
};
struct PathChunk {
    int16_t pathType = 0;
};

// Sub-chunks: the tag, `fieldCount`, then as many fields as the count says
// (all for 0 or below; the first always).
void WriteSpriteChunk(ObjectRecordWriter& out, const SpriteChunk& chunk, int16_t fieldCount = 5);
void WriteAnimChunk(ObjectRecordWriter& out, const AnimChunk& chunk, int16_t fieldCount = 7);
void WriteHotSpotChunk(ObjectRecordWriter& out, const HotSpotChunk& chunk, int16_t fieldCount = 3);
void WriteItemChunk(ObjectRecordWriter& out, const ItemChunk& chunk, int16_t fieldCount = 3);
void WritePathChunk(ObjectRecordWriter& out, const PathChunk& chunk, int16_t fieldCount = 1);

}  // namespace records
