// Hand-made archive bytes for tests that need archives the packer would never
// write (damaged ones) or exact layouts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file_cache.h"

struct RawEntry {
    std::string name;  // written as is, up to 256 bytes (no terminator when 256)
    uint32_t offset = 0;
    uint32_t storedSize = 0;
    uint32_t exactSize = 0;
};

inline void PutU32(std::string* out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Header with `count`, then the entries, then `data` appended.
inline std::string RawArchive(uint32_t count, const std::vector<RawEntry>& entries, const std::string& data) {
    std::string out(32 + 288 * entries.size(), '\0');
    PutU32(&out, 0, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 32 + 288 * i;
        std::memcpy(&out[at], entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 256));
        PutU32(&out, at + 256, entries[i].offset);
        PutU32(&out, at + 260, entries[i].storedSize);
        PutU32(&out, at + 264, entries[i].exactSize);
    }
    return out + data;
}

// A well-formed archive of the given files (padded like the packer does).
inline std::string PackedArchive(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<RawEntry> entries;
    std::string data;
    uint32_t offset = static_cast<uint32_t>(32 + 288 * files.size());
    for (const auto& [name, bytes] : files) {
        const uint32_t stored = static_cast<uint32_t>((bytes.size() + 31) / 32 * 32);
        entries.push_back({name, offset, stored, static_cast<uint32_t>(bytes.size())});
        std::string padded = bytes;
        padded.resize(stored, '\0');
        data += padded;
        offset += stored;
    }
    return RawArchive(static_cast<uint32_t>(files.size()), entries, data);
}
