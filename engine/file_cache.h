// Data archives: one per top-level content folder, read whole into memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>

class CFileCache;
extern CFileCache* gFileCache;

class CFileCache {
public:
    CFileCache();
    virtual ~CFileCache();

    // The whole file in new memory (malloc) and its stored, padded size.
    // `path` is rewritten in place when the ".tga" to ".png" fallback applies.
    uint8_t* LoadFile(char* path, int32_t* outSize);
    static void FreeFile(void* block);
    bool FileExists(const char* path);
    bool FindFirst(const char* folderPath);
    // `outName` is a 256-character buffer.
    bool FindNext(const char* folder, char* outName, const char* extension);

    // Filled in by the files work; other code uses only the operations above.
};
