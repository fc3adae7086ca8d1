// Files on disk. Content paths use backslashes and were authored on a
// case-insensitive system; here every component is looked up without regard
// to case inside the content folder (the working directory). User files (the
// save folder) are plain absolute paths and are written atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The relative on-disk path of an existing content file or folder, or nothing
// when a component is missing, the path is empty or absolute, or it has a
// ".." component. '\\' and '/' both separate components; empty and "."
// components are ignored.
std::optional<std::string> ResolveContentPath(const char* path);

// Like ResolveContentPath for a file that may not exist yet: the folders must
// exist (matched without regard to case), the last component is matched when
// present and kept as given otherwise.
std::optional<std::string> ResolveContentPathForWrite(const char* path);

// Opens a loose content file. Read modes need an existing regular file (a
// folder is not a file); write and append modes create the last component in
// an existing folder.
FILE* OpenContentFile(const char* path, const char* mode);

// The path ResolveContentPath gives for a content folder of one component
// whose name on disk is as given, whether or not it is there: where a reader
// may open its files before it looks for the folder.
std::string ContentFolderAsNamed(const char* name);

// Opens a regular file for reading in a folder that ResolveContentPath has
// found (the path it gave): the name as given when it is there, else the
// name without regard to case. `name` is one component. Its size goes to
// `size`. For a reader that opens several files of one folder, which is
// then not looked for again.
FILE* OpenContentFileIn(const std::string& folder, const char* name, uint64_t* size);

// Whether a regular content file exists.
bool ContentFileExists(const char* path);

// Why OpenContentFile cannot open a content file for reading, as words for a
// message ("is missing", "is a folder, not a file", "cannot be opened
// (Permission denied)"); empty when it opens.
std::string ContentFileReadProblem(const char* path);

struct FolderEntry {
    std::string name;  // as on disk
    bool isFolder = false;
    bool isLink = false;  // a symbolic link (isFolder tells where it leads)
};
// The entries of a content folder other than "." and "..", sorted by name so
// that whatever walks them gets the same order on every system. Nothing when
// the folder does not exist.
std::optional<std::vector<FolderEntry>> ListContentFolder(const char* path);
// The error number with which a content folder that is there cannot be
// listed (EACCES for a folder the player may not read); 0 when it lists, is
// missing or is not a folder.
int ContentFolderReadError(const char* path);

// The content folder as an absolute path, for messages to the player; empty
// when it cannot be found.
std::string ContentFolder();

// --- User files (absolute or relative paths as given, no case folding) ---

// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share.
// Empty when neither can be found.
std::string UserDataFolder();

// Creates the folder and every missing parent (mode 0755). True when it exists
// afterwards.
bool CreateFolders(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);
// Removes a file; true when it is gone afterwards.
bool RemoveFile(const std::string& path);
// Renames, replacing the target; true on success.
bool RenameFile(const std::string& from, const std::string& to);

// Writes the whole file so that it is either the old file or the complete new
// one: a temporary file in the same folder ("<name>.velmora-tmp-" and six
// letters or digits) is written, flushed and synced,
// then renamed over the target (and the folder synced). On failure the
// temporary file is removed, the target stays as it was, and false is
// returned with a reason in `error` when given (which names no path: the
// caller knows it).
bool WriteFileAtomic(const std::string& path, const void* data, size_t length,
                     std::string* error = nullptr);

// Reads at most `capacity` bytes of a file. Returns the number of bytes read,
// kReadMissing when nothing is at the path, kReadNotOpened when something is
// there but does not open as a file (a folder, no permission), kReadFailed
// when it opened but a read failed; with the last two, `error` gets the
// reason when given.
constexpr long kReadNotOpened = -1;
constexpr long kReadFailed = -2;
constexpr long kReadMissing = -3;
long ReadFileBounded(const std::string& path, void* buffer, size_t capacity, std::string* error = nullptr);

// Why a folder cannot be read (its files listed or looked up), as words for
// a message ("Permission denied"); empty when it can, or when it is not there.
std::string FolderReadProblem(const std::string& path);

// Removes the temporary files that WriteFileAtomic for `path` left behind
// when the process was killed before its rename: exactly the names it makes,
// nothing else. Returns how many went.
int RemoveWriteLeftovers(const std::string& path);

// Positioned reads of an open file that leave its stream position alone, and
// its size; for readers that keep one archive open and read from it at will.
bool ReadFileAt(std::FILE* file, void* buffer, size_t length, uint64_t offset);
std::optional<uint64_t> OpenFileSize(std::FILE* file);
// Whether two open streams are the same file on disk (one file under two
// names counts too).
bool SameOpenFile(std::FILE* a, std::FILE* b);

}  // namespace platform
