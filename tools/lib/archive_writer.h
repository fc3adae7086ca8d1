// Packs the content folders into the data archives that CFileCache reads.
// A developer tool: the game never calls it.
#pragma once

#include <cstdint>
#include <cstdio>

struct ArchiveEntry;

// Packs "interface", "scenes", "sounds" and "text", in this order. Returns
// false when an archive could not be written.
bool BuildArchives();
// Writes "data\<folder>.dat" from the folder below the working directory (the
// folder "data" must exist). Returns the number of files stored; 0 when the
// folder holds no packable file (nothing is written); -1 when the archive
// cannot be created or written (no partial archive is left).
int BuildArchive(const char* folder);

bool IsPackable(const char* fileName);
int CountArchiveFiles(const char* folderPath);
uint32_t RoundUp32(uint32_t size);

// The state of one archive being written.
struct ArchiveBuild {
    FILE* stream = nullptr;
    ArchiveEntry* directory = nullptr;
    int capacity = 0;  // entries counted before writing
    int stored = 0;
    uint32_t dataOffset = 0;
    bool failed = false;  // a write to the archive failed
};
void AddArchiveFolder(ArchiveBuild* build, const char* folderPath);
void AddArchiveFile(ArchiveBuild* build, const char* folderPath, const char* fileName);
