#include "engine/file_cache.h"



#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/names.h"
#include "engine/text_util.h"
#include "platform/files.h"

CFileCache* gFileCache = nullptr;

namespace {

// Paths are handled in fixed 256-byte buffers; longer ones are cut.
void CopyPath(char (&out)[256], const char* path) { CopyCut(out, sizeof out, path); }

uint32_t NameHash(const char* name) {
    uint32_t hash = 2166136261u;  // FNV-1a over the lower-cased bytes
    for (; *name != '\0'; ++name) {
        hash ^= static_cast<unsigned char>(FoldCase(*name));
        hash *= 16777619u;
    }
    return hash;
}

void BuildIndex(CachedArchive* archive) {
    size_t size = 1;
    while (size < archive->entries.size() * 2) size *= 2;
    archive->index.assign(size, ArchiveSlot{});
    const size_t mask = size - 1;
    for (size_t i = 0; i < archive->entries.size(); ++i) {
        const char* name = archive->entries[i].name;
        const uint32_t hash = NameHash(name);
        size_t at = hash & mask;
        bool duplicate = false;
        for (; archive->index[at].entry >= 0; at = (at + 1) & mask) {
            const ArchiveSlot& slot = archive->index[at];
            if (slot.hash == hash && NamesEqual(archive->entries[static_cast<size_t>(slot.entry)].name, name)) {
                duplicate = true;  // the first entry of a name is the one found
                break;
            }
        }
        if (!duplicate) archive->index[at] = ArchiveSlot{hash, static_cast<int32_t>(i)};
    }
}

// The text before the first backslash.
void FirstComponent(char (&out)[256], const char* path) {
    CopyPath(out, path);
    if (char* slash = std::strchr(out, '\\')) *slash = '\0';
}

const ArchiveEntry* FindEntry(const char* path, const CachedArchive* archive) {
    if (archive == nullptr) return nullptr;
    if (archive->index.empty()) return nullptr;
    const uint32_t hash = NameHash(path);
    const size_t mask = archive->index.size() - 1;
    for (size_t at = hash & mask; archive->index[at].entry >= 0; at = (at + 1) & mask) {
        const ArchiveSlot& slot = archive->index[at];
        const ArchiveEntry& entry = archive->entries[static_cast<size_t>(slot.entry)];
        if (slot.hash == hash && NamesEqual(entry.name, path)) return &entry;
    }
    return nullptr;
}

bool ReadAt(FILE* file, uint8_t* block, uint32_t length, uint32_t offset) {
    return platform::ReadFileAt(file, block, length, offset);
}

// Reads the directory; an archive whose directory cannot be trusted keeps no
// entries, so it stays open and is not reopened on every request.
void ReadDirectory(CachedArchive* archive) {
    const std::optional<uint64_t> size = platform::OpenFileSize(archive->file);
    if (!size) {
        DebugLog("CacheFile (%s): cannot size the archive", archive->name);
        return;
    }
    const uint64_t fileSize = *size;

    unsigned char countBytes[4];
    uint32_t count = 0;
    if (std::fread(countBytes, sizeof countBytes, 1, archive->file) == 1) {
        count = static_cast<uint32_t>(countBytes[0]) | (static_cast<uint32_t>(countBytes[1]) << 8) |
                (static_cast<uint32_t>(countBytes[2]) << 16) | (static_cast<uint32_t>(countBytes[3]) << 24);
    }
    if (count == 0) return;
    if (count > kArchiveMaxEntries) {
        DebugLog("CacheFile (%s): %u entries is more than an archive can hold", archive->name, count);
        return;
    }
    if (kArchiveHeaderSize + uint64_t{count} * sizeof(ArchiveEntry) > fileSize) {
        DebugLog("CacheFile (%s): the directory of %u entries runs past the end of the file", archive->name,
                 count);
        return;
    }
    std::vector<ArchiveEntry> entries(count);
    if (std::fseek(archive->file, kArchiveHeaderSize, SEEK_SET) != 0 ||
        std::fread(entries.data(), sizeof(ArchiveEntry), count, archive->file) != count) {
        DebugLog("CacheFile (%s): the directory cannot be read", archive->name);
        return;
    }

    archive->entries.reserve(count);
    for (ArchiveEntry& entry : entries) {
        entry.name[sizeof entry.name - 1] = '\0';
        // Sizes are handed out as int32.
        if (uint64_t{entry.offset} + entry.storedSize > fileSize || entry.storedSize > INT32_MAX) {
            DebugLog("CacheFile (%s): entry %s lies outside the file", archive->name, entry.name);
            continue;
        }
        archive->entries.push_back(entry);
    }
    archive->count = static_cast<int32_t>(archive->entries.size());
    BuildIndex(archive);
}

}  // namespace

CFileCache::CFileCache() { gFileCache = this; }

CFileCache::~CFileCache() {
    while (!archives.empty()) {
        CachedArchive* archive = archives.front();
        archives.pop_front();
        if (archive->file != nullptr) std::fclose(archive->file);
        delete archive;
    }
    if (gFileCache == this) gFileCache = nullptr;
}

CachedArchive* CFileCache::CacheFile(const char* folder) {
    char archivePath[300];
    std::snprintf(archivePath, sizeof archivePath, "data//%s.dat", folder);
    DebugLog("CacheFile (%s)", folder);
    FILE* file = platform::OpenContentFile(archivePath, "rb");
    if (file == nullptr) return nullptr;

    // Every read is one whole file or the directory; a stream buffer would
    // only add a copy.
    std::setvbuf(file, nullptr, _IONBF, 0);
    auto* archive = new CachedArchive;
    std::snprintf(archive->name, sizeof archive->name, "%s", folder);
    archive->file = file;
    ReadDirectory(archive);
    archives.push_back(archive);
    return archive;
}

bool CFileCache::ArchiveMatches(const char* path, const CachedArchive* archive) {
    if (path == nullptr || archive == nullptr) return false;
    const size_t length = std::strlen(archive->name);
    if (length < 2) return false;  // the last character is never compared
    char local[256];
    CopyPath(local, path);
    const char* p = local[0] == '\\' ? local + 1 : local;
    for (size_t i = 0; i + 1 < length; ++i) {
        if (p[i] == '\0') return false;
        if (FoldCase(p[i]) != FoldCase(archive->name[i])) return false;
    }
    return true;
}

bool CFileCache::EntryExists(const char* path, const CachedArchive* archive) {
    if (path == nullptr) return false;
    char local[256];
    CopyPath(local, path);
    return FindEntry(local, archive) != nullptr;
}

uint8_t* CFileCache::ReadEntry(const char* path, CachedArchive* archive, int32_t* outSize) {
    if (path == nullptr || archive == nullptr) return nullptr;
    char local[256];
    CopyPath(local, path);
    const ArchiveEntry* entry = FindEntry(local, archive);
    if (entry == nullptr) return nullptr;
    // An empty file still gets a block of its own, so null keeps meaning "missing".
    auto* block = static_cast<uint8_t*>(std::malloc(entry->storedSize != 0 ? entry->storedSize : 1));
    if (block == nullptr) return nullptr;
    // One positioned read of the stream's descriptor: the whole file at once.
    if (!ReadAt(archive->file, block, entry->storedSize, entry->offset)) {
        DebugLog("ReadEntry (%s): short read", local);
        std::free(block);
        return nullptr;
    }
    if (outSize != nullptr) *outSize = static_cast<int32_t>(entry->storedSize);
    return block;
}

CachedArchive* CFileCache::OpenArchiveFor(const char* path) {
    char folder[256];
    FirstComponent(folder, path);
    // A record whose name is too short to match any path would otherwise be
    // opened and appended again on every request.
    for (CachedArchive* archive : archives)
        if (NamesEqual(archive->name, folder)) return archive;
    return CacheFile(folder);
}

uint8_t* CFileCache::LoadFile(char* path, int32_t* outSize) {
    if (path == nullptr) return nullptr;
    char local[256];
    CopyPath(local, path);

    bool anyMatch = false;
    for (CachedArchive* archive : archives) {
        if (!ArchiveMatches(local, archive)) continue;
        anyMatch = true;
        if (uint8_t* block = ReadEntry(local, archive, outSize)) return block;
    }

    if (ContainsNoCase(local, ".tga")) {
        const size_t pathLength = std::strlen(path);
        if (pathLength >= 4) std::memcpy(path + pathLength - 4, ".png", 4);
        const size_t localLength = std::strlen(local);
        if (localLength >= 4) std::memcpy(local + localLength - 4, ".png", 4);
        for (CachedArchive* archive : archives)
            if (ArchiveMatches(local, archive)) return ReadEntry(local, archive, outSize);
    }

    if (anyMatch) return nullptr;  // an open archive without the entry: never reopened
    CachedArchive* archive = OpenArchiveFor(local);
    return archive != nullptr ? ReadEntry(local, archive, outSize) : nullptr;
}

void CFileCache::FreeFile(void* block) { std::free(block); }

bool CFileCache::FileExists(const char* path) {
    if (path == nullptr) return false;
    for (CachedArchive* archive : archives)
        if (ArchiveMatches(path, archive)) return EntryExists(path, archive);
    CachedArchive* archive = OpenArchiveFor(path);
    return archive != nullptr && EntryExists(path, archive);
}

bool CFileCache::FindFirst(const char* folderPath) {
    findIndex = 0;
    findArchive = nullptr;
    if (folderPath == nullptr) return false;
    for (CachedArchive* archive : archives) {
        if (ArchiveMatches(folderPath, archive)) {
            findArchive = archive;
            return true;
        }
    }
    findArchive = OpenArchiveFor(folderPath);
    return findArchive != nullptr;
}

bool CFileCache::FindNext(const char* folder, char* outName, const char* extension) {
    if (findArchive == nullptr || outName == nullptr) return false;
    if (folder == nullptr) folder = "";
    if (extension == nullptr) extension = "";
    for (int32_t i = findIndex; i < findArchive->count; ++i) {
        const ArchiveEntry& entry = findArchive->entries[static_cast<size_t>(i)];
        if (ContainsNoCase(entry.name, extension) && ContainsNoCase(entry.name, folder)) {
            std::memcpy(outName, entry.name, sizeof entry.name);
            findIndex = static_cast<int16_t>(i + 1);
            return true;
        }
    }
    return false;
}
