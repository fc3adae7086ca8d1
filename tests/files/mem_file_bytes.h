// A MemFile over a copy of some bytes, as the file cache would hand it out;
// MemClose frees it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/mem_file.h"

inline MemFile* MakeMemFile(const std::string& bytes) {
    auto* file = new MemFile;
    file->size = static_cast<int32_t>(bytes.size());
    file->data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty()) std::memcpy(file->data, bytes.data(), bytes.size());
    return file;
}
