/*
 * Looks up loose files by path and moves whole records to and from open streams, where a null
 * stream or a partial transfer counts as failure.
 */
#include "engine/disk_file.h"

#include "engine/names.h"
#include "platform/files.h"

bool DiskFileExists(const char* path) {
    if (path == nullptr) return false;
    // The game state's own files: absolute paths in the per-user save folder,
    // taken as they stand (no case folding, no length cut).
    if (path[0] == '/') return platform::IsRegularFile(path);
    char local[256];
    CopyCut(local, sizeof local, path);
    return platform::ContentFileExists(local);
}

size_t ReadInt(int32_t* value, FILE* stream) {
    unsigned char bytes[4];
    if (stream == nullptr || std::fread(bytes, sizeof bytes, 1, stream) != 1) {
        if (value != nullptr) *value = 0;
        return 0;
    }
    // Built byte by byte, so the machine's own byte order has no part in it: 2C 01 00 00 reads as
    // 300.
    const uint32_t v = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                       (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    if (value != nullptr) *value = static_cast<int32_t>(v);
    return 1;
}

int WriteBlock(const void* data, size_t length, FILE* stream) {
    if (stream == nullptr || (data == nullptr && length != 0)) return 0;
    // fwrite returns 0 for a zero length, which would look like a failure, so an empty block
    // succeeds here.
    if (length == 0) return 1;
    return std::fwrite(data, length, 1, stream) == 1 ? 1 : 0;
}

int ReadBlock(void* buffer, size_t length, FILE* stream) {
    if (stream == nullptr || (buffer == nullptr && length != 0)) return 0;
    if (length == 0) return 1;
    // A failed read may already have overwritten part of the buffer.
    return std::fread(buffer, length, 1, stream) == 1 ? 1 : 0;
}
