/*
 * Packs a content folder into one archive in two passes. The first counts the files to size the
 * directory; the second appends their data behind a zeroed directory and fills the entries in
 * memory. BuildArchive then seeks back to write the real directory and, if fewer files were stored
 * than counted, the smaller count. ArchiveBuild carries the state between the functions: a file
 * that cannot be read is skipped, while a failed write sets `failed`, which ends the packing and
 * removes the archive.
 */
#include "tools/lib/archive_writer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/text_util.h"
#include "platform/files.h"

namespace {

std::string JoinBackslash(const char* folder, const std::string& name) {
    return std::string(folder) + "\\" + name;
}

// Written byte by byte, so the order does not depend on the host: 258 becomes 02 01 00 00.
void PutLe32(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

// A failure sticks: a later write that succeeds still returns false. Zero bytes count as success,
// because fwrite returns 0 for them and would look like an error.
bool WriteAll(ArchiveBuild* build, const void* data, size_t length) {
    if (length != 0 && std::fwrite(data, length, 1, build->stream) != 1) build->failed = true;
    return !build->failed;
}

}  // namespace

// Both passes ask this same question, which keeps the count in step with what is packed.
bool IsPackable(const char* fileName) {
    static const char* const kSkipped[] = {".scc", ".psd", ".db", ".xls"};
    for (const char* part : kSkipped)
        if (ContainsNoCase(fileName, part)) return false;
    return true;
}

// 33 becomes 64, while 32 and 0 stay as they are. Above 0xFFFFFFE0 the sum wraps to 0, so
// AddArchiveFile refuses such lengths first.
uint32_t RoundUp32(uint32_t size) { return (size + 31u) & ~31u; }

// Gives an upper bound for the directory, not the final number of files. A folder that cannot be
// listed adds nothing, and AddArchiveFolder passes over it likewise.
int CountArchiveFiles(const char* folderPath) {
    auto entries = platform::ListContentFolder(folderPath);
    if (!entries) return 0;
    int count = 0;
    for (const platform::FolderEntry& entry : *entries) {
        // A link is never followed; it takes a slot that the packing leaves
        // empty, like a file that cannot be read.
        if (entry.isFolder && !entry.isLink)
            count += CountArchiveFiles(JoinBackslash(folderPath, entry.name).c_str());
        else if (entry.isLink || IsPackable(entry.name.c_str()))
            ++count;
    }
    return count;
}

// Adds one file completely or, when it is skipped, leaves the build as it was. The whole file is
// read into memory before anything is written, so a read error cannot leave half a file in the
// archive.
void AddArchiveFile(ArchiveBuild* build, const char* folderPath, const char* fileName) {
    // A file that appeared since the count has no directory slot.
    if (build->failed || build->stored >= build->capacity) return;
    const std::string name = JoinBackslash(folderPath, fileName);
    // A name as long as the field is refused too, so at least one zero byte always ends the stored
    // name.
    if (name.size() >= sizeof(ArchiveEntry::name)) {
        std::fprintf(stderr, "velmora-pack: %s: name too long, skipped\n", name.c_str());
        return;
    }
    FILE* input = platform::OpenContentFile(name.c_str(), "rb");
    if (input == nullptr) return;
    // The archive being written can sit in the folder it packs (through a
    // hard link or a folder that is a link): it is never packed into itself.
    if (platform::SameOpenFile(input, build->stream)) {
        std::fclose(input);
        std::fprintf(stderr, "velmora-pack: %s: the archive being written, skipped\n", name.c_str());
        return;
    }

    std::vector<unsigned char> buffer;
    bool ok = std::fseek(input, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(input) : -1;
    ok = ok && length >= 0 && static_cast<unsigned long>(length) <= 0xFFFFFFE0ul &&
         std::fseek(input, 0, SEEK_SET) == 0;
    uint32_t exact = 0;
    uint32_t stored = 0;
    if (ok) {
        exact = static_cast<uint32_t>(length);
        stored = RoundUp32(exact);
        // Zeroed so that the padding is zero: a file of 100 bytes takes 128, the last 28 of them
        // zeros.
        buffer.assign(stored, 0);
        // An empty file skips fread, which would return 0 for it, and still gets an entry with
        // both sizes 0.
        ok = exact == 0 || std::fread(buffer.data(), exact, 1, input) == 1;
    }
    std::fclose(input);
    // Added in 64 bits, because the 32-bit sum could wrap and pass the test.
    if (!ok || uint64_t{build->dataOffset} + stored > 0xFFFFFFFFull) {
        std::fprintf(stderr, "velmora-pack: %s: cannot be read, skipped\n", name.c_str());
        return;
    }

    ArchiveEntry& entry = build->directory[build->stored];
    std::memset(&entry, 0, sizeof entry);
    std::memcpy(entry.name, name.c_str(), name.size());
    // Data is written strictly one file after another, so dataOffset is the stream's current
    // position, counted from the start of the archive.
    entry.offset = build->dataOffset;
    entry.storedSize = stored;
    entry.exactSize = exact;
    if (!WriteAll(build, buffer.data(), stored)) return;
    build->dataOffset += stored;
    // Counted only after the data is written, so a failed write leaves its entry outside the
    // stored ones.
    ++build->stored;
}

// Recursion keeps the path from the packed folder down, so a stored name looks like
// "scenes\node1\clip.bik".
void AddArchiveFolder(ArchiveBuild* build, const char* folderPath) {
    auto entries = platform::ListContentFolder(folderPath);
    if (!entries) return;
    for (const platform::FolderEntry& entry : *entries) {
        if (build->failed) return;
        if (entry.isLink) {
            // A link can lead anywhere, back up the tree or to the archive
            // itself; what it points at is packed from where it really is.
            std::fprintf(stderr, "velmora-pack: %s: a symbolic link, not followed, skipped\n",
                         JoinBackslash(folderPath, entry.name).c_str());
        } else if (entry.isFolder)
            AddArchiveFolder(build, JoinBackslash(folderPath, entry.name).c_str());
        else if (IsPackable(entry.name.c_str()))
            AddArchiveFile(build, folderPath, entry.name.c_str());
    }
}

int BuildArchive(const char* folder) {
    const int count = CountArchiveFiles(folder);
    if (count <= 0) return 0;
    // Checked before the archive is opened: "wb" would empty an existing one.
    if (static_cast<uint32_t>(count) > kArchiveMaxEntries) {
        std::fprintf(stderr, "velmora-pack: %s: %d files, an archive holds at most %u\n", folder, count,
                     kArchiveMaxEntries);
        return -1;
    }
    const std::string archivePath = std::string("data\\") + folder + ".dat";
    FILE* stream = platform::OpenContentFile(archivePath.c_str(), "wb");
    if (stream == nullptr) {
        std::fprintf(stderr, "velmora-pack: cannot create %s\n", archivePath.c_str());
        return -1;
    }

    std::vector<ArchiveEntry> directory(static_cast<size_t>(count));
    std::memset(directory.data(), 0, directory.size() * sizeof(ArchiveEntry));
    ArchiveBuild build;
    build.stream = stream;
    build.directory = directory.data();
    build.capacity = count;

    unsigned char header[kArchiveHeaderSize] = {};
    PutLe32(header, static_cast<uint32_t>(count));
    WriteAll(&build, header, sizeof header);
    build.dataOffset = kArchiveHeaderSize;
    // Reserves room for all counted entries, so the data's start is fixed before the first file is
    // added.
    WriteAll(&build, directory.data(), directory.size() * sizeof(ArchiveEntry));
    build.dataOffset += static_cast<uint32_t>(directory.size() * sizeof(ArchiveEntry));

    AddArchiveFolder(&build, folder);

    // The directory goes in the order the files were added; the count is
    // corrected when some could not be read.
    if (!build.failed && std::fseek(stream, kArchiveHeaderSize, SEEK_SET) != 0) build.failed = true;
    // Only the stored entries are rewritten. With 10 counted and 8 stored, two zeroed entries
    // remain before the data, and the offsets still hold because the data does not move.
    WriteAll(&build, directory.data(), static_cast<size_t>(build.stored) * sizeof(ArchiveEntry));
    if (!build.failed && build.stored < count) {
        PutLe32(header, static_cast<uint32_t>(build.stored));
        if (std::fseek(stream, 0, SEEK_SET) != 0) build.failed = true;
        WriteAll(&build, header, 4);
    }
    // Closing flushes what is still buffered, so a full disk may show up only here.
    if (std::fclose(stream) != 0) build.failed = true;
    if (build.failed) {
        std::fprintf(stderr, "velmora-pack: cannot write %s\n", archivePath.c_str());
        // std::remove needs the real path, not the content path with its backslash.
        if (auto resolved = platform::ResolveContentPath(archivePath.c_str()))
            std::remove(resolved->c_str());
        return -1;
    }
    return build.stored;
}

bool BuildArchives() {
    bool ok = true;
    // One failed archive does not stop the others, and a folder with nothing to pack, which gives
    // 0, is no failure.
    for (const char* folder : {"interface", "scenes", "sounds", "text"})
        if (BuildArchive(folder) < 0) ok = false;
    return ok;
}
