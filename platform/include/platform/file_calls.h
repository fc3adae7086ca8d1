// The system's file calls that the files layer makes where a read or a write
// can fail: opening, reading a whole file, and the steps of writing one in
// place. The game uses the system's own; tests install others (through
// platform::Services) to make these calls fail as a disk that fails or a
// file the player may not read would.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include <sys/types.h>

namespace platform {

class FileCalls {
public:
    virtual ~FileCalls() = default;
    // fopen.
    virtual std::FILE* Open(const std::string& path, const char* mode) = 0;
    // fread of up to `capacity` bytes from a file Open gave for `path`;
    // `error` gets the error number of a failed read, else 0.
    virtual size_t Read(const std::string& path, std::FILE* file, void* buffer, size_t capacity, int& error) = 0;
    // mkstemp, write, fsync and rename.
    virtual int MakeTemporary(char* pattern) = 0;
    virtual ssize_t Write(int fd, const void* data, size_t length) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // Whether a folder may be listed: false, with `error` set, where opening
    // it for listing would fail (the system's own answer comes from opendir).
    virtual bool FolderOpens(const std::string& path, int& error) {
        (void)path;
        error = 0;
        return true;
    }
    // Where content paths start; empty: the working directory.
    virtual std::string ContentRoot() const { return std::string(); }
};

// The system's own calls.
FileCalls& SystemFileCalls();
// The installed calls (GetServices().files), else the system's own.
FileCalls& InstalledFileCalls();

}  // namespace platform
