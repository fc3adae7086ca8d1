#include "support/allocation_counter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

// glibc's own allocator, under the names it exports beside the public ones.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* p) noexcept;
}

namespace {
std::atomic<long long> gAllocations{0};
std::atomic<long long> gProgramAllocations{0};
std::atomic<bool> gAttributing{false};
thread_local bool tWalking = false;

// The objects whose code counts as the program's own: the program itself
// and the runtimes every part of it calls.
bool OwnCode(const void* address) {
    static const void* const program = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<void*>(&AllocationCount), &info) != 0 ? info.dli_fbase : nullptr;
    }();
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;  // generated code
    if (info.dli_fbase == program) return true;
    const char* name = std::strrchr(info.dli_fname, '/');
    name = name != nullptr ? name + 1 : info.dli_fname;
    for (const char* runtime : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux", "libbenchmark.so"})
        if (std::strncmp(name, runtime, std::strlen(runtime)) == 0) return true;
    return false;
}

// An allocation is the program's when no library's code is on its stack.
void Attribute() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i)
        if (!OwnCode(frames[i])) return;
    gProgramAllocations.fetch_add(1, std::memory_order_relaxed);
}

void Count() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // What the walk itself allocates is not looked at again.
    if (!gAttributing.load(std::memory_order_relaxed) || tWalking) return;
    tWalking = true;
    Attribute();
    tWalking = false;
}
}  // namespace

long long AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
long long ProgramAllocationCount() { return gProgramAllocations.load(std::memory_order_relaxed); }

void AttributeAllocations(bool on) {
    if (on) {
        // The unwinder and the symbol tables load on first use; not then.
        tWalking = true;
        void* frames[4];
        backtrace(frames, 4);
        OwnCode(frames[0]);
        tWalking = false;
    }
    gAttributing.store(on);
}

// Defined in the program, these stand in for the C library's allocator in
// every library it loads: SDL, the GL driver, FFmpeg and the C++ library's
// operator new all allocate through them. Only blocks handed out count; a
// realloc counts as one whether it grows in place or moves.
extern "C" {
void* malloc(std::size_t size) noexcept {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    Count();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
}
