/*
 * Loads a sprite record and then an optional path chunk; without the chunk, pathType keeps its
 * value and loading still succeeds.
 */
#include "engine/path.h"

CPath::CPath() {
    typeTag = kTagPath;
    position = {400.0f, 300.0f, 5000.0f};
}

bool CPath::Load(MemFile* file) {
    if (!CSprite::Load(file)) return false;
    ObjectRecord record(file);
    int16_t count = 0;
    if (!record.EnterChunk(kChunkPath, count)) return !record.Failed();
    ChunkFields fields(count);
    (void)fields;
    record.ReadI16(pathType);
    return !record.Failed();
}
