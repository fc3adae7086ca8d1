// Data archives: one per top-level content folder, read whole into memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CFileCache;
extern CFileCache* gFileCache;

// One directory entry of an archive file, stored as is (little-endian).
#pragma pack(push, 1)
struct ArchiveEntry {
    char name[256];       // backslash path, top folder first, zero-terminated
    uint32_t offset;      // from the start of the archive
    uint32_t storedSize;  // exact size rounded up to 32; what the reader returns
    uint32_t exactSize;
    uint8_t reserved[20];
};
#pragma pack(pop)
static_assert(sizeof(ArchiveEntry) == 288);

constexpr uint32_t kArchiveHeaderSize = 32;
constexpr uint32_t kArchiveMaxEntries = 32767;  // entries are addressed with int16 indices

// One slot of an archive's name index (open addressing).
struct ArchiveSlot {
    uint16_t tag;    // the high bits of the lower-cased name's hash
    uint16_t entry;  // the entry's index + 1; 0: empty (so an empty index is zeroed memory)
};

struct CachedArchive {
    char name[256] = {};  // the folder it was opened for
    FILE* file = nullptr;
    int32_t count = 0;
    // `count` entries: the directory read straight into place, less the
    // entries that point outside the file.
    std::unique_ptr<ArchiveEntry[]> entries;
    // Finds the first entry of a name without walking the directory; kept
    // compact because a lookup runs right after a large read has pushed
    // everything else out of the caches. A power of two of slots, at least
    // twice the entries; null when the directory was not read.
    std::unique_ptr<ArchiveSlot[]> index;
    size_t indexMask = 0;  // the number of slots less one
    // What was wrong with the directory, for messages; empty when it was
    // read whole.
    std::string damage;
    // The file's size is 0.
    bool empty = false;
};

// Where a file lies in an open archive, for reading it later.
struct ArchivedFile {
    FILE* file = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;  // the stored, padded size LoadFile returns
};

class CFileCache {
public:
    CFileCache();
    virtual ~CFileCache();
    CFileCache(const CFileCache&) = delete;
    CFileCache& operator=(const CFileCache&) = delete;

    // The whole file in new memory (malloc) and its stored, padded size.
    // `path` is rewritten in place when the ".tga" to ".png" fallback applies.
    uint8_t* LoadFile(char* path, int32_t* outSize);
    static void FreeFile(void* block);
    // Where LoadFile would read `path` from, found without reading it (and
    // `path` rewritten as LoadFile would); false when no archive holds it.
    bool LocateFile(char* path, ArchivedFile& found);
    // Reads a located file's `size` bytes into `block`; safe on any thread
    // while the cache lives. False when the read fails: LoadFile would then
    // have tried the next archive that serves the path.
    static bool ReadLocated(const ArchivedFile& file, uint8_t* block);
    bool FileExists(const char* path);
    // Whether the archive a path is read from opens and lists any file (it is
    // opened when it is not yet).
    bool HasEntriesFor(const char* path);
    bool FindFirst(const char* folderPath);
    // `outName` is a 256-character buffer.
    bool FindNext(const char* folder, char* outName, const char* extension);

    // Why `path` cannot be read from the archives, as a clause that names
    // what is wrong ("data/text.dat is missing", "text\node1.txt is not in
    // data/text.dat"), for the player. Opens the path's archive as
    // FileExists does.
    std::string MissingReason(const char* path);
    // The archive of a folder as the player knows it: "data/text.dat".
    static std::string ArchivePath(const char* folder);
    // The first open archive that serves `path`, or null (none is opened).
    CachedArchive* OpenArchiveServing(const char* path) const;

    // The parts below are public for the tools and tests.
    // Opens "<folder>.dat" in the data folder; null when it does not open. A
    // damaged directory leaves the archive open with no (or fewer) entries.
    CachedArchive* CacheFile(const char* folder);
    static bool ArchiveMatches(const char* path, const CachedArchive* archive);
    static bool EntryExists(const char* path, const CachedArchive* archive);
    uint8_t* ReadEntry(const char* path, CachedArchive* archive, int32_t* outSize);

    std::list<CachedArchive*> archives;
    CachedArchive* findArchive = nullptr;
    int16_t findIndex = 0;

private:
    // Offers the entry of `path` in each archive that serves it, in the
    // order LoadFile reads them, until `take` takes one (true).
    using EntryTaker = std::function<bool(const char* path, const CachedArchive&, const ArchiveEntry&)>;
    bool ServeFirst(char* path, const EntryTaker& take);
    // Reads a found entry into new memory; null when the read fails.
    static uint8_t* ReadFound(const char* path, const CachedArchive& archive, const ArchiveEntry& entry,
                              int32_t* outSize);

    // The archive that serves `path`: an open one, else the archive of the
    // path's first component (an open record of that name, or one opened
    // now); null when there is none.
    CachedArchive* ArchiveFor(const char* path);

    // Opens "<folder>.dat" in the data folder; null when it does not open.
    FILE* OpenInDataFolder(const char* folder, uint64_t* size);

    // The data folder as found on disk, once it was found: every archive is
    // opened in it without looking for the folder again.
    std::string dataFolder_;
    bool dataFolderFound_ = false;
};
