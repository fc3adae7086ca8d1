// The processor cores this program may run on.
#pragma once

namespace platform {

// Cores in the process's affinity mask (what `taskset` or a container
// allows), at least 1; not every core the machine has.
int UsableCores();

}  // namespace platform
