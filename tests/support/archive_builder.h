// Data archives made in tests, in the layout CFileCache reads: a count and
// 28 zero bytes, one 288-byte entry per file (name, offset, stored size,
// exact size), then each file padded with zeros to a multiple of 32. Entry
// names use backslashes ("text\\node1.txt"). RawArchive writes any layout,
// also ones the packer never would (damaged archives).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_cache.h"

struct RawEntry {
    std::string name;  // written as is, up to 256 bytes (no terminator when 256)
    uint32_t offset = 0;
    uint32_t storedSize = 0;
    uint32_t exactSize = 0;
};

// Name and bytes of each file, in directory order.
using ArchiveFiles = std::vector<std::pair<std::string, std::string>>;

inline void PutU32(std::string* out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes as the archive stores them: followed by zeros up to a multiple of 32.
inline std::string Pad32(std::string bytes) {
    bytes.resize((bytes.size() + 31) / 32 * 32, '\0');
    return bytes;
}

// Header with `count`, then the entries, then `data` appended.
inline std::string RawArchive(uint32_t count, const std::vector<RawEntry>& entries, const std::string& data) {
    std::string out(kArchiveHeaderSize + sizeof(ArchiveEntry) * entries.size(), '\0');
    PutU32(&out, 0, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = kArchiveHeaderSize + sizeof(ArchiveEntry) * i;
        std::memcpy(&out[at], entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 256));
        PutU32(&out, at + 256, entries[i].offset);
        PutU32(&out, at + 260, entries[i].storedSize);
        PutU32(&out, at + 264, entries[i].exactSize);
    }
    return out + data;
}

// The entries the packer would write for these files.
inline std::vector<RawEntry> PackedEntries(const ArchiveFiles& files) {
    std::vector<RawEntry> entries;
    uint32_t offset = static_cast<uint32_t>(kArchiveHeaderSize + sizeof(ArchiveEntry) * files.size());
    for (const auto& [name, bytes] : files) {
        const uint32_t stored = static_cast<uint32_t>((bytes.size() + 31) / 32 * 32);
        entries.push_back({name, offset, stored, static_cast<uint32_t>(bytes.size())});
        offset += stored;
    }
    return entries;
}

// A well-formed archive of the given files, laid out as the packer does.
inline std::string PackedArchive(const ArchiveFiles& files) {
    const std::vector<RawEntry> entries = PackedEntries(files);
    std::string data;
    for (const auto& file : files) data += Pad32(file.second);
    return RawArchive(static_cast<uint32_t>(files.size()), entries, data);
}

// Writes data/<folder>.dat below the working directory (making "data" when
// it is missing); aborts when it cannot, as no test can go on without it.
inline void WriteArchive(const std::string& folder, const ArchiveFiles& files) {
    std::filesystem::create_directories("data");
    const std::string bytes = PackedArchive(files);
    std::ofstream out(std::filesystem::path("data") / (folder + ".dat"), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::abort();
}
