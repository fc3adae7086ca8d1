// A read-only stream over a whole file held by the file cache.
#pragma once

#include <cstddef>
#include <cstdint>

struct MemFile {
    int32_t size = 0;
    uint8_t* data = nullptr;
    int32_t pos = 0;
};

// `path` may be rewritten (".tga" to ".png") by the file cache.
MemFile* MemOpen(char* path, const char* mode);
void MemClose(MemFile* file);
size_t MemRead(void* destination, size_t elementSize, size_t count, MemFile* file);
void MemGetPos(MemFile* file, int32_t* outPos);
void MemSetPos(MemFile* file, int32_t pos);
void MemFileHook(const char* path);
char* MemGets(char* buffer, int n, MemFile* file);
