// Reading object records: little-endian numbers, the fixed 256-byte name,
// length-prefixed strings, condition lists, polygons and tagged sub-chunks.
// Every field is read whole or not at all; the first field that does not fit
// in the data stops the reader, and every later read fails without reading,
// so a damaged record never picks up bytes that belong to something else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mem_file.h"
#include "engine/type_tag.h"

// One {condition, text} entry of a description, event or cursor list.
struct ObjectEntry {
    std::string condition;
    std::string text;
};

struct ObjectPoint {
    int32_t x = 0;
    int32_t y = 0;
};

constexpr int kObjectNameSize = 256;
// Fields of the base record; a count outside 0..29 reads all of them.
constexpr int kBaseRecordFields = 29;

class ObjectRecord {
public:
    explicit ObjectRecord(MemFile* file) : file_(file) {}

    bool Failed() const { return failed_; }
    MemFile* File() const { return file_; }

    bool ReadU8(uint8_t& value);
    bool ReadI16(int16_t& value);
    bool ReadI32(int32_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadFloat(float& value);
    // 256 bytes; the copy is always terminated within the field.
    bool ReadName(char (&name)[kObjectNameSize]);
    // A 16-bit length counting the terminating zero, then the bytes. A length
    // of 0 or less is an absent string: nothing follows and `text` is left as
    // it was. The text ends at its first zero byte or at the field's end.
    bool ReadString(std::string& text);
    // A 16-bit entry count, then {condition, text} string pairs; an absent
    // string in an entry reads as empty.
    bool ReadList(std::vector<ObjectEntry>& entries);
    // A 16-bit point count, then that many pairs of 32-bit x, y.
    bool ReadPolygon(std::vector<ObjectPoint>& points);

    // A sub-chunk: when the next 32 bits are `tag`, consumes the tag and the
    // chunk's field count and returns true. Otherwise (another tag, or the
    // data ends) the position is restored and nothing is read.
    bool EnterChunk(TypeTag tag, int16_t& fieldCount);

private:
    bool ReadBytes(void* destination, size_t size);
    bool Fail();

    MemFile* file_;
    bool failed_ = false;
};

// Counts the fields of a sub-chunk: the first is always read; after each
// field, Next says whether the chunk goes on. A count of 0 or below reads the
// whole chunk.
class ChunkFields {
public:
    explicit ChunkFields(int16_t count) : count_(count) {}
    bool Next() {
        ++read_;
        return count_ <= 0 || read_ < count_;
    }

private:
    int16_t count_;
    int read_ = 0;
};
