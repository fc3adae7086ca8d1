/*
 * Serialises object records into a growing little-endian buffer. The writer's methods append and
 * return the writer, so chained calls read in file order. The record and chunk functions below
 * list their fields as closures and run the first `fieldCount` of them, which lets one function
 * make full and shortened records. The count is stored exactly as given, even when the number of
 * fields written differs from it.
 */
#include "tools/record_writer/object_record_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace records {

ObjectRecordWriter& ObjectRecordWriter::U8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

// Shifting is done on the unsigned value, so negative numbers keep their two's complement bytes:
// -2 becomes FE FF.
ObjectRecordWriter& ObjectRecordWriter::I16(int16_t value) {
    const auto raw = uint16_t(value);
    bytes_.push_back(uint8_t(raw));
    bytes_.push_back(uint8_t(raw >> 8));
    return *this;
}

// Lowest byte first: 0x12345678 becomes 78 56 34 12.
ObjectRecordWriter& ObjectRecordWriter::U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(value >> (8 * i)));
    return *this;
}

ObjectRecordWriter& ObjectRecordWriter::I32(int32_t value) { return U32(uint32_t(value)); }

// The float's bits are copied, not its value converted: 1.0f is 0x3F800000 and is written as 00 00
// 80 3F.
ObjectRecordWriter& ObjectRecordWriter::F32(float value) {
    uint32_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return U32(raw);
}

ObjectRecordWriter& ObjectRecordWriter::Tag(TypeTag tag) { return U32(tag); }

// The field has the same size for any text and ends in at least one zero: "door" takes 4 bytes and
// 252 zeros, while 300 characters are cut to 255 and one zero.
ObjectRecordWriter& ObjectRecordWriter::Name(const std::string& text) {
    const size_t length = std::min<size_t>(text.size(), kObjectNameSize - 1);
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + long(length));
    bytes_.insert(bytes_.end(), kObjectNameSize - length, 0);
    return *this;
}

// "abc" becomes 04 00 61 62 63 00. An empty text still has length 1 and its zero, which differs
// from the length 0 of AbsentString. The 16-bit length stays positive up to 32766 characters.
ObjectRecordWriter& ObjectRecordWriter::String(const std::string& text) {
    I16(int16_t(text.size() + 1));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return U8(0);
}

ObjectRecordWriter& ObjectRecordWriter::AbsentString() { return I16(0); }

// Entries use String directly, so an empty condition or text is written as present and empty, not
// absent. An empty list is just the zero count.
ObjectRecordWriter& ObjectRecordWriter::List(const std::vector<ObjectEntry>& entries) {
    I16(int16_t(entries.size()));
    for (const ObjectEntry& entry : entries) String(entry.condition).String(entry.text);
    return *this;
}

// Each point takes 8 bytes after the 2-byte count, so a triangle is 26 bytes.
ObjectRecordWriter& ObjectRecordWriter::Polygon(const std::vector<ObjectPoint>& points) {
    I16(int16_t(points.size()));
    for (const ObjectPoint& point : points) I32(point.x).I32(point.y);
    return *this;
}

ObjectRecordWriter& ObjectRecordWriter::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

namespace {

ObjectRecordWriter& OptionalString(ObjectRecordWriter& out, const std::string& text) {
    return text.empty() ? out.AbsentString() : out.String(text);
}

// Writes the first fields of a list of writers as the count asks.
void WriteFields(const std::vector<std::function<void()>>& fields, int count) {
    // With five fields, a count of 3 writes three, while 0, -1 and 9 all write five.
    const size_t n = count <= 0 ? fields.size() : std::min<size_t>(size_t(count), fields.size());
    for (size_t i = 0; i < n; ++i) fields[i]();
}

}  // namespace

void WriteBaseRecord(ObjectRecordWriter& out, const BaseRecord& r, int16_t fieldCount) {
    out.I16(fieldCount);
    // Zero has to leave here, because WriteFields would take it as a request for all fields.
    if (fieldCount == 0) return;
    // The order of this list is the order in the file, and a shortened record is a prefix of it.
    // Moving or inserting an entry shifts every later field; note that scaleX stands apart from
    // scaleY and scaleZ. The closures refer to `out` and `r` and run before this function returns.
    const std::vector<std::function<void()>> fields = {
        [&] { out.Name(r.name); },
        [&] { OptionalString(out, r.description); },
        [&] { out.F32(r.x); },
        [&] { out.F32(r.y); },
        [&] { out.F32(r.z); },
        [&] { out.F32(r.yaw); },
        [&] { out.F32(r.pitch); },
        [&] { out.F32(r.roll); },
        [&] { out.I32(r.left); },
        [&] { out.I32(r.top); },
        [&] { out.I32(r.right); },
        [&] { out.I32(r.bottom); },
        [&] { OptionalString(out, r.eventScript); },
        [&] { out.List(r.descriptions); },
        [&] { out.List(r.events); },
        [&] { out.F32(r.scaleX); },
        [&] { OptionalString(out, r.visibilityCondition); },
        [&] { out.F32(r.scaleY); },
        [&] { out.F32(r.scaleZ); },
        [&] { out.U8(r.reserved); },
        [&] { out.U8(r.locked); },
        [&] { out.U8(r.ignoreClicks); },
        [&] { OptionalString(out, r.sound); },
        [&] { out.U8(r.soundLoop); },
        [&] { out.I16(r.soundStartFrame); },
        [&] { out.I16(r.defaultCursor); },
        [&] { out.List(r.cursors); },
        [&] { out.Polygon(r.polygon); },
        [&] { out.U8(r.trailingFlag); },
    };
    // A count above the full record becomes 0, which means all: a count of 40 is stored as 40 but
    // followed by the 29 fields.
    WriteFields(fields, fieldCount > kBaseRecordFields ? 0 : fieldCount);
}

// Unlike in the base record, a count of 0 here does not mean an empty chunk: 0 is stored and all
// five fields follow.
void WriteSpriteChunk(ObjectRecordWriter& out, const SpriteChunk& c, int16_t fieldCount) {
    out.Tag(kChunkSprite).I16(fieldCount);
    WriteFields({[&] { out.I16(c.scrollMode); }, [&] { out.F32(c.scrollSpeed); }, [&] { out.F32(c.yaw); },
                 [&] { out.F32(c.pitch); }, [&] { out.F32(c.roll); }},
                fieldCount);
}

// With a count of 2 the chunk is 14 bytes: the tag, the count, flags and frameRate.
void WriteAnimChunk(ObjectRecordWriter& out, const AnimChunk& c, int16_t fieldCount) {
    out.Tag(kChunkAnim).I16(fieldCount);
    WriteFields({[&] { out.U32(c.flags); }, [&] { out.F32(c.frameRate); }, [&] { out.F32(c.interval); },
                 [&] { out.I16(c.loops); }, [&] { out.I16(c.framesPerIncrement); },
                 [&] { out.I16(c.startFrame); }, [&] { out.I16(c.soundDirection); }},
                fieldCount);
}

// Empty names still take their place as 2-byte zero lengths, so a full chunk without any names is
// 12 bytes.
void WriteHotSpotChunk(ObjectRecordWriter& out, const HotSpotChunk& c, int16_t fieldCount) {
    out.Tag(kChunkHotSpot).I16(fieldCount);
    WriteFields({[&] { OptionalString(out, c.mouseOverObject); }, [&] { OptionalString(out, c.mouseOverSound); },
                 [&] { OptionalString(out, c.clickSound); }},
                fieldCount);
}

void WriteItemChunk(ObjectRecordWriter& out, const ItemChunk& c, int16_t fieldCount) {
    out.Tag(kChunkItem).I16(fieldCount);
    WriteFields({[&] { out.I16(c.partOfSet); }, [&] { out.I16(c.bonusOnly); }, [&] { out.I16(c.required); }},
                fieldCount);
}

// With a single field in the list, pathType is written whatever the count says.
void WritePathChunk(ObjectRecordWriter& out, const PathChunk& c, int16_t fieldCount) {
    out.Tag(kChunkPath).I16(fieldCount);
    WriteFields({[&] { out.I16(c.pathType); }}, fieldCount);
}

}  // namespace records
