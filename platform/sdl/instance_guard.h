// The single-instance guard: an exclusive lock on a file named from the
// window title, held for the life of the process (the kernel drops it when
// the process ends, however it ends).
#pragma once

#include <string>

#include "platform/host.h"

namespace platform::sdl {

// The lock file's name for a title: letters, digits, '.', '_' and '-' kept,
// every other byte '_', "velmora" for an empty title.
std::string InstanceLockName(const std::string& title);
// The folder of the lock: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
std::string InstanceLockFolder();

class InstanceGuard {
public:
    InstanceGuard() = default;
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;
    ~InstanceGuard() { Release(); }

    InstanceGuardResult Acquire(const std::string& title);
    void Release();

private:
    int fd_ = -1;
};

}  // namespace platform::sdl
