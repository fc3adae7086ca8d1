/*
 * Decodes object records from a MemFile, with a failure flag that lasts. Numbers and names go
 * through ReadBytes, which checks that the whole field fits before it copies and advances. Strings
 * and polygons check their contents themselves and go back to their length field when these do not
 * fit. As later reads fail too, a caller may read several fields and test Failed once.
 */
#include "engine/object_record.h"

#include <cstring>

bool ObjectRecord::Fail() {
    failed_ = true;
    return false;
}

bool ObjectRecord::ReadBytes(void* destination, size_t size) {
    if (failed_ || !file_ || !file_->data) return Fail();
    // The position is checked before the subtraction, which could otherwise go negative and become
    // a huge size_t.
    if (file_->pos < 0 || file_->pos > file_->size || size_t(file_->size - file_->pos) < size) return Fail();
    if (size) std::memcpy(destination, file_->data + file_->pos, size);
    file_->pos += int32_t(size);
    return true;
}

bool ObjectRecord::ReadU8(uint8_t& value) { return ReadBytes(&value, 1); }

bool ObjectRecord::ReadI16(int16_t& value) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    // Built from single bytes, so the host's byte order does not matter: FE FF gives 0xFFFE, which
    // is -2.
    value = int16_t(uint16_t(b[0] | (b[1] << 8)));
    return true;
}

bool ObjectRecord::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool ObjectRecord::ReadI32(int32_t& value) {
    uint32_t raw = 0;
    if (!ReadU32(raw)) return false;
    value = int32_t(raw);
    return true;
}

bool ObjectRecord::ReadFloat(float& value) {
    uint32_t raw = 0;
    if (!ReadU32(raw)) return false;
    std::memcpy(&value, &raw, sizeof value);
    return true;
}

bool ObjectRecord::ReadName(char (&name)[kObjectNameSize]) {
    // Read into a local buffer first, so that a failed read leaves the caller's name untouched.
    char buffer[kObjectNameSize];
    if (!ReadBytes(buffer, sizeof buffer)) return false;
    buffer[kObjectNameSize - 1] = '\0';
    std::memcpy(name, buffer, sizeof buffer);
    return true;
}

bool ObjectRecord::ReadString(std::string& text) {
    const int32_t start = file_ ? file_->pos : 0;
    int16_t length = 0;
    if (!ReadI16(length)) return false;
    if (length <= 0) return true;
    if (failed_ || file_->pos > file_->size || file_->size - file_->pos < length) {
        // The whole field goes, length included.
        file_->pos = start;
        return Fail();
    }
    const char* bytes = reinterpret_cast<const char*>(file_->data + file_->pos);
    // The text stops at the first zero, but the position moves by the full length: five bytes
    // holding "ab", a zero and "xy" give "ab" and advance 5.
    text.assign(bytes, strnlen(bytes, size_t(length)));
    file_->pos += length;
    return true;
}

bool ObjectRecord::ReadList(std::vector<ObjectEntry>& entries) {
    int16_t count = 0;
    if (!ReadI16(count)) return false;
    for (int16_t i = 0; i < count; ++i) {
        // A fresh entry each round, since ReadString leaves its text alone for an absent string.
        // Entries added before a failure stay in the list.
        ObjectEntry entry;
        if (!ReadString(entry.condition) || !ReadString(entry.text)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

bool ObjectRecord::ReadPolygon(std::vector<ObjectPoint>& points) {
    const int32_t start = file_ ? file_->pos : 0;
    int16_t count = 0;
    if (!ReadI16(count)) return false;
    if (count <= 0) return true;
    // Each point takes 8 bytes. With all of them checked here, the reads in the loop cannot fail;
    // the product is at most 32767 * 8 = 262136.
    if (file_->size - file_->pos < int32_t(count) * 8) {
        file_->pos = start;
        return Fail();
    }
    points.reserve(points.size() + size_t(count));
    for (int16_t i = 0; i < count; ++i) {
        ObjectPoint point;
        ReadI32(point.x);
        ReadI32(point.y);
        points.push_back(point);
    }
    return true;
}

bool ObjectRecord::EnterChunk(TypeTag tag, int16_t& fieldCount) {
    // An earlier failure returns here, so clearing the flag below undoes only the failure of this
    // tag read.
    if (failed_ || !file_ || !file_->data) return false;
    const int32_t start = file_->pos;
    uint32_t found = 0;
    if (!ReadU32(found) || found != tag) {
        // Not ours: the next reader or object gets these bytes.
        failed_ = false;
        file_->pos = start;
        return false;
    }
    return ReadI16(fieldCount);
}
