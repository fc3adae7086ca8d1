/*
 * Gives whole cached files a stdio-like reading interface. Opening loads the entire file through
 * gFileCache, reads and line reads advance the same position, and closing gives the block back to
 * the cache. MemSetPos stores a position as given; the readers check it against the size and fail
 * when it lies outside.
 */
#include "engine/mem_file.h"

#include <cstring>

#include "engine/file_cache.h"

MemFile* MemOpen(char* path, const char* /*mode*/) {
    if (path == nullptr || path[0] == '\0' || gFileCache == nullptr) return nullptr;
    int32_t size = 0;
    uint8_t* data = gFileCache->LoadFile(path, &size);
    if (data == nullptr) return nullptr;
    auto* file = new MemFile;
    file->size = size;
    file->data = data;
    file->pos = 0;
    return file;
}

void MemClose(MemFile* file) {
    if (file == nullptr) return;
    if (file->data != nullptr) CFileCache::FreeFile(file->data);
    delete file;
}

// All or nothing: when the elements do not all fit, it returns 0 and the position stays. With 10
// bytes left, 3 elements of 4 bytes fail, as 3 > 10 / 4 = 2.
size_t MemRead(void* destination, size_t elementSize, size_t count, MemFile* file) {
    if (file == nullptr || file->data == nullptr || file->pos < 0 || file->pos > file->size) return 0;
    const size_t available = static_cast<size_t>(file->size - file->pos);
    // Guard the product against overflow before comparing it.
    if (elementSize != 0 && count > available / elementSize) return 0;
    const size_t bytes = elementSize * count;
    if (bytes > available) return 0;
    if (bytes != 0) std::memcpy(destination, file->data + file->pos, bytes);
    file->pos += static_cast<int32_t>(bytes);
    return count;
}

void MemGetPos(MemFile* file, int32_t* outPos) {
    if (file != nullptr && outPos != nullptr) *outPos = file->pos;
}

void MemSetPos(MemFile* file, int32_t pos) {
    if (file != nullptr) file->pos = pos;
}

void MemFileHook(const char* /*path*/) {}

char* MemGets(char* buffer, int n, MemFile* file) {
    if (buffer == nullptr || n <= 0 || file == nullptr || file->data == nullptr) return nullptr;
    if (file->pos < 0 || file->pos >= file->size) return nullptr;
    int copied = 0;
    while (file->pos < file->size) {
        const char c = static_cast<char>(file->data[file->pos++]);
        // A line longer than n - 1 characters is cut, but its rest is still consumed, so the next
        // call starts on the next line.
        if (copied < n - 1) buffer[copied++] = c;
        if (c == '\n') break;
    }
    buffer[copied] = '\0';
    return buffer;
}
