#include "system_services.h"

#include <SDL.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>

namespace platform::sdl {
namespace {

// A 64-bit process has 128 TiB of user address space on the usual kernels.
constexpr uint64_t kUserAddressSpace = uint64_t(128) << 40;

// Bytes of address space the process has mapped now.
uint64_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    if (!(statm >> pages)) return 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages * static_cast<uint64_t>(pageSize > 0 ? pageSize : 4096);
}

}  // namespace

MemoryStatus QueryMemoryStatus() {
    MemoryStatus status;
    struct sysinfo info {};
    if (::sysinfo(&info) == 0) {
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        status.totalPageFile = (uint64_t(info.totalram) + info.totalswap) * unit;
        status.availPageFile = (uint64_t(info.freeram) + info.bufferram + info.freeswap) * unit;
    }
    uint64_t total = kUserAddressSpace;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < total)
        total = limit.rlim_cur;
    const uint64_t used = MappedBytes();
    status.totalVirtual = total;
    status.availVirtual = used < total ? total - used : 0;
    return status;
}

uint32_t BootTickCount() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void ShowSimpleBox(const std::string& text, const std::string& caption, bool headless) {
    if (!headless &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr) == 0)
        return;
    // No display, or the box could not be shown: the message must not be lost.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace platform::sdl
