/*
 * Forwards file operations to the C library and POSIX, and picks between this forwarding object
 * and one installed in the services.
 */
#include "platform/file_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/services.h"

namespace platform {
namespace {

class SystemCalls final : public FileCalls {
public:
    std::FILE* Open(const std::string& path, const char* mode) override { return std::fopen(path.c_str(), mode); }
    size_t Read(const std::string&, std::FILE* file, void* buffer, size_t capacity, int& error) override {
        // fread need not set errno when it fails, so a stale value is cleared first and a failure
        // without a number becomes EIO.
        errno = 0;
        const size_t n = std::fread(buffer, 1, capacity, file);
        error = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
        return n;
    }
    int MakeTemporary(char* pattern) override { return ::mkstemp(pattern); }
    ssize_t Write(int fd, const void* data, size_t length) override { return ::write(fd, data, length); }
    int Sync(int fd) override { return ::fsync(fd); }
    int Rename(const std::string& from, const std::string& to) override {
        return std::rename(from.c_str(), to.c_str());
    }
};

}  // namespace

FileCalls& SystemFileCalls() {
    static SystemCalls calls;
    return calls;
}

// Looked up on each call, so a change of the installed services counts from the next call on.
FileCalls& InstalledFileCalls() {
    FileCalls* installed = GetServices().files;
    return installed != nullptr ? *installed : SystemFileCalls();
}

}  // namespace platform
