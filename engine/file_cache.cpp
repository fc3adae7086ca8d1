#include "engine/file_cache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/debug_log.h"
#include "engine/names.h"
#include "engine/text_util.h"
#include "platform/files.h"

CFileCache* gFileCache = nullptr;

namespace {

// Where the archives are, and their names in it.
constexpr const char* kDataFolder = "data";
std::string ArchiveFileName(const char* folder) { return std::string(folder) + ".dat"; }

// Paths are handled in fixed 256-byte buffers; longer ones are cut.
void CopyPath(char (&out)[256], const char* path) { CopyCut(out, sizeof out, path); }

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr uint64_t kCaseBits = 0x2020202020202020u;

// One odd multiplier per word of a name field (splitmix64 of the word's
// place).
constexpr std::array<uint64_t, 32> kWordFactors = [] {
    std::array<uint64_t, 32> factors{};
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (uint64_t& factor : factors) {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        factor = (z ^ (z >> 31)) | 1u;
    }
    return factors;
}();

// The hash sum of a name of any length: its words, each less its case bits
// and the bytes from the terminator on, multiplied by a factor of its own.
// The words read never pass the one that holds the terminator.
uint64_t WordSum(const char (&field)[256]) {
    uint64_t sum = 0;
    for (size_t word = 0; word < kWordFactors.size(); ++word) {
        uint64_t bytes;
        std::memcpy(&bytes, field + word * sizeof bytes, sizeof bytes);
        const uint64_t zeros = (bytes - kOnes) & ~bytes & kHighBits;  // lowest set bit: the first zero byte
        const uint64_t beforeZero = ((zeros & (0 - zeros)) >> 7) - 1;  // all ones when there is none
        sum += (bytes & beforeZero & ~kCaseBits) * kWordFactors[word];
        if (zeros != 0) break;
    }
    return sum;
}

#if defined(__SSE2__)
// Read from 32 less a name's length: 32 bytes that keep the name's bytes but
// their case bits and clear the rest.
alignas(64) constexpr unsigned char kKeptBytes[64] = {
    0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF,
    0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF, 0xDF};

// The hash sum of a name shorter than 32 characters, its first 32 bytes in
// `low` and `high` and a bit set in `zeros` for each of them that is zero:
// found without a branch on where the name ends, which would often miss.
// Each 32-bit piece is multiplied by a factor of its own into 64 bits, so
// names that differ in one piece always differ in the sum.
[[gnu::always_inline]] inline uint64_t ShortNameSum(__m128i low, __m128i high, uint32_t zeros) {
    const unsigned char* kept = kKeptBytes + 32 - std::countr_zero(zeros);
    const __m128i lowKept = _mm_and_si128(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept)));
    const __m128i highKept = _mm_and_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + 16)));
    const __m128i sums = _mm_add_epi64(
        _mm_add_epi64(_mm_mul_epu32(lowKept, _mm_set_epi64x(0x9E3779B1, 0x85EBCA77)),
                      _mm_mul_epu32(_mm_srli_epi64(lowKept, 32), _mm_set_epi64x(0xC2B2AE3D, 0x27D4EB2F))),
        _mm_add_epi64(_mm_mul_epu32(highKept, _mm_set_epi64x(0x165667B1, 0xD3A2646D)),
                      _mm_mul_epu32(_mm_srli_epi64(highKept, 32), _mm_set_epi64x(0xFD7046C5, 0xB55A4F09))));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}
#endif

// A hash that case does not change, several bytes at a time: a full
// directory hashes in a small part of the time its bytes take to read. The
// pieces of a name are multiplied by factors of their own and the products
// summed, so the multiplications do not wait for each other. Bit 5 of every
// byte is left out, which is all that tells a letter's cases apart (and a
// few other bytes from each other, which the comparison after it tells
// apart). `field` is a 256-byte field holding a terminated name; the bytes
// after the terminator do not count.
[[gnu::always_inline]] inline uint32_t NameHash(const char (&field)[256]) {
    static_assert(std::endian::native == std::endian::little, "the terminator is found in the low bytes");
#if defined(__SSE2__)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16));
    const __m128i zero = _mm_setzero_si128();
    const auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
                       (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 16);
    uint64_t sum = zeros != 0 ? ShortNameSum(low, high, zeros) : WordSum(field);
#else
    uint64_t sum = WordSum(field);
#endif
    sum ^= sum >> 33;
    sum *= 0xC4CEB9FE1A85EC53u;
    sum ^= sum >> 33;
    return static_cast<uint32_t>(sum);
}

// The slot is chosen by the hash's low bits; the high ones tell most other
// names in the way apart without reading their entries.
uint16_t SlotTag(uint32_t hash) { return static_cast<uint16_t>(hash >> 16); }

// Twice as many slots as entries, so that a lookup meets few others.
size_t SlotsFor(uint32_t count) { return std::bit_ceil(size_t{2} * count); }

// Puts an entry into the first free slot from its hash's own. Slots are
// never emptied, so a lookup from a name's slot meets the name's earlier
// entries before its later ones: the first entry of a name wins without
// comparing names here.
void AddToIndex(CachedArchive* archive, uint32_t hash, int32_t entry) {
    size_t at = hash & archive->indexMask;
    while (archive->index[at].entry != 0) at = (at + 1) & archive->indexMask;
    archive->index[at] = ArchiveSlot{SlotTag(hash), static_cast<uint16_t>(entry + 1)};
}

// Entries hashed before they are placed: the hashes do not wait for each
// other, the placing does.
constexpr uint32_t kHashBatch = 1024;

// The header and the first entries come in one read of at most a page: an
// archive of a few entries is then read whole with its count.
constexpr uint32_t kFirstEntries = 14;
constexpr size_t kFirstRead = kArchiveHeaderSize + kFirstEntries * sizeof(ArchiveEntry);
static_assert(kFirstRead <= 4096);

// The text before the first backslash.
void FirstComponent(char (&out)[256], const char* path) {
    CopyPath(out, path);
    if (char* slash = std::strchr(out, '\\')) *slash = '\0';
}

const ArchiveEntry* FindEntry(const char (&path)[256], const CachedArchive* archive) {
    if (archive == nullptr) return nullptr;
    if (archive->index == nullptr) return nullptr;
    const uint32_t hash = NameHash(path);
    const size_t mask = archive->indexMask;
    for (size_t at = hash & mask; archive->index[at].entry != 0; at = (at + 1) & mask) {
        const ArchiveSlot& slot = archive->index[at];
        const ArchiveEntry& entry = archive->entries[slot.entry - 1u];
        if (slot.tag == SlotTag(hash) && NamesEqual(entry.name, path)) return &entry;
    }
    return nullptr;
}

bool ReadAt(FILE* file, uint8_t* block, uint32_t length, uint32_t offset) {
    return platform::ReadFileAt(file, block, length, offset);
}

// The archive file of `folder` in the data folder found on disk. A folder
// name with a '/' in it names a file further down, found as any content path.
FILE* OpenArchiveFile(const std::string& dataFolder, const char* folder, uint64_t* size) {
    const std::string name = ArchiveFileName(folder);
    if (std::strchr(folder, '/') == nullptr) return platform::OpenContentFileIn(dataFolder, name.c_str(), size);
    FILE* file = platform::OpenContentFile((std::string(kDataFolder) + "\\" + name).c_str(), "rb");
    const std::optional<uint64_t> known = platform::OpenFileSize(file);
    if (file != nullptr && !known) {
        std::fclose(file);
        return nullptr;
    }
    if (known) *size = *known;
    return file;
}

// Checks the `count` entries where they were read, moves each one kept down
// over the ones dropped before it and indexes it; returns how many are kept.
int32_t KeepAndIndex(CachedArchive* archive, uint32_t count, uint64_t fileSize) {
    ArchiveEntry* const entries = archive->entries.get();
    uint32_t hashes[kHashBatch];
    int32_t kept = 0;
    for (uint32_t batch = 0; batch < count; batch += kHashBatch) {
        const int32_t batchStart = kept;
        for (uint32_t i = batch; i < std::min(count, batch + kHashBatch); ++i) {
            ArchiveEntry& entry = entries[i];
            entry.name[sizeof entry.name - 1] = '\0';
            // Sizes are handed out as int32.
            if (uint64_t{entry.offset} + entry.storedSize > fileSize || entry.storedSize > INT32_MAX) {
                DebugLog("CacheFile (%s): entry %s lies outside the file", archive->name, entry.name);
                continue;
            }
            ArchiveEntry& keptEntry = entries[kept];
            if (static_cast<uint32_t>(kept) != i) keptEntry = entry;
            hashes[kept - batchStart] = NameHash(keptEntry.name);
            ++kept;
        }
        for (int32_t at = batchStart; at < kept; ++at) AddToIndex(archive, hashes[at - batchStart], at);
    }
    return kept;
}

// Reads the directory; an archive whose directory cannot be trusted keeps no
// entries, so it stays open and is not reopened on every request.
void ReadDirectory(CachedArchive* archive, uint64_t fileSize) {
    archive->empty = fileSize == 0;

    unsigned char firstRead[kFirstRead];
    const auto firstLength = static_cast<uint32_t>(std::min<uint64_t>(kFirstRead, fileSize));
    uint32_t count = 0;
    if (firstLength >= 4 && ReadAt(archive->file, firstRead, firstLength, 0)) {
        count = static_cast<uint32_t>(firstRead[0]) | (static_cast<uint32_t>(firstRead[1]) << 8) |
                (static_cast<uint32_t>(firstRead[2]) << 16) | (static_cast<uint32_t>(firstRead[3]) << 24);
    }
    if (count == 0) return;
    if (count > kArchiveMaxEntries) {
        DebugLog("CacheFile (%s): %u entries is more than an archive can hold", archive->name, count);
        archive->damage = "its directory claims " + std::to_string(count) + " files, more than an archive holds";
        return;
    }
    if (kArchiveHeaderSize + uint64_t{count} * sizeof(ArchiveEntry) > fileSize) {
        DebugLog("CacheFile (%s): the directory of %u entries runs past the end of the file", archive->name,
                 count);
        archive->damage = "its directory of " + std::to_string(count) + " files runs past the end of the file";
        return;
    }
    // The rest is read in one go into the memory it stays in (the read
    // overwrites it all, so it is not cleared first).
    archive->entries = std::make_unique_for_overwrite<ArchiveEntry[]>(count);
    const uint32_t withCount = std::min(count, kFirstEntries);
    std::memcpy(archive->entries.get(), firstRead + kArchiveHeaderSize, withCount * sizeof(ArchiveEntry));
    if (withCount < count &&
        !ReadAt(archive->file, reinterpret_cast<uint8_t*>(&archive->entries[withCount]),
                (count - withCount) * uint32_t{sizeof(ArchiveEntry)}, static_cast<uint32_t>(kFirstRead))) {
        DebugLog("CacheFile (%s): the directory cannot be read", archive->name);
        archive->entries.reset();
        archive->damage = "its directory cannot be read";
        return;
    }
    const size_t slots = SlotsFor(count);
    archive->index = std::make_unique_for_overwrite<ArchiveSlot[]>(slots);
    std::memset(archive->index.get(), 0, slots * sizeof(ArchiveSlot));
    archive->indexMask = slots - 1;
    const int32_t kept = KeepAndIndex(archive, count, fileSize);
    archive->count = kept;
    if (kept == 0)
        archive->damage = "its directory places all its files past the end of the file";
    else if (static_cast<uint32_t>(kept) != count)
        archive->damage = "its directory places " + std::to_string(count - static_cast<uint32_t>(kept)) + " of its " +
                          std::to_string(count) + " files past the end of the file";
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
    DebugLog("CacheFile (%s)", folder);
    uint64_t size = 0;
    FILE* file = OpenInDataFolder(folder, &size);
    if (file == nullptr) return nullptr;

    // Every read is one whole file or the directory; a stream buffer would
    // only add a copy.
    std::setvbuf(file, nullptr, _IONBF, 0);
    auto* archive = new CachedArchive;
    std::snprintf(archive->name, sizeof archive->name, "%s", folder);
    archive->file = file;
    ReadDirectory(archive, size);
    archives.push_back(archive);
    return archive;
}

FILE* CFileCache::OpenInDataFolder(const char* folder, uint64_t* size) {
    if (dataFolderFound_) return OpenArchiveFile(dataFolder_, folder, size);
    // The data folder is almost always named as given: an archive that opens
    // in it finds it without a look for the folder first.
    const bool plainName = std::strchr(folder, '/') == nullptr;
    const std::string asNamed = platform::ContentFolderAsNamed(kDataFolder);
    if (plainName) {
        if (FILE* file = OpenArchiveFile(asNamed, folder, size)) {
            dataFolder_ = asNamed;
            dataFolderFound_ = true;
            return file;
        }
    }
    // Found once: a game opens several archives in it, and finding a name
    // without regard to case may mean listing the folder.
    std::optional<std::string> found = platform::ResolveContentPath(kDataFolder);
    if (!found) return nullptr;
    dataFolder_ = std::move(*found);
    dataFolderFound_ = true;
    if (plainName && dataFolder_ == asNamed) return nullptr;  // where it was just looked for
    return OpenArchiveFile(dataFolder_, folder, size);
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
    char local[256] = {};  // the hash reads whole words
    CopyPath(local, path);
    return FindEntry(local, archive) != nullptr;
}

uint8_t* CFileCache::ReadEntry(const char* path, CachedArchive* archive, int32_t* outSize) {
    if (path == nullptr || archive == nullptr) return nullptr;
    char local[256] = {};  // the hash reads whole words
    CopyPath(local, path);
    const ArchiveEntry* entry = FindEntry(local, archive);
    return entry != nullptr ? ReadFound(local, *archive, *entry, outSize) : nullptr;
}

uint8_t* CFileCache::ReadFound(const char* path, const CachedArchive& archive, const ArchiveEntry& entry,
                               int32_t* outSize) {
    // An empty file still gets a block of its own, so null keeps meaning "missing".
    auto* block = static_cast<uint8_t*>(std::malloc(entry.storedSize != 0 ? entry.storedSize : 1));
    if (block == nullptr) return nullptr;
    // One positioned read of the stream's descriptor: the whole file at once.
    if (!ReadAt(archive.file, block, entry.storedSize, entry.offset)) {
        DebugLog("ReadEntry (%s): short read", path);
        std::free(block);
        return nullptr;
    }
    if (outSize != nullptr) *outSize = static_cast<int32_t>(entry.storedSize);
    return block;
}

CachedArchive* CFileCache::OpenArchiveServing(const char* path) const {
    for (CachedArchive* archive : archives)
        if (ArchiveMatches(path, archive)) return archive;
    return nullptr;
}

CachedArchive* CFileCache::ArchiveFor(const char* path) {
    if (CachedArchive* open = OpenArchiveServing(path)) return open;
    char folder[256];
    FirstComponent(folder, path);
    // A record whose name is too short to match any path would otherwise be
    // opened and appended again on every request.
    for (CachedArchive* archive : archives)
        if (NamesEqual(archive->name, folder)) return archive;
    return CacheFile(folder);
}

bool CFileCache::ServeFirst(char* path, const EntryTaker& take) {
    if (path == nullptr) return false;
    char local[256] = {};  // the hash reads whole words
    CopyPath(local, path);
    auto takeFrom = [&](CachedArchive* archive) {
        const ArchiveEntry* entry = archive != nullptr ? FindEntry(local, archive) : nullptr;
        return entry != nullptr && take(local, *archive, *entry);
    };

    bool anyMatch = false;
    for (CachedArchive* archive : archives) {
        if (!ArchiveMatches(local, archive)) continue;
        anyMatch = true;
        if (takeFrom(archive)) return true;
    }

    if (ContainsNoCase(local, ".tga")) {
        const size_t pathLength = std::strlen(path);
        if (pathLength >= 4) std::memcpy(path + pathLength - 4, ".png", 4);
        const size_t localLength = std::strlen(local);
        if (localLength >= 4) std::memcpy(local + localLength - 4, ".png", 4);
        if (CachedArchive* archive = OpenArchiveServing(local)) return takeFrom(archive);
    }

    if (anyMatch) return false;  // an open archive without the entry: never reopened
    return takeFrom(ArchiveFor(local));
}

uint8_t* CFileCache::LoadFile(char* path, int32_t* outSize) {
    uint8_t* block = nullptr;
    ServeFirst(path, [&](const char* local, const CachedArchive& archive, const ArchiveEntry& entry) {
        block = ReadFound(local, archive, entry, outSize);
        return block != nullptr;
    });
    return block;
}

bool CFileCache::LocateFile(char* path, ArchivedFile& found) {
    return ServeFirst(path, [&](const char*, const CachedArchive& archive, const ArchiveEntry& entry) {
        found = {archive.file, entry.offset, entry.storedSize};
        return true;
    });
}

bool CFileCache::ReadLocated(const ArchivedFile& file, uint8_t* block) {
    return file.file != nullptr && ReadAt(file.file, block, file.size, file.offset);
}

void CFileCache::FreeFile(void* block) { std::free(block); }

bool CFileCache::FileExists(const char* path) {
    if (path == nullptr) return false;
    const CachedArchive* archive = ArchiveFor(path);
    return archive != nullptr && EntryExists(path, archive);
}

bool CFileCache::HasEntriesFor(const char* path) {
    if (path == nullptr) return false;
    const CachedArchive* archive = ArchiveFor(path);
    return archive != nullptr && archive->count > 0;
}

std::string CFileCache::ArchivePath(const char* folder) { return std::string(kDataFolder) + "/" + ArchiveFileName(folder); }

std::string CFileCache::MissingReason(const char* path) {
    if (path == nullptr) return "no file was named";
    const CachedArchive* archive = ArchiveFor(path);
    if (archive == nullptr) {
        char folder[256];
        FirstComponent(folder, path);
        const std::string onDisk = std::string(kDataFolder) + "\\" + ArchiveFileName(folder);
        std::string problem = platform::ContentFileReadProblem(onDisk.c_str());
        // It may have come since it was last tried.
        if (problem.empty()) problem = "could not be opened";
        return ArchivePath(folder) + " " + problem;
    }
    const std::string archivePath = ArchivePath(archive->name);
    if (archive->empty) return archivePath + " is empty";
    // The directory was refused as a whole: nothing in it is there.
    if (archive->count == 0 && !archive->damage.empty()) return archivePath + " is damaged (" + archive->damage + ")";
    if (archive->count == 0) return archivePath + " holds no files";
    if (EntryExists(path, archive)) return archivePath + " cannot be read where it holds " + path;
    std::string reason = std::string(path) + " is not in " + archivePath;
    if (!archive->damage.empty()) reason += ", which is damaged (" + archive->damage + ")";
    return reason;
}

bool CFileCache::FindFirst(const char* folderPath) {
    findIndex = 0;
    findArchive = folderPath != nullptr ? ArchiveFor(folderPath) : nullptr;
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
