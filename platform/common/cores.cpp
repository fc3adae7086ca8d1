/*
 * Counts the processors this process may run on, from its affinity mask first and the hardware
 * count second, never below 1.
 */
#include "platform/cores.h"

#include <sched.h>

#include <thread>

namespace platform {

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? int(cores) : 1;
}

}  // namespace platform
