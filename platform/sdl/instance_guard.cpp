#include "instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

namespace platform::sdl {
namespace {

// Leaves room for the suffix within the usual 255-byte name limit.
constexpr size_t kMaxLockName = 200;

bool KeepChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

std::string EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

}  // namespace

std::string InstanceLockName(const std::string& title) {
    std::string name;
    for (char c : title) {
        if (name.size() == kMaxLockName) break;
        name += KeepChar(c) ? c : '_';
    }
    // "." and ".." would name folders, not files.
    if (name.empty() || name == "." || name == "..") name = "velmora";
    return name + ".lock";
}

std::string InstanceLockFolder() {
    std::string folder = EnvFolder("XDG_RUNTIME_DIR");
    if (folder.empty()) folder = EnvFolder("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    return folder;
}

InstanceGuardResult InstanceGuard::Acquire(const std::string& title, const std::string& folder) {
    if (fd_ >= 0) return InstanceGuardResult::Acquired;
    if (!folder.empty() && CreateFolders(folder)) {
        const InstanceGuardResult result = LockIn(folder, title);
        if (result != InstanceGuardResult::Failed) return result;
    }
    return LockIn(InstanceLockFolder(), title);
}

InstanceGuardResult InstanceGuard::LockIn(const std::string& folder, const std::string& title) {
    const std::string path = folder + "/" + InstanceLockName(title);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceGuardResult::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? InstanceGuardResult::AlreadyRunning : InstanceGuardResult::Failed;
    }
    fd_ = fd;
    return InstanceGuardResult::Acquired;
}

void InstanceGuard::Release() {
    if (fd_ < 0) return;
    // The file stays: removing it would let a third instance lock a fresh
    // file while a second one still holds the old one.
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform::sdl
