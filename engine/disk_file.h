// Loose files on disk and whole-block reads and writes of records.
#pragma once

#include <cstdint>
#include <cstdio>

// Whether a loose file exists. Content paths resolve case-insensitively and
// never leave the content folder; absolute paths (the save files) are looked
// up as they stand.
bool DiskFileExists(const char* path);
// One 4-byte little-endian integer; the value is 0 when the read fails.
size_t ReadInt(int32_t* value, FILE* stream);
int WriteBlock(const void* data, size_t length, FILE* stream);
int ReadBlock(void* buffer, size_t length, FILE* stream);
