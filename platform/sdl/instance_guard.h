// The single-instance guard: an exclusive lock on a file named from the
// window title, held for the life of the process (the kernel drops it when
// the process ends, however it ends). The file lives in the save folder it
// protects, so every copy that would share the saves finds it whatever its
// session; only when it cannot be made there does it go to the runtime folder.
#pragma once

#include <string>

#include "platform/host.h"

namespace platform::sdl {

// The lock file's name for a title: letters, digits, '.', '_' and '-' kept,
// every other byte '_', "velmora" for an empty title.
std::string InstanceLockName(const std::string& title);
// The fallback folder of the lock: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
std::string InstanceLockFolder();

class InstanceGuard {
public:
    InstanceGuard() = default;
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;
    ~InstanceGuard() { Release(); }

    // `folder` is the save folder, made when missing; empty when there is none.
    InstanceGuardResult Acquire(const std::string& title, const std::string& folder);
    void Release();

private:
    InstanceGuardResult LockIn(const std::string& folder, const std::string& title);
    int fd_ = -1;
};

}  // namespace platform::sdl
