/*
 * Finds, opens, lists and replaces files. Content paths are split into components and matched
 * against the disk folder by folder without regard to case, starting at the content root of the
 * installed FileCalls; the other functions take ordinary paths as they are. Opening for use,
 * reading, writing, syncing and renaming go through FileCalls, while lookups ask the system
 * directly. Several failures are told through errno, so its value has to survive until an error
 * text or the caller picks it up.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_calls.h"

namespace platform {
namespace {

// The same folding as the game's names (engine/names.h), which the platform
// layer below the engine cannot include: ASCII letters only.
bool EqualsNoCase(const char* a, const char* b) {
    // A shorter string meets its zero against a letter of the other and fails there, so neither
    // pointer runs past its end.
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// Splits a content path into its components; false when it is empty, absolute
// or climbs out with "..".
bool SplitContentPath(const char* path, std::vector<std::string>* parts) {
    if (path == nullptr || path[0] == '\0') return false;
    // A backslash separates components too, so a leading one makes the path as absolute as a slash
    // does.
    if (path[0] == '/' || path[0] == '\\') return false;
    std::string part;
    // Empty and "." components vanish, so "a//./b" gives "a" and "b". ".." is refused outright,
    // even in "a/../b", which would stay below the root.
    auto flush = [&]() -> bool {
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts->push_back(part);
        part.clear();
        return true;
    };
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            if (!flush()) return false;
        } else {
            part.push_back(*p);
        }
    }
    // The last component has no separator after it to trigger the flush.
    if (!flush()) return false;
    // A path such as "./" has no component left and names nothing.
    return !parts->empty();
}

// An empty folder stands for the current one; adding the slash anyway would turn the name into an
// absolute path.
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// The name in `folder` that equals `name` without regard to case: the exact
// name when it exists, else the first match in byte order (for a result that
// does not depend on the order the folder lists in).
std::optional<std::string> ListedInFolder(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(dir)) {
        if (!EqualsNoCase(entry->d_name, name.c_str())) continue;
        // With "Hero.tga" and "hero.tga" on disk and "HERO.TGA" asked for, "Hero.tga" wins, as 'H'
        // sorts before 'h'.
        if (!best || std::strcmp(entry->d_name, best->c_str()) < 0) best = std::string(entry->d_name);
    }
    ::closedir(dir);
    return best;
}

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
    struct stat st;
    // A name that matches exactly costs one stat; the folder is listed only when that fails.
    if (::stat(Join(folder, name).c_str(), &st) == 0) return name;
    return ListedInFolder(folder, name);
}

// Walks down from the content root, swapping each component for the name found on disk. With
// lastMayBeNew a missing last component is kept as written, so that a new file can be created, but
// folders have to exist: "save/new.dat" fails without "save".
std::optional<std::string> Resolve(const char* path, bool lastMayBeNew) {
    std::vector<std::string> parts;
    if (!SplitContentPath(path, &parts)) return std::nullopt;
    std::string current = InstalledFileCalls().ContentRoot();
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // An empty root means the current directory and is not tested; whatever has been reached
        // after that must be a folder to go on.
        if (!current.empty() && !IsFolder(current)) return std::nullopt;
        std::optional<std::string> found = FindInFolder(current, parts[i]);
        if (!found) {
            if (!(last && lastMayBeNew)) return std::nullopt;
            found = parts[i];
        }
        current = Join(current, *found);
    }
    return current;
}

// "r+" does not count: it cannot create a file, so it takes the reading path, which needs an
// existing one.
bool IsWriteMode(const char* mode) {
    return mode != nullptr && (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr);
}

// Reads errno, so it has to run before another call can change it.
void SetError(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what + ": " + std::strerror(errno);
}

// WriteFileAtomic writes "<target>.velmora-tmp-XXXXXX" (mkstemp's six letters
// and digits); the word in it keeps the clean-up off the player's own files,
// such as a "slot0.vlm.backup".
constexpr const char* kTempInfix = ".velmora-tmp-";
// Shared by the pattern for mkstemp and the length test in RemoveWriteLeftovers, so both agree on
// what a temporary name looks like.
constexpr size_t kTempSuffixLength = 6;

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", where the slash is the folder
// itself.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ResolveContentPath(const char* path) { return Resolve(path, false); }

std::optional<std::string> ResolveContentPathForWrite(const char* path) { return Resolve(path, true); }

FILE* OpenContentFile(const char* path, const char* mode) {
    if (mode == nullptr) return nullptr;
    if (IsWriteMode(mode)) {
        std::optional<std::string> resolved = ResolveContentPathForWrite(path);
        if (!resolved || IsFolder(*resolved)) return nullptr;
        return InstalledFileCalls().Open(*resolved, mode);
    }
    std::optional<std::string> resolved = ResolveContentPath(path);
    // fopen can succeed on a folder when reading, and opening a pipe can block, so anything but a
    // regular file is turned away first.
    if (!resolved || !IsRegularFile(*resolved)) return nullptr;
    return InstalledFileCalls().Open(*resolved, mode);
}

// Nothing is looked up on disk: the name keeps its case and need not exist.
std::string ContentFolderAsNamed(const char* name) { return Join(InstalledFileCalls().ContentRoot(), name); }

// Opens one entry of a folder the caller already has, without walking the whole path again.
// Separators, "." and ".." are refused, so the name stays a single entry of that folder.
FILE* OpenContentFileIn(const std::string& folder, const char* name, uint64_t* size) {
    if (name == nullptr || name[0] == '\0' || std::strpbrk(name, "/\\") != nullptr || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0)
        return nullptr;
    FileCalls& calls = InstalledFileCalls();
    FILE* file = calls.Open(Join(folder, name), "rb");
    // Only a missing name is worth a listing; another reason, such as EACCES, would not go away
    // with a different spelling.
    if (file == nullptr && errno == ENOENT) {
        const std::optional<std::string> listed = ListedInFolder(folder, name);
        if (!listed) return nullptr;
        file = calls.Open(Join(folder, *listed), "rb");
    }
    if (file == nullptr) return nullptr;
    // One look at the open file: a folder opens too, and the size is wanted.
    struct stat st;
    // Asking the open handle describes the very file that will be read, even if its name is
    // replaced meanwhile.
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
    return file;
}

// Repeats the checks of OpenContentFile one by one and words the first that fails as the end of a
// sentence about the file; an empty string means that it opens.
std::string ContentFileReadProblem(const char* path) {
    const std::optional<std::string> resolved = ResolveContentPath(path);
    if (!resolved) return "is missing";
    if (IsFolder(*resolved)) return "is a folder, not a file";
    if (!IsRegularFile(*resolved)) return "is not a regular file";
    std::FILE* file = OpenContentFile(path, "rb");
    if (file == nullptr) return std::string("cannot be opened (") + std::strerror(errno) + ")";
    std::fclose(file);
    return std::string();
}

bool ContentFileExists(const char* path) {
    std::optional<std::string> resolved = ResolveContentPath(path);
    return resolved && IsRegularFile(*resolved);
}

namespace {

// Opens a content folder that is there for listing; null with errno set when
// it cannot be read.
DIR* OpenContentFolder(const std::string& resolved) {
    int error = 0;
    // The installed FileCalls can refuse a folder before the system is asked. Its error moves into
    // errno, so callers handle both kinds of failure alike.
    if (!InstalledFileCalls().FolderOpens(resolved, error)) {
        errno = error;
        return nullptr;
    }
    return ::opendir(resolved.c_str());
}

// The error number of opening a folder for listing; 0 when it opens.
int FolderOpenError(const std::string& resolved) {
    DIR* dir = OpenContentFolder(resolved);
    if (dir == nullptr) return errno;
    ::closedir(dir);
    return 0;
}

}  // namespace

// A path that is missing or is not a folder gives 0 as well; only a folder that is there and will
// not open has an error.
int ContentFolderReadError(const char* path) {
    std::optional<std::string> resolved = ResolveContentPath(path);
    if (!resolved || !IsFolder(*resolved)) return 0;
    return FolderOpenError(*resolved);
}

// No value means that there is no readable folder, while a folder with nothing in it gives an
// empty list.
std::optional<std::vector<FolderEntry>> ListContentFolder(const char* path) {
    std::optional<std::string> resolved = ResolveContentPath(path);
    if (!resolved || !IsFolder(*resolved)) return std::nullopt;
    DIR* dir = OpenContentFolder(*resolved);
    if (dir == nullptr) return std::nullopt;
    std::vector<FolderEntry> entries;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        FolderEntry item;
        item.name = entry->d_name;
        // IsFolder follows links and lstat does not, so a link to a folder comes out with both
        // flags set.
        item.isFolder = IsFolder(Join(*resolved, item.name));
        struct stat st;
        item.isLink = ::lstat(Join(*resolved, item.name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes makes the result repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::string ContentFolder() {
    std::string root = InstalledFileCalls().ContentRoot();
    if (!root.empty()) return root;
    std::string path(4096, '\0');
    // getcwd fails rather than cut a path that does not fit the buffer; on success the string is
    // trimmed to the terminator.
    if (::getcwd(path.data(), path.size()) == nullptr) return std::string();
    path.resize(std::strlen(path.c_str()));
    return path;
}

std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid and ignored.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // The password database steps in when HOME is unset or empty. Its text lives in static
        // storage and is copied into the result below.
        if (passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    if (home == nullptr || home[0] == '\0') return std::string();
    return std::string(home) + "/.local/share";
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    if (IsFolder(path)) return true;
    // Makes each prefix that ends before a slash, then the whole path: "/a/b" makes "/a" and
    // "/a/b". Starting at 1 skips the leading slash, which would give an empty prefix.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string prefix = path.substr(0, pos);
        // EEXIST is normal for the upper folders. It also comes back when a file has the full
        // name, which the last IsFolder catches.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return IsFolder(path);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    // A file that is already gone counts as removed.
    return errno == ENOENT;
}

bool RenameFile(const std::string& from, const std::string& to) {
    return InstalledFileCalls().Rename(from, to) == 0;
}

// Writes to a temporary file beside the target, syncs it and renames it over the target, so that
// others see either the old contents or the new ones, never a part. A failure at any step up to
// the rename removes the temporary file and leaves the target as it was.
bool WriteFileAtomic(const std::string& path, const void* data, size_t length, std::string* error) {
    // It sits in the target's folder because rename cannot cross file systems. mkstemp replaces
    // the X letters in place, so temp holds the real name afterwards.
    std::string temp = path + kTempInfix + std::string(kTempSuffixLength, 'X');
    FileCalls& calls = InstalledFileCalls();
    int fd = calls.MakeTemporary(temp.data());
    if (fd < 0) {
        SetError(error, "cannot create a temporary file");
        return false;
    }
    // The caller names the file; the reason does not name it again.
    auto fail = [&](const std::string& what) {
        SetError(error, what);
        // close and unlink may change errno, and the caller should still find the first reason in
        // it.
        const int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    };
    // mkstemp makes the file private; save files are ordinary user files.
    ::fchmod(fd, 0644);
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < length) {
        // write may take less than it is given: if 60 of 100 bytes go out, the next call starts at
        // 60 with 40 left.
        const ssize_t n = calls.Write(fd, bytes + done, length - done);
        if (n < 0) {
            // A signal came before anything was written, so the same piece is tried again.
            if (errno == EINTR) continue;
            return fail("cannot write its temporary file");
        }
        done += static_cast<size_t>(n);
    }
    // The data has to reach the disk before the rename does; otherwise a crash could leave the
    // target's name on an incomplete file.
    if (calls.Sync(fd) != 0) return fail("cannot sync its temporary file");
    const int closed = ::close(fd);
    // Cleared before the check so that fail does not close it again; the number may already belong
    // to another file.
    fd = -1;
    if (closed != 0) return fail("cannot close its temporary file");
    if (!RenameFile(temp, path)) return fail("cannot put its temporary file in its place");
    // Make the rename itself durable; a folder that cannot be synced is not
    // an error, the data is already in place.
    const int dirFd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Returns the number of bytes read or one of the kRead codes. A file longer than capacity yields
// just its first capacity bytes, without an error. A missing file leaves the error text alone; the
// other failures fill it.
long ReadFileBounded(const std::string& path, void* buffer, size_t capacity, std::string* error) {
    const auto reason = [error](const std::string& text) {
        if (error != nullptr) *error = text;
    };
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist below it.
        if (errno == ENOENT || errno == ENOTDIR) return kReadMissing;
        reason(std::strerror(errno));  // there may be something; it cannot be looked at
        return kReadNotOpened;
    }
    if (S_ISDIR(st.st_mode)) {
        reason("it is a folder");
        return kReadNotOpened;
    }
    if (!S_ISREG(st.st_mode)) {
        reason("it is not a regular file");
        return kReadNotOpened;
    }
    FileCalls& calls = InstalledFileCalls();
    FILE* file = calls.Open(path, "rb");
    if (file == nullptr) {
        reason(std::strerror(errno));
        return kReadNotOpened;
    }
    int failure = 0;
    // The reason comes back in its own variable, since fclose may change errno before the text is
    // made.
    const size_t n = calls.Read(path, file, buffer, capacity, failure);
    std::fclose(file);
    if (failure == 0) return static_cast<long>(n);
    reason(std::strerror(failure));
    return kReadFailed;
}

std::string FolderReadProblem(const std::string& path) {
    const int error = FolderOpenError(path);
    // A folder that does not exist is not a problem here and gives an empty text, the same as one
    // that opens.
    return error == 0 || error == ENOENT ? std::string() : std::string(std::strerror(error));
}

// Removes the temporary files that WriteFileAtomic left for this one path, as when the process
// ended before the rename, and returns how many went. It must not run during a write of the same
// path, whose temporary file it would delete.
int RemoveWriteLeftovers(const std::string& path) {
    const std::string folder = FolderOf(path);
    const size_t slash = path.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTempInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    // The names are gathered first and deleted after the listing is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> leftovers;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // For "slot0.vlm" a name has to be "slot0.vlm.velmora-tmp-" and exactly six more
        // characters, such as "aB3x9Z".
        if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            leftovers.push_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : leftovers) {
        const std::string full = Join(folder, name);
        if (IsRegularFile(full) && ::unlink(full.c_str()) == 0) ++removed;
    }
    return removed;
}

// pread takes its own offset and leaves the file position alone, so sequential reads of the same
// file go on undisturbed. It is all or nothing: reaching the end early gives false, though part of
// the buffer may be filled.
bool ReadFileAt(std::FILE* file, void* buffer, size_t length, uint64_t offset) {
    if (file == nullptr) return false;
    const int fd = fileno(file);
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<uint64_t> OpenFileSize(std::FILE* file) {
    struct stat st;
    if (file == nullptr || fstat(fileno(file), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

// Device and inode together identify a file, so handles opened through different names or links
// still compare equal.
bool SameOpenFile(std::FILE* a, std::FILE* b) {
    struct stat sa, sb;
    if (a == nullptr || b == nullptr || fstat(fileno(a), &sa) != 0 || fstat(fileno(b), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
